// The customer return without its window: the signs of its amounts from
// save to ledger, the pending re-total (pseudo goods counted, cs_xsje), the
// goods lists by what the customer bought (cs_xt on, off, empty), the
// customer's level price, the cost read again at every OK, several picks at
// once, the save's refusals and the audit on save under a count lock, two
// operators under one number, the whole-sale copy (its number claim, a
// missing sale), each write made to fail halfway, the list templates and the
// audit dialog's refund.
#include "testregistry.h"

#include "failingtrigger.h"
#include "tradekit.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/base/textsafety.h"
#include "core/books/cancel.h"
#include "core/books/ledger.h"
#include "core/books/partnerledger.h"
#include "core/books/posting.h"
#include "core/db/engine.h"
#include "docframe/docentry.h"
#include "docframe/docpending.h"
#include "docframe/docprint.h"
#include "docframe/docquery.h"
#include "docframe/goodspicker.h"
#include "docframe/lineeditor.h"
#include "report/reportdataset.h"
#include "report/reportmodel.h"
#include "trade/xsthkind.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using namespace jxc;
using namespace jxc::docframe;
using namespace tradekit;

namespace {

// The main warehouse, the customer on the third price level, and the sale that init() posts.
// Expected values in the tests below rest on that setup.
const QString kMain = QStringLiteral("100001");
const QString kLevel3 = QStringLiteral("200001");
const QString kSale = QStringLiteral("XS24011510001");

// The form in which the date columns are filled, so a test can hand the same day to a helper, a
// column or a cost lookup as plain text.
QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

// An unsaved return line of `op` under `number`.
void addReturnLine(const QString &number, const QString &goods, double quantity, double price,
                   const QString &op = QStringLiteral("admin"), double cost = 10)
{
    // Written straight to the line table, past the picker and the line editor, so a test sets the
    // price and cost itself. The rate th_dzl is 1, which makes th_zje and th_zhje equal: 8 at 15
    // with cost 10 gives 120, 120 and a total cost of 80.
    db::execSql(QStringLiteral("insert into jxc_xsthsp (gl_djh,g_sn,th_sl,th_dj,th_zje,th_dzl,th_zhje,th_cbj,th_zcb,a_name,"
                               "t_ph) values (?,?,?,?,?,1,?,?,?,?,'')"),
                {number, goods, quantity, price, quantity * price, quantity * price, cost, quantity * cost, op});
}

// The lines under a number in the order they were written, whoever wrote them. The operator comes
// first in each text, so a line landing under the wrong name fails the comparison.
QStringList linesOf(const QString &number)
{
    return rows(QStringLiteral("select a_name,g_sn,th_sl,th_dj,th_zje,th_dzl,th_zhje,th_cbj,th_zcb from jxc_xsthsp "
                               "where gl_djh=? order by id"),
                {number});
}

// A request that save accepts as it stands once lines exist. Due and refund are given as positive
// amounts, as the operator types them; save turns their sign. The customer text has to belong to
// the customer code, because save refuses a pair that does not match.
DocEntry::SaveRequest returnRequest(double due, double refund, const QString &customer = kLevel3,
                                    const QString &customerText = QStringLiteral("三级客户"))
{
    DocEntry::SaveRequest r = request(customer, customerText, refund);
    r.header.payable = due;
    r.header.handler = QStringLiteral("100003");
    r.handlerText = QStringLiteral("王销售");
    return r;
}

// A picker that fills the unsaved return of `entry` from the main warehouse. The customer matters
// because the price of a new pick depends on his level.
GoodsPicker picker(DocEntry &entry, const QString &customer = kLevel3) { return entryPicker(entry, customer, kMain); }

// Makes every write of `what` ("insert"/"update") on `table` fail for the goods code.
void failOn(const QString &what, const QString &table, const QString &condition)
{
    // The condition is SQL over the row being written, seen as new.* on insert and update and as
    // old.* on delete. With "true" the first row fails; a condition on one goods code lets other
    // rows through first, so the failure comes in the middle of a write.
    jxctest::addFailingTrigger(QStringLiteral("fail_%1_%2").arg(what, table),
                               QStringLiteral("before %1 on %2").arg(what, table), condition);
}

// The snapshot for the all-or-nothing test: what books() gives, plus the returns with their lines,
// the customer balances and the sold quantities. Headers and lines are read with every column, so
// a change to a field no test names still shows up.
QMap<QString, QStringList> everything()
{
    QMap<QString, QStringList> b = books();
    b.insert(QStringLiteral("headers"), rows(QStringLiteral("select * from jxc_xsthd order by id")));
    b.insert(QStringLiteral("lines"), rows(QStringLiteral("select * from jxc_xsthsp order by id")));
    b.insert(QStringLiteral("customers"), rows(QStringLiteral("select kh_sn,kh_lwje from jxc_khxx order by kh_sn")));
    b.insert(QStringLiteral("sold"), rows(QStringLiteral("select g_sn,ck_sn,kc_xssl from jxc_kcsp order by g_sn,ck_sn")));
    return b;
}

} // namespace

