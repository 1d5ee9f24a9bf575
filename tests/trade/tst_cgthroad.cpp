// The road of a purchase return through the program, offscreen: an audited
// receipt is returned whole from its query tab ("整单退货"); the main window
// opens the return window with the receipt's supplier, warehouse, handler,
// note, amounts and lines (supplier and warehouse locked); a line is
// deleted, the return saved, audited through its dialog with the refund
// corrected, seen in the three query views and printed; its cancel is
// refused without the right, then done, and the books are back. Then a
// return composed freely through the browser (stock of the warehouse, the
// stock answer) and the line dialog. Screenshots go to /tmp/shots.
#include "testregistry.h"

#include "guikit.h"
#include "roadkit.h"
#include "tradekit.h"

#include "app/mainform.h"
#include "app/productinfo.h"
#include "app/shellhooks.h"
#include "core/base/context.h"
#include "core/base/params.h"
#include "core/base/prompt.h"
#include "core/books/posting.h"
#include "docframe/docquery.h"
#include "trade/cgjh.h"
#include "trade/cgth.h"
#include "ui/codecombo.h"
#include "ui/currencyedit.h"
#include "ui/datagrid.h"
#include "ui/gridmodel.h"

#include <QComboBox>
#include <QDir>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QToolButton>

using namespace jxc;
using namespace guikit;
using namespace tradekit;

namespace {

QString todayText() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

} // namespace

class TestCgthRoad : public QObject, roadkit::Road<TradeSet> {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { initProductInfo(); }
    void init()
    {
        startRoad(true);
        db::execSql("update jxc_xtcs set cs_mryt=0,cs_tx=0,cs_cgyh=0,cs_kc=0,cs_ct=0,cs_shdj=0,cs_cgje=1");
        // A clerk who receives, returns and audits, without the right to
        // cancel a return's audit.
        addOperator(QStringLiteral("100002"), QStringLiteral("采购员"), QStringLiteral("1111"),
                    QStringLiteral("0000000000001"));
    }
    void cleanup() { endRoad(); }

