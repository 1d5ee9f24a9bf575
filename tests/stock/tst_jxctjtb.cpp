// The outbound cost-price sync: ledger rows and document lines re-priced by
// kind, rows before the start, at the cost already or in another warehouse
// left alone, the cost of each row as the ledger gives it at its date, one
// transaction, and the dialog telling its opener whether it ran.
#include "testregistry.h"

#include "fixturefailure.h"

#include "kcbooks.h"
#include "guikit.h"

#include "core/books/cancel.h"
#include "core/base/context.h"
#include "core/db/db.h"
#include "core/db/progress.h"
#include "core/books/ledger.h"
#include "core/books/ledgerbook.h"
#include "core/base/prompt.h"
#include "stock/jxctjtb.h"
#include "stock/ledgertools.h"
#include "ui/codecombo.h"
#include "ui/dateedit.h"

#include <QTest>

using namespace jxc;
using namespace jxc::stock;
using namespace kcbooks;
using namespace guikit;

namespace {

struct Out {
    QString flag;
    QString djh;
    QString date;
    QString ck = QStringLiteral("100001");
    double sl = 0;
    double dj = 0;
    double zje = 0;
    std::optional<double> cbj;
    std::optional<double> zcb;
    double lr = 0;
};

Out out(const QString &flag, const QString &djh, const QString &date, double sl = 0, double dj = 0, double zje = 0)
{
    Out o;
    o.flag = flag;
    o.djh = djh;
    o.date = date;
    o.sl = sl;
    o.dj = dj;
    o.zje = zje;
    return o;
}

qint64 postOut(const Out &o)
{
    Transaction t;
    LedgerBook book;
    LedgerRowInput r;
    r.flag = o.flag;
    r.djh = o.djh;
    r.kdrq = o.date;
    r.gSn = QStringLiteral("G1");
    r.ckSn = o.ck;
    r.dj = o.dj;
    r.sl = o.sl;
    r.zje = o.zje;
    r.cbj = o.cbj;
    r.zcb = o.zcb;
    r.lr = o.lr;
    r.aName = ctx().gAdminName;
    const qint64 id = book.insertRow(r);
    book.recalcRow(id, RecalcMode::IncludeRow);
    book.finish();
    t.commit();
    return id;
}

QString row(qint64 id)
{
    return rowText("select gl_dj,gl_zje,gl_cbj,gl_zcb,gl_lr from jxc_goodslist where id=?", {id});
}

} // namespace

class TestOutboundCostSync : public QObject {
    Q_OBJECT
    std::unique_ptr<LedgerSet> m_set;

private Q_SLOTS:
    void init()
    {
        m_set = std::make_unique<LedgerSet>();
        // G1: 10 at 5 in the main warehouse from March 1st, so its cost is 5.
        applyHistory({"CJ 2024-03-01 : G1 10x5", "CJ 2024-03-01 wh=100002 : G1 10x7"});
    }
    void cleanup() { m_set.reset(); }

