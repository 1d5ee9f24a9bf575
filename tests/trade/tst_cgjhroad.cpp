// The road of a purchase receipt through the program, offscreen: log in,
// open "采购入库" from its button (refused without the rights), compose a
// receipt with the supplier panel, the goods browser and the line dialog,
// save it settling by the amount paid, audit it through the audit dialog
// (refused first by a pending stock count), see it in the query views,
// print it, cancel its audit (refused without the right and by the checker
// rule) and get the books back as they were; then once more with audit on
// save. Screenshots of the three tabs go to /tmp/shots.
#include "testregistry.h"

#include "guikit.h"
#include "roadkit.h"
#include "tradekit.h"

#include "app/mainform.h"
#include "app/productinfo.h"
#include "app/shellhooks.h"
#include "core/base/context.h"
#include "core/books/posting.h"
#include "core/base/prompt.h"
#include "docframe/docquery.h"
#include "trade/cgjh.h"
#include "trade/cgjhkind.h"
#include "ui/codecombo.h"
#include "ui/currencyedit.h"
#include "ui/datagrid.h"
#include "ui/gridmodel.h"
#include "ui/dateedit.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace jxc;
using namespace guikit;
using namespace tradekit;

namespace {

QString todayText() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

// Types text as the keyboard does (Chinese included).
void typeText(QWidget *w, const QString &text)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, text);
    QApplication::sendEvent(w, &release);
}

} // namespace

class TestCgjhRoad : public QObject, roadkit::Road<TradeSet> {
    Q_OBJECT

    // The purchase window, opened by `name` from a main window that shows
    // module windows without blocking.
    trade::TF_Cgjh *openAs(const QString &name, bool expectRefusal = false)
    {
        auto *w = loginAndOpen<trade::TF_Cgjh>(name, "btn_Menu1_Btn1", QStringLiteral("TF_Cgjh"));
        if (!expectRefusal && (!w || !w->isVisible()))
            qFatal("the purchase window did not open");
        return w;
    }

private Q_SLOTS:
    void initTestCase() { initProductInfo(); }
    void init()
    {
        startRoad(true);
        db::execSql("update jxc_xtcs set cs_mryt=0,cs_tx=0,cs_cgdj=2,cs_cgyh=1");
        // Operators: a clerk who composes and audits, a manager who may
        // cancel audits, a storeman without purchase rights and a clerk
        // without the cost right.
        addOperator(QStringLiteral("100002"), QStringLiteral("采购员"), QStringLiteral("11"), QStringLiteral("0000000000001"));
        addOperator(QStringLiteral("100003"), QStringLiteral("主管"), QStringLiteral("110000000001"),
                    QStringLiteral("0000000000001"));
        addOperator(QStringLiteral("100004"), QStringLiteral("仓管"), QStringLiteral("00111111111011111"));
        addOperator(QStringLiteral("100005"), QStringLiteral("无价员"), QStringLiteral("11"));
        // Bound to warehouses, the clerks see the main warehouse only.
        db::execSql("update jxc_ckxx set ck_asn='100001,' where ck_sn='100002'");
        // Stock before the road: an audited receipt of January.
        const qint64 first = addReceipt(QStringLiteral("CJ24011010001"), QStringLiteral("2024-01-10"),
                                        {{"G1", 2, 10}, {"G2", 3, 20}, {"G3", 10, 5}});
        QCOMPARE(auditCgjh(first).status, AuditStatus::Posted);
    }
    void cleanup() { endRoad(); }

    void refusedWithoutThePurchaseRights()
    {
        openAs(QStringLiteral("仓管"), true);
        QCOMPARE(m_prompter->texts(), QStringList{"您没有权限进行采购入库！"});
        QVERIFY(!m_form->registry().existingWindow("TF_Cgjh"));
    }

