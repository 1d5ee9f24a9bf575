// The one place that knows which database engine holds the books: the
// embedded SQLite file (driver QSQLITE, the default) or a PostgreSQL server
// (driver QPSQL, libpq underneath). Everything else speaks one SQL; what the
// engines do differently is written here once: opening a server connection,
// the write lock a transaction takes at its begin, the id of an inserted row,
// temporary tables, the schema's own description of itself, cancelling a
// running statement, why a server refused a connection (in the operator's
// words), and the few spellings that differ.
#pragma once

#include <functional>

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlField>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <memory>

namespace jxc::db {

enum class Engine { Sqlite, Postgres };

// The engine of an open (or added) connection, told by its driver.
Engine engineOf(const QSqlDatabase &database);
inline bool isPostgres(const QSqlDatabase &database) { return engineOf(database) == Engine::Postgres; }
// The question the rooms above may ask: do these books live on a database
// server (a server set, several desks at once) rather than in a file of this
// machine? It chooses between procedures that differ in kind (a file set's
// backup copies its file, a server set's copies its rows; desks and the
// set's being held alone exist on a server only), never a statement's
// spelling: what differs in SQL is written in this room.
inline bool onServer(const QSqlDatabase &database) { return isPostgres(database); }

// A yes/no column (declared BOOLEAN) as a driver describes it in a result:
// Bool on SQLite, numeric(1,0) on a server (serverColumnType).
bool isYesNoField(const QSqlField &field);

// --- server connections -----------------------------------------------------

// Where a server account set lives. The password is never stored by the
// program: empty, libpq reads its password file (~/.pgpass, mode 0600, or
// PGPASSFILE); otherwise it is what the operator typed at login.
struct ServerAddress {
    QString host;     // a name, an address, or a socket folder (starting with '/')
    int port = 5432;
    QString database;
    QString user;
    QString sslMode;  // libpq's sslmode; empty means "prefer": TLS when the server offers it
    // The pinned server certificate (a PEM file, or the certificate of the
    // authority that signed the server's): when set, the connection is
    // refused unless the server shows a certificate it vouches for (sslmode
    // verify-ca at least).
    QString sslRootCert;
    QString password;
};

// The libpq connection parameters of an address beyond host, port,
// database, user and password: sslmode ("prefer" when empty; "verify-ca"
// when a certificate is pinned and the mode asks for less), sslrootcert,
// connect_timeout and application_name, in that order. Throws AppError for
// an sslmode libpq does not know or a certificate path it cannot take.
QList<QPair<QString, QString>> serverConnectionParameters(const ServerAddress &address);

// The desk's name on the server, the application_name of its connections:
// "jxc/<machine>/<process id>" and, after a login, "/<operator's code>";
// letters, digits, '.', '-' and '_' only (others become '_'), well within
// the server's 63 bytes. Other desks list it (pg_stat_activity).
QString deskApplicationName();
// After a login: the operator's code goes into the name of the desk's
// connections opened from now on and into the session of `database` when it
// is an open server connection ('' forgets the operator).
void setDeskOperator(const QString &operatorCode, const QSqlDatabase &database);

// The libpq parameters that bound how long a connection waits for a network
// that no longer answers (keepalives, tcp_user_timeout); every server
// connection of the program has them besides serverConnectionParameters.
QList<QPair<QString, QString>> connectionDeadlineParameters();

// Before a statement outside a transaction: a server connection found lost
// (libpq's CONNECTION_BAD, or closed after a reopening that failed) is
// opened again with its address, options and session settings, and the
// statements prepared on the old one are forgotten. Nothing for a working
// connection, a SQLite one, or inside a transaction (whose statements fail
// with the loss: the server rolled the transaction back). Throws
// ServerConnectionLost while the server cannot be reached.
void reopenIfLost(QSqlDatabase database);
// A check of a server connection opened again by reopenIfLost, run before
// the statement that reopened it: it throws to refuse the connection (which
// is closed again and stays lost). The account-set layer refuses so an
// account set another desk holds alone (a restore running).
void setReopenCheck(std::function<void(const QSqlDatabase &)> check);

// --- why a server refused -------------------------------------------------------

enum class ServerRefusal {
    None,
    Unreachable,          // no answer at that host and port
    PasswordNeeded,       // the server asks for a password and none was given
    WrongPassword,        // the server refused the user or the password
    NoDatabase,           // no database of that name on the server
    CertificateRejected,  // TLS required or the pinned certificate does not match
    NotOurBooks,          // a database without the program's tables or version
    VersionTooNew,        // books of a later version of the program
    ServerTooOld,         // older than PostgreSQL 15, or without citext
    Other,
};

// The operator's words for a refusal are the sets room's
// (serverRefusalText in core/sets): it decides the refusals of the books.
// What a failed connection means, from the server's SQLSTATE when the
// driver reports one, else from libpq's message (server and client texts as
// PostgreSQL writes them in English; the certificate checks' words come
// from OpenSSL).
ServerRefusal classifyServerError(const QString &sqlState, const QString &message);
// Tries an address with libpq itself: whether the server answers at all
// (PQping), whether it lets the user in (a missing password told apart from
// a wrong one), and whether it is new enough (15 or later, citext
// available). None when the program can work with it.
ServerRefusal probeServer(const ServerAddress &address);
// The smallest server version the program works with (PQserverVersion).
inline constexpr int kOldestServerVersion = 150000;

// The address libpq's own variables give (PGHOST, PGPORT, PGUSER, PGDATABASE,
// PGSSLMODE): what tools and the tests reach.
ServerAddress serverAddressFromEnvironment();

// Opens a PostgreSQL connection under a connection name of the caller's and
// prepares its session the way every statement of the program expects it
// (UTF-8, float texts that read back exactly, no notices). Throws DbError
// when the server cannot be reached or refuses the login.
QSqlDatabase openServerConnection(const QString &connectionName, const ServerAddress &address);
// A second connection to the server database `like` is connected to (same
// address, user, password and settings), under `connectionName`.
QSqlDatabase openAnotherServerConnection(const QSqlDatabase &like, const QString &connectionName);
// Opens the account-set connection on a server account set.
void connectServerDatabase(const ServerAddress &address);

// Makes a new, empty server database for an account set (through a
// connection to another database of the same server, e.g. "postgres"):
// UTF-8 with the byte order of the "C" locale, so that texts sort and compare
// exactly as in a SQLite file; `templateName` copies an existing database.
void createServerDatabase(QSqlDatabase maintenance, const QString &name, const QString &templateName = {});
// Drops a server database (its connections are ended by the server).
void dropServerDatabase(QSqlDatabase maintenance, const QString &name);

// --- writes -------------------------------------------------------------------

// Begins the outermost write transaction of a connection. SQLite: BEGIN
// IMMEDIATE. PostgreSQL: BEGIN, then the account set's advisory lock
// (pg_advisory_xact_lock), so that the writes of one set follow each other
// as on SQLite; reads never wait for it. Another desk's lock is waited for
// with kWaitingForWriteText and can be stopped (AppError).
void beginWrite(const QSqlDatabase &database);
// True for a statement that changes the books (and so takes the write lock
// on a server even outside a transaction).
bool isWriteStatement(const QString &sql);


// Runs an insert of one row and gives the id the row received: RETURNING id
// on PostgreSQL (the driver's last insert id is not the row's id there),
// the driver's last insert id on SQLite.
qint64 insertReturningId(QSqlDatabase database, const QString &insertSql, const QVariantList &binds = {});

// --- spellings ------------------------------------------------------------------

// The qualified name of a temporary table: "temp.<name>" on SQLite,
// "pg_temp.<name>" on PostgreSQL.
QString tempTable(const QSqlDatabase &database, const QString &name);
// Empties the session's temporary table `name`: "delete" on SQLite (which
// reuses the freed pages), TRUNCATE on PostgreSQL. A server never vacuums a
// session's temporary tables, so rows only ever deleted stay there as dead
// versions that every later scan reads: a work table refilled at each search
// grew by its whole size each time. A server refuses TRUNCATE in a
// read-only transaction: empty the table before a ReadSnapshot.
void emptyTemporaryTable(QSqlDatabase database, const QString &name);
// The operator of a LIKE that ignores the case of ASCII letters, as SQLite's
// LIKE does on every column: "like" on SQLite, "ilike" on PostgreSQL.
QString caseInsensitiveLike(const QSqlDatabase &database);
// The server's type for a column declared as the schema declares it for
// SQLite ("VARCHAR(16) COLLATE NOCASE", "BOOLEAN", "REAL", ...). Throws
// AppError for a declaration the schema does not use.
QString serverColumnType(const QString &declared);
// The id column of every table: ids grow in insertion order and are never
// reused.
QString idColumnDefinition(Engine engine);

// --- the schema as the database describes it -----------------------------------

struct ColumnInfo {
    QString name;
    QString type;          // as the engine records it: "VARCHAR(16)" on SQLite, "citext" on PostgreSQL
    bool caseInsensitive = false;  // COLLATE NOCASE / citext
    bool notNull = false;
    bool hasDefault = false;
    bool primaryKey = false;
    bool autoIncrement = false;    // AUTOINCREMENT / an identity column
};

struct IndexInfo {
    QString name;
    QStringList columns;
    bool unique = false;
    QString where;  // the condition of a partial index, as the engine prints it
};

// The program's tables (not the engine's own), sorted by name.
QStringList tableNames(const QSqlDatabase &database);
// A table's columns in their order; empty for a missing table.
QList<ColumnInfo> tableColumns(const QSqlDatabase &database, const QString &table);
// The names of every index of the program's tables, in one statement.
QStringList indexNames(const QSqlDatabase &database);
// A table's indexes (not the one of its primary key), sorted by name.
QList<IndexInfo> tableIndexes(const QSqlDatabase &database, const QString &table);

// --- id counters and read snapshots -------------------------------------------

// The largest id a table's id counter has given (0 when none yet): SQLite's
// sqlite_sequence row of the table, a server's identity sequence.
qint64 idCounter(const QSqlDatabase &database, const QString &table);
// Sets a table's id counter to `value` (the next id given is value + 1).
// Inside the caller's write transaction.
void setIdCounter(const QSqlDatabase &database, const QString &table, qint64 value);
// One consistent state of the books for the reads that follow, until
// endReadSnapshot: a read-only repeatable-read transaction on a server, a
// read transaction on a file. No transaction may be open on the connection.
void beginReadSnapshot(QSqlDatabase database);
void endReadSnapshot(QSqlDatabase database);

// --- cancel -------------------------------------------------------------------

// Cancels what a connection is running, from any thread: made on the
// connection's own thread before the statement starts. The cancelled
// statement fails; on SQLite with "interrupted", on PostgreSQL with
// "canceling statement due to user request".
class StatementCanceller {
public:
    explicit StatementCanceller(const QSqlDatabase &database);
    ~StatementCanceller();
    StatementCanceller(const StatementCanceller &) = delete;
    StatementCanceller &operator=(const StatementCanceller &) = delete;
    // Asks the engine to stop the running statement; false when it could not
    // be asked (no statement running is not a failure).
    bool cancel();

private:
    struct Handle;
    std::unique_ptr<Handle> m_handle;
};

} // namespace jxc::db
