// The road of a production receipt and a rework return through the
// program, offscreen: log in, open "生产入库" and "次品返工" from their
// buttons (each refused without its rights), take goods through the picker,
// save, move the pending receipt to another day, audit it, return part of it
// from the same warehouse (refused for shortage, then asked, then audited),
// print the lists, and cancel both in reverse order: the books come back
// but for the counters the audits leave. Screenshots go to /tmp/shots.
#include "testregistry.h"

#include "ledgerkit.h"
#include "guikit.h"
#include "roadkit.h"

#include "app/login.h"
#include "app/mainform.h"
#include "app/productinfo.h"
#include "app/shellhooks.h"
#include "core/base/context.h"
#include "core/base/params.h"
#include "core/base/prompt.h"
#include "core/sets/schema.h"
#include "production/scrk.h"
#include "ui/codecombo.h"
#include "ui/currencyedit.h"
#include "ui/datagrid.h"
#include "ui/dateedit.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace jxc;
using namespace guikit;
using namespace ledgerkit;

namespace {

// Picks one goods at the quantity and cost given.
void pick(docframe::DocWindow *w, DialogScript &dialogs, const QString &goods, double qty, double cost,
          const QString &shotName = QString())
{
    // Both dialog handlers are registered before the click on btnAddOld at the end, because that
    // click is what brings the dialogs up. The picker handler selects the goods, moves them over
    // with btnSele and closes with btnOK.
    dialogs.on("TF_Scrk_Add", [goods, shotName](QDialog *d) {
        d->resize(1100, 640);
        selectGoods(child<DataGrid>(d, "cxGridView"), {goods});
        if (!shotName.isEmpty())
            shot(d, shotName + "_picker");
        click(d, "btnSele");
        click(d, "btnOK");
    });
    // With a single goods picked, the line dialog follows the picker, and quantity and cost are
    // typed there. The quantity is given as a positive number for a rework return too; the sign
    // appears only in what is stored.
    dialogs.on("TF_Scrk_Sele", [qty, cost, shotName](QDialog *d) {
        child<CurrencyEdit>(d, "tsl")->setValue(qty);
        child<CurrencyEdit>(d, "tgpjjj")->setValue(cost);
        if (!shotName.isEmpty())
            shot(d, shotName + "_line");
        click(d, "btnOK");
    });
    click(w, "btnAddOld");
}

// Selects by code rather than by position, so the order of the entries does not matter. A code the
// combo does not hold gives index -1, which leaves nothing selected.
void choose(docframe::DocWindow *w, const char *combo, const QString &code)
{
    auto *c = child<CodeComboBox>(w, combo);
    c->setCurrentIndex(c->indexOfCode(code));
}

// Reads the newest row by id, so it must be called right after the action under test; a later
// action that logs would hide the expected note.
QString lastLog() { return value("select log_note from jxc_log order by id desc limit 1"); }

} // namespace

// Road supplies the log-in, the window opening and m_prompter. init and cleanup run around each
// test slot, so the two tests share no books.
class TestScrkRoad : public QObject, roadkit::Road<roadkit::RoadSet> {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { initProductInfo(); }
    void init()
    {
        // The order matters here: the parameters are written to the database first and
        // loadParameters then reads them. cs_kc=0 turns negative stock off, which the shortage
        // refusal in road() relies on.
        startRoad(QStringList{QStringLiteral("sc*.fr3")});
        db::execSql("update jxc_xtcs set cs_mryt=0,cs_tx=0,cs_kc=0");
        loadParameters();
        const QString all = roadkit::rightsWithout({});
        // Two restricted right sets, one for each window: operator 200002 is refused the receipt
        // and 200003 the rework return.
        const QString noReceipt = roadkit::rightsWithout({5, 6, 14});
        const QString noRework = roadkit::rightsWithout({7, 8, 15});
        addOperator(QStringLiteral("主管"), QStringLiteral("200001"), all, all, all, all);
        // The supervisor sees costs.
        db::execSql("update jxc_role set qtcz=? where r_sn='200001'", {all});
        addOperator(QStringLiteral("车间"), QStringLiteral("200002"), noReceipt, all, all, all);
        addOperator(QStringLiteral("仓管"), QStringLiteral("200003"), noRework, all, all, all);
        // Opening stock is 10 G1 and 6 G2, each at 3. The average costs checked in road() build on
        // these numbers.
        applyHistory({"CJ 2024-03-01 : G1 10x3; G2 6x3"});
    }
    void cleanup() { endRoad(); }