    void road()
    {
        DialogScript dialogs;
        ReportCapture reports;
        trade::TF_Cgjh *w = openAs(QStringLiteral("采购员"));
        QVERIFY(ctx().gDocFirstShow.isEmpty());  // the activation took it

        // --- what the window proposes ------------------------------------------------------------
        const QString number = QStringLiteral("CJ") + QDate::currentDate().toString("yyMMdd") + QStringLiteral("10001");
        QCOMPARE(child<QLabel>(w, "jsn")->text(), number);
        auto *tghs = child<QLineEdit>(w, "tghs");
        QCOMPARE(tghs->text(), QString("普通供货商"));
        auto *comUser = child<CodeComboBox>(w, "comUser");
        QCOMPARE(comboTexts(fillCodeComboWhere("jxc_user", "u_name", "u_sn", "id", "where u_jy=0 and u_cg<>0")),
                 QStringList({"默认员工", "李采购"}));
        QCOMPARE(comUser->count(), 2);
        QCOMPARE(comUser->currentText(), QString("默认员工"));
        auto *comCk = child<CodeComboBox>(w, "comCk");
        QCOMPARE(comCk->count(), 1);  // bound to the main warehouse
        QCOMPARE(comCk->currentText(), QString("主仓库"));
        QCOMPARE(child<DateEdit>(w, "dateCg")->date(), QDate::currentDate());
        QVERIFY(child<QLineEdit>(w, "tSptm")->isVisible());

        // --- the supplier through its drop panel ------------------------------------------------------
        tghs->clear();
        typeText(tghs, QStringLiteral("宏达"));
        QWidget *panel = child<QWidget>(w, "RzPanelGhs");
        QVERIFY(panel->isVisible());
        auto *ghsGrid = child<DataGrid>(w, "cxGridGhsView");
        QCOMPARE(ghsGrid->rowCount(), 1);
        ghsGrid->setCurrentRow(0);
        click(w, "btnGhsOK");
        QVERIFY(!panel->isVisible());
        QCOMPARE(tghs->text(), QString("宏达商贸"));
        comUser->setCurrentIndex(comUser->findText(QStringLiteral("李采购")));

        // --- goods through the browser and the line dialog ----------------------------------------------
        dialogs.on("TF_Cgjh_Add", [&](QDialog *d) {
            auto *grid = child<DataGrid>(d, "cxGridView");
            QCOMPARE(grid->rowCount(), 3);  // the pseudo goods is never offered
            child<CurrencyEdit>(d, "tsl")->setValue(5);
            selectGoods(grid, {"G1", "G2"});
            click(d, "btnSele");  // two rows: added directly, no line dialog
            selectGoods(grid, {"G3"});
            click(d, "btnSele");  // one row: through the line dialog
            auto *picked = child<DataGrid>(d, "cxGrid1View");
            QCOMPARE(picked->rowCount(), 3);
            click(d, "btnOK");
        });
        dialogs.on("TF_Cgjh_Sele", [&](QDialog *d) {
            QCOMPARE(child<QLabel>(d, "gname")->text(), QString("农夫山泉"));
            QCOMPARE(child<CurrencyEdit>(d, "tgpjjj")->value(), 7.0);  // the preset purchase price
            child<CurrencyEdit>(d, "tsl")->setValue(4);
            click(d, "btnOK");
        });
        click(w, "btnAddOld");
        auto *lines = child<DataGrid>(w, "cxGridView");
        QCOMPARE(lines->rowCount(), 3);
        QCOMPARE(rows("select g_sn,jh_sl,jh_dj,jh_zje from jxc_jhsp where gl_djh=? order by id", {number}),
                 QStringList({"G1|5|11|55", "G2|5|21|105", "G3|4|7|28"}));
        QVERIFY(child<QPushButton>(w, "btnModi")->isVisible());

        // Edit a line: G1 becomes 6 at 10.50.
        lines->setCurrentRow(rowOf(lines, "g_sn", "G1"));
        dialogs.on("TF_Cgjh_Sele", [&](QDialog *d) {
            QCOMPARE(child<CurrencyEdit>(d, "tsl")->value(), 5.0);
            child<CurrencyEdit>(d, "tsl")->setValue(6);
            child<CurrencyEdit>(d, "tgpjjj")->setValue(10.5);
            QCOMPARE(child<CurrencyEdit>(d, "tzje")->value(), 63.0);
            click(d, "btnOK");
        });
        click(w, "btnModi");
        QCOMPARE(child<CurrencyEdit>(w, "tyfje")->value(), 63.0 + 105 + 28);
        w->resize(1180, 720);
        shot(w, "cgjh_entry");

        // --- save settling by the amount paid ----------------------------------------------------------
        child<CodeComboBox>(w, "comJsfs")->setCurrentIndex(0);
        child<CurrencyEdit>(w, "tsfje")->setValue(190);
        child<QLineEdit>(w, "tnote")->setText(QStringLiteral("月底结清"));
        m_prompter->clear();
        click(w, "btnOK");
        QVERIFY(m_prompter->texts().first().startsWith("单据保存后处于“未审核”状态"));
        QCOMPARE(rows("select ghs_sn,u_sn,ck_sn,j_yfje,j_sfje,j_jsfs,j_status,j_note from jxc_jhd where gl_djh=?", {number}),
                 QStringList{"100002|100002|100001|196|190|0|0|月底结清"});
        // cs_xsjgts "1": the difference is a line of the pseudo goods.
        QCOMPARE(value("select jh_zje from jxc_jhsp where gl_djh=? and g_sn='00000000'", {number}), QString("-6"));
        QCOMPARE(value("select log_note from jxc_log where log_note like '增加未审核%' order by id desc"),
                 QString("增加未审核进货单") + number + "，共3种商品");
        // The window is ready for the next receipt.
        QCOMPARE(child<QLabel>(w, "jsn")->text(), QStringLiteral("CJ") + QDate::currentDate().toString("yyMMdd") + "10002");
        QCOMPARE(lines->rowCount(), 0);
        QCOMPARE(tghs->text(), QString("普通供货商"));

        // --- the pending tab -----------------------------------------------------------------------------
        auto *tabs = child<QTabWidget>(w, "cxPage");
        tabs->setCurrentIndex(1);
        auto *pending = child<DataGrid>(w, "cxGrid2View");
        QCOMPARE(pending->rowCount(), 1);
        QCOMPARE(pending->text(0, "gl_djh"), number);
        QCOMPARE(child<DataGrid>(w, "cxGrid3View")->rowCount(), 4);
        QCOMPARE(child<QLabel>(w, "ghsname")->text(), QString("宏达商贸"));
        shot(w, "cgjh_pending");

        // The audit dialog, refused first by a pending count of the warehouse holding G2.
        addPendingCount(QStringLiteral("PD24011110001"), QStringLiteral("100001"), todayText(), QStringLiteral("G2"));
        dialogs.on("TF_Cgjh_Check", [&](QDialog *d) {
            QCOMPARE(child<QLabel>(d, "gl_djh")->text(), number);
            QCOMPARE(child<QLabel>(d, "ghs_name")->text(), QString("宏达商贸"));
            QCOMPARE(child<QLabel>(d, "sh_yfje")->text(), QString("196"));
            QCOMPARE(child<CurrencyEdit>(d, "tsfje")->value(), 190.0);
            QCOMPARE(child<QComboBox>(d, "comJsfs")->currentIndex(), 0);
            click(d, "btnOK");
        });
        m_prompter->clear();
        w->auditOneClick();
        QVERIFY(m_prompter->lastText().startsWith("还有未审核的库存盘点单"));
        QCOMPARE(value("select j_status from jxc_jhd where gl_djh=?", {number}), QString("0"));
        QCOMPARE(pending->rowCount(), 1);

        const auto before = books();
        db::execSql("delete from jxc_kcpdsp");
        db::execSql("delete from jxc_kcpd");
        dialogs.on("TF_Cgjh_Check", [&](QDialog *d) { click(d, "btnOK"); });
        w->auditOneClick();
        QCOMPARE(pending->rowCount(), 0);
        QCOMPARE(rows("select j_status,j_checker,j_chkrq,j_yhje from jxc_jhd where gl_djh=?", {number}),
                 QStringList{"1|采购员|" + todayText() + "|6"});
        QCOMPARE(rows("select gl_flag,g_sn,gl_sl,gl_dj,gl_zje,ck_sn,ghs_sn from jxc_goodslist where gl_djh=? order by id",
                      {number}),
                 QStringList({"cj|G1|6|10.5|63|100001|100002", "cj|G2|5|21|105|100001|100002",
                              "cj|G3|4|7|28|100001|100002", "cj|00000000|0|0|-6|100001|100002"}));
        QCOMPARE(rows("select g_sn,kc_sl,kc_cbj from jxc_kcsp order by g_sn"),
                 QStringList({"G1|8|10.38", "G2|8|20.63", "G3|14|5.57"}));
        QCOMPARE(rows("select g_sn,g_kc,g_pjjj,g_scjj from jxc_goods where g_sn in ('G1','G2','G3') order by g_sn"),
                 QStringList({"G1|8|10.38|10.5", "G2|8|20.63|21", "G3|14|5.57|7"}));
        // Settled by the amount paid: the balance stays what January left (130).
        QCOMPARE(rows("select k_djlx,k_yfje,k_sfje,k_ljje from jxc_ysyfk where gl_djh=?", {number}),
                 QStringList{"CJ|190|190|130"});
        QCOMPARE(value("select ghs_lwje from jxc_ghsxx where ghs_sn='100002'"), QString("130"));
        QCOMPARE(value("select log_note from jxc_log order by id desc limit 1"),
                 QString("进货单") + number + "通过审核，共3种商品");

        // --- the query tab: three views ---------------------------------------------------------------------
        tabs->setCurrentIndex(2);
        auto *docs = child<DataGrid>(w, "cxGrid1View");
        QCOMPARE(docs->rowCount(), 1);  // this month's receipts
        QCOMPARE(docs->text(0, "djh"), number);
        QCOMPARE(child<DataGrid>(w, "cxGrid11View")->rowCount(), 4);
        QCOMPARE(child<QLabel>(w, "Label6")->text(), number + " 宏达商贸");
        shot(w, "cgjh_query");
        child<QRadioButton>(w, "rHzb")->click();
        auto *summary = child<DataGrid>(w, "cxGrid21View");
        QCOMPARE(summary->rowCount(), 4);  // the difference line sums up as the pseudo goods
        QCOMPARE(summary->text(rowOf(summary, "g_sn", "00000000"), "zje"), QString("-6"));
        QCOMPARE(summary->text(rowOf(summary, "g_sn", "G2"), "zje"), QString("105"));
        summary->setCurrentRow(rowOf(summary, "g_sn", "G1"));
        QCOMPARE(child<DataGrid>(w, "cxGrid22View")->rowCount(), 1);
        child<QRadioButton>(w, "rMxb")->click();
        QCOMPARE(child<DataGrid>(w, "cxGrid35View")->rowCount(), 4);
        child<QRadioButton>(w, "rDjb")->click();
        docs->setCurrentRow(0);

        // Preview with the full template.
        click(w, "btn_Chakan3");
        QCOMPARE(reports.runs.size(), 1);
        QCOMPARE(reports.runs.last().templateName(), QString("cgjh.fr3"));
        QCOMPARE(reports.runs.last().mode, report::PrintMode::Preview);
        QCOMPARE(reports.runs.last().report.variable("ghsName"), QString("宏达商贸"));
        QVERIFY(reports.runs.last().report.prepare().pageTexts(0).join(' ').contains("63.00"));
        // A double-click on a line of the document or on a goods movement
        // previews that document once and logs one print.
        const QString printLog = "select count(*) from jxc_log where log_note like '打印%'";
        const int printsBefore = value(printLog).toInt();
        emit child<DataGrid>(w, "cxGrid11View")->rowDoubleClicked(0);
        QCOMPARE(reports.runs.size(), 2);
        child<QRadioButton>(w, "rHzb")->click();
        summary->setCurrentRow(rowOf(summary, "g_sn", "G1"));
        emit child<DataGrid>(w, "cxGrid22View")->rowDoubleClicked(0);
        QCOMPARE(reports.runs.size(), 3);
        QCOMPARE(reports.runs.last().report.variable("ghsName"), QString("宏达商贸"));
        QCOMPARE(value(printLog).toInt(), printsBefore + 2);
        child<QRadioButton>(w, "rDjb")->click();
        docs->setCurrentRow(0);

        // --- cancel: refused without the right --------------------------------------------------------------
        QVERIFY(!child<QPushButton>(w, "btn_UnChk")->isEnabled());
        m_prompter->clear();
        docframe::DocQuery q(trade::cgjhKind());
        QVERIFY(!q.cancelAudit(0, number));
        QCOMPARE(m_prompter->texts(), QStringList{"您没有取消审核采购进货单的权限！"});
        w->reject();

        // The manager may cancel audits, but not one audited by a clerk
        // who may not cancel it himself.
        trade::TF_Cgjh *m = openAs(QStringLiteral("主管"));
        child<QTabWidget>(m, "cxPage")->setCurrentIndex(2);
        auto *mdocs = child<DataGrid>(m, "cxGrid1View");
        mdocs->setCurrentRow(rowOf(mdocs, "djh", number));
        QVERIFY(child<QPushButton>(m, "btn_UnChk")->isEnabled());
        m_prompter->clear();
        click(m, "btn_UnChk");
        QCOMPARE(m_prompter->texts(),
                 QStringList{QString("单据：") + number + "，的审核人：采购员\r\n\r\n不允许其他人取消审核！"});
        QCOMPARE(value("select j_status from jxc_jhd where gl_djh=?", {number}), QString("1"));

        setRights(QStringLiteral("采购员"), QStringLiteral("110000000001"), QStringLiteral("0000000000001"));
        m_prompter->clear();
        click(m, "btn_UnChk");
        QCOMPARE(m_prompter->texts(),
                 QStringList{QString("您的操作将取消当前选中的已审核单据：") + number + "，确认吗？"});
        QCOMPARE(mdocs->rowCount(), 0);
        QCOMPARE(books(), before);
        QCOMPARE(value("select j_status||j_checker||j_chkrq from jxc_jhd where gl_djh=?", {number}), QString("0"));
        QCOMPARE(value("select log_note from jxc_log order by id desc limit 1"),
                 QString("取消审核采购入库单：") + number);
        m->reject();
    }

