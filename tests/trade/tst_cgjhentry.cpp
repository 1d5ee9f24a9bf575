// The unsaved purchase receipt: the save's checks, its payment difference,
// its number (renumbered whenever others hold it, so two documents never
// share lines), audit on save, the barcode panel and the close prompt's No.
#include "testregistry.h"

#include "tradekit.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "docframe/docentry.h"
#include "docframe/goodspicker.h"
#include "docframe/lineeditor.h"
#include "trade/cgjhkind.h"

#include <QTest>

using namespace jxc;
using namespace jxc::docframe;
using namespace tradekit;

namespace {

// The ISO text form matches how j_jhrq is stored, so the result can be compared with a saved
// header and passed to addReceipt as its date.
QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

// The lines of a number as "operator:goods:quantity", in entry order.
QStringList linesOf(const QString &number)
{
    // The select filters by number only, not by operator, so a line of somebody else that slipped
    // under the number shows up and fails the comparison. rows() joins columns with "|"; a line
    // reads "admin:G1:3" once that is replaced.
    QStringList out = rows(QStringLiteral("select a_name,g_sn,jh_sl from jxc_jhsp where gl_djh=? order by id"), {number});
    out.replaceInStrings(QStringLiteral("|"), QStringLiteral(":"));
    return out;
}

// Picks `goods` through the browser logic into the entry's unsaved document.
void pick(DocEntry &entry, const QStringList &goods, double quantity = 1)
{
    // The commit may move the entry to another number when the shown one is held by others, so
    // callers read entry.number() again after a pick instead of reusing an earlier value.
    GoodsPicker picker = entryPicker(entry, QStringLiteral("100002"));
    // A failed check returns from this helper only; the calling test runs on and reports its own
    // follow-up failures.
    QCOMPARE(picker.addDirect(goods, quantity), int(goods.size()));
    QVERIFY(picker.commit());
}

} // namespace

// Exercises one unsaved receipt from the proposed number to the saved header. A test activates a
// DocEntry to get a number, puts lines under it directly, by picker, by line editor or by barcode,
// then saves or discards, and reads the header, line, ledger and log tables back by SQL. The
// logged-in operator is shared state: with two entries in play, loginAs has to name the right one
// before each step, because lines are written and recognised under that name.
class TestCgjhEntry : public QObject {
    Q_OBJECT
    std::unique_ptr<TradeSet> m_set;
    // Stands in for the message boxes: it records the texts shown and hands out queued answers.
    // With nothing queued a confirmation goes through, which is why most saves here need no
    // answer.
    std::unique_ptr<ScriptedPrompter> m_prompter;

private Q_SLOTS:
    // Qt Test calls this before each test function and each data row, so counts such as "no header
    // at all" start from a fresh account set.
    void init()
    {
        m_set = std::make_unique<TradeSet>();
        m_prompter = std::make_unique<ScriptedPrompter>();
        // The second operator gives the tests somebody else who can hold lines or headers under a
        // number proposed to admin.
        addOperator(QStringLiteral("100002"), QStringLiteral("小王"), QStringLiteral("111111111111111111"),
                    QStringLiteral("1111111111111"));
    }
    void cleanup()
    {
        // Torn down in the reverse order of init, the account set last.
        m_prompter.reset();
        m_set.reset();
    }

