#include "core/db/engine.h"

#include "core/db/db.h"
#include "core/db/deskline.h"
#include "core/db/dbinternal.h"
#include "core/db/serverspelling.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHash>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include "core/db/platform.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cerrno>
#include <chrono>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace jxc::db {

using detail::pgconnOf;

namespace {

// The class of the program's advisory locks on a server (the first key of
// pg_advisory_xact_lock(int, int)); the second key is the account set's:
// its database's name, hashed by the server.
constexpr int kLockClass = 0x6a7863;
const QString kSetLockKey = u"%1, hashtext(current_database())"_s.arg(kLockClass);
// An attempt at the lock that found it taken (any number but 0).
constexpr int kLockTaken = 1;
// How long the desk queued for the lock waits before the note shows, and
// then between the note's steps, in ms (the pace of detail::waitWhileBusy).
constexpr int kFirstLockTryMs = 1000;
constexpr int kNextLockTryMs = 200;
// A write off the program's thread waits this long for the lock, as a SQLite
// connection's busy timeout does.
const QString kOffThreadLockWait = u"10s"_s;

bool onProgramThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

} // namespace

Engine engineOf(const QSqlDatabase &database)
{
    return database.driverName() == u"QPSQL"_s ? Engine::Postgres : Engine::Sqlite;
}

// --- writes -------------------------------------------------------------------

// isWriteStatement reads the statement by the tokens of its server
// spelling: serverspelling.cpp.

qint64 detail::serverLastValue(const QSqlDriver *driver)
{
    PGconn *c = detail::pgconnOfDriver(driver);
    if (!c)
        return 0;
    PGresult *r = nullptr;
    {
        // Sent like any statement (and counted as one): a line gone silent
        // ends it in time.
        detail::countStatements();
        const detail::LineWatch watch(c);
        r = PQexec(c, "select lastval()");
    }
    if (PQstatus(c) == CONNECTION_BAD) {
        PQclear(r);
        throw ServerConnectionLost(false, u"select lastval()"_s);
    }
    qint64 id = 0;
    if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1)
        id = QByteArray(PQgetvalue(r, 0, 0)).toLongLong();
    PQclear(r);
    return id;
}

bool detail::awaitAnswer(PGconn *c, int ms)
{
    QDeadlineTimer deadline(ms);
    for (;;) {
        if (!PQconsumeInput(c) || !PQisBusy(c))
            return true;
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            return false;
        if (!platform::waitReadable(qintptr(PQsocket(c)), int(left)))
            return true;
    }
}

