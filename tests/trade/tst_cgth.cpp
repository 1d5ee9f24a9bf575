// The purchase return without its window: the signs of its amounts, the
// save's stock test over the operator's own lines (the shortage rule of the
// audit), the question asked once when the save audits at once, the goods
// offered by the warehouse's stock and the browser's stock answer, the
// browser's OK and the line dialog's refusals, two operators under one
// number, the pending return's re-total and the audit dialog's refund.
#include "testregistry.h"

#include "tradekit.h"

#include "core/base/context.h"
#include "core/books/posting.h"
#include "core/base/prompt.h"
#include "core/base/textsafety.h"
#include "docframe/docentry.h"
#include "docframe/docprint.h"
#include "report/reportdataset.h"
#include "report/reportmodel.h"
#include "docframe/docpending.h"
#include "docframe/docquery.h"
#include "docframe/goodspicker.h"
#include "docframe/lineeditor.h"
#include "trade/cgthkind.h"

#include <QSqlQuery>
#include <QTest>

using namespace jxc;
using namespace jxc::docframe;
using namespace tradekit;

namespace {

// An unsaved return line of `op` under `number`.
void addReturnLine(const QString &number, const QString &goods, double quantity, double price,
                   const QString &op = QStringLiteral("admin"))
{
    // Lines go in with positive quantity and amount, and straight into the table, so no picker or
    // line dialog tests the stock first. The amount is derived here: 5 at 20 gives 100.
    db::execSql(QStringLiteral("insert into jxc_thsp (gl_djh,g_sn,th_sl,th_dj,th_zje,a_name,t_ph) values (?,?,?,?,?,?,'')"),
                {number, goods, quantity, price, quantity * price, op});
}

// Reads the lines of all operators under the number in the order they were inserted, each as
// operator:goods:quantity, for example admin:G1:5.
QStringList linesOf(const QString &number)
{
    QStringList out = rows(QStringLiteral("select a_name,g_sn,th_sl from jxc_thsp where gl_djh=? order by id"), {number});
    out.replaceInStrings(QStringLiteral("|"), QStringLiteral(":"));
    return out;
}

// Value and refund are passed positive, as an operator would type them; turning them negative is
// left to the save, which signs() proves.
DocEntry::SaveRequest returnRequest(double value, double refund)
{
    DocEntry::SaveRequest r = request();
    r.header.payable = value;
    r.header.paid = refund;
    return r;
}

GoodsPicker picker(DocEntry &entry) { return entryPicker(entry, QStringLiteral("100002")); }

} // namespace

// Each test gets its own data set and prompter, so expected figures can be absolute: init() leaves
// 10 of G1, 5 of G2 and no return document. Most tests then take a number from activate(), put
// lines under it, save, and compare the tables directly. Expected amounts depend on the receipt in
// init(); a change there shifts nearly all of them.
class TestCgth : public QObject {
    Q_OBJECT
    std::unique_ptr<TradeSet> m_set;
    // Stands in for the operator at message boxes: a test sets the reply before the action and
    // reads the recorded texts afterwards.
    std::unique_ptr<ScriptedPrompter> m_prompter;

private Q_SLOTS:
    // Qt Test calls this before each test function and again before each data row, so rows of one
    // table cannot influence each other.
    void init()
    {
        m_set = std::make_unique<TradeSet>();
        m_prompter = std::make_unique<ScriptedPrompter>();
        addOperator(QStringLiteral("100002"), QStringLiteral("小王"), QStringLiteral("111111111111111111"),
                    QStringLiteral("1111111111111"));
        loginAs(QStringLiteral("admin"));
        // These three are the baseline that tests override: cs_ct 0 does not limit the goods to
        // the supplier's, cs_kc 0 refuses negative stock, cs_shdj 0 keeps the save from auditing
        // at once.
        setParameter(QStringLiteral("cs_ct"), QStringLiteral("0"));
        setParameter(QStringLiteral("cs_kc"), QStringLiteral("0"));
        setParameter(QStringLiteral("cs_shdj"), QStringLiteral("0"));
        // Stock: G1 10 at 10, G2 5 at 20 in the main warehouse; G3 none.
        const qint64 id = addReceipt(QStringLiteral("CJ24011010001"), QStringLiteral("2024-01-10"),
                                     {{"G1", 10, 10}, {"G2", 5, 20}});
        // The receipt has to be posted before any test runs, because the stock of 10 and 5 and the
        // average costs of 10 and 20 rest on it.
        QCOMPARE(auditCgjh(id).status, AuditStatus::Posted);
        m_prompter->clear();
    }
    void cleanup()
    {
        // Torn down in the reverse order of init(), so the prompter is gone before the data set.
        m_prompter.reset();
        m_set.reset();
    }

