#include "ui/gridreader.h"

#include "core/db/engine.h"
#include "core/db/progress.h"
#include "core/db/serverspelling.h"

#include <QScopeGuard>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <sqlite3.h>
#include <thread>

namespace jxc {

namespace {

// SQLite calls the watch back every this many steps of a statement's program
// (well under a millisecond); a server statement is looked at this often by
// the clock. A statement that has run half a second shows progress with
// 取消 from then on.
constexpr int kWatchOps = 20000;
constexpr int kServerTickMs = 20;
constexpr qint64 kProgressAfterMs = 500;
// Rows a pass over a server's result holds at a time.
constexpr int kServerBatch = 4096;

GridWatch *s_active = nullptr;
// A server connection runs one statement at a time: a grid statement begun
// by the events another one lets in waits for it on its own thread.
std::mutex s_serverStatement;

int sqliteTick(void *watch) { return static_cast<GridWatch *>(watch)->tick() ? 0 : 1; }

} // namespace

sqlite3 *sqliteHandle(const QSqlDatabase &database)
{
    const QVariant v = database.driver() ? database.driver()->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.constData());
}

// --- the watch ----------------------------------------------------------------

GridWatch::GridWatch(const QSqlDatabase &database)
{
    if (s_active)
        return;
    s_active = this;
    m_inCharge = true;
    m_clock.start();
    m_sqlite = sqliteHandle(database);
    if (m_sqlite)
        sqlite3_progress_handler(m_sqlite, kWatchOps, &sqliteTick, this);
}

GridWatch::~GridWatch()
{
    if (!m_inCharge)
        return;
    if (m_sqlite)
        sqlite3_progress_handler(m_sqlite, 0, nullptr, nullptr);
    s_active = nullptr;
    if (m_begun)
        progress().end();
}

GridWatch *GridWatch::active() { return s_active; }

bool GridWatch::cancelled() const { return m_inCharge ? m_cancelled : (s_active && s_active->m_cancelled); }

bool GridWatch::tick()
{
    if (m_cancelled)
        return false;
    if (!m_begun) {
        if (m_clock.elapsed() < kProgressAfterMs)
            return true;
        m_begun = true;
        progress().begin(kGridProgressText, 0);
    }
    if (progress().step(++m_ticks))
        return true;
    m_cancelled = true;
    return false;
}

// --- rows ---------------------------------------------------------------------

GridRows::GridRows(db::StatementCache::Rows cursor) { m_cursor.emplace(std::move(cursor)); }

GridRows::GridRows(const QStringList &columns, const QVector<bool> &boolColumns, QVector<QVector<QVariant>> rows)
    : m_columns(columns), m_boolColumns(boolColumns), m_rows(std::move(rows))
{
}

bool GridRows::next()
{
    if (m_cursor)
        return m_cursor->next();
    if (m_at < m_rows.size())
        ++m_at;
    return m_at < m_rows.size();
}

QVariant GridRows::value(int column) const
{
    if (m_cursor)
        return m_cursor->value(column);
    if (m_at < 0 || m_at >= m_rows.size())
        return QVariant();
    return m_rows.at(m_at).value(column);
}

QString GridRows::text(int column) const { return m_cursor ? m_cursor->text(column) : value(column).toString(); }

double GridRows::number(int column) const { return m_cursor ? m_cursor->number(column) : value(column).toDouble(); }

qint64 GridRows::integer(int column) const { return m_cursor ? m_cursor->integer(column) : value(column).toLongLong(); }

int GridRows::columnCount() const { return m_cursor ? m_cursor->columnCount() : int(m_columns.size()); }

QString GridRows::columnName(int column) const { return m_cursor ? m_cursor->columnName(column) : m_columns.value(column); }

bool GridRows::isBoolColumn(int column) const
{
    return m_cursor ? m_cursor->isBoolColumn(column) : m_boolColumns.value(column);
}

void GridRows::finish()
{
    if (m_cursor)
        m_cursor->finish();
    m_rows.clear();
    m_at = 0;
}

// --- reading --------------------------------------------------------------------

