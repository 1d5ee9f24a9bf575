// Statistics benchmark: the period reports over the stock ledger.
//
// Generates account sets with a stock ledger of 10^5 rows (and with
// --million also 10^6 rows) by the stock benchmarks' generator, dated so
// that ids grow with the date over 2020-2024 as a real ledger's do. For a
// month early in the data, a recent month and all time it times:
//   the in/out statistics (receipts): the list's first page and its footers
//   (count and sums over every row), as the window's grid runs them, and
//   for reference the bare read of that first page through QSqlQuery;
// each beside a floor measured in the same run: one bare aggregate (count
// and sums) of the same rows (period, kinds, a warehouse on file, a
// document), the faster of the walk of the ledger's date index and a full
// scan of the ledger (both printed).
// and what the operator waits for: the real window (offscreen, its dates
// set) timed from its search slot until the first page and the footers are
// filled, the first search and the repeated search, beside the same floor.
// Medians of --repeat runs (default 5).
//
// Usage: jxc_bench_stats [--million] [--server] [--repeat R] [--folder DIR [--reuse]] [--only PERIOD]
//        [--searches N] (the window's search alone, N times: for a profiler)
#include "accounts/inoutlogic.h"
#include "accounts/inoutwindows.h"
#include "core/db/db.h"
#include "ui/datagrid.h"
#include "ui/datepresets.h"
#include "ui/gridmodel.h"

#include "benchkit.h"
#include "statbench.h"
#include "stockbench.h"

#include <algorithm>
#include <functional>
#include <vector>

using namespace jxc;