    void road()
    {
        DialogScript dialogs;
        ReportCapture reports;
        // An audited receipt of today: 130, of which 50 paid, into the main warehouse.
        const QString receipt = QStringLiteral("CJ") + QDate::currentDate().toString("yyMMdd") + QStringLiteral("10001");
        const qint64 rid = addReceipt(receipt, todayText(), {{"G1", 2, 10}, {"G2", 3, 20}, {"G3", 10, 5}}, 0,
                                      QStringLiteral("admin"), QStringLiteral("100002"), 1, 50);
        db::execSql("update jxc_jhd set j_note='质量问题' where id=?", {rid});
        QCOMPARE(auditCgjh(rid).status, AuditStatus::Posted);
        const auto booksBefore = books();
        const double balanceBefore = value("select ghs_lwje from jxc_ghsxx where ghs_sn='100002'").toDouble();

        logIn(QStringLiteral("采购员"));
        // "整单退货" on the receipt's query tab: the receipt window closes and
        // the main window shows the return window.
        returnWholeFrom(*m_form, QStringLiteral("TF_Cgjh"), "cxGrid1View", receipt);
        auto *w = open<trade::TF_Cgth>("btn_Menu1_Btn1", "TF_Cgth");
        QVERIFY(w && w->isVisible());
        QVERIFY(ctx().gZdthDjh.isEmpty());
        const QString number = QStringLiteral("CT") + QDate::currentDate().toString("yyMMdd") + QStringLiteral("10001");
        QCOMPARE(child<QLabel>(w, "jsn")->text(), number);
        auto *tghs = child<QLineEdit>(w, "tghs");
        QCOMPARE(tghs->text(), QString("宏达商贸"));
        QVERIFY(!tghs->isEnabled());
        QVERIFY(!child<QToolButton>(w, "btnSeleGhs")->isVisible());
        auto *comCk = child<CodeComboBox>(w, "comCk");
        QCOMPARE(comCk->currentText(), QString("主仓库"));
        QVERIFY(!comCk->isEnabled());
        QCOMPARE(child<CodeComboBox>(w, "comUser")->currentText(), QString("李采购"));
        QCOMPARE(child<QLineEdit>(w, "tnote")->text(), QString("质量问题"));
        QCOMPARE(child<CurrencyEdit>(w, "tyfje")->value(), 130.0);
        QCOMPARE(child<CurrencyEdit>(w, "tsfje")->value(), 50.0);
        QCOMPARE(child<QLabel>(w, "Label20")->text(), QString("余款记入应付帐款"));
        QVERIFY(!child<QPushButton>(w, "btnAddNew")->isVisible());
        auto *lines = child<DataGrid>(w, "cxGridView");
        QCOMPARE(rows("select a_name,g_sn,th_sl,th_dj,th_zje from jxc_thsp where gl_djh=? order by id", {number}),
                 QStringList({"采购员|G1|2|10|20", "采购员|G2|3|20|60", "采购员|G3|10|5|50"}));
        QCOMPARE(lines->rowCount(), 3);
        w->resize(1180, 720);
        shot(w, "cgth_entry");

        // Delete G3: the total and the refund follow the lines.
        lines->setCurrentRow(rowOf(lines, "g_sn", "G3"));
        click(w, "btnDel");
        QCOMPARE(lines->rowCount(), 2);
        QCOMPARE(child<CurrencyEdit>(w, "tyfje")->value(), 80.0);
        QCOMPARE(child<CurrencyEdit>(w, "tsfje")->value(), 80.0);
        QVERIFY(!tghs->isEnabled());  // still lines, still locked

        // Save.
        m_prompter->clear();
        click(w, "btnOK");
        QVERIFY(m_prompter->texts().first().startsWith("单据保存后处于“未审核”状态"));
        QCOMPARE(rows("select ghs_sn,ck_sn,u_sn,th_yfje,th_sfje,th_jsfs,th_status,th_note from jxc_thd where gl_djh=?",
                      {number}),
                 QStringList{"100002|100001|100002|-80|-80|1|0|质量问题"});
        QCOMPARE(value("select log_note from jxc_log where log_note like '增加未审核%' order by id desc"),
                 QString("增加未审核退货单") + number + "，共2种商品");
        QCOMPARE(lines->rowCount(), 0);
        QVERIFY(tghs->isEnabled());

        // --- the pending tab: audit through the dialog with the refund corrected --------------------------
        auto *tabs = child<QTabWidget>(w, "cxPage");
        tabs->setCurrentIndex(1);
        auto *pending = child<DataGrid>(w, "cxGrid21View");
        QCOMPARE(pending->rowCount(), 1);
        QCOMPARE(pending->text(0, "th_yfje"), QString("-80"));
        QCOMPARE(child<DataGrid>(w, "cxGrid22View")->rowCount(), 2);
        // The return's own words on its pending tab.
        QCOMPARE(child<QLabel>(w, "Label8")->text(), QString("请输入单据相关信息进行查询："));
        QCOMPARE(child<QLabel>(w, "Label9")->text(), QString("供货商信息："));
        QCOMPARE(child<QPushButton>(w, "btn_Check")->text(), QString("审核数据"));
        QCOMPARE(child<QPushButton>(w, "btn_Date")->text(), QString("更改"));
        shot(w, "cgth_pending");
        dialogs.on("TF_Cgth_Check", [&](QDialog *d) {
            QCOMPARE(child<QLabel>(d, "gl_djh")->text(), number);
            QCOMPARE(child<QLabel>(d, "ck_name")->text(), QString("主仓库"));
            QCOMPARE(child<QLabel>(d, "sh_yfje")->text(), QString("80"));
            QCOMPARE(child<CurrencyEdit>(d, "tsfje")->value(), 80.0);
            child<CurrencyEdit>(d, "tsfje")->setValue(60);
            click(d, "btnOK");
        });
        w->auditOneClick();
        QCOMPARE(pending->rowCount(), 0);
        QCOMPARE(rows("select th_status,th_checker,th_chkrq,th_sfje from jxc_thd where gl_djh=?", {number}),
                 QStringList{"1|采购员|" + todayText() + "|-60"});
        QCOMPARE(rows("select gl_flag,g_sn,gl_sl,gl_zje,ck_sn,ghs_sn from jxc_goodslist where gl_djh=? order by id",
                      {number}),
                 QStringList({"ct|G1|-2|-20|100001|100002", "ct|G2|-3|-60|100001|100002"}));
        QCOMPARE(rows("select g_sn,kc_sl from jxc_kcsp where ck_sn='100001' order by g_sn"),
                 QStringList({"G1|0", "G2|0", "G3|10"}));
        QCOMPARE(rows("select g_sn,g_kc,g_pjjj from jxc_goods where g_sn in ('G1','G2','G3') order by g_sn"),
                 QStringList({"G1|0|10", "G2|0|20", "G3|10|5"}));
        QCOMPARE(rows("select k_yfje,k_sfje from jxc_ysyfk where gl_djh=?", {number}), QStringList{"-80|-60"});
        QCOMPARE(value("select ghs_lwje from jxc_ghsxx where ghs_sn='100002'").toDouble(), balanceBefore - 20);
        QCOMPARE(value("select log_note from jxc_log where log_note like '采购退货单%' order by id desc"),
                 QString("采购退货单") + number + "通过审核，共2种商品");

        // --- the query tab: three views ------------------------------------------------------------------
        tabs->setCurrentIndex(2);
        auto *docs = child<DataGrid>(w, "cxGrid2View");
        QCOMPARE(docs->rowCount(), 1);
        QCOMPARE(docs->text(0, "yfje") + "|" + docs->text(0, "sfje") + "|" + docs->text(0, "wfje"),
                 QString("80|60|-20"));
        QCOMPARE(child<DataGrid>(w, "cxGrid3View")->rowCount(), 2);
        QCOMPARE(child<QLabel>(w, "gname")->text(), number + "  宏达商贸");
        QCOMPARE(child<QLabel>(w, "lDate3")->text(), QString("开单日期："));
        QCOMPARE(child<QLabel>(w, "lGhs3")->text(), QString("供货商/单据号："));
        // The key finds the number as well as the supplier.
        child<QLineEdit>(w, "tGhsname3")->setText(number.right(5));
        click(w, "btnSearch3");
        QCOMPARE(docs->rowCount(), 1);
        child<QLineEdit>(w, "tGhsname3")->setText("CT00");
        click(w, "btnSearch3");
        QCOMPARE(docs->rowCount(), 0);
        child<QLineEdit>(w, "tGhsname3")->clear();
        click(w, "btnSearch3");
        QCOMPARE(docs->rowCount(), 1);
        shot(w, "cgth_query");
        child<QRadioButton>(w, "rHzb")->click();
        auto *summary = child<DataGrid>(w, "cxGrid4View");
        QCOMPARE(summary->rowCount(), 2);
        summary->setCurrentRow(rowOf(summary, "g_sn", "G2"));
        auto *moves = child<DataGrid>(w, "cxGrid1View");
        QCOMPARE(moves->rowCount(), 1);
        QCOMPARE(moves->text(0, "sl"), QString("3"));
        child<QRadioButton>(w, "rMxb")->click();
        QCOMPARE(child<DataGrid>(w, "cxGrid5View")->rowCount(), 2);
        click(w, "btn_Prin3");
        QCOMPARE(reports.runs.last().templateName(), QString("cgthmxb.fr3"));
        // The period starts on the first of the previous month.
        QCOMPARE(reports.runs.last().report.variable("date1"),
                 QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1).addMonths(-1).toString("yyyy-MM-dd"));
        child<QRadioButton>(w, "rDjb")->click();
        docs->setCurrentRow(0);