    // Follows one return through save, pending list, audit, document list, ledger and detail list,
    // because the sign differs from place to place: the header and ledger are negative, while the
    // lines and the movement view are positive.
    void signs()
    {
        // A return of value 100 with a refund of 80.
        DocEntry e(trade::cgthKind());
        // The number must be fetched first, since the lines are inserted under it and the save
        // collects them from there.
        const QString n = e.activate(QDate::currentDate());
        addReturnLine(n, QStringLiteral("G1"), 5, 20);
        // Read before the save, so the later comparison covers the effect of save and audit
        // together.
        const double balance = value("select ghs_lwje from jxc_ghsxx where ghs_sn='100002'").toDouble();
        const DocEntry::SaveResult saved = e.save(returnRequest(100, 80));
        QCOMPARE(saved.status, DocEntry::SaveStatus::Saved);
        // The save negates both amounts: 100 becomes -100 and 80 becomes -80. The last column,
        // th_status, is 0 while the return is pending and 1 once it is audited.
        QCOMPARE(rows("select th_yfje,th_sfje,th_jsfs,th_status from jxc_thd where gl_djh=?", {n}),
                 QStringList{"-100|-80|1|0"});
        // Only the header changes sign; quantity, price and amount of the line stay as entered.
        QCOMPARE(linesOf(n), QStringList{"admin:G1:5"});
        QCOMPARE(rows("select th_dj,th_zje from jxc_thsp where gl_djh=?", {n}), QStringList{"20|100"});

        // The pending list shows the stored amounts.
        const SqlText pending = DocPending(trade::cgthKind()).listSql({});
        QSqlQuery p = db::run(pending.sql, pending.binds);
        QVERIFY(p.next());
        QCOMPARE(db::fieldText(p, p.record().indexOf("th_yfje")), QString("-100"));
        QCOMPARE(db::fieldText(p, p.record().indexOf("th_sfje")), QString("-80"));
        // The open part is value less refund with the stored signs: -100 - (-80) = -20.
        QCOMPARE(db::fieldText(p, p.record().indexOf("wfje")), QString("-20"));
        const qint64 id = p.value("id").toLongLong();
        // Ends the active select, so no read is left open on these tables while the audit writes
        // to them.
        p.finish();

        QCOMPARE(auditCgth(id).status, AuditStatus::Posted);
        DocQuery q(trade::cgthKind());
        // Starting a day early leaves room for a run that passes midnight between activate() and
        // this query.
        q.criteria.from = QDate::currentDate().addDays(-1);
        q.criteria.to = QDate::currentDate();
        const SqlText list = q.upperSql(0);
        // Unlike the pending list, this list turns value and refund positive, yet the open part
        // keeps its sign: 100, 80 and -20.
        QCOMPARE(rows(QStringLiteral("select yfje,sfje,wfje from (%1)").arg(list.sql), list.binds),
                 QStringList{"100|80|-20"});
        // The ledger carries the return negative; the supplier's balance
        // falls by the part not refunded.
        QCOMPARE(rows("select gl_flag,g_sn,gl_sl,gl_zje from jxc_goodslist where gl_djh=?", {n}),
                 QStringList{"ct|G1|-5|-100"});
        // The payment ledger takes value and refund as stored. Their difference, -100 + 80 = -20,
        // is what the supplier's balance moves by in the next check.
        QCOMPARE(rows("select k_yfje,k_sfje from jxc_ysyfk where gl_djh=?", {n}), QStringList{"-100|-80"});
        QCOMPARE(value("select ghs_lwje from jxc_ghsxx where ghs_sn='100002'").toDouble(), balance - 20);
        // The movement views show the return positive.
        const SqlText detail = q.upperSql(2);
        QCOMPARE(rows(QStringLiteral("select sl,zje from (%1)").arg(detail.sql), detail.binds), QStringList{"5|100"});
    }