// Each test starts from newly built books, so tests may change settings, prices and stock freely.
// Most switch audit on save off through init() and call auditXsth themselves when they need the
// posted state.
class TestXsth : public QObject {
    Q_OBJECT
    std::unique_ptr<TradeSet> m_set;
    // Answers the prompts and records their texts. Tests read the records to prove which message
    // appeared, or that none did.
    std::unique_ptr<ScriptedPrompter> m_prompter;

private Q_SLOTS:
    // Builds the state the expected numbers are derived from: G1 has 8 in stock at cost 10 and 2
    // sold, G2 has 5 at cost 20, and G3 was sold once without a receipt.
    void init()
    {
        m_set = std::make_unique<TradeSet>();
        m_prompter = std::make_unique<ScriptedPrompter>();
        // Created with empty rights, which auditAllDeleteAndDuplicateNumbers relies on when this
        // operator deletes a pending return.
        addOperator(QStringLiteral("100002"), QStringLiteral("小王"), QString());
        addLevelCustomer(kLevel3, QStringLiteral("三级客户"), QStringLiteral("1003"));
        // No price level is given, so his new picks take the plain price g_sj, 15, where the
        // level-3 customer pays 12.
        addLevelCustomer(QStringLiteral("200002"), QStringLiteral("新客户"));
        // Every level has its own price, so a pick that reads the wrong level cannot pass by
        // chance. All goods share the same prices, which keeps the expected totals easy to derive.
        db::execSql(QStringLiteral("update jxc_goods set g_sj=15,g_sj1=14,g_sj2=13,g_sj3=12,g_sj4=11,g_sj5=10"));
        loginAs(QStringLiteral("admin"));
        // With 0 a save leaves the return pending. An empty value or 1 would audit it at once, and
        // the tests that look at the pending state would find it posted.
        setParameter(QStringLiteral("cs_shdj"), QStringLiteral("0"));
        setParameter(QStringLiteral("cs_xt"), QStringLiteral("1"));
        setParameter(QStringLiteral("cs_xsje"), QStringLiteral("1"));
        setParameter(QStringLiteral("cs_kc"), QStringLiteral("1"));
        // Stock: G1 10 at 10 and G2 5 at 20 in the main warehouse; G1 sold
        // to the level-3 customer from there.
        const qint64 r = addReceipt(QStringLiteral("CJ24011010001"), QStringLiteral("2024-01-10"),
                                    {{"G1", 10, 10}, {"G2", 5, 20}});
        // The receipt is posted before the sale, so that G1 has its 10 pieces and a cost of 10
        // when the sale takes 2 of them.
        QCOMPARE(auditCgjh(r).status, AuditStatus::Posted);
        // This gives the customer a history of G1 and G3. G3 was never received, so its total
        // stock goes to -1, a value goodsOffered expects.
        const qint64 s = addSale(kSale, QStringLiteral("2024-01-15"), kLevel3, {{"G1", 2, 15, 10}, {"G3", 1, 7, 5}});
        QCOMPARE(auditSpxs(s).status, AuditStatus::Posted);
        // Whatever the setup prompted is dropped, because some tests compare the full list of
        // recorded texts or require it to be empty.
        m_prompter->clear();
    }
    void cleanup()
    {
        // Released in the reverse of the order in which init() creates them.
        m_prompter.reset();
        m_set.reset();
    }

    // A return of value 120 with refund 100: negative on the pending tab,
    // positive in the document list, negative in the ledger, and the
    // customer's balance down by 120 and up by 100.
    void signsFromSaveToLedger()
    {
        DocEntry e(trade::xsthKind());
        const QString n = e.activate(QDate::currentDate());
        addReturnLine(n, QStringLiteral("G1"), 8, 15);
        // Read before the save, so the check after the audit measures only what this return moved,
        // not the opening balance or the sale of the setup.
        const double balance = textNumber(getCurrentLjje(kLevel3, QStringLiteral("kh")));
        const DocEntry::SaveResult saved = e.save(returnRequest(120, 100));
        QCOMPARE(saved.status, DocEntry::SaveStatus::Saved);
        // The request held 120 and 100; the header stores both negated. Status 0 shows that the
        // save did not audit.
        QCOMPARE(rows("select th_yfje,th_sfje,th_jsfs,th_status,th_qk from jxc_xsthd where gl_djh=?", {n}),
                 QStringList{"-120|-100|1|0|False"});
        QCOMPARE(value("select log_note from jxc_log order by id desc limit 1"),
                 QString("增加未审核顾客退货单") + n + "，共1种商品");

        // The tab's select is wrapped as a subquery, so the test reads only the columns it needs.
        // The open amount is -120 less -100, which is -20.
        const SqlText pending = DocPending(trade::xsthKind()).listSql({});
        QCOMPARE(rows(QStringLiteral("select th_yfje,th_sfje,wfje from (%1)").arg(pending.sql), pending.binds),
                 QStringList{"-120|-100|-20"});

        QCOMPARE(auditXsth(saved.headerId).status, AuditStatus::Posted);
        DocQuery q(trade::xsthKind());
        // A range from yesterday to today, so the return dated today falls inside it.
        q.criteria.from = QDate::currentDate().addDays(-1);
        q.criteria.to = QDate::currentDate();
        // The number picks the list: 0 the documents, 1 the summary by goods, 2 the single lines.
        // This query turns the stored signs back, so -120 in the header reads as 120 here.
        const SqlText list = q.upperSql(0);
        QCOMPARE(rows(QStringLiteral("select yfje,sfje,wfje from (%1)").arg(list.sql), list.binds),
                 QStringList{"120|100|20"});
        // Quantity, amount and total cost are negative while the unit cost stays positive. The
        // profit is the amount less the cost: -120 less -80 is -40.
        QCOMPARE(rows("select gl_flag,g_sn,gl_sl,gl_zje,gl_cbj,gl_zcb,gl_lr from jxc_goodslist where gl_djh=?", {n}),
                 QStringList{"xt|G1|-8|-120|10|-80|-40"});
        QCOMPARE(rows("select k_yfje,k_sfje from jxc_ysyfk where gl_djh=?", {n}), QStringList{"-120|-100"});
        // The due of -120 lowers what the customer owes and the refund of -100 raises it again, a
        // net change of -20.
        QCOMPARE(textNumber(getCurrentLjje(kLevel3, QStringLiteral("kh"))), balance - 20);
        // 10 received, 2 sold and 8 returned leave 16.
        QCOMPARE(value("select kc_sl from jxc_kcsp where g_sn='G1' and ck_sn=?", {kMain}), QString("16"));
        // The return counts against the sold quantity: 2 less 8 is -6. It may go below zero, since
        // more is returned here than this warehouse sold.
        QCOMPARE(value("select kc_xssl from jxc_kcsp where g_sn='G1' and ck_sn=?", {kMain}), QString("-6"));
        // The goods summary and the detail list show the return positive.
        QCOMPARE(rows(QStringLiteral("select g_sn,sl,zje from (%1)").arg(q.upperSql(1).sql), q.upperSql(1).binds),
                 QStringList{"G1|8|120"});
        QCOMPARE(rows(QStringLiteral("select sl,zje from (%1)").arg(q.upperSql(2).sql), q.upperSql(2).binds),
                 QStringList{"8|120"});
    }

