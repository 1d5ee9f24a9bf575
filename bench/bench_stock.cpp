// Stock query and ledger tool benchmark.
//
// Generates two account sets and times, each beside a floor measured in the
// same run:
//   (a) the current-stock query over 10^5 goods in three warehouses: all
//       warehouses, one warehouse, a key filter; floor: the plain select of
//       the same goods rows (with the warehouse's stock rows for one
//       warehouse, with the key on the name for the filter);
//   (b) the historical stock of one warehouse at 10^6 ledger rows (work rows
//       replaced, then the list read); floor: the bare select of the last
//       date of each goods;
//   (c) the stock check list at 10^6 ledger rows; floor: the bare select of
//       the last date of every goods and warehouse;
//   (d) the recalculation tool over all warehouses at 10^6 ledger rows (the
//       running values zeroed first, so every row is written); floor: the
//       same rows written with prepared statements in one transaction;
//   (e) the outbound cost sync over 10^5 outbound rows (sales whose cost is
//       wrong, with their lines); floor: the same ledger rows and lines
//       written with prepared statements in one transaction.
// Every result is read to its last row.
//
// Usage: jxc_bench_stock [--goods N] [--rows N] [--folder DIR]
#include "benchkit.h"

#include "core/base/context.h"
#include "core/base/params.h"
#include "core/db/db.h"
#include "core/sets/schema.h"
#include "stock/kccxlogic.h"
#include "stock/ledgertools.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>
#include <vector>

using namespace jxc;
using benchkit::exec;
using benchkit::ms;
using benchkit::prepare;