    // Each row sets the operator's own quantity against the 10 of G1 or the missing stock of G3,
    // and names the exact message and whether a header may exist afterwards.
    void saveStockTest_data()
    {
        QTest::addColumn<QString>("goods");
        QTest::addColumn<double>("own");
        QTest::addColumn<double>("others");     // another operator's unsaved quantity under the number
        QTest::addColumn<bool>("negative");     // cs_kc
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("message");   // '' none
        QTest::addColumn<bool>("saved");
        // Together the two operators return 8 + 5 = 13, more than the 10 in stock; the save passes
        // because only the 8 of the saving operator are tested.
        QTest::newRow("within stock, others' lines not counted") << "G1" << 8.0 << 5.0 << false << true << "" << true;
        // A Yes is scripted here too, which shows that with cs_kc at 0 no answer can carry the
        // return through.
        QTest::newRow("over stock, refused")
            << "G1" << 11.0 << 0.0 << false << true << "当前仓库中商品‘金龙鱼食用油’库存不足，\r\n\r\n不能退货。" << false;
        QTest::newRow("no stock row counts as none")
            << "G3" << 1.0 << 0.0 << false << true << "当前仓库中商品‘农夫山泉’库存不足，\r\n\r\n不能退货。" << false;
        QTest::newRow("over stock, negative allowed, No")
            << "G1" << 11.0 << 0.0 << true << false
            << "当前仓库中商品‘金龙鱼食用油’库存不足，\r\n\r\n退货将会出现负库存，是否继续？" << false;
        QTest::newRow("over stock, negative allowed, Yes")
            << "G1" << 11.0 << 0.0 << true << true
            << "当前仓库中商品‘金龙鱼食用油’库存不足，\r\n\r\n退货将会出现负库存，是否继续？" << true;
    }
    void saveStockTest()
    {
        QFETCH(QString, goods);
        QFETCH(double, own);
        QFETCH(double, others);
        QFETCH(bool, negative);
        QFETCH(bool, answer);
        QFETCH(QString, message);
        QFETCH(bool, saved);
        setParameter(QStringLiteral("cs_kc"), negative ? QStringLiteral("1") : QStringLiteral("0"));
        DocEntry e(trade::cgthKind());
        const QString n = e.activate(QDate::currentDate());
        addReturnLine(n, goods, own, 10);
        if (others > 0)
            addReturnLine(n, goods, others, 10, QStringLiteral("小王"));
        // The reply has to be in place before save(), because the question is asked and answered
        // inside that call.
        m_prompter->answer(answer ? PromptAnswer::Yes : PromptAnswer::No);
        const DocEntry::SaveResult r = e.save(returnRequest(own * 10, own * 10));
        QCOMPARE(r.status == DocEntry::SaveStatus::Saved, saved);
        // value(0) yields an empty record when nothing was shown, so a missing message fails the
        // comparison instead of reading past the list.
        if (!message.isEmpty())
            QCOMPARE(m_prompter->records().value(0).text, message);
        // Counting the whole table is enough, as init() creates no return: a refused save must
        // leave no header behind.
        QCOMPARE(value("select count(*) from jxc_thd").toInt(), saved ? 1 : 0);
        // Another operator's lines stay his, under the number.
        if (others > 0)
            QCOMPARE(value("select count(*) from jxc_thsp where a_name='小王' and gl_djh=?", {n}), QString("1"));
    }

    // Save and audit each have a stock test. With cs_shdj at 1 both run in one call, and the
    // operator must still be asked only once. No reply is scripted, so the test relies on the
    // prompter's default letting the save go on.
    void auditOnSaveAsksTheStockQuestionOnce()
    {
        setParameter(QStringLiteral("cs_kc"), QStringLiteral("1"));
        setParameter(QStringLiteral("cs_shdj"), QStringLiteral("1"));
        DocEntry e(trade::cgthKind());
        const QString n = e.activate(QDate::currentDate());
        addReturnLine(n, QStringLiteral("G1"), 12, 10);
        const DocEntry::SaveResult r = e.save(returnRequest(120, 120));
        QVERIFY(r.audited);
        QCOMPARE(questions(*m_prompter, QStringLiteral("库存不足")), 1);
        // The audit has already moved the stock: 10 - 12 = -2.
        QCOMPARE(value("select kc_sl from jxc_kcsp where g_sn='G1' and ck_sn='100001'"), QString("-2"));
        // The newest log entry is the audit's, and it names the document number and the count of
        // goods.
        QCOMPARE(value("select log_note from jxc_log order by id desc limit 1"),
                 QString("采购退货单") + n + "通过审核，共1种商品");
    }

