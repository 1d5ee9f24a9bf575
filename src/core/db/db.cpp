#include "core/db/db.h"

#include "core/db/bookfolder.h"
#include "core/db/damagedfile.h"
#include "core/db/dbexec.h"
#include "core/db/deskline.h"
#include "core/db/dbinternal.h"
#include "core/db/engine.h"
#include "core/db/platform.h"
#include "core/db/serverspelling.h"
#include "core/db/statementcount.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSqlDriver>
#include <QSqlError>
#include <sqlite3.h>

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>

namespace jxc {

DbError::DbError(const QString &driverText, const QString &databaseFile, const QString &sql, const QString &shown)
    : std::runtime_error(
          (shown.isEmpty() ? driverText + QStringLiteral(" (") + databaseFile + QStringLiteral(")") : shown).toStdString()),
      m_driverText(driverText), m_databaseFile(databaseFile), m_sql(sql), m_shown(shown)
{
    // Every database error is made here: a file found damaged, whoever met
    // it, is no longer remembered as cleanly closed (the observer of the
    // sets room forgets it).
    if (!databaseFile.isEmpty() && saysDamaged(driverText))
        db::reportDamagedFile(databaseFile);
}

QString DbError::message() const
{
    // A damaged set: what the operator does about it, not SQLite's words.
    if (isAccountSetFile(m_databaseFile) && saysDamaged(m_driverText))
        return damagedBooksText(m_databaseFile);
    if (!m_shown.isEmpty())
        return m_shown;
    // A lock of another desk is said in the program's words alone: the
    // file's path tells the operator nothing there.
    if (m_databaseFile.isEmpty() || m_driverText == kDatabaseBusyText)
        return m_driverText;
    return m_driverText + QStringLiteral(" (") + m_databaseFile + QStringLiteral(")");
}

ServerConnectionLost::ServerConnectionLost(bool outcomeUnknown, const QString &sql)
    : DbError(outcomeUnknown ? kServerCommitUnknownText : kServerConnectionLostText, QString(), sql),
      m_outcomeUnknown(outcomeUnknown)
{
}

bool DbError::saysNoRights() const { return m_shown == kNoRightsOnServerText; }

AppError::AppError(const QString &text) : std::runtime_error(text.toStdString()), m_text(text) {}

namespace db {

using detail::driverText;
using detail::fail;

namespace {
QString g_programFolder;
QString g_accountPath;
} // namespace

QString detail::driverText(const QSqlError &e)
{
    QString t = e.driverText();
    const QString d = e.databaseText();
    if (!d.isEmpty() && d != t)
        t = t.isEmpty() ? d : t + QStringLiteral(": ") + d;
    return t.isEmpty() ? e.text() : t;
}

int detail::nativeCode(const QSqlError &e)
{
    bool numeric = false;
    const int code = e.nativeErrorCode().toInt(&numeric);
    return numeric && code != 0 ? code : -1;
}

// SQLite's "database is locked" (busy) and "database table is locked".
bool detail::isBusyCode(int code) { return (code & 0xff) == SQLITE_BUSY || (code & 0xff) == SQLITE_LOCKED; }

QString statementErrorText(bool server, const QString &code)
{
    if (server) {
        if (code.size() != 5)
            return kProgramFaultText;
        const QStringView cls = QStringView(code).left(2);
        if (cls == u"22")
            return kValueRefusedText;
        if (cls == u"23")
            return kDuplicateOrMissingText;
        if (code == u"42501")
            return kNoRightsOnServerText;
        if (cls == u"08" || code.startsWith(u"57P"))
            return kServerConnectionLostText;
        if (cls == u"40" || code == u"55P03")
            return cls == u"40" ? kConflictText : kDatabaseBusyText;
        if (cls == u"53")
            return kServerResourcesText;
        return kProgramFaultText;
    }
    bool numeric = false;
    const int extended = code.toInt(&numeric);
    if (!numeric)
        return QString();
    switch (extended & 0xff) {
    case SQLITE_CONSTRAINT:
        return kDuplicateOrMissingText;
    case SQLITE_MISMATCH:
    case SQLITE_TOOBIG:
    case SQLITE_RANGE:
        return kValueRefusedText;
    case SQLITE_ERROR:
    case SQLITE_MISUSE:
    case SQLITE_SCHEMA:
        return kProgramFaultText;
    default:
        // Busy, damaged, read-only, full or unreadable files: their own
        // texts (the busy note, the damaged-set advice) or the driver's
        // words naming the file.
        return QString();
    }
}

void logStatementError(const QString &driverText, const QString &sql, const QVariantList &binds)
{
    QStringList values;
    for (const QVariant &v : binds)
        values << (v.isNull() ? QStringLiteral("NULL") : v.toString());
    qWarning("SQL failed: %s\n  %s%s", qUtf8Printable(driverText), qUtf8Printable(sql),
             values.isEmpty() ? "" : qUtf8Printable(QStringLiteral("\n  values: ") + values.join(QStringLiteral(", "))));
}

[[noreturn]] void detail::fail(const QSqlDatabase &database, const QSqlError &e, const QString &sql)
{
    // The failing statement goes to the log (the operator never sees
    // statements, their values or the driver's words).
    logStatementError(driverText(e), sql, {});
    // Another program holds the write lock: the operator reads why, not the
    // driver's English.
    // On a server the code is the SQLSTATE: 55P03, a lock not had in time.
    if (isPostgres(database)) {
        // The connection is gone: the operator reads that, not libpq's
        // words; the next statement opens it again (reopenIfLost).
        if (serverConnectionLost(database, e))
            throw ServerConnectionLost(false, sql);
        // A temporary table the session made is missing: the connection was
        // opened again since, and the operation that made it met the loss.
        if (e.nativeErrorCode() == QStringLiteral("42P01") && sql.contains(QStringLiteral("temp."), Qt::CaseInsensitive)
            && temporaryTablesGone(database))
            throw ServerConnectionLost(false, sql);
        if (e.nativeErrorCode() == QStringLiteral("55P03"))
            throw DbError(kDatabaseBusyText, database.databaseName(), sql);
        // Cancelled: by the operator (the grid's 取消), else by the read
        // deadline of the session.
        if (e.nativeErrorCode() == QStringLiteral("57014") && !takeCancelAsked(database))
            throw DbError(kReadDeadlineText, QString(), sql);
        throw DbError(driverText(e), database.databaseName(), sql, statementErrorText(true, e.nativeErrorCode()));
    }
    bool numeric = false;
    const int code = e.nativeErrorCode().toInt(&numeric);
    if (numeric && isBusyCode(code))
        throw DbError(kDatabaseBusyText, database.databaseName(), sql);
    throw DbError(driverText(e), database.databaseName(), sql, statementErrorText(false, e.nativeErrorCode()));
}

void throwStatementError(const QSqlDatabase &database, const QSqlError &error, const QString &sql)
{
    fail(database, error, sql);
}

// The text of the last error of a raw handle, as fail() gives it.
QString detail::rawErrorText(sqlite3 *h)
{
    return isBusyCode(sqlite3_errcode(h)) ? kDatabaseBusyText : QString::fromUtf8(sqlite3_errmsg(h));
}

DbError detail::rawError(sqlite3 *h, const QString &file, const QString &sql)
{
    const QString text = rawErrorText(h);
    if (text == kDatabaseBusyText)
        return DbError(text, file, sql);
    logStatementError(text, sql);
    return DbError(text, file, sql, statementErrorText(false, QString::number(sqlite3_extended_errcode(h))));
}

sqlite3 *detail::sqliteOf(const QSqlDatabase &database)
{
    if (!database.isValid() || !database.isOpen())
        return nullptr;
    const QVariant v = database.driver() ? database.driver()->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.constData());
}

QString programFolder()
{
    if (g_programFolder.isEmpty()) {
        if (QCoreApplication::instance())
            return QCoreApplication::applicationDirPath();
        return QDir::currentPath();
    }
    return g_programFolder;
}

void setProgramFolder(const QString &folder) { g_programFolder = folder; }

QString dataFolder() { return platform::dataFolderFor(programFolder(), QStringLiteral("jxc")); }

QString sharedFolder() { return QFileInfo(dataFolder()).absolutePath(); }

QString masterDatabasePath() { return dataFolder() + QStringLiteral("/codeinfo.db"); }

QSqlDatabase openConnection(const QString &connectionName, const QString &path, bool create)
{
    if (QSqlDatabase::contains(connectionName))
        closeConnection(connectionName);
    if (!create && !QFileInfo::exists(path))
        throw DbError(QStringLiteral("数据库文件不存在"), path);
    // Books on a network share would lose SQLite's locking between machines.
    requireLocalDatabaseFolder(path);
    if (create && !QFileInfo(QFileInfo(path).absolutePath()).isDir())
        makeOwnerOnlyFolder(QFileInfo(path).absolutePath());
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        database.setDatabaseName(path);
        database.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    }
    return detail::openPrepared(connectionName, [&path](const QSqlDatabase &opened) {
        // Owner-only before the write-ahead log is made: SQLite gives new
        // -wal and -shm files the mode of the database file; those an older
        // program left are tightened here too.
        makeOwnerOnlyDatabase(path);
        run(opened, QStringLiteral("PRAGMA journal_mode=WAL"));
        run(opened, QStringLiteral("PRAGMA synchronous=NORMAL"));
        // Statement and savepoint journals, sorts and temporary tables stay
        // in memory: an audit's nested transaction would otherwise copy
        // every page it changes to a journal file on disk first.
        run(opened, QStringLiteral("PRAGMA temp_store=MEMORY"));
        // Books of 10^6 ledger rows: a page cache of 64 MiB holds the ledger's
        // indexes and the hot part of its rows, and reads of the file go
        // through a memory map of up to 256 MiB instead of copies into the
        // cache (a scan of the ledger reads each page once).
        run(opened, QStringLiteral("PRAGMA cache_size=-65536"));
        run(opened, QStringLiteral("PRAGMA mmap_size=268435456"));
        detail::addFunctions(detail::sqliteOf(opened));
    });
}

