// The count and the sums a grid's footers show.
//
// The plain path, on every engine: one aggregate statement over the grid's
// select under its filter ("select count(*), jxc_total(a), ... from (<select>)
// jxc_grid_src where ..."), with the same binds.
//
// On a SQLite file two accelerations stand beside it, each checked on the
// statement's own plan or program before it is used, and used only on the
// SQLite versions they were tried on (accelerationsApply; elsewhere the
// plain path):
// - the figures as window aggregates beside the first page, where that
//   page's statement computes every row before its first comes anyway
//   (pageReadsWhole: a temporary b-tree that serves the result);
// - the figures tallied by a function of the program (db::RowTally) that
//   the sorted pass calls once per row of the result before it sorts
//   (seesEveryRow: read from the statement's bytecode). A grouping select
//   is tallied so where its program allows, else it takes the window
//   aggregates (which make SQLite copy the whole result first).
#pragma once

#include "core/db/resulttally.h"

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>

namespace jxc {

class GridRows;

// A name quoted for SQL ("a""b").
QString quoteSqlName(const QString &name);

// The count and the sums of a grid's rows, in the order of the fields asked.
struct GridFigures {
    qint64 count = 0;
    QVector<double> sums;
};

// The plain aggregate statement over `select` (with its closing "order by"
// dropped by the caller) and `where` (a " where ..." clause of the view's
// filter, or empty): count(*) and then jxc_total() (exactsum.h) of each of `sumColumns`.
QString figuresStatement(const QString &select, const QStringList &sumColumns, const QString &where);
// The figures from the single row of figuresStatement(); `sums` of them.
GridFigures readFigures(GridRows &rows, int sums);

// What the accelerations learned of a grid's statements, kept per statement.
class GridTally {
public:
    // The page statement `sql` computes every row of its result before its
    // first row comes (SQLite's plan). False where the accelerations do not
    // apply.
    bool pageReadsWhole(const QSqlDatabase &database, const QString &sql, const QVariantList &binds);
    // The select may have its figures tallied (an engine and version the
    // tally was tried on; no DISTINCT).
    static bool canTally(const QSqlDatabase &database, const QString &sql);
    // The call to put into the page statement's condition: the tally of
    // `sumColumns` (quoted names), naming every one of `allColumns` too.
    static QString tallyCondition(const QStringList &sumColumns, const QStringList &allColumns);
    // The program of the tallying statement `sql` calls the tally once for
    // each row of the result and no other.
    bool seesEveryRow(const QSqlDatabase &database, const QString &sql, const QVariantList &binds);

    void clear();

private:
    QHash<QString, bool> m_readsWhole;
    QHash<QString, bool> m_seesAll;
};

} // namespace jxc