namespace {

using detail::awaitAnswer;

// Reads every result of the statement sent on `c`; the error of a failed
// one (with the server's SQLSTATE), none when it succeeded.
std::optional<QSqlError> drainAnswer(PGconn *c)
{
    std::optional<QSqlError> error;
    while (PGresult *r = PQgetResult(c)) {
        if (PQresultStatus(r) != PGRES_TUPLES_OK && PQresultStatus(r) != PGRES_COMMAND_OK && !error) {
            const char *state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
            error = QSqlError(QString::fromUtf8(PQresultErrorMessage(r)).trimmed(), QString(),
                              QSqlError::StatementError, QString::fromLatin1(state ? state : ""));
        }
        PQclear(r);
    }
    if (!error && PQstatus(c) == CONNECTION_BAD)
        error = QSqlError(QString::fromUtf8(PQerrorMessage(c)).trimmed(), QString(), QSqlError::ConnectionError);
    return error;
}

// The set's lock on the program's thread, in the write transaction just
// begun: taken at once when free; else the desk queues for it on the server
// (one statement that waits, keeping its place, so the desks are served in
// turn and each goes on the moment the holder commits) while the note shows
// after a second and 取消 withdraws from the queue.
void waitForSetLock(const QSqlDatabase &database, const QStringList &settings)
{
    {
        // The read deadline lifted and the lock tried by one statement,
        // with the settings asked for the transaction after them.
        QSqlQuery q = run(database, u"SELECT set_config('statement_timeout','0',true),pg_try_advisory_xact_lock(%1)%2"_s
                                        .arg(kSetLockKey)
                                        .arg(settings.isEmpty() ? QString() : u","_s + settings.join(u',')));
        if (q.next() && q.value(1).toBool())
            return;
    }
    // The desk that holds it, for the note: its machine and operator from
    // the name every desk gives its connections (deskApplicationName).
    QString holder;
    {
        QSqlQuery q = run(database, u"select a.application_name from pg_locks l join pg_stat_activity a "
                                    "on a.pid = l.pid where l.locktype = 'advisory' and l.granted "
                                    "and l.classid = %1 and l.objsubid = 2 and l.database = "
                                    "(select oid from pg_database where datname = current_database()) limit 1"_s
                                        .arg(kLockClass));
        if (q.next())
            holder = deskShownName(q.value(0).toString());
    }
    PGconn *c = pgconnOf(database);
    const QByteArray wait = u"SELECT pg_advisory_xact_lock(%1)"_s.arg(kSetLockKey).toUtf8();
    if (!c || !PQsendQuery(c, wait.constData()))
        throwStatementError(database,
                            QSqlError(c ? QString::fromUtf8(PQerrorMessage(c)).trimmed() : QString(), QString(),
                                      QSqlError::ConnectionError),
                            QString::fromUtf8(wait));
    // A line gone silent while the desk is queued frees the desk within its
    // deadline (the watch shuts the socket: the wait then ends with the loss).
    const detail::LineWatch watch(database);
    bool answered = false;
    const auto withdraw = qScopeGuard([&] {
        if (answered)
            return;
        // Stopped or failed while queued: the desk leaves the queue (its
        // request for the lock is cancelled, so the server never hands the
        // lock to a desk that gave up) and the answer is read, so the
        // connection is free for the rollback. libpq's cancel waits for the
        // server without a limit: it goes on a thread of its own, and the
        // answer's read is bounded by the line's watch.
        // A request that reached the server before it had begun the wait
        // is lost there (a cancel that finds the backend waiting for a
        // statement does nothing): it is sent again until the answer comes.
        std::vector<std::shared_future<void>> taken;
        do {
            if (PGcancel *cancel = PQgetCancel(c))
                taken.push_back(detail::cancelAside(std::shared_ptr<PGcancel>(cancel, PQfreeCancel)));
        } while (!awaitAnswer(c, detail::kCancelAgainMs));
        drainAnswer(c);
        // The rollback that follows, and the next wait, stay clear of the
        // requests' late signals.
        for (const std::shared_future<void> &request : taken)
            detail::awaitCancelTaken(request, c);
    });
    int tries = 0;
    detail::waitWhileBusy(
        nullptr,
        [&] { return awaitAnswer(c, tries++ == 0 ? kFirstLockTryMs : kNextLockTryMs) ? 0 : kLockTaken; },
        [](int code) { return code == kLockTaken; }, kDatabaseBusyText, holder);
    answered = true;
    // A failure (the connection lost meanwhile among them) is told as every
    // statement's is.
    if (const std::optional<QSqlError> error = drainAnswer(c))
        throwStatementError(database, *error, QString::fromUtf8(wait));
}

} // namespace

namespace {

std::mutex g_nextWriteMutex;
QHash<QString, QStringList> g_nextWriteSettings;  // by connection name

} // namespace

void detail::addNextWriteSetting(const QSqlDatabase &database, const QString &setConfigCall)
{
    const std::lock_guard<std::mutex> lock(g_nextWriteMutex);
    g_nextWriteSettings[database.connectionName()] << setConfigCall;
}

QStringList detail::takeNextWriteSettings(const QSqlDatabase &database)
{
    const std::lock_guard<std::mutex> lock(g_nextWriteMutex);
    return g_nextWriteSettings.take(database.connectionName());
}

void detail::dropNextWriteSettings(const QSqlDatabase &database)
{
    const std::lock_guard<std::mutex> lock(g_nextWriteMutex);
    g_nextWriteSettings.remove(database.connectionName());
}