    void pendingRetotal_data()
    {
        QTest::addColumn<QString>("xsje");
        QTest::addColumn<QString>("after");  // th_yfje|th_sfje after a line of 20 is added
        // The lines come to 120 + 5 + 20 = 145, pseudo goods included. The refund keeps the 100
        // that was agreed at the save.
        QTest::newRow("cs_xsje on: only the refund due moves") << "1" << "-145|-100";
        // The refund is overwritten with the line total too, so the 100 from the save is lost.
        QTest::newRow("cs_xsje off: both follow the lines") << "0" << "-145|-145";
    }
    void pendingRetotal()
    {
        QFETCH(QString, xsje);
        QFETCH(QString, after);
        setParameter(QStringLiteral("cs_xsje"), xsje);
        DocEntry e(trade::xsthKind());
        const QString n = e.activate(QDate::currentDate());
        addReturnLine(n, QStringLiteral("G1"), 8, 15);
        // A discount line of the pseudo goods: left out of the unsaved
        // footer, counted by the pending re-total.
        addReturnLine(n, kPseudoGoods, 1, 5, QStringLiteral("admin"), 0);
        // The footer of the unsaved return shows 120, not 125, because the line of 5 on the pseudo
        // goods is left out.
        QCOMPARE(e.lineTotal(true), 120.0);
        const DocEntry::SaveResult saved = e.save(returnRequest(120, 100));
        GoodsPicker p(trade::xsthKind());
        // Aims the picker at the saved return instead of the entry page. The header id names the
        // return whose totals are worked out again at commit, and the number is the one its lines
        // hang on.
        PickTarget t;
        t.pending = true;
        t.headerId = saved.headerId;
        t.number = n;
        t.partner = kLevel3;
        t.warehouse = kMain;
        p.setTarget(t);
        p.begin();
        QCOMPARE(p.addDirect({QStringLiteral("G2")}, 1), 1);
        // Sets the scratch line to a round 20 whatever price the customer's level gave. Price and
        // amount are stored separately, so both have to be changed.
        db::execSql("update jxc_tempspxf set ts_dj=20,ts_zje=20");
        QVERIFY(p.commit());
        QCOMPARE(rows("select th_yfje,th_sfje from jxc_xsthd where id=?", {saved.headerId}), QStringList{after});
        // Deleting every line deletes the return.
        DocPending pending(trade::xsthKind());
        // The ids are fetched in full before the loop begins, so deleting lines does not disturb
        // the walk. The header goes with its last line.
        for (const QString &id : rows("select id from jxc_xsthsp where gl_djh=?", {n}))
            QVERIFY(pending.deleteLine(saved.headerId, id.toLongLong()));
        QCOMPARE(value("select count(*) from jxc_xsthd"), QString("0"));
    }

