/*
 * Opens the SQLite account and master databases and runs statements, value conversions and nested
 * transactions on them. A one-off statement goes through run() and a QSqlQuery; a repeated one
 * goes through StatementCache or cachedValue(), which step pooled sqlite3 statements directly and
 * fall back to the driver when there is no raw handle or a date is bound. Both routes pass their
 * binds through storedValue(), so a value is stored alike either way. The connection name keys
 * both the statement pool and the transaction depth, and closeConnection() clears the two before
 * it closes the handle.
 */
#include "core/db.h"

#include "core/bookfolder.h"
#include "core/progress.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMetaType>
#include <QMutex>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlField>
#include <QThread>
#include <cmath>
#include <sqlite3.h>

namespace jxc {

// The exception's what() text carries the file in brackets even when the file name is empty;
// message() is the form that leaves empty brackets out. The three parts are also kept apart for
// callers that need them singly.
DbError::DbError(const QString &driverText, const QString &databaseFile, const QString &sql)
    : std::runtime_error((driverText + QStringLiteral(" (") + databaseFile + QStringLiteral(")")).toStdString()),
      m_driverText(driverText), m_databaseFile(databaseFile), m_sql(sql)
{
}

QString DbError::message() const
{
    if (m_databaseFile.isEmpty())
        return m_driverText;
    return m_driverText + QStringLiteral(" (") + m_databaseFile + QStringLiteral(")");
}

AppError::AppError(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}

namespace {
// How many Transaction objects are open on each connection, by connection name; a missing entry
// counts as 0. Transaction raises and lowers it, and closeConnection() removes the entry so that a
// connection opened again under the same name starts with a real BEGIN.
QHash<QString, int> &depths()
{
    static QHash<QString, int> h;
    return h;
}
} // namespace

namespace db {

namespace {
// Empty until setProgramFolder() is called; programFolder() then works the folder out at each
// call.
QString g_programFolder;
QString g_accountPath;

// Declared ahead because closeConnection() must empty the statement pool, which is defined further
// down with the raw statements.
void dropPool(const QString &connectionName);

// Joins the driver's text and the database's own with a colon, gives just one of them when the
// other is empty or the same, and falls back to the error's general text when both are empty.
QString driverText(const QSqlError &e)
{
    QString t = e.driverText();
    const QString d = e.databaseText();
    if (!d.isEmpty() && d != t)
        t = t.isEmpty() ? d : t + QStringLiteral(": ") + d;
    return t.isEmpty() ? e.text() : t;
}

// SQLite's "database is locked" (busy) and "database table is locked".
bool isBusyCode(int code) { return (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED; }

[[noreturn]] void fail(const QSqlDatabase &database, const QSqlError &e, const QString &sql)
{
    // Another program holds the write lock: the operator reads why, not the
    // driver's English.
    bool numeric = false;
    // The driver hands the SQLite result code over as text. isBusyCode() looks at its low byte, so
    // an extended code counts as well: 517 & 0xff is 5, SQLITE_BUSY.
    const int code = e.nativeErrorCode().toInt(&numeric);
    if (numeric && isBusyCode(code))
        throw DbError(kDatabaseBusyText, database.databaseName(), sql);
    throw DbError(driverText(e), database.databaseName(), sql);
}

// The text of the last error of a raw handle, as fail() gives it.
QString rawErrorText(sqlite3 *h)
{
    return isBusyCode(sqlite3_errcode(h)) ? kDatabaseBusyText : QString::fromUtf8(sqlite3_errmsg(h));
}
} // namespace

QString programFolder()
{
    if (g_programFolder.isEmpty()) {
        // applicationDirPath() needs an application object; without one the current directory
        // serves. Neither result is stored, so a call made after the application object exists
        // gives the program's own folder.
        if (QCoreApplication::instance())
            return QCoreApplication::applicationDirPath();
        return QDir::currentPath();
    }
    return g_programFolder;
}

void setProgramFolder(const QString &folder) { g_programFolder = folder; }

QString dataFolder() { return programFolder() + QStringLiteral("/data"); }

QString masterDatabasePath() { return dataFolder() + QStringLiteral("/codeinfo.db"); }

QSqlDatabase openConnection(const QString &connectionName, const QString &path, bool create)
{
    if (QSqlDatabase::contains(connectionName))
        closeConnection(connectionName);
    // Tested before the open because the SQLite driver would otherwise create an empty file at a
    // mistyped path and report success.
    if (!create && !QFileInfo::exists(path))
        throw DbError(QStringLiteral("数据库文件不存在"), path);
    // Books on a network share would lose SQLite's locking between machines.
    requireLocalDatabaseFolder(path);
    if (create && !QFileInfo(QFileInfo(path).absolutePath()).isDir())
        makeOwnerOnlyFolder(QFileInfo(path).absolutePath());
    QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    database.setDatabaseName(path);
    database.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    if (!database.open()) {
        // Copied first: the connection that holds the error is removed on the next line, before
        // the text is used.
        const QSqlError e = database.lastError();
        QSqlDatabase::removeDatabase(connectionName);
        throw DbError(driverText(e), path);
    }
    try {
        // Owner-only before the write-ahead log is made: SQLite gives new
        // -wal and -shm files the mode of the database file; those an older
        // program left are tightened here too.
        makeOwnerOnlyDatabase(path);
        run(database, QStringLiteral("PRAGMA journal_mode=WAL"));
        // In write-ahead mode NORMAL syncs the log at checkpoints instead of at each commit.
        // Commits are faster; a power cut can lose the latest ones but does not corrupt the file.
        run(database, QStringLiteral("PRAGMA synchronous=NORMAL"));
        // Statement and savepoint journals, sorts and temporary tables stay
        // in memory: an audit's nested transaction would otherwise copy
        // every page it changes to a journal file on disk first.
        run(database, QStringLiteral("PRAGMA temp_store=MEMORY"));
        // Books of 10^6 ledger rows: a page cache of 64 MiB holds the ledger's
        // indexes and the hot part of its rows, and reads of the file go
        // through a memory map of up to 256 MiB instead of copies into the
        // cache (a scan of the ledger reads each page once).
        run(database, QStringLiteral("PRAGMA cache_size=-65536"));
        run(database, QStringLiteral("PRAGMA mmap_size=268435456"));
    } catch (...) {
        database.close();
        // The local handle is emptied before removeDatabase(), which expects that no QSqlDatabase
        // copy still refers to the connection.
        database = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw;
    }
    return database;
}

// Safe to call for a name that is not open: the depth entry and the pool are dropped if present
// and the rest is skipped. The pooled statements go first, since they must be finalized while
// their sqlite3 handle is still open.
void closeConnection(const QString &connectionName)
{
    depths().remove(connectionName);
    dropPool(connectionName);
    if (!QSqlDatabase::contains(connectionName))
        return;
    {
        // The inner block ends this copy's life before removeDatabase() below; a live copy would
        // make Qt warn that the connection is still in use. The `false` keeps the lookup from
        // opening a closed connection.
        QSqlDatabase database = QSqlDatabase::database(connectionName, false);
        if (database.isOpen())
            database.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
}

void connectDatabasePath(const QString &path, bool create)
{
    openConnection(QString::fromLatin1(kAccountConnection), path, create);
    g_accountPath = path;
}

void connectDatabase(const QString &fileName, bool create)
{
    connectDatabasePath(dataFolder() + QLatin1Char('/') + fileName, create);
}

void closeDatabase()
{
    closeConnection(QString::fromLatin1(kAccountConnection));
    g_accountPath.clear();
}

QString currentDatabasePath() { return g_accountPath; }

void connectZtDatabase(bool create)
{
    openConnection(QString::fromLatin1(kMasterConnection), masterDatabasePath(), create);
}

void closeZtDatabase() { closeConnection(QString::fromLatin1(kMasterConnection)); }

bool isZtConnected()
{
    return QSqlDatabase::contains(QString::fromLatin1(kMasterConnection))
        && QSqlDatabase::database(QString::fromLatin1(kMasterConnection), false).isOpen();
}

// Gives the account connection as it stands, without opening it. When there is none the result is
// an invalid QSqlDatabase, which run() turns into a DbError.
QSqlDatabase conn() { return QSqlDatabase::database(QString::fromLatin1(kAccountConnection), false); }

QSqlDatabase ztConn() { return QSqlDatabase::database(QString::fromLatin1(kMasterConnection), false); }

namespace {

// A UTF-16 unit without its partner: the driver binds UTF-16 and SQLite
// would pair a lone high surrogate with whatever unit follows it.
QString withoutLoneSurrogates(const QString &text)
{
    // A first pass looks for a lone unit, so that text without one is returned as it is, with no
    // copy made. A proper pair is stepped over as a whole.
    const qsizetype n = text.size();
    qsizetype i = 0;
    for (; i < n; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate())
            ++i;
        else if (c.isSurrogate())
            break;
    }
    if (i >= n)
        return text;
    QString kept;
    kept.reserve(n);
    // Starts again from the first unit and copies all but the lone surrogates. For the units 0041
    // D83D 0042 the scan above stops at index 1 and this loop keeps 0041 and 0042; the pair D83D
    // DE00 would be kept whole.
    for (i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < n && text.at(i + 1).isLowSurrogate()) {
            kept.append(c);
            kept.append(text.at(++i));
        } else if (!c.isSurrogate()) {
            kept.append(c);
        }
    }
    return kept;
}

} // namespace

// The form in which a bind value reaches the database: text without lone surrogates,
// floating-point numbers rounded by storedNumber(), everything else unchanged. run(),
// openQuerySql(), bindAll() and StatementCache::exec() all apply it, which keeps figures
// comparable whichever route wrote them.
QVariant storedValue(const QVariant &value)
{
    const int type = value.typeId();
    if (type == QMetaType::QString && !value.isNull()) {
        // A Qt 6 variant that holds a null QString does not report itself as null, hence the
        // second test on the string itself; it is handed back untouched and stays a NULL for the
        // bind.
        const QString &text = *static_cast<const QString *>(value.constData());
        if (text.isNull())
            return value;
        const QString kept = withoutLoneSurrogates(text);
        // Cleaning can only remove units, so an equal length proves that nothing changed and the
        // original variant can be returned.
        return kept.size() == text.size() ? value : QVariant(kept);
    }
    if ((type != QMetaType::Double && type != QMetaType::Float) || value.isNull())
        return value;
    return storedNumber(value.toDouble());
}

// Wraps an SQL expression in round() with the stored number of decimals. Adding binary fractions
// leaves tails (0.1 + 0.2 gives 0.30000000000000004), and an unrounded total would then differ
// from the same figure stored through storedValue().
QString storedSum(const QString &expression)
{
    return QStringLiteral("round(%1,%2)").arg(expression).arg(kStoredDecimals);
}

// Prepares, binds by position and executes in one go, throwing DbError at whichever step fails.
// The returned query is active and stands before its first row, so the caller must call next()
// first; being forward-only, it cannot be read backwards or twice.
QSqlQuery run(QSqlDatabase database, const QString &sql, const QVariantList &binds)
{
    if (!database.isValid() || !database.isOpen())
        throw DbError(QStringLiteral("数据库未连接"), database.databaseName(), sql);
    QSqlQuery q(database);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        fail(database, q.lastError(), sql);
    for (int i = 0; i < binds.size(); ++i)
        q.bindValue(i, storedValue(binds.at(i)));
    if (!q.exec())
        fail(database, q.lastError(), sql);
    return q;
}

QSqlQuery run(const QString &sql, const QVariantList &binds) { return run(conn(), sql, binds); }

// The first column of the first row as text. No row and a NULL in that column both give a null
// string, so a caller that must tell them apart has to ask differently.
QString getSqlValue(QSqlDatabase database, const QString &sql, const QVariantList &binds)
{
    QSqlQuery q = run(database, sql, binds);
    if (!q.next())
        return QString();
    return fieldText(q.record(), 0);
}

QString getSqlValue(const QString &sql, const QVariantList &binds) { return getSqlValue(conn(), sql, binds); }

QString getZtSqlValue(const QString &sql, const QVariantList &binds) { return getSqlValue(ztConn(), sql, binds); }

int execSql(QSqlDatabase database, const QString &sql, const QVariantList &binds)
{
    QSqlQuery q = run(database, sql, binds);
    return q.numRowsAffected();
}

int execSql(const QString &sql, const QVariantList &binds) { return execSql(conn(), sql, binds); }

QSqlQuery openSelectSql(const QString &sql, const QVariantList &binds) { return run(conn(), sql, binds); }

void setQuerySql(QSqlQuery &query, const QString &sql)
{
    // Ends the old result before the query object is given new SQL, so that no cursor of the
    // previous statement stays open on the connection.
    query.finish();
    query.clear();
    if (!query.prepare(sql))
        throw DbError(driverText(query.lastError()), conn().databaseName(), sql);
}

void openQuerySql(QSqlQuery &query, const QString &sql, const QVariantList &binds)
{
    setQuerySql(query, sql);
    for (int i = 0; i < binds.size(); ++i)
        query.bindValue(i, storedValue(binds.at(i)));
    if (!query.exec())
        throw DbError(driverText(query.lastError()), conn().databaseName(), sql);
}

// Compares in lower case because SQLite treats table names without regard to case; a view of that
// name does not count.
bool tableExists(QSqlDatabase database, const QString &table)
{
    return !getSqlValue(database,
                        QStringLiteral("select name from sqlite_master where type='table' and lower(name)=lower(?)"),
                        {table})
                .isEmpty();
}

bool columnExists(QSqlDatabase database, const QString &table, const QString &column)
{
    return !getSqlValue(database,
                        QStringLiteral("select name from pragma_table_info(?) where lower(name)=lower(?)"),
                        {table, column})
                .isEmpty();
}

void dropTableIfExists(QSqlDatabase database, const QString &table)
{
    if (tableExists(database, table)) {
        // A table name cannot be bound in a DROP, so it is quoted and its inner quotes are
        // doubled: a"b becomes "a""b".
        QString quoted = table;
        quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        run(database, QStringLiteral("drop table \"%1\"").arg(quoted));
    }
}

void dropTableIfExists(const QString &table) { dropTableIfExists(conn(), table); }

qint64 lastInsertId(const QSqlQuery &query) { return query.lastInsertId().toLongLong(); }

// Reads the whole result into memory, one map per row keyed by column name. The maps are sorted by
// name, not by select order, and of two columns with the same name the later one wins, so joined
// queries need aliases.
QList<QVariantMap> selectRows(QSqlDatabase database, const QString &sql, const QVariantList &binds)
{
    QSqlQuery q = run(database, sql, binds);
    QList<QVariantMap> rows;
    while (q.next()) {
        const QSqlRecord r = q.record();
        QVariantMap m;
        for (int i = 0; i < r.count(); ++i)
            m.insert(r.fieldName(i), r.value(i));
        rows.append(m);
    }
    return rows;
}

QList<QVariantMap> selectRows(const QString &sql, const QVariantList &binds) { return selectRows(conn(), sql, binds); }

// Anything that reads as a number is True unless it is zero, so -1 and the text "1" both give
// "True". Of other text, "true" in any case gives "True", blank text gives an empty string, and
// the rest, such as "yes", gives "False".
QString boolText(const QVariant &value)
{
    if (value.isNull())
        return QString();
    bool ok = false;
    const double d = value.toDouble(&ok);
    if (ok)
        return d != 0 ? QStringLiteral("True") : QStringLiteral("False");
    const QString s = value.toString().trimmed();
    if (s.compare(QStringLiteral("true"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("True");
    if (s.isEmpty())
        return QString();
    return QStringLiteral("False");
}

// Floating-point values go through numberText(), so that they show without an exponent and without
// binary tails; a null or invalid value gives an empty string.
QString valueText(const QVariant &value)
{
    if (value.isNull() || !value.isValid())
        return QString();
    switch (value.metaType().id()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return numberText(value.toDouble());
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    default:
        return value.toString();
    }
}

QString fieldText(const QSqlRecord &record, int index)
{
    const QSqlField f = record.field(index);
    const QVariant v = record.value(index);
    if (v.isNull())
        return QString();
    // The SQLite driver reports a column declared BOOLEAN as Bool; those are
    // the yes/no columns that the program reads as "True"/"False".
    if (f.metaType().id() == QMetaType::Bool)
        return boolText(v);
    return valueText(v);
}

QString fieldText(const QSqlQuery &query, const QString &name)
{
    // An unknown column name gives the same empty string as a NULL, so a misspelt name does not
    // raise an error here.
    const QSqlRecord r = query.record();
    const int i = r.indexOf(name);
    if (i < 0)
        return QString();
    return fieldText(r, i);
}

QString fieldText(const QSqlQuery &query, int index) { return fieldText(query.record(), index); }

struct StatementCache::RawStatement {
    sqlite3_stmt *stmt = nullptr;
    // The flag sits on the statement itself and not on a cache, because caches on the same
    // connection share pooled statements. Rows sets and clears it; bound() and cachedValue() avoid
    // a statement that has it set.
    bool busy = false;  // a cursor is reading its rows
    ~RawStatement()
    {
        if (stmt)
            sqlite3_finalize(stmt);
    }
};

namespace {

using RawPtr = std::shared_ptr<StatementCache::RawStatement>;

// The driver's own sqlite3 handle, or null when the connection is closed or its driver is not
// SQLite; callers take null as the sign to go through QSqlQuery. The type name is checked because
// the cast below is unchecked.
sqlite3 *sqliteOf(const QSqlDatabase &database)
{
    if (!database.isValid() || !database.isOpen())
        return nullptr;
    const QVariant v = database.driver() ? database.driver()->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.constData());
}

// Statements kept prepared per connection (by connection name), so that an
// operation does not prepare again what the last one prepared. They are
// finalized before the connection closes.
struct Pool {
    // The handle the statements were prepared on. A statement belongs to one handle, so pooled()
    // empties the pool when the connection has come back with a different one.
    sqlite3 *handle = nullptr;
    QHash<QString, RawPtr> statements;
};
// A soft limit: statements still held by a cache are not thrown out, so a pool can grow beyond it.
constexpr int kPoolLimit = 1000;

QMutex &poolMutex()
{
    static QMutex m;
    return m;
}

QHash<QString, Pool> &pools()
{
    static QHash<QString, Pool> h;
    return h;
}

void finalizeAll(Pool &pool)
{
    // A cache may still hold a statement: finalize it now, it sees the
    // statement gone and refuses to run it.
    for (const RawPtr &r : std::as_const(pool.statements)) {
        // Only the inner pointer is finalized and cleared; the RawStatement object lives on as
        // long as a cache shares it. That is how bound() and Rows::next() notice a closed
        // connection instead of stepping a finalized statement.
        if (r->stmt)
            sqlite3_finalize(r->stmt);
        r->stmt = nullptr;
    }
    pool.statements.clear();
}

void dropPool(const QString &connectionName)
{
    QMutexLocker lock(&poolMutex());
    auto it = pools().find(connectionName);
    if (it == pools().end())
        return;
    finalizeAll(*it);
    pools().erase(it);
}

RawPtr prepareRaw(sqlite3 *h, const QString &sql, const QString &file)
{
    // SQLite wants the length in bytes, hence size times two for UTF-16. The statement is owned by
    // the shared pointer, whose last holder finalizes it; after a failed prepare it is still null
    // and there is nothing to finalize.
    auto made = std::make_shared<StatementCache::RawStatement>();
    if (sqlite3_prepare16_v3(h, sql.utf16(), int(sql.size() * sizeof(QChar)), SQLITE_PREPARE_PERSISTENT, &made->stmt,
                             nullptr)
        != SQLITE_OK) {
        const QString error = rawErrorText(h);
        throw DbError(error, file, sql);
    }
    return made;
}

// The connection's prepared statement for `sql`.
RawPtr pooled(const QSqlDatabase &database, sqlite3 *h, const QString &sql)
{
    QMutexLocker lock(&poolMutex());
    Pool &pool = pools()[database.connectionName()];
    if (pool.handle != h) {
        finalizeAll(pool);
        pool.handle = h;
    }
    // The lookup itself inserts an empty entry for new SQL, so every way out of the block below
    // must either fill that entry or remove it.
    RawPtr &r = pool.statements[sql];
    if (!r) {
        if (pool.statements.size() > kPoolLimit) {
            // Keep the pool bounded: statements no cache holds go.
            for (auto it = pool.statements.begin(); it != pool.statements.end();)
                it = it.value() && it.value().use_count() == 1 ? pool.statements.erase(it) : std::next(it);
        }
        // Looked up afresh because erasing from a QHash invalidates the reference `r`. In the
        // sweep above a use count of 1 means that the pool is the sole holder.
        RawPtr &slot = pool.statements[sql];
        try {
            slot = prepareRaw(h, sql, database.databaseName());
        } catch (...) {
            pool.statements.remove(sql);
            throw;
        }
        return slot;
    }
    return r;
}

// Binds one value the way the Qt SQLite driver binds it, so that a row
// written here reads back exactly as one written through QSqlQuery.
int bindRaw(sqlite3_stmt *s, int i, const QVariant &v)
{
    // A null string or byte array is bound as NULL, as the driver does
    // (a Qt 6 variant holding one does not itself count as null).
    const bool isNull = v.isNull()
        || (v.typeId() == QMetaType::QString && static_cast<const QString *>(v.constData())->isNull())
        || (v.typeId() == QMetaType::QByteArray && static_cast<const QByteArray *>(v.constData())->isNull());
    // Null is settled before the switch on the type, which would otherwise bind a null string as
    // empty text.
    if (isNull)
        return sqlite3_bind_null(s, i);
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::Bool:
        return sqlite3_bind_int(s, i, v.toInt());
    case QMetaType::UInt:
    case QMetaType::LongLong:
        return sqlite3_bind_int64(s, i, v.toLongLong());
    case QMetaType::Double:
        return sqlite3_bind_double(s, i, v.toDouble());
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        // SQLITE_TRANSIENT makes SQLite take its own copy at once; the byte array, like the string
        // in the default case, is a local that ends with this block.
        return sqlite3_bind_blob(s, i, b.constData(), int(b.size()), SQLITE_TRANSIENT);
    }
    default: {
        const QString t = v.toString();
        return sqlite3_bind_text16(s, i, t.utf16(), int(t.size() * sizeof(QChar)), SQLITE_TRANSIENT);
    }
    }
}

// Date and time values keep the driver's own text form: such statements
// go through the driver.
bool rawBindable(const QVariantList &binds)
{
    for (const QVariant &b : binds) {
        const int t = b.typeId();
        if (t == QMetaType::QDate || t == QMetaType::QTime || t == QMetaType::QDateTime)
            return false;
    }
    return true;
}

void bindAll(sqlite3_stmt *s, const QVariantList &binds, const QString &sql, const QString &file)
{
    // SQLite refuses to bind to a statement that has been stepped and not reset. Clearing the old
    // bindings makes a parameter for which no value is given NULL instead of the value of the
    // previous run.
    sqlite3_reset(s);
    sqlite3_clear_bindings(s);
    for (int i = 0; i < binds.size(); ++i) {
        // Raw parameters are numbered from 1, whereas QSqlQuery::bindValue() counts from 0.
        if (bindRaw(s, i + 1, storedValue(binds.at(i))) != SQLITE_OK)
            throw DbError(rawErrorText(sqlite3_db_handle(s)), file, sql);
    }
}

// Runs a statement to its first row (or its end); throws on failure.
bool stepRaw(sqlite3_stmt *s, const QString &sql, const QString &file)
{
    const int rc = sqlite3_step(s);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The message is copied before the reset, so that it is the one belonging to the failed step.
    // The reset leaves the shared statement ready for its next user.
    const QString error = rawErrorText(sqlite3_db_handle(s));
    sqlite3_reset(s);
    throw DbError(error, file, sql);
}

// A text column as the Qt SQLite driver reads it.
QString rawText(sqlite3_stmt *s, int i)
{
    return QString(reinterpret_cast<const QChar *>(sqlite3_column_text16(s, i)),
                   sqlite3_column_bytes16(s, i) / int(sizeof(QChar)));
}

// A column value as the Qt SQLite driver reads it.
QVariant rawValue(sqlite3_stmt *s, int i)
{
    // Goes by the storage class of the value in this row, not by the column's declared type, so
    // one column can give an integer in one row and a double in the next.
    switch (sqlite3_column_type(s, i)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(s, i)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(s, i));
    case SQLITE_NULL:
        return QVariant(QMetaType::fromType<QString>());
    case SQLITE_BLOB:
        return QVariant(QByteArray(static_cast<const char *>(sqlite3_column_blob(s, i)), sqlite3_column_bytes(s, i)));
    default:
        return QVariant(rawText(s, i));
    }
}

} // namespace

StatementCache::StatementCache(QSqlDatabase database) : m_db(database) {}

StatementCache::~StatementCache() = default;

void *StatementCache::handle()
{
    // The handle is looked up once and a null result is remembered too. A cache therefore belongs
    // to the connection as it was at first use and does not follow a later reopening.
    if (!m_sqliteRead) {
        m_sqlite = sqliteOf(m_db);
        m_sqliteRead = true;
    }
    return m_sqlite;
}

// Chooses the route for write(), insert() and read(). An empty pointer means that the caller must
// use exec(); otherwise the statement is reset, bound and ready for its first step. The private
// map m_raw keeps a share in the pooled statement, which spares the mutex on later calls and
// protects it from the pool's sweep.
std::shared_ptr<StatementCache::RawStatement> StatementCache::bound(const QString &sql, const QVariantList &binds)
{
    sqlite3 *h = static_cast<sqlite3 *>(handle());
    if (!h || !rawBindable(binds))
        return {};
    RawPtr &r = m_raw[sql];
    if (!r) {
        try {
            r = pooled(m_db, h, sql);
        } catch (...) {
            // The entry was created empty by the lookup; it is removed so that a failed prepare
            // leaves no trace and the next call tries again.
            m_raw.remove(sql);
            throw;
        }
    }
    if (!r->stmt)
        throw DbError(QStringLiteral("数据库未连接"), m_db.databaseName(), sql);
    // A copy, so that the separate statement made for a nested read does not replace the shared
    // one in m_raw. That separate statement is finalized when its last holder lets go of it.
    RawPtr s = r;
    if (s->busy)  // its rows are being read: a statement of its own
        s = prepareRaw(h, sql, m_db.databaseName());
    bindAll(s->stmt, binds, sql, m_db.databaseName());
    return s;
}

int StatementCache::write(const QString &sql, const QVariantList &binds)
{
    const RawPtr s = bound(sql, binds);
    if (!s) {
        QSqlQuery &q = exec(sql, binds);
        const int n = q.numRowsAffected();
        q.finish();
        return n;
    }
    stepRaw(s->stmt, sql, m_db.databaseName());
    // A write is reset straight after its single step, so it does not hold the connection's cursor
    // open. The change count belongs to the connection and is read before another statement can
    // alter it.
    sqlite3_reset(s->stmt);
    return sqlite3_changes(sqlite3_db_handle(s->stmt));
}

qint64 StatementCache::insert(const QString &sql, const QVariantList &binds)
{
    const RawPtr s = bound(sql, binds);
    if (!s) {
        QSqlQuery &q = exec(sql, binds);
        const qint64 id = q.lastInsertId().toLongLong();
        q.finish();
        return id;
    }
    stepRaw(s->stmt, sql, m_db.databaseName());
    sqlite3_reset(s->stmt);
    // The connection's last rowid, so it must be read before any other insert runs on the same
    // connection.
    return sqlite3_last_insert_rowid(sqlite3_db_handle(s->stmt));
}

// Nothing has been stepped when Rows is returned on the raw route; errors of execution then
// surface at the first next(). The busy mark set here lasts until Rows::finish(), which its
// destructor calls, so keeping a Rows alive makes further reads of the same SQL prepare their own
// statement.
StatementCache::Rows StatementCache::read(const QString &sql, const QVariantList &binds)
{
    Rows rows;
    rows.m_sql = sql;
    rows.m_file = m_db.databaseName();
    rows.m_raw = bound(sql, binds);
    if (rows.m_raw) {
        rows.m_raw->busy = true;
    } else {
        exec(sql, binds);
        rows.m_query = m_statements.value(sql);
    }
    return rows;
}

StatementCache::Rows::Rows(Rows &&other) noexcept
    : m_raw(std::move(other.m_raw)), m_query(std::move(other.m_query)), m_sql(std::move(other.m_sql)),
      m_file(std::move(other.m_file)), m_done(other.m_done), m_described(other.m_described),
      m_columns(std::move(other.m_columns)), m_boolColumns(std::move(other.m_boolColumns))
{
    // The pointers were moved out, so the emptied object has nothing to reset when it is
    // destroyed; m_done makes its next() return false.
    other.m_done = true;
}

StatementCache::Rows::~Rows() { finish(); }

// Releases the statement for reuse and may be called repeatedly. The inner pointer is tested
// because the pool may have finalized it in the meantime. After this value() gives an invalid
// variant and isNull() gives true.
void StatementCache::Rows::finish()
{
    if (m_raw) {
        if (m_raw->stmt)
            sqlite3_reset(m_raw->stmt);
        m_raw->busy = false;
        m_raw.reset();
    }
    if (m_query) {
        m_query->finish();
        m_query.reset();
    }
    m_done = true;
}

bool StatementCache::Rows::next()
{
    if (m_done)
        return false;
    bool row = false;
    if (m_raw) {
        if (!m_raw->stmt)
            throw DbError(QStringLiteral("数据库未连接"), m_file, m_sql);
        try {
            row = stepRaw(m_raw->stmt, m_sql, m_file);
        } catch (...) {
            finish();
            throw;
        }
    } else {
        row = m_query->next();
    }
    // The columns are described after the first step even when there is no row, so an empty result
    // still has its names. It must come before finish(), which lets go of the statement that the
    // names are read from.
    if (!m_described)
        describe();
    if (!row)
        finish();
    return row;
}

QVariant StatementCache::Rows::value(int column) const
{
    if (m_raw)
        return rawValue(m_raw->stmt, column);
    return m_query ? m_query->value(column) : QVariant();
}

bool StatementCache::Rows::isNull(int column) const
{
    if (m_raw)
        return sqlite3_column_type(m_raw->stmt, column) == SQLITE_NULL;
    return !m_query || m_query->isNull(column);
}

void StatementCache::Rows::describe()
{
    m_described = true;
    m_columns.clear();
    m_boolColumns.clear();
    if (m_raw && m_raw->stmt) {
        sqlite3_stmt *s = m_raw->stmt;
        for (int i = 0, n = sqlite3_column_count(s); i < n; ++i) {
            // The driver drops the quotes of a quoted column name.
            m_columns << QString(reinterpret_cast<const QChar *>(sqlite3_column_name16(s, i))).remove(QLatin1Char('"'));
            // An expression such as sum(x) has no declared type; the null pointer then becomes an
            // empty string and the column is not taken as a yes/no one.
            const QString declared = QString(reinterpret_cast<const QChar *>(sqlite3_column_decltype16(s, i))).toLower();
            m_boolColumns << (declared == QLatin1String("boolean") || declared == QLatin1String("bool"));
        }
    } else if (m_query) {
        const QSqlRecord r = m_query->record();
        for (int i = 0; i < r.count(); ++i) {
            m_columns << r.fieldName(i);
            m_boolColumns << (r.field(i).metaType().id() == QMetaType::Bool);
        }
    }
}

int StatementCache::Rows::columnCount() const { return int(m_columns.size()); }

QString StatementCache::Rows::columnName(int column) const { return m_columns.value(column); }

bool StatementCache::Rows::isBoolColumn(int column) const { return m_boolColumns.value(column); }

// Reads NULL and text directly, without building a QVariant; other types take QVariant's own text
// form, not that of numberText(). A yes/no column comes out as its plain number, and
// isBoolColumn() lets the caller tell.
QString StatementCache::Rows::text(int column) const
{
    if (m_raw) {
        sqlite3_stmt *s = m_raw->stmt;
        switch (sqlite3_column_type(s, column)) {
        case SQLITE_NULL:
            return QString();
        case SQLITE_TEXT:
            return rawText(s, column);
        default:
            break;
        }
    }
    return value(column).toString();
}

// NULL counts as 0. Text is converted through QVariant, so "12.5" gives 12.5 and text that is not
// a number gives 0.
double StatementCache::Rows::number(int column) const
{
    if (m_raw) {
        sqlite3_stmt *s = m_raw->stmt;
        switch (sqlite3_column_type(s, column)) {
        case SQLITE_NULL:
            return 0;
        case SQLITE_INTEGER:
            return double(sqlite3_column_int64(s, column));
        case SQLITE_FLOAT:
            return sqlite3_column_double(s, column);
        default:
            break;
        }
    }
    return value(column).toDouble();
}

qint64 StatementCache::Rows::integer(int column) const
{
    if (m_raw) {
        sqlite3_stmt *s = m_raw->stmt;
        switch (sqlite3_column_type(s, column)) {
        case SQLITE_NULL:
            return 0;
        case SQLITE_INTEGER:
            return sqlite3_column_int64(s, column);
        default:
            break;
        }
    }
    return value(column).toLongLong();
}

// The driver route: one prepared QSqlQuery per SQL text, kept for the life of the cache. The
// reference returned is to that shared object, so running the same SQL again through here replaces
// the result being read.
QSqlQuery &StatementCache::exec(const QString &sql, const QVariantList &binds)
{
    std::shared_ptr<QSqlQuery> &q = m_statements[sql];
    if (!q) {
        q = std::make_shared<QSqlQuery>(m_db);
        q->setForwardOnly(true);
        if (!q->prepare(sql)) {
            const QSqlError e = q->lastError();
            q.reset();
            m_statements.remove(sql);
            fail(m_db, e, sql);
        }
    } else {
        // An earlier run may have been left in mid-result; it is ended before new values are
        // bound.
        q->finish();
    }
    for (int i = 0; i < binds.size(); ++i)
        q->bindValue(i, storedValue(binds.at(i)));
    if (!q->exec())
        fail(m_db, q->lastError(), sql);
    return *q;
}

QVariant StatementCache::value(const QString &sql, const QVariantList &binds)
{
    // Rows ends with this function, which frees the statement even when the query had more than
    // one row. No row gives an invalid variant.
    Rows rows = read(sql, binds);
    QVariant v;
    if (rows.next())
        v = rows.value(0);
    return v;
}

// Does what getSqlValue() does, with a pooled statement in place of a fresh prepare. It goes back
// to getSqlValue() when there is no raw handle, when a date or time is bound, or when the pooled
// statement is in the middle of another read.
QString cachedValue(QSqlDatabase database, const QString &sql, const QVariantList &binds)
{
    sqlite3 *h = sqliteOf(database);
    if (!h || !rawBindable(binds))
        return getSqlValue(database, sql, binds);
    const RawPtr s = pooled(database, h, sql);
    if (s->busy)
        return getSqlValue(database, sql, binds);
    sqlite3_stmt *st = s->stmt;
    bindAll(st, binds, sql, database.databaseName());
    QString text;
    if (stepRaw(st, sql, database.databaseName()) && sqlite3_column_type(st, 0) != SQLITE_NULL) {
        const QVariant v = rawValue(st, 0);
        // A column declared BOOLEAN reads as "True"/"False", as fieldText() gives it.
        const void *declared = sqlite3_column_decltype16(st, 0);
        const QString type = declared ? QString::fromUtf16(static_cast<const char16_t *>(declared)).toLower() : QString();
        text = type == QLatin1String("boolean") || type == QLatin1String("bool") ? boolText(v) : valueText(v);
    }
    // Reset before returning, so that the open cursor does not keep a read going on the
    // connection. The text was already copied out; after the reset the column could no longer be
    // read.
    sqlite3_reset(st);
    return text;
}

QString cachedValue(const QString &sql, const QVariantList &binds) { return cachedValue(conn(), sql, binds); }

} // namespace db

