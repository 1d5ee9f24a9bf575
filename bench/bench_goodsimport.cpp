// Goods import benchmark.
//
// Writes a workbook of N goods rows (10,000 by default) with codes, names,
// units, specifications, colours, shelves, prices, cost totals, opening
// stock and barcodes, then times, in a fresh account set each:
//   (a) the import: reading the workbook, staging its rows and importing
//       them (goods rows, list entries, opening stock and "qc" ledger rows
//       through the opening-stock routine, all in one transaction);
//   (b) the floor: the same goods, stock and ledger rows written with
//       prepared statements in one transaction.
// Prints the figures and their ratio (target: (a) within 3x (b), linear in
// the rows), and what the import wrote: per table its row count, the sums of
// its amounts and a digest of every value of every row in id order, to be
// compared between versions of the import (the date of the run aside, the
// figures do not change from run to run).
//
// Usage: see main().
#include "benchkit.h"
#include "core/base/context.h"
#include "core/base/params.h"
#include "core/db/db.h"
#include "core/sets/schema.h"
#include "masterdata/goods/spxxglimportlogic.h"
#include "sheet/sheetwriter.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace jxc;
using namespace jxc::masterdata;
using namespace benchkit;

namespace {

const QStringList kHeader{"商品编号", "商品名称", "单位",     "规格型号", "颜色",     "预设进价",
                          "预设售价", "成本总额", "期初库存", "所在货架", "商品条码", "备注"};

// The cells of goods row i, in the order of kHeader.
QStringList goodsRow(int i)
{
    return {QStringLiteral("B%1").arg(i, 6, 10, QLatin1Char('0')),
            QStringLiteral("测试商品%1").arg(i),
            QStringLiteral("单位%1").arg(i % 20),
            QStringLiteral("规格%1").arg(i % 50),
            QStringLiteral("颜色%1").arg(i % 12),
            QString::number(5 + i % 40),
            QString::number(9 + i % 60),
            QString::number(100 + i % 900),
            QString::number(1 + i % 30),
            QStringLiteral("货架%1").arg(i % 8),
            QStringLiteral("69%1").arg(i, 8, 10, QLatin1Char('0')),
            QStringLiteral("导入")};
}

void writeBook(const QString &path, int rows)
{
    sheet::SheetWriter w(path);
    for (int c = 0; c < kHeader.size(); ++c)
        w.writeText(0, c, kHeader.at(c));
    for (int i = 1; i <= rows; ++i) {
        const QStringList cells = goodsRow(i);
        for (int c = 0; c < cells.size(); ++c) {
            bool number = false;
            const double v = cells.at(c).toDouble(&number);
            if (number && c >= 5 && c <= 8)
                w.writeNumber(i, c, v);
            else
                w.writeText(i, c, cells.at(c));
        }
    }
    w.close();
}

struct ImportFigures {
    double read = 0;    // open and stage
    double import = 0;  // the import itself
    int imported = 0;
};

ImportFigures runImport(const QString &folder, const QString &book)
{
    openAccountSet(folder);
    ImportFigures f;
    QElapsedTimer t;
    t.start();
    GoodsImport imp;
    imp.open(book);
    if (!imp.setClass(GoodsImport::firstLeafClass()))
        qFatal("no class to import into");
    imp.stage(true, false);
    f.read = ms(t);
    t.restart();
    GoodsImport::Options o;
    o.autoNumber = false;
    o.ckSn = QStringLiteral("100001");
    f.imported = imp.run(o).imported;
    f.import = ms(t);
    return f;
}

// The same rows as the import writes, with prepared statements in one transaction.
double runFloor(const QString &folder, int rows)
{
    openAccountSet(folder);
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    QElapsedTimer t;
    t.start();
    Transaction tx;
    QSqlQuery goods = prepare(QStringLiteral(
        "insert into jxc_goods (g_sn,g_name,g_jm,g_jj,g_sj,g_sccs,g_bz,g_kc,g_scjj,g_cbj,g_sptm,g_pjjj,ghs_sn,gc_cid,"
        "gc_sn,dw_name,gg_name,color_name,g_hyj,hj_name,g_sj1,g_sj2,g_sj3,g_sj4,g_sj5,g_tjsp,g_cgpl,g_xspl,g_jy,"
        "g_tsjf,g_clxs,g_tjqx,g_dxdz,g_tj,g_yjlx,g_tssp,g_tclb,g_tc,g_dzll,g_tym) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,"
        "?,?,?,?,?,?,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,1,'')"));
    QSqlQuery stock = prepare(QStringLiteral("insert into jxc_kcsp (kc_sl,kc_cbj,kc_xssl,g_sn,ck_sn) values (?,?,0,?,?)"));
    QSqlQuery ledger = prepare(QStringLiteral(
        "insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,g_name,g_jm,dw_name,gl_dj,gl_sl,gl_zje,gl_lr,gl_dzl,"
        "u_name,a_name,ck_sn,ck_name,ghs_sn,ghs_name,gg_name,color_name,gl_sysl,gl_fdmc,gl_dqkc,gl_kc,gl_pjjj,gl_kczje,"
        "gl_checker,gl_chkrq,gl_sqsl,gl_sqje,gl_note) values ('qc','',?,?,?,?,?,?,?,?,0,1,?,?,?,?,'',?,?,?,?,'',0,?,?,?,"
        "?,?,0,0,?)"));
    for (int i = 1; i <= rows; ++i) {
        const QStringList c = goodsRow(i);
        const double q = c.at(8).toDouble();
        const double v = c.at(7).toDouble();
        const double a = std::round(v / q * 100) / 100;
        exec(goods, {c.at(0), c.at(1), QStringLiteral("CSSP"), c.at(5).toDouble(), c.at(6).toDouble(), QString(), c.at(11),
                     q, c.at(5).toDouble(), c.at(5).toDouble(), c.at(10), a, QStringLiteral("100001"), 2,
                     QStringLiteral("1000"), c.at(2), c.at(3), c.at(4), v, c.at(9)});
        exec(stock, {q, a, c.at(0), QStringLiteral("100001")});
        exec(ledger, {today, c.at(0), c.at(1), QStringLiteral("CSSP"), c.at(2), a, q, a * q, QStringLiteral("默认员工"),
                      QStringLiteral("admin"), QStringLiteral("100001"), QStringLiteral("主仓库"),
                      QStringLiteral("期初建账"), c.at(3), c.at(4), q, q, a, a * q, QStringLiteral("admin"), today,
                      c.at(11)});
    }
    tx.commit();
    return ms(t);
}

// What the import wrote: per table its rows, the sums of its amounts and a
// digest of every value in id order.
void printWritten()
{
    const QList<QPair<QString, QStringList>> tables{
        {QStringLiteral("jxc_goods"), {"g_kc", "g_jj", "g_sj", "g_pjjj", "g_hyj", "g_cbj"}},
        {QStringLiteral("jxc_kcsp"), {"kc_sl", "kc_cbj", "kc_xssl"}},
        {QStringLiteral("jxc_goodslist"), {"gl_sl", "gl_dj", "gl_zje", "gl_kc", "gl_pjjj", "gl_kczje"}},
        {QStringLiteral("jxc_dw"), {}},
        {QStringLiteral("jxc_ggxh"), {}},
        {QStringLiteral("jxc_color"), {}},
        {QStringLiteral("jxc_hjxx"), {}}};
    std::printf("  written (table: rows, sums, digest of every value):\n");
    for (const auto &[table, amounts] : tables) {
        QStringList sums;
        for (const QString &a : amounts)
            sums << QStringLiteral("total(%1)").arg(a);
        QSqlQuery q = db::run(QStringLiteral("select count(*)%1 from %2")
                                  .arg(sums.isEmpty() ? QString() : QLatin1Char(',') + sums.join(QLatin1Char(',')), table));
        q.next();
        QString line = QStringLiteral("%1: %2 rows").arg(table).arg(q.value(0).toLongLong());
        for (int i = 0; i < amounts.size(); ++i)
            line += QStringLiteral(", %1 %2").arg(amounts.at(i), QString::number(q.value(i + 1).toDouble(), 'f', 2));
        QCryptographicHash digest(QCryptographicHash::Sha1);
        QSqlQuery rows = db::run(QStringLiteral("select * from %1 order by id").arg(table));
        const int columns = rows.record().count();
        while (rows.next()) {
            for (int c = 0; c < columns; ++c) {
                const QVariant v = rows.value(c);
                digest.addData((v.isNull() ? QStringLiteral("\x01null") : v.toString()).toUtf8());
                digest.addData(QByteArrayView("\x1f", 1));
            }
        }
        line += QStringLiteral(", digest %1").arg(QString::fromLatin1(digest.result().toHex().left(16)));
        std::printf("    %s\n", qPrintable(line));
    }
}

} // namespace