    // Runs the browser's query on its own. cs_kc decides whether goods without stock appear, cs_ct
    // whether the list is limited to the supplier's goods.
    void goodsOffered_data()
    {
        QTest::addColumn<bool>("negative");
        QTest::addColumn<bool>("supplierOnly");
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<QStringList>("offered");  // g_sn|kc_sl
        QTest::newRow("stock only") << false << false << "100001" << QStringList({"G1|10", "G2|5"});
        QTest::newRow("negative allowed: every goods with its stock")
            << true << false << "100001" << QStringList({"G1|10", "G2|5", "G3|0"});
        // Stock is looked up per warehouse, so what lies in 100001 does not make goods available
        // in 100002.
        QTest::newRow("another warehouse without stock") << false << false << "100002" << QStringList();
        // Negative stock is allowed in this row, so G3 is missing because of the supplier limit
        // and not for lack of stock.
        QTest::newRow("the supplier's goods") << true << true << "100001" << QStringList({"G1|10", "G2|5"});
    }
    void goodsOffered()
    {
        QFETCH(bool, negative);
        QFETCH(bool, supplierOnly);
        QFETCH(QString, warehouse);
        QFETCH(QStringList, offered);
        setParameter(QStringLiteral("cs_kc"), negative ? QStringLiteral("1") : QStringLiteral("0"));
        setParameter(QStringLiteral("cs_ct"), supplierOnly ? QStringLiteral("1") : QStringLiteral("0"));
        GoodsListContext c;
        c.partner = QStringLiteral("100002");
        c.warehouse = warehouse;
        const SqlText s = trade::cgthGoodsSql(c);
        // The wrapping select adds an order, which makes the comparison independent of the order
        // the inner query returns.
        QCOMPARE(rows(QStringLiteral("select g_sn,kc_sl from (%1) order by g_sn").arg(s.sql), s.binds), offered);
    }

    // Covers the three outcomes for goods without stock: refused outright, asked and declined,
    // asked and accepted. G1 has stock and is picked in each of them.
    void browserStockAnswerHoldsForOneAction_data()
    {
        QTest::addColumn<bool>("negative");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QStringList>("picked");
        QTest::addColumn<QString>("kind");
        QTest::newRow("refused") << false << true << QStringList({"G1"}) << "information";
        QTest::newRow("asked, No") << true << false << QStringList({"G1"}) << "question";
        QTest::newRow("asked, Yes") << true << true << QStringList({"G1", "G3", "G4"}) << "question";
    }
    void browserStockAnswerHoldsForOneAction()
    {
        QFETCH(bool, negative);
        QFETCH(bool, answer);
        QFETCH(QStringList, picked);
        QFETCH(QString, kind);
        // A second item without stock is needed: with G3 alone, one prompt per action could not be
        // told from one prompt per item.
        addGoods(QStringLiteral("G4"), QStringLiteral("可口可乐"), 3, 3, 3);
        setParameter(QStringLiteral("cs_kc"), negative ? QStringLiteral("1") : QStringLiteral("0"));
        DocEntry e(trade::cgthKind());
        e.activate(QDate::currentDate());
        GoodsPicker p = picker(e);
        m_prompter->answer(answer ? PromptAnswer::Yes : PromptAnswer::No);
        // Two goods without stock in one action: one message or question.
        p.addDirect({QStringLiteral("G3"), QStringLiteral("G1"), QStringLiteral("G4")}, 1);
        QCOMPARE(m_prompter->records().size(), 1);
        QCOMPARE(m_prompter->records().first().kind, kind);
        // Picks wait in jxc_tempspxf under the operator's name until commit(). G1 stands between
        // G3 and G4 in the call, so finding it here also shows that a refusal skips the item and
        // does not end the action.
        QStringList got = rows("select g_sn from jxc_tempspxf where a_name='admin' order by g_sn");
        QCOMPARE(got, picked);
        // The same goods twice is no question: the return has no duplicate test.
        m_prompter->clear();
        p.addDirect({QStringLiteral("G1")}, 1);
        QVERIFY(m_prompter->records().isEmpty());
        // A new action asks again.
        p.addDirect({QStringLiteral("G3")}, 1);
        // The earlier reply is not carried over: G3 prompts once more, whatever was answered the
        // first time.
        QCOMPARE(m_prompter->records().size(), 1);
    }

