/*
 * Posts a fixed month of stock business into the current books and reads back what the ledger
 * screens make of it. postMarch runs the documents in date order through the ledger kit's helpers,
 * leaves the product scrap to postScrap, and ends on the kit's invariant check. The other
 * functions log in an operator without a warehouse, flatten grid texts for comparison and search a
 * query plan for table scans. They share the database and the session context, so an accounts set
 * has to be open first.
 */
#include "stockbooks.h"

#include "core/base/context.h"
#include "core/books/ledgerbook.h"
#include "core/db/db.h"
#include "masterdata/goods/goodslogic.h"
#include "ui/datagrid.h"

#include <QRegularExpression>
#include <QSqlQuery>
#include <QTest>

using namespace jxc;
using namespace ledgerkit;

namespace stockbooks {

// Takes qty as a positive number. The ledger row, the warehouse stock and the goods total drop by
// the same qty before the one commit; with one of them left out, the books would no longer agree.
void postScrap(const QString &number, const QString &date, const QString &warehouse, const QString &goods, double qty,
               double price)
{
    Transaction t;
    LedgerBook book;
    LedgerRowInput r;
    r.flag = QStringLiteral("bf");
    r.djh = number;
    r.kdrq = date;
    r.gSn = goods;
    r.ckSn = warehouse;
    r.dj = price;
    // A qty of 1 at price 2 gives sl -1 and zje -2, while dj keeps the positive price.
    r.sl = -qty;
    r.zje = -qty * price;
    r.aName = QStringLiteral("admin");
    r.partnerName = QStringLiteral("产品报废");
    book.insertRow(r);
    book.changeStock(goods, warehouse, -qty);
    book.recalc(goods, warehouse, date);
    book.finish();
    // A null total counts as 0 here; without coalesce, null minus qty would stay null.
    db::execSql(QStringLiteral("update jxc_goods set g_kc=coalesce(g_kc,0)-? where g_sn=?"), {qty, goods});
    t.commit();
}

void postMarch()
{
    const QString main = QStringLiteral("100001");
    const QString other = QStringLiteral("100002");
    // The opening stock below is given no price of its own, and the month's schedule values it at
    // 5.
    db::execSql(QStringLiteral("update jxc_goods set g_pjjj=5 where g_sn='G1'"));
    masterdata::OpeningStock opening;
    opening.gSn = QStringLiteral("G1");
    opening.ckSn = main;
    opening.quantity = 50;
    opening.date = QStringLiteral("2024-02-28");
    masterdata::GoodsLogic::postOpeningStock(opening);
    // The goods editor keeps the goods total with the opening stock.
    db::execSql(QStringLiteral("update jxc_goods set g_kc=coalesce(g_kc,0)+50 where g_sn='G1'"));

    // The goods lines make 100 + 80 + 20 = 200, and the -5 on 00000000 brings the payable to 195.
    applyHistory({"CJ 2024-03-02 payable=195 paid=195 : G1 20x5; G2 20x4; G4 10x2; 00000000 0x0 amount=-5",
                  "CT 2024-03-03 : G1 2x5",
                  "XS 2024-03-04 : G1 3x20 cost=5; G1 -1x20 cost=5",
                  "XT 2024-03-05 : G1 1x20 cost=5"});
    postCount(QStringLiteral("PD24030610001"), QStringLiteral("2024-03-06"), main, {{QStringLiteral("G2"), 17}}, 4);
    postTransfer(QStringLiteral("DB24030710001"), QStringLiteral("2024-03-07"), main, other, {{QStringLiteral("G1"), 3, 5}});
    postLoss(QStringLiteral("BS24030810001"), QStringLiteral("2024-03-08"), main, {{QStringLiteral("G1"), 1, 5}});
    postOverflow(QStringLiteral("BY24030810001"), QStringLiteral("2024-03-08"), main, {{QStringLiteral("G1"), 2, 5}});
    postProduction(QStringLiteral("SC24030910001"), QStringLiteral("2024-03-09"), main, false, {{QStringLiteral("G3"), 5, 8}});
    postProduction(QStringLiteral("ST24030910001"), QStringLiteral("2024-03-09"), main, true, {{QStringLiteral("G3"), 1, 8}});
    // The return on the 11th names the requisition line it takes back, so the line ids are kept.
    const QList<qint64> lines = postRequisition(QStringLiteral("LY24031010001"), QStringLiteral("2024-03-10"), main,
                                                {{QStringLiteral("G2"), 4, 4}});
    postDeptReturn(QStringLiteral("LT24031110001"), QStringLiteral("2024-03-11"), main,
                   {{lines.first(), Move{QStringLiteral("G2"), 1, 4}}});
    auditProcessing(QStringLiteral("JG24031210001"), QStringLiteral("2024-03-12"), main, {QStringLiteral("G4"), 2, 17},
                    {{QStringLiteral("G2"), 1, 4, main}});
    postScrap(QStringLiteral("BF24031310001"), QStringLiteral("2024-03-13"), main, QStringLiteral("G4"), 1, 2);
    applyHistory({"XS 2024-03-20 payable=37 paid=37 : G1 2x20 cost=5; 00000000 0x0 amount=-3"});
    // A failed check leaves postMarch only; a caller that wants to stop has to ask
    // QTest::currentTestFailed().
    const QStringList broken = checkInvariants();
    QVERIFY2(broken.isEmpty(), qPrintable(broken.join(QLatin1Char('\n'))));
}

void bindToNoWarehouse()
{
    setParameter(QStringLiteral("cs_cgyh"), QStringLiteral("1"));
    addOperator(QStringLiteral("clerk"), QStringLiteral("100009"), QString());
    loginAs(QStringLiteral("clerk"));
    // Set after loginAs, so that this code is the one left in the context.
    ctx().gAdminSn = QStringLiteral("200009");
}

QStringList rows(const DataGrid *grid, const QStringList &fields)
{
    QStringList out;
    for (int r = 0; r < grid->rowCount(); ++r) {
        QStringList cells;
        for (const QString &f : fields)
            cells << f + QLatin1Char('=') + grid->text(r, f);
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

QMap<QString, QString> row(const DataGrid *grid, int r)
{
    QMap<QString, QString> m;
    for (const QString &f : grid->fields())
        m.insert(f, grid->text(r, f));
    return m;
}

// Only the plan is fetched, in SQLite's form; the statement itself does not run. Index names are
// appended without clearing the list, so one named by two plan lines appears twice.
QStringList ledgerScans(const QString &sql, const QVariantList &binds, QStringList *indexes)
{
    QStringList scans;
    QSqlQuery q = db::run(QStringLiteral("explain query plan ") + sql, binds);
    while (q.next()) {
        const QString detail = q.value(3).toString();
        for (const char *i : {"idx_jxc_goodslist_gl_kdrq_gl_flag", "idx_jxc_goodslist_g_sn_ck_sn_gl_kdrq_id"})
            if (detail.contains(QString::fromLatin1(i)))
                *indexes << QString::fromLatin1(i);
        // l and x are ledger aliases; the trailing blank or line end keeps longer names that start
        // alike from matching. A scan over a covering index says INDEX and is let through.
        static const QRegularExpression scan(QStringLiteral("^SCAN (jxc_goodslist|l|x)( |$)"));
        if (scan.match(detail).hasMatch() && !detail.contains(QStringLiteral("INDEX")))
            scans << detail;
    }
    return scans;
}

} // namespace stockbooks
