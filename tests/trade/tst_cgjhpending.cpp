// Pending purchase receipts: the list and its filters, changes of lines
// addressed by the header's id (refused while another header shares the
// number), deletion, re-totals, the audit dialog's values and the audit of
// all, each receipt in its own transaction.
#include "testregistry.h"

#include "tradekit.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "docframe/docpending.h"
#include "docframe/goodspicker.h"
#include "docframe/lineeditor.h"
#include "trade/cgjhkind.h"

#include <QTest>

using namespace jxc;
using namespace jxc::docframe;
using namespace tradekit;

namespace {

// A fixed date in the past that fits the CJ240305 numbers used below, so the results do not depend
// on the day of the run.
const QString kDate = QStringLiteral("2024-03-05");

// Wraps the statement of the list itself as a subselect, so the tests run its real conditions and
// pass its binds on unchanged. The outer select adds no order of its own.
QStringList pendingNumbers(const PendingCriteria &c = {})
{
    const SqlText s = trade::cgjhPendingSql(c);
    return rows(QStringLiteral("select gl_djh from (%1)").arg(s.sql), s.binds);
}

} // namespace

// Works on receipts that are already saved but not audited. Most tests write headers and lines
// straight into the tables, act through DocPending, LineEditor, GoodsPicker or the audit
// functions, and read the tables and the recorded messages back. Headers are addressed by id while
// lines hang on the number, and much of what is checked follows from that difference.
class TestCgjhPending : public QObject {
    Q_OBJECT
    std::unique_ptr<TradeSet> m_set;
    // Queued answers are used up one by one; once none is left, a question counts as agreed to.
    // Several tests queue a single No and then repeat the call to see it go through.
    std::unique_ptr<ScriptedPrompter> m_prompter;

private Q_SLOTS:
    // Runs before each data row as well, so the same receipt numbers can be written again every
    // time.
    void init()
    {
        m_set = std::make_unique<TradeSet>();
        m_prompter = std::make_unique<ScriptedPrompter>();
        addOperator(QStringLiteral("100002"), QStringLiteral("小王"), QStringLiteral("111111111111111111"));
    }
    void cleanup()
    {
        m_prompter.reset();
        m_set.reset();
    }

    // The supplier column is matched against name or code, the key against number, note and
    // warehouse name. Parts are enough: "宏达" finds 宏达商贸 and "10002" finds the second receipt.
    void listAndFilters_data()
    {
        QTest::addColumn<QString>("supplier");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("numbers");
        QTest::newRow("all") << "" << "" << QStringList({"CJ24030510001", "CJ24030510002", "CJ24030510003"});
        QTest::newRow("the all-suppliers text") << "全部供货商" << "" << QStringList({"CJ24030510001", "CJ24030510002", "CJ24030510003"});
        QTest::newRow("supplier name") << "宏达" << "" << QStringList({"CJ24030510001", "CJ24030510003"});
        QTest::newRow("supplier code") << "100001" << "" << QStringList{"CJ24030510002"};
        QTest::newRow("number") << "" << "10002" << QStringList{"CJ24030510002"};
        QTest::newRow("note") << "" << "加急" << QStringList{"CJ24030510003"};
        QTest::newRow("warehouse name") << "" << "主仓" << QStringList({"CJ24030510001", "CJ24030510002", "CJ24030510003"});
        // Typed keys are values: quotes and wildcards match themselves only.
        QTest::newRow("a quote") << "宏达' or '1'='1" << "" << QStringList();
        // Taken as a wildcard, the sign would bring back all three receipts; as a plain character
        // it is in no supplier's name.
        QTest::newRow("a wildcard") << "%" << "" << QStringList();
    }
    void listAndFilters()
    {
        QFETCH(QString, supplier);
        QFETCH(QString, key);
        QFETCH(QStringList, numbers);
        addReceipt(QStringLiteral("CJ24030510001"), kDate, {{"G1", 1, 10}});
        addReceipt(QStringLiteral("CJ24030510002"), kDate, {{"G2", 1, 20}}, 0, QStringLiteral("admin"),
                   QStringLiteral("100001"));
        addReceipt(QStringLiteral("CJ24030510003"), kDate, {{"G3", 1, 5}});
        // addReceipt has no parameter for a note, so it is set afterwards.
        db::execSql("update jxc_jhd set j_note='加急' where gl_djh='CJ24030510003'");
        // This one is in none of the expected lists, because status 1 takes it out of the pending
        // ones.
        addReceipt(QStringLiteral("CJ24030510004"), kDate, {{"G3", 1, 5}}, 1);  // audited
        PendingCriteria c;
        // The text goes through partnerFilterText first, as "全部供货商" is no supplier's name and has
        // to end up restricting nothing.
        c.partnerText = partnerFilterText(trade::cgjhKind().partner, supplier);
        c.key = key;
        QCOMPARE(pendingNumbers(c), numbers);
    }

