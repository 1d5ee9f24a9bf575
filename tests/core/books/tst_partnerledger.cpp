// The partner ledger: running balances per partner in (date, id) order, the
// balance at a date, the current balance and the settlement-mode items.
#include "testregistry.h"

#include "ledgerkit.h"

#include "core/books/partnerledger.h"

#include <QTest>

using namespace jxc;
using namespace ledgerkit;

namespace {

// The number is built from the date alone, so rows of one date share it and only the returned id
// tells them apart. The -1 is a balance that none of the rebuilds here produces, so a row that
// still reads -1 was not reached.
qint64 addRow(const QString &kind, const QString &partner, const QString &date, double qc, double yf, double sf,
              double yh = 0)
{
    PartnerLedgerRow r;
    r.djh = QStringLiteral("T") + date;
    r.date = date;
    r.kind = kind;
    r.partner = partner;
    r.qcje = qc;
    r.yfje = yf;
    r.sfje = sf;
    r.yhje = yh;
    r.ljje = -1;  // until rebuilt
    return insertYsyfkRow(r);
}

// Gives the stored balance as text, so the comparisons also catch stray digits, not just a wrong
// amount.
QString balance(qint64 id) { return value(QStringLiteral("select k_ljje from jxc_ysyfk where id=?"), {id}); }

// Supplier and customer deliberately have the same code: rows and partner records can then be told
// apart only by the kind.
const QString kSupplier = QStringLiteral("100002");
const QString kCustomer = QStringLiteral("100002");

} // namespace

