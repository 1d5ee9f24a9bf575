// The ledger tools: the check list, the recalculation from a date and in one
// warehouse, the stock sync in both directions, each in one transaction, on
// books made by the postings (returns, a negative count difference, a zero
// crossing, a settlement) and on books damaged on purpose.
#include "testregistry.h"

#include "fixturefailure.h"

#include "kcbooks.h"
#include "ledgertotalskit.h"

#include "core/base/context.h"
#include "core/base/formats.h"
#include "core/books/ledger.h"
#include "core/db/db.h"
#include "core/db/progress.h"
#include "core/sets/settlement.h"
#include "stock/ledgertools.h"

#include <QTest>

using namespace jxc;
using namespace jxc::stock;
using namespace kcbooks;

namespace {

QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

QStringList listed(const QString &ck = QStringLiteral("-1"), const QString &key = QString())
{
    QStringList out;
    for (const CheckRow &r : checkRows(buildCheckList(ck, key)))
        out << r.gSn + QLatin1Char('/') + r.ckSn;
    return out;
}

// Running values, stock costs, goods totals and sold quantities put wrong.
void damageBooks()
{
    db::execSql("update jxc_goodslist set gl_kc=gl_kc+7,gl_pjjj=gl_pjjj*2,gl_kczje=99,gl_sqsl=1,gl_sqje=2 "
                "where g_sn in ('G1','G3') and gl_kdrq>='2024-01-06'");
    db::execSql("update jxc_kcsp set kc_cbj=123 where g_sn='G2'");
    db::execSql("update jxc_kcsp set kc_xssl=kc_xssl+40 where g_sn='G1' and ck_sn='100001'");
    db::execSql("update jxc_goods set g_kc=555 where g_sn in ('G1','J1')");
    db::execSql("insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj,kc_xssl) values ('G3','100002',40,1,0)");
}

// Goods whose g_pjjj is not the stock-weighted average of their warehouses.
QStringList staleAverages()
{
    QStringList out;
    for (const QString &row : dump("select g.g_sn from jxc_goods g where (select round(sum(kc_sl),6) from jxc_kcsp k "
                                   "where k.g_sn=g.g_sn)<>0 and g.g_pjjj<>(select abs(round(sum(kc_cbj*kc_sl)/"
                                   "sum(kc_sl)+0.000000001,2)) from jxc_kcsp k where k.g_sn=g.g_sn) order by g.g_sn"))
        out << row.section('=', 1);
    return out;
}

// The books as the tool leaves them: losses and overflows leave g_pjjj as
// it was, so the first run brings the goods average up to date.
void freshen() { recalculateLedger("2000-01-01", "-1"); }

void addFailureTrigger(const QString &table, const QString &column)
{
    jxctest::failWrites(QStringLiteral("stock_test_fail"), QStringLiteral("before update of %2 on %1").arg(table, column),
                        QStringLiteral("写入失败"));
}

} // namespace

class TestLedgerTools : public QObject {
    Q_OBJECT
    std::unique_ptr<LedgerSet> m_set;

private Q_SLOTS:
    void init()
    {
        m_set = stockBooks();
        const QStringList bad = checkInvariants();
        QVERIFY2(bad.isEmpty(), qPrintable(bad.join('\n')));
    }
    void cleanup() { m_set.reset(); }