    void receiptsWithoutTheirHandlerOrBoundWarehouseAreNotListed()
    {
        addReceipt(QStringLiteral("CJ24030510001"), kDate, {{"G1", 1, 10}});
        addReceipt(QStringLiteral("CJ24030510002"), kDate, {{"G1", 1, 10}});
        // No handler has this code, so the receipt drops out of the list although it is still
        // pending.
        db::execSql("update jxc_jhd set u_sn='999999' where gl_djh='CJ24030510002'");
        QCOMPARE(pendingNumbers(), QStringList{"CJ24030510001"});
        // Bound to warehouses, an operator sees those he is bound to.
        setParameter(QStringLiteral("cs_cgyh"), 1);
        loginAs(QStringLiteral("小王"));
        // The warehouse is not bound to anybody yet, and so the setting alone hides nothing.
        QCOMPARE(pendingNumbers(), QStringList{"CJ24030510001"});
        // The list now holds 100001 but not 小王's code 100002, so the warehouse and with it the
        // receipt disappear for him.
        db::execSql("update jxc_ckxx set ck_asn='100001,' where ck_sn='100001'");
        QCOMPARE(pendingNumbers(), QStringList());
    }

    // Since lines carry the number and not the header id, nobody can say whose line a change would
    // touch. Line deletion, document deletion, line editing and adding goods each have to refuse.
    void aSharedNumberRefusesLineChangesAndDeletion()
    {
        // Two operators saved under one number; their receipts are told apart
        // by id, their lines are not.
        const qint64 mine = addReceipt(QStringLiteral("CJ24030510001"), kDate, {{"G1", 1, 10}});
        const qint64 theirs =
            addReceipt(QStringLiteral("CJ24030510001"), kDate, {{"G2", 2, 20}}, 0, QStringLiteral("小王"));
        DocPending pending(trade::cgjhKind());
        const QString refusal = DocPending::sharedLinesText(QStringLiteral("CJ24030510001"));
        // Asking for the refusal only returns the text; it shows no message, as the list of texts
        // at the end proves.
        QCOMPARE(pending.lineChangeRefusal(mine), refusal);
        QCOMPARE(pending.lineChangeRefusal(theirs), refusal);

        const QString lineId = value("select id from jxc_jhsp where g_sn='G2'");
        // The line belongs to the other operator's receipt while the id is that of the first one,
        // the mix-up that the refusal is there to prevent.
        QVERIFY(!pending.deleteLine(mine, lineId.toLongLong()));
        QVERIFY(!pending.deleteDocument(mine));
        LineEditor editor(trade::cgjhKind());
        LineTarget t;
        t.mode = LineMode::PendingLine;
        t.goods = QStringLiteral("G2");
        t.rowId = lineId.toLongLong();
        t.headerId = mine;
        editor.open(t);
        QVERIFY(!editor.write(editor.initialValues()));
        GoodsPicker picker(trade::cgjhKind());
        PickTarget p;
        p.pending = true;
        p.headerId = mine;
        p.number = QStringLiteral("CJ24030510001");
        picker.setTarget(p);
        picker.begin();
        // Adding only collects the goods in the picker; the refusal comes with the commit, when
        // they would be written.
        picker.addDirect({QStringLiteral("G3")}, 1);
        QVERIFY(!picker.commit());

        // The five texts follow the calls above: the line deletion, the question and then the
        // refusal of the document deletion, the editor's write and the picker's commit.
        QCOMPARE(m_prompter->texts(), QStringList({refusal, "您确定要删除“待审核”单据吗！",
                                                   DocPending::sharedDeleteText("CJ24030510001"), refusal, refusal}));
        QCOMPARE(value("select count(*) from jxc_jhd"), QString("2"));
        QCOMPARE(rows("select g_sn,jh_sl,a_name from jxc_jhsp order by id"), QStringList({"G1|1|admin", "G2|2|小王"}));
    }