namespace {

const QStringList kWarehouses{QStringLiteral("100001"), QStringLiteral("100002"), QStringLiteral("100003")};

// Runs a select and reads every value of every row; returns the row count.
qint64 readAll(const QString &sql, const QVariantList &binds = {})
{
    QSqlQuery q(db::conn());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        qFatal("prepare failed: %s", qPrintable(q.lastError().text()));
    for (int i = 0; i < binds.size(); ++i)
        q.bindValue(i, binds.at(i));
    if (!q.exec())
        qFatal("exec failed: %s", qPrintable(q.lastError().text()));
    qint64 rows = 0;
    const int columns = q.record().count();
    while (q.next()) {
        for (int c = 0; c < columns; ++c)
            (void)q.value(c);
        ++rows;
    }
    return rows;
}

// The better of three runs (the first warms the cache).
template <class F> double best(F f)
{
    double b = 1e300;
    for (int i = 0; i < 3; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        b = std::min(b, ms(t));
    }
    return b;
}

void line(const char *what, double t, double floor, qint64 rows)
{
    std::printf("  %-58s %10.1f %10.1f %7.2f  (%lld rows)\n", what, t, floor, floor > 0 ? t / floor : 0.0,
                static_cast<long long>(rows));
}

void openSet(const QString &folder)
{
    QDir(folder).removeRecursively();
    QDir().mkpath(folder + QStringLiteral("/data"));
    const QString file = folder + QStringLiteral("/data/jxc.db");
    schema::createAccountSetDatabase(file);
    db::setProgramFolder(folder);
    db::connectDatabasePath(file);
    benchkit::logInAsAdmin();
    db::execSql(QStringLiteral("insert into jxc_ckxx (ck_sn,ck_name) values ('100002','分仓库'),('100003','门市仓')"));
}

QString goodsCode(int i) { return QStringLiteral("G%1").arg(i, 6, 10, QLatin1Char('0')); }

// --- (a) the current stock -----------------------------------------------------------------

void currentStock(const QString &folder, int goodsCount)
{
    openSet(folder);
    QRandomGenerator rnd(20240115);
    {
        Transaction t;
        QSqlQuery goods = prepare(QStringLiteral(
            "insert into jxc_goods (g_sn,g_name,g_jm,dw_name,gg_name,color_name,gc_sn,g_kc,g_pjjj,g_scjj,g_sj,g_zdkc,"
            "g_cgpl,g_xspl,g_jy) values (?,?,?,'个','标准','','1000',0,?,?,?,?,0,0,0)"));
        QSqlQuery stock = prepare(QStringLiteral("insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj,kc_xssl) values (?,?,?,?,?)"));
        for (int i = 1; i <= goodsCount; ++i) {
            const QString g = goodsCode(i);
            const double cost = 2 + rnd.bounded(1000) / 100.0;
            exec(goods, {g, QStringLiteral("商品%1号").arg(i), QStringLiteral("SP%1").arg(i), cost, cost, cost * 1.3,
                         rnd.bounded(20)});
            for (const QString &w : kWarehouses)
                exec(stock, {g, w, double(rnd.bounded(-5, 100)), cost + rnd.bounded(100) / 100.0, double(rnd.bounded(50))});
        }
        t.commit();
        db::execSql(QStringLiteral("analyze"));
    }
    std::printf("\n(a) current stock: %d goods in three warehouses\n", goodsCount);
    std::printf("  %-58s %10s %10s %7s\n", "operation", "time ms", "floor ms", "ratio");

    qint64 rows = 0;
    const auto all = stock::currentStockSql({QStringLiteral("-1"), QString(), QString(), false, false});
    double t = best([&] { rows = readAll(all.sql, all.binds); });
    double f = best([] { readAll(QStringLiteral("select a.* from jxc_goods a order by a.g_sn")); });
    line("all warehouses", t, f, rows);

    const auto one = stock::currentStockSql({QStringLiteral("100002"), QString(), QString(), false, false});
    t = best([&] { rows = readAll(one.sql, one.binds); });
    f = best([] {
        readAll(QStringLiteral("select a.*,b.kc_sl from jxc_goods a,jxc_kcsp b where a.g_sn=b.g_sn and b.ck_sn=? "
                               "order by a.g_sn"),
                {QStringLiteral("100002")});
    });
    line("one warehouse", t, f, rows);

    const auto key = stock::currentStockSql({QStringLiteral("-1"), QString(), QStringLiteral("商品12"), false, false});
    t = best([&] { rows = readAll(key.sql, key.binds); });
    f = best([] { readAll(QStringLiteral("select a.* from jxc_goods a where a.g_name like ? order by a.g_sn"), {QStringLiteral("%商品12%")}); });
    line("key filter (all warehouses)", t, f, rows);
    db::closeDatabase();
}

// --- (b) to (e): the ledger --------------------------------------------------------------------

void ledger(const QString &folder, qint64 targetRows)
{
    openSet(folder);
    QRandomGenerator rnd(20240116);
    constexpr int kRowsPerPair = 34;
    const int goodsCount = int(targetRows / (kRowsPerPair * kWarehouses.size()));
    QElapsedTimer gen;
    gen.start();
    {
        Transaction t;
        QSqlQuery goods = prepare(QStringLiteral("insert into jxc_goods (g_sn,g_name,g_jm,dw_name,gc_sn,g_kc,g_pjjj,g_scjj,"
                                                 "g_cgpl,g_xspl,g_jy) values (?,?,?,'个','1000',0,5,0,0,0,0)"));
        QSqlQuery row = prepare(QStringLiteral(
            "insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,ck_name,gl_dj,gl_sl,gl_zje,gl_cbj,gl_zcb,gl_lr,"
            "gl_sqsl,gl_sqje,gl_kc,gl_pjjj,gl_kczje) values (?,?,?,?,?,'仓库',?,?,?,?,?,?,0,0,0,0,0)"));
        QSqlQuery saleLine = prepare(QStringLiteral("insert into jxc_lsxssp (gl_djh,g_sn,ls_dj,ls_sl,ls_zje,ls_cbj,ls_zcb) "
                                                    "values (?,?,12,?,?,0,0)"));
        qint64 serial = 0;
        for (int i = 1; i <= goodsCount; ++i) {
            const QString g = goodsCode(i);
            exec(goods, {g, QStringLiteral("商品%1号").arg(i), g});
            for (const QString &w : kWarehouses) {
                double price = 4 + rnd.bounded(400) / 100.0;
                exec(row, {QStringLiteral("cj"), QStringLiteral("CJ%1").arg(++serial), QStringLiteral("2022-12-31"), g, w,
                           price, 200.0, 200 * price, QVariant(), QVariant(), 0.0});
                for (int r = 1; r < kRowsPerPair; ++r) {
                    const QString date =
                        QDate(2023, 1, 1).addDays(r * 360 / kRowsPerPair).toString(QStringLiteral("yyyy-MM-dd"));
                    const QString djh = QStringLiteral("D%1").arg(++serial);
                    if (rnd.bounded(100) < 60) {
                        const double q = rnd.bounded(1, 6);
                        // Sales costed at 0: the outbound sync re-prices them.
                        exec(row, {QStringLiteral("xs"), djh, date, g, w, 12.0, q, 12 * q, 0.0, 0.0, 12 * q});
                        exec(saleLine, {djh, g, q, 12 * q});
                    } else {
                        price = 4 + rnd.bounded(600) / 100.0;
                        const double q = rnd.bounded(5, 21);
                        exec(row, {QStringLiteral("cj"), djh, date, g, w, price, q, q * price, QVariant(), QVariant(), 0.0});
                    }
                }
            }
        }
        db::execSql(QStringLiteral(
            "insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj,kc_xssl) select g_sn,ck_sn,sum(case when gl_flag='xs' then "
            "-gl_sl else gl_sl end),0,sum(case when gl_flag='xs' then gl_sl else 0 end) from jxc_goodslist "
            "group by g_sn,ck_sn"));
        db::execSql(QStringLiteral("update jxc_goods set g_kc=(select sum(kc_sl) from jxc_kcsp k where k.g_sn=jxc_goods.g_sn)"));
        t.commit();
        db::execSql(QStringLiteral("analyze"));
    }
    const qint64 rows = db::getSqlValue(QStringLiteral("select count(*) from jxc_goodslist")).toLongLong();
    std::printf("\nledger: %lld rows, %d goods in three warehouses (generated in %.0f ms)\n", static_cast<long long>(rows),
                goodsCount, ms(gen));
    std::printf("  %-58s %10s %10s %7s\n", "operation", "time ms", "floor ms", "ratio");

    // (d) the recalculation over all warehouses; every row is written.
    QElapsedTimer timer;
    timer.start();
    stock::recalculateLedger(QStringLiteral("2000-01-01"), QStringLiteral("-1"));
    const double recalc = ms(timer);
    double readMs = 0;
    const double recalcFloor = benchkit::recalcFloor(&readMs);

    // (b) the historical stock of one warehouse.
    qint64 listed = 0;
    double t = best([&] {
        const auto sql = stock::prepareHistoricalStock(QStringLiteral("100002"), QStringLiteral("2023-06-30"), QString(),
                                                       QString());
        listed = readAll(sql.sql, sql.binds);
    });
    double f = best([] {
        readAll(QStringLiteral("select g_sn,ck_sn,max(gl_kdrq) from jxc_goodslist where ck_sn=? and gl_kdrq<=? "
                               "group by g_sn,ck_sn"),
                {QStringLiteral("100002"), QStringLiteral("2023-06-30 23:59:59")});
    });
    line("(b) historical stock of one warehouse", t, f, listed);

    // (c) the check list (a mismatch in every tenth goods, so it lists some).
    db::execSql(QStringLiteral("update jxc_kcsp set kc_sl=kc_sl+1 where ck_sn='100001' and substr(g_sn,7,1)='0'"));
    t = best([&] {
        const auto sql = stock::buildCheckList(QStringLiteral("-1"), QString());
        listed = readAll(sql.sql, sql.binds);
    });
    f = best([] { readAll(QStringLiteral("select g_sn,ck_sn,max(gl_kdrq) from jxc_goodslist group by g_sn,ck_sn")); });
    line("(c) stock check list", t, f, listed);
    line("(d) recalculation, all warehouses, every row written", recalc, recalcFloor, rows);

    // (e) the outbound cost sync of the sales from a date on, about 10^5 rows.
    const qint64 sales = db::getSqlValue(QStringLiteral("select count(*) from jxc_goodslist where gl_flag='xs'")).toLongLong();
    const int days = int(360.0 * std::min<qint64>(100000, sales) / sales);
    const QString from = QDate(2023, 12, 27).addDays(-days).toString(QStringLiteral("yyyy-MM-dd"));
    struct Target {
        qint64 id;
        QString djh;
        QString g;
        double q, c, zje;
    };
    std::vector<Target> targets;
    {
        QSqlQuery q = db::run(QStringLiteral("select id,gl_djh,g_sn,gl_sl,gl_pjjj,gl_zje from jxc_goodslist where "
                                             "gl_flag='xs' and gl_kdrq>=?"),
                              {from});
        while (q.next())
            targets.push_back({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toString(), q.value(3).toDouble(),
                               q.value(4).toDouble(), q.value(5).toDouble()});
    }
    timer.restart();
    const int repriced = stock::syncOutboundCost(from, QStringLiteral("-1"));
    const double sync = ms(timer);
    db::execSql(QStringLiteral("update jxc_goodslist set gl_cbj=0,gl_zcb=0 where gl_flag='xs'"));
    db::execSql(QStringLiteral("update jxc_lsxssp set ls_cbj=0,ls_zcb=0"));
    QSqlQuery ledgerRow = prepare(QStringLiteral("update jxc_goodslist set gl_cbj=?,gl_zcb=?,gl_lr=? where id=?"));
    QSqlQuery saleLine = prepare(QStringLiteral("update jxc_lsxssp set ls_cbj=?,ls_zcb=? where gl_djh=? and g_sn=?"));
    timer.restart();
    {
        Transaction tx;
        for (const Target &r : targets) {
            exec(ledgerRow, {r.c, r.q * r.c, r.zje - r.q * r.c, r.id});
            exec(saleLine, {r.c, r.q * r.c, r.djh, r.g});
        }
        tx.commit();
    }
    line("(e) outbound cost sync", sync, ms(timer), repriced);
    db::closeDatabase();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    int goods = 100000;
    qint64 rows = 1000000;
    if (const int i = args.indexOf(QStringLiteral("--goods")); i > 0 && i + 1 < args.size())
        goods = args.at(i + 1).toInt();
    if (const int i = args.indexOf(QStringLiteral("--rows")); i > 0 && i + 1 < args.size())
        rows = args.at(i + 1).toLongLong();
    QTemporaryDir temporary;
    QString folder = temporary.path();
    if (const int i = args.indexOf(QStringLiteral("--folder")); i > 0 && i + 1 < args.size())
        folder = args.at(i + 1);
    currentStock(folder + QStringLiteral("/goods"), goods);
    ledger(folder + QStringLiteral("/ledger"), rows);
    return 0;
}
