// The grid on either engine: the goods list's select over N goods (default
// 10^6; first argument to change) in a grid of a few columns with a count
// and a sum in its footer, on a SQLite file (default) or, with --server, on
// the PostgreSQL server libpq's variables name (PGHOST, PGPORT, PGUSER; a
// database of its own is made and dropped). Each beside a floor measured in
// the same run through the driver's plain path:
//   - opening the grid until its first rows are painted (floor: the first
//     page's rows read bare);
//   - the footer figures (floor: the same count and sum as one statement);
//   - a search pasted at once (every row scanned) and its footer;
//   - a pass over every row (forEachRow, what the export and a selection
//     read), with the highest resident memory while it ran (floor: every
//     value of the statement read bare, one row at a time).
// What the figures show: the grid pages on both engines (its memory does not
// grow with the rows it passes over), and what a server adds to each step.
//
// Usage: jxc_bench_gridengines [GOODS_ROWS] [--server] [--repeat R]
#include "benchkit.h"
#include "benchmem.h"

#include "core/db/db.h"
#include "core/db/engine.h"
#include "core/db/transaction.h"
#include "core/sets/schema.h"
#include "ui/datagrid.h"
#include "ui/gridmodel.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>

using namespace jxc;
using benchkit::median;
using benchkit::ms;