    void deleteDocumentByItsId()
    {
        const qint64 id = addReceipt(QStringLiteral("CJ24030510001"), kDate, {{"G1", 1, 10}, {"G2", 1, 20}});
        addReceipt(QStringLiteral("CJ24030510002"), kDate, {{"G1", 1, 10}});
        DocPending pending(trade::cgjhKind());
        // The No applies to the first deletion only; the second call is confirmed and deletes the
        // header together with its lines.
        m_prompter->answer(PromptAnswer::No);
        QVERIFY(!pending.deleteDocument(id));
        QVERIFY(pending.deleteDocument(id));
        QCOMPARE(rows("select gl_djh from jxc_jhd"), QStringList{"CJ24030510002"});
        QCOMPARE(rows("select distinct gl_djh from jxc_jhsp"), QStringList{"CJ24030510002"});
        QCOMPARE(value("select log_note from jxc_log order by id desc limit 1"), QString("删除采购进货单：CJ24030510001"));
        // Audited meanwhile (or gone): nothing happens.
        const qint64 audited = addReceipt(QStringLiteral("CJ24030510003"), kDate, {{"G1", 1, 10}}, 1);
        // The status is checked at the time of deletion, so a receipt audited since the list was
        // read keeps its header and lines.
        QVERIFY(!pending.deleteDocument(audited));
        QCOMPARE(m_prompter->lastText(), DocPending::notPendingText());
        QCOMPARE(value("select count(*) from jxc_jhsp where gl_djh='CJ24030510003'"), QString("1"));
    }

    // The receipt goes with its last goods line; a payment-difference line
    // left behind is no goods line and goes with it.
    void deletingTheLastLineDeletesTheReceipt_data()
    {
        QTest::addColumn<bool>("differenceLine");
        QTest::newRow("goods lines only") << false;
        QTest::newRow("with a difference line") << true;
    }
    void deletingTheLastLineDeletesTheReceipt()
    {
        QFETCH(bool, differenceLine);
        const qint64 id = addReceipt(QStringLiteral("CJ24030510001"), kDate, {{"G1", 1, 10}, {"G2", 1, 20}});
        const QStringList lines = rows("select id from jxc_jhsp order by id");
        if (differenceLine) {
            addLine(QStringLiteral("CJ24030510001"), QStringLiteral("00000000"), 1, -5);
            // Makes the header fit the added line: settled by paid, with 30 of goods less 5 giving
            // 25.
            db::execSql("update jxc_jhd set j_jsfs=0,j_sfje=25 where id=?", {id});
        }
        DocPending pending(trade::cgjhKind());
        QVERIFY(pending.deleteLine(id, lines.at(0).toLongLong()));
        // The payable is the sum of the goods left, 30 - 10 = 20; the difference line of -5 is not
        // counted, or it would be 15.
        QCOMPARE(value("select j_yfje from jxc_jhd where id=?", {id}), QString("20"));
        // This was the last goods line, so the header goes too, and a difference line must not
        // stay behind without one.
        QVERIFY(pending.deleteLine(id, lines.at(1).toLongLong()));
        QCOMPARE(value("select count(*) from jxc_jhd"), QString("0"));
        QCOMPARE(value("select count(*) from jxc_jhsp"), QString("0"));
    }