    // Each row spoils one thing and leaves the rest of the request valid, so the expected text can
    // come from one check only. The supplier text of two blanks shows that blanks count as empty.
    void saveRefusals_data()
    {
        QTest::addColumn<bool>("withLines");
        QTest::addColumn<QString>("supplier");
        QTest::addColumn<QString>("supplierText");
        QTest::addColumn<QString>("handler");
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("no lines") << false << "100002" << "宏达商贸" << "李采购" << "主仓库"
                                  << "单据中没有业务发生，不能保存！";
        QTest::newRow("supplier text empty") << true << "100002" << "  " << "李采购" << "主仓库" << "请选择供货商！";
        // The edit shows another supplier than the one picked last: the
        // receipt would print one supplier and be booked to the other.
        QTest::newRow("typed text is not the picked supplier")
            << true << "100002" << "普通供货商" << "李采购" << "主仓库" << "请选择供货商！";
        QTest::newRow("typed text without a pick") << true << "" << "宏达商贸" << "李采购" << "主仓库"
                                                   << "请选择供货商！";
        QTest::newRow("no handler") << true << "100002" << "宏达商贸" << "" << "主仓库" << "请选择经办人！";
        QTest::newRow("no warehouse") << true << "100002" << "宏达商贸" << "李采购" << "" << "请选择仓库！";
    }
    void saveRefusals()
    {
        QFETCH(bool, withLines);
        QFETCH(QString, supplier);
        QFETCH(QString, supplierText);
        QFETCH(QString, handler);
        QFETCH(QString, warehouse);
        QFETCH(QString, refusal);
        DocEntry entry(trade::cgjhKind());
        entry.activate(QDate::currentDate());
        if (withLines)
            addLine(entry.number(), QStringLiteral("G1"), 2, 10);
        DocEntry::SaveRequest r = request(supplier, supplierText);
        r.handlerText = handler;
        // An empty field in the window means neither a text nor a code, so both are emptied.
        // Clearing the text alone would leave the code that request() filled in.
        if (handler.isEmpty())
            r.header.handler.clear();
        r.warehouseText = warehouse;
        if (warehouse.isEmpty())
            r.header.warehouse.clear();
        const DocEntry::SaveResult result = entry.save(r);
        QCOMPARE(result.status, DocEntry::SaveStatus::Refused);
        // Comparing the whole list also proves that the refusal comes before the confirmation
        // question: a question asked first would be a second entry.
        QCOMPARE(m_prompter->texts(), QStringList{refusal});
        QCOMPARE(m_prompter->records().first().title, QString("系统提示"));
        // A refused save leaves neither a header nor an "增加" log line behind.
        QCOMPARE(value("select count(*) from jxc_jhd"), QString("0"));
        QCOMPARE(value("select count(*) from jxc_log where log_note like '增加%'"), QString("0"));
    }

    // Settlement 0 closes the receipt with the paid amount, settlement 1 leaves the rest owed to
    // the supplier. Setting cs_xsjgts matters for the first kind only: 1 records the shortfall as
    // a line of its own, 0 works it into the goods lines.
    void savedHeaderAndPaymentDifference_data()
    {
        QTest::addColumn<int>("settlement");
        QTest::addColumn<QString>("xsjgts");
        QTest::addColumn<double>("payable");
        QTest::addColumn<double>("paid");
        QTest::addColumn<QString>("pseudoLine");
        QTest::addColumn<double>("lineTotal");
        // Lines 4 x 10 + 6 x 10 = 100, paid 90.
        QTest::newRow("settle by paid, difference line") << 0 << "1" << 100.0 << 90.0 << "-10" << 90.0;
        // Spread means that the missing 10 is taken out of the goods lines: they add up to 90, the
        // payable drops from 100 to 90 and no difference line is written.
        QTest::newRow("settle by paid, spread") << 0 << "0" << 90.0 << 90.0 << "" << 90.0;
        // The 10 stays owed, so the payable and the lines both keep their 100 and only the paid
        // amount says 90.
        QTest::newRow("rest to the supplier's account") << 1 << "1" << 100.0 << 90.0 << "" << 100.0;
        QTest::newRow("rest to account, spread setting") << 1 << "0" << 100.0 << 90.0 << "" << 100.0;
    }
    void savedHeaderAndPaymentDifference()
    {
        QFETCH(int, settlement);
        QFETCH(QString, xsjgts);
        QFETCH(double, payable);
        QFETCH(double, paid);
        QFETCH(QString, pseudoLine);
        QFETCH(double, lineTotal);
        setParameter(QStringLiteral("cs_xsjgts"), xsjgts);
        DocEntry entry(trade::cgjhKind());
        entry.activate(QDate::currentDate());
        addLine(entry.number(), QStringLiteral("G1"), 4, 10);
        addLine(entry.number(), QStringLiteral("G2"), 6, 10);
        DocEntry::SaveRequest r = request(QStringLiteral("100002"), QStringLiteral("宏达商贸"), 90, settlement);
        // The request starts with the full 4 x 10 + 6 x 10 = 100 in every row; where 90 is
        // expected, the save itself has lowered it.
        r.header.payable = entry.lineTotal(true);
        // The blanks around the note must be gone in the stored header, which expects "月底结".
        r.header.note = QStringLiteral("  月底结  ");
        // Read before the save, so that the later comparison shows a number nobody else holds
        // being kept.
        const QString number = entry.number();
        const DocEntry::SaveResult result = entry.save(r);
        QCOMPARE(result.status, DocEntry::SaveStatus::Saved);
        QCOMPARE(result.number, number);
        // The values follow the column order of the select below, since both sides are compared as
        // one text joined by "|". Status 0 goes with an empty checker and an empty audit date.
        const QStringList expected{number, "100002", "100001", today(), numberText(payable), numberText(paid),
                                   "100002", "月底结", "admin", "0", "", "", "0", "0", QString::number(settlement)};
        QCOMPARE(rows("select gl_djh,ghs_sn,ck_sn,j_jhrq,j_yfje,j_sfje,u_sn,j_note,a_name,j_status,j_checker,j_chkrq,"
                      "j_yhje,j_th,j_jsfs from jxc_jhd"),
                 QStringList{expected.join('|')});
        // Goods code 00000000 marks the payment-difference line, which is not real goods. With it
        // the line sum is 100 - 10 = 90.
        QCOMPARE(value("select jh_zje from jxc_jhsp where g_sn='00000000'"), pseudoLine);
        QCOMPARE(value("select sum(jh_zje) from jxc_jhsp where gl_djh=?", {number}).toDouble(), lineTotal);
        // The confirmation of an unaudited save, then the log line.
        QCOMPARE(m_prompter->records().size(), 1);
        QVERIFY(m_prompter->lastText().startsWith("单据保存后处于“未审核”状态，是否确认保存？"));
        // The log counts kinds of goods: G1 and G2 make 2, also in the row where a difference line
        // was written as a third line.
        QCOMPARE(value("select log_note from jxc_log order by id desc limit 1"),
                 QString("增加未审核进货单") + number + "，共2种商品");
    }

