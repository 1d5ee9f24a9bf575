// Ledger detail and summary benchmark.
//
// Generates account sets with a stock ledger of 10^5 rows (and with
// --million also 10^6 rows) by the stock benchmarks' generator, dated so
// that ids grow with the date over 2020-2024 as a real ledger's do. For a
// month early in the data, a recent month and all time it times:
//   the ledger detail: the grid's first page, and its footers (count and
//   sums over every row), beside one bare aggregate (count and sums) of the
//   same period, the faster of the date index walk and a full scan;
//   the summary: the whole summary (its stages and every result row), beside
//   that aggregate grouped per goods plus one bare read of the last row of
//   each goods and warehouse.
// Medians of --repeat runs (default 5).
//
// Usage: jxc_bench_jxcmx [--million] [--repeat R] [--folder DIR]
#include "accounts/jxchzlogic.h"
#include "accounts/jxcmxlogic.h"
#include "core/db.h"
#include "ui/datagrid.h"
#include "ui/datepresets.h"
#include "ui/gridmodel.h"

#include "benchkit.h"
#include "stockbench.h"

#include <functional>
#include <vector>

using namespace jxc;

namespace {

using stockbench::Figure;
using stockbench::Period;
using stockbench::readAll;
using stockbench::timed;

// The bare aggregate of a period, the ledger read with `access` (the date
// index or a full scan).
void periodAggregate(const Period &p, bool perGoods, const QString &access)
{
    QSqlQuery f = db::run(QStringLiteral("select %1count(*),sum(gl_sl),sum(gl_zje) from jxc_goodslist%3 where gl_kdrq>=? "
                                         "and gl_kdrq<=?%2")
                              .arg(perGoods ? QStringLiteral("g_sn,") : QString(),
                                   perGoods ? QStringLiteral(" group by g_sn") : QString(), access),
                          {periodStartText(p.from), periodEndText(p.to)});
    readAll(f);
}

// The faster of the index walk and the full scan of that aggregate.
double aggregateFloor(int repeat, const Period &p, bool perGoods)
{
    return benchkit::periodFloor(benchkit::kLedgerDateIndex, [&](const QString &access) {
               return timed(repeat, [&] { periodAggregate(p, perGoods, access); });
           }).best();
}

QList<Figure> measureDetail(int repeat)
{
    QList<Figure> out;
    for (const Period &p : stockbench::datedPeriods()) {
        accounts::JxcmxCriteria c;
        c.from = p.from;
        c.to = p.to;
        const accounts::SqlText q = accounts::JxcmxLogic::detailSql(c);
        const QStringList sums{QStringLiteral("rksl"), QStringLiteral("rkje"), QStringLiteral("cksl"), QStringLiteral("ckje")};
        // A grid as the window's: the count under the number, four sums.
        auto makeGrid = [&sums](DataGrid &grid) {
            grid.addColumn(QStringLiteral("gl_djh"), QStringLiteral("单据号"))->setFooterCount(QStringLiteral("记录数："));
            for (const QString &f : sums)
                grid.addColumn(f, f)->setFooterSum();
        };
        std::vector<double> pages, footers;
        for (int i = 0; i < repeat; ++i) {
            DataGrid grid;
            makeGrid(grid);
            QElapsedTimer t;
            t.start();
            grid.setQuery(q.sql, q.binds);
            pages.push_back(benchkit::ms(t));
            t.restart();
            grid.model()->ensureAggregates(sums);
            grid.model()->totalCount();
            footers.push_back(benchkit::ms(t));
        }
        const double page = benchkit::median(pages);
        // For reference: the first page read bare through QSqlQuery.
        const double bare = timed(repeat, [&] {
            QSqlQuery r = db::run(QStringLiteral("select * from (%1) limit %2").arg(q.sql).arg(GridModel::kFirstPage), q.binds);
            readAll(r);
        });
        const double floor = aggregateFloor(repeat, p, false);
        out << Figure{QStringLiteral("detail %1: first page").arg(QString::fromLatin1(p.name)), page, floor}
            << Figure{QStringLiteral("  (bare read of that page)"), bare, floor}
            << Figure{QStringLiteral("detail %1: footers").arg(QString::fromLatin1(p.name)),
                      benchkit::median(footers), floor};
    }
    return out;
}

QList<Figure> measureSummary(int repeat)
{
    QList<Figure> out;
    for (const Period &p : stockbench::datedPeriods()) {
        for (bool periodOnly : {true, false}) {
            accounts::JxchzCriteria c;
            c.from = p.from;
            c.to = p.to;
            c.periodOnly = periodOnly;
            const double whole = timed(repeat, [&] {
                const accounts::SqlText q = accounts::JxchzLogic().summarize(c);
                QSqlQuery r = db::run(q.sql, q.binds);
                readAll(r);
            });
            const double aggregate = aggregateFloor(repeat, p, true);
            const double floor = aggregate + timed(repeat, [&] {
                QSqlQuery last = db::run(
                    QStringLiteral("select l.gl_kc,l.gl_kczje from (select (select x.id from jxc_goodslist x where "
                                   "x.g_sn=g.g_sn and x.ck_sn=w.ck_sn and x.gl_kdrq<=? order by x.gl_kdrq desc,x.id desc "
                                   "limit 1) as lid from jxc_goods g,jxc_ckxx w) p join jxc_goodslist l on l.id=p.lid"),
                    {periodEndText(p.to)});
                readAll(last);
            });
            out << Figure{QStringLiteral("summary %1%2").arg(QString::fromLatin1(p.name),
                                                             periodOnly ? QStringLiteral(" (统计本期)") : QString()),
                          whole, floor};
        }
    }
    return out;
}

QList<Figure> measureAll(int repeat) { return measureDetail(repeat) + measureSummary(repeat); }

} // namespace

int main(int argc, char **argv)
{
    return stockbench::runReportBench(argc, argv, "ledger detail and summary benchmark", stockbench::generateDated,
                                      measureAll);
}
