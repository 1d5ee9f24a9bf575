// Where the walk of a goods and warehouse without an earlier ledger row
// starts: at the cost its first row was booked at. Each case is checked as
// the postings leave the books and again after the recalculation tool, which
// must change nothing; the figures are the ones an operator expects from
// what the goods cost.
#include "testregistry.h"

#include "kcbooks.h"
#include "ledgerkit.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/books/cancel.h"
#include "core/books/ledger.h"
#include "core/db/db.h"
#include "stock/ledgertools.h"
#include "stock/qcjzlogic.h"

#include <QDate>
#include <QTest>
#include <functional>

using namespace jxc;
using namespace jxc::stock;
using namespace ledgerkit;
using kcbooks::fixedText;

namespace {

const QString kWh = QStringLiteral("100001");

// "quantity/average/value" after the last ledger row of a goods in the
// warehouse, two decimals.
QString lastRunning(const QString &goods)
{
    return fixedText(QStringLiteral("select gl_kc,gl_pjjj,gl_kczje from jxc_goodslist where "
                                "g_sn=? and ck_sn=? order by gl_kdrq desc,id desc limit 1"),
                 {goods, kWh});
}

// "average/stock cost" of a goods: g_pjjj and the warehouse's kc_cbj.
QString costs(const QString &goods)
{
    return fixedText(QStringLiteral("select g.g_pjjj,k.kc_cbj from jxc_goods g join jxc_kcsp k on "
                                "k.g_sn=g.g_sn and k.ck_sn=? where g.g_sn=?"),
                 {kWh, goods});
}

// "cost of goods sold/gross profit" of the goods' sales in the ledger.
QString salesProfit(const QString &goods)
{
    return fixedText(QStringLiteral("select sum(gl_zcb),sum(gl_lr) from jxc_goodslist where "
                                "gl_flag='xs' and g_sn=?"),
                 {goods});
}

QString costAt(const QString &goods, const QString &date)
{
    return QString::number(getCbjAtDate(goods, kWh, date), 'f', 2);
}

// A fresh account set where sales may take the stock below zero.
struct Books {
    Books() { setParameter(QStringLiteral("cs_xsjgts"), 1); }
    LedgerSet set;
    ScriptedPrompter prompter;  // yes to every question
};

// The figures `read` gives, as the postings left them and after a full
// recalculation, which changes nothing in the books; the invariants hold.
void holdsAfterRecalculation(const std::function<QStringList()> &read, const QStringList &expected)
{
    QCOMPARE(read(), expected);
    QVERIFY2(checkInvariants().isEmpty(), qPrintable(checkInvariants().join('\n')));
    // The goods average left aside: sales leave it, the tool brings it up
    // to date.
    const QStringList skip{QStringLiteral("jxc_goods.g_pjjj")};
    const auto books = snapshotBooks(skip);
    recalculateLedger(QStringLiteral("2000-01-01"), QStringLiteral("-1"));
    QCOMPARE(difference(books, snapshotBooks(skip)), QString());
    QCOMPARE(read(), expected);
}

} // namespace