    void goodsOffered_data()
    {
        QTest::addColumn<QString>("xt");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QStringList>("offered");  // g_sn|kc_sl in list order
        // G3 was sold to him but has no stock row in the warehouse.
        QTest::newRow("on: what he bought, stock of the warehouse") << "1" << "200001" << QStringList{"G1|8"};
        QTest::newRow("empty counts as on") << "" << "200001" << QStringList{"G1|8"};
        QTest::newRow("on: a customer who never bought here") << "1" << "200002" << QStringList();
        // Ordered by g_xspl as set in the test: 5, 3, 0. G3 keeps its total of -1 although its
        // jxc_kcsp row is deleted, so that figure does not come from the warehouse rows.
        QTest::newRow("off: every goods, most sold first, total stock")
            << "0" << "200002" << QStringList({"G1|8", "G3|-1", "G2|5"});
    }
    void goodsOffered()
    {
        QFETCH(QString, xt);
        QFETCH(QString, customer);
        QFETCH(QStringList, offered);
        if (xt.isEmpty() && db::isPostgres(db::conn()))
            QSKIP("an empty text in a number column is a SQLite file's: a server's column refuses it");
        // Set before the select is built, because xsthGoodsSql takes only customer and warehouse
        // and the setting decides which list it returns.
        setParameter(QStringLiteral("cs_xt"), xt);
        // Gives the three goods distinct sales ranks, so the expected order is fixed and not a
        // matter of ties.
        db::execSql("update jxc_goods set g_xspl=case g_sn when 'G1' then 5 when 'G3' then 3 else 0 end");
        // Takes away the warehouse row of G3. With cs_xt on, G3 then drops out although the
        // customer bought it.
        db::execSql("delete from jxc_kcsp where g_sn='G3'");
        GoodsListContext c;
        c.partner = customer;
        c.warehouse = kMain;
        const SqlText s = trade::xsthGoodsSql(c);
        QCOMPARE(rows(QStringLiteral("select g_sn,kc_sl from (%1)").arg(s.sql), s.binds), offered);
        // The sort terms read the same list: sorting by stock keeps its rows.
        const SqlText sorted{s.sql.left(s.sql.lastIndexOf(QStringLiteral("order"))) + QStringLiteral("order by kc_sl"), s.binds};
        // Only the number of rows is compared, as the order is meant to differ. The binds stay the
        // same because just the final order clause is replaced.
        QCOMPARE(rows(QStringLiteral("select count(*) from (%1)").arg(sorted.sql), sorted.binds),
                 QStringList{QString::number(offered.size())});
    }

    // Level "1003": the third level price on a new pick, through the line
    // dialog and through several picks at once (quantity 1, no question),
    // each with the cost at the return's date.
    void levelPriceAndSeveralPicks()
    {
        setParameter(QStringLiteral("cs_cs013"), 1);
        setParameter(QStringLiteral("cs_xsdj"), 0);
        // Lifts the limit to goods he bought before. G2 is picked below and he never bought it.
        setParameter(QStringLiteral("cs_xt"), QStringLiteral("0"));
        DocEntry e(trade::xsthKind());
        const QString n = e.activate(QDate::currentDate());
        LineEditor editor(trade::xsthKind());
        LineTarget t;
        t.mode = LineMode::AddScratch;
        t.goods = QStringLiteral("G1");
        t.partner = kLevel3;
        t.warehouse = kMain;
        editor.open(t);
        // 12 is g_sj3. His earlier purchase and the plain price were both 15, so falling back to
        // either would show here.
        QCOMPARE(editor.initialValues().price, 12.0);
        QCOMPARE(editor.initialValues().cost, 10.0);

        GoodsPicker p = picker(e);
        // The result is the number of lines added. They wait in the scratch table jxc_tempspxf
        // under the operator's name until commit.
        QCOMPARE(p.addDirect({QStringLiteral("G1"), QStringLiteral("G2"), QStringLiteral("G3")}, 1), 3);
        QVERIFY(m_prompter->records().isEmpty());
        QCOMPARE(rows("select g_sn,ts_dj,ts_sl,ts_zje,ts_dzl from jxc_tempspxf where a_name='admin' order by id"),
                 QStringList({"G1|12|1|12|1", "G2|12|1|12|1", "G3|12|1|12|1"}));
        // The same goods again is no question either.
        QCOMPARE(p.addDirect({QStringLiteral("G1")}, 1), 1);
        QVERIFY(m_prompter->records().isEmpty());
        QVERIFY(p.commit());
        // The second G1 stays a line of its own and is not merged into the first. G3 has no
        // receipt to derive a cost from by hand, so the expectation asks the same cost function
        // for the return's date.
        QCOMPARE(linesOf(n), QStringList({"admin|G1|1|12|12|1|12|10|10", "admin|G2|1|12|12|1|12|20|20",
                                          "admin|G3|1|12|12|1|12|" + numberText(getCbjAtDate("G3", kMain, today()))
                                              + "|" + numberText(getCbjAtDate("G3", kMain, today())),
                                          "admin|G1|1|12|12|1|12|10|10"}));
    }

    // The cost of a line is read again at every OK: a receipt audited while
    // the dialog is open moves it; th_zhje follows the amount.
    void costReadAgainAtEveryOk()
    {
        DocEntry e(trade::xsthKind());
        const QString n = e.activate(QDate::currentDate());
        addReturnLine(n, QStringLiteral("G1"), 2, 15, QStringLiteral("admin"), 10);
        LineEditor editor(trade::xsthKind());
        LineTarget t;
        t.mode = LineMode::EntryLine;
        t.goods = QStringLiteral("G1");
        // EntryLine edits an existing row, so the editor needs its id; the goods code alone would
        // not tell two lines of the same goods apart.
        t.rowId = value("select id from jxc_xsthsp where gl_djh=?", {n}).toLongLong();
        t.partner = kLevel3;
        t.warehouse = kMain;
        t.documentDate = QDate::currentDate();
        editor.open(t);
        // Opening an existing line keeps its stored price. The level price of 12 applies to new
        // picks only.
        QCOMPARE(editor.initialValues().price, 15.0);
        QCOMPARE(editor.initialValues().cost, 10.0);
        // Eight more at 25 arrive while the editor is already open, which lifts the cost above the
        // 10 it was opened with.
        const qint64 r = addReceipt(QStringLiteral("CJ24011710001"), QStringLiteral("2024-01-17"), {{"G1", 8, 25}});
        QCOMPARE(auditCgjh(r).status, AuditStatus::Posted);
        const double cost = getCbjAtDate(QStringLiteral("G1"), kMain, today());
        QVERIFY(cost > 10);
        // These values still carry the old cost of 10. The line written below must hold the new
        // one, which proves that write looks it up again and does not store what it was handed.
        LineValues v = editor.initialValues();
        v.quantity = 3;
        v.amount = LineEditor::amountOf(3, v.price);
        QVERIFY(editor.write(v));
        // The amount is 3 x 15 = 45 and th_zhje equals it at rate 1. The total cost is 3 times the
        // cost just read, not 30.
        QCOMPARE(linesOf(n), QStringList{"admin|G1|3|15|45|1|45|" + numberText(cost) + "|" + numberText(3 * cost)});
        // Quantity 0 is the only refusal; a negative quantity is taken.
        v.quantity = 0;
        QVERIFY(!editor.write(v));
        QCOMPARE(m_prompter->lastText(), QString("数量不能为0！"));
        v.quantity = -1;
        v.amount = -15;
        QVERIFY(editor.write(v));
    }