void beginWrite(const QSqlDatabase &database)
{
    if (engineOf(database) == Engine::Sqlite) {
        sqlite3 *h = detail::sqliteOf(database);
        if (!h) {
            run(database, u"BEGIN IMMEDIATE"_s);
            return;
        }
        detail::countStatements();
        const int rc = detail::untilNotBusy(h, [h] { return sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr); });
        if (rc != SQLITE_OK)
            throw DbError(detail::rawErrorText(h), database.databaseName(), u"BEGIN IMMEDIATE"_s);
        return;
    }
    // Read committed: after the lock every statement sees what the desk that
    // held it committed (a snapshot taken before the lock would not).
    const QStringList settings = detail::takeNextWriteSettings(database);
    run(database, u"BEGIN ISOLATION LEVEL READ COMMITTED"_s);
    try {
        // A write runs as long as it needs: the read deadline is lifted
        // for the transaction (with the lock's first try, one statement).
        if (onProgramThread()) {
            waitForSetLock(database, settings);
        } else {
            // Nobody to show the note to: wait as long as a SQLite connection
            // would, then fail as it does.
            run(database, u"SELECT set_config('statement_timeout','0',true),set_config('lock_timeout','%1',true)%2"_s
                              .arg(kOffThreadLockWait)
                              .arg(settings.isEmpty() ? QString() : u","_s + settings.join(u',')));
            run(database, u"SELECT pg_advisory_xact_lock(%1)"_s.arg(kSetLockKey));
            run(database, u"SET LOCAL lock_timeout = DEFAULT"_s);
        }
    } catch (...) {
        // A lost connection's transaction went with it (and the rollback
        // would first try to open the line again).
        if (!detail::serverConnectionBroken(database)) {
            try {
                run(database, u"ROLLBACK"_s);
            } catch (...) {
                // The connection reports its state at the next statement.
            }
        }
        throw;
    }
}

qint64 insertReturningId(QSqlDatabase database, const QString &insertSql, const QVariantList &binds)
{
    if (engineOf(database) == Engine::Sqlite)
        return lastInsertId(run(database, insertSql, binds));
    QSqlQuery q = run(database, insertSql + u" RETURNING id"_s, binds);
    return q.next() ? q.value(0).toLongLong() : 0;
}

// --- spellings ------------------------------------------------------------------

QString caseInsensitiveLike(const QSqlDatabase &database)
{
    return engineOf(database) == Engine::Postgres ? u"ilike"_s : u"like"_s;
}

bool pagesNeedTieBreak(const QSqlDatabase &database) { return engineOf(database) == Engine::Postgres; }

bool figuresBesideFewRows(const QSqlDatabase &database) { return engineOf(database) == Engine::Postgres; }

bool pagesCutFromKeys(const QSqlDatabase &database) { return engineOf(database) == Engine::Postgres; }

bool footersFromKeptTotals(const QSqlDatabase &) { return true; }

QString foldedText(const QSqlDatabase &database, const QString &expression)
{
    if (engineOf(database) == Engine::Postgres)
        return u"lower(cast(%1 as text))"_s.arg(expression);
    return expression;
}

QString rowByIdJoin(const QSqlDatabase &database, const QString &table, const QString &alias, const QString &id, bool left)
{
    const QString join = left ? u" left join "_s : u" join "_s;
    if (engineOf(database) == Engine::Postgres)
        return join + u"lateral (select * from %1 jxc_row where jxc_row.id=%2 limit 1) %3 on true"_s.arg(table, id, alias);
    return join + u"%1 %2 on %2.id=%3"_s.arg(table, alias, id);
}

QString rowsForEachJoin(const QSqlDatabase &database, const QString &table, const QString &alias,
                        const QString &condition)
{
    // "offset 0": a select with an offset is never merged into the join
    // around it.
    if (engineOf(database) == Engine::Postgres)
        return u" cross join lateral (select * from %1 %2 where %3 offset 0) %2"_s.arg(table, alias, condition);
    return u" cross join %1 %2 on %3"_s.arg(table, alias, condition);
}

