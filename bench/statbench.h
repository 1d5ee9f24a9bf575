// Helpers of the statistics benchmarks: a statement shown as a window shows
// it (a DataGrid: its first page, then the count and sums of its footers),
// the search of a real window timed as the operator waits for it, and the check that a statement returns exactly what a former text of it
// returned on the same book.
#pragma once

#include "benchkit.h"
#include "ui/datagrid.h"
#include "ui/dateedit.h"
#include "ui/gridmodel.h"

#include <QCoreApplication>
#include <QSqlRecord>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>
#if defined(__unix__)
#include <sys/resource.h>
#endif

namespace statbench {

using namespace jxc;

// The times of one statement in a grid: its first page, and its footers
// (the count and the sums of `sums`) read after it.
struct GridTimes {
    double page = 0;
    double footers = 0;
    double both() const { return page + footers; }
};

// Medians of `repeat` runs of the statement in a fresh grid whose first
// column counts and whose `sums` columns sum, as the windows' grids do.
inline GridTimes gridTimes(int repeat, const QString &sql, const QVariantList &binds, const QStringList &sums)
{
    std::vector<double> pages, footers;
    for (int i = 0; i < repeat; ++i) {
        DataGrid grid;
        grid.addColumn(QStringLiteral("gl_djh"), QStringLiteral("count"))->setFooterCount(QStringLiteral("记录数："));
        for (const QString &f : sums)
            grid.addColumn(f, f)->setFooterSum();
        QElapsedTimer t;
        t.start();
        grid.setQuery(sql, binds);
        pages.push_back(benchkit::ms(t));
        t.restart();
        grid.model()->ensureAggregates(sums);
        grid.model()->totalCount();
        footers.push_back(benchkit::ms(t));
    }
    return {benchkit::median(pages), benchkit::median(footers)};
}

// What the operator waits for in a statistics window: from the window's own
// search slot until its grid shows the first page and every footer figure
// (count and sums). The first search after the dates were set (statements
// prepared anew), and the median of the searches repeated after it.
struct WindowTimes {
    double first = 0;
    double repeated = 0;
    std::vector<double> every;  // every search in order, the first included
};

// Sets the period pickers named tdate1 and tdate2 of a window.
inline void setWindowPeriod(QWidget *window, const QDate &from, const QDate &to)
{
    auto *d1 = window->findChild<DateEdit *>(QStringLiteral("tdate1"));
    auto *d2 = window->findChild<DateEdit *>(QStringLiteral("tdate2"));
    if (!d1 || !d2)
        qFatal("the window %s has no period pickers", qPrintable(window->objectName()));
    d1->setDate(from);
    d2->setDate(to);
}

// One search as the operator waits for it: the slot, the events it leaves
// (the footer figures are computed once control is back in the event loop,
// then painted), and any footer figure not computed by then. JXC_SPLIT=1
// prints the three parts of each search.
// The process's own CPU time (ms), page faults and involuntary switches so
// far, where the system tells them: a search's wall time beside the CPU it
// took shows whether it waited for the machine or did more work.
struct ProcessUse {
    double cpu = 0;
    long faults = 0;
    long switches = 0;
    static ProcessUse now()
    {
        ProcessUse u;
#if defined(__unix__)
        rusage r{};
        getrusage(RUSAGE_SELF, &r);
        u.cpu = (double(r.ru_utime.tv_sec) + double(r.ru_stime.tv_sec)) * 1000.0
            + (double(r.ru_utime.tv_usec) + double(r.ru_stime.tv_usec)) / 1000.0;
        u.faults = r.ru_minflt + r.ru_majflt;
        u.switches = r.ru_nivcsw;
#endif
        return u;
    }
};

inline double windowSearchOnce(DataGrid *grid, const std::function<void()> &search)
{
    const ProcessUse before = ProcessUse::now();
    QElapsedTimer t;
    t.start();
    search();
    const double a = benchkit::ms(t);
    QCoreApplication::processEvents();
    const double b = benchkit::ms(t);
    for (GridColumn *c : grid->columns())
        grid->footerText(c->field());
    if (qEnvironmentVariableIsSet("JXC_SPLIT")) {
        const double wall = benchkit::ms(t);
        const ProcessUse after = ProcessUse::now();
        std::printf("      split: slot %.2f events %.2f footers %.2f (cpu %.1f, faults %ld, switched %ld)\n", a, b - a,
                    wall - b, after.cpu - before.cpu, after.faults - before.faults, after.switches - before.switches);
    }
    return benchkit::ms(t);
}

// --searches N: the window's search alone, N times after its first, for a
// profiler (perf record) to see nothing but the search; 0 without it.
inline int searchesOnly()
{
    const QStringList args = QCoreApplication::arguments();
    const qsizetype at = args.indexOf(QStringLiteral("--searches"));
    return at >= 0 && at + 1 < args.size() ? qMax(1, args.at(at + 1).toInt()) : 0;
}

// The first search and the median of `repeat` searches after it. `grid` is
// the grid the search fills (a window with two views: the one shown).
// Every search's time is printed in order: on a server a statement the
// connection prepared may change its plan from its sixth run (with
// --repeat 9, ten searches in one window show whether any does).
inline WindowTimes windowSearch(int repeat, DataGrid *grid, const std::function<void()> &search)
{
    WindowTimes w;
    w.first = windowSearchOnce(grid, search);
    w.every.push_back(w.first);
    std::vector<double> runs;
    for (int i = 0; i < repeat; ++i) {
        runs.push_back(windowSearchOnce(grid, search));
        w.every.push_back(runs.back());
    }
    w.repeated = benchkit::median(runs);
    // JXC_SCREENSHOT_DIR keeps a picture of each window as searched.
    if (const QString dir = qEnvironmentVariable("JXC_SCREENSHOT_DIR"); !dir.isEmpty()) {
        static int shown = 0;
        grid->window()->grab().save(QStringLiteral("%1/%2-%3.png").arg(dir, grid->window()->objectName()).arg(++shown));
    }
    std::printf("    window searches 1-%d (ms):", int(w.every.size()));
    for (double t : w.every)
        std::printf(" %.1f", t);
    std::printf("\n");
    std::fflush(stdout);
    return w;
}

// One paint of a shown grid (its rows, header and footer) as it stands:
// with its own cell delegate, and with the style's delegate painting the
// same cells (what the grid's painting is measured against). Medians of at
// least 40 paints each, taken in turns so that a change of the machine's
// load falls on both alike.
struct PaintTimes {
    double grid = 0;
    double styled = 0;
};

inline PaintTimes paintTimes(int repeat, DataGrid *grid)
{
    QAbstractItemDelegate *own = grid->view()->itemDelegate();
    QStyledItemDelegate styled;
    const auto paint = [grid] {
        QElapsedTimer t;
        t.start();
        grid->repaint();
        return benchkit::ms(t);
    };
    std::vector<double> ours, theStyles;
    for (int i = 0; i < std::max(repeat, 40); ++i) {
        grid->view()->setItemDelegate(own);
        grid->repaint();
        ours.push_back(paint());
        grid->view()->setItemDelegate(&styled);
        grid->repaint();
        theStyles.push_back(paint());
    }
    grid->view()->setItemDelegate(own);
    return {benchkit::median(ours), benchkit::median(theStyles)};
}

// Reads the former and the present text of a statement side by side and
// compares every value of every row in order; prints the row count, the
// sums of the numeric columns and "same" or where they first differ.
// Returns true when both return the same rows in the same order.
inline bool sameResults(const char *what, const QString &formerSql, const QVariantList &formerBinds, const QString &sql,
                        const QVariantList &binds)
{
    // On a server both go through the program's own path (its spelling for
    // the server); on SQLite as they stand, side by side.
    QSqlQuery a = benchkit::onServer() ? db::run(formerSql, formerBinds) : benchkit::prepare(formerSql);
    QSqlQuery b = benchkit::onServer() ? db::run(sql, binds) : benchkit::prepare(sql);
    if (!benchkit::onServer()) {
        a.setForwardOnly(true);
        b.setForwardOnly(true);
        benchkit::exec(a, formerBinds);
        benchkit::exec(b, binds);
    }
    const int columns = a.record().count();
    if (b.record().count() != columns) {
        std::printf("  check %-40s DIFFERENT: %d columns before, %d after\n", what, columns, int(b.record().count()));
        return false;
    }
    for (int c = 0; c < columns; ++c) {
        if (a.record().fieldName(c) != b.record().fieldName(c)) {
            std::printf("  check %-40s DIFFERENT: column %d named %s before, %s after\n", what, c,
                        qPrintable(a.record().fieldName(c)), qPrintable(b.record().fieldName(c)));
            return false;
        }
    }
    std::vector<double> sums(columns, 0.0);
    qint64 rows = 0;
    for (;;) {
        const bool moreA = a.next();
        const bool moreB = b.next();
        if (moreA != moreB) {
            std::printf("  check %-40s DIFFERENT: %lld rows on one side, more on the other\n", what, rows);
            return false;
        }
        if (!moreA)
            break;
        for (int c = 0; c < columns; ++c) {
            const QVariant x = a.value(c);
            const QVariant y = b.value(c);
            if (x.isNull() != y.isNull() || x.toString() != y.toString() || x.metaType() != y.metaType()) {
                std::printf("  check %-40s DIFFERENT: row %lld column %s: %s before, %s after\n", what, rows + 1,
                            qPrintable(a.record().fieldName(c)), qPrintable(x.toString()), qPrintable(y.toString()));
                return false;
            }
            bool ok = false;
            const double d = x.toDouble(&ok);
            if (ok)
                sums[c] += d;
        }
        ++rows;
    }
    double total = 0;
    for (double s : sums)
        total += s;
    std::printf("  check %-40s same: %lld rows in the same order, every value equal (sum of numbers %.2f)\n", what, rows,
                total);
    return true;
}

} // namespace statbench
