// Database access: the account-set connection, the master connection and the
// small set of routines every window uses to read and write them.
//
// Every value reaches SQL as a bound parameter: callers write '?' placeholders
// and pass the values in `binds`.  Errors are thrown as DbError carrying the
// driver's text and the database file's name.
#pragma once

#include "core/dbvalue.h"

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <stdexcept>

namespace jxc {

class DbError : public std::runtime_error {
public:
    DbError(const QString &driverText, const QString &databaseFile, const QString &sql = {});
    QString driverText() const { return m_driverText; }
    QString databaseFile() const { return m_databaseFile; }
    QString sql() const { return m_sql; }
    // "<driver text> (<database file>)" - what the operator sees.
    QString message() const;

private:
    QString m_driverText;
    QString m_databaseFile;
    QString m_sql;
};

// A plain business refusal or failure raised by a routine; the event-loop
// handler shows its text.
class AppError : public std::runtime_error {
public:
    explicit AppError(const QString &text);
    QString text() const { return m_text; }

private:
    QString m_text;
};

// Another program holds the write lock of the books (a long import): the
// note shown while a write waits for it, and the refusal when the operator
// stops waiting or a statement meets the lock.
inline const QString kWaitingForWriteText =
    QStringLiteral("其他操作员正在保存数据（如导入大量商品），请稍候……");
inline const QString kDatabaseBusyText =
    QStringLiteral("帐套正被其他操作员的操作占用（如导入大量数据），本次操作没有完成，请稍后再试。");

namespace db {

// Connection names.
inline constexpr const char *kAccountConnection = "ADOConn";
inline constexpr const char *kMasterConnection = "ADOConnZT";

// --- folders --------------------------------------------------------------
// The program folder holds data/, report/, Layout/, picture/ and the rest.
// Defaults to the executable's folder; tests point it at a temporary folder.
QString programFolder();
void setProgramFolder(const QString &folder);
QString dataFolder();                     // programFolder()/data
QString masterDatabasePath();             // data/codeinfo.db

// --- connections ----------------------------------------------------------
// Opens (or re-opens) the account-set connection on data/<fileName>.
// Refuses a missing file instead of letting SQLite create an empty one,
// unless `create` is set.
void connectDatabase(const QString &fileName, bool create = false);
// Opens the account-set connection on an explicit path (tests, tools).
void connectDatabasePath(const QString &path, bool create = false);
void closeDatabase();
QString currentDatabasePath();
void connectZtDatabase(bool create = false);
void closeZtDatabase();
bool isZtConnected();

QSqlDatabase conn();    // the account-set connection
QSqlDatabase ztConn();  // the master connection

// Opens any SQLite file under a connection name of the caller's, with WAL and
// the busy timeout set. Used for new account sets, backups and tests.
QSqlDatabase openConnection(const QString &connectionName, const QString &path, bool create);
void closeConnection(const QString &connectionName);

// --- statements -----------------------------------------------------------

// Prepares and runs a statement, throwing DbError on failure.
QSqlQuery run(QSqlDatabase database, const QString &sql, const QVariantList &binds = {});
QSqlQuery run(const QString &sql, const QVariantList &binds = {});

// First field of the first row as text; '' for no row or NULL.
QString getSqlValue(const QString &sql, const QVariantList &binds = {});
QString getSqlValue(QSqlDatabase database, const QString &sql, const QVariantList &binds = {});
QString getZtSqlValue(const QString &sql, const QVariantList &binds = {});
// Runs a statement without result; returns the number of rows affected.
int execSql(const QString &sql, const QVariantList &binds = {});
int execSql(QSqlDatabase database, const QString &sql, const QVariantList &binds = {});
// Runs a select and returns the query positioned before its first row.
QSqlQuery openSelectSql(const QString &sql, const QVariantList &binds = {});
// Replaces a query's statement (does not run it) and runs it.
void setQuerySql(QSqlQuery &query, const QString &sql);
void openQuerySql(QSqlQuery &query, const QString &sql, const QVariantList &binds = {});
void dropTableIfExists(const QString &table);
void dropTableIfExists(QSqlDatabase database, const QString &table);

bool tableExists(QSqlDatabase database, const QString &table);
bool columnExists(QSqlDatabase database, const QString &table, const QString &column);
qint64 lastInsertId(const QSqlQuery &query);

// Rows of a select as maps of column name -> value (small result sets).
QList<QVariantMap> selectRows(const QString &sql, const QVariantList &binds = {});
QList<QVariantMap> selectRows(QSqlDatabase database, const QString &sql, const QVariantList &binds = {});

} // namespace db

} // namespace jxc

// Kept prepared statements and transactions belong with every caller of the
// connection.
#include "core/statementcache.h"
#include "core/transaction.h"
