// Database access: the account-set connection, the master connection and the
// small set of routines every window uses to read and write them.
//
// Every value reaches SQL as a bound parameter: callers write '?' placeholders
// and pass the values in `binds`.  Errors are thrown as DbError carrying the
// driver's text and the database file's name.
#pragma once

#include "core/db/dbvalue.h"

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
    // `shown`: what the operator reads instead of the driver's words (the
    // Chinese text of the error's class, statementErrorText); '' keeps them.
    DbError(const QString &driverText, const QString &databaseFile, const QString &sql = {},
            const QString &shown = {});
    // The driver's own words, for the log and for classifying the error;
    // never shown when the error has a shown text.
    QString driverText() const { return m_driverText; }
    QString databaseFile() const { return m_databaseFile; }
    QString sql() const { return m_sql; }
    // The role on the server may not do what the statement asked (42501).
    bool saysNoRights() const;
    // What the operator sees: the shown text, else
    // "<driver text> (<database file>)".
    QString message() const;

private:
    QString m_driverText;
    QString m_databaseFile;
    QString m_sql;
    QString m_shown;
};

// The connection to the database server was lost (the server restarted, the
// desk's backend was ended, the network broke). The server has rolled back
// whatever transaction was open; the next statement on the connection opens
// it again (db::run). `outcomeUnknown`: the loss was met by a COMMIT, which
// the server may or may not have made before the connection broke.
class ServerConnectionLost : public DbError {
public:
    explicit ServerConnectionLost(bool outcomeUnknown, const QString &sql = {});
    bool outcomeUnknown() const { return m_outcomeUnknown; }

private:
    bool m_outcomeUnknown = false;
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

// What the operator reads when the connection to the database server is
// lost: at a statement (nothing of the operation stays: the server rolled it
// back), and at the commit of a write (it may have been made).
inline const QString kServerConnectionLostText = QStringLiteral(
    "与数据库服务器的连接已断开（服务器可能重新启动了，或网络中断），本次操作没有完成，没有保存任何内容。"
    "请检查网络后重试，程序会自动重新连接。");
inline const QString kServerCommitUnknownText = QStringLiteral(
    "保存数据时与数据库服务器的连接断开了，无法确认本次保存是否已经完成。请先查看数据是否已经保存，"
    "再决定是否重新操作；程序会自动重新连接，如果仍然连接不上，请检查网络。");
// What the operator reads of a statement that failed, by the class of its
// error (the server's SQLSTATE class, SQLite's result code): the statement,
// its values and the driver's words go to the log only.
inline const QString kValueRefusedText = QStringLiteral(
    "数据库不接受其中的数值（格式不对，或超出该栏目的范围），本次操作没有完成，没有保存任何内容。");
inline const QString kDuplicateOrMissingText = QStringLiteral(
    "数据重复（如编号或单号已经存在），或者引用的资料不存在（可能已被其他操作员删除），本次操作没有完成，"
    "没有保存任何内容。请刷新后重试。");
inline const QString kNoRightsOnServerText = QStringLiteral(
    "登录数据库服务器的用户没有进行该操作的权限，本次操作没有完成。请与数据库服务器的管理员联系。");
inline const QString kConflictText = QStringLiteral(
    "本次操作与其他操作员的操作冲突，数据库服务器已取消本次操作，没有保存任何内容。请重试。");
inline const QString kServerResourcesText = QStringLiteral(
    "数据库服务器的资源不足（如磁盘已满或内存不足），本次操作没有完成，没有保存任何内容。请与数据库服务器的管理员联系。");
inline const QString kProgramFaultText = QStringLiteral(
    "程序执行数据库操作时出错，本次操作没有完成，没有保存任何内容。详细情况已记入日志，请与软件供应商联系。");

// A read on a server that ran past its deadline (db::kReadDeadline).
inline const QString kReadDeadlineText = QStringLiteral(
    "查询数据的时间过长，已经停止（数据库服务器或网络没有响应，或者要查询的数据太多）。请检查网络，或缩小查询范围后重试。");

namespace db {

// Connection names.
inline constexpr const char *kAccountConnection = "ADOConn";
inline constexpr const char *kMasterConnection = "ADOConnZT";

// --- folders --------------------------------------------------------------
// The program folder holds what the program ships and only reads: report/
// (the shipped templates), skinfiles/, translations/, the help page and the
// import templates. Defaults to the executable's folder; tests point it at a
// temporary folder.
QString programFolder();
void setProgramFolder(const QString &folder);
QString dataFolder();                     // programFolder()/data (Windows, installed: %ProgramData%/jxc/data)
// The folder that holds data/ and everything else the program writes:
// Layout/, picture/, tmp/, note.rtf, report/ (templates the users saved) and
// the backups taken before a settlement, a clean-up or a restore. It is the
// program folder, or, for a Windows program installed under Program Files
// (where users may not write), %ProgramData%/jxc. One program runs per such
// folder.
QString sharedFolder();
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

// Throws the error of a failed statement of `database` as every statement's
// failure is thrown (a lost server connection as ServerConnectionLost, a
// read past its deadline with kReadDeadlineText, another desk's lock with
// kDatabaseBusyText, else DbError with the driver's text); for the few
// places that run a statement through the driver themselves.
[[noreturn]] void throwStatementError(const QSqlDatabase &database, const QSqlError &error, const QString &sql);
// The operator's text of a failed statement's error class: a server's
// SQLSTATE ("23505") or SQLite's result code ("19", "2067"). '' where the
// driver's words are kept (a damaged file, a full disk of the desk: errors
// that name what the operator can see to).
QString statementErrorText(bool server, const QString &code);
// Writes a failed statement to the log: the driver's words, the statement
// and its values; never shown to the operator.
void logStatementError(const QString &driverText, const QString &sql, const QVariantList &binds = {});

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
#include "core/db/statementcache.h"
#include "core/db/transaction.h"