    void browserOkLeavesOutOnlyGoodsOfThisReturn()
    {
        // Both operators hold lines under N; admin picks G1 (which 小王 holds)
        // and G2 (which admin holds already).
        DocEntry e(trade::cgthKind());
        const QString n = e.activate(QDate::currentDate());
        addReturnLine(n, QStringLiteral("G2"), 1, 20);
        addReturnLine(n, QStringLiteral("G1"), 2, 10, QStringLiteral("小王"));
        GoodsPicker p = picker(e);
        p.addDirect({QStringLiteral("G1"), QStringLiteral("G2")}, 1);
        // commit() turns the scratch picks into lines of the return; until then linesOf() would
        // not show them.
        QVERIFY(p.commit());
        QCOMPARE(e.number(), n);
        // G2 stays at quantity 1, neither doubled nor raised, because admin already holds it. G1
        // is added although 小王 has it under the same number, and comes last as the newest line.
        QCOMPARE(linesOf(n), QStringList({"admin:G2:1", "小王:G1:2", "admin:G1:1"}));
        // Admin's lines only: 20 for G2 and 10 for G1. The 2 at 10 of 小王 would have made it 50.
        QCOMPARE(e.lineTotal(true), 20 + 10.0);
        QCOMPARE(rows("select count(*) from jxc_tempspxf where a_name='admin'"), QStringList{"0"});
    }

    // The expected message and the number of scratch rows are checked for each quantity; the limit
    // is the 10 of G1 in stock.
    void lineDialogRefusals_data()
    {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<bool>("negative");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("written");
        // Negative stock is allowed and Yes is scripted, so nothing but the quantity itself can
        // cause this refusal.
        QTest::newRow("zero") << 0.0 << true << true << "退货数量不能为0或负数！" << false;
        QTest::newRow("negative") << -1.0 << true << true << "退货数量不能为0或负数！" << false;
        // The boundary case: returning exactly the whole stock of 10 is accepted without a
        // message.
        QTest::newRow("within stock") << 10.0 << false << true << "" << true;
        QTest::newRow("over stock, refused") << 11.0 << false << true << "库存数量小于退货数量，不能退货！" << false;
        QTest::newRow("over stock, No") << 11.0 << true << false << "库存数量小于退货数量，退货后将产生负库存，继续退货吗?"
                                        << false;
        QTest::newRow("over stock, Yes") << 11.0 << true << true << "库存数量小于退货数量，退货后将产生负库存，继续退货吗?"
                                         << true;
    }
    void lineDialogRefusals()
    {
        QFETCH(double, quantity);
        QFETCH(bool, negative);
        QFETCH(bool, answer);
        QFETCH(QString, message);
        QFETCH(bool, written);
        setParameter(QStringLiteral("cs_kc"), negative ? QStringLiteral("1") : QStringLiteral("0"));
        LineEditor editor(trade::cgthKind());
        LineTarget t;
        // In this mode write() puts the line into the scratch table, which is why the last check
        // counts jxc_tempspxf and not jxc_thsp.
        t.mode = LineMode::AddScratch;
        t.goods = QStringLiteral("G1");
        t.warehouse = QStringLiteral("100001");
        editor.open(t);
        QCOMPARE(editor.stockText(), QString("10"));
        LineValues v = editor.initialValues();
        QCOMPARE(v.price, 10.0);  // the average cost
        v.quantity = quantity;
        // The amount must be worked out again after the quantity is changed; 11 at 10 gives 110.
        v.amount = LineEditor::amountOf(v.quantity, v.price);
        m_prompter->answer(answer ? PromptAnswer::Yes : PromptAnswer::No);
        QCOMPARE(editor.write(v), written);
        QCOMPARE(m_prompter->lastText(), message);
        QCOMPARE(value("select count(*) from jxc_tempspxf where a_name='admin'").toInt(), written ? 1 : 0);
    }