    void withoutTheCostRight()
    {
        DialogScript dialogs;
        ReportCapture reports;
        const qint64 id = addReceipt(QStringLiteral("CJ24020110001"), todayText(), {{"G1", 1, 10}});
        QCOMPARE(auditCgjh(id).status, AuditStatus::Posted);
        db::execSql("update jxc_xtcs set cs_cs011=1");
        trade::TF_Cgjh *w = openAs(QStringLiteral("无价员"));
        QVERIFY(!child<CurrencyEdit>(w, "tyfje")->isVisible());
        QVERIFY(!child<CurrencyEdit>(w, "tsfje")->isVisible());
        child<QTabWidget>(w, "cxPage")->setCurrentIndex(2);
        auto *docs = child<DataGrid>(w, "cxGrid1View");
        QVERIFY(!docs->column("yfje")->isVisible());
        QVERIFY(docs->column("ghs_name")->isVisible());
        QVERIFY(!child<QPushButton>(w, "btn_Prin3")->isEnabled());
        // The print-style picker does not offer the template with prices.
        bool offered = true;
        dialogs.on("TF_PrinSele", [&](QDialog *d) {
            auto *full = child<QRadioButton>(d, "rPrin1");
            QCOMPARE(full->text(), QString("采购进货单"));
            offered = full->isEnabled();
            QVERIFY(child<QRadioButton>(d, "rPrin2")->isChecked());
            full->click();  // disabled: nothing happens
            click(d, "btnOK");
        });
        docs->setCurrentRow(0);
        click(w, "btn_Chakan3");
        QVERIFY(!offered);
        QCOMPARE(reports.runs.size(), 1);
        QCOMPARE(reports.runs.last().templateName(), QString("cgjh2.fr3"));
        QVERIFY(!reports.runs.last().report.prepare().pageTexts(0).join(' ').contains("10.00"));
        w->reject();
    }