// Rounds to six decimals, halves away from zero: 0.1234567 is scaled to 123456.7, plus 0.5 is
// 123457.2, cut to 123457 and divided to 0.123457. Infinite, NaN and very large values pass
// unchanged; at the limit the scaled figure is 9e15, just under 2^53.
double storedNumber(double value)
{
    // Beyond 9e9 a double has no sixth decimal to round to.
    if (!std::isfinite(value) || std::fabs(value) >= 9e9)
        return value;
    const long double scaled = static_cast<long double>(value) * 1000000.0L;
    const long double units = scaled >= 0 ? std::trunc(scaled + 0.5L) : std::trunc(scaled - 0.5L);
    // Catches small negatives too: -0.0000004 is scaled to -0.4, minus 0.5 is -0.9, which is cut
    // to a negative zero.
    if (units == 0)
        return 0.0;  // never a negative zero
    // An integer count of millionths below 2^53: the division gives the double
    // nearest to the decimal value.
    return static_cast<double>(units) / 1000000.0;
}

// Decimal text with up to 15 significant digits, without an exponent; infinite values and NaN give
// "0". Fifteen digits hide the binary tail, so 0.1 + 0.2 reads "0.3".
QString numberText(double value)
{
    if (!std::isfinite(value) || value == 0.0)
        return QStringLiteral("0");
    QString s = QString::number(value, 'g', 15);
    if (!s.contains(QLatin1Char('e')))
        return s;
    // Spell out what 'g' would put in exponent form: keep 15 significant digits.
    const int exp10 = static_cast<int>(std::floor(std::log10(std::fabs(value))));
    // For 0.00001234 the exponent is -5, so 14 + 5 = 19 decimals are written and the trailing
    // zeros then cut. For 1e15 the result would be -1 and is raised to 0.
    const int decimals = std::clamp(14 - exp10, 0, 330);
    s = QString::number(value, 'f', decimals);
    // Zeros are cut only behind a decimal point; without this test 1000000000000000 would shrink
    // to 1.
    if (s.contains(QLatin1Char('.'))) {
        while (s.endsWith(QLatin1Char('0')))
            s.chop(1);
        if (s.endsWith(QLatin1Char('.')))
            s.chop(1);
    }
    if (s == QStringLiteral("-0"))
        s = QStringLiteral("0");
    return s;
}

