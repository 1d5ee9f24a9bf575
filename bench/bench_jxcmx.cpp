// Ledger detail and summary benchmark.
//
// Generates account sets with a stock ledger of 10^5 rows (and with
// --million also 10^6 rows) by the stock benchmarks' generator, dated so
// that ids grow with the date over 2020-2024 as a real ledger's do. For a
// month early in the data, a recent month and all time it times:
//   the ledger detail: the grid's first page, and its footers (count and
//   sums over every row), beside one bare aggregate (count and sums) of the
//   same period through the ledger's date index;
//   the summary: the whole summary (its stages and every result row), beside
//   that aggregate grouped per goods plus one bare read of the last row of
//   each goods and warehouse.
// Medians of --repeat runs (default 5).
//
// Usage: jxc_bench_jxcmx [--million] [--repeat R] [--folder DIR]
#include "accounts/jxchzlogic.h"
#include "accounts/jxcmxlogic.h"
#include "core/context.h"
#include "core/db.h"
#include "core/prompt.h"
#include "ui/datagrid.h"
#include "ui/datepresets.h"
#include "ui/gridmodel.h"

#include "benchkit.h"
#include "stockbench.h"

#include <QApplication>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>
#include <functional>
#include <vector>

using namespace jxc;

namespace {

struct Period {
    const char *name;
    QDate from;
    QDate to;
};

const QList<Period> &periods()
{
    static const QList<Period> p{{"early month", QDate(2020, 2, 1), QDate(2020, 2, 29)},
                                 {"recent month", QDate(2024, 11, 1), QDate(2024, 11, 30)},
                                 {"all time", QDate(2000, 1, 1), QDate(9999, 12, 31)}};
    return p;
}

struct Figure {
    QString what;
    double time = 0;
    double floor = 0;
};

qint64 count(const QString &sql)
{
    QSqlQuery q = db::run(sql);
    return q.next() ? q.value(0).toLongLong() : 0;
}

double timed(int repeat, const std::function<void()> &f)
{
    std::vector<double> runs;
    for (int i = 0; i < repeat; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        runs.push_back(benchkit::ms(t));
    }
    return stockbench::median(runs);
}

void readAll(QSqlQuery &q)
{
    const int n = q.record().count();
    while (q.next())
        for (int i = 0; i < n; ++i)
            q.value(i);
}

// The generated ledger, its dates spread over 2020-2024 in id order (each
// goods and warehouse keeps its order), with the goods and warehouse names
// the postings write (the detail lists only named rows).
void generate(const QString &folder, qint64 rows)
{
    benchkit::openAccountSet(folder);
    QRandomGenerator rnd(20261212);
    stockbench::generate(rows, rnd);
    Transaction t;
    const qint64 maxId = qMax<qint64>(1, count(QStringLiteral("select max(id) from jxc_goodslist")));
    db::execSql(QStringLiteral("update jxc_goodslist set gl_kdrq=date('2020-01-01',(id*1826/?)||' days'),"
                               "g_name=(select g.g_name from jxc_goods g where g.g_sn=jxc_goodslist.g_sn),"
                               "ck_name=(select w.ck_name from jxc_ckxx w where w.ck_sn=jxc_goodslist.ck_sn)"),
                {maxId});
    t.commit();
}

// The bare aggregate of a period through the date index.
void periodAggregate(const Period &p, bool perGoods)
{
    QSqlQuery f = db::run(QStringLiteral("select %1count(*),sum(gl_sl),sum(gl_zje) from jxc_goodslist where gl_kdrq>=? "
                                         "and gl_kdrq<=?%2")
                              .arg(perGoods ? QStringLiteral("g_sn,") : QString(),
                                   perGoods ? QStringLiteral(" group by g_sn") : QString()),
                          {periodStartText(p.from), periodEndText(p.to)});
    readAll(f);
}

QList<Figure> measureDetail(int repeat)
{
    QList<Figure> out;
    for (const Period &p : periods()) {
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
        const double page = stockbench::median(pages);
        // For reference: the first page read bare through QSqlQuery.
        const double bare = timed(repeat, [&] {
            QSqlQuery r = db::run(QStringLiteral("select * from (%1) limit %2").arg(q.sql).arg(GridModel::kFirstPage), q.binds);
            readAll(r);
        });
        const double floor = timed(repeat, [&] { periodAggregate(p, false); });
        out << Figure{QStringLiteral("detail %1: first page").arg(QString::fromLatin1(p.name)), page, floor}
            << Figure{QStringLiteral("  (bare read of that page)"), bare, floor}
            << Figure{QStringLiteral("detail %1: footers").arg(QString::fromLatin1(p.name)),
                      stockbench::median(footers), floor};
    }
    return out;
}

QList<Figure> measureSummary(int repeat)
{
    QList<Figure> out;
    for (const Period &p : periods()) {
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
            const double floor = timed(repeat, [&] {
                periodAggregate(p, true);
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

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    int repeat = 5;
    if (const int i = int(args.indexOf(QStringLiteral("--repeat"))); i >= 0 && i + 1 < args.size())
        repeat = qMax(1, args.at(i + 1).toInt());
    QTemporaryDir tmp;
    QString folder = tmp.path();
    if (const int i = int(args.indexOf(QStringLiteral("--folder"))); i >= 0 && i + 1 < args.size())
        folder = args.at(i + 1);
    ScriptedPrompter prompter;

    QList<qint64> sizes{100000};
    if (args.contains(QStringLiteral("--million")))
        sizes << 1000000;
    std::printf("ledger detail and summary benchmark (times in ms, medians of %d)\n", repeat);
    for (qint64 rows : sizes) {
        generate(folder, rows);
        std::printf("ledger rows %lld\n", count(QStringLiteral("select count(*) from jxc_goodslist")));
        QList<Figure> figures = measureDetail(repeat);
        figures += measureSummary(repeat);
        for (const Figure &f : figures)
            std::printf("  %-36s %9.1f  floor %9.1f  ratio %.2f\n", qPrintable(f.what), f.time, f.floor,
                        f.floor > 0 ? f.time / f.floor : 0.0);
        std::fflush(stdout);
    }
    return 0;
}
