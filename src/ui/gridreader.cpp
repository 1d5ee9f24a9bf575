#include "ui/gridreader.h"

#include "core/db/progress.h"

#include <algorithm>
#include <vector>

namespace jxc {

namespace {

// SQLite calls the watch back every this many steps of a statement's program
// (well under a millisecond); a server statement is looked at by the clock
// (db::kAsideTickMs). A statement that has run half a second shows progress
// with 取消 from then on.
constexpr int kWatchOps = 20000;
constexpr qint64 kProgressAfterMs = 500;

GridWatch *s_active = nullptr;

} // namespace

// --- the watch ----------------------------------------------------------------

GridWatch::GridWatch(const QSqlDatabase &database)
{
    if (s_active)
        return;
    s_active = this;
    m_inCharge = true;
    m_clock.start();
    m_engineTicks.emplace(database, kWatchOps, [this] { return tick(); });
}

GridWatch::~GridWatch()
{
    if (!m_inCharge)
        return;
    m_engineTicks.reset();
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

GridRows::GridRows(const QStringList &columns, const QVector<bool> &boolColumns, const QVector<bool> &numberColumns,
                   QVector<QVector<QVariant>> rows)
    : m_columns(columns), m_boolColumns(boolColumns), m_numberColumns(numberColumns), m_rows(std::move(rows))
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

bool GridRows::isNumberColumn(int column) const
{
    return m_cursor ? m_cursor->isNumberColumn(column) : m_numberColumns.value(column);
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

// Runs `work` (statements on the server connection `database`) aside
// (db::runAside) while the watch in charge (or one of its own) ticks, which
// lets events in; the operator's cancel stops the statement. Throws
// OperationCancelled after a cancel, else what `work` threw.
void runAside(const QSqlDatabase &database, const std::function<void()> &work)
{
    std::optional<GridWatch> own;
    GridWatch *watch = GridWatch::active();
    if (!watch)
        watch = &own.emplace(database);
    try {
        db::runAside(database, work, [watch] { return watch->tick(); });
    } catch (...) {
        if (watch->cancelled())
            throw OperationCancelled();
        throw;
    }
    if (watch->cancelled())
        throw OperationCancelled();
}

// A server statement read whole, on the thread that runs it.
GridRows readWhole(const QSqlDatabase &database, const QString &sql, const QVariantList &binds)
{
    QStringList columns;
    QVector<bool> boolColumns;
    QVector<bool> numberColumns;
    QVector<QVector<QVariant>> rows;
    db::StatementCache cache(database);
    db::StatementCache::Rows q = cache.read(sql, binds);
    bool more = q.next();
    for (int i = 0; i < q.columnCount(); ++i) {
        columns << q.columnName(i);
        boolColumns << q.isBoolColumn(i);
        numberColumns << q.isNumberColumn(i);
    }
    const int n = int(columns.size());
    for (; more; more = q.next()) {
        QVector<QVariant> row(n);
        for (int i = 0; i < n; ++i)
            row[i] = q.value(i);
        rows.append(std::move(row));
    }
    return GridRows(columns, boolColumns, numberColumns, std::move(rows));
}

// A server statement read whole aside (a page, or the figures: few rows).
GridRows readOnServer(const QSqlDatabase &database, const QString &sql, const QVariantList &binds)
{
    std::optional<GridRows> rows;
    runAside(database, [&] { rows.emplace(readWhole(database, sql, binds)); });
    return std::move(*rows);
}

// Hands each narrow row of `sql` to `row` (see readKeyedNumbers); false,
// having stopped, at a key that is not a whole number.
bool readNumbers(const QSqlDatabase &database, const QString &sql, const QVariantList &binds, int numbers,
                 const std::function<void(qint64 key, const double *values)> &row)
{
    db::StatementCache cache(database);
    return cache.read(sql, binds).keyedNumbers(numbers, row);
}

} // namespace

GridRows readGridRows(const QSqlDatabase &database, const QString &sql, const QVariantList &binds)
{
    if (db::watchRunsAside(database))
        return readOnServer(database, sql, binds);
    // A cache of its own for each statement: the grid keeps no handle on the
    // connection, while the prepared statement stays with the connection.
    db::StatementCache cache(database);
    return GridRows(cache.read(sql, binds));
}

bool readKeyedNumbers(const QSqlDatabase &database, const QString &sql, const QVariantList &binds, int numbers,
                      const std::function<void(qint64 key, const double *values)> &row)
{
    return readKeyedNumbersThenRows(database, sql, binds, numbers, row, {}, nullptr);
}

bool readKeyedNumbersThenRows(const QSqlDatabase &database, const QString &sql, const QVariantList &binds, int numbers,
                              const std::function<void(qint64 key, const double *values)> &row,
                              const std::function<bool(QString *sql, QVariantList *binds)> &then,
                              std::optional<GridRows> *rows)
{
    bool whole = true;
    QString next;
    QVariantList nextBinds;
    const auto narrowThenNext = [&](bool aside) {
        whole = readNumbers(database, sql, binds, numbers, row);
        if (!whole || !then || !then(&next, &nextBinds))
            return;
        if (aside)
            rows->emplace(readWhole(database, next, nextBinds));
        else
            rows->emplace(db::StatementCache(database).read(next, nextBinds));
    };
    if (db::watchRunsAside(database))
        runAside(database, [&] { narrowThenNext(true); });
    else
        narrowThenNext(false);
    return whole;
}

void forEachGridRow(const QSqlDatabase &database, const QString &sql, const QVariantList &binds, int columns,
                    const std::function<void(const QVector<QVariant> &row)> &row)
{
    // A server computes the whole result at the cursor's declaration, which
    // may run long: aside (progress, 取消).
    db::forEachRow(database, sql, binds, columns, row,
                   [&database](const std::function<void()> &declare) { runAside(database, declare); });
}

} // namespace jxc
