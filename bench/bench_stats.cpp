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
// and sums) of the same period and kinds through the ledger's date index.
// Medians of --repeat runs (default 5).
//
// Usage: jxc_bench_stats [--million] [--repeat R] [--folder DIR]
#include "accounts/inoutlogic.h"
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

// One timed figure beside its floor.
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
    return benchkit::median(runs);
}

// The generated ledger, its dates spread over 2020-2024 in id order (each
// goods and warehouse keeps its order), the receipts booked on a supplier
// and every tenth sale turned into a production receipt of a department.
void generate(const QString &folder, qint64 rows)
{
    benchkit::openAccountSet(folder);
    QRandomGenerator rnd(20261212);
    stockbench::generate(rows, rnd);
    Transaction t;
    const qint64 maxId = qMax<qint64>(1, count(QStringLiteral("select max(id) from jxc_goodslist")));
    db::execSql(QStringLiteral("update jxc_goodslist set gl_kdrq=date('2020-01-01',(id*1826/?)||' days')"), {maxId});
    db::execSql(QStringLiteral("update jxc_goodslist set ghs_sn='100001',ghs_name='默认供货商' where gl_flag='cj'"));
    db::execSql(QStringLiteral("update jxc_goodslist set gl_flag='sc',ghs_sn='100001',ghs_name='默认部门' "
                               "where gl_flag='xs' and id%10=0"));
    t.commit();
}

// The in/out statistics of receipts: first page and footers against the
// bare aggregate of the period.
QList<Figure> measureInOut(int repeat)
{
    const accounts::InOutDef &def = *accounts::inOutDef(QStringLiteral("TF_Rktj"));
    QList<Figure> out;
    for (const Period &p : periods()) {
        accounts::StatCriteria c;
        c.from = p.from;
        c.to = p.to;
        // As the window runs it: the grid keeps the newest-first order.
        const accounts::AccountSql q = accounts::inOutSql(def, c, false);
        DataGrid grid;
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
        const double floor = timed(repeat, [&] {
            QSqlQuery f = db::run(QStringLiteral("select count(*),sum(gl_sl),sum(gl_zje) from jxc_goodslist where "
                                                 "gl_kdrq>=? and gl_kdrq<=? and gl_flag in ('cj','sc')"),
                                  {periodStartText(p.from), periodEndText(p.to)});
            f.next();
        });
        // For reference: the same statement's first page read bare through QSqlQuery.
        const double bare = timed(repeat, [&] {
            QSqlQuery r = db::run(QStringLiteral("select * from (%1) order by id desc limit %2").arg(q.sql).arg(GridModel::kFirstPage), q.binds);
            const int n = r.record().count();
            while (r.next())
                for (int i = 0; i < n; ++i)
                    r.value(i);
        });
        out << Figure{QStringLiteral("in/out %1: first page").arg(QString::fromLatin1(p.name)), page, floor}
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
    std::printf("statistics benchmark (times in ms, medians of %d)\n", repeat);
    for (qint64 rows : sizes) {
        generate(folder, rows);
        std::printf("ledger rows %lld\n", count(QStringLiteral("select count(*) from jxc_goodslist")));
        for (const Figure &f : measureAll(repeat))
            std::printf("  %-36s %9.1f  floor %9.1f  ratio %.2f\n", qPrintable(f.what), f.time, f.floor,
                        f.floor > 0 ? f.time / f.floor : 0.0);
        std::fflush(stdout);
    }
    return 0;
}