    // The confirmation is asked before anything is written. After a No the entry keeps its number
    // and its line, so the operator can go on composing.
    void declinedConfirmationWritesNothing()
    {
        DocEntry entry(trade::cgjhKind());
        entry.activate(QDate::currentDate());
        addLine(entry.number(), QStringLiteral("G1"), 1, 10);
        m_prompter->answer(PromptAnswer::No);
        QCOMPARE(entry.save(request()).status, DocEntry::SaveStatus::Declined);
        QCOMPARE(value("select count(*) from jxc_jhd"), QString("0"));
        QCOMPARE(linesOf(entry.number()), QStringList{"admin:G1:1"});
    }

    // A number counts as held if another operator has unsaved lines under it or if a header exists
    // for it, whatever that header's status.
    void saveTakesAFreshNumberWhenOthersHoldIt_data()
    {
        QTest::addColumn<QString>("holder");  // what else is under the proposed number
        QTest::addColumn<bool>("renumbered");
        QTest::newRow("nobody") << "" << false;
        QTest::newRow("another operator's unsaved lines") << "lines" << true;
        QTest::newRow("a saved header of another operator") << "header" << true;
        QTest::newRow("an audited header") << "audited" << true;
    }
    void saveTakesAFreshNumberWhenOthersHoldIt()
    {
        QFETCH(QString, holder);
        QFETCH(bool, renumbered);
        DocEntry entry(trade::cgjhKind());
        const QString n = entry.activate(QDate::currentDate());
        addLine(n, QStringLiteral("G1"), 1, 10);
        addLine(n, QStringLiteral("G2"), 2, 20);
        // "lines" puts a bare line of the other operator under the number; the other two words
        // write a header with its line, with status 1 for "audited" and 0 otherwise.
        if (holder == QLatin1String("lines"))
            addLine(n, QStringLiteral("G3"), 7, 5, QStringLiteral("小王"));
        else if (!holder.isEmpty())
            addReceipt(n, today(), {{"G3", 7, 5}}, holder == QLatin1String("audited") ? 1 : 0, QStringLiteral("小王"));
        // The row ids are kept besides the contents, so the check after the save also notices
        // foreign lines that were deleted and written anew with the same values.
        const QStringList others = rows("select id from jxc_jhsp where a_name='小王' order by id");

        const DocEntry::SaveResult result = entry.save(request());
        QCOMPARE(result.status, DocEntry::SaveStatus::Saved);
        QCOMPARE(result.renumbered, renumbered);
        // The flag has to agree with what really happened to the number, and the entry itself must
        // have moved along with the result.
        QCOMPARE(result.number != n, renumbered);
        QCOMPARE(entry.number(), result.number);
        // This document's lines, and only they, are under its number.
        QCOMPARE(linesOf(result.number), QStringList({"admin:G1:1", "admin:G2:2"}));
        QCOMPARE(value("select count(*) from jxc_jhd where gl_djh=?", {result.number}), QString("1"));
        if (renumbered) {
            QCOMPARE(linesOf(n), QStringList{"小王:G3:7"});
            QCOMPARE(rows("select id from jxc_jhsp where a_name='小王' order by id"), others);
            // The first eight characters are a two-letter prefix and the date as yyMMdd, for
            // example CJ240305. As they are equal, the text comparison on the next line is decided
            // by the running part.
            QCOMPARE(result.number.left(8), n.left(8));  // a number of the same day
            QVERIFY(result.number > n);
        }
    }