    // Scratch rows, lines and totals go by the operator logged in, so each step is preceded by the
    // login it belongs to. Changing the order of logins or commits changes which operator keeps
    // the shared number.
    void twoOperatorsKeepTheirReturnsApart()
    {
        DocEntry a(trade::cgthKind());
        const QString n = a.activate(QDate::currentDate());
        loginAs(QStringLiteral("小王"));
        DocEntry b(trade::cgthKind());
        // Both operators start with the same number, as neither has a line under it yet.
        QCOMPARE(b.activate(QDate::currentDate()), n);
        loginAs(QStringLiteral("admin"));
        GoodsPicker pa = picker(a);
        pa.addDirect({QStringLiteral("G1")}, 1);
        // Admin commits first and so keeps the number n.
        QVERIFY(pa.commit());
        loginAs(QStringLiteral("小王"));
        GoodsPicker pb = picker(b);
        pb.addDirect({QStringLiteral("G1"), QStringLiteral("G2")}, 1);
        // 小王's picks are his own: none swallowed by admin's G1.
        QCOMPARE(rows("select count(*) from jxc_tempspxf where a_name='小王'"), QStringList{"2"});
        QVERIFY(pb.commit());
        // The commit of 小王 moved his return to a new number, so b.number() is only meaningful for
        // the later checks when read after it.
        QVERIFY(b.number() != n);
        QCOMPARE(b.lineTotal(true), 10 + 20.0);
        QCOMPARE(b.save(returnRequest(30, 30)).status, DocEntry::SaveStatus::Saved);
        loginAs(QStringLiteral("admin"));
        // Admin's total is still the 10 of his one G1; the lines of 小王 have not leaked into it.
        QCOMPARE(a.lineTotal(true), 10.0);
        QCOMPARE(a.save(returnRequest(10, 10)).status, DocEntry::SaveStatus::Saved);
        QCOMPARE(linesOf(n), QStringList{"admin:G1:1"});
        QCOMPARE(linesOf(b.number()), QStringList({"小王:G1:1", "小王:G2:1"}));
        // Each header carries only its own operator's value, 10 and 30, stored negative. The
        // comparison also expects the new number to sort after n.
        QCOMPARE(rows("select gl_djh,th_yfje from jxc_thd order by gl_djh"),
                 QStringList({n + "|-10", b.number() + "|-30"}));
    }

    // Adding one G2 at 20 raises the value from 100 to 120. With cs_cgje at 0 the refund is set to
    // the full new value, dropping the 80 agreed before; with 1 the 80 stays.
    void pendingRetotal_data()
    {
        QTest::addColumn<QString>("cgje");
        QTest::addColumn<QString>("after");  // th_yfje|th_sfje after a line is added
        QTest::newRow("refund follows the value") << "0" << "-120|-120";
        QTest::newRow("refund kept") << "1" << "-120|-80";
    }
    void pendingRetotal()
    {
        QFETCH(QString, cgje);
        QFETCH(QString, after);
        setParameter(QStringLiteral("cs_cgje"), cgje);
        DocEntry e(trade::cgthKind());
        const QString n = e.activate(QDate::currentDate());
        addReturnLine(n, QStringLiteral("G1"), 10, 10);
        const DocEntry::SaveResult saved = e.save(returnRequest(100, 80));
        QCOMPARE(saved.status, DocEntry::SaveStatus::Saved);
        // A line added to the pending return.
        GoodsPicker p(trade::cgthKind());
        // Points the picker at a saved header instead of an open entry. Header id and number
        // belong to the same return: the id finds the amounts to re-total, the number the lines.
        PickTarget t;
        t.pending = true;
        t.headerId = saved.headerId;
        t.number = n;
        t.warehouse = QStringLiteral("100001");
        p.setTarget(t);
        // The target is set before begin(), so the picking starts for the pending return.
        p.begin();
        p.addDirect({QStringLiteral("G2")}, 1);
        QVERIFY(p.commit());
        QCOMPARE(rows("select th_yfje,th_sfje from jxc_thd where id=?", {saved.headerId}), QStringList{after});
        // Deleting every line deletes the return.
        DocPending pending(trade::cgthKind());
        // The ids are collected before the loop, because each deleteLine() changes the table they
        // come from.
        const QStringList ids = rows("select id from jxc_thsp where gl_djh=?", {n});
        for (const QString &id : ids)
            QVERIFY(pending.deleteLine(saved.headerId, id.toLongLong()));
        // The header disappears with its last line, so no return without lines remains in the
        // pending list.
        QCOMPARE(value("select count(*) from jxc_thd"), QString("0"));
    }