namespace {

using stockbench::Figure;
using stockbench::timed;

// The re-dated ledger with the receipts booked on a supplier and every
// tenth sale turned into a production receipt of a department.
void generate(const QString &folder, qint64 rows)
{
    stockbench::generateDated(folder, rows);
    Transaction t;
    db::execSql(QStringLiteral("update jxc_goodslist set ghs_sn='100001',ghs_name='默认供货商' where gl_flag='cj'"));
    db::execSql(QStringLiteral("update jxc_goodslist set gl_flag='sc',ghs_sn='100001',ghs_name='默认部门' "
                               "where gl_flag='xs' and id%10=0"));
    t.commit();
    benchkit::settleServerTables();
}

// The in/out statistics of receipts: first page and footers against the
// bare aggregate of the period.
QList<Figure> measureInOut(int repeat)
{
    const accounts::InOutDef &def = *accounts::inOutDef(QStringLiteral("TF_Rktj"));
    QList<Figure> out;
    // --only NAME: the periods whose name contains NAME ("early month").
    const QStringList args = QCoreApplication::arguments();
    const qsizetype only = args.indexOf(QStringLiteral("--only"));
    for (const stockbench::Period &p : stockbench::datedPeriods()) {
        if (only >= 0 && only + 1 < args.size() && !QString::fromLatin1(p.name).contains(args.at(only + 1)))
            continue;
        if (const int n = statbench::searchesOnly()) {
            accounts::TF_Rktj window;
            window.show();
            QCoreApplication::processEvents();
            statbench::setWindowPeriod(&window, p.from, p.to);
            statbench::windowSearch(n, window.grid(), [&] { window.btnSearch2Click(); });
            continue;
        }
        accounts::StatCriteria c;
        c.from = p.from;
        c.to = p.to;
        // As the window runs it: the grid keeps the newest-first order.
        const accounts::AccountSql q = accounts::inOutSql(def, c, false);
        DataGrid grid;
        // Told as the window tells its grid: a short period's few rows, sorted
        // by the ledger row's id, no two rows sharing one.
        grid.setUniqueField(QStringLiteral("id"));
        grid.setFewRows(q.fewRows);
        grid.sortBy(QStringLiteral("id"), Qt::DescendingOrder);
        grid.addColumn(QStringLiteral("gl_djh"), QStringLiteral("单据号"))->setFooterText(QStringLiteral("记录数："));
        grid.addColumn(QStringLiteral("gl_kdrq"), QStringLiteral("入库日期"))->setFooterCount();
        grid.addColumn(QStringLiteral("gl_sl"), QStringLiteral("数量"))->setFooterSum();
        grid.addColumn(QStringLiteral("gl_zje"), QStringLiteral("总金额"))->setFooterSum();
        const double page = timed(repeat, [&] { grid.setQuery(q.sql, q.binds); });
        std::vector<double> sums;
        for (int i = 0; i < repeat; ++i) {
            grid.setQuery(q.sql, q.binds);
            QElapsedTimer t;
            t.start();
            grid.model()->ensureAggregates({QStringLiteral("gl_sl"), QStringLiteral("gl_zje")});
            sums.push_back(benchkit::ms(t));
        }
        const double footers = benchkit::median(sums);
        const benchkit::PeriodFloor pf = benchkit::periodFloor(benchkit::kLedgerDateIndex, [&](const QString &access) {
            return timed(repeat, [&] {
                // The window's rows: those of a warehouse on file and of a
                // document (the list's join and its condition on gl_djh).
                QSqlQuery f = db::run(QStringLiteral("select count(*),sum(a.gl_sl),sum(a.gl_zje) from jxc_goodslist a%1 "
                                                     "join jxc_ckxx b on a.ck_sn=b.ck_sn where a.gl_djh<>'' and "
                                                     "a.gl_kdrq>=? and a.gl_kdrq<=? and a.gl_flag in ('cj','sc')")
                                          .arg(access),
                                      {periodStartText(p.from), periodEndText(p.to)});
                f.next();
            });
        });
        const double floor = pf.best();
        // For reference: the same statement's first page read bare through
        // QSqlQuery, as the grid reads a short period's (its ids, then the
        // newest ids' rows), else under the order.
        const double bare = timed(repeat, [&] {
            if (!q.fewRows) {
                QSqlQuery r = db::run(QStringLiteral("select * from (%1) order by id desc limit %2").arg(q.sql).arg(GridModel::kFirstPage), q.binds);
                stockbench::readAll(r);
                return;
            }
            std::vector<qint64> ids;
            for (QSqlQuery r = db::run(QStringLiteral("select id from (%1) s").arg(q.sql), q.binds); r.next();)
                ids.push_back(r.value(0).toLongLong());
            std::sort(ids.begin(), ids.end(), std::greater<qint64>());
            QVariantList binds = q.binds;
            QStringList marks;
            for (size_t i = 0; i < ids.size() && i < size_t(GridModel::kFirstPage); ++i) {
                marks << QStringLiteral("?");
                binds << ids[i];
            }
            if (marks.isEmpty())
                return;
            QSqlQuery r = db::run(QStringLiteral("select * from (%1) s where id in (%2) order by id desc").arg(q.sql, marks.join(QLatin1Char(','))), binds);
            stockbench::readAll(r);
        });
        // What the operator waits for: the window's own search.
        accounts::TF_Rktj window;
        window.show();
        QCoreApplication::processEvents();
        statbench::setWindowPeriod(&window, p.from, p.to);
        const statbench::WindowTimes w = statbench::windowSearch(repeat, window.grid(), [&] { window.btnSearch2Click(); });
        {
            // JXC_BENCH_TRACE=1 lists the statements of one more search.
            stockbench::StatementCount counted("one search of the window");
            statbench::windowSearchOnce(window.grid(), [&] { window.btnSearch2Click(); });
        }
        // One paint of the grid as it stands (its rows, header and footer),
        // beside the same paint with the style's own cell delegate.
        const statbench::PaintTimes painted = statbench::paintTimes(repeat, window.grid());
        out << Figure{QStringLiteral("in/out %1: window, first search").arg(QString::fromLatin1(p.name)), w.first, floor}
            << Figure{QStringLiteral("in/out %1: window, repeated search").arg(QString::fromLatin1(p.name)), w.repeated,
                      floor}
            << Figure{QStringLiteral("in/out %1: paint of the grid, against the style's cells").arg(QString::fromLatin1(p.name)),
                      painted.grid, painted.styled}
            << Figure{QStringLiteral("in/out %1: floor by index").arg(QString::fromLatin1(p.name)), pf.index, floor}
            << Figure{QStringLiteral("in/out %1: floor by scan").arg(QString::fromLatin1(p.name)), pf.scan, floor}
            << Figure{QStringLiteral("in/out %1: first page").arg(QString::fromLatin1(p.name)), page, floor}
            << Figure{QStringLiteral("  (bare read of that page)"), bare, floor}
            << Figure{QStringLiteral("in/out %1: footers").arg(QString::fromLatin1(p.name)), footers, floor};
    }
    return out;
}

// The measurements of one ledger size; later reports add theirs here.
QList<Figure> measureAll(int repeat) { return measureInOut(repeat); }

} // namespace

int main(int argc, char **argv)
{
    return stockbench::runReportBench(argc, argv, "statistics benchmark", generate, measureAll);
}