    // After the change G1 is 5 x 10 = 50, which is the payable without the difference line. Where
    // the paid amount follows, it becomes 50 - 5 = 45. Parameter cs_cgje at 1 keeps the old 15,
    // but only with settlement 1; settled by paid, the amount has to follow in any case.
    void retotalAfterALineChange_data()
    {
        QTest::addColumn<int>("settlement");
        QTest::addColumn<int>("cgje");
        QTest::addColumn<QString>("amounts");  // payable|paid after the change
        // Lines G1 2 x 10 and the difference line -5; paid 15 before.
        QTest::newRow("rest to account, paid follows the payable off") << 1 << 1 << "50|15";
        QTest::newRow("rest to account, paid follows the payable on") << 1 << 0 << "50|45";
        QTest::newRow("settle by paid") << 0 << 1 << "50|45";
    }
    void retotalAfterALineChange()
    {
        QFETCH(int, settlement);
        QFETCH(int, cgje);
        QFETCH(QString, amounts);
        setParameter(QStringLiteral("cs_cgje"), cgje);
        const qint64 id = addReceipt(QStringLiteral("CJ24030510001"), kDate, {{"G1", 2, 10}}, 0, QStringLiteral("admin"),
                                     QStringLiteral("100002"), settlement, 15);
        addLine(QStringLiteral("CJ24030510001"), QStringLiteral("00000000"), 0, 0);
        // The amount is set directly, because addLine takes a quantity and a price but no amount.
        db::execSql("update jxc_jhsp set jh_zje=-5 where g_sn='00000000'");
        LineEditor editor(trade::cgjhKind());
        LineTarget t;
        t.mode = LineMode::PendingLine;
        t.goods = QStringLiteral("G1");
        t.rowId = value("select id from jxc_jhsp where g_sn='G1'").toLongLong();
        t.headerId = id;
        editor.open(t);
        QCOMPARE(editor.initialValues().quantity, 2.0);
        LineValues v = editor.initialValues();
        v.quantity = 5;
        v.amount = LineEditor::amountOf(v.quantity, v.price);
        // The operator changes between opening and writing, so the name found on the line is that
        // of the one who wrote it.
        loginAs(QStringLiteral("小王"));
        QVERIFY(editor.write(v));
        QCOMPARE(rows("select j_yfje,j_sfje from jxc_jhd"), QStringList{amounts});
        // The line now carries the operator who changed it.
        QCOMPARE(value("select a_name from jxc_jhsp where g_sn='G1'"), QString("小王"));
    }

    // The picker works on a saved receipt here: the commit writes the lines under its number and
    // brings the header's payable up to date.
    void goodsAddedToAPendingReceipt()
    {
        const qint64 id = addReceipt(QStringLiteral("CJ24030510001"), kDate, {{"G1", 1, 10}});
        GoodsPicker picker(trade::cgjhKind());
        PickTarget p;
        p.pending = true;
        p.headerId = id;
        p.number = QStringLiteral("CJ24030510001");
        picker.setTarget(p);
        picker.begin();
        // G1 is on the receipt already: asked once, No skips it only.
        m_prompter->answer(PromptAnswer::No);
        // Two of the three goods are taken: the No leaves out G1, and G2 and G3 are added without
        // a further question.
        QCOMPARE(picker.addDirect({QStringLiteral("G1"), QStringLiteral("G2"), QStringLiteral("G3")}, 2), 2);
        QCOMPARE(m_prompter->texts(), QStringList{"该商品已添加，需要重复添加吗？"});
        QVERIFY(picker.commit());
        QCOMPARE(rows("select g_sn,jh_sl,jh_zje from jxc_jhsp order by id"), QStringList({"G1|1|10", "G2|2|40", "G3|2|10"}));
        // The old line and the two new ones: 10 + 2 x 20 + 2 x 5 = 60.
        QCOMPARE(value("select j_yfje from jxc_jhd where id=?", {id}), QString("60"));
        // The commit empties the selection, so a second commit could not write the same goods
        // again.
        QCOMPARE(picker.pickedCount(), 0);
    }