double textNumber(const QString &text)
{
    bool ok = false;
    const double d = text.trimmed().toDouble(&ok);
    return ok ? d : 0.0;
}

// --- transactions -----------------------------------------------------------

int Transaction::depth(const QSqlDatabase &database) { return depths().value(database.connectionName(), 0); }

namespace {

// The write lock is asked for in short tries; while another program holds
// it (a long import) the operator sees kWaitingForWriteText and may stop
// waiting. The first try waits this long before the note is shown.
constexpr int kFirstTryMs = 1000;
// Each further try blocks the user interface thread for about this long at most, so a request to
// stop waiting is noticed soon.
constexpr int kNextTryMs = 200;
// The connection's own busy timeout, set again afterwards.
constexpr int kBusyTimeoutMs = 10000;
// Beyond this a write gives up even when nobody answers the note.
constexpr int kLongestWaitMs = 10 * 60 * 1000;

// IMMEDIATE takes the write lock at the start, so what a transaction reads cannot be changed by
// another program before it writes, and it does not fail halfway for want of the lock.
void beginImmediate(const QSqlDatabase &database)
{
    sqlite3 *h = db::sqliteOf(database);
    // Only the user interface thread can show the note. Other threads, and connections without a
    // raw handle, wait in one go under the connection's own busy timeout.
    const bool uiThread = QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
    if (!h || !uiThread) {
        db::run(database, QStringLiteral("BEGIN IMMEDIATE"));
        return;
    }
    // Puts the usual timeout back on every way out, exceptions included; otherwise later
    // statements would give up after the short one.
    struct Timeout {
        sqlite3 *h;
        ~Timeout() { sqlite3_busy_timeout(h, kBusyTimeoutMs); }
    } timeout{h};
    auto tryBegin = [&](int waitMs) {
        sqlite3_busy_timeout(h, waitMs);
        const int rc = sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        // Busy is the one failure worth another try; any other error is thrown at once.
        if (rc != SQLITE_OK && !db::isBusyCode(rc))
            throw DbError(QString::fromUtf8(sqlite3_errmsg(h)), database.databaseName(), QStringLiteral("BEGIN IMMEDIATE"));
        return rc == SQLITE_OK;
    };
    if (tryBegin(kFirstTryMs))
        return;
    ProgressScope note(kWaitingForWriteText, 0);
    const QDeadlineTimer deadline(kLongestWaitMs);
    for (qint64 tries = 1;; ++tries) {
        try {
            // The step reports that waiting goes on and is also where a stop arrives, as
            // OperationCancelled; the caller gets the busy text in its place.
            note.step(tries);
        } catch (const OperationCancelled &) {
            throw AppError(kDatabaseBusyText);
        }
        if (tryBegin(kNextTryMs))
            return;
        // Tested after a try, so the lock is asked for once more before giving up. At 200 ms a try
        // the ten minutes amount to about 3000 tries.
        if (deadline.hasExpired())
            throw AppError(kDatabaseBusyText);
    }
}

} // namespace