QString lastRowOfEachGroup(const QSqlDatabase &database, const QString &table, const QString &alias,
                           const QStringList &groupColumns, const QStringList &orderColumns, const QString &condition)
{
    if (engineOf(database) != Engine::Postgres)
        return {};
    // Every term descending: the index read backwards (the spelling puts
    // NULL last on each descending term, as the index's NULL-first columns
    // come read backwards), the first row of each group is its last.
    QStringList group, order;
    for (const QString &c : groupColumns)
        group << alias + u'.' + c;
    for (const QString &c : groupColumns + orderColumns)
        order << alias + u'.' + c + u" desc"_s;
    order << alias + u".id desc"_s;
    return u"select distinct on (%1) %1,%2.id as lid from %3 %2 where %4 order by %5"_s.arg(
        group.join(u','), alias, table, condition, order.join(u','));
}

QString newestFirstOrder(const QSqlDatabase &database, const QString &idColumn, bool byDateIndex)
{
    if (byDateIndex && engineOf(database) == Engine::Postgres)
        return u" order by %1+0 desc"_s.arg(idColumn);
    return u" order by %1 desc"_s.arg(idColumn);
}

bool newestPageAmongNewest(const QSqlDatabase &database, const QString &select, const QVariantList &binds,
                           const QString &table, const QString &alias, int pageRows)
{
    if (engineOf(database) != Engine::Postgres)
        return true;
    // The newest rows of the table a walk of its key reads before it gives
    // up for a sort: reading them costs about a tenth of the sort's scan
    // (10^6 ledger rows), and the probe stops as soon as a page is found.
    constexpr int kNewestRows = 32768;
    QVariantList probeBinds = binds;
    probeBinds << kNewestRows << pageRows;
    QSqlQuery q = run(database,
                      u"select count(*) from (%1 and %2>(select max(jxc_last.id) from %3 jxc_last)-? limit ?) jxc_probe"_s
                          .arg(select, alias + u".id"_s, table),
                      probeBinds);
    return q.next() && q.value(0).toLongLong() >= pageRows;
}

QString newestFirstOrderOfScan(const QSqlDatabase &database, const QString &select, const QVariantList &binds,
                               const QString &table, const QString &alias, int pageRows)
{
    const QString id = alias + u".id"_s;
    if (engineOf(database) != Engine::Postgres)
        return newestFirstOrder(database, id, false);
    return newestFirstOrder(database, id, !newestPageAmongNewest(database, select, binds, table, alias, pageRows));
}

QString indexedRowsCondition(const QSqlDatabase &database, const QString &table, const QString &alias,
                             const QString &condition)
{
    if (engineOf(database) == Engine::Postgres)
        return u" and "_s + QString(condition).replace(u"%1"_s, alias);
    return u" and %1.id in (select jxc_ix.id from %2 jxc_ix where %3)"_s.arg(
        alias, table, QString(condition).replace(u"%1"_s, u"jxc_ix"_s));
}

QString groupingIndexTerm(const QSqlDatabase &database, const QString &term)
{
    return groupsThroughCoveringIndexes(database) ? u" and "_s + term : QString();
}

QString serialReadCondition(const QSqlDatabase &database)
{
    if (engineOf(database) == Engine::Postgres)
        return u"(current_schema() is null or true)"_s;
    return u"1=1"_s;
}

QString rowsKeptApart(const QSqlDatabase &database, const QString &select, const QString &alias)
{
    if (engineOf(database) == Engine::Postgres)
        return u"select * from (%1 offset 0) %2"_s.arg(select, alias);
    return select;
}

QString shownTextSql(const QSqlDatabase &database, const QString &expression)
{
    if (engineOf(database) == Engine::Postgres)
        return u"cast(%1 as text)"_s.arg(expression);
    return u"(case when typeof(%1)='real' and %1=cast(%1 as integer) then cast(cast(%1 as integer) as text) "
           "else cast(%1 as text) end)"_s.arg(expression);
}