namespace {

struct SizeFigures {
    double total = 0;
    double floor = 0;
    bool complete = false;
};

// The import of a workbook of `rows` goods and its floor, medians of `repeat` runs.
SizeFigures benchSize(const QString &folder, int rows, int repeat)
{
    QDir().mkpath(folder);
    const QString book = folder + QStringLiteral("/goods.xlsx");
    QElapsedTimer t;
    t.start();
    writeBook(book, rows);
    std::printf("Goods import benchmark: %d rows, workbook written in %.0f ms, median of %d runs\n", rows, ms(t),
                repeat);

    std::vector<double> reads, imports, totals, floors;
    int imported = 0;
    for (int r = 0; r < repeat; ++r) {
        const ImportFigures f = runImport(folder + QStringLiteral("/import%1").arg(r), book);
        reads.push_back(f.read);
        imports.push_back(f.import);
        totals.push_back(f.read + f.import);
        imported = f.imported;
        if (r == 0)
            printWritten();
        floors.push_back(runFloor(folder + QStringLiteral("/floor%1").arg(r), rows));
    }
    db::closeDatabase();
    SizeFigures s;
    s.total = median(totals);
    s.floor = median(floors);
    s.complete = imported == rows;
    std::printf("  read and stage the workbook     %9.1f ms\n", median(reads));
    std::printf("  import (one transaction)        %9.1f ms  (%d goods imported)\n", median(imports), imported);
    std::printf("  (a) import total                %9.1f ms\n", s.total);
    std::printf("  (b) floor: prepared inserts     %9.1f ms\n", s.floor);
    std::printf("  ratio (a)/(b)                   %9.2f  target <= 3: %s\n", s.floor > 0 ? s.total / s.floor : 0.0,
                s.floor > 0 && s.total / s.floor <= 3 ? "met" : "NOT met");
    return s;
}

} // namespace