namespace {

// Runs `work` (statements on the server connection `database`) on a thread
// of its own, while the program's thread ticks the watch in charge (or one
// of its own), which lets events in, and on the operator's cancel asks the
// server to stop the statement. Throws OperationCancelled after a cancel,
// else what `work` threw.
void runAside(const QSqlDatabase &database, const std::function<void()> &work)
{
    std::optional<GridWatch> own;
    GridWatch *watch = GridWatch::active();
    if (!watch)
        watch = &own.emplace(database);
    // Made here, before the statement starts, as the canceller asks.
    db::StatementCanceller canceller(database);
    std::exception_ptr error;
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::thread aside([&] {
        try {
            const std::lock_guard<std::mutex> one(s_serverStatement);
            work();
        } catch (...) {
            error = std::current_exception();
        }
        const std::lock_guard<std::mutex> lock(mutex);
        done = true;
        ended.notify_one();
    });
    bool asked = false;
    // Whatever happens on this thread, the statement is stopped and its
    // thread ended before this returns.
    const auto joined = qScopeGuard([&] {
        if (!aside.joinable())
            return;
        if (!asked)
            canceller.cancel();
        aside.join();
    });
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            if (ended.wait_for(lock, std::chrono::milliseconds(kServerTickMs), [&done] { return done; }))
                break;
        }
        // The wait for the end goes on after a cancel: the connection is
        // the statement's until it has stopped.
        if (!asked && !watch->tick()) {
            asked = true;
            canceller.cancel();
        }
    }
    aside.join();
    if (watch->cancelled())
        throw OperationCancelled();
    if (error)
        std::rethrow_exception(error);
}

// A server statement read whole aside (a page, or the figures: few rows).
GridRows readOnServer(const QSqlDatabase &database, const QString &sql, const QVariantList &binds)
{
    QStringList columns;
    QVector<bool> boolColumns;
    QVector<QVector<QVariant>> rows;
    runAside(database, [&] {
        db::StatementCache cache(database);
        db::StatementCache::Rows q = cache.read(sql, binds);
        bool more = q.next();
        for (int i = 0; i < q.columnCount(); ++i) {
            columns << q.columnName(i);
            boolColumns << q.isBoolColumn(i);
        }
        const int n = int(columns.size());
        for (; more; more = q.next()) {
            QVector<QVariant> row(n);
            for (int i = 0; i < n; ++i)
                row[i] = q.value(i);
            rows.append(std::move(row));
        }
    });
    return GridRows(columns, boolColumns, std::move(rows));
}

} // namespace

GridRows readGridRows(const QSqlDatabase &database, const QString &sql, const QVariantList &binds)
{
    if (db::isPostgres(database))
        return readOnServer(database, sql, binds);
    // A cache of its own for each statement: the grid keeps no handle on the
    // connection, while the prepared statement stays with the connection.
    db::StatementCache cache(database);
    return GridRows(cache.read(sql, binds));
}

void forEachGridRow(const QSqlDatabase &database, const QString &sql, const QVariantList &binds, int columns,
                    const std::function<void(const QVector<QVariant> &row)> &row)
{
    QVector<QVariant> values(columns);
    if (!db::isPostgres(database)) {
        db::StatementCache cache(database);
        db::StatementCache::Rows q = cache.read(sql, binds);
        while (q.next()) {
            for (int i = 0; i < columns; ++i)
                values[i] = q.value(i);
            row(values);
        }
        return;
    }
    // The cursor's statement is the server's spelling with its values
    // written in (a DECLARE takes none of its own), sent as it is.
    static int cursors = 0;
    const QString name = QStringLiteral("jxc_grid_rows_%1").arg(++cursors);
    // Declared aside: outside a transaction the server computes the whole
    // result here, which may run long (progress, 取消).
    const QString declare =
        QStringLiteral("declare %1 no scroll cursor with hold for %2").arg(name, db::serverStatement(sql, binds));
    // The declare runs aside through the driver: a connection lost earlier
    // is opened again here first.
    db::reopenIfLost(database);
    bool declared = false;
    const auto close = qScopeGuard([&database, &name, &declared] {
        if (!declared)
            return;
        QSqlQuery q(database);
        q.exec(QStringLiteral("close %1").arg(name));  // a failed transaction has closed it already
    });
    runAside(database, [&] {
        QSqlQuery q(database);
        if (!q.exec(declare))
            db::throwStatementError(database, q.lastError(), sql);
        declared = true;
    });
    const QString fetch = QStringLiteral("fetch forward %1 from %2").arg(kServerBatch).arg(name);
    for (;;) {
        QSqlQuery q = db::run(database, fetch);
        int got = 0;
        while (q.next()) {
            for (int i = 0; i < columns; ++i)
                values[i] = q.value(i);
            ++got;
            row(values);
        }
        if (got < kServerBatch)
            return;
    }
}

} // namespace jxc