    // Two entries live side by side here, and the login is switched before each step to the
    // operator whose desk is acting.
    void twoOperatorsComposingKeepTheirLinesApart()
    {
        // Both open the window before either saves: the same number is proposed.
        DocEntry a(trade::cgjhKind());
        const QString proposed = a.activate(QDate::currentDate());
        loginAs(QStringLiteral("小王"));
        DocEntry b(trade::cgjhKind());
        // Activating only proposes a number and reserves nothing, so a second desk gets the same
        // one until lines or a header exist.
        QCOMPARE(b.activate(QDate::currentDate()), proposed);

        loginAs(QStringLiteral("admin"));
        pick(a, {QStringLiteral("G1")}, 3);
        // A is the first to put a line under the number and therefore keeps it.
        QCOMPARE(a.number(), proposed);
        loginAs(QStringLiteral("小王"));
        pick(b, {QStringLiteral("G2"), QStringLiteral("G3")}, 2);
        QVERIFY(b.number() != proposed);  // the number has lines of another operator
        QCOMPARE(b.lineCount(), 2);
        // The total covers B's lines alone, 2 x 20 + 2 x 5 = 50; A's 3 x 10 under the first number
        // must not leak in.
        QCOMPARE(b.lineTotal(true), 2 * 20.0 + 2 * 5.0);

        // Each saves exactly its own lines under a number of its own.
        QCOMPARE(b.save(request()).status, DocEntry::SaveStatus::Saved);
        loginAs(QStringLiteral("admin"));
        QCOMPARE(a.save(request()).status, DocEntry::SaveStatus::Saved);
        QCOMPARE(linesOf(a.number()), QStringList{"admin:G1:3"});
        QCOMPARE(linesOf(b.number()), QStringList({"小王:G2:2", "小王:G3:2"}));
        QCOMPARE(value("select count(distinct gl_djh) from jxc_jhd"), QString("2"));
    }

    // The line editor writes a line without going through the picker, so it has to find a free
    // number for the entry by itself before writing.
    void newGoodsLineClaimsTheNumberFirst()
    {
        // A and B are both proposed N. A saves a receipt under N; B, with N
        // still on screen, adds a new goods item ("新商品添加(F9)", mode "_new").
        DocEntry a(trade::cgjhKind());
        const QString n = a.activate(QDate::currentDate());
        loginAs(QStringLiteral("小王"));
        DocEntry b(trade::cgjhKind());
        QCOMPARE(b.activate(QDate::currentDate()), n);
        loginAs(QStringLiteral("admin"));
        pick(a, {QStringLiteral("G1")});
        QCOMPARE(a.save(request()).number, n);

        loginAs(QStringLiteral("小王"));
        LineEditor editor(trade::cgjhKind());
        LineTarget t;
        t.mode = LineMode::NewLine;
        t.goods = QStringLiteral("G2");
        // The target points at the live entry, so the number the editor moves to becomes B's
        // number as well, and the later pick and save follow it.
        t.entry = &b;
        t.documentDate = QDate::currentDate();
        t.warehouse = QStringLiteral("100001");
        editor.open(t);
        LineValues v = editor.initialValues();
        v.quantity = 5;
        // Quantity and amount are separate fields, so changing the quantity to 5 calls for the
        // amount to be worked out again from the price.
        v.amount = LineEditor::amountOf(v.quantity, v.price);
        QVERIFY(editor.write(v));
        // The saved receipt keeps exactly its lines; B's line and B's later
        // picks are under a number of B's own.
        QCOMPARE(linesOf(n), QStringList{"admin:G1:1"});
        QVERIFY(b.number() != n);
        pick(b, {QStringLiteral("G3")});
        QCOMPARE(linesOf(n), QStringList{"admin:G1:1"});
        // Both lines under one number show that the pick reused the number the editor had claimed
        // and did not take a third one.
        QCOMPARE(linesOf(b.number()), QStringList({"小王:G2:5", "小王:G3:1"}));
        const DocEntry::SaveResult saved = b.save(request());
        QCOMPARE(saved.status, DocEntry::SaveStatus::Saved);
        QCOMPARE(linesOf(saved.number), QStringList({"小王:G2:5", "小王:G3:1"}));
    }