    // The header column shows where the missing 5 ends up: in j_yhje with a line of -5, in the
    // goods lines with the payable lowered to 95, or in the supplier's balance.
    void auditDialogValues_data()
    {
        QTest::addColumn<int>("settlement");
        QTest::addColumn<QString>("xsjgts");
        QTest::addColumn<QString>("zjews");
        QTest::addColumn<double>("typed");
        QTest::addColumn<QString>("header");   // yfje|sfje|yhje
        QTest::addColumn<QString>("pseudo");   // the difference line
        QTest::addColumn<QString>("balance");  // the supplier's balance after
        // Lines 100; the dialog's paid amount as typed.
        QTest::newRow("settle by paid, difference line") << 0 << "1" << "0" << 95.0 << "100|95|5" << "-5" << "0";
        QTest::newRow("settle by paid, spread") << 0 << "0" << "0" << 95.0 << "95|95|0" << "" << "0";
        QTest::newRow("rest to account") << 1 << "1" << "0" << 95.0 << "100|95|0" << "" << "5";
        // The typed 95.5 is rounded to 96 before it is booked, so the balance is 100 - 96 = 4 and
        // not 4.5.
        QTest::newRow("paid rounded to whole yuan") << 1 << "1" << "1" << 95.5 << "100|96|0" << "" << "4";
    }
    void auditDialogValues()
    {
        QFETCH(int, settlement);
        QFETCH(QString, xsjgts);
        QFETCH(QString, zjews);
        QFETCH(double, typed);
        QFETCH(QString, header);
        QFETCH(QString, pseudo);
        QFETCH(QString, balance);
        setParameter(QStringLiteral("cs_xsjgts"), xsjgts);
        setParameter(QStringLiteral("cs_zjews"), zjews);
        setParameter(QStringLiteral("cs_jews"), 0);
        // Saved with settlement 1 and nothing paid, so the paid amount and settlement found later
        // can only come from the dialog's values. The lines are 6 x 10 + 2 x 20 = 100.
        const qint64 id = addReceipt(QStringLiteral("CJ24030510001"), kDate, {{"G1", 6, 10}, {"G2", 2, 20}}, 0,
                                     QStringLiteral("admin"), QStringLiteral("100002"), 1, 0);
        const trade::AuditCheckValues shown = trade::readCgjhCheck(id);
        QVERIFY(shown.found);
        QCOMPARE(shown.number, QString("CJ24030510001"));
        QCOMPARE(shown.partnerName, QString("宏达商贸"));
        QCOMPARE(shown.due, 100.0);
        const AuditResult r = trade::saveCheckedValue(id, typed, settlement, QStringLiteral("  核对无误  "));
        QCOMPARE(r.status, AuditStatus::Posted);
        QCOMPARE(rows("select j_yfje,j_sfje,j_yhje from jxc_jhd"), QStringList{header});
        // One text made of the trimmed note, status 1 and the settlement chosen in the dialog.
        QCOMPARE(value("select j_note||j_status||j_jsfs from jxc_jhd"), QString("核对无误1") + QString::number(settlement));
        QCOMPARE(value("select jh_zje from jxc_jhsp where g_sn='00000000'"), pseudo);
        QCOMPARE(value("select ghs_lwje from jxc_ghsxx where ghs_sn='100002'"), balance);
    }