class TestWalkStart : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // 4 sold at cost 5 before any stock, 10 bought at 5, 6 sold: the 10
    // units cost 50, the revenue is 80. Valued at nothing, the negative
    // stock made the purchase average 8.33 and the sales cost 69.98.
    void saleBeforeStock()
    {
        Books books;
        addGoods(QStringLiteral("N1"), QStringLiteral("新货"), 5);
        applyHistory({"XS 2024-03-01 : N1 4x8 cost=5"});
        // The stock row the sale made, and the cost a second sale is offered.
        QCOMPARE(costs("N1"), QString("5.00/5.00"));
        QCOMPARE(costAt("N1", "2024-03-01"), QString("5.00"));
        const auto beforePurchase = snapshotBooks({QStringLiteral("jxc_goods.g_scjj"), QStringLiteral("jxc_goods.ghs_sn"),
                                                   QStringLiteral("jxc_goods.g_cgpl"), QStringLiteral("jxc_goods.g_pjjj")});
        const TradeDoc purchase = parseDoc(QStringLiteral("CJ 2024-03-02 : N1 10x5"));
        auditTrade(purchase);
        QCOMPARE(fixedText("select gl_pjjj from jxc_goodslist where gl_flag='cj'"), QString("5.00"));
        {
            // Cancelling the purchase gives back the books as they were before it.
            Transaction t;
            ctx().gUnChkResult.clear();
            QVERIFY(cancelAuditByNumber(purchase.number));
            QCOMPARE(difference(beforePurchase,
                                snapshotBooks({QStringLiteral("jxc_goods.g_scjj"), QStringLiteral("jxc_goods.ghs_sn"),
                                               QStringLiteral("jxc_goods.g_cgpl"), QStringLiteral("jxc_goods.g_pjjj")})),
                     QString());
            t.rollback();
        }
        applyHistory({QStringLiteral("XS 2024-03-03 : N1 6x8 cost=%1").arg(costAt("N1", "2024-03-03"))});

        const auto read = [] { return QStringList{lastRunning("N1"), costs("N1"), salesProfit("N1")}; };
        holdsAfterRecalculation(read, {"0.00/5.00/0.00", "5.00/5.00", "50.00/30.00"});
        // The outbound cost sync finds every sale costed right.
        QCOMPARE(syncOutboundCost(QStringLiteral("2000-01-01"), QStringLiteral("-1")), 0);
        QCOMPARE(salesProfit("N1"), QString("50.00/30.00"));
    }

    // Sold from no stock at cost 0.15, then bought: the 10 left are worth
    // 1.50 at 0.15, not 3.00 at 0.30.
    void saleFromNoStockThenPurchase()
    {
        Books books;
        addGoods(QStringLiteral("S1"), QStringLiteral("螺丝"), 0.15);
        applyHistory({"XS 2024-03-01 : S1 10x0.5 cost=0.15", "CJ 2024-03-02 : S1 20x0.15"});
        holdsAfterRecalculation([] { return QStringList{lastRunning("S1"), costs("S1")}; },
                                {"10.00/0.15/1.50", "0.15/0.15"});
    }

    // A sale of no cost from no stock starts at 0: the start is the cost
    // booked, whatever the goods' average says.
    void saleBookedAtNoCostStartsAtZero()
    {
        Books books;
        addGoods(QStringLiteral("N1"), QStringLiteral("新货"), 5);
        applyHistory({"XS 2024-03-01 : N1 2x8 cost=0"});
        holdsAfterRecalculation([] { return QStringList{lastRunning("N1")}; }, {"-2.00/0.00/0.00"});
    }

    // Opening stock 10 at 300 today, a sale of 2, and a customer return of
    // 1 dated two days back, before the opening row, at the cost offered
    // for that date: 9 units that cost 2,700.00, and a later return is
    // offered 300.
    void backDatedReturnBeforeTheOpeningRow()
    {
        Books books;
        addGoods(QStringLiteral("N2"), QStringLiteral("新货二"), 0);
        const QDate today = QDate::currentDate();
        const QString d = today.toString(QStringLiteral("yyyy-MM-dd"));
        const QString back = today.addDays(-2).toString(QStringLiteral("yyyy-MM-dd"));
        QVERIFY(qcjzAdd(QStringLiteral("N2"), kWh, 10, 300).done);
        applyHistory({QStringLiteral("XS %1 : N2 2x400 cost=%2").arg(d, costAt("N2", d))});
        QCOMPARE(costAt("N2", back), QString("300.00"));
        applyHistory({QStringLiteral("XT %1 : N2 1x400 cost=%2").arg(back, costAt("N2", back))});
        QCOMPARE(fixedText("select gl_kc,gl_pjjj,gl_kczje from jxc_goodslist where gl_flag='xt'"),
                 QString("1.00/300.00/300.00"));
        holdsAfterRecalculation([&d] { return QStringList{lastRunning("N2"), costs("N2"), costAt("N2", d)}; },
                                {"9.00/300.00/2700.00", "300.00/300.00", "300.00"});
    }

    // A processing order issues 6 开关 (cost 8.00) and 2 铜线 (3.20) that
    // have no stock history: the material rows are valued at their costs,
    // and a purchase of 10 开关 at 8.00 leaves 4 units at 8.00, worth 32.00.
    void processingMaterialsWithoutStockHistory()
    {
        Books books;
        addGoods(QStringLiteral("M1"), QStringLiteral("开关"), 8);
        addGoods(QStringLiteral("M2"), QStringLiteral("铜线"), 3.2);
        addGoods(QStringLiteral("P1"), QStringLiteral("插座"), 0);
        auditProcessing(QStringLiteral("JG24030190001"), QStringLiteral("2024-03-01"), kWh, {"P1", 2, 30},
                        {{"M1", 6, 8, kWh}, {"M2", 2, 3.2, kWh}});
        const auto materials = [] {
            return QStringList{lastRunning("M1"), costs("M1"), lastRunning("M2"), costs("M2")};
        };
        holdsAfterRecalculation(materials, {"-6.00/8.00/-48.00", "8.00/8.00", "-2.00/3.20/-6.40", "3.20/3.20"});
        applyHistory({"CJ 2024-03-02 : M1 10x8"});
        holdsAfterRecalculation([] { return QStringList{lastRunning("M1"), costs("M1")}; },
                                {"4.00/8.00/32.00", "8.00/8.00"});
    }
};

JXC_TEST_CLASS(TestWalkStart)
#include "tst_walkstart.moc"
