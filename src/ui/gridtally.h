// The count and the sums a grid's footers show.
//
// The plain path, on every engine: one aggregate statement over the grid's
// select under its filter ("select count(*), total(a), ... from (<select>)
// jxc_grid_src where ..."), with the same binds.
//
// On a SQLite file two accelerations stand beside it, each checked on the
// statement's own plan or program before it is used, and used only on the
// SQLite versions they were tried on (elsewhere the plain path):
// - the figures as window aggregates beside the first page, where that
//   page's statement computes every row before its first comes anyway
//   (pageReadsWhole: a temporary b-tree that serves the result);
// - the figures tallied by a function of the program (jxc_grid_tally) that
//   the sorted pass calls once per row of the result before it sorts
//   (seesEveryRow: read from the statement's bytecode).
#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QVector>
#include <functional>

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
// filter, or empty): count(*) and then total() of each of `sumColumns`.
QString figuresStatement(const QString &select, const QStringList &sumColumns, const QString &where);
// The figures from the single row of figuresStatement(); `sums` of them.
GridFigures readFigures(GridRows &rows, int sums);

// The SQLite versions the accelerations were tried on (from 3.43 total()
// adds with a compensated sum, which the tally's plain double sum would not
// match to the last digit).
bool sqliteAccelerationsTried(int sqliteVersionNumber);
// The accelerations may run on `database` (a SQLite file of a version they
// were tried on).
bool accelerationsApply(const QSqlDatabase &database);

// What the accelerations learned of a grid's statements, kept per statement.
class GridTally {
public:
    using Reader = std::function<GridRows(const QString &sql, const QVariantList &binds)>;

    // The page statement `sql` computes every row of its result before its
    // first row comes (SQLite's plan). False off SQLite.
    bool pageReadsWhole(const QSqlDatabase &database, const QString &sql, const QVariantList &binds,
                        const Reader &read);
    // The select may have its figures tallied (an engine and version the
    // tally was tried on; no DISTINCT).
    static bool canTally(const QSqlDatabase &database, const QString &sql);
    // The call to put into the page statement's condition: the tally of
    // `sumColumns` (quoted names), naming every one of `allColumns` too.
    static QString tallyCondition(const QStringList &sumColumns, const QStringList &allColumns);
    // The program of the tallying statement `sql` calls the tally once for
    // each row of the result and no other.
    bool seesEveryRow(const QSqlDatabase &database, const QString &sql, const QVariantList &binds, const Reader &read);

    // Counts and sums the rows while it lives (the tally function added to
    // the connection first): read the tallying statement within its life.
    class Scope {
    public:
        Scope(const QSqlDatabase &database, int sums);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;
        // The function is on the connection: the statement may run.
        bool ready() const { return m_ready; }
        // The statement failed: true when it was the operator's interrupt;
        // otherwise the connection is taken to have lost the function (it is
        // added again next time) and the caller reads the plain way.
        bool interruptedElseForget() const;
        GridFigures figures() const;

    private:
        void *m_handle = nullptr;
        bool m_ready = false;
        GridFigures m_figures;
        GridFigures *m_outer = nullptr;
    };

    void clear();

private:
    QHash<QString, bool> m_readsWhole;
    QHash<QString, bool> m_seesAll;
};

} // namespace jxc