    void refusedWithoutTheRights()
    {
        logIn(QStringLiteral("车间"));
        // A refused window comes back as null. Comparing the whole list of texts also catches an
        // extra message.
        QVERIFY(!open<production::TF_Scrk>("btn_Menu1_Btn5", "TF_Scrk"));
        QCOMPARE(m_prompter->texts(), QStringList{"您没有权限进行生产入库！"});
        // The same operator may open the rework return, which shows that the two rights are
        // checked separately.
        QVERIFY(open<production::TF_Sctk>("btn_Menu1_Btn4", "TF_Sctk"));
        logIn(QStringLiteral("仓管"));
        QVERIFY(!open<production::TF_Sctk>("btn_Menu1_Btn4", "TF_Sctk"));
        QCOMPARE(m_prompter->texts(), QStringList{"您没有权限进行次品返工！"});
    }

    void road()
    {
        DialogScript dialogs;
        ReportCapture reports;
        logIn(QStringLiteral("主管"));
        // The two goods columns named here are left out of the comparison. The closing snapshot
        // has to name the same ones, or the two would not be comparable.
        const auto before = snapshotBooks({"jxc_goods.g_cgpl", "jxc_goods.g_scjj"});
        auto *w = open<production::TF_Scrk>("btn_Menu1_Btn5", "TF_Scrk");
        QVERIFY(w && w->isVisible());
        w->resize(1280, 720);
        // A document number is a prefix, the date as yyMMdd and a counter starting at 10001, so
        // the first receipt of 2024-03-10 would be SC24031010001.
        const QString today = QDate::currentDate().toString("yyMMdd");
        QCOMPARE(child<QLabel>(w, "jsn")->text(), "SC" + today + "10001");
        auto *tabs = child<QTabWidget>(w, "cxPage");
        QCOMPARE(tabs->count(), 3);

        // --- a receipt of 10 G1 at 5 into the main warehouse, saved pending ----------------------
        choose(w, "comCk", "100001");
        // The two lines come to 10 x 5 + 2 x 4 = 58, the total expected in the saved header.
        pick(w, dialogs, "G1", 10, 5, "scrk");
        pick(w, dialogs, "G2", 2, 4);
        // The warehouse stays free while lines exist.
        QVERIFY(child<CodeComboBox>(w, "comCk")->isEnabled());
        choose(w, "comDept", "100002");
        shot(w, "scrk_entry");
        // Cleared so that first() below is the message raised by this save and not one left from
        // entering the lines.
        m_prompter->clear();
        click(w, "btnOK");
        QVERIFY(m_prompter->texts().first().startsWith("单据保存后处于“未审核”状态"));
        const QString number = "SC" + today + "10001";
        QCOMPARE(dump("select gl_djh,sc_status,sc_flag,sc_yfje,sc_sfje,ghs_sn from jxc_scrkd"),
                 QStringList{"gl_djh=" + number + ";sc_status=0;sc_flag=1;sc_yfje=58;sc_sfje=58;ghs_sn="});
        QCOMPARE(lastLog(), "增加未审核生产入库单" + number + "，共2种商品");

        // --- "更改" moves it to yesterday with its lines ------------------------------------------
        tabs->setCurrentIndex(1);
        auto *pending = child<DataGrid>(w, "cxGrid21View");
        QCOMPARE(pending->rowCount(), 1);
        pending->setCurrentRow(0);
        shot(w, "scrk_pending");
        const QDate yesterday = QDate::currentDate().addDays(-1);
        const QString moved = "SC" + yesterday.toString("yyMMdd") + "10001";
        // The handler runs inside the click on btn_Date, while the locals it captures by reference
        // still exist. A failing QCOMPARE in it returns from the lambda only, so the click on
        // btnSave would then be skipped.
        dialogs.on("TF_ModiDateLy", [&](QDialog *d) {
            QCOMPARE(ctx().gDateCaller, QString("scrk"));
            child<DateEdit>(d, "dateCg")->setDate(yesterday);
            shot(d, "scrk_datechange");
            click(d, "btnSave");
        });
        m_prompter->clear();
        click(w, "btn_Date");
        // The number carries the date, so moving the day also renumbers the document.
        QCOMPARE(dump("select gl_djh,sc_rq from jxc_scrkd"),
                 QStringList{"gl_djh=" + moved + ";sc_rq=" + yesterday.toString("yyyy-MM-dd")});
        // Distinct numbers are joined, so a line left under the old number would show up as a
        // second value.
        QCOMPARE(value("select group_concat(distinct gl_djh) from jxc_scrksp"), moved);

        // --- audit from the pending tab --------------------------------------------------------
        pending->setCurrentRow(0);
        m_prompter->clear();
        w->auditOneClick();
        QCOMPARE(pending->rowCount(), 0);
        // The posted rows carry the name of the chosen department in ghs_name, although ghs_sn in
        // the header is empty.
        QCOMPARE(dump("select gl_flag,g_sn,gl_sl,ghs_name from jxc_goodslist where gl_djh=? order by id", {moved}),
                 QStringList({"gl_flag=sc;g_sn=G1;gl_sl=10;ghs_name=生产部", "gl_flag=sc;g_sn=G2;gl_sl=2;ghs_name=生产部"}));
        // Average cost after the audit: (10 x 3 + 10 x 5) / 20 = 4.
        QCOMPARE(dump("select kc_sl,kc_cbj from jxc_kcsp where g_sn='G1' and ck_sn='100001'"), QStringList{"kc_sl=20;kc_cbj=4"});
        QCOMPARE(lastLog(), "生产入库单" + moved + "通过审核，共2种商品");
        QVERIFY(checkInvariants().isEmpty());
        tabs->setCurrentIndex(2);
        auto *docs = child<DataGrid>(w, "cxGrid31View");
        // The receipt is now dated yesterday, so the date of the query is set back before
        // searching.
        child<DateEdit>(w, "tdate1")->setDate(yesterday);
        click(w, "btnSearch3");
        QCOMPARE(docs->rowCount(), 1);
        docs->setCurrentRow(0);
        shot(w, "scrk_query");
        // Each view prints with its own list template; the document previews with the receipt's.
        reports.runs.clear();
        click(w, "btn_Prin3");
        click(w, "btn_Chakan3");
        child<QRadioButton>(w, "rHzb")->click();
        click(w, "btnSearch3");
        auto *summary = child<DataGrid>(w, "cxGrid33View");
        QCOMPARE(columnTexts(summary, "g_sn"), QStringList({"G1", "G2"}));
        summary->setCurrentRow(0);
        // Selecting a goods in the summary fills the second grid with the receipts behind it, here
        // the one line of 10.
        QCOMPARE(child<DataGrid>(w, "cxGrid34View")->rowCount(), 1);
        QCOMPARE(child<DataGrid>(w, "cxGrid34View")->text(0, "scsl"), QString("10"));
        click(w, "btn_Prin3");
        child<QRadioButton>(w, "rMxb")->click();
        click(w, "btnSearch3");
        QCOMPARE(child<DataGrid>(w, "cxGrid35View")->rowCount(), 2);
        click(w, "btn_Prin3");
        QStringList printed;
        for (const auto &run : reports.runs)
            printed << run.templateName();
        // The templates are listed in click order: document list, single document, summary by
        // goods, then lines.
        QCOMPARE(printed, QStringList({"scrkdjb.fr3", "scrkd.fr3", "scrkhzb.fr3", "scrkmxb.fr3"}));
        // Back to the document view, because the cancelling at the end selects its receipt in that
        // grid.
        child<QRadioButton>(w, "rDjb")->click();
        click(w, "btnSearch3");

        // --- a rework return of part of it from the same warehouse ----------------------------
        auto *r = open<production::TF_Sctk>("btn_Menu1_Btn4", "TF_Sctk");
        QVERIFY(r && r->isVisible());
        r->resize(1280, 720);
        choose(r, "comCk", "100001");
        // 25 is more than the 20 in stock on purpose. Entry and save accept it; the shortage comes
        // up only at the audit.
        pick(r, dialogs, "G1", 25, 6, "sctk");
        choose(r, "comDept", "100002");
        shot(r, "sctk_entry");
        m_prompter->clear();
        click(r, "btnOK");
        const QString rework = "ST" + today + "10001";
        // The local variable number hides the helper of the same name, hence the qualified call. A
        // return stores its total negated: 25 x 6 gives -150.
        QCOMPARE(ledgerkit::number("select sc_yfje from jxc_scrkd where gl_djh=?", {rework}), -150.0);
        QCOMPARE(lastLog(), "增加次品返工商品" + rework + "，共1种商品");
        auto *rtabs = child<QTabWidget>(r, "cxPage");
        rtabs->setCurrentIndex(1);
        auto *rpending = child<DataGrid>(r, "cxGrid21View");
        QCOMPARE(rpending->rowCount(), 1);
        rpending->setCurrentRow(0);
        shot(r, "sctk_pending");
        // Taken after the save, so a difference can only come from the audit attempts that follow.
        const auto beforeRework = snapshotBooks();
        // Refused for shortage with negative stock off.
        m_prompter->clear();
        r->auditOneClick();
        QVERIFY(m_prompter->texts().join('|').contains("不能退货！"));
        QCOMPARE(difference(beforeRework, snapshotBooks()), QString());
        // Asked with it on (after the question before any single audit);
        // No keeps it pending.
        setParameter("cs_kc", 1);
        m_prompter->clear();
        // The answers are used in the order they are queued: Yes lets the audit start, No then
        // declines the negative stock.
        m_prompter->answer(PromptAnswer::Yes);
        m_prompter->answer(PromptAnswer::No);
        r->auditOneClick();
        QVERIFY(m_prompter->texts().join('|').contains("退货将会出现负库存，是否继续？"));
        QCOMPARE(difference(beforeRework, snapshotBooks()), QString());
        // Four of them, audited.
        rpending->setCurrentRow(0);
        auto *rlines = child<DataGrid>(r, "cxGrid22View");
        rlines->setCurrentRow(0);
        // Only the quantity changes; the cost stays 6, so the new total is -(4 x 6) = -24.
        dialogs.on("TF_Scrk_Sele", [](QDialog *d) {
            child<CurrencyEdit>(d, "tsl")->setValue(4);
            click(d, "btnOK");
        });
        click(r, "btnTab2Modi");
        QCOMPARE(ledgerkit::number("select sc_yfje from jxc_scrkd where gl_djh=?", {rework}), -24.0);
        m_prompter->clear();
        rpending->setCurrentRow(0);
        r->auditOneClick();
        QCOMPARE(rpending->rowCount(), 0);
        // The goods leave at the cost of the return, not at the average: (20 x 4 - 4 x 6) / 16 =
        // 3.5.
        QCOMPARE(dump("select kc_sl,kc_cbj from jxc_kcsp where g_sn='G1' and ck_sn='100001'"), QStringList{"kc_sl=16;kc_cbj=3.5"});
        QCOMPARE(lastLog(), "次品返工单" + rework + "通过审核，共1种商品");
        QVERIFY(checkInvariants().isEmpty());

        // --- both cancelled in reverse order -----------------------------------------------------
        rtabs->setCurrentIndex(2);
        auto *rdocs = child<DataGrid>(r, "cxGrid31View");
        click(r, "btnSearch3");
        QCOMPARE(rdocs->rowCount(), 1);
        // The query shows the quantity of a return with its sign, unlike the positive number typed
        // in the dialog.
        QCOMPARE(rdocs->text(0, "zsl"), QString("-4"));
        rdocs->setCurrentRow(0);
        shot(r, "sctk_query");
        m_prompter->clear();
        click(r, "btn_UnChk");
        QCOMPARE(rdocs->rowCount(), 0);
        click(w, "btnSearch3");
        docs->setCurrentRow(0);
        m_prompter->clear();
        // Cancelling the return first brought G1 back to 20 at 4; taking out 10 at 5 now leaves
        // the opening 10 at 3.
        click(w, "btn_UnChk");
        QCOMPARE(docs->rowCount(), 0);
        QCOMPARE(difference(before, snapshotBooks({"jxc_goods.g_cgpl", "jxc_goods.g_scjj"})), QString());
        QVERIFY(checkInvariants().isEmpty());
    }
};

// The moc include below is needed because a class with Q_OBJECT is defined in this source file and
// not in a header.
JXC_TEST_CLASS(TestScrkRoad)
#include "tst_scrkroad.moc"