    // Here the operator name cannot tell the desks apart, so name and number together do not prove
    // that a line belongs to the entry. A line under a saved header is not an unsaved line of desk
    // B, even though both say admin.
    void twoDesksUnderOneOperatorNameNeverShareASavedDocument()
    {
        // Two desks logged in as admin were both proposed N. Desk A saves and
        // audits a receipt under N.
        DocEntry a(trade::cgjhKind());
        const QString n = a.activate(QDate::currentDate());
        DocEntry b(trade::cgjhKind());
        QCOMPARE(b.activate(QDate::currentDate()), n);
        pick(a, {QStringLiteral("G1")}, 3);
        // With this parameter at 1 the save audits the receipt at once, so its goods are posted to
        // the ledger.
        setParameter(QStringLiteral("cs_shdj"), QStringLiteral("1"));
        const DocEntry::SaveResult first = a.save(request());
        QVERIFY(first.audited);
        QCOMPARE(first.number, n);

        // Desk B still shows N: the audited receipt's lines are not its lines.
        QCOMPARE(b.lineCount(), 0);
        QCOMPARE(b.lineTotal(false), 0.0);
        QVERIFY(db::selectRows(b.linesSql().sql, b.linesSql().binds).isEmpty());
        pick(b, {QStringLiteral("G2")}, 2);
        QVERIFY(b.number() != n);
        b.discard();  // the close prompt's No leaves the audited receipt alone
        QCOMPARE(linesOf(n), QStringList{"admin:G1:3"});
        // The discard removed B's first pick, so the goods are picked again for the save.
        pick(b, {QStringLiteral("G2")}, 2);
        const DocEntry::SaveResult second = b.save(request());
        QVERIFY(second.audited);
        QCOMPARE(linesOf(n), QStringList{"admin:G1:3"});
        QCOMPARE(linesOf(second.number), QStringList{"admin:G2:2"});
        // Each goods posted once.
        QCOMPARE(rows("select g_sn,sum(gl_sl) from jxc_goodslist where gl_flag='cj' group by g_sn order by g_sn"),
                 QStringList({"G1|3", "G2|2"}));
    }

    void dateChangeAvoidsNumbersOfOthers()
    {
        // A composes today under N. B composes yesterday; moving B's date to
        // today proposes N, which A holds: B takes a number of its own.
        DocEntry a(trade::cgjhKind());
        const QString n = a.activate(QDate::currentDate());
        pick(a, {QStringLiteral("G1")});
        loginAs(QStringLiteral("小王"));
        DocEntry b(trade::cgjhKind());
        const QString yesterdays = b.activate(QDate::currentDate().addDays(-1));
        // The operator is named because addLine writes as admin by default, and B would not move a
        // line that is not its operator's.
        addLine(yesterdays, QStringLiteral("G2"), 4, 20, QStringLiteral("小王"));
        // A true result says that the number changed. The lines move with it: the checks below
        // find G2 under the new number and nothing under yesterday's.
        QVERIFY(b.renumberForDate(QDate::currentDate()));
        QVERIFY(b.number() != n);
        QCOMPARE(b.number().mid(2, 6), QDate::currentDate().toString("yyMMdd"));
        QCOMPARE(linesOf(b.number()), QStringList{"小王:G2:4"});
        QCOMPARE(linesOf(yesterdays), QStringList());
        QCOMPARE(linesOf(n), QStringList{"admin:G1:1"});
        // Leaving the picker again without a change keeps the number.
        const QString kept = b.number();
        // The date is already that of the number, so the call reports no change; taking a fresh
        // number each time would leave gaps and change what is on screen.
        QVERIFY(!b.renumberForDate(QDate::currentDate()));
        QCOMPARE(b.number(), kept);
    }

