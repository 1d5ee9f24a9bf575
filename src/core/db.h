// Database access: the account-set connection, the master connection and the
// small set of routines every window uses to read and write them.
//
// Every value reaches SQL as a bound parameter: callers write '?' placeholders
// and pass the values in `binds`.  Errors are thrown as DbError carrying the
// driver's text and the database file's name.
#pragma once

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
// A bound value as the statement receives it: a double as storedNumber()
// stores it, anything else as it is. Every statement of this module binds
// through it; code that prepares its own statements does the same.
QVariant storedValue(const QVariant &value);
// "round(<expression>,6)": a running sum built in SQL (kc_sl=kc_sl+?),
// stored with the six decimals of its column.
QString storedSum(const QString &expression);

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

// Statements prepared once and run many times (bulk writes such as imports
// and ledger postings): exec binds the values in order and runs the
// statement prepared for that text on first use. Throws DbError. A returned
// query is valid until the next exec of the same statement.
//
// write(), read() and the values of value() go through SQLite's own
// interface on the same connection (so inside its transaction), with the
// statement kept prepared on the connection from one cache to the next:
// values are bound as exec() binds them and read back as QSqlQuery::value()
// gives them, without the driver's per-statement and per-row costs. A
// statement with a date or time value bound goes through exec() instead
// (the driver keeps its own text form for those).
class StatementCache {
public:
    explicit StatementCache(QSqlDatabase database = conn());
    ~StatementCache();
    StatementCache(const StatementCache &) = delete;
    StatementCache &operator=(const StatementCache &) = delete;
    QSqlDatabase database() const { return m_db; }
    QSqlQuery &exec(const QString &sql, const QVariantList &binds = {});
    // First column of the first row (invalid when there is no row).
    QVariant value(const QString &sql, const QVariantList &binds = {});
    // A statement that returns no rows (insert, update, delete). Returns
    // the number of rows changed.
    int write(const QString &sql, const QVariantList &binds = {});
    // An insert; returns the id of the row it inserted.
    qint64 insert(const QString &sql, const QVariantList &binds = {});

    struct RawStatement;
    // The rows of a select, read while the cursor lives:
    //   for (auto r = cache.read(sql, binds); r.next();) ... r.number(2) ...
    class Rows {
    public:
        Rows(Rows &&other) noexcept;
        Rows &operator=(Rows &&) = delete;
        Rows(const Rows &) = delete;
        ~Rows();
        // Steps to the next row; false after the last one (the statement
        // is then released).
        bool next();
        // The column as QSqlQuery::value() gives it (NULL as a null string).
        QVariant value(int column) const;
        bool isNull(int column) const;
        QString text(int column) const;    // value(column).toString()
        double number(int column) const;   // value(column).toDouble()
        qint64 integer(int column) const;  // value(column).toLongLong()
        // Releases the statement before the end of the rows.
        void finish();
        // The columns of the select, as QSqlQuery::record() names them; a
        // column declared BOOLEAN is one the driver reports as Bool. Known
        // after the first next(), whatever it returned: a kept statement is
        // prepared again there when the schema changed under it.
        int columnCount() const;
        QString columnName(int column) const;
        bool isBoolColumn(int column) const;

    private:
        friend class StatementCache;
        Rows() = default;
        std::shared_ptr<RawStatement> m_raw;  // SQLite's statement, or
        // The driver's (date binds), shared with the cache: the rows stay
        // readable when the cache that ran them is gone.
        std::shared_ptr<QSqlQuery> m_query;
        QString m_sql;
        QString m_file;
        bool m_done = false;
        bool m_described = false;
        QStringList m_columns;
        QVector<bool> m_boolColumns;
        void describe();
    };
    Rows read(const QString &sql, const QVariantList &binds = {});

private:
    QSqlDatabase m_db;
    QHash<QString, std::shared_ptr<QSqlQuery>> m_statements;
    QHash<QString, std::shared_ptr<RawStatement>> m_raw;
    void *m_sqlite = nullptr;  // the connection's sqlite3 handle, read once
    bool m_sqliteRead = false;
    void *handle();
    // The statement for `sql` with `binds` bound, ready to step; null when
    // the statement has to go through the driver.
    std::shared_ptr<RawStatement> bound(const QString &sql, const QVariantList &binds);
};

// The first column of the first row as text, as getSqlValue() gives it,
// with the statement kept prepared on the connection (checks that every
// audit runs).
QString cachedValue(const QString &sql, const QVariantList &binds = {});
QString cachedValue(QSqlDatabase database, const QString &sql, const QVariantList &binds = {});

// Rows of a select as maps of column name -> value (small result sets).
QList<QVariantMap> selectRows(const QString &sql, const QVariantList &binds = {});
QList<QVariantMap> selectRows(QSqlDatabase database, const QString &sql, const QVariantList &binds = {});

// --- values as text -------------------------------------------------------
// A column value as the program reads it: NULL gives '', REAL gives the
// number text, a yes/no column (declared BOOLEAN) gives "True"/"False".
QString fieldText(const QSqlRecord &record, int index);
QString fieldText(const QSqlQuery &query, const QString &name);
QString fieldText(const QSqlQuery &query, int index);
QString valueText(const QVariant &value);
QString boolText(const QVariant &value);

} // namespace db

// Every number column of the books is designed numeric(28,6): it holds six
// decimals. A value is stored that way (rounded half away from zero to six
// decimals), so that sums of fractions never leave a binary remainder:
// 0.1 + 0.2 - 0.3 is stored as 0. Values of 9e9 and more keep what a double
// can hold of them.
inline constexpr int kStoredDecimals = 6;
double storedNumber(double value);

// Number text: general format, at most 15 significant digits, "." as decimal
// point, no thousands separators and no exponent for ordinary values.
QString numberText(double value);
// Reads a number text back (empty or bad text gives 0).
double textNumber(const QString &text);

// RAII transaction: BEGIN IMMEDIATE on the outermost guard of a connection,
// SAVEPOINT for nested guards. Rolls back unless commit() was called.
class Transaction {
public:
    explicit Transaction(QSqlDatabase database = db::conn());
    ~Transaction();
    Transaction(const Transaction &) = delete;
    Transaction &operator=(const Transaction &) = delete;

    void commit();
    void rollback();
    bool isNested() const { return m_depth > 1; }
    static int depth(const QSqlDatabase &database);

private:
    QSqlDatabase m_db;
    int m_depth = 0;
    bool m_done = false;
};

} // namespace jxc