    void auditOnSave()
    {
        db::execSql("update jxc_xtcs set cs_shdj=1");
        trade::TF_Cgjh *w = openAs(QStringLiteral("采购员"));
        auto *tghs = child<QLineEdit>(w, "tghs");
        QTest::keyClicks(tghs, QStringLiteral("x"));  // opens the panel
        child<DataGrid>(w, "cxGridGhsView")->clearFilter();
        auto *ghsGrid = child<DataGrid>(w, "cxGridGhsView");
        ghsGrid->setCurrentRow(rowOf(ghsGrid, "ghs_sn", "100002"));
        click(w, "btnGhsOK");
        auto *tSptm = child<QLineEdit>(w, "tSptm");
        for (int i = 0; i < 2; ++i) {
            QTest::keyClicks(tSptm, QStringLiteral("6900000000011"));
            QTest::keyClick(tSptm, Qt::Key_Return);
        }
        QCOMPARE(tSptm->text(), QString());
        QCOMPARE(child<DataGrid>(w, "cxGridView")->rowCount(), 1);
        const QString number = child<QLabel>(w, "jsn")->text();
        child<CodeComboBox>(w, "comJsfs")->setCurrentIndex(1);  // the rest to the supplier's account
        child<CurrencyEdit>(w, "tsfje")->setValue(5);
        m_prompter->clear();
        click(w, "btnOK");
        QCOMPARE(m_prompter->texts().first(),
                 QString("单据保存后将直接审核，是否确认保存？\r\n\r\n保存后如果有问题可以在“采购入库查询”中取消审核！"));
        QCOMPARE(rows("select j_status,j_yfje,j_sfje from jxc_jhd where gl_djh=?", {number}), QStringList{"1|22|5"});
        QCOMPARE(value("select count(*) from jxc_goodslist where gl_djh=?", {number}), QString("1"));
        // 130 from January, and 22 - 5 more.
        QCOMPARE(value("select ghs_lwje from jxc_ghsxx where ghs_sn='100002'"), QString("147"));
        QCOMPARE(value("select log_note from jxc_log order by id desc limit 1"),
                 QString("进货单") + number + "通过审核，共1种商品");
        w->reject();
    }
};

JXC_TEST_CLASS(TestCgjhRoad)
#include "tst_cgjhroad.moc"