    void saveRefusals_data()
    {
        QTest::addColumn<bool>("lines");
        QTest::addColumn<QString>("customer");
        QTest::addColumn<QString>("customerText");
        QTest::addColumn<QString>("handler");
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<QString>("message");
        // Customer, handler and warehouse are all valid here, so the missing lines are the only
        // possible ground for the refusal. The later rows each spoil one field in the same way.
        QTest::newRow("no lines") << false << "200001" << "三级客户" << "100003" << "100001"
                                  << "单据中没有业务发生，不能保存！";
        // The code is still filled while the edit is empty. A picked code alone does not count;
        // the text must match it.
        QTest::newRow("no customer") << true << "200001" << "" << "100003" << "100001" << "请选择客户！";
        QTest::newRow("edit is not the picked customer")
            << true << "200001" << "新客户" << "100003" << "100001" << "请选择客户！";
        QTest::newRow("no handler") << true << "200001" << "三级客户" << "" << "100001" << "请选择经办人！";
        QTest::newRow("no warehouse") << true << "200001" << "三级客户" << "100003" << "" << "请选择仓库！";
    }
    void saveRefusals()
    {
        QFETCH(bool, lines);
        QFETCH(QString, customer);
        QFETCH(QString, customerText);
        QFETCH(QString, handler);
        QFETCH(QString, warehouse);
        QFETCH(QString, message);
        DocEntry e(trade::xsthKind());
        const QString n = e.activate(QDate::currentDate());
        if (lines)
            addReturnLine(n, QStringLiteral("G1"), 1, 15);
        DocEntry::SaveRequest r = returnRequest(15, 15, customer, customerText);
        // Code and text are emptied together, as in a field the operator never filled.
        r.header.handler = handler;
        r.handlerText = handler.isEmpty() ? QString() : QStringLiteral("王销售");
        r.header.warehouse = warehouse;
        r.warehouseText = warehouse.isEmpty() ? QString() : QStringLiteral("主仓库");
        QCOMPARE(e.save(r).status, DocEntry::SaveStatus::Refused);
        // The full list is compared, so the refusal must give exactly one message and stop at the
        // first failed check.
        QCOMPARE(m_prompter->texts(), QStringList{message});
        QCOMPARE(value("select count(*) from jxc_xsthd"), QString("0"));
    }

    void auditOnSave_data()
    {
        QTest::addColumn<QString>("shdj");
        QTest::addColumn<QString>("countDate");  // '' no pending count
        QTest::addColumn<QString>("status");
        QTest::newRow("empty counts as audit on save") << "" << "" << "1";
        // A refused audit does not undo the save: the return is stored and stays at status 0.
        QTest::newRow("a count dated the same day leaves it pending") << "1" << "today" << "0";
        QTest::newRow("a count dated later does not lock") << "1" << "tomorrow" << "1";
    }
    void auditOnSave()
    {
        QFETCH(QString, shdj);
        QFETCH(QString, countDate);
        QFETCH(QString, status);
        // An empty setting: an empty text in a SQLite file (as older books
        // hold it), NULL on a server, whose column holds numbers only.
        setParameter(QStringLiteral("cs_shdj"),
                     shdj.isEmpty() && db::isPostgres(db::conn()) ? QVariant() : QVariant(shdj));
        // The count covers G1 in the main warehouse, the same goods and warehouse as the return
        // below, so only the date decides whether it locks.
        if (!countDate.isEmpty())
            addPendingCount(QStringLiteral("PD24011010001"), kMain,
                            QDate::currentDate().addDays(countDate == QLatin1String("today") ? 0 : 1).toString(Qt::ISODate),
                            QStringLiteral("G1"));
        DocEntry e(trade::xsthKind());
        const QString n = e.activate(QDate::currentDate());
        addReturnLine(n, QStringLiteral("G1"), 2, 15);
        const DocEntry::SaveResult r = e.save(returnRequest(30, 30));
        QCOMPARE(r.status, DocEntry::SaveStatus::Saved);
        // The operator is told before anything is written that the save will also audit. This
        // prompt comes first even when the audit is then refused by a count.
        QVERIFY(m_prompter->records().first().text.startsWith(QStringLiteral("单据保存后将直接审核")));
        QCOMPARE(value("select th_status from jxc_xsthd where gl_djh=?", {n}), status);
        // One ledger row for the one line when posted, none when the count held it back.
        QCOMPARE(value("select count(*) from jxc_goodslist where gl_djh=?", {n}), status == "1" ? QString("1") : QString("0"));
        if (status == QLatin1String("0"))
            QVERIFY(m_prompter->lastText().contains(QStringLiteral("盘点")));
    }