    // The kinds no document writes walk by the same table as the postings.
    void remainingKindsWalkByTheTable_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<double>("q");
        QTest::addColumn<double>("kc");
        QTest::addColumn<double>("pjjj");
        // Start: 10 at 5 (value 50); the row moves q at price 8.
        QTest::newRow("kb revalues") << "kb" << 5.0 << 15.0 << 6.0;
        QTest::newRow("ws revalues") << "ws" << 5.0 << 15.0 << 6.0;
        QTest::newRow("bh in revalues") << "bh" << 5.0 << 15.0 << 6.0;
        QTest::newRow("bh out keeps") << "bh" << -5.0 << 5.0 << 5.0;
        QTest::newRow("cf in revalues") << "cf" << 5.0 << 15.0 << 6.0;
        QTest::newRow("wp incoming") << "wp" << -4.0 << 6.0 << 5.0;
        QTest::newRow("wt incoming") << "wt" << 2.0 << 12.0 << 5.0;
        QTest::newRow("hh incoming") << "hh" << 3.0 << 13.0 << 5.0;
        QTest::newRow("dh outgoing") << "dh" << 4.0 << 6.0 << 5.0;
        QTest::newRow("jh outgoing") << "jh" << 4.0 << 6.0 << 5.0;
        QTest::newRow("unknown kind") << "zz" << 4.0 << 10.0 << 5.0;
    }
    void remainingKindsWalkByTheTable()
    {
        QFETCH(QString, flag);
        QFETCH(double, q);
        QFETCH(double, kc);
        QFETCH(double, pjjj);
        const LedgerState s = ledgerStep({10, 5, 50}, flag, q, q * 8, 8, CostParams::fromContext());
        QCOMPARE(s.quantity, kc);
        QCOMPARE(s.average, pjjj);
    }

    // On books the postings made, a run from any date, for one warehouse or
    // all, changes nothing.
    void correctBooksStayAsTheyAre_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("ck");
        QTest::newRow("all, from the start") << "2000-01-01" << "-1";
        QTest::newRow("all, mid-history") << "2024-01-07" << "-1";
        QTest::newRow("main, the return's day") << "2024-01-06" << "100001";
        QTest::newRow("second, zero crossing") << "2024-01-08" << "100002";
        QTest::newRow("shop") << "2024-01-05" << "100003";
        QTest::newRow("after every row") << "2099-01-01" << "-1";
    }
    void correctBooksStayAsTheyAre()
    {
        QFETCH(QString, from);
        QFETCH(QString, ck);
        QVERIFY(listed().isEmpty());
        // The loss and the overflow of G3 changed its stock in two warehouses
        // and left g_pjjj as it was.
        QCOMPARE(staleAverages(), QStringList{"G3"});
        const auto before = wholeBooks(true);
        recalculateLedger(from, ck);
        QCOMPARE(difference(before, wholeBooks(true)), QString());
        // G3 is stocked in every warehouse, so every run takes it up.
        QCOMPARE(staleAverages(), QStringList{});
        // A second run changes nothing at all.
        const auto once = wholeBooks();
        recalculateLedger(from, ck);
        QCOMPARE(difference(once, wholeBooks()), QString());
    }

    // A goods sold into negative stock in a warehouse where it had no row,
    // then received there: each run finds the books as the last one left
    // them (the start of the warehouse's walk does not follow g_pjjj, which
    // every run rewrites).
    void repeatedRunsChangeNothing()
    {
        addGoods(QStringLiteral("N1"), QStringLiteral("新货"), 4);
        applyHistory({"XS 2024-02-01 wh=100003 : N1 1x9 cost=4", "CJ 2024-02-02 wh=100003 : N1 5x6"});
        QCOMPARE(value("select gl_pjjj from jxc_goodslist where g_sn='N1' and gl_flag='cj'"), QString("6.5"));
        freshen();
        const auto once = wholeBooks();
        for (int run = 0; run < 3; ++run) {
            recalculateLedger("2000-01-01", "-1");
            QCOMPARE(difference(once, wholeBooks()), QString());
        }
        QCOMPARE(value("select gl_pjjj from jxc_goodslist where g_sn='N1' and gl_flag='cj'"), QString("6.5"));
    }

    // From 10 at 5, a return of 2 at 6 leaves 8 at 4.75 worth 38, as the
    // posting left it; a purchase of 10 at 6 into a warehouse where the goods
    // was first sold (-5, its walk starting at the sale's cost price 3, not
    // at g_pjjj) gives 5 at 9, as the posting left it.
    void returnsAndNegativeStockValuedAsThePostings()
    {
        auto row = [](const QString &djh) {
            return rowText("select gl_kc,gl_pjjj,gl_kczje from jxc_goodslist where gl_djh=?", {djh});
        };
        const QString ct = value("select gl_djh from jxc_goodslist where gl_flag='ct'");
        QCOMPARE(row(ct), QString("8.0/4.75/38.0"));
        applyHistory({"XS 2024-02-01 wh=100003 : G4 5x4 cost=3", "CJ 2024-02-02 wh=100003 : G4 10x6"});
        const QString cj =
            QStringLiteral("select gl_kc,gl_pjjj,gl_kczje from jxc_goodslist where g_sn='G4' and gl_flag='cj'");
        QCOMPARE(rowText(cj), QString("5.0/9.0/45.0"));
        db::execSql("update jxc_goods set g_pjjj=3 where g_sn='G4'");
        recalculateLedger("2000-01-01", "-1");
        QCOMPARE(row(ct), QString("8.0/4.75/38.0"));
        QCOMPARE(rowText(cj), QString("5.0/9.0/45.0"));
    }

    // Books damaged on purpose are put back to what the postings gave.
    void damagedBooksAreRepaired()
    {
        freshen();
        const auto good = wholeBooks();
        damageBooks();
        // The ledger's kept totals written around the program, their row
        // counts intact.
        db::execSql("update jxc_glhz set hz_zje=hz_zje+1,hz_azcb=0 where g_sn in ('G1','G2')");
        QVERIFY(!jxctest::keptTotalsBehind(db::conn()).isEmpty());
        QVERIFY(!listed().isEmpty());
        recalculateLedger("2000-01-01", "-1");
        QCOMPARE(jxctest::keptTotalsBehind(db::conn()), QString());
        QCOMPARE(difference(good, wholeBooks()), QString());
        QVERIFY(listed().isEmpty());
        QVERIFY(checkInvariants().isEmpty());
    }

    // Of duplicate stock rows the first one written stays.
    void duplicateStockRowsKeepTheFirst()
    {
        const QString first = value("select id from jxc_kcsp where g_sn='G3' and ck_sn='100002'");
        db::execSql("insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj,kc_xssl) values ('G3','100002',40,1,0)");
        db::execSql("insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj,kc_xssl) values ('G3','100001',40,1,0)");
        recalculateLedger("2024-01-20", "100002");
        QCOMPARE(value("select group_concat(id) from jxc_kcsp where g_sn='G3' and ck_sn='100002'"), first);
        // Another warehouse's duplicate is not this run's business.
        QCOMPARE(value("select count(*) from jxc_kcsp where g_sn='G3' and ck_sn='100001'"), QString("2"));
    }

    // One warehouse: only its rows are walked.
    void oneWarehouseOnly()
    {
        freshen();
        const auto good = wholeBooks();
        db::execSql("update jxc_goodslist set gl_kczje=1 where g_sn='G3'");
        recalculateLedger("2000-01-01", "100002");
        QCOMPARE(value("select count(*) from jxc_goodslist where g_sn='G3' and gl_kczje=1"), QString("3"));
        QCOMPARE(value("select count(*) from jxc_goodslist where g_sn='G3' and ck_sn='100002' and gl_kczje=1"), QString("0"));
        recalculateLedger("2000-01-01", "-1");
        QCOMPARE(difference(good, wholeBooks()), QString());
    }

    // A start date after every row of a pair leaves its rows and sets kc_cbj
    // to the last earlier average.
    void startAfterEveryRowSetsTheLastAverage()
    {
        const auto ledger = dump("select * from jxc_goodslist order by id");
        db::execSql("update jxc_kcsp set kc_cbj=77 where g_sn='G3' and ck_sn='100001'");
        recalculateLedger("2099-01-01", "100001");
        QCOMPARE(dump("select * from jxc_goodslist order by id"), ledger);
        QCOMPARE(number("select kc_cbj from jxc_kcsp where g_sn='G3' and ck_sn='100001'"), 2.0);
    }

    // The designed clean-up of old carried rows leaves the sync's rows.
    void syncRowsSurviveTheRecalculation()
    {
        freshen();
        // Three found on the shelf without a document.
        db::execSql("update jxc_kcsp set kc_sl=kc_sl+3 where g_sn='G1' and ck_sn='100001'");
        db::execSql("update jxc_goods set g_kc=g_kc+3 where g_sn='G1'");
        syncStock(SyncDirection::StockToLedger, checkRows(buildCheckList("-1", QString())), today());
        const auto synced = wholeBooks();
        recalculateLedger("2000-01-01", "-1");
        QCOMPARE(difference(synced, wholeBooks()), QString());
        QCOMPARE(value("select count(*) from jxc_goodslist where ghs_name='同步' and gl_flag='qc'"), QString("1"));
    }

    // Books after a settlement: the carried rows are read like any other;
    // a pair carried over keeps its sold quantity.
    void booksAfterASettlement_data()
    {
        QTest::addColumn<QString>("from");
        QTest::newRow("from the start") << "2000-01-01";
        QTest::newRow("from the settlement day") << "2024-01-09";
        QTest::newRow("after it") << "2024-01-12";
    }
    void booksAfterASettlement()
    {
        QFETCH(QString, from);
        freshen();
        settleBooks("2024-01-09", "2024-07-01");
        const auto settled = wholeBooks();
        recalculateLedger(from, "-1");
        QCOMPARE(difference(settled, wholeBooks()), QString());
        QVERIFY(listed().isEmpty());
    }

    // The check list compares at the quantity decimals and honours the
    // warehouse and the key; a stock row without ledger rows is not listed.
    void checkList()
    {
        db::execSql("update jxc_kcsp set kc_sl=kc_sl+0.000000001 where g_sn='G1' and ck_sn='100001'");
        db::execSql("update jxc_kcsp set kc_sl=kc_sl+1 where g_sn='G3'");
        db::execSql("insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj,kc_xssl) values ('G4','100002',3,1,0)");
        QCOMPARE(listed(), QStringList({"G3/100001", "G3/100002", "G3/100003"}));
        QCOMPARE(listed("100002"), QStringList({"G3/100002"}));
        QCOMPARE(listed("-1", "门市"), QStringList({"G3/100003"}));
        QCOMPARE(listed("-1", "G1"), QStringList());
        // The work rows are the operator's own and replaced at each run.
        QCOMPARE(value("select count(*) from jxc_jxchz where a_name='admin' and hz_kc is not null"),
                 value("select count(*) from (select distinct g_sn,ck_sn from jxc_goodslist)"));
    }

    // Both directions: nothing is listed afterwards and a recalculation then
    // changes nothing.
    void syncBothDirections_data()
    {
        QTest::addColumn<int>("direction");
        QTest::newRow("ledger to stock") << 0;
        QTest::newRow("stock to ledger") << 1;
    }
    void syncBothDirections()
    {
        QFETCH(int, direction);
        freshen();
        // Stock changed without a document.
        db::execSql("update jxc_kcsp set kc_sl=kc_sl+3 where g_sn='G1' and ck_sn='100001'");
        db::execSql("update jxc_kcsp set kc_sl=kc_sl-2.5 where g_sn='G2' and ck_sn='100002'");
        db::execSql("update jxc_goods set g_kc=g_kc+3 where g_sn='G1'");
        db::execSql("update jxc_goods set g_kc=g_kc-2.5 where g_sn='G2'");
        const double g1Ledger = number("select gl_kc from jxc_goodslist where g_sn='G1' and ck_sn='100001' "
                                       "order by gl_kdrq desc,id desc limit 1");
        QCOMPARE(listed().size(), 2);
        syncStock(direction == 0 ? SyncDirection::LedgerToStock : SyncDirection::StockToLedger,
                  checkRows(buildCheckList("-1", QString())), today());
        QVERIFY(listed().isEmpty());
        if (direction == 0) {
            QCOMPARE(number("select kc_sl from jxc_kcsp where g_sn='G1' and ck_sn='100001'"), g1Ledger);
            QCOMPARE(number("select g_kc from jxc_goods where g_sn='G1'"),
                     number("select sum(kc_sl) from jxc_kcsp where g_sn='G1'"));
        } else {
            QCOMPARE(dump("select gl_flag,gl_djh,g_sn,ck_sn,gl_sl,gl_dj,ghs_name,gl_note,gl_kdrq from jxc_goodslist "
                          "where ghs_name='同步' order by id"),
                     QStringList({QString("gl_flag=qc;gl_djh=;g_sn=G1;ck_sn=100001;gl_sl=3;gl_dj=4.75;ghs_name=同步;"
                                          "gl_note=库存同步;gl_kdrq=%1").arg(today()),
                                  QString("gl_flag=qc;gl_djh=;g_sn=G2;ck_sn=100002;gl_sl=-2.5;gl_dj=9;ghs_name=同步;"
                                          "gl_note=库存同步;gl_kdrq=%1").arg(today())}));
        }
        QVERIFY2(checkInvariants().isEmpty(), qPrintable(checkInvariants().join('\n')));
        const auto synced = wholeBooks();
        recalculateLedger("2000-01-01", "-1");
        QCOMPARE(difference(synced, wholeBooks()), QString());
    }

    // A statement that fails half-way leaves the books byte-identical.
    void failureLeavesTheBooksAsTheyWere_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::newRow("recalculation") << "recalc";
        QTest::newRow("sync to stock") << "sync0";
        QTest::newRow("sync to ledger") << "sync1";
    }
    void failureLeavesTheBooksAsTheyWere()
    {
        QFETCH(QString, tool);
        damageBooks();
        const QList<CheckRow> rows = checkRows(buildCheckList("-1", QString()));
        if (tool == "recalc")
            addFailureTrigger("jxc_goods", "g_kc");     // after the ledger and stock costs
        else if (tool == "sync0")
            addFailureTrigger("jxc_goods", "g_kc");     // after the stock rows
        else
            addFailureTrigger("jxc_kcsp", "kc_cbj");    // after the opening rows
        const auto before = wholeBooks();
        bool thrown = false;
        try {
            if (tool == "recalc")
                recalculateLedger("2000-01-01", "-1");
            else
                syncStock(tool == "sync0" ? SyncDirection::LedgerToStock : SyncDirection::StockToLedger, rows, today());
        } catch (const DbError &e) {
            thrown = e.driverText().contains("写入失败");
        }
        QVERIFY(thrown);
        QCOMPARE(difference(before, wholeBooks()), QString());
        QCOMPARE(Transaction::depth(db::conn()), 0);
    }

    // Each tool reports its steps up to its total; cancelled at its first
    // step it leaves the books exactly as they were, and run again in full
    // it repairs them as before.
    void progressAndCancel_data()
    {
        QTest::addColumn<QString>("tool");
        QTest::newRow("recalculation") << "recalc";
        QTest::newRow("sync to stock") << "sync0";
        QTest::newRow("sync to ledger") << "sync1";
    }
    void progressAndCancel()
    {
        QFETCH(QString, tool);
        damageBooks();
        const QList<CheckRow> rows = checkRows(buildCheckList("-1", QString()));
        QVERIFY(rows.size() > 1);
        const QString label = tool == "recalc" ? kRecalcProgressText : kStockSyncProgressText;
        auto run = [&]() {
            if (tool == "recalc")
                recalculateLedger("2000-01-01", "-1");
            else
                syncStock(tool == "sync0" ? SyncDirection::LedgerToStock : SyncDirection::StockToLedger, rows, today());
        };
        const auto ledgerRows = qint64(number("select count(*) from jxc_goodslist where g_sn<>'00000000'"));
        const auto before = wholeBooks();
        ScriptedProgress progress;
        progress.cancelAt(1, label);
        QVERIFY_THROWS_EXCEPTION(OperationCancelled, run());
        QCOMPARE(difference(before, wholeBooks()), QString());
        QCOMPARE(Transaction::depth(db::conn()), 0);
        QCOMPARE(progress.records().size(), 1);
        QVERIFY(progress.records().last().ended);

        run();
        const ScriptedProgress::Record &r = progress.records().last();
        QCOMPARE(r.label, label);
        QVERIFY(r.total > 1);
        QCOMPARE(r.lastDone, r.total);
        QVERIFY(r.ended);
        if (tool == "recalc") {
            QCOMPARE(r.total, ledgerRows + 1);
            const QStringList bad = checkInvariants();
            QVERIFY2(bad.isEmpty(), qPrintable(bad.join('\n')));
        } else {
            QCOMPARE(r.total, qint64(rows.size()));
            QVERIFY(difference(before, wholeBooks()) != QString());
        }
    }
};

JXC_TEST_CLASS(TestLedgerTools)

#include "tst_ledgertools.moc"