    // A number that was free when taken can be shared later, so the save has to check again.
    // Whoever saves first moves away, and the other then has the number alone.
    void dateChangeOntoANumberLaterSharedIsRenumberedAtSave()
    {
        // B moves to today's proposed number N while nobody holds it; A,
        // proposed N too, then puts a new goods item straight under it.
        DocEntry a(trade::cgjhKind());
        const QString n = a.activate(QDate::currentDate());
        loginAs(QStringLiteral("小王"));
        DocEntry b(trade::cgjhKind());
        const QString yesterdays = b.activate(QDate::currentDate().addDays(-1));
        addLine(yesterdays, QStringLiteral("G2"), 4, 20, QStringLiteral("小王"));
        b.renumberForDate(QDate::currentDate());
        // A's proposal left no trace in the tables, so N still counts as free when B moves to it.
        QCOMPARE(b.number(), n);
        loginAs(QStringLiteral("admin"));
        addLine(n, QStringLiteral("G1"), 1, 10);  // as the "_new" mode writes it

        const DocEntry::SaveResult first = a.save(request());
        QVERIFY(first.renumbered);
        loginAs(QStringLiteral("小王"));
        const DocEntry::SaveResult second = b.save(request());
        // A's line left N with the first save, so B finds only its own line there and keeps the
        // number.
        QVERIFY(!second.renumbered);
        QCOMPARE(linesOf(first.number), QStringList{"admin:G1:1"});
        QCOMPARE(linesOf(second.number), QStringList{"小王:G2:4"});
        // Ordered by header id, thus by order of saving: A's receipt comes first.
        QCOMPARE(rows("select gl_djh||':'||a_name from jxc_jhd order by id"),
                 QStringList({first.number + ":admin", second.number + ":小王"}));
    }

    // Save and audit are one step for the operator: one confirmation with its own wording, then a
    // header that already carries status and checker.
    void auditOnSave()
    {
        setParameter(QStringLiteral("cs_shdj"), 1);
        DocEntry entry(trade::cgjhKind());
        entry.activate(QDate::currentDate());
        addLine(entry.number(), QStringLiteral("G1"), 4, 10);
        addLine(entry.number(), QStringLiteral("G2"), 1, 20);
        DocEntry::SaveRequest r = request();
        r.header.payable = entry.lineTotal(true);
        const DocEntry::SaveResult result = entry.save(r);
        QVERIFY(result.audited);
        QVERIFY(m_prompter->texts().first().startsWith("单据保存后将直接审核，是否确认保存？"));
        // Status and checker are read as one text, "1" followed by "admin".
        QCOMPARE(value("select j_status||j_checker from jxc_jhd where gl_djh=?", {result.number}), QString("1admin"));
        QCOMPARE(value("select count(*) from jxc_goodslist where gl_flag='cj' and gl_djh=?", {result.number}),
                 QString("2"));
        // The audit's log line takes the place of the "增加未审核" line, which must not appear besides
        // it.
        QCOMPARE(value("select log_note from jxc_log order by id desc limit 1"),
                 QString("进货单") + result.number + "通过审核，共2种商品");
        QCOMPARE(value("select count(*) from jxc_log where log_note like '增加未审核%'"), QString("0"));
    }

    // The audit can fail after the save has succeeded. The receipt then stays with status 0 and no
    // ledger rows, and the result says Saved with audited false.
    void auditOnSaveRefusedByAPendingCountLeavesItPending()
    {
        setParameter(QStringLiteral("cs_shdj"), 1);
        // The count holds G2 in the receipt's warehouse and is dated long before the receipt,
        // which is what blocks the audit.
        addPendingCount(QStringLiteral("PD24010110001"), QStringLiteral("100001"), QStringLiteral("2000-01-01"),
                        QStringLiteral("G2"));
        DocEntry entry(trade::cgjhKind());
        entry.activate(QDate::currentDate());
        addLine(entry.number(), QStringLiteral("G2"), 1, 20);
        const DocEntry::SaveResult result = entry.save(request());
        QCOMPARE(result.status, DocEntry::SaveStatus::Saved);
        QVERIFY(!result.audited);
        QVERIFY(m_prompter->lastText().startsWith("还有未审核的库存盘点单"));
        QCOMPARE(value("select j_status from jxc_jhd where gl_djh=?", {result.number}), QString("0"));
        QCOMPARE(value("select count(*) from jxc_goodslist"), QString("0"));
    }