    // A receipt saved "by paid" with 90 of 100 carries a difference line of
    // -10. When the audit dialog pays it in full, or sends the rest to the
    // account, that line no longer belongs to it: the lines, the ledger and
    // the supplier's balance all tell of 100 received goods.
    void auditDialogDropsAStaleDifferenceLine_data()
    {
        QTest::addColumn<int>("settlement");
        QTest::addColumn<double>("typed");
        QTest::addColumn<QString>("header");   // yfje|sfje|yhje
        QTest::addColumn<QString>("balance");  // the supplier's balance after
        QTest::newRow("paid in full") << 0 << 100.0 << "100|100|0" << "0";
        QTest::newRow("rest to account") << 1 << 90.0 << "100|90|0" << "10";
        QTest::newRow("still short by paid") << 0 << 95.0 << "100|95|5" << "0";
    }
    void auditDialogDropsAStaleDifferenceLine()
    {
        QFETCH(int, settlement);
        QFETCH(double, typed);
        QFETCH(QString, header);
        QFETCH(QString, balance);
        setParameter(QStringLiteral("cs_xsjgts"), QStringLiteral("1"));
        // The receipt goes through the real save, so the difference line under test is the one
        // that the save writes.
        DocEntry e(trade::cgjhKind());
        e.activate(QDate::fromString(kDate, Qt::ISODate));
        addLine(e.number(), QStringLiteral("G1"), 6, 10);
        addLine(e.number(), QStringLiteral("G2"), 2, 20);
        DocEntry::SaveRequest r = request(QStringLiteral("100002"), QStringLiteral("宏达商贸"), 90, 0);
        r.header.date = kDate;
        r.header.payable = 100;
        const DocEntry::SaveResult saved = e.save(r);
        QCOMPARE(saved.status, DocEntry::SaveStatus::Saved);
        // Confirms the starting point; without the old line the checks below would prove nothing.
        QCOMPARE(value("select jh_zje from jxc_jhsp where g_sn='00000000'"), QString("-10"));
        QCOMPARE(trade::saveCheckedValue(saved.headerId, typed, settlement, QString()).status, AuditStatus::Posted);
        QCOMPARE(rows("select j_yfje,j_sfje,j_yhje from jxc_jhd"), QStringList{header});
        // With settlement 0 the line is what was paid less 100: 95 gives -5 and 100 gives 0. With
        // settlement 1 there is none.
        const double difference = settlement == 0 ? typed - 100 : 0;
        // The sum would be -15 if the old -10 stayed besides a new -5; coalesce turns "no such
        // line" into 0.
        QCOMPARE(value("select coalesce(sum(jh_zje),0) from jxc_jhsp where g_sn='00000000'").toDouble(), difference);
        // The ledger has to agree with the lines, so the difference is posted there along with the
        // goods.
        QCOMPARE(value("select sum(gl_zje) from jxc_goodslist where gl_djh=?", {saved.number}).toDouble(),
                 100 + difference);
        QCOMPARE(value("select ghs_lwje from jxc_ghsxx where ghs_sn='100002'"), balance);
    }

    // A receipt that cannot be audited must not undo or stop the others: the second one fails
    // between two that are posted.
    void auditAllAuditsEachInItsOwnTransaction()
    {
        const qint64 a = addReceipt(QStringLiteral("CJ24030510001"), kDate, {{"G1", 1, 10}});
        const qint64 b = addReceipt(QStringLiteral("CJ24030510002"), kDate, {{"G2", 1, 20}});
        const qint64 c = addReceipt(QStringLiteral("CJ24030510003"), kDate, {{"G3", 1, 5}});
        // The second receipt's goods is in a pending count of its warehouse.
        addPendingCount(QStringLiteral("PD24030110001"), QStringLiteral("100001"), QStringLiteral("2024-03-01"),
                        QStringLiteral("G2"));
        DocPending pending(trade::cgjhKind());
        m_prompter->answer(PromptAnswer::No);
        // Declining the question ends the call before any receipt is touched.
        QVERIFY(!pending.auditAll({a, b, c}).asked);
        QCOMPARE(value("select count(*) from jxc_jhd where j_status=1"), QString("0"));

        const DocPending::AuditAllResult r = pending.auditAll({a, b, c});
        QCOMPARE(r.posted, 2);
        QCOMPARE(r.notPosted, 1);
        QCOMPARE(rows("select gl_djh,j_status from jxc_jhd order by id"),
                 QStringList({"CJ24030510001|1", "CJ24030510002|0", "CJ24030510003|1"}));
        // Index 0 is the declined question, 1 the one agreed to, and 2 the message about the
        // second receipt.
        QVERIFY(m_prompter->texts().at(2).startsWith("还有未审核的库存盘点单"));
        QCOMPARE(value("select count(*) from jxc_goodslist"), QString("2"));
        // The stored payment mode is kept: "rest to account" books the payable.
        QCOMPARE(value("select ghs_lwje from jxc_ghsxx where ghs_sn='100002'"), QString("15"));
    }
};

JXC_TEST_CLASS(TestCgjhPending)
#include "tst_cgjhpending.moc"
