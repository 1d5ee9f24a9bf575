// The price a loss, overflow or count line takes when it is added: the
// warehouse's moving-average cost, and for a goods without a stock row in
// that warehouse the goods' average cost, as the requisition takes it. The
// line is valued at it, its ledger row (the first of its goods there) starts
// the walk at it, and the next purchase averages from it.
#include "testregistry.h"

#include "ledgerkit.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "docframe/docentry.h"
#include "stock/bsbykind.h"
#include "stock/kcpdkind.h"

#include <QTest>

using namespace jxc;
using namespace jxc::docframe;
using namespace ledgerkit;

class TestStockLinePrice : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void goodsAverageWithoutAStockRow_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("stockRow");    // G1 has a stock row in the main warehouse
        QTest::addColumn<double>("price");     // of the new line
        QTest::addColumn<double>("amount");    // the line's, and its ledger row's
        QTest::addColumn<double>("average");   // after a purchase of 10 at 5 there
        // G1 cost 7.00, bought in the second warehouse only.
        QTest::newRow("loss") << "BS" << false << 7.0 << -14.0 << 4.5;
        QTest::newRow("overflow") << "BY" << false << 7.0 << 14.0 << 5.33;
        QTest::newRow("count finding 2") << "PD" << false << 7.0 << 14.0 << 5.33;
        // With a stock row its cost stands, also a cost of 0.
        QTest::newRow("loss, stock row at 0") << "BS" << true << 0.0 << 0.0 << 6.25;
        QTest::newRow("count, stock row at 0") << "PD" << true << 0.0 << 0.0 << 4.17;
    }
    void goodsAverageWithoutAStockRow()
    {
        QFETCH(QString, kind);
        QFETCH(bool, stockRow);
        QFETCH(double, price);
        QFETCH(double, amount);
        QFETCH(double, average);
        LedgerSet set;
        ScriptedPrompter prompter;
        applyHistory({"CJ 2024-03-01 wh=100002 : G1 10x7"});
        QCOMPARE(number("select g_pjjj from jxc_goods where g_sn='G1'"), 7.0);
        if (stockRow)
            db::execSql("insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj,kc_xssl) values ('G1','100001',0,0,0)");

        const DocKind &k = kind == "PD" ? stock::kcpdKind() : stock::bsbyKind(kind == "BS");
        LineContext c;
        c.goods = db::selectRows("select * from jxc_goods where g_sn='G1'").value(0);
        c.warehouse = QStringLiteral("100001");
        c.date = QDate(2024, 3, 5);
        const LineRow line = makeLine(k, c, 2);
        QCOMPARE(line.price, price);
        QCOMPARE(std::abs(line.amount), std::abs(amount));

        const QString n = kind + "24030510001";
        if (kind == "PD")
            postCount(n, "2024-03-05", "100001", {{"G1", 2}}, line.price);
        else if (kind == "BS")
            postLoss(n, "2024-03-05", "100001", {{"G1", 2, line.price}});
        else
            postOverflow(n, "2024-03-05", "100001", {{"G1", 2, line.price}});
        QCOMPARE(number("select gl_zje from jxc_goodslist where gl_djh=?", {n}), amount);
        QCOMPARE(number("select gl_dj from jxc_goodslist where gl_djh=?", {n}), price);

        applyHistory({"CJ 2024-03-06 : G1 10x5"});
        QCOMPARE(number("select gl_pjjj from jxc_goodslist where g_sn='G1' and ck_sn='100001' order by gl_kdrq desc,"
                        "id desc limit 1"),
                 average);
        QVERIFY2(checkInvariants().isEmpty(), qPrintable(checkInvariants().join('\n')));
    }
};

JXC_TEST_CLASS(TestStockLinePrice)
#include "tst_stocklineprice.moc"