namespace {

const QString kGoodsSql = QStringLiteral("select g_sn, g_name, g_jm, g_kc, g_jj, g_sptm from jxc_goods where g_jy=0 order by g_sn");

// N goods written by one statement both engines run.
void fillGoods(int n)
{
    Transaction tx;
    db::execSql(QStringLiteral(
                    "insert into jxc_goods (g_sn, g_name, g_jm, gc_sn, dw_name, g_sptm, g_kc, g_jj, g_jy) "
                    "with recursive s(i) as (select 1 union all select i + 1 from s where i < ?) "
                    "select cast(1000000000 + i as text), "
                    "case i % 4 when 0 then '可乐' when 1 then '瓜子' when 2 then 'Cola' else '饼干' end || cast(i as text) || '号', "
                    "'JM' || cast((i % 100000) * 7919 % 100000 as text), '1001', '个', cast(6900000000000 + i as text), "
                    "((i % 100000) * 7919 % 100000) / 100.0 - 100, ((i % 10000) * 104729 % 10000) / 100.0, 0 from s"),
                {n});
    tx.commit();
    db::execSql(QStringLiteral("analyze"));
}

void designGrid(DataGrid &grid)
{
    grid.addColumn("g_sn", "商品编号", 90)->setFooterText("商品合计:");
    grid.addColumn("g_name", "商品名称", 120)->setFooterCount();
    grid.addColumn("g_jm", "简码", 80);
    grid.addColumn("g_kc", "当前库存", 90)->setFooterSum();
    grid.addColumn("g_jj", "预设进价", 90);
    grid.addColumn("g_sptm", "商品条码", 120);
}

void paint(DataGrid &grid) { grid.view()->viewport()->repaint(); }

// Every value of `sql` read through the driver, one row at a time.
double bareRead(const QString &sql, const QVariantList &binds, qint64 *rows)
{
    QElapsedTimer t;
    t.start();
    QSqlQuery q(db::conn());
    q.setForwardOnly(true);
    q.prepare(sql);
    for (int i = 0; i < binds.size(); ++i)
        q.bindValue(i, binds.at(i));
    if (!q.exec())
        qFatal("bare read failed");
    const int columns = q.record().count();
    double sink = 0;
    *rows = 0;
    while (q.next()) {
        for (int c = 0; c < columns; ++c)
            sink += q.value(c).toString().size();
        ++*rows;
    }
    if (sink < 0)
        std::printf("%f", sink);
    return ms(t);
}

void row(const char *label, double a, double b, double floor)
{
    std::printf("%-44s %12.1f %12.1f %12.1f\n", label, a, b, floor);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int n = argc > 1 && args.at(1).toInt() > 0 ? args.at(1).toInt() : 1000000;
    const bool server = args.contains(QStringLiteral("--server"));
    int repeat = 3;
    if (const int i = int(args.indexOf(QStringLiteral("--repeat"))); i >= 0 && i + 1 < args.size())
        repeat = std::max(1, args.at(i + 1).toInt());

    QTemporaryDir dir;
    db::setProgramFolder(dir.path());
    const QString database = QStringLiteral("jxc_bench_grid_%1").arg(QCoreApplication::applicationPid());
    db::ServerAddress address = db::serverAddressFromEnvironment();
    if (server) {
        db::ServerAddress maintenance = address;
        maintenance.database = QStringLiteral("postgres");
        {
            QSqlDatabase m = db::openServerConnection(QStringLiteral("bench_maintenance"), maintenance);
            db::createServerDatabase(m, database);
        }
        address.database = database;
        db::connectServerDatabase(address);
        schema::createServerAccountSet(db::conn());
    } else {
        schema::createAccountSetDatabase(dir.path() + "/data/jxc.db");
        db::connectDatabasePath(dir.path() + "/data/jxc.db");
    }
    std::printf("engine: %s\n", server ? "PostgreSQL" : "SQLite");

    QElapsedTimer t;
    t.start();
    fillGoods(n);
    std::printf("goods rows written: %d in %.0f ms\n\n", n, ms(t));

    DataGrid grid;
    designGrid(grid);
    grid.resize(1200, 700);
    grid.show();
    QCoreApplication::processEvents();

    const GridFilter search = GridFilter::containsAny({"g_name", "g_jm", "g_sn", "g_sptm"}, QStringLiteral("可乐9"));
    QList<double> open, footer, floorOpen, floorFigures, cold, coldFooter, pass, passFloor, passPeak, floorPeak;
    qint64 passed = 0;
    qint64 bareRows = 0;
    for (int round = 0; round < repeat; ++round) {
        grid.clearData();
        QCoreApplication::processEvents();
        t.restart();
        grid.setQuery(kGoodsSql);
        paint(grid);
        open << ms(t);
        t.restart();
        QCoreApplication::processEvents();  // the footer figures
        footer << ms(t);

        floorOpen << bareRead(QStringLiteral("select * from (%1) s limit 64").arg(kGoodsSql), {}, &bareRows);
        t.restart();
        db::getSqlValue(QStringLiteral("select count(*), total(g_kc) from (%1) s").arg(kGoodsSql));
        floorFigures << ms(t);

        t.restart();
        grid.setFilter(search);
        paint(grid);
        cold << ms(t);
        t.restart();
        QCoreApplication::processEvents();
        coldFooter << ms(t);
        grid.clearFilter();
        QCoreApplication::processEvents();

        benchmem::resetPeak();
        const double before = benchmem::residentMiB();
        t.restart();
        passed = 0;
        double sink = 0;
        grid.model()->forEachRow([&](const QVector<QVariant> &values) {
            for (const QVariant &v : values)
                sink += v.toString().size();
            ++passed;
        });
        pass << ms(t);
        passPeak << benchmem::peakMiB() - before;
        if (sink < 0)
            std::printf("%f", sink);

        benchmem::resetPeak();
        const double floorBefore = benchmem::residentMiB();
        passFloor << bareRead(kGoodsSql, {}, &bareRows);
        floorPeak << benchmem::peakMiB() - floorBefore;
    }

    std::printf("%-44s %12s %12s %12s\n", "operation (median)", "rows ms", "footer ms", "floor ms");
    row("open the grid, first rows painted", median(open), median(footer), median(floorOpen));
    row("  floor of the footer: bare count and sum", 0, 0, median(floorFigures));
    row("\"可乐9\" pasted (every row scanned)", median(cold), median(coldFooter), 0);
    row("pass over every row (forEachRow)", median(pass), 0, median(passFloor));
    std::printf("\nrows passed: %lld (bare read %lld); rows held by the grid: %d\n", static_cast<long long>(passed),
                static_cast<long long>(bareRows), grid.model()->fetchedCount());
    std::printf("memory taken during the pass: %.1f MiB (bare read's %.1f MiB)\n", median(passPeak), median(floorPeak));

    grid.clearData();
    db::closeDatabase();
    if (server) {
        db::ServerAddress maintenance = db::serverAddressFromEnvironment();
        maintenance.database = QStringLiteral("postgres");
        QSqlDatabase m = db::openServerConnection(QStringLiteral("bench_maintenance"), maintenance);
        db::dropServerDatabase(m, database);
    }
    return 0;
}