QString serverColumnType(const QString &declared)
{
    const QString d = declared.simplified().toUpper();
    // Codes, numbers, names and flags compare without regard to case: citext
    // (in a database of the "C" locale it folds ASCII letters only and sorts
    // the folded bytes, exactly as SQLite's NOCASE does).
    if (d.endsWith(u" COLLATE NOCASE"_s))
        return u"citext"_s;
    if (d == u"INTEGER"_s || d == u"BIGINT"_s)
        return u"bigint"_s;
    // Yes/no columns: 0/1 numbers that compare with integers as on SQLite;
    // the precision (1,0) is what tells the program's reads that the column
    // is a yes/no one (db::isYesNoField).
    if (d == u"BOOLEAN"_s)
        return u"numeric(1,0)"_s;
    if (d == u"REAL"_s)
        return u"double precision"_s;
    // Widths are the editors' business (schema::columnDefinition); SQLite
    // does not enforce them, so the server does not either.
    static const QRegularExpression text(u"^(N?VARCHAR\\(\\d+\\)|TEXT|DATETIME)$"_s);
    if (text.match(d).hasMatch())
        return u"text"_s;
    throw AppError(u"数据库结构中没有这种列类型：%1"_s.arg(declared));
}

QString idColumnDefinition(Engine engine)
{
    return engine == Engine::Postgres ? u"id bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"_s
                                      : u"id INTEGER PRIMARY KEY AUTOINCREMENT"_s;
}

// --- the schema as the database describes it -----------------------------------

QStringList tableNames(const QSqlDatabase &database)
{
    QStringList names;
    QSqlQuery q = engineOf(database) == Engine::Postgres
        ? run(database, u"select tablename from pg_tables where schemaname = current_schema() order by tablename"_s)
        : run(database, u"select name from sqlite_master where type='table' and name not like 'sqlite\\_%' escape '\\' "
                        "order by name"_s);
    while (q.next())
        names << q.value(0).toString();
    return names;
}

QStringList indexNames(const QSqlDatabase &database)
{
    QStringList names;
    QSqlQuery q = engineOf(database) == Engine::Postgres
        ? run(database, u"select indexname from pg_indexes where schemaname = current_schema()"_s)
        : run(database, u"select name from sqlite_master where type='index'"_s);
    while (q.next())
        names << q.value(0).toString();
    return names;
}

QList<ColumnInfo> tableColumns(const QSqlDatabase &database, const QString &table)
{
    QList<ColumnInfo> columns;
    if (engineOf(database) == Engine::Postgres) {
        QSqlQuery q = run(database,
                          u"select a.attname, format_type(a.atttypid, a.atttypmod), a.attnotnull, a.atthasdef, "
                          "a.attidentity <> '', exists (select 1 from pg_index i where i.indrelid = c.oid "
                          "and i.indisprimary and a.attnum = any(i.indkey)) "
                          "from pg_class c join pg_namespace n on n.oid = c.relnamespace "
                          "join pg_attribute a on a.attrelid = c.oid "
                          "where n.nspname = current_schema() and c.relname = lower(?) and c.relkind = 'r' "
                          "and a.attnum > 0 and not a.attisdropped order by a.attnum"_s,
                          {table});
        while (q.next()) {
            ColumnInfo c;
            c.name = q.value(0).toString();
            c.type = q.value(1).toString();
            c.caseInsensitive = c.type == u"citext"_s;
            c.notNull = q.value(2).toBool();
            c.hasDefault = q.value(3).toBool();
            c.autoIncrement = q.value(4).toBool();
            c.primaryKey = q.value(5).toBool();
            columns << c;
        }
        return columns;
    }
    sqlite3 *h = detail::sqliteOf(database);
    QSqlQuery q = run(database, u"select name, type, \"notnull\", dflt_value is not null, pk from pragma_table_info(?) "
                                "order by cid"_s,
                      {table});
    while (q.next()) {
        ColumnInfo c;
        c.name = q.value(0).toString();
        c.type = q.value(1).toString();
        c.notNull = q.value(2).toInt() != 0;
        c.hasDefault = q.value(3).toInt() != 0;
        c.primaryKey = q.value(4).toInt() != 0;
        const char *type = nullptr;
        const char *collation = nullptr;
        int notNull = 0, pk = 0, autoinc = 0;
        if (h && sqlite3_table_column_metadata(h, nullptr, table.toUtf8().constData(), c.name.toUtf8().constData(),
                                               &type, &collation, &notNull, &pk, &autoinc)
                     == SQLITE_OK) {
            c.caseInsensitive = qstricmp(collation, "NOCASE") == 0;
            c.autoIncrement = autoinc != 0;
        }
        columns << c;
    }
    return columns;
}

