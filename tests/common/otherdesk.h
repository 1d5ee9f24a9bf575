// Another desk on the same book: a connection of its own (as another
// program on this machine has) that holds the write lock, as a long import
// does, until it is released. A ReleasingProgress releases it from the
// note of a wait, so a test sees the wait end without sleeping through it.
// On a server the desk is another connection to the account set's database
// whose open write transaction holds the set's lock.
#pragma once

#include "core/db/db.h"
#include "core/db/engine.h"
#include "core/db/progress.h"
#include "core/db/transaction.h"
#include "fixture.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QString>
#include <QThread>
#include <memory>
#include <sqlite3.h>

namespace jxctest {

// True when the account-set connection is on a server (a test may keep a
// file of its own as the account set on server runs too).
inline bool accountSetOnServer() { return jxc::db::isPostgres(jxc::db::conn()); }

// Another connection to the account set that the account-set connection
// has open (its file, or its server database), under `connectionName`.
inline QSqlDatabase openOtherDeskConnection(const QString &connectionName)
{
    if (!accountSetOnServer())
        return jxc::db::openConnection(connectionName, jxc::db::currentDatabasePath(), false);
    return jxc::db::openServerConnection(connectionName, deskAddress(jxc::db::conn().databaseName()));
}

// Waits (up to ten seconds) until the server backend `pid` has left the
// server's list of connections, watched from `watcher`; whether it has.
inline bool waitForBackendGone(const QSqlDatabase &watcher, qint64 pid)
{
    const QDeadlineTimer deadline(10000);
    while (jxc::db::getSqlValue(watcher, QStringLiteral("select count(*) from pg_stat_activity where pid=?"), {pid})
           != QLatin1String("0")) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

// Closes the connection `connectionName` opened by openOtherDeskConnection.
// On a server the closed connection's backend leaves the server's list of
// connections a moment after the close returns; this waits (up to ten
// seconds) until it has, so that what follows does not still see that desk.
// `watcher`: a connection to the same server to watch from (the account-set
// connection when none is given).
inline void closeOtherDeskConnection(const QString &connectionName, QSqlDatabase watcher = QSqlDatabase())
{
    qint64 pid = 0;
    {
        QSqlDatabase other = QSqlDatabase::database(connectionName, false);
        if (other.isOpen() && jxc::db::isPostgres(other))
            pid = jxc::db::getSqlValue(other, QStringLiteral("select pg_backend_pid()")).toLongLong();
    }
    jxc::db::closeConnection(connectionName);
    if (pid != 0)
        waitForBackendGone(watcher.isValid() ? watcher : jxc::db::conn(), pid);
}

class OtherDesk {
public:
    // `path`: the set's file; on a server the account-set connection's
    // database is the set.
    explicit OtherDesk(const QString &path)
    {
        if (accountSetOnServer()) {
            m_connection = QStringLiteral("jxctest_otherdesk_%1").arg(quintptr(this));
            try {
                m_server = openOtherDeskConnection(m_connection);
                m_transaction = std::make_unique<jxc::Transaction>(m_server);
                m_holding = true;
            } catch (const std::exception &) {
                m_holding = false;
            }
            return;
        }
        sqlite3_open(QFile::encodeName(path).constData(), &m_h);
        m_holding = sqlite3_exec(m_h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~OtherDesk()
    {
        release();
        if (m_h)
            sqlite3_close(m_h);
        if (!m_connection.isEmpty()) {
            m_server = QSqlDatabase();
            jxc::db::closeConnection(m_connection);
        }
    }
    OtherDesk(const OtherDesk &) = delete;
    OtherDesk &operator=(const OtherDesk &) = delete;
    bool holdsTheLock() const { return m_holding; }
    // Runs `sql` inside the held transaction.
    bool exec(const char *sql)
    {
        if (!m_h) {
            try {
                jxc::db::run(m_server, QString::fromUtf8(sql));
                return true;
            } catch (const std::exception &) {
                return false;
            }
        }
        return sqlite3_exec(m_h, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    void release()
    {
        if (m_holding) {
            if (m_transaction)
                m_transaction->commit();
            else
                sqlite3_exec(m_h, "COMMIT", nullptr, nullptr, nullptr);
        }
        m_transaction.reset();
        m_holding = false;
    }

private:
    sqlite3 *m_h = nullptr;
    QString m_connection;
    QSqlDatabase m_server;
    std::unique_ptr<jxc::Transaction> m_transaction;
    bool m_holding = false;
};

// Scripted progress that releases `desk` when a wait's note reports its
// `releaseAt`-th step (and cancels as ScriptedProgress does).
class ReleasingProgress : public jxc::ScriptedProgress {
public:
    ReleasingProgress(OtherDesk &desk, int releaseAt) : m_desk(desk), m_releaseAt(releaseAt) {}
    bool step(qint64 done) override
    {
        if (++m_steps == m_releaseAt)
            m_desk.release();
        return ScriptedProgress::step(done);
    }

private:
    OtherDesk &m_desk;
    int m_releaseAt;
    int m_steps = 0;
};

} // namespace jxctest
