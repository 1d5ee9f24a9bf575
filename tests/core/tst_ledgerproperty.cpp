// The books do not depend on the order of audits: the same documents
// audited in random date order leave the same running values, stock costs
// and partner balances as one full recalculation from the first row of every
// goods and warehouse, and every invariant of the books holds.
#include "testregistry.h"

#include "ledgerkit.h"

#include "core/context.h"
#include "core/ledger.h"
#include "core/partnerledger.h"
#include "core/prompt.h"

#include <QRandomGenerator>
#include <QTest>
#include <algorithm>
#include <functional>

using namespace jxc;
using namespace ledgerkit;

namespace {

// Both warehouses and partners are picked at random from these lists. The transfer documents rely
// on there being exactly two warehouses, and each partner code must exist as a supplier and as a
// customer, since one list serves purchases and sales.
const QStringList kGoods{"G1", "G2", "G3", "G4"};
const QStringList kWarehouses{"100001", "100002"};
const QStringList kPartners{"100002", "100003"};

// The upper bound is left out: money(r, 2, 9) draws whole cents from 2.00 to 8.99.
QString money(QRandomGenerator &r, int low, int high) { return QString::number(r.bounded(low * 100, high * 100) / 100.0); }

// A history in which every goods and warehouse starts with a receipt dated
// before everything else, followed by random trade and stock documents.
QList<std::function<void()>> randomDocuments(QRandomGenerator &r, int count)
{
    // Each document becomes a closure that writes to the books only when it is called. The random
    // draws are all made here, so shuffling the closures later changes the order of audits and not
    // the documents.
    QList<std::function<void()>> docs;
    for (const QString &w : kWarehouses) {
        QStringList lines;
        for (const QString &g : kGoods)
            lines << QStringLiteral("%1 %2x%3").arg(g).arg(r.bounded(5, 30)).arg(money(r, 2, 9));
        const QString spec = QStringLiteral("CJ 2024-01-01 wh=%1 : %2").arg(w, lines.join(QStringLiteral("; ")));
        docs << [spec] { auditTrade(parseDoc(spec)); };
    }
    for (int i = 0; i < count; ++i) {
        // Days 02 to 28, two digits wide, so no random document is dated before or on the day of
        // the opening receipts. After the shuffle such a receipt may still be audited last.
        const QString date = QStringLiteral("2024-01-%1").arg(r.bounded(2, 29), 2, 10, QLatin1Char('0'));
        const QString w = kWarehouses.at(r.bounded(kWarehouses.size()));
        const QString partner = kPartners.at(r.bounded(kPartners.size()));
        QStringList lines;
        // One to three lines of 0.5 to 9.5 pieces. Goods are drawn independently, so one document
        // may hold the same goods twice.
        const int n = r.bounded(1, 4);
        for (int k = 0; k < n; ++k)
            lines << QStringLiteral("%1 %2x%3 cost=%4")
                         .arg(kGoods.at(r.bounded(kGoods.size())))
                         .arg(r.bounded(1, 20) / 2.0)
                         .arg(money(r, 1, 30))
                         .arg(money(r, 1, 9));
        // Out of 100 draws about 25 are CJ, 25 XS, 8 CT, 7 XT, 15 transfers, 10 losses and 10
        // overflows.
        const int kind = r.bounded(100);
        const QString mode = QString::number(r.bounded(2));
        if (kind < 65) {
            const QString k = kind < 25 ? QStringLiteral("CJ") : kind < 50 ? QStringLiteral("XS")
                                                              : kind < 58 ? QStringLiteral("CT")
                                                                          : QStringLiteral("XT");
            QString spec = QStringLiteral("%1 %2 wh=%3 partner=%4 mode=%5 : %6")
                               .arg(k, date, w, partner, mode, lines.join(QStringLiteral("; ")));
            TradeDoc d = parseDoc(spec);
            // Pays a whole percentage from 0 to 100 of the amount due, so unpaid, partly paid and
            // fully paid documents occur.
            d.paid = d.payable * r.bounded(0, 101) / 100.0;
            docs << [d] { auditTradeId(d.kind, saveTrade(d)); };
        } else {
            const QString g = kGoods.at(r.bounded(kGoods.size()));
            const Move m{g, r.bounded(1, 8) / 2.0, r.bounded(100, 900) / 100.0};
            // The loop index keeps the numbers apart: i = 7 gives 00007, and as a transfer
            // DB00007.
            const QString number = QStringLiteral("%1%2").arg(i, 5, 10, QLatin1Char('0'));
            // The comparison serves as the index of the other warehouse: true (1) when w is the
            // first, false (0) when it is the second. Goods are thus not moved into the warehouse
            // they leave.
            if (kind < 80)
                docs << [=] { auditTransfer(QStringLiteral("DB") + number, date, w, kWarehouses.at(w == kWarehouses.first()), {m}); };
            else if (kind < 90)
                docs << [=] { postLoss(QStringLiteral("BS") + number, date, w, {m}); };
            else
                docs << [=] { postOverflow(QStringLiteral("BY") + number, date, w, {m}); };
        }
    }
    return docs;
}

// What a recalculation may change: running values, stock costs, balances.
QMap<QString, QStringList> runningState()
{
    // Each query has a fixed order, so two snapshots of one set can be compared row by row.
    QMap<QString, QStringList> s;
    s[QStringLiteral("ledger")] =
        dump(QStringLiteral("select id,gl_sqsl,gl_sqje,gl_kc,gl_pjjj,gl_kczje from jxc_goodslist order by id"));
    s[QStringLiteral("stock")] = dump(QStringLiteral("select g_sn,ck_sn,kc_sl,kc_cbj from jxc_kcsp order by g_sn,ck_sn"));
    s[QStringLiteral("goods")] = dump(QStringLiteral("select g_sn,g_kc from jxc_goods order by g_sn"));
    s[QStringLiteral("partners")] = dump(QStringLiteral("select id,k_ljje from jxc_ysyfk order by id"))
        + dump(QStringLiteral("select ghs_sn,ghs_lwje from jxc_ghsxx order by ghs_sn"))
        + dump(QStringLiteral("select kh_sn,kh_lwje from jxc_khxx order by kh_sn"));
    return s;
}

} // namespace