// The outermost object on a connection begins a real transaction; one made inside it sets a
// savepoint named after its depth, so the second level uses sp_2. The count is raised after the
// statement has succeeded, so a constructor that throws leaves it as it was. Objects must end in
// reverse order of their making, which scoped locals do.
Transaction::Transaction(QSqlDatabase database) : m_db(database)
{
    const QString name = m_db.connectionName();
    const int current = depths().value(name, 0);
    if (current == 0)
        beginImmediate(m_db);
    else
        db::run(m_db, QStringLiteral("SAVEPOINT sp_%1").arg(current + 1));
    m_depth = current + 1;
    depths()[name] = m_depth;
}

// Leaving the scope without commit() undoes the work, which is what makes an exception roll back
// everything done since the object was made.
Transaction::~Transaction()
{
    if (!m_done) {
        try {
            rollback();
        } catch (...) {
            // A destructor must not throw; the connection reports the failure
            // on its next statement.
        }
    }
}

void Transaction::commit()
{
    if (m_done)
        return;
    const QString name = m_db.connectionName();
    // The commit of an inner level only merges its changes into the level around it; they reach
    // the file with the outermost COMMIT and are lost if that one rolls back.
    if (m_depth == 1)
        db::run(m_db, QStringLiteral("COMMIT"));
    else
        db::run(m_db, QStringLiteral("RELEASE SAVEPOINT sp_%1").arg(m_depth));
    // Set after the statement has run: when COMMIT throws, the object still counts as open and its
    // destructor rolls back.
    m_done = true;
    depths()[name] = m_depth - 1;
}

void Transaction::rollback()
{
    if (m_done)
        return;
    const QString name = m_db.connectionName();
    // Set before the statements, the reverse of commit(): a rollback that fails is not tried again
    // by the destructor, and the depth is already lowered.
    m_done = true;
    depths()[name] = m_depth - 1;
    if (!m_db.isOpen())
        return;
    if (m_depth == 1) {
        db::run(m_db, QStringLiteral("ROLLBACK"));
    } else {
        db::run(m_db, QStringLiteral("ROLLBACK TO SAVEPOINT sp_%1").arg(m_depth));
        // ROLLBACK TO undoes the changes but leaves the savepoint itself in place; the release
        // removes it, so that the name can be used again at this depth.
        db::run(m_db, QStringLiteral("RELEASE SAVEPOINT sp_%1").arg(m_depth));
    }
}

} // namespace jxc