        // The return printed from the list, and once per double-click on a line.
        reports.runs.clear();
        click(w, "btn_Chakan3");
        QCOMPARE(reports.runs.size(), 1);
        QCOMPARE(reports.runs.last().templateName(), QString("cgth.fr3"));
        QCOMPARE(reports.runs.last().report.variable("ghsName"), QString("宏达商贸"));
        emit child<DataGrid>(w, "cxGrid3View")->rowDoubleClicked(0);
        QCOMPARE(reports.runs.size(), 2);

        // --- cancel: refused without the right, then done --------------------------------------------------
        QVERIFY(!child<QPushButton>(w, "btn_UnChk")->isEnabled());
        docframe::DocQuery q(trade::cgthKind());
        m_prompter->clear();
        QVERIFY(!q.cancelAudit(0, number));
        QCOMPARE(m_prompter->texts(), QStringList{"您没有取消审核采购退货单的权限！"});
        setRights(QStringLiteral("采购员"), QStringLiteral("1111000000001"), QStringLiteral("0000000000001"));
        QVERIFY(q.cancelAudit(0, number));
        QCOMPARE(value("select th_status from jxc_thd where gl_djh=?", {number}), QString("0"));
        db::execSql("delete from jxc_thsp where gl_djh=?", {number});
        db::execSql("delete from jxc_thd where gl_djh=?", {number});
        const auto after = books();
        QCOMPARE(after.value("goodslist"), booksBefore.value("goodslist"));
        QCOMPARE(after.value("kcsp"), booksBefore.value("kcsp"));
        QCOMPARE(after.value("goods"), booksBefore.value("goods"));
        QCOMPARE(after.value("suppliers"), booksBefore.value("suppliers"));
        QCOMPARE(after.value("ysyfk"), booksBefore.value("ysyfk"));