    void twoOperatorsKeepTheirReturnsApart()
    {
        setParameter(QStringLiteral("cs_xt"), QStringLiteral("0"));
        DocEntry a(trade::xsthKind());
        const QString n = a.activate(QDate::currentDate());
        loginAs(QStringLiteral("小王"));
        DocEntry b(trade::xsthKind());
        // Nothing is written under n yet, so the second operator is offered the same number. The
        // clash shows only once lines exist.
        QCOMPARE(b.activate(QDate::currentDate()), n);
        loginAs(QStringLiteral("admin"));
        GoodsPicker pa = picker(a);
        pa.addDirect({QStringLiteral("G1")}, 1);
        QVERIFY(pa.commit());
        loginAs(QStringLiteral("小王"));
        // Both operators pick at the same time into one scratch table; the rows are kept apart by
        // a_name.
        GoodsPicker pb = picker(b, QStringLiteral("200002"));
        pb.addDirect({QStringLiteral("G1"), QStringLiteral("G2")}, 1);
        QCOMPARE(rows("select count(*) from jxc_tempspxf where a_name='小王'"), QStringList{"2"});
        QVERIFY(pb.commit());
        // At commit n already holds the first operator's line, so this entry moves to a new number
        // and its own lines go there.
        QVERIFY(b.number() != n);
        // Two goods at the plain price of 15, as this customer has no level. The other operator's
        // 12 is not mixed in.
        QCOMPARE(b.lineTotal(true), 30.0);
        QCOMPARE(b.save(returnRequest(30, 30, QStringLiteral("200002"), QStringLiteral("新客户"))).status,
                 DocEntry::SaveStatus::Saved);
        loginAs(QStringLiteral("admin"));
        QCOMPARE(a.lineTotal(true), 12.0);
        QCOMPARE(a.save(returnRequest(12, 12)).status, DocEntry::SaveStatus::Saved);
        QCOMPARE(rows("select gl_djh,kh_sn,th_yfje from jxc_xsthd order by gl_djh"),
                 QStringList({n + "|200001|-12", b.number() + "|200002|-30"}));
        QCOMPARE(rows("select distinct a_name from jxc_xsthsp where gl_djh=?", {b.number()}), QStringList{"小王"});
    }

    // The whole-sale copy: every line with the sale's costs, the pseudo goods
    // included, the header values, and a number nobody else holds.
    void wholeSaleCopy_data()
    {
        QTest::addColumn<bool>("othersHoldTheNumber");
        QTest::newRow("number free") << false;
        QTest::newRow("another operator holds lines under it") << true;
    }
    void wholeSaleCopy()
    {
        QFETCH(bool, othersHoldTheNumber);
        // The last value, 40, is what was paid. The G1 line carries a text that must arrive in
        // t_ph of the copied line, and the pseudo goods line has a negative price.
        const qint64 s = addSale(QStringLiteral("XS24011610001"), QStringLiteral("2024-01-16"), kLevel3,
                                 {{"G1", 3, 15, 10, "破损"}, {kPseudoGoods, 1, -5, 0}}, 40);
        db::execSql("update jxc_lsxsd set ls_note='质量问题' where id=?", {s});
        QCOMPARE(auditSpxs(s).status, AuditStatus::Posted);
        DocEntry e(trade::xsthKind());
        const QString proposed = e.activate(QDate::currentDate());
        // Places a foreign line under the proposed number, so the copy cannot claim it.
        if (othersHoldTheNumber)
            addReturnLine(proposed, QStringLiteral("G2"), 1, 20, QStringLiteral("小王"));
        // The sale to copy is handed over in this global. xsthActivation takes it and clears it,
        // so the next activation is an ordinary return.
        ctx().gZdthDjh = QStringLiteral("XS24011610001");
        EntryState state;
        state.number = proposed;
        state.date = QDate::currentDate();
        trade::xsthActivation(state);
        QVERIFY(ctx().gZdthDjh.isEmpty());
        // Customer and warehouse are fixed by the sale and get locked. keepTotals holds the sale's
        // due and paid, which the line total would otherwise replace.
        QVERIFY(state.changed && state.lockPartner && state.lockWarehouse && state.keepTotals);
        QCOMPARE(state.number != proposed, othersHoldTheNumber);
        // Due and paid come from the sale as 45 and 40, while the copied lines add up to 45 - 5 =
        // 40.
        QCOMPARE(QStringList({state.partnerCode, state.partnerText, state.warehouseText, state.handlerText, state.note,
                              numberText(state.payable), numberText(state.paid)}),
                 QStringList({"200001", "三级客户", "主仓库", "王销售", "质量问题", "45", "40"}));
        QCOMPARE(linesOf(state.number), QStringList({"admin|G1|3|15|45|1|45|10|30", "admin|00000000|1|-5|-5|1|-5|0|0"}));
        QCOMPARE(value("select t_ph from jxc_xsthsp where gl_djh=? and g_sn='G1'", {state.number}), QString("破损"));
        if (othersHoldTheNumber)
            QCOMPARE(linesOf(proposed).size(), 1);
        // The footer leaves the pseudo goods out.
        e.setNumber(state.number);
        // xsthActivation changes only the state, so the entry has to be given the claimed number
        // before it can total the copied lines. They give 45, without the -5.
        QCOMPARE(e.lineTotal(true), 45.0);
    }

