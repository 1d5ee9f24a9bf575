// What the parts of the database layer share among themselves (the files of
// src/core/db): the driver's error text, the connection's SQLite or libpq
// handle, the opening of a connection and the clean-up when it closes.
// Not for use outside src/core/db.
#pragma once

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariantList>
#include <QString>

#include <functional>
#include <future>
#include <memory>
#include <mutex>

struct sqlite3;
struct pg_conn;
struct pg_cancel;
class QSqlDriver;

namespace jxc {
class DbError;
}

namespace jxc::db::detail {

QString driverText(const QSqlError &e);
// The SQLite result code of a failed statement; -1 when the error has none.
int nativeCode(const QSqlError &e);
// SQLite's "database is locked" (busy) and "database table is locked".
bool isBusyCode(int code);
// Throws DbError for a failed statement of `database`.
[[noreturn]] void fail(const QSqlDatabase &database, const QSqlError &e, const QString &sql);
// The text of the last error of a raw handle, as fail() gives it.
QString rawErrorText(sqlite3 *h);
// The error of a raw handle's failed statement as fail() makes it (its
// class's text shown, the statement logged); take it before a reset.
DbError rawError(sqlite3 *h, const QString &file, const QString &sql);
// Runs `attempt` (one try of a statement; it gives SQLite's result code, or
// any other non-zero number for a failure) until it no longer meets another
// desk's lock. On the program's thread, outside a transaction, the first try
// waits a second; then kWaitingForWriteText is shown and the tries go on
// until the lock is free. The operator may stop waiting, and a wait of ten
// minutes ends by itself: both throw AppError(kDatabaseBusyText). Elsewhere
// one try, with the connection's own busy timeout. A statement that met a
// lock in autocommit did nothing, so trying it again is safe. Returns the
// last try's code.
int untilNotBusy(sqlite3 *h, const std::function<int()> &attempt);
// The wait itself, wherever the caller is (`h` null for a server
// connection, whose tries do not wait themselves): tries `attempt` while `busy`
// holds for its code, a second at first, then with kWaitingForWriteText
// shown; the operator's stop throws AppError(stoppedText), ten minutes
// AppError(kDatabaseBusyText). Returns the first code that is not busy.
// The note shows no share done (nobody knows how long the other desk's
// work runs) but the seconds waited and, when known, `holder`: the desk
// that holds the lock.
int waitWhileBusy(sqlite3 *h, const std::function<int()> &attempt, const std::function<bool(int)> &busy,
                  const QString &stoppedText, const QString &holder = QString());
// The words of the note of a wait of `seconds` for `holder` ('' unknown).
QString waitNoteText(qint64 seconds, const QString &holder);
// The connection's sqlite3 handle; null when it is not open or not SQLite.
sqlite3 *sqliteOf(const QSqlDatabase &database);
// The libpq connection of an open server connection; null for any other.
pg_conn *pgconnOf(const QSqlDatabase &database);
// The libpq connection of a QPSQL driver, also of one libpq found gone (the
// driver keeps it until the connection is closed); null for any other.
pg_conn *pgconnOfDriver(const QSqlDriver *driver);

// A database or role name as it stands quoted in a statement the program
// writes (CREATE/DROP DATABASE, GRANT): letters, digits and '_' only, else
// refused.
QString quotedServerName(const QString &name);
// Opens the connection made ready under `connectionName` (added, not yet
// open; the caller holds no handle of it) and prepares its session with
// `prepare`. When either fails the connection is closed and removed again,
// and the failure thrown: the open's as DbError with the driver's text and
// the database's name.
QSqlDatabase openPrepared(const QString &connectionName, const std::function<void(const QSqlDatabase &)> &prepare);
// Counts statements sent to a database (statementsSent()).
void countStatements(qint64 count = 1);
// Adds the application's own SQL functions to a new connection.
void addFunctions(sqlite3 *h);
// jxc_sum() and jxc_total() of exactsum.h (part of addFunctions).
void addExactSumFunctions(sqlite3 *h);
// Finalizes the statements kept prepared on a connection (before it closes).
void dropPool(const QString &connectionName);
// Runs a statement on a server connection: spelled for the server, its
// values written in (serverspelling.h), a write outside a transaction in a
// transaction of its own (so that it takes the account set's lock).
// The lock of a server connection's statements: held while one runs, by
// whatever thread runs it.
std::recursive_mutex &serverConnectionMutex(const QString &connectionName);
// `prepared`: as a statement the connection prepares once and runs again
// (the statements a StatementCache keeps).
void execServer(QSqlDatabase database, QSqlQuery &query, const QString &sql, const QVariantList &binds,
                bool prepared = false);
// A failure that means the server connection itself is gone (libpq's
// CONNECTION_BAD, a connection exception, the server ending the session).
bool serverConnectionLost(const QSqlDatabase &database, const QSqlError &error);
// libpq already knows the connection is gone (CONNECTION_BAD).
bool serverConnectionBroken(const QSqlDatabase &database);
// Whether a cancel was asked for the connection's statement since the
// last call (StatementCanceller), forgetting it.
bool takeCancelAsked(const QSqlDatabase &database);
// The last value the server session drew from a sequence (an inserted
// row's id); 0 when there is none. Bounded by the line's watch; a line
// lost meanwhile throws ServerConnectionLost (no made-up id goes on).
qint64 serverLastValue(const QSqlDriver *driver);
// The statement (in SQLite's spelling) makes a temporary table of the
// session: create temp[orary] ..., create table temp.t ...
bool makesTemporaryTable(const QString &sql);
// A statement of the connection made temporary tables (they live as long as
// its session); whether the connection was opened again since it made them
// (a statement that then misses one met the lost connection).
void noteTemporaryTables(const QSqlDatabase &database);
bool temporaryTablesGone(const QSqlDatabase &database);
// Watches a statement of a server connection for a line gone silent while
// it lives (linewatch.cpp): when the statement has had no answer for part of
// deskDeadlineSeconds(), the server is asked over a new line whether it
// answers at all; when it does not within the deadline, the connection's
// socket is shut, so the statement fails as a lost connection and the desk
// is free. Nothing for a SQLite connection.
class LineWatch {
public:
    explicit LineWatch(const QSqlDatabase &database);
    // The same for a call straight on the connection's libpq handle.
    explicit LineWatch(pg_conn *connection);
    ~LineWatch();
    LineWatch(const LineWatch &) = delete;
    LineWatch &operator=(const LineWatch &) = delete;

private:
    quint64 m_id = 0;
};
// Sends a server's cancel request from a thread of its own and returns at
// once: libpq's cancel opens a new line and waits for the server's answer
// without a limit, which on a line gone silent never comes (the program's
// thread would hang on it). The request is sent at most once per call.
// The future is ready once the server has taken the request (its answer
// came, or sending failed); invalid when there was nothing to send.
std::shared_future<void> cancelAside(std::shared_ptr<pg_cancel> cancel);
// Called when the statement a cancel was sent for has ended, before
// `connection` runs anything else: waits until the server has taken the
// request (up to the desk's deadline; not at all on a connection already
// lost, whose session is gone). The server signals the statement's process
// more than once for one request, the last time possibly after the
// statement ended on the first signal; such a late signal stops whatever
// statement runs then (a transaction's begin, the next read), which fails
// as a cancelled statement nobody asked to stop. Once the request is taken
// every signal has reached the process, while it waited for its next
// statement, where a cancel does nothing. (libpq's own cancel waits so for
// the same reason; sent aside it no longer holds the caller.)
void awaitCancelTaken(const std::shared_future<void> &taken, pg_conn *connection);
// A cancel that reaches the server before it has begun the statement is
// lost there (one that finds the backend waiting for a statement does
// nothing): while the statement has not ended, the request is sent again
// this often (ms).
inline constexpr int kCancelAgainMs = 1000;
// Waits until the server's answer to the statement sent on `connection`
// (PQsendQuery...) has come, up to `ms`; true when it has (or the
// connection failed: the answer is then its error).
bool awaitAnswer(pg_conn *connection, int ms);
// A one-value question on a libpq connection of the program's own (the line
// watch's), bounded: it waits at most `ms` for the whole answer. A line that
// goes silent after the connection was made would otherwise hold the asker
// for ever (the line's keepalives are answered by whatever box went silent).
// `parameter` is bound as $1 when not null.
struct LineAnswer {
    bool answered = false;  // the server's whole answer came within the time
    bool row = false;       // it had a row
    bool null = true;       // the row's first value was null
    QByteArray value;       // the row's first value
};
LineAnswer askWithin(pg_conn *connection, const char *sql, const QByteArray &parameter, int ms);
// Forgets the transaction depth of a connection (when it closes).
void forgetTransactions(const QString &connectionName);

// What the program knows of a server session's settings that the planner
// scopes (worktable.h) give, so that a scope sends nothing for a value
// already in effect and reads no value it knows. The record holds the
// session's own values and the open transaction's local ones; it learns
// them from the scopes' own statements and from the session's start.
// A new session (opened or opened again) with the values it starts with.
void newSessionSettings(const QSqlDatabase &database, const QList<QPair<QString, QString>> &values);
// The connection closed: nothing of it is known.
void forgetSessionSettings(const QString &connectionName);
// The open transaction (or read snapshot) ended, committed or rolled back:
// its local values are gone with it.
void transactionSettingsEnded(const QSqlDatabase &database);
// A savepoint was rolled back: the local values set since it are gone, so
// no local value of the transaction is known until it ends.
void savepointSettingsRolledBack(const QSqlDatabase &database);
// A statement `sql` is about to run: one that may set settings (set_config,
// SET, RESET, DISCARD) makes the record forget the values it names (every
// value, where it names none it knows).
void noteSettingsStatement(const QSqlDatabase &database, const QString &sql);
// A planner scope of the session's that ended outside a transaction leaves
// its values to be put back with the connection's next statement: sent
// before any other (execServer, a read snapshot before its BEGIN), where
// a next scope that gives the same values again has not taken them over.
void putBackSettings(const QSqlDatabase &database);
// True while a SettingsIndifferentReads lives for the connection on this
// thread: its statements leave a pending put-back pending.
bool putBackDeferred(const QSqlDatabase &database);

// The row values (RowValues) that live on this thread, as the JSON object a
// server statement takes them in (serverspelling.cpp): each key an object
// of its columns ("1", "2", ...) with each number as its shortest exact
// text, null for a NaN; an inner RowValues' keys over an outer one's. A
// null string when none lives.
QString rowValuesJson();

// The session's own plan_cache_mode on a server (prepareServerSession):
// every run of a kept statement planned for its values.
inline constexpr const char *kSessionPlanMode = "force_custom_plan";
// Transaction-local settings (`set_config(...)` calls) that the next write
// transaction of the connection takes with the first statement it sends
// after BEGIN, so that they cost no statement of their own; take() hands
// them over once and forgets them, drop() forgets them unsent.
void addNextWriteSetting(const QSqlDatabase &database, const QString &setConfigCall);
QStringList takeNextWriteSettings(const QSqlDatabase &database);
void dropNextWriteSettings(const QSqlDatabase &database);

} // namespace jxc::db::detail
