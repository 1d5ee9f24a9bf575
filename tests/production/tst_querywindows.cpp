// The processing and plan query windows offscreen: every tab with its own
// bar and views, lower grids following their upper grid's row, F2 idle on
// the department and wage tabs, the cost right, the scrap, its removal and
// the cancel from the processed lines, the plan window's month, red short
// materials, separate departments per tab, its cancel and preview. Each
// tab with data is saved as a screenshot under /tmp/shots.
#include "testregistry.h"

#include "guikit.h"
#include "ledgerkit.h"
#include "productionfixture.h"
#include "report/reporttestutil.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "production/cpjgbf.h"
#include "production/cpjgcx.h"
#include "production/plancx.h"
#include "ui/codecombo.h"
#include "ui/dateedit.h"
#include "ui/datepresets.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

using namespace jxc;
using namespace jxc::production;
using namespace ledgerkit;
using namespace prodfixture;
using guikit::child;
using guikit::click;
using guikit::gridRows;

namespace {

// Puts the report templates where the program looks for them, in the report folder under its own.
// Call it before a print or preview. QFile::copy() does not overwrite, so a template already there
// stays.
void copyTemplates()
{
    const QString to = db::programFolder() + QStringLiteral("/report");
    QDir().mkpath(to);
    const QDir from(reporttest::shippedTemplateFolder());
    for (const QString &f : from.entryList({QStringLiteral("*.fr3")}))
        QFile::copy(from.filePath(f), to + QLatin1Char('/') + f);
}

// The tab's period, then its search.
void search(QueryTab *tab, const QDate &from, const QDate &to)
{
    // The dates stay in the tab afterwards, so a later click on another view searches the same
    // period until a test changes them.
    child<DateEdit>(tab, "tdate1")->setDate(from);
    child<DateEdit>(tab, "tdate2")->setDate(to);
    click(tab, "btnSearch2");
}

// Runs the pending events once, so that whatever the change of tab has queued is done before the
// next check.
void showTab(QTabWidget *pages, QWidget *tab)
{
    pages->setCurrentWidget(tab);
    QCoreApplication::processEvents();
}

// The period of most checks. February dates are used where a search, or the lack of one, has to
// show in the rows.
const QDate kMarch1(2024, 3, 1);
const QDate kMarch31(2024, 3, 31);

} // namespace