QList<IndexInfo> tableIndexes(const QSqlDatabase &database, const QString &table)
{
    QList<IndexInfo> indexes;
    if (engineOf(database) == Engine::Postgres) {
        QSqlQuery q = run(database,
                          u"select i.relname, x.indisunique, coalesce(pg_get_expr(x.indpred, x.indrelid), ''), "
                          "(select string_agg(a.attname, ',' order by k.n) from unnest(x.indkey) with ordinality "
                          "as k(attnum, n) join pg_attribute a on a.attrelid = x.indrelid and a.attnum = k.attnum) "
                          "from pg_index x join pg_class i on i.oid = x.indexrelid "
                          "join pg_class c on c.oid = x.indrelid join pg_namespace n on n.oid = c.relnamespace "
                          "where n.nspname = current_schema() and c.relname = lower(?) and not x.indisprimary "
                          "order by i.relname"_s,
                          {table});
        while (q.next())
            indexes << IndexInfo{q.value(0).toString(), q.value(3).toString().split(u',', Qt::SkipEmptyParts),
                                 q.value(1).toBool(), q.value(2).toString()};
        return indexes;
    }
    QSqlQuery q = run(database, u"select l.name, l.\"unique\", coalesce(m.sql, '') from pragma_index_list(?) l "
                                "left join sqlite_master m on m.type = 'index' and m.name = l.name "
                                "where l.origin = 'c' order by l.name"_s,
                      {table});
    while (q.next()) {
        IndexInfo info{q.value(0).toString(), {}, q.value(1).toInt() != 0, {}};
        const QString sql = q.value(2).toString();
        static const QRegularExpression where(u"\\)\\s+where\\s+(.*)$"_s, QRegularExpression::CaseInsensitiveOption
                                                                              | QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpressionMatch m = where.match(sql);
        if (m.hasMatch())
            info.where = m.captured(1).trimmed();
        QSqlQuery c = run(database, u"select name from pragma_index_info(?) order by seqno"_s, {info.name});
        while (c.next())
            info.columns << c.value(0).toString();
        indexes << info;
    }
    return indexes;
}

// --- cancel -------------------------------------------------------------------

namespace {

// Connections whose running statement a StatementCanceller was asked to stop.
std::mutex g_cancelMutex;
QSet<QString> g_cancelAsked;

} // namespace

bool detail::takeCancelAsked(const QSqlDatabase &database)
{
    const std::lock_guard<std::mutex> lock(g_cancelMutex);
    return g_cancelAsked.remove(database.connectionName());
}

std::shared_future<void> detail::cancelAside(std::shared_ptr<PGcancel> cancel)
{
    if (!cancel)
        return {};
    auto taken = std::make_shared<std::promise<void>>();
    std::shared_future<void> answer = taken->get_future().share();
    std::thread([cancel = std::move(cancel), taken] {
        char error[256];
        PQcancel(cancel.get(), error, sizeof error);
        taken->set_value();
    }).detach();
    return answer;
}

void detail::awaitCancelTaken(const std::shared_future<void> &taken, PGconn *connection)
{
    if (!taken.valid() || !connection || PQstatus(connection) == CONNECTION_BAD)
        return;
    taken.wait_for(std::chrono::seconds(deskDeadlineSeconds()));
}

struct StatementCanceller::Handle {
    sqlite3 *sqlite = nullptr;
    std::shared_ptr<PGcancel> server;
    QString connection;
    std::mutex mutex;
    std::vector<std::shared_future<void>> taken;  // the requests sent
};

StatementCanceller::StatementCanceller(const QSqlDatabase &database) : m_handle(std::make_unique<Handle>())
{
    m_handle->connection = database.connectionName();
    if (PGconn *c = pgconnOf(database)) {
        if (PGcancel *cancel = PQgetCancel(c))
            m_handle->server = std::shared_ptr<PGcancel>(cancel, PQfreeCancel);
        const std::lock_guard<std::mutex> lock(g_cancelMutex);
        g_cancelAsked.remove(m_handle->connection);
    } else {
        m_handle->sqlite = detail::sqliteOf(database);
    }
}

StatementCanceller::~StatementCanceller() = default;

void StatementCanceller::awaitTaken(const QSqlDatabase &database)
{
    std::vector<std::shared_future<void>> taken;
    {
        const std::lock_guard<std::mutex> lock(m_handle->mutex);
        taken.swap(m_handle->taken);
    }
    for (const std::shared_future<void> &request : taken)
        detail::awaitCancelTaken(request, pgconnOf(database));
    // The statement has ended: a later cancelled statement of the
    // connection is none of these requests'.
    const std::lock_guard<std::mutex> lock(g_cancelMutex);
    g_cancelAsked.remove(m_handle->connection);
}

bool StatementCanceller::cancel()
{
    if (m_handle->server) {
        {
            // The statement's end is the operator's cancel, not its deadline.
            const std::lock_guard<std::mutex> lock(g_cancelMutex);
            g_cancelAsked.insert(m_handle->connection);
        }
        // Sent aside: the operator's cancel on a line gone silent must not
        // hang the window that asked for it.
        std::shared_future<void> taken = detail::cancelAside(m_handle->server);
        const std::lock_guard<std::mutex> lock(m_handle->mutex);
        m_handle->taken.push_back(std::move(taken));
        return true;
    }
    if (m_handle->sqlite) {
        sqlite3_interrupt(m_handle->sqlite);
        return true;
    }
    return false;
}

// --- id counters and read snapshots -------------------------------------------

qint64 idCounter(const QSqlDatabase &database, const QString &table)
{
    if (isPostgres(database))
        return getSqlValue(database,
                           QStringLiteral("select coalesce(pg_sequence_last_value(pg_get_serial_sequence(?,'id')::regclass),0)"),
                           {table})
            .toLongLong();
    if (!tableExists(database, QStringLiteral("sqlite_sequence")))
        return 0;
    return getSqlValue(database, QStringLiteral("select seq from sqlite_sequence where name=?"), {table}).toLongLong();
}

void setIdCounter(const QSqlDatabase &database, const QString &table, qint64 value)
{
    if (isPostgres(database)) {
        // A sequence starts at 1: "none given yet" is 1 not yet called.
        if (value >= 1)
            run(database, QStringLiteral("select setval(pg_get_serial_sequence(?,'id')::regclass,?::bigint,true)"),
                {table, value});
        else
            run(database, QStringLiteral("select setval(pg_get_serial_sequence(?,'id')::regclass,1,false)"), {table});
        return;
    }
    // Every table with an id counter has one: AUTOINCREMENT made it.
    if (execSql(database, QStringLiteral("update sqlite_sequence set seq=? where name=?"), {value, table}) == 0)
        execSql(database, QStringLiteral("insert into sqlite_sequence (name,seq) values (?,?)"), {table, value});
}

void beginReadSnapshot(QSqlDatabase database)
{
    reopenIfLost(database);
    // The session's own settings again before the snapshot: put back inside
    // it, they would go again with its end.
    if (isPostgres(database))
        detail::putBackSettings(database);
    bool begun = false;
    {
        const detail::LineWatch watch(database);
        begun = database.transaction();
    }
    if (!begun)
        throwStatementError(database, database.lastError(), u"BEGIN"_s);
    if (isPostgres(database))
        run(database, QStringLiteral("set transaction isolation level repeatable read, read only"));
}

void endReadSnapshot(QSqlDatabase database)
{
    // Nothing was written: ending the read commits nothing.
    const detail::LineWatch watch(database);
    database.rollback();
}

} // namespace jxc::db