    void byKind_data()
    {
        QTest::addColumn<QString>("flag");
        QTest::addColumn<double>("sl");
        QTest::addColumn<QString>("ledger");  // gl_dj/gl_zje/gl_cbj/gl_zcb/gl_lr after
        QTest::addColumn<QString>("lines");   // the document lines after
        QTest::newRow("loss") << "bs" << -2.0 << "5.0/-10.0/-/-/0.0" << "5.0/10.0";
        QTest::newRow("overflow") << "by" << 2.0 << "5.0/10.0/-/-/0.0" << "5.0/10.0";
        QTest::newRow("requisition") << "ly" << 2.0 << "5.0/10.0/-/-/0.0" << "5.0/10.0/13.0";
        QTest::newRow("department return") << "lt" << -2.0 << "5.0/-10.0/-/-/0.0" << "5.0/10.0/13.0";
        QTest::newRow("material issue") << "pl" << -2.0 << "5.0/-10.0/-/-/0.0" << "5.0/10.0";
        QTest::newRow("sale") << "xs" << 2.0 << "12.0/24.0/5.0/10.0/14.0" << "5.0/10.0";
        QTest::newRow("customer return") << "xt" << -2.0 << "12.0/-24.0/5.0/-10.0/-14.0" << "5.0/10.0";
        QTest::newRow("kind without lines") << "jh" << 2.0 << "5.0/10.0/-/-/0.0" << "";
    }
    void byKind()
    {
        try {
            byKindRun();
        } catch (const DbError &e) {
            QFAIL(qPrintable(e.message() + " " + e.sql()));
        }
    }
private:
    void byKindRun()
    {
        QFETCH(QString, flag);
        QFETCH(double, sl);
        QFETCH(QString, ledger);
        QFETCH(QString, lines);
        const bool sale = flag == "xs" || flag == "xt";
        const QString djh = flag.toUpper() + "24030510001";
        // Priced at 9 instead of the cost of 5 (a sale at 12 costed at 9).
        Out o = out(flag, djh, "2024-03-05", sl);
        if (sale) {
            o.dj = 12;
            o.zje = 12 * sl;
            o.cbj = 9;
            o.zcb = 9 * sl;
            o.lr = o.zje - *o.zcb;
        } else {
            o.dj = 9;
            o.zje = 9 * sl;
        }
        const qint64 id = postOut(o);
        const double q = std::abs(sl);
        QString linesSql;
        if (flag == "bs" || flag == "by") {
            db::execSql(QStringLiteral("insert into jxc_%1sp (gl_djh,g_sn,%1_sl,%1_dj,%1_zje) values (?,'G1',?,9,?)").arg(flag),
                        {djh, q, 9 * q});
            linesSql = QStringLiteral("select %1_dj,%1_zje from jxc_%1sp where gl_djh=?").arg(flag);
        } else if (flag == "ly" || flag == "lt") {
            db::execSql("insert into jxc_bmlysp (gl_djh,g_sn,ly_sl,ly_dj,ly_zje) values (?,'G1',?,9,?),(?,'G2',1,3,3)",
                        {djh, q, 9 * q, djh});
            db::execSql("insert into jxc_bmlyd (gl_djh,ly_zje) values (?,21)", {djh});
            linesSql = "select a.ly_dj,a.ly_zje,b.ly_zje from jxc_bmlysp a,jxc_bmlyd b where "
                       "a.gl_djh=b.gl_djh and a.g_sn='G1' and a.gl_djh=?";
        } else if (flag == "pl") {
            db::execSql("insert into jxc_scjgdpl (gl_djh,g_sn,pl_gsn,pl_sl,pl_zsl,pl_dj,pl_zcb) values (?,'G4','G1',1,?,9,?)",
                        {djh, q, 9 * q});
            linesSql = "select pl_dj,pl_zcb from jxc_scjgdpl where gl_djh=?";
        } else if (flag == "xs") {
            db::execSql("insert into jxc_lsxssp (gl_djh,g_sn,ls_sl,ls_dj,ls_zje,ls_cbj,ls_zcb) values (?,'G1',?,12,?,9,?)",
                        {djh, q, 12 * q, 9 * q});
            linesSql = "select ls_cbj,ls_zcb from jxc_lsxssp where gl_djh=?";
        } else if (flag == "xt") {
            db::execSql("insert into jxc_xsthsp (gl_djh,g_sn,th_sl,th_dj,th_zje,th_cbj,th_zcb) values (?,'G1',?,12,?,9,?)",
                        {djh, q, 12 * q, 9 * q});
            linesSql = "select th_cbj,th_zcb from jxc_xsthsp where gl_djh=?";
        }
        // The same kind before the start, at the cost already, and in the
        // other warehouse: all left alone.
        Out early = o;
        early.djh = "EARLY";
        early.date = "2024-03-02";
        const qint64 before = postOut(early);
        Out atCost = o;
        atCost.djh = "ATCOST";
        if (sale) {
            atCost.cbj = 5;
            atCost.zcb = 5 * sl;
        } else {
            atCost.dj = 5;
            atCost.zje = 5 * sl;
        }
        const qint64 already = postOut(atCost);
        Out other = o;
        other.djh = "OTHER";
        other.ck = "100002";
        const qint64 elsewhere = postOut(other);
        const QString earlyRow = row(before), atCostRow = row(already), otherRow = row(elsewhere);
        const QStringList running = dump("select gl_kc,gl_pjjj,gl_kczje,gl_sqsl,gl_sqje from jxc_goodslist order by id");

        QCOMPARE(syncOutboundCost("2024-03-05", "100001"), 1);
        QCOMPARE(row(id), ledger);
        if (!lines.isEmpty())
            QCOMPARE(rowText(linesSql, {djh}), lines);
        QCOMPARE(row(before), earlyRow);
        QCOMPARE(row(already), atCostRow);
        QCOMPARE(row(elsewhere), otherRow);
        // Rows after the first of their goods and warehouse do not feed the
        // walk: the running values stay.
        QCOMPARE(dump("select gl_kc,gl_pjjj,gl_kczje,gl_sqsl,gl_sqje from jxc_goodslist order by id"), running);
    }

private Q_SLOTS:

    // Each row gets the cost the ledger shows at its date, as the lookup
    // of the document windows gives it.
    void costAtEachRowsDate()
    {
        addStockMasterData();
        postStockHistory();
        db::execSql("update jxc_goodslist set gl_cbj=99 where gl_flag in ('xs','xt')");
        db::execSql("update jxc_goodslist set gl_dj=99 where gl_flag in ('bs','by')");
        QVERIFY(syncOutboundCost("2000-01-01", "-1") > 0);
        QSqlQuery q = db::run("select g_sn,ck_sn,gl_kdrq,gl_flag,gl_dj,gl_cbj from jxc_goodslist where "
                              "gl_flag in ('xs','xt','bs','by') and g_sn<>'00000000'");
        int checked = 0;
        while (q.next()) {
            const double cost = getGoodslistCbjAtDate(q.value(0).toString(), q.value(1).toString(), q.value(2).toString());
            const bool sale = q.value(3).toString() == "xs" || q.value(3).toString() == "xt";
            QCOMPARE(q.value(sale ? 5 : 4).toDouble(), cost);
            ++checked;
        }
        QCOMPARE(checked, 6);
        // A second run finds nothing to do.
        QCOMPARE(syncOutboundCost("2000-01-01", "-1"), 0);
    }

    // A sale or loss that starts its goods' walk in a warehouse (no earlier
    // row, so the walk starts at the price it was booked at), followed on
    // its day by purchases: the sync books it at the cost the ledger shows
    // at its date, which its own price feeds, and walks the goods again. So
    // a recalculation or a second sync changes nothing, and an audit of the
    // same day cancelled gives the books back.
    void aRepricedWalkStartIsWalkedAgain_data()
    {
        QTest::addColumn<QStringList>("history");
        QTest::addColumn<double>("cost");  // of the first row after the sync
        QTest::newRow("sale of 1, then 9 bought at 5")
            << QStringList{"XS 2024-03-01 : G2 1x20 cost=10", "CJ 2024-03-01 : G2 9x5"} << 5.0;
        QTest::newRow("sale of 5, then 8 bought at 5")
            << QStringList{"XS 2024-03-01 : G2 5x20 cost=10", "CJ 2024-03-01 : G2 8x5"} << 5.0;
        QTest::newRow("sale of 2, then 4 at 5 and 4 at 8")
            << QStringList{"XS 2024-03-01 : G2 2x20 cost=10", "CJ 2024-03-01 : G2 4x5", "CJ 2024-03-01 : G2 4x8"}
            << 6.5;
        QTest::newRow("loss of 2, then 8 bought at 5")
            << QStringList{"BS 2024-03-01 : G2 2x10", "CJ 2024-03-01 : G2 8x5"} << 5.0;
        // Nothing else that day: the cost is its own, to the price decimals.
        QTest::newRow("sale costed to more decimals, bought the next day")
            << QStringList{"XS 2024-03-01 : G2 1x20 cost=4.375", "CJ 2024-03-02 : G2 9x5"} << 4.38;
    }
    void aRepricedWalkStartIsWalkedAgain()
    {
        QFETCH(QStringList, history);
        QFETCH(double, cost);
        ScriptedPrompter prompter;  // yes to the cancel's question
        applyHistory({"goods G2 10"});
        for (const QString &item : history) {
            if (item.startsWith("BS")) {
                postLoss("BS24030110001", "2024-03-01", "100001", {{"G2", 2, 10}});
                continue;
            }
            applyHistory({item});
        }
        QCOMPARE(syncOutboundCost("2024-03-01", "-1"), 1);
        const QString first = "select case when gl_flag='xs' then gl_cbj else gl_dj end from jxc_goodslist "
                              "where g_sn='G2' order by gl_kdrq,id limit 1";
        QCOMPARE(number(first), cost);
        QCOMPARE(number(first), getGoodslistCbjAtDate("G2", "100001", "2024-03-01"));
        QVERIFY2(checkInvariants().isEmpty(), qPrintable(checkInvariants().join('\n')));

        const auto synced = wholeBooks();
        recalculateLedger("2000-01-01", "-1");
        QCOMPARE(difference(synced, wholeBooks()), QString());
        QCOMPARE(syncOutboundCost("2024-03-01", "-1"), 0);
        QCOMPARE(difference(synced, wholeBooks()), QString());

        const QStringList leftMoved{"jxc_goods.g_scjj", "jxc_goods.ghs_sn", "jxc_goods.g_cgpl", "jxc_goods.g_xspl",
                                    "jxc_goods.g_pjjj"};
        const auto before = snapshotBooks(leftMoved);
        const TradeDoc doc = parseDoc("CJ 2024-03-01 : G2 2x6");
        auditTrade(doc);
        QVERIFY(cancelAuditByNumber(doc.number));
        QCOMPARE(difference(before, snapshotBooks(leftMoved)), QString());
    }

