// Test fixtures: a throw-away program folder with a fresh account-set
// database built by the project's own schema code. With JXC_TEST_ENGINE=
// postgres the account set is a fresh database of the PostgreSQL server
// that libpq's variables (PGHOST, PGPORT, PGUSER, PGDATABASE) name, made
// from a template that the schema code builds once for the test program;
// otherwise it is a SQLite file.
#pragma once

#include "core/db/serverconnection.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QTemporaryDir>
#include <memory>

namespace jxctest {

// True when the tests run on a PostgreSQL server (JXC_TEST_ENGINE=postgres).
bool onServer();

// On a server the sets are made by the owner role (libpq's user, PGUSER)
// and the desks log in as the desks' role, JXC_PG_DESK (scripts/pgcluster.sh
// makes both), as a firm's are; without JXC_PG_DESK one role does both.
QString deskRole();
// libpq's address with the desks' role, on `database`.
jxc::db::ServerAddress deskAddress(const QString &database);
// A connection of the owner role to the server database `like` is
// connected to, for what the desks' role may not do (a trigger that makes
// writes fail, a dropped column); `like` itself on a file. Kept open until
// the test's set goes (closeOwnerConnection).
QSqlDatabase ownerOf(const QSqlDatabase &like);
void closeOwnerConnection(const QString &database);
// Runs a test's own structural statement (its own table made or dropped)
// as the owner of the account set db::conn() is connected to, and gives the
// desks' role its row rights on what was made; on a file, through db::conn().
void asOwner(const QString &sql);

// A fresh account set of a test's own, open under a connection name of the
// test's: a file in a temporary folder, or a server database that is
// dropped again at the end.
// Who a fresh server set's connection logs in as: a desk (the desks' role),
// or the owner, for tests of what only the owner does (the schema code
// building, rebuilding and upgrading a set). The same on a file.
enum class SetRole { Desk, Owner };

class FreshSet {
public:
    explicit FreshSet(const QString &connectionName, SetRole role = SetRole::Desk);
    // A set at `path` (on SQLite), or one opened as the account-set
    // connection (db::conn(), `asAccountSet`).
    FreshSet(const QString &connectionName, const QString &path, bool asAccountSet);
    ~FreshSet();
    FreshSet(const FreshSet &) = delete;
    FreshSet &operator=(const FreshSet &) = delete;
    QSqlDatabase db() const;
    // Another connection to the same set (another desk), under its own name.
    QSqlDatabase openAnother(const QString &connectionName) const;
    // The file of a SQLite set; empty on a server.
    QString path() const { return m_path; }
    // The database of a server set; empty for a file.
    QString serverDatabase() const { return m_serverDatabase; }

private:
    void open(bool asAccountSet);

    QTemporaryDir m_dir;
    QString m_connection;
    QString m_path;
    QString m_serverDatabase;
    SetRole m_role = SetRole::Desk;
};

class TempAccountSet {
public:
    // Creates <tmp>/data/jxc.db (and codeinfo.db when `withMaster`) and
    // connects the account-set connection to it; on a server the account
    // set is a fresh server database and the master database stays a file.
    explicit TempAccountSet(bool withMaster = false);
    ~TempAccountSet();
    QString folder() const { return m_dir.path(); }
    QString dbPath() const;
    // The set's server database on server runs; empty for a file.
    QString serverDatabase() const { return m_set->serverDatabase(); }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<FreshSet> m_set;
};

// The rows of `sql` on the account set, each as "a|b|c" with the numbers
// as the program shows them (db::fieldText).
QStringList rowTexts(const QString &sql, const QVariantList &binds = {});

// This process's count `field` of /proc/self/io ("rchar": bytes read,
// "wchar": bytes written, through any file); -1 when it cannot be read.
qint64 processIoCounter(const char *field);

// The descriptors this process has open (/proc/self/fd).
int openDescriptorCount();

} // namespace jxctest