class TestLedgerProperty : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void randomAuditOrderEqualsFullRecalculation_data()
    {
        // Fixed seeds let a failing history be run again.
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<bool>("fixedCost");
        QTest::newRow("seed 1") << quint32(1) << false;
        QTest::newRow("seed 20240101") << quint32(20240101) << false;
        QTest::newRow("seed 77, fixed cost price") << quint32(77) << true;
    }
    void randomAuditOrderEqualsFullRecalculation()
    {
        QFETCH(quint32, seed);
        QFETCH(bool, fixedCost);
        LedgerSet set;
        // Code 100003 is added on both sides because a random purchase or sale may name it.
        addSupplier(QStringLiteral("100003"), QStringLiteral("远方供货商"));
        addCustomer(QStringLiteral("100003"), QStringLiteral("远方客户"));
        setParameter(QStringLiteral("cs_cs009"), fixedCost ? 1 : 0);
        ScriptedPrompter prompter;  // yes to every shortage question

        // One generator draws the documents and then their order, so the seed settles both.
        QRandomGenerator r(seed);
        QList<std::function<void()>> docs = randomDocuments(r, 80);
        std::shuffle(docs.begin(), docs.end(), r);
        for (const auto &audit : docs)
            audit();
        // Keeps the comparison from passing on books that are nearly empty.
        QVERIFY(number(QStringLiteral("select count(*) from jxc_goodslist")) > 100);

        // Taken before the recalculation, which overwrites these values in place.
        const auto audited = runningState();
        recalcAllGoodslist();
        // The start date lies before the first document, so the balances are worked out anew over
        // the whole history.
        for (const QString &kind : {kPartnerSupplier, kPartnerCustomer})
            for (const QString &p : kPartners)
                recalcYsyfkLjje(p, kind, QStringLiteral("2000-01-01"));
        // An empty text means that no value differs.
        QCOMPARE(difference(runningState(), audited), QString());

        // Two states could agree and both be wrong, so the books are also checked by themselves.
        // At most ten broken rules are printed.
        const QStringList broken = checkInvariants();
        QVERIFY2(broken.isEmpty(), qPrintable(broken.mid(0, 10).join('\n')));
    }
};

JXC_TEST_CLASS(TestLedgerProperty)
#include "tst_ledgerproperty.moc"