    void barcodePanel()
    {
        DocEntry entry(trade::cgjhKind());
        entry.activate(QDate::currentDate());
        // The blanks around the code must be dropped for it to match the barcode of G1.
        const QString code = QStringLiteral(" 6900000000011 ");
        QCOMPARE(entry.scanBarcode(code, QDate::currentDate()), DocEntry::ScanResult::Added);
        QCOMPARE(entry.scanBarcode(code, QDate::currentDate()), DocEntry::ScanResult::Incremented);
        QCOMPARE(entry.scanBarcode(code, QDate::currentDate()), DocEntry::ScanResult::Incremented);
        // A goods code works as a barcode.
        QCOMPARE(entry.scanBarcode(QStringLiteral("G3"), QDate::currentDate()), DocEntry::ScanResult::Added);
        // Three scans of G1 give one line with quantity 3 and amount 3 x 10 = 30, not three lines.
        QCOMPARE(rows("select g_sn,jh_sl,jh_dj,jh_zje from jxc_jhsp order by id"),
                 QStringList({"G1|3|10|30", "G3|1|5|5"}));
        // Codes reach the statement as values: a quote is just a character.
        QCOMPARE(entry.scanBarcode(QStringLiteral("69' or '1'='1"), QDate::currentDate()),
                 DocEntry::ScanResult::NotFound);
        QCOMPARE(m_prompter->texts(), QStringList{"没有找到与该条码匹配的商品，请检查！"});
        // The code that was not found added no line.
        QCOMPARE(value("select count(*) from jxc_jhsp"), QString("2"));
    }

    // The price keeps its decimals while the amount is rounded: 3 x 2.4 = 7.2 becomes 7. Adding up
    // amounts rounded at each scan would give 2 + 2 + 2 = 6, so the amount has to come from the
    // whole quantity.
    void barcodeAmountsRoundedToTheTotalsDecimals()
    {
        setParameter(QStringLiteral("cs_zjews"), 1);
        setParameter(QStringLiteral("cs_jews"), 0);
        db::execSql("update jxc_goods set g_pjjj=2.4 where g_sn='G1'");
        DocEntry entry(trade::cgjhKind());
        entry.activate(QDate::currentDate());
        for (int i = 0; i < 3; ++i)
            entry.scanBarcode(QStringLiteral("G1"), QDate::currentDate());
        QCOMPARE(rows("select jh_sl,jh_dj,jh_zje from jxc_jhsp"), QStringList{"3|2.4|7"});
    }

    // The parameter chooses which of the three stored purchase prices a new line starts with; G1
    // has a different value for each, so a mix-up shows.
    void defaultPrice_data()
    {
        QTest::addColumn<int>("cgdj");
        QTest::addColumn<double>("price");
        QTest::newRow("average cost") << 0 << 10.0;
        QTest::newRow("last purchase price") << 1 << 12.0;
        QTest::newRow("preset purchase price") << 2 << 11.0;
    }
    void defaultPrice()
    {
        QFETCH(int, cgdj);
        QFETCH(double, price);
        setParameter(QStringLiteral("cs_cgdj"), cgdj);
        DocEntry entry(trade::cgjhKind());
        entry.activate(QDate::currentDate());
        pick(entry, {QStringLiteral("G1")}, 2);
        // The barcode panel has to follow the same parameter as the picker, hence one line by each
        // way.
        entry.scanBarcode(QStringLiteral("G2"), QDate::currentDate());
        QCOMPARE(value("select jh_dj from jxc_jhsp where g_sn='G1'").toDouble(), price);
        QCOMPARE(value("select jh_zje from jxc_jhsp where g_sn='G1'").toDouble(), 2 * price);
        // G2's average, last and preset prices are 20, 22 and 21, each exactly 10 above those of
        // G1.
        QCOMPARE(value("select jh_dj from jxc_jhsp where g_sn='G2'").toDouble(), price + 10);
    }

    // Both lines are unsaved and share the number, so only the operator name keeps 小王's line from
    // being deleted.
    void closeNoDiscardsOnlyTheOperatorsLines()
    {
        DocEntry entry(trade::cgjhKind());
        const QString n = entry.activate(QDate::currentDate());
        addLine(n, QStringLiteral("G1"), 1, 10);
        addLine(n, QStringLiteral("G2"), 1, 20, QStringLiteral("小王"));
        entry.discard();
        QCOMPARE(linesOf(n), QStringList{"小王:G2:1"});
    }
};

JXC_TEST_CLASS(TestCgjhEntry)
#include "tst_cgjhentry.moc"