    void failureLeavesTheBooksAsTheyWere()
    {
        postOut(out("bs", "BS1", "2024-03-05", -2, 9, -18));
        db::execSql("insert into jxc_bssp (gl_djh,g_sn,bs_sl,bs_dj,bs_zje) values ('BS1','G1',2,9,18)");
        jxctest::failWrites("stock_test_fail", "before update on jxc_bssp", "写入失败");
        const auto before = wholeBooks();
        QVERIFY_THROWS_EXCEPTION(DbError, syncOutboundCost("2024-03-01", "-1"));
        QCOMPARE(difference(before, wholeBooks()), QString());
    }

    // The sync reports each goods and warehouse it re-prices; cancelled
    // part-way it leaves the books exactly as they were.
    void progressAndCancel()
    {
        addStockMasterData();
        postStockHistory();
        db::execSql("update jxc_goodslist set gl_cbj=99 where gl_flag in ('xs','xt')");
        db::execSql("update jxc_goodslist set gl_dj=99 where gl_flag in ('bs','by')");
        const auto pairs = qint64(number("select count(*) from (select distinct g_sn,ck_sn from jxc_goodslist where "
                                         "g_sn<>'00000000' and gl_flag in ('bs','by','pl','wp','wt','hh','xt','lt','xs',"
                                         "'ly','dh','jh'))"));
        QVERIFY(pairs > 1);
        const auto before = wholeBooks();
        ScriptedProgress progress;
        progress.cancelAt(pairs - 1, kOutboundCostProgressText);
        QVERIFY_THROWS_EXCEPTION(OperationCancelled, syncOutboundCost("2000-01-01", "-1"));
        QCOMPARE(difference(before, wholeBooks()), QString());
        QCOMPARE(Transaction::depth(db::conn()), 0);

        QVERIFY(syncOutboundCost("2000-01-01", "-1") > 0);
        const ScriptedProgress::Record &r = progress.records().last();
        QCOMPARE(r.label, kOutboundCostProgressText);
        QCOMPARE(r.total, pairs);
        QCOMPARE(r.lastDone, pairs);
        QVERIFY(r.ended);
    }

    // The dialog: No closes without change; Yes runs, says so and tells
    // its opener.
    void dialogTellsWhetherItRan()
    {
        ScriptedPrompter prompter;
        const qint64 id = postOut(out("bs", "BS1", "2024-03-05", -2, 9, -18));
        TF_Jxctj_Tb d;
        d.show();
        QCOMPARE(child<CodeComboBox>(&d, "comCk")->currentText(), QString("所有仓库"));
        const QDate prev = QDate::currentDate().addMonths(-1);
        QCOMPARE(child<DateEdit>(&d, "tdate1")->date(), QDate(prev.year(), prev.month(), 1));
        child<DateEdit>(&d, "tdate1")->setDate(QDate(2024, 3, 1));
        prompter.answer(PromptAnswer::No);
        click(&d, "btnSave");
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QVERIFY(!d.ran());
        QCOMPARE(row(id), QString("9.0/-18.0/-/-/0.0"));
        d.show();
        child<DateEdit>(&d, "tdate1")->setDate(QDate(2024, 3, 1));
        prompter.answer(PromptAnswer::Yes);
        QTest::keyClick(&d, Qt::Key_F5);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QVERIFY(d.ran());
        QCOMPARE(d.repricedRows(), 1);
        QCOMPARE(prompter.texts(), QStringList({"价格同步会修改数据，\r\n\r\n并且不可恢复。现在是否同步？",
                                                "价格同步会修改数据，\r\n\r\n并且不可恢复。现在是否同步？",
                                                "单价同步完成！"}));
        QCOMPARE(row(id), QString("5.0/-10.0/-/-/0.0"));
    }
};

JXC_TEST_CLASS(TestOutboundCostSync)

#include "tst_jxctjtb.moc"