// Usage: jxc_bench_goodsimport [--rows N] [--linear] [--repeat R] [--folder DIR]
// (--linear runs 10 N rows as well and prints the time per row against N's)
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchkit::useServer(argc, argv);
    std::printf("goods import on %s\n", benchkit::engineName());
    const QStringList args = app.arguments();
    int rows = 10000;
    int repeat = 3;
    if (const int i = args.indexOf(QStringLiteral("--rows")); i > 0 && i + 1 < args.size())
        rows = std::max(1, args.at(i + 1).toInt());
    if (const int i = args.indexOf(QStringLiteral("--repeat")); i > 0 && i + 1 < args.size())
        repeat = std::max(1, args.at(i + 1).toInt());
    QTemporaryDir temporary;
    QString folder = temporary.path();
    if (const int i = args.indexOf(QStringLiteral("--folder")); i > 0 && i + 1 < args.size())
        folder = args.at(i + 1);

    const SizeFigures small = benchSize(folder + QStringLiteral("/n%1").arg(rows), rows, repeat);
    bool complete = small.complete;
    if (args.contains(QStringLiteral("--linear"))) {
        const SizeFigures large = benchSize(folder + QStringLiteral("/n%1").arg(rows * 10), rows * 10, repeat);
        complete = complete && large.complete;
        std::printf("time per row, %d against %d rows: ratio %.2f (floor's %.2f)\n", rows * 10, rows,
                    large.total / small.total / 10, large.floor / small.floor / 10);
    }
    return complete ? 0 : 1;
}