QSqlDatabase detail::openPrepared(const QString &connectionName,
                                  const std::function<void(const QSqlDatabase &)> &prepare)
{
    QSqlDatabase database = QSqlDatabase::database(connectionName, false);
    // The handle goes before the name is removed, so that no copy of the
    // connection is left in use.
    const auto remove = [&database, &connectionName] {
        database = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
    };
    if (!database.open()) {
        const QSqlError e = database.lastError();
        const QString name = database.databaseName();
        remove();
        throw DbError(driverText(e), name);
    }
    try {
        prepare(database);
    } catch (...) {
        database.close();
        remove();
        throw;
    }
    return database;
}

void closeConnection(const QString &connectionName)
{
    detail::forgetTransactions(connectionName);
    detail::dropPool(connectionName);
    if (!QSqlDatabase::contains(connectionName))
        return;
    {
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

void connectServerDatabase(const ServerAddress &address)
{
    openServerConnection(QString::fromLatin1(kAccountConnection), address);
    g_accountPath.clear();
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

QSqlDatabase conn() { return QSqlDatabase::database(QString::fromLatin1(kAccountConnection), false); }

QSqlDatabase ztConn() { return QSqlDatabase::database(QString::fromLatin1(kMasterConnection), false); }

namespace {
std::atomic<qint64> g_statementsSent{0};
} // namespace

void detail::countStatements(qint64 count) { g_statementsSent.fetch_add(count, std::memory_order_relaxed); }

qint64 statementsSent() { return g_statementsSent.load(std::memory_order_relaxed); }

QSqlQuery run(QSqlDatabase database, const QString &sql, const QVariantList &binds)
{
    QSqlQuery q(database);
    // A server connection lost earlier is opened again there first.
    if (isPostgres(database)) {
        detail::execServer(database, q, sql, binds);
        return q;
    }
    if (!database.isValid() || !database.isOpen())
        throw DbError(QStringLiteral("数据库未连接"), database.databaseName(), sql);
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        fail(database, q.lastError(), sql);
    for (int i = 0; i < binds.size(); ++i)
        q.bindValue(i, storedValue(binds.at(i)));
    execPrepared(database, q, sql);
    return q;
}

std::recursive_mutex &detail::serverConnectionMutex(const QString &connectionName)
{
    static std::mutex guard;
    static std::map<QString, std::unique_ptr<std::recursive_mutex>> byName;
    const std::lock_guard<std::mutex> lock(guard);
    std::unique_ptr<std::recursive_mutex> &m = byName[connectionName];
    if (!m)
        m = std::make_unique<std::recursive_mutex>();
    return *m;
}

void detail::execServer(QSqlDatabase database, QSqlQuery &query, const QString &sql, const QVariantList &binds,
                        bool prepared)
{
    // One statement at a time on a server connection, whatever thread runs
    // it (the grid reads aside while the program's thread lets events in):
    // libpq serves one statement of a connection at a time.
    const std::lock_guard<std::recursive_mutex> one(serverConnectionMutex(database.connectionName()));
    // Outside a transaction a connection found lost is opened again first
    // (it may be closed after a reopening that failed); inside one it stays
    // lost.
    reopenIfLost(database);
    if (detail::serverConnectionBroken(database))
        throw ServerConnectionLost(false, sql);
    if (!database.isOpen())
        throw DbError(QStringLiteral("数据库未连接"), database.databaseName(), sql);
    // The server's driver reads a forward-only result row by row and loses
    // it when the connection runs another statement meanwhile, as callers
    // do while they walk a result: there the result is read whole.
    query.setForwardOnly(false);
    // The statement in the server's spelling, its values written in as
    // literals (serverspelling.h).
    // A kept statement runs as one the connection prepared for it.
    // The session's own settings again first, where a planner scope that
    // ended left them to put back (not before a statement no setting
    // changes, SettingsIndifferentReads).
    if (!putBackDeferred(database))
        putBackSettings(database);
    detail::noteSettingsStatement(database, sql);
    QString text = prepared ? preparedServerStatement(database, sql, binds) : QString();
    const bool asPrepared = !text.isEmpty();
    if (!asPrepared)
        text = serverStatement(sql, binds);
    const auto exec = [&] {
        detail::countStatements();
        // A statement that waits on a line gone silent ends within the
        // desk's deadline.
        const LineWatch watch(database);
        if (query.exec(text))
            return;
        // A table changed under a prepared statement (its columns, after a
        // rebuild): the connection prepares it anew next time; outside a
        // transaction it runs again at once.
        if (asPrepared && query.lastError().nativeErrorCode() == QStringLiteral("0A000")) {
            const QSqlError stale = query.lastError();
            forgetPreparedStatements(database.connectionName());
            QSqlQuery(database).exec(QStringLiteral("DEALLOCATE ALL"));
            if (Transaction::depth(database) == 0 && !isWriteStatement(sql)) {
                if (query.exec(serverStatement(sql, binds)))
                    return;
            }
            fail(database, Transaction::depth(database) == 0 ? query.lastError() : stale, sql);
        }
        fail(database, query.lastError(), sql);
    };
    // Every write takes the account set's lock, also one that runs outside
    // a transaction: it runs in one of its own.
    if (Transaction::depth(database) == 0 && isWriteStatement(sql)) {
        Transaction tx(database);
        exec();
        tx.commit();
    } else {
        exec();
    }
    if (makesTemporaryTable(sql))
        noteTemporaryTables(database);
}

void execPrepared(QSqlDatabase database, QSqlQuery &query, const QString &sql)
{
    // A query its caller prepared and bound: on a server its values go
    // into the statement as every statement's do.
    if (isPostgres(database)) {
        const QVariantList binds = query.boundValues();
        detail::execServer(database, query, sql, binds);
        return;
    }
    // A write outside a transaction that meets another desk's lock waits for
    // it with the note, as a transaction's begin does.
    detail::countStatements();
    if (detail::untilNotBusy(detail::sqliteOf(database),
                             [&query] { return query.exec() ? 0 : detail::nativeCode(query.lastError()); })
        != 0)
        fail(database, query.lastError(), sql);
}

QSqlQuery run(const QString &sql, const QVariantList &binds) { return run(conn(), sql, binds); }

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
    query.finish();
    query.clear();
    // A server statement is spelled and sent when it runs (execPrepared).
    if (isPostgres(conn())) {
        query.setForwardOnly(false);
        return;
    }
    if (!query.prepare(sql))
        fail(conn(), query.lastError(), sql);
}

void openQuerySql(QSqlQuery &query, const QString &sql, const QVariantList &binds)
{
    setQuerySql(query, sql);
    if (isPostgres(conn())) {
        detail::execServer(conn(), query, sql, binds);
        return;
    }
    for (int i = 0; i < binds.size(); ++i)
        query.bindValue(i, storedValue(binds.at(i)));
    execPrepared(conn(), query, sql);
}

bool tableExists(QSqlDatabase database, const QString &table)
{
    if (isPostgres(database))
        return !getSqlValue(database,
                            QStringLiteral("select tablename from pg_tables where schemaname = current_schema() "
                                           "and tablename = lower(?)"),
                            {table})
                    .isEmpty();
    return !getSqlValue(database,
                        QStringLiteral("select name from sqlite_master where type='table' and lower(name)=lower(?)"),
                        {table})
                .isEmpty();
}

bool columnExists(QSqlDatabase database, const QString &table, const QString &column)
{
    if (isPostgres(database)) {
        const QList<ColumnInfo> columns = tableColumns(database, table);
        return std::any_of(columns.begin(), columns.end(),
                           [&](const ColumnInfo &c) { return c.name.compare(column, Qt::CaseInsensitive) == 0; });
    }
    return !getSqlValue(database,
                        QStringLiteral("select name from pragma_table_info(?) where lower(name)=lower(?)"),
                        {table, column})
                .isEmpty();
}

void dropTableIfExists(QSqlDatabase database, const QString &table)
{
    if (tableExists(database, table)) {
        QString quoted = table;
        quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        run(database, QStringLiteral("drop table \"%1\"").arg(quoted));
    }
}

void dropTableIfExists(const QString &table) { dropTableIfExists(conn(), table); }

qint64 lastInsertId(const QSqlQuery &query)
{
    // The server's driver gives a row's OID, not its id: the id is the last
    // value the session drew from an identity column's sequence.
    if (query.driver() && query.driver()->dbmsType() == QSqlDriver::PostgreSQL)
        return detail::serverLastValue(query.driver());
    return query.lastInsertId().toLongLong();
}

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

} // namespace db

} // namespace jxc