// Q_OBJECT in a .cpp file needs the moc include at the end of the file; without it the slots have
// no meta-object to run from.
class TestPartnerLedger : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rebuildFromADate()
    {
        LedgerSet set;
        const qint64 opening = addRow(kPartnerSupplier, kSupplier, QStringLiteral("2024-01-01"), 100, 0, 0);
        const qint64 receipt = addRow(kPartnerSupplier, kSupplier, QStringLiteral("2024-02-01"), 0, 500, 200);
        // The start date is itself part of the rebuild. The opening row gives 100, the receipt 100
        // + 500 - 200 = 400, and that last balance is also written to the supplier record.
        recalcYsyfkLjje(kSupplier, kPartnerSupplier, QStringLiteral("2024-01-01"));
        QCOMPARE(balance(opening), QString("100"));
        QCOMPARE(balance(receipt), QString("400"));
        QCOMPARE(value(QStringLiteral("select ghs_lwje from jxc_ghsxx where ghs_sn=?"), {kSupplier}), QString("400"));

        // A row inserted later with an earlier date; the rebuild from its date
        // starts from the stored balance before it and leaves earlier rows alone.
        const qint64 late = addRow(kPartnerSupplier, kSupplier, QStringLiteral("2024-01-15"), 0, 50, 0);
        // 777 cannot come from the row's own amounts, so it shows where the rebuild gets its
        // start: 777 + 50 = 827, then 827 + 500 - 200 = 1127. Recomputing the opening row would
        // give 100, 150 and 450.
        db::execSql(QStringLiteral("update jxc_ysyfk set k_ljje=777 where id=?"), {opening});
        recalcYsyfkLjje(kSupplier, kPartnerSupplier, QStringLiteral("2024-01-15"));
        QCOMPARE(balance(opening), QString("777"));
        QCOMPARE(balance(late), QString("827"));
        QCOMPARE(balance(receipt), QString("1127"));
    }

    // Same-date rows go in id order; a discount is recorded, not counted;
    // other partners and the other kind are not touched.
    void balanceRule()
    {
        LedgerSet set;
        // 300 - 100 = 200; counting the discount of 50 would give 150. The next row has the same
        // date and a higher id, so it continues from there: 200 - 250 = -50.
        const qint64 a = addRow(kPartnerCustomer, kCustomer, QStringLiteral("2024-02-01"), 0, 300, 100, 50);
        const qint64 b = addRow(kPartnerCustomer, kCustomer, QStringLiteral("2024-02-01"), 0, 0, 250);
        const qint64 sameCodeSupplier = addRow(kPartnerSupplier, kCustomer, QStringLiteral("2024-01-01"), 0, 999, 0);
        const qint64 otherCustomer = addRow(kPartnerCustomer, QStringLiteral("100001"), QStringLiteral("2024-01-01"), 0, 5, 0);
        // The start date lies before every row, so the two rows still at -1 below were left out
        // because of their kind or partner, not their date.
        recalcYsyfkLjje(kCustomer, kPartnerCustomer, QStringLiteral("2000-01-01"));
        QCOMPARE(balance(a), QString("200"));
        QCOMPARE(balance(b), QString("-50"));
        QCOMPARE(balance(sameCodeSupplier), QString("-1"));
        QCOMPARE(balance(otherCustomer), QString("-1"));
        QCOMPARE(value(QStringLiteral("select kh_lwje from jxc_khxx where kh_sn=?"), {kCustomer}), QString("-50"));
        QCOMPARE(value(QStringLiteral("select ghs_lwje from jxc_ghsxx where ghs_sn=?"), {kCustomer}), QString("0"));
    }

    // Balances are stored as their number text and carried on as stored, so
    // rebuilding from any date gives the same values.
    void rebuildFromALaterDateGivesTheSameBalances()
    {
        LedgerSet set;
        QList<qint64> ids;
        const double amounts[] = {0.1, 0.2, 0.7, 1.1, 2.3};
        // The balances run 0.05, 0.2, 0.85, 1.9, 4.15. These fractions have no exact binary form,
        // so sums carried on unrounded could drift from the stored text.
        for (int i = 0; i < 5; ++i)
            ids << addRow(kPartnerSupplier, kSupplier, QStringLiteral("2024-01-0%1").arg(i + 1), 0, amounts[i], 0.05);
        recalcYsyfkLjje(kSupplier, kPartnerSupplier, QStringLiteral("2024-01-01"));
        const QStringList first = dump(QStringLiteral("select k_ljje from jxc_ysyfk order by id"));
        QCOMPARE(balance(ids.at(1)), QString("0.2"));
        // This run starts from the stored 0.2 of the second row, and the whole list must still
        // match the full rebuild.
        recalcYsyfkLjje(kSupplier, kPartnerSupplier, QStringLiteral("2024-01-03"));
        QCOMPARE(dump(QStringLiteral("select k_ljje from jxc_ysyfk order by id")), first);
        QVERIFY2(checkInvariants().isEmpty(), qPrintable(checkInvariants().join('\n')));
    }

    // After the partner's last row: nothing rewritten, the last balance copied.
    // A kind that is neither customer nor supplier updates no partner record.
    void rebuildAfterTheLastRowAndUnknownKind()
    {
        LedgerSet set;
        const qint64 row = addRow(kPartnerSupplier, kSupplier, QStringLiteral("2024-01-01"), 0, 40, 0);
        recalcYsyfkLjje(kSupplier, kPartnerSupplier, QStringLiteral("2024-01-01"));
        // Clearing the supplier's balance makes the 40 below proof that it was copied again. The
        // changed opening amount would turn the row into 1040 if the rebuild recalculated it.
        db::execSql(QStringLiteral("update jxc_ghsxx set ghs_lwje=0"));
        db::execSql(QStringLiteral("update jxc_ysyfk set k_qcje=1000 where id=?"), {row});
        recalcYsyfkLjje(kSupplier, kPartnerSupplier, QStringLiteral("2024-06-01"));
        QCOMPARE(balance(row), QString("40"));
        QCOMPARE(value(QStringLiteral("select ghs_lwje from jxc_ghsxx where ghs_sn=?"), {kSupplier}), QString("40"));

        // Same partner and date as the row above, so only the kind separates them: the balance
        // starts from 0 and gives 7, not 47.
        const qint64 odd = addRow(QStringLiteral("zz"), kSupplier, QStringLiteral("2024-01-01"), 0, 7, 0);
        recalcYsyfkLjje(kSupplier, QStringLiteral("zz"), QStringLiteral("2024-01-01"));
        QCOMPARE(balance(odd), QString("7"));
        QCOMPARE(value(QStringLiteral("select ghs_lwje from jxc_ghsxx where ghs_sn=?"), {kSupplier}), QString("40"));
    }

    // The rows built in the test have balances 100, 200, 180 and 1180. With a row id, that row
    // itself is left out, hence 200 instead of 180; the date still limits the result, hence 100
    // for the earlier date.
    void balanceAtDate_data()
    {
        QTest::addColumn<QString>("rowId");  // "last" for the id of the last row of 2024-02-01
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("balance");
        QTest::newRow("row id 0: last row of the date") << "0" << "2024-02-01" << "180";
        QTest::newRow("empty row id counts as 0") << "" << "2024-02-01" << "180";
        QTest::newRow("before every row") << "0" << "2023-12-31" << "0";
        QTest::newRow("a row id: only older rows") << "last" << "2024-02-01" << "200";
        QTest::newRow("a row id and an earlier date") << "last" << "2024-01-01" << "100";
    }
    void balanceAtDate()
    {
        QFETCH(QString, rowId);
        QFETCH(QString, date);
        // This local variable hides the balance() helper, which cannot be called by its plain name
        // in this method.
        QFETCH(QString, balance);
        LedgerSet set;
        addRow(kPartnerSupplier, kSupplier, QStringLiteral("2024-01-01"), 100, 0, 0);
        addRow(kPartnerSupplier, kSupplier, QStringLiteral("2024-02-01"), 0, 100, 0);
        const qint64 last = addRow(kPartnerSupplier, kSupplier, QStringLiteral("2024-02-01"), 0, 0, 20);
        addRow(kPartnerSupplier, kSupplier, QStringLiteral("2024-03-01"), 0, 1000, 0);
        recalcYsyfkLjje(kSupplier, kPartnerSupplier, QStringLiteral("2024-01-01"));
        // The id exists only after the insert, so the data rows use a word that is replaced here.
        if (rowId == QLatin1String("last"))
            rowId = QString::number(last);
        QCOMPARE(getLjjeAtDate(kSupplier, kPartnerSupplier, rowId, date), balance);
    }

    void currentBalance()
    {
        LedgerSet set;
        // A partner without rows has the balance 0, not an empty text.
        QCOMPARE(getCurrentLjje(kCustomer, kPartnerCustomer), QString("0"));
        addRow(kPartnerCustomer, kCustomer, QStringLiteral("2024-01-01"), 0, 12.3, 0);
        recalcYsyfkLjje(kCustomer, kPartnerCustomer, QStringLiteral("2024-01-01"));
        QCOMPARE(getCurrentLjje(kCustomer, kPartnerCustomer), QString("12.3"));
        addRow(kPartnerCustomer, kCustomer, QStringLiteral("2023-01-01"), 0, 99, 0);  // earlier: not the current one
        addRow(kPartnerCustomer, kCustomer, QStringLiteral("2024-01-02"), 0, 0.0056, 0);
        // The rebuild must start at the newly added earliest row. The balances become 99, 111.3
        // and 111.3056, and the current one is returned with two decimals as 111.31.
        recalcYsyfkLjje(kCustomer, kPartnerCustomer, QStringLiteral("2023-01-01"));
        QCOMPARE(getCurrentLjje(kCustomer, kPartnerCustomer), QString("111.31"));
    }

    void settlementModes_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("purchase") << "cg" << QStringList{"按实付款结算", "余款记入应付帐"};
        QTest::newRow("sales") << "xs" << QStringList{"按实付款结算", "余款记入应收帐"};
        // A kind that is neither purchase nor sales gets no choice of leaving the rest on account.
        QTest::newRow("other") << "kc" << QStringList{"按实付款结算"};
    }
    void settlementModes()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, texts);
        const ComboItems items = fillJsfsCombo(kind);
        // Comparing the whole list first also protects the first() below: a failed comparison
        // leaves the method, and no expected list is empty.
        QCOMPARE(comboTexts(items), texts);
        QCOMPARE(items.first().code, QString("1"));
        if (items.size() > 1)
            QCOMPARE(items.at(1).code, QString("2"));
    }
};

JXC_TEST_CLASS(TestPartnerLedger)
#include "tst_partnerledger.moc"
