// Partner import benchmark.
//
// For 10^4 and 10^5 supplier rows (each with a contact, an address, a type
// and a region, every other one with an opening payable), in a fresh
// account set each, times:
//   (a) the import: staging the rows and importing them (supplier rows,
//       opening registrations and ledger rows, types and regions, all in
//       one transaction);
//   (b) the floor: the same supplier, registration and ledger rows written
//       with three prepared statements in one transaction.
// Prints the figures, their ratio (target: within 3x) and the time per row
// at both sizes (growth is linear when the two match).
//
// Usage: jxc_bench_partnerimport [--rows N,M,...] [--folder DIR]
#include "benchkit.h"
#include "core/base/context.h"
#include "core/base/params.h"
#include "core/db/db.h"
#include "core/sets/schema.h"
#include "masterdata/partners/partnerimport.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace jxc;
using namespace jxc::masterdata;
using namespace benchkit;

namespace {

const QStringList kHeader{"供货商名称", "联系人", "联系电话", "期初应付", "供货商类型", "所属地区", "联系地址", "备注"};

QStringList supplierRow(int i)
{
    return {QStringLiteral("测试供货商%1").arg(i),
            QStringLiteral("联系人%1").arg(i % 100),
            QStringLiteral("0571-%1").arg(i, 8, 10, QLatin1Char('0')),
            // Every other supplier brings an opening payable (a day has
            // 89,999 registration numbers).
            i % 2 == 0 ? QString::number(100 + i % 900) : QString(),
            QStringLiteral("类型%1").arg(i % 5),
            QStringLiteral("地区%1").arg(i % 10),
            QStringLiteral("地址%1号").arg(i),
            QStringLiteral("导入")};
}

sheet::SheetTable book(int rows)
{
    sheet::SheetTable t;
    t.header = kHeader;
    t.columnCount = int(kHeader.size());
    t.rows.reserve(rows);
    for (int i = 1; i <= rows; ++i)
        t.rows.append(supplierRow(i));
    return t;
}

double runImport(const QString &folder, const sheet::SheetTable &table, int *imported)
{
    openAccountSet(folder);
    QElapsedTimer t;
    t.start();
    PartnerImport imp(PartnerKind::Supplier);
    imp.open(table);
    imp.stage(true);
    *imported = imp.run().imported;
    return ms(t);
}

double runFloor(const QString &folder, int rows)
{
    openAccountSet(folder);
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const QString djhPrefix = QStringLiteral("YF") + QDate::currentDate().toString(QStringLiteral("yyMMdd"));
    QElapsedTimer t;
    t.start();
    Transaction tx;
    QSqlQuery supplier = prepare(QStringLiteral(
        "insert into jxc_ghsxx (ghs_sn,ghs_name,ghs_jm,ghs_lxr,ghs_tele,ghs_address,ghs_note,z_name,ghs_default,"
        "ghs_forbid,ghs_lwje,gt_name) values (?,?,?,?,?,?,?,?,0,0,?,?)"));
    QSqlQuery registration = prepare(QStringLiteral(
        "insert into jxc_ysyfk_dj (gl_djh,k_rq,k_ghskh,k_type,k_djlx,k_djtxt,k_fkfs,k_note,k_yfje,k_ljje,k_sfje,"
        "k_yhje,k_qcje,k_flag,u_sn,a_name,k_check,k_checker,k_chkrq) values (?,?,?,'gys','YF','期初应付款',"
        "'期初应付款','导入时应付款',?,?,0,0,0,1,'100002','admin',1,'admin',?)"));
    QSqlQuery ledger = prepare(QStringLiteral(
        "insert into jxc_ysyfk (gl_djh,k_rq,k_fkfs,k_yfje,k_sfje,k_qcje,k_yhje,k_ljje,k_flag,k_type,k_djlx,k_djtxt,"
        "gl_djh2,k_note,u_sn,a_name,k_ghskh) values (?,?,'期初应付款',?,0,0,0,?,1,'gys','YF','期初应付款','',"
        "'导入时应付款','100002','admin',?)"));
    for (int i = 1; i <= rows; ++i) {
        const QStringList c = supplierRow(i);
        const QString sn = QString::number(100000 + i);
        const QString djh = djhPrefix + QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0'));
        const double amount = c.at(3).toDouble();
        exec(supplier, {sn, c.at(0), QStringLiteral("CSGHS"), c.at(1), c.at(2), c.at(6), c.at(7), c.at(5), amount, c.at(4)});
        if (c.at(3).isEmpty())
            continue;
        exec(registration, {djh, today, sn, amount, amount, today});
        exec(ledger, {djh, today, amount, amount, sn});
    }
    tx.commit();
    return ms(t);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    QList<int> sizes{10000, 100000};
    if (const int i = args.indexOf(QStringLiteral("--rows")); i > 0 && i + 1 < args.size()) {
        sizes.clear();
        for (const QString &n : args.at(i + 1).split(QLatin1Char(',')))
            sizes << std::max(1, n.toInt());
    }
    QTemporaryDir temporary;
    QString folder = temporary.path();
    if (const int i = args.indexOf(QStringLiteral("--folder")); i > 0 && i + 1 < args.size())
        folder = args.at(i + 1);
    QDir().mkpath(folder);

    std::printf("Partner import benchmark: suppliers, every other one with an opening payable\n");
    std::printf("  %8s %12s %12s %7s %14s %14s\n", "rows", "import ms", "floor ms", "ratio", "import us/row",
                "floor us/row");
    bool allImported = true;
    for (const int rows : sizes) {
        const sheet::SheetTable table = book(rows);
        int imported = 0;
        const double import = runImport(folder + QStringLiteral("/import%1").arg(rows), table, &imported);
        const double floor = runFloor(folder + QStringLiteral("/floor%1").arg(rows), rows);
        allImported = allImported && imported == rows;
        std::printf("  %8d %12.1f %12.1f %7.2f %14.1f %14.1f%s\n", rows, import, floor, floor > 0 ? import / floor : 0.0,
                    import * 1000 / rows, floor * 1000 / rows, imported == rows ? "" : "  (rows missing)");
        std::fflush(stdout);
    }
    db::closeDatabase();
    return allImported ? 0 : 1;
}