    void listTemplates()
    {
        DocEntry e(trade::cgthKind());
        const QString n = e.activate(QDate::currentDate());
        addReturnLine(n, QStringLiteral("G1"), 5, 20);
        const DocEntry::SaveResult saved = e.save(returnRequest(100, 80));
        // Renders a list's rows through its template and demands three things of the result: no
        // warnings, the heading at the start of the first page, and one known text somewhere on
        // it.
        auto check = [](const QString &templ, const SqlText &s, const QString &heading, const QString &line) {
            // The dates only fill the printed variables; they do not filter the rows, which come
            // from the query passed in.
            QMap<QString, QString> vars{{"date1", "2024-02-01"}, {"date2", "2024-02-29"}};
            // This template takes its heading from a variable, so the same text is supplied here
            // and expected in the check below.
            if (templ == QLatin1String("cgthdjb"))
                vars.insert("bTitle", "采购退货单据表");
            const report::Report r = listReport(templ, templ, report::ReportDataset::fromSql(s.sql, s.binds), vars);
            const report::PreparedReport p = r.prepare();
            QVERIFY2(p.warnings.isEmpty(), qPrintable(p.warnings.join('\n')));
            const QString text = p.pageTexts(0).join(' ');
            QVERIFY2(text.startsWith(heading), qPrintable(text));
            QVERIFY2(text.contains(line), qPrintable(text));
        };
        // Has to run before the audit, while the return is still pending. The refund prints with
        // its stored sign, -80.00, whereas the detail list further down prints a positive 100.00.
        check("cgthdsh", DocPending(trade::cgthKind()).listSql({}), "采购退货待审核", "-80.00");
        QCOMPARE(auditCgth(saved.headerId).status, AuditStatus::Posted);
        DocQuery q(trade::cgthKind());
        q.criteria = {QDate::currentDate().addDays(-1), QDate::currentDate(), QString()};
        check("cgthdjb", q.upperSql(0), "采购退货单据表", n);
        check("cgthhzb", q.upperSql(1), "采购退货汇总表", "金龙鱼食用油");
        check("cgthmxb", q.upperSql(2), "采购退货明细表", "100.00");
    }

    // The refund can still be changed at the audit: it is saved as 100, corrected to 50, and the
    // header and the payment ledger must both carry the corrected figure.
    void auditDialogCorrectsTheRefund()
    {
        DocEntry e(trade::cgthKind());
        const QString n = e.activate(QDate::currentDate());
        addReturnLine(n, QStringLiteral("G1"), 5, 20);
        const DocEntry::SaveResult saved = e.save(returnRequest(100, 100));
        // The stored amounts are -100, but the dialog's values come back positive, so the operator
        // sees and edits plain figures.
        const trade::AuditCheckValues v = trade::readCgthCheck(saved.headerId);
        QCOMPARE(v.due, 100.0);
        QCOMPARE(v.paid, 100.0);
        // The corrected refund is passed positive and stored as -50. The quote in the note must
        // not break the statement, and the note is expected in the form makeSqlSafeValue() gives
        // it.
        QCOMPARE(trade::saveCgthChecked(saved.headerId, 50, QStringLiteral("退回'残次")).status, AuditStatus::Posted);
        QCOMPARE(rows("select th_status,th_yfje,th_sfje,th_note from jxc_thd where gl_djh=?", {n}),
                 QStringList{"1|-100|-50|" + makeSqlSafeValue(QStringLiteral("退回'残次"))});
        // The ledger was written from the corrected refund, -50, and not from the -100 saved
        // earlier.
        QCOMPARE(rows("select k_yfje,k_sfje from jxc_ysyfk where gl_djh=?", {n}), QStringList{"-100|-50"});
    }
};

// The moc include that follows is required because a class with Q_OBJECT is defined in this source
// file and not in a header.
JXC_TEST_CLASS(TestCgth)
#include "tst_cgth.moc"
