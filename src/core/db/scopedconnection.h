// A connection of its own to one database file, for a check or a private
// copy: opened under a fresh name, and closed and taken out of Qt's list of
// connections when the object goes, on every path (also when the
// constructor of the object that holds it throws, since a member that was
// made is always unmade). Nothing of it outlives its owner: no registered
// name, no open descriptor on a file that has been removed.
#pragma once

#include "core/db/db.h"

#include <QSqlDatabase>
#include <QString>
#include <QUuid>

namespace jxc::db {

class ScopedConnection {
public:
    // `prefix` starts the connection's name (the rest is random).
    explicit ScopedConnection(QString prefix) : m_prefix(std::move(prefix)) {}
    ~ScopedConnection() { close(); }
    ScopedConnection(const ScopedConnection &) = delete;
    ScopedConnection &operator=(const ScopedConnection &) = delete;

    // Opens `path` as db::openConnection does (throws as it does); a
    // connection opened before is closed first.
    void open(const QString &path, bool create = false)
    {
        close();
        const QString name = m_prefix + QUuid::createUuid().toString(QUuid::Id128).left(12);
        m_db = openConnection(name, path, create);
        m_name = name;
    }
    void close()
    {
        m_db = QSqlDatabase();
        if (!m_name.isEmpty())
            closeConnection(m_name);
        m_name.clear();
    }
    bool isOpen() const { return m_db.isOpen(); }
    QSqlDatabase database() const { return m_db; }

private:
    QString m_prefix;
    QString m_name;
    QSqlDatabase m_db;
};

} // namespace jxc::db
