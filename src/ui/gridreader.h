// How a grid reads its statements, and how a long one shows progress with
// 取消 while it runs.
//
// On a SQLite file a statement's rows come from the statement cache's cursor
// on the program's thread, and SQLite calls the watch back while it works
// (db::StatementTicks): a watch past half a second reports progress and the
// operator's cancel interrupts the statement.
//
// On a server the statement runs aside (db::runAside), its rows read whole
// there (a page, or the count and the sums: a few rows), while the program's
// thread waits for it and reports progress by the clock; the operator's
// cancel asks the server to stop the statement.
#pragma once

#include "core/db/statementcache.h"
#include "core/db/statementwatch.h"

#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVector>
#include <functional>
#include <optional>

namespace jxc {

// The progress a grid statement shows when it runs long.
inline const QString kGridProgressText = QStringLiteral("正在查询数据，请稍候……");

// Watches the statements of a grid while a scope runs them: a long one (a
// page, the count or the sums over a long period) reports progress, which
// keeps the window painted, and the operator's 取消 stops it (it then
// fails). Short statements never begin a progress report. One watch at a
// time: a watch begun while another runs leaves the outer one in charge.
class GridWatch {
public:
    explicit GridWatch(const QSqlDatabase &database);
    ~GridWatch();
    GridWatch(const GridWatch &) = delete;
    GridWatch &operator=(const GridWatch &) = delete;
    // The operator cancelled a statement of this scope (or of the outer
    // watch in charge).
    bool cancelled() const;

    // The watch in charge now; null when none.
    static GridWatch *active();
    // One tick of the clock or of the engine: past half a second the
    // progress is begun and stepped; false once the operator cancelled.
    bool tick();

private:
    std::optional<db::StatementTicks> m_engineTicks;  // while in charge
    bool m_inCharge = false;
    QElapsedTimer m_clock;
    bool m_begun = false;
    bool m_cancelled = false;
    qint64 m_ticks = 0;
};

// The rows of a grid statement: a cursor stepping through them (SQLite) or
// the rows read whole (a server), read the same way.
class GridRows {
public:
    explicit GridRows(db::StatementCache::Rows cursor);
    GridRows(const QStringList &columns, const QVector<bool> &boolColumns, const QVector<bool> &numberColumns,
             QVector<QVector<QVariant>> rows);
    GridRows(GridRows &&) noexcept = default;
    GridRows(const GridRows &) = delete;
    GridRows &operator=(const GridRows &) = delete;

    bool next();
    QVariant value(int column) const;
    QString text(int column) const;
    double number(int column) const;
    qint64 integer(int column) const;
    // Known after the first next(), whatever it returned.
    int columnCount() const;
    QString columnName(int column) const;
    bool isBoolColumn(int column) const;
    bool isNumberColumn(int column) const;
    void finish();

private:
    std::optional<db::StatementCache::Rows> m_cursor;
    QStringList m_columns;
    QVector<bool> m_boolColumns;
    QVector<bool> m_numberColumns;
    QVector<QVector<QVariant>> m_rows;
    qsizetype m_at = -1;
};

// Runs a select of a grid with `binds`. On a server it runs under the watch
// in charge (or a watch of its own): a cancel throws OperationCancelled.
// Throws DbError.
GridRows readGridRows(const QSqlDatabase &database, const QString &sql, const QVariantList &binds);

// Reads narrow rows without keeping them: each row's first column, a whole
// number (its key), and the `numbers` columns after it as numbers
// (GridRows::number), handed to `row` in the engine's order. On a server
// the statement runs aside as readGridRows runs it, and `row` is called
// there while the program's thread waits. Returns false, having stopped,
// at a key that is not a whole number. Throws DbError.
bool readKeyedNumbers(const QSqlDatabase &database, const QString &sql, const QVariantList &binds, int numbers,
                      const std::function<void(qint64 key, const double *values)> &row);

// Reads narrow rows as readKeyedNumbers does, then, where `then` (called
// after the last of them, where `row` was called) gives a statement and its
// binds, that statement's rows into `rows`, as readGridRows reads them: on
// a server both statements run in one trip aside (one wait of the
// program's thread, not two). `then` returning false reads nothing more.
// Returns false, having stopped and read nothing more, at a key that is
// not a whole number. Throws DbError.
bool readKeyedNumbersThenRows(const QSqlDatabase &database, const QString &sql, const QVariantList &binds, int numbers,
                              const std::function<void(qint64 key, const double *values)> &row,
                              const std::function<bool(QString *sql, QVariantList *binds)> &then,
                              std::optional<GridRows> *rows);

// Calls `row` with each row of `sql` (its first `columns` values), in order,
// never holding the result whole (db::forEachRow); on a server the cursor's
// declaration runs aside under the watch in charge (or one of its own).
// `row` may throw to stop.
void forEachGridRow(const QSqlDatabase &database, const QString &sql, const QVariantList &binds, int columns,
                    const std::function<void(const QVector<QVariant> &row)> &row);

} // namespace jxc