class TestQueryWindows : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void processingTabs()
    {
        LedgerSet set;
        processingBook();
        // The cost right sits in the shared context, so the tests of the processing window set it
        // themselves before building the window.
        ctx().gShowCostPrice = true;
        TF_Cpjgcx w;
        // The window has to be shown: isVisible() is false for every child of a hidden window, and
        // the visibility checks below would then prove nothing.
        w.show();
        CpjgcxTab *t1 = w.tab(1);
        QCOMPARE(w.pages()->currentWidget(), t1);
        QVERIFY(child<QRadioButton>(t1, "rDjb")->isChecked());
        QCOMPARE(child<CodeComboBox>(t1, "comUser")->currentText(), QString("所有经办人"));
        search(t1, kMarch1, kMarch31);
        // One row per product line, newest document first. The last column is the scrapped
        // quantity, 2 for the G4 of JG24031010001.
        QCOMPARE(gridRows(t1->grid(), {"gl_djh", "g_sn", "jg_bfsl"}),
                 QStringList({"JG24032010001|G4|0", "JG24031010001|G3|0", "JG24031010001|G4|2"}));
        // The lower grid follows the current row.
        QCOMPARE(gridRows(t1->lowerGrid(), {"pl_gsn", "ck_name"}), QStringList{"G1|分仓库"});
        t1->grid()->setCurrentRow(2);
        QCOMPARE(gridRows(t1->lowerGrid(), {"pl_gsn"}), QStringList({"G1", "G2"}));
        QCOMPARE(t1->lowerLabel()->text(), QString("商品4"));
        guikit::shot(&w, "cpjgcx_tab1_djb");
        // The summary and its product detail.
        click(t1, "rHzb");
        // The summary groups by product and unit cost, so G4 has two rows: 8 pieces at 13 and 20
        // at 15. The lower grid then shows that the 8 come from JG24032010001.
        QCOMPARE(gridRows(t1->grid(), {"g_sn", "jg_cb", "jgsl"}), QStringList({"G3|8|5", "G4|13|8", "G4|15|20"}));
        t1->grid()->setCurrentRow(1);
        QCOMPARE(gridRows(t1->lowerGrid(), {"gl_djh", "jg_sl"}), QStringList{"JG24032010001|8"});
        guikit::shot(&w, "cpjgcx_tab1_hzb");
        click(t1, "rBfb");
        // The scrap view keeps only lines with a scrapped quantity, one of the three.
        QCOMPARE(gridRows(t1->grid(), {"gl_djh", "jg_bfsl"}), QStringList{"JG24031010001|2"});
        guikit::shot(&w, "cpjgcx_tab1_bfb");

        CpjgcxTab *t2 = w.tab(2);
        showTab(w.pages(), t2);
        QVERIFY(child<QRadioButton>(t2, "rHzb2")->isChecked());
        // Back on tab 1: its period and view are kept and it searches again;
        // the second tab, entered anew, starts from its own defaults.
        child<DateEdit>(t2, "tdate1")->setDate(QDate(2024, 2, 1));
        click(t2, "rMxb2");
        showTab(w.pages(), t1);
        QCOMPARE(child<DateEdit>(t1, "tdate1")->date(), kMarch1);
        QVERIFY(child<QRadioButton>(t1, "rBfb")->isChecked());
        QCOMPARE(gridRows(t1->grid(), {"gl_djh", "jg_bfsl"}), QStringList{"JG24031010001|2"});
        showTab(w.pages(), t2);
        QVERIFY(child<QRadioButton>(t2, "rHzb2")->isChecked());
        search(t2, kMarch1, kMarch31);
        // Materials are grouped by goods and warehouse: G1 is listed with 40 from one and 16 from
        // the other. The lower grid follows that pair, so the first row names a single document.
        QCOMPARE(gridRows(t2->grid(), {"pl_gsn", "ck_sn", "zsl"}),
                 QStringList({"G1|100001|40", "G1|100002|16", "G2|100001|10"}));
        QCOMPARE(gridRows(t2->lowerGrid(), {"gl_djh"}), QStringList{"JG24031010001"});
        QCOMPARE(t2->lowerLabel()->text(), QString("G1 商品1"));
        guikit::shot(&w, "cpjgcx_tab2_hzb");
        click(t2, "rMxb2");
        QCOMPARE(t2->grid()->rowCount(), 3);
        // The detail view has no lower list. The grid's parent is checked, since the whole panel
        // is to disappear and not just the grid.
        QVERIFY(!t2->lowerGrid()->parentWidget()->isVisible());
        guikit::shot(&w, "cpjgcx_tab2_mxb");

        // Tab 3: F2 does nothing; "查询(F2)" searches.
        CpjgcxTab *t3 = w.tab(3);
        showTab(w.pages(), t3);
        QVERIFY(child<QRadioButton>(t3, "rSc4")->isChecked());
        search(t3, kMarch1, kMarch31);
        // The last column reaches beyond the period: G4 was made 20 + 8 = 28 times in March but
        // shows 38. The other 10 equal the February quantity found by the search further down.
        QCOMPARE(gridRows(t3->grid(), {"de_name", "g_sn", "zsl", "ljsl"}),
                 QStringList({"一车间|G3|5|5", "一车间|G4|20|38", "二车间|G4|8|38"}));
        guikit::shot(&w, "cpjgcx_tab3_sc");
        child<DateEdit>(t3, "tdate1")->setDate(QDate(2024, 2, 1));
        child<DateEdit>(t3, "tdate2")->setDate(QDate(2024, 2, 29));
        QKeyEvent f2(QEvent::KeyPress, Qt::Key_F2, Qt::NoModifier);
        // The event goes straight to the tab, so keyboard focus plays no part. The dates were set
        // to February first: had F2 searched, one row would be left instead of three.
        QCoreApplication::sendEvent(t3, &f2);
        QCOMPARE(t3->grid()->rowCount(), 3);
        click(t3, "btnSearch2");
        QCOMPARE(gridRows(t3->grid(), {"de_name", "zsl"}), QStringList{"一车间|10"});
        search(t3, kMarch1, kMarch31);
        click(t3, "rCp4");
        // The third row is the G4 of the second department, so its lower list names only that
        // department's order.
        t3->grid()->setCurrentRow(2);
        QCOMPARE(gridRows(t3->lowerGrid(), {"gl_djh"}), QStringList{"JG24032010001"});
        QCOMPARE(t3->lowerLabel()->text(), QString("二车间 商品4"));
        guikit::shot(&w, "cpjgcx_tab3_cp");
        click(t3, "rCl4");
        QCOMPARE(gridRows(t3->grid(), {"de_sn", "pl_gsn"}),
                 QStringList({"100001|G1", "100001|G2", "100002|G1"}));
        guikit::shot(&w, "cpjgcx_tab3_cl");

        // Tab 6: no zero piece rate; F2 does nothing.
        CpjgcxTab *t6 = w.tab(6);
        showTab(w.pages(), t6);
        QVERIFY(child<QRadioButton>(t6, "rMxb6")->isChecked());
        search(t6, kMarch1, kMarch31);
        // The G4 line of JG24031010001 is missing here because it carries no piece rate.
        QCOMPARE(gridRows(t6->grid(), {"gl_djh", "g_sn", "jg_zrgf"}),
                 QStringList({"JG24031010001|G3|5", "JG24032010001|G4|16"}));
        guikit::shot(&w, "cpjgcx_tab6_mxb");
        child<DateEdit>(t6, "tdate1")->setDate(QDate(2024, 2, 1));
        // The start date now lies in February, so a search would bring in the line that the
        // summary below shows; the two rows prove there was none.
        QCoreApplication::sendEvent(t6, &f2);
        QCOMPARE(t6->grid()->rowCount(), 2);
        click(t6, "rHzb6");
        // Choosing the view does search, now from 1 February. That adds 100001|G4|20, which the
        // March detail did not have.
        QCOMPARE(gridRows(t6->grid(), {"de_sn", "g_sn", "zcb"}),
                 QStringList({"100001|G3|5", "100001|G4|20", "100002|G4|16"}));
        guikit::shot(&w, "cpjgcx_tab6_hzb");

        // Prints from the shown lists.
        copyTemplates();
        // Has to exist before the click, as it records the reports that are run while it lives.
        guikit::ReportCapture capture;
        click(t6, "btn_Prin");
        QCOMPARE(capture.runs.size(), 1);
        QCOMPARE(capture.runs[0].templateName(), QString("cpjggzhzb.fr3"));
        QCOMPARE(capture.runs[0].report.dataset("cpjggzhzb")->rowCount(), 3);
        // The printed period is read from the date fields, hence the February start set above and
        // not 1 March.
        QCOMPARE(capture.runs[0].report.variable("date1"), QString("2024-02-01"));
        // "退出" closes the window.
        click(t6, "btn_Exit");
        QVERIFY(!w.isVisible());
    }

    // Without the cost right: costs hidden, print and "查看单据" off, a
    // double-click still previews with cpjgd2.fr3.
    void costRight()
    {
        LedgerSet set;
        processingBook();
        copyTemplates();
        ctx().gShowCostPrice = false;
        TF_Cpjgcx w;
        w.show();
        CpjgcxTab *t1 = w.tab(1);
        search(t1, kMarch1, kMarch31);
        for (const char *f : {"jg_cb", "jg_zcb"})
            QVERIFY(!t1->grid()->column(QString::fromLatin1(f))->isVisible());
        // The quantity stays visible, which shows that the right hides the cost columns and not
        // the whole set.
        QVERIFY(t1->grid()->column("jg_sl")->isVisible());
        QVERIFY(!child<QPushButton>(t1, "btn_Prin")->isEnabled());
        QVERIFY(!child<QPushButton>(t1, "btn_ChaKan")->isEnabled());
        guikit::ReportCapture capture;
        // Emits the grid's signal directly instead of simulating the mouse. The preview must work
        // although the "查看单据" button is disabled.
        Q_EMIT t1->grid()->rowDoubleClicked(0);
        QCOMPARE(capture.runs.size(), 1);
        QCOMPARE(capture.runs[0].templateName(), QString("cpjgd2.fr3"));
        CpjgcxTab *t3 = w.tab(3);
        showTab(w.pages(), t3);
        QVERIFY(!t3->grid()->column("zcb")->isVisible());
        QVERIFY(!child<QPushButton>(t3, "btn_Prin")->isEnabled());
        // Given back because the context is shared with the tests that run later.
        ctx().gShowCostPrice = true;
    }

    // The road through the window: scrap 30 (shown in the scrap list), the
    // cancel refused outside the document list and while scrapped, a scrap
    // of 80 refused, the removal from the scrap list's menu, the cancel.
    void scrapAndCancelFromTheList()
    {
        LedgerSet set;
        // 500 pieces of G1 cover the 200 the order uses up.
        applyHistory({"CJ 2024-03-01 : G1 500x5; G4 10x7"});
        db::execSql("update jxc_dept set de_name='二车间' where de_sn='100002'");
        // Taken before the order exists, so the cancel at the end has to undo the order as well as
        // the scrap. g_scjj is left out, and the second snapshot must leave out the same column.
        const auto books = snapshotBooks({"jxc_goods.g_scjj"});
        addOrder("JG24031510001", "2024-03-15", "100001", "100002", "100001", {{"G4", 100, 13, 1, ""}},
                 {{"G4", "G1", 200, 5, "100001"}});
        ctx().gShowCostPrice = true;
        TF_Cpjgcx w;
        w.show();
        CpjgcxTab *t1 = w.tab(1);
        search(t1, kMarch1, kMarch31);
        QCOMPARE(gridRows(t1->grid(), {"gl_djh", "jg_bfsl"}), QStringList{"JG24031510001|0"});

        ScriptedPrompter prompter;
        guikit::DialogScript dialogs;
        // Registered before the click, because the dialog runs inside it. The handler plays the
        // user: it replaces the whole text of the quantity field with 30 and confirms.
        dialogs.on("TF_Cpjg_Bf", [&w](QDialog *d) {
            guikit::shot(&w, "cpjgcx_scrap_dialog_behind");
            d->grab().save("/tmp/shots/cpjg_bf.png");
            auto *tsl = child<CurrencyEdit>(d, "tsl");
            tsl->selectAll();
            QTest::keyClicks(tsl, "30");
            // The handler receives a plain QDialog; the cast holds because it is registered under
            // this dialog's name.
            static_cast<TF_Cpjg_Bf *>(d)->btnOKClick();
        });
        click(t1, "btnCpbf");
        // The list was searched again after the dialog closed, so the scrapped quantity went from
        // 0 to 30.
        QCOMPARE(gridRows(t1->grid(), {"gl_djh", "jg_bfsl"}), QStringList{"JG24031510001|30"});
        click(t1, "rBfb");
        QCOMPARE(gridRows(t1->grid(), {"gl_djh", "jg_bfsl"}), QStringList{"JG24031510001|30"});
        prompter.clear();
        // Still in the scrap list, where neither action is allowed: each click gives one refusal,
        // in the order of the clicks, and no dialog opens.
        click(t1, "btn_UnChk");
        click(t1, "btnCpbf");
        QCOMPARE(prompter.texts(), QStringList({CpjgcxLogic::kCancelOutsideText, CpjgcxLogic::kScrapOutsideText}));
        click(t1, "rDjb");
        prompter.clear();
        // In the document list the view is right, but the 30 scrapped pieces still block the
        // cancel.
        click(t1, "btn_UnChk");
        QCOMPARE(prompter.texts(), QStringList{"该单据已经出现报废信息，不能取消审核！"});
        dialogs.on("TF_Cpjg_Bf", [](QDialog *d) {
            auto *tsl = child<CurrencyEdit>(d, "tsl");
            tsl->selectAll();
            // 100 were made and 30 are scrapped already, so at most 70 are left and 80 must be
            // refused.
            QTest::keyClicks(tsl, "80");
            static_cast<TF_Cpjg_Bf *>(d)->btnOKClick();
        });
        prompter.clear();
        click(t1, "btnCpbf");
        QCOMPARE(prompter.texts(), QStringList{CpjgScrap::kAboveText});
        // The removal from the scrap list's menu.
        click(t1, "rBfb");
        // The action is found by its object name and triggered without opening the menu. It acts
        // on the current row, the only one here.
        t1->lineMenu()->findChild<QAction *>("btnRDeleBf")->trigger();
        QCOMPARE(t1->grid()->rowCount(), 0);
        // With the scrap gone, the cancel that was refused before now goes through, and the order
        // leaves the list.
        click(t1, "rDjb");
        prompter.clear();
        click(t1, "btn_UnChk");
        QCOMPARE(prompter.records().size(), 1);  // the cancel's question
        QCOMPARE(t1->grid()->rowCount(), 0);
        for (const char *view : {"rHzb", "rBfb"}) {
            click(t1, view);
            QCOMPARE(t1->grid()->rowCount(), 0);
        }
        // An empty difference means that audit, scrap, removal and cancel together left the books
        // as they were, apart from g_scjj.
        QCOMPARE(difference(books, snapshotBooks({"jxc_goods.g_scjj"})), QString());
        QCOMPARE(checkInvariants(), QStringList());
    }

    void planTabs()
    {
        LedgerSet set;
        planBook();
        copyTemplates();
        TF_PlanCx w;
        w.show();
        PlanCxTab *t1 = w.tab(1);
        // The period opens as the whole current month: on 10 March 2024 it would run from 1 to 31
        // March, past the current day.
        const QDate today = QDate::currentDate();
        QCOMPARE(child<DateEdit>(t1, "tdate1")->date(), QDate(today.year(), today.month(), 1));
        QCOMPARE(child<DateEdit>(t1, "tdate2")->date(), PlanCxLogic::monthEnd(today));
        QVERIFY(child<QRadioButton>(t1, "rDjb")->isChecked());
        // "本月(&Y)" ends at the month's last day here.
        child<DateEdit>(t1, "tdate2")->setDate(today.addYears(-1));
        child<DatePresetMenu>(t1, "PopupMenu_Date")->action(DatePreset::ThisMonth)->trigger();
        QCOMPARE(child<DateEdit>(t1, "tdate1")->date(), QDate(today.year(), today.month(), 1));
        QCOMPARE(child<DateEdit>(t1, "tdate2")->date(), PlanCxLogic::monthEnd(today));
        search(t1, kMarch1, kMarch31);
        // The open quantity may be negative: -2 says that more was made than planned, and it is
        // not cut off at zero.
        QCOMPARE(gridRows(t1->grid(), {"gl_djh", "g_sn", "sysl"}),
                 QStringList({"PL24032010001|G4|6", "PL24030510001|G3|4", "PL24030510001|G4|-2"}));
        t1->grid()->setCurrentRow(2);
        QCOMPARE(gridRows(t1->lowerGrid(), {"pl_gsn", "sysl", "g_kc"}), QStringList{"G1|-4|5"});
        guikit::shot(&w, "plancx_tab1_djb");
        click(t1, "rHzb");
        // The last column is the first quantity minus the second: 5 - 1 = 4 for G3 and 16 - 12 = 4
        // for G4. The latter is also the sum of the G4 plan lines above, 6 - 2.
        QCOMPARE(gridRows(t1->grid(), {"g_sn", "jgsl", "jhsl", "wjsl"}), QStringList({"G3|5|1|4", "G4|16|12|4"}));
        t1->grid()->setCurrentRow(1);
        // Per plan, the material's open quantities are twice those of G4: -4 for -2 and 12 for 6.
        QCOMPARE(gridRows(t1->lowerGrid(), {"gl_djh", "wjsl"}),
                 QStringList({"PL24030510001|-4", "PL24032010001|12"}));
        guikit::shot(&w, "plancx_tab1_hzb");
        // The preview from the summary's material line: plan.fr3, no log row.
        guikit::ReportCapture capture;
        // Counted just before the preview, so that the comparison after it shows whether the
        // preview wrote a log row.
        const QString logs = value("select count(*) from jxc_log");
        click(t1, "btn_ChaKan");
        QCOMPARE(capture.runs.size(), 1);
        QCOMPARE(capture.runs[0].templateName(), QString("plan.fr3"));
        QCOMPARE(value("select count(*) from jxc_log"), logs);
        // The cancel: refused in the summary, done in the plan lines.
        ScriptedPrompter prompter;
        click(t1, "btn_UnChk");
        QCOMPARE(prompter.texts(), QStringList{PlanCxLogic::kCancelOutsideText});
        click(t1, "rDjb");
        // The first row is PL24032010001. Once it is cancelled, only the two lines of the other
        // plan remain, and its header is back at status 0.
        t1->grid()->setCurrentRow(0);
        prompter.clear();
        click(t1, "btn_UnChk");
        QCOMPARE(prompter.texts(), QStringList{PlanCxLogic::kCancelConfirmText});
        QCOMPARE(gridRows(t1->grid(), {"gl_djh"}), QStringList({"PL24030510001", "PL24030510001"}));
        QCOMPARE(value("select jg_status from jxc_plan where gl_djh='PL24032010001'"), QString("0"));

        // Tab 2: the department of tab 1 does not limit it; short materials red.
        child<CodeComboBox>(t1, "comDept")->setCurrentIndex(1);
        PlanCxTab *t2 = w.tab(2);
        showTab(w.pages(), t2);
        QVERIFY(child<QRadioButton>(t2, "rHzb2")->isChecked());
        search(t2, kMarch1, kMarch31);
        // The cancelled plan no longer counts, so G1 is back at -4 without the 12. G2 needs 8 with
        // 7 in stock, one short, which is what turns its row red.
        QCOMPARE(gridRows(t2->grid(), {"pl_gsn", "wjsl", "g_kc"}), QStringList({"G1|-4|8", "G2|8|7"}));
        // The colour is read from the model's foreground role, not from pixels. A row without a
        // colour of its own gives an invalid QColor, which also differs from red.
        const QColor g1 = t2->grid()->view()->model()->index(0, 0).data(Qt::ForegroundRole).value<QColor>();
        const QColor g2 = t2->grid()->view()->model()->index(1, 0).data(Qt::ForegroundRole).value<QColor>();
        QVERIFY(g1 != QColor(0xe0, 0, 0));
        QCOMPARE(g2, QColor(0xe0, 0, 0));
        guikit::shot(&w, "plancx_tab2_hzb");
        // With the second entry of comCxlx chosen, the key 辅料 leaves only G2 in the list.
        child<CodeComboBox>(t2, "comCxlx")->setCurrentIndex(1);
        child<QLineEdit>(t2, "tKey")->setText("辅料");
        click(t2, "btnSearch2");
        QCOMPARE(gridRows(t2->grid(), {"pl_gsn"}), QStringList{"G2"});
        // The key is emptied again, because the detail view searches with it and would miss the
        // other material.
        child<QLineEdit>(t2, "tKey")->clear();
        click(t2, "rMxb2");
        QCOMPARE(t2->grid()->rowCount(), 2);
        guikit::shot(&w, "plancx_tab2_mxb");
        click(t2, "btn_Prin");
        // The capture still holds the plan.fr3 preview from tab 1, so the print is its last run
        // and not its first.
        QCOMPARE(capture.runs.last().templateName(), QString("planpldjb.fr3"));
    }
};

JXC_TEST_CLASS(TestQueryWindows)
#include "tst_querywindows.moc"