        // --- the same return composed freely --------------------------------------------------------------
        tabs->setCurrentIndex(0);
        w->formActivate();
        QVERIFY(tghs->isEnabled());
        m_prompter->clear();
        child<QLineEdit>(w, "tghs")->clear();
        click(w, "btnAddOld");
        QCOMPARE(m_prompter->texts(), QStringList{"请选择供货商！"});
        tghs->setText(QStringLiteral("宏达商贸"));
        db::execSql("update jxc_xtcs set cs_kc=1");
        loadParameters();
        addGoods(QStringLiteral("G4"), QStringLiteral("可口可乐"), 3, 3, 3);
        dialogs.on("TF_Cgth_Add", [&](QDialog *d) {
            auto *grid = child<DataGrid>(d, "cxGridView");
            // Negative stock allowed: every goods, with its stock in the warehouse.
            QCOMPARE(grid->text(rowOf(grid, "g_sn", "G4"), "kc_sl"), QString("0"));
            QCOMPARE(grid->text(rowOf(grid, "g_sn", "G3"), "kc_sl"), QString("10"));
            QVERIFY(!child<QWidget>(d, "tsl")->isVisible());
            selectGoods(grid, {"G4", "G3"});
            m_prompter->clear();
            m_prompter->answer(PromptAnswer::Yes);
            click(d, "btnSele");
            QCOMPARE(m_prompter->texts(), QStringList{"库存数量小于退货数量，退货后将产生负库存，继续退货吗?"});
            QCOMPARE(child<DataGrid>(d, "cxGrid1View")->rowCount(), 2);
            click(d, "btnOK");
        });
        click(w, "btnAddOld");
        QCOMPARE(lines->rowCount(), 2);
        QVERIFY(!tghs->isEnabled());
        QVERIFY(!comCk->isEnabled());
        // The line dialog: 12 of G3 with 10 in stock is refused once negative stock is off.
        db::execSql("update jxc_xtcs set cs_kc=0");
        loadParameters();
        lines->setCurrentRow(rowOf(lines, "g_sn", "G3"));
        dialogs.on("TF_Cgth_Sele", [&](QDialog *d) {
            QCOMPARE(child<QLabel>(d, "gkc")->text(), QString("10"));
            QVERIFY(!child<QWidget>(d, "tzje")->isVisible());
            child<CurrencyEdit>(d, "tsl")->setValue(12);
            m_prompter->clear();
            click(d, "btnOK");
            QCOMPARE(m_prompter->texts(), QStringList{"库存数量小于退货数量，不能退货！"});
            QVERIFY(d->result() != QDialog::Accepted);
            child<CurrencyEdit>(d, "tsl")->setValue(4);
            click(d, "btnOK");
        });
        click(w, "btnModi");
        QCOMPARE(value("select th_sl from jxc_thsp where g_sn='G3' and gl_djh=?", {w->number()}), QString("4"));
        m_prompter->answer(PromptAnswer::No);
        w->reject();
        QCOMPARE(value("select count(*) from jxc_thsp"), QString("0"));
    }

    // A whole-receipt return of G1 50 with the receipt's difference line of
    // -5: the return's value is 45 on the entry tab, in its header, in the
    // supplier's row and in the ledger rows the audit posts.
    void differenceLineCountsInTheValue()
    {
        DialogScript dialogs;
        const QString receipt = QStringLiteral("CJ") + QDate::currentDate().toString("yyMMdd") + QStringLiteral("10001");
        const qint64 rid = addReceipt(receipt, todayText(), {{"G1", 5, 10}, {"00000000", 1, -5}}, 0,
                                      QStringLiteral("admin"), QStringLiteral("100002"), 1, 0);
        QCOMPARE(auditCgjh(rid).status, AuditStatus::Posted);
        logIn(QStringLiteral("采购员"));
        returnWholeFrom(*m_form, QStringLiteral("TF_Cgjh"), "cxGrid1View", receipt);
        auto *w = open<trade::TF_Cgth>("btn_Menu1_Btn1", "TF_Cgth");
        QVERIFY(w && w->isVisible());
        const QString number = w->number();
        QCOMPARE(rows("select g_sn,th_zje from jxc_thsp where gl_djh=? order by id", {number}),
                 QStringList({"G1|50", "00000000|-5"}));
        w->updateBottomJe();
        QCOMPARE(child<CurrencyEdit>(w, "tyfje")->value(), 45.0);

        m_prompter->clear();
        click(w, "btnOK");
        QCOMPARE(value("select th_yfje from jxc_thd where gl_djh=?", {number}), QString("-45"));
        child<QTabWidget>(w, "cxPage")->setCurrentIndex(1);
        dialogs.on("TF_Cgth_Check", [&](QDialog *d) { click(d, "btnOK"); });
        w->auditOneClick();
        QCOMPARE(value("select th_status from jxc_thd where gl_djh=?", {number}), QString("1"));
        QCOMPARE(rows("select k_yfje from jxc_ysyfk where gl_djh=?", {number}), QStringList{"-45"});
        QCOMPARE(value("select sum(gl_zje) from jxc_goodslist where gl_djh=?", {number}), QString("-45"));
    }
};

JXC_TEST_CLASS(TestCgthRoad)
#include "tst_cgthroad.moc"