    void wholeSaleOfNoSaleIsAnOrdinaryReturn()
    {
        DocEntry e(trade::xsthKind());
        // A number no sale has. The global must still be cleared, or the failed lookup would be
        // repeated at the next activation.
        ctx().gZdthDjh = QStringLiteral("XS99999999999");
        EntryState state;
        state.number = e.activate(QDate::currentDate());
        trade::xsthActivation(state);
        // The state is left alone, so the page goes on with the proposed number and no lines.
        QVERIFY(!state.changed);
        QVERIFY(ctx().gZdthDjh.isEmpty());
        QCOMPARE(e.lineCount(), 0);
    }

    // Each write is all or nothing.
    void failedWritesLeaveTheDatabaseAsItWas_data()
    {
        QTest::addColumn<QString>("step");
        QTest::newRow("save") << "save";
        QTest::newRow("whole-sale copy") << "copy";
        QTest::newRow("pending line change") << "pending";
        QTest::newRow("audit") << "audit";
        QTest::newRow("cancel") << "cancel";
    }
    void failedWritesLeaveTheDatabaseAsItWas()
    {
        QFETCH(QString, step);
        DocEntry e(trade::xsthKind());
        const QString n = e.activate(QDate::currentDate());
        addReturnLine(n, QStringLiteral("G1"), 2, 15);
        addReturnLine(n, QStringLiteral("G2"), 1, 20);
        qint64 id = 0;
        // The save and copy cases fail before a saved return is needed, so only the other three
        // store one first.
        if (step != QLatin1String("save") && step != QLatin1String("copy"))
            id = e.save(returnRequest(50, 50)).headerId;
        if (step == QLatin1String("cancel"))
            QCOMPARE(auditXsth(id).status, AuditStatus::Posted);
        // Taken after the preparation of each case, so the comparison covers only the write that
        // is made to fail.
        const auto before = everything();
        bool threw = false;
        try {
            if (step == QLatin1String("save")) {
                failOn("insert", "jxc_xsthd", "true");
                e.save(returnRequest(50, 50));
            } else if (step == QLatin1String("copy")) {
                // The sale has G1 and G3. Failing on G3 alone lets a G1 line be inserted, which
                // must then be taken back.
                failOn("insert", "jxc_xsthsp", "new.g_sn='G3'");
                ctx().gZdthDjh = kSale;
                EntryState state;
                state.number = e.number();
                trade::xsthActivation(state);
            } else if (step == QLatin1String("pending")) {
                // The line itself can be changed; the failure comes when the header is given its
                // new totals. Without one transaction around both, the line would keep quantity 5
                // under the old total.
                failOn("update", "jxc_xsthd", "true");
                LineEditor editor(trade::xsthKind());
                LineTarget t;
                t.mode = LineMode::PendingLine;
                t.goods = QStringLiteral("G1");
                t.rowId = value("select id from jxc_xsthsp where gl_djh=? and g_sn='G1'", {n}).toLongLong();
                t.headerId = id;
                t.warehouse = kMain;
                editor.open(t);
                LineValues v = editor.initialValues();
                v.quantity = 5;
                editor.write(v);
            } else if (step == QLatin1String("audit")) {
                // The ledger row of G1 can go in before G2 fails, so stock and balance changes
                // made up to then have to be undone as well.
                failOn("insert", "jxc_goodslist", "new.g_sn='G2'");
                auditXsth(id);
            } else {
                failOn("delete", "jxc_goodslist", "old.g_sn='G2'");
                // The cancel may report its failure by returning false instead of throwing, so
                // both count as failed here.
                threw = !cancelAuditXsth(n);
            }
        } catch (const std::exception &) {
            threw = true;
        }
        // Checked before the snapshots: if the trigger never fired, an unchanged database would
        // prove nothing.
        QVERIFY(threw);
        QCOMPARE(everything(), before);
    }

    // Audit-all: one transaction per return; a return locked by a count
    // stays pending with the lock's message, the other is audited. Deleting
    // a pending return needs no right and is logged.
    void auditAllDeleteAndDuplicateNumbers()
    {
        DocEntry e(trade::xsthKind());
        QList<qint64> ids;
        for (const QString &g : {QStringLiteral("G1"), QStringLiteral("G2")}) {
            const QString n = e.activate(QDate::currentDate());
            addReturnLine(n, g, 1, 15);
            // Saved as pending, since init() turned audit on save off. ids holds the G1 return
            // first and the G2 return second, an order used further down.
            ids << e.save(returnRequest(15, 15)).headerId;
        }
        // Only G2 is being counted, so the G1 return in the same run is free to post.
        addPendingCount(QStringLiteral("PD24011010001"), kMain, today(), QStringLiteral("G2"));
        m_prompter->clear();
        // The refusal of one return neither stops the run nor takes back the one already posted.
        const DocPending::AuditAllResult all = DocPending(trade::xsthKind()).auditAll(ids);
        QCOMPARE(all.posted, 1);
        QCOMPARE(all.notPosted, 1);
        QCOMPARE(rows("select g_sn,h.th_status from jxc_xsthd h,jxc_xsthsp l where h.gl_djh=l.gl_djh order by g_sn"),
                 QStringList({"G1|1", "G2|0"}));
        QVERIFY(m_prompter->texts().last().contains(QStringLiteral("盘点")));

        // The pending one is deleted by an operator without rights.
        loginAs(QStringLiteral("小王"));
        const QString pendingNumber = value("select gl_djh from jxc_xsthd where id=?", {ids.at(1)});
        QVERIFY(DocPending(trade::xsthKind()).deleteDocument(ids.at(1)));
        QCOMPARE(value("select count(*) from jxc_xsthsp where gl_djh=?", {pendingNumber}), QString("0"));
        QCOMPARE(value("select log_note from jxc_log order by id desc limit 1"), QString("删除顾客退货单：") + pendingNumber);
        loginAs(QStringLiteral("admin"));

        // A pending return under the number of an audited one is audited
        // under a new number, and the operator is told.
        const QString audited = value("select gl_djh from jxc_xsthd where id=?", {ids.at(0)});
        // Inserted directly, because save would not give out a number that is in use. The amounts
        // are negative, as a saved return holds them.
        db::execSql("insert into jxc_xsthd (gl_djh,kh_sn,ck_sn,th_xsrq,th_yfje,th_sfje,u_sn,th_note,a_name,th_status,"
                    "th_checker,th_chkrq,th_qk,th_jsfs) values (?,'200001','100001',?,-12,-12,'100003','','小王',0,'','',0,1)",
                    {audited, today()});
        const qint64 copy = db::getSqlValue("select max(id) from jxc_xsthd").toLongLong();
        m_prompter->clear();
        const AuditResult r = auditXsth(copy);
        QCOMPARE(r.status, AuditStatus::Posted);
        QVERIFY(r.renumbered && r.number != audited);
        QVERIFY(m_prompter->lastText().contains(r.number));
        // Only the audited return is left under the old number; the pending one moved away from
        // it.
        QCOMPARE(value("select count(*) from jxc_xsthd where gl_djh=?", {audited}), QString("1"));
    }

    void listTemplates()
    {
        DocEntry e(trade::xsthKind());
        const QString n = e.activate(QDate::currentDate());
        addReturnLine(n, QStringLiteral("G1"), 8, 15);
        const DocEntry::SaveResult saved = e.save(returnRequest(120, 100));
        // A failed check inside the lambda returns from the lambda only, so the remaining
        // templates are still tried. The two dates are values for the report's heading and do not
        // filter the rows, which are already fetched.
        auto check = [](const QString &templ, const SqlText &s, const QString &heading, const QString &line) {
            const report::Report r = listReport(templ, templ, report::ReportDataset::fromSql(s.sql, s.binds),
                                                {{"date1", "2024-02-01"}, {"date2", "2024-02-29"}});
            const report::PreparedReport p = r.prepare();
            QVERIFY2(p.warnings.isEmpty(), qPrintable(p.warnings.join('\n')));
            const QString text = p.pageTexts(0).join(' ');
            QVERIFY2(text.startsWith(heading), qPrintable(text));
            QVERIFY2(text.contains(line), qPrintable(text));
        };
        // The pending template prints the stored sign, so the 120 returned appears as -120.00. The
        // detail template at the end prints the same value positive.
        check("xsthdsh", DocPending(trade::xsthKind()).listSql({}), "顾客退货待审核", "-120.00");
        QCOMPARE(auditXsth(saved.headerId).status, AuditStatus::Posted);
        DocQuery q(trade::xsthKind());
        // Sets the range in one go, with an empty third criterion, so no further filter narrows
        // the lists.
        q.criteria = {QDate::currentDate().addDays(-1), QDate::currentDate(), QString()};
        check("xsthdjb", q.upperSql(0), "顾客退货单据表", "三级客户");
        check("xsthhzb", q.upperSql(1), "顾客退货汇总表", "金龙鱼食用油");
        check("xsthmxb", q.upperSql(2), "顾客退货明细表", "120.00");
    }

    void auditDialogCorrectsTheRefund()
    {
        DocEntry e(trade::xsthKind());
        const QString n = e.activate(QDate::currentDate());
        addReturnLine(n, QStringLiteral("G1"), 8, 15);
        const DocEntry::SaveResult saved = e.save(returnRequest(120, 120));
        // The dialog reads the amounts back as positive, though the header holds -120 for both.
        const trade::AuditCheckValues v = trade::readXsthCheck(saved.headerId);
        QCOMPARE(v.due, 120.0);
        QCOMPARE(v.paid, 120.0);
        QCOMPARE(v.partnerName, QString("三级客户"));
        // Stores the corrected refund and audits in one call. The note holds a quote mark to prove
        // that it reaches the header in the form makeSqlSafeValue gives it.
        QCOMPARE(trade::saveXsthChecked(saved.headerId, 100, QStringLiteral("退回'残次")).status, AuditStatus::Posted);
        // The due stays at -120 and only the refund changes, from -120 to -100, so 20 remains open
        // in the customer's favour.
        QCOMPARE(rows("select th_status,th_yfje,th_sfje,th_note from jxc_xsthd where gl_djh=?", {n}),
                 QStringList{"1|-120|-100|" + makeSqlSafeValue(QStringLiteral("退回'残次"))});
        QCOMPARE(value("select log_note from jxc_log order by id desc limit 1"),
                 QString("顾客退货单") + n + "通过审核，共1种商品");
    }
};

JXC_TEST_CLASS(TestXsth)
#include "tst_xsth.moc"
