// The road of a customer return through the program, offscreen: an audited
// sale holding a discount line of the pseudo goods is returned whole from
// the sales desk's query tab ("整单退货"); the main window opens the return
// window with the sale's customer, warehouse, handler, note, amounts and
// every line at the sale's costs (customer and warehouse locked); a line is
// changed, the return saved, audited through its dialog with the refund
// corrected, seen in the three query views and printed; its cancel is
// refused without the right and outside the document list, then done, and
// the books are back. Then a return composed freely (goods the customer
// bought, the level price fixed, quantity 0 refused, the unsaved print's
// balance) and the window of an operator without the sale-price right.
// Screenshots go to /tmp/shots.
#include "testregistry.h"

#include "guikit.h"
#include "roadkit.h"
#include "tradekit.h"

#include "app/login.h"
#include "app/mainform.h"
#include "app/productinfo.h"
#include "app/shellhooks.h"
#include "core/base/context.h"
#include "core/base/params.h"
#include "core/base/prompt.h"
#include "core/books/partnerledger.h"
#include "core/books/posting.h"
#include "docframe/docquery.h"
#include "trade/spxs.h"
#include "trade/xsth.h"
#include "ui/codecombo.h"
#include "ui/currencyedit.h"
#include "ui/datagrid.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace jxc;
using namespace guikit;
using namespace tradekit;

namespace {

QString todayText() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }
const QString kCustomer = QStringLiteral("200001");

// The books a customer return moves (the goods' sale count g_xspl, raised
// by the audit and kept by the cancel, is not among them).
QMap<QString, QStringList> returnBooks()
{
    QMap<QString, QStringList> b = books();
    b.insert(QStringLiteral("sold"), rows(QStringLiteral("select g_sn,ck_sn,kc_xssl from jxc_kcsp order by g_sn,ck_sn")));
    b.insert(QStringLiteral("customers"), rows(QStringLiteral("select kh_sn,kh_lwje from jxc_khxx order by kh_sn")));
    return b;
}

} // namespace

class TestXsthRoad : public QObject, roadkit::Road<TradeSet> {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { initProductInfo(); }
    void init()
    {
        startRoad(true);
        db::execSql("update jxc_xtcs set cs_mryt=0,cs_tx=0,cs_cgyh=0,cs_kc=0,cs_shdj=0,cs_xsje=1,cs_cs013=1,cs_xsdj=0,"
                    "cs_cs001=0,cs_xt=1,cs_xgdj=0,cs_zjews=0");
        db::execSql("update jxc_goods set g_sj=15,g_sj1=14,g_sj2=13,g_sj3=12,g_sj4=11,g_sj5=10");
        addLevelCustomer(kCustomer, QStringLiteral("三级客户"), QStringLiteral("1003"));
        // A sales clerk who sells, returns and audits and sees sale prices,
        // without the right to cancel a return's audit.
        addOperator(QStringLiteral("100002"), QStringLiteral("销售员"), QString(), QStringLiteral("00000000000001"));
        db::execSql("update jxc_role set xsgl='1111' where r_sn='200002'");
        // Stock at cost 10 and 20, and an audited sale of it to the customer
        // with a discount line of the pseudo goods.
        const qint64 r = addReceipt(QStringLiteral("CJ24011010001"), QStringLiteral("2024-01-10"),
                                    {{"G1", 10, 10}, {"G2", 10, 20}});
        QCOMPARE(auditCgjh(r).status, AuditStatus::Posted);
    }
    void cleanup() { endRoad(); }

    void road()
    {
        DialogScript dialogs;
        ReportCapture reports;
        const QString sale = QStringLiteral("XS") + QDate::currentDate().toString("yyMMdd") + QStringLiteral("10001");
        const qint64 sid = addSale(sale, todayText(), kCustomer,
                                   {{"G1", 3, 15, 10, "退换"}, {"G2", 2, 30, 20}, {"00000000", 1, -5, 0}}, 80);
        db::execSql("update jxc_lsxsd set ls_note='质量问题' where id=?", {sid});
        QCOMPARE(auditSpxs(sid).status, AuditStatus::Posted);
        const auto booksBefore = returnBooks();
        const double balanceBefore = value("select kh_lwje from jxc_khxx where kh_sn=?", {kCustomer}).toDouble();

        logIn(QStringLiteral("销售员"));
        // "整单退货" on the sale's query tab: the desk closes and the main
        // window shows the return window.
        returnWholeFrom(*m_form, QStringLiteral("TF_Spxs"), "cxGrid11View", sale);
        auto *w = open<trade::TF_Xsth>("btn_Menu2_Btn1", "TF_Xsth");
        QVERIFY(w && w->isVisible());
        QVERIFY(ctx().gZdthDjh.isEmpty());
        QCOMPARE(w->windowTitle(), QString("顾客退货"));
        const QString number = QStringLiteral("XT") + QDate::currentDate().toString("yyMMdd") + QStringLiteral("10001");
        QCOMPARE(child<QLabel>(w, "jsn")->text(), number);
        auto *tghs = child<QLineEdit>(w, "tghs");
        QCOMPARE(tghs->text(), QString("三级客户"));
        QVERIFY(!tghs->isEnabled());
        QVERIFY(!child<QToolButton>(w, "btnSeleGhs")->isVisible());
        auto *comCk = child<CodeComboBox>(w, "comCk");
        QCOMPARE(comCk->currentText(), QString("主仓库"));
        QVERIFY(!comCk->isEnabled());
        QCOMPARE(child<CodeComboBox>(w, "comUser")->currentText(), QString("王销售"));
        QCOMPARE(child<QLineEdit>(w, "tnote")->text(), QString("质量问题"));
        QCOMPARE(child<CurrencyEdit>(w, "tyfje")->value(), 105.0);
        QCOMPARE(child<CurrencyEdit>(w, "tsfje")->value(), 80.0);
        const auto captions = [w] {
            QStringList out;
            for (const QLabel *l : w->findChildren<QLabel *>())
                if (l->isVisible())
                    out << l->text();
            return out;
        };
        QVERIFY(captions().contains(QStringLiteral("应收金额：")));
        QVERIFY(captions().contains(QStringLiteral("实收金额：")));
        QCOMPARE(child<QLabel>(w, "Label20")->text(), QString("余款记入应付帐款"));
        QCOMPARE(child<QPushButton>(w, "btnAddOld")->text(), QString("添加商品(F2)"));
        QVERIFY(!child<QPushButton>(w, "btnAddNew")->isVisible());
        QVERIFY(!child<QPushButton>(w, "btnInOut")->isVisible());
        auto *lines = child<DataGrid>(w, "cxGridView");
        QCOMPARE(lines->rowCount(), 3);
        QCOMPARE(rows("select a_name,g_sn,th_sl,th_dj,th_zje,th_zhje,th_cbj,th_zcb,t_ph from jxc_xsthsp where gl_djh=? "
                      "order by id",
                      {number}),
                 QStringList({"销售员|G1|3|15|45|45|10|30|退换", "销售员|G2|2|30|60|60|20|40|",
                              "销售员|00000000|1|-5|-5|-5|0|0|"}));
        w->resize(1280, 720);
        shot(w, "xsth_entry");

        // A line change: the refund due becomes the real goods' amounts (the
        // pseudo line left out); the refund paid stays with cs_xsje on.
        lines->setCurrentRow(rowOf(lines, "g_sn", "G1"));
        dialogs.on("TF_Xsth_Sele", [&](QDialog *d) {
            QCOMPARE(d->windowTitle(), QString("商品信息(销售退货)"));
            QCOMPARE(child<CurrencyEdit>(d, "tgpjjj")->value(), 15.0);
            QVERIFY(!child<QWidget>(d, "tgpjjj")->isEnabled());  // cs_xgdj off: the price stands
            QVERIFY(!child<QWidget>(d, "tzje")->isVisible());
            QCOMPARE(child<DataGrid>(d, "cxGridView")->rowCount(), 1);  // the customer's sale of G1
            child<CurrencyEdit>(d, "tsl")->setValue(2);
            click(d, "btnOK");
        });
        click(w, "btnModi");
        QCOMPARE(child<CurrencyEdit>(w, "tyfje")->value(), 90.0);
        QCOMPARE(child<CurrencyEdit>(w, "tsfje")->value(), 80.0);
        QCOMPARE(rows("select th_zhje,th_cbj from jxc_xsthsp where g_sn='G1' and gl_djh=?", {number}),
                 QStringList{"30|10"});
        QVERIFY(!tghs->isEnabled());

        // Save.
        m_prompter->clear();
        click(w, "btnOK");
        QVERIFY(m_prompter->texts().first().startsWith("单据保存后处于“未审核”状态"));
        QCOMPARE(rows("select kh_sn,ck_sn,u_sn,th_yfje,th_sfje,th_jsfs,th_status,th_note from jxc_xsthd where gl_djh=?",
                      {number}),
                 QStringList{"200001|100001|100003|-90|-80|1|0|质量问题"});
        QCOMPARE(value("select log_note from jxc_log where log_note like '增加未审核%' order by id desc"),
                 QString("增加未审核顾客退货单") + number + "，共3种商品");
        QCOMPARE(lines->rowCount(), 0);
        QVERIFY(tghs->isEnabled());
        QCOMPARE(tghs->text(), QString("普通客户"));

        // --- the pending tab: audit through the dialog with the refund corrected --------------------------
        auto *tabs = child<QTabWidget>(w, "cxPage");
        tabs->setCurrentIndex(1);
        auto *pending = child<DataGrid>(w, "cxGrid21View");
        QCOMPARE(pending->rowCount(), 1);
        QCOMPARE(pending->text(0, "th_yfje") + "|" + pending->text(0, "th_sfje") + "|" + pending->text(0, "wfje"),
                 QString("-90|-80|-10"));
        QCOMPARE(child<DataGrid>(w, "cxGrid22View")->rowCount(), 3);
        {
            // The pending list's menu in the return's own words and order.
            QMenu menu;
            pending->populateContextMenu(&menu, 0);
            QStringList items;
            for (QAction *a : menu.actions())
                items << a->text();
            QCOMPARE(items, (QStringList{"查看单据(&Y)", "审核单据(&Z)"}));
        }
        shot(w, "xsth_pending");
        // "更改": the change-date dialog of sales documents, on this return.
        dialogs.on("TF_ModiDateXs", [&](QDialog *d) {
            QCOMPARE(child<QLabel>(d, "gldjh")->text(), number);
            d->reject();
        });
        QCOMPARE(child<QPushButton>(w, "btn_Check")->text(), QString("审核数据"));
        QCOMPARE(child<QPushButton>(w, "btn_Date")->text(), QString("更改"));
        click(w, "btn_Date");
        QVERIFY(dialogs.shown.contains("TF_ModiDateXs"));
        dialogs.on("TF_Xsth_Check", [&](QDialog *d) {
            QCOMPARE(child<QLabel>(d, "gl_djh")->text(), number);
            QCOMPARE(child<QLabel>(d, "ghs_name")->text(), QString("三级客户"));
            QCOMPARE(child<QLabel>(d, "ck_name")->text(), QString("主仓库"));
            QCOMPARE(child<QLabel>(d, "sh_yfje")->text(), QString("90"));
            QCOMPARE(child<CurrencyEdit>(d, "tssje")->value(), 80.0);
            child<CurrencyEdit>(d, "tssje")->setValue(70);
            d->resize(540, 330);
            shot(d, "xsth_check");
            click(d, "btnOK");
        });
        w->auditOneClick();
        QCOMPARE(pending->rowCount(), 0);
        QCOMPARE(rows("select th_status,th_checker,th_chkrq,th_yfje,th_sfje from jxc_xsthd where gl_djh=?", {number}),
                 QStringList{"1|销售员|" + todayText() + "|-90|-70"});
        QCOMPARE(rows("select gl_flag,g_sn,gl_sl,gl_zje,gl_cbj,gl_zcb,gl_lr,ghs_sn from jxc_goodslist where gl_djh=? "
                      "order by id",
                      {number}),
                 QStringList({"xt|G1|-2|-30|10|-20|-10|200001", "xt|G2|-2|-60|20|-40|-20|200001",
                              "xt|00000000|-1|5|0|0|5|200001"}));
        QCOMPARE(rows("select g_sn,kc_sl,kc_xssl from jxc_kcsp where ck_sn='100001' and g_sn in ('G1','G2') order by g_sn"),
                 QStringList({"G1|9|1", "G2|10|0"}));
        QCOMPARE(rows("select k_yfje,k_sfje from jxc_ysyfk where gl_djh=?", {number}), QStringList{"-90|-70"});
        QCOMPARE(value("select kh_lwje from jxc_khxx where kh_sn=?", {kCustomer}).toDouble(), balanceBefore - 90 + 70);
        QCOMPARE(value("select log_note from jxc_log where log_note like '顾客退货单%' order by id desc"),
                 QString("顾客退货单") + number + "通过审核，共2种商品");  // the pseudo goods is no goods

        // --- the query tab: three views and their print ---------------------------------------------------
        tabs->setCurrentIndex(2);
        auto *docs = child<DataGrid>(w, "cxGrid2View");
        QCOMPARE(docs->rowCount(), 1);
        QCOMPARE(docs->text(0, "yfje") + "|" + docs->text(0, "sfje") + "|" + docs->text(0, "wfje"), QString("90|70|20"));
        QCOMPARE(child<DataGrid>(w, "cxGrid3View")->rowCount(), 3);
        QCOMPARE(child<QLabel>(w, "gname")->text(), number + "  三级客户");
        shot(w, "xsth_query");
        child<QRadioButton>(w, "rHzb")->click();
        auto *summary = child<DataGrid>(w, "cxGrid4View");
        QCOMPARE(summary->rowCount(), 3);  // the pseudo goods' line too
        summary->setCurrentRow(rowOf(summary, "g_sn", "G2"));
        auto *moves = child<DataGrid>(w, "cxGrid1View");
        QCOMPARE(moves->rowCount(), 1);
        QCOMPARE(moves->text(0, "sl") + "|" + moves->text(0, "zje"), QString("2|60"));
        child<QRadioButton>(w, "rMxb")->click();
        QCOMPARE(child<DataGrid>(w, "cxGrid5View")->rowCount(), 3);
        click(w, "btn_Prin3");
        QCOMPARE(reports.runs.last().templateName(), QString("xsthmxb.fr3"));
        QCOMPARE(reports.runs.last().report.variable("date1"),
                 QDate(QDate::currentDate().year(), QDate::currentDate().month(), 1).addMonths(-1).toString("yyyy-MM-dd"));
        QCOMPARE(reports.runs.last().report.variable("date2"), todayText());
        child<QRadioButton>(w, "rDjb")->click();
        docs->setCurrentRow(0);
        reports.runs.clear();
        click(w, "btn_Chakan3");
        QCOMPARE(reports.runs.size(), 1);
        QCOMPARE(reports.runs.last().templateName(), QString("xsth.fr3"));
        QCOMPARE(reports.runs.last().report.variable("khName"), QString("三级客户"));

        // --- cancel: refused without the right and outside the document list, then done ------------------
        QVERIFY(!child<QPushButton>(w, "btn_UnChk")->isEnabled());
        docframe::DocQuery q(trade::xsthKind());
        m_prompter->clear();
        QVERIFY(!q.cancelAudit(0, number));
        QCOMPARE(m_prompter->texts(), QStringList{"您没有取消审核顾客退货单的权限！"});
        db::execSql("update jxc_role set xsgl='1111000000001' where r_sn='200002'");
        m_prompter->clear();
        QVERIFY(!q.cancelAudit(1, number));
        QCOMPARE(m_prompter->texts(), QStringList{"批量取消只能在单据表进行！\r\n\r\n（如需取消审核某个单据，请按右键！）"});
        QVERIFY(q.cancelAudit(0, number));
        QCOMPARE(value("select th_status from jxc_xsthd where gl_djh=?", {number}), QString("0"));
        db::execSql("delete from jxc_xsthsp where gl_djh=?", {number});
        db::execSql("delete from jxc_xsthd where gl_djh=?", {number});
        QCOMPARE(returnBooks(), booksBefore);

        // --- the same return composed freely --------------------------------------------------------------
        tabs->setCurrentIndex(0);
        w->formActivate();
        QVERIFY(tghs->isEnabled());
        tghs->clear();
        m_prompter->clear();
        click(w, "btnAddOld");
        QCOMPARE(m_prompter->texts(), QStringList{"请选择客户！"});
        w->btnSeleGhsClick();
        auto *customers = child<DataGrid>(w, "cxGridGhsView");
        customers->setCurrentRow(rowOf(customers, "kh_sn", kCustomer));
        w->btnGhsOKClick();
        QCOMPARE(tghs->text(), QString("三级客户"));
        dialogs.on("TF_Xsth_Add", [&](QDialog *d) {
            QCOMPARE(d->windowTitle(), QString("增加商品(销售退货)"));
            auto *grid = child<DataGrid>(d, "cxGridView");
            // Only what the customer bought from this warehouse.
            QCOMPARE(grid->rowCount(), 2);
            QCOMPARE(grid->text(rowOf(grid, "g_sn", "G1"), "kc_sl"), QString("7"));
            selectGoods(grid, {"G1", "G2"});
            m_prompter->clear();
            click(d, "btnSele");
            QVERIFY(m_prompter->records().isEmpty());
            QCOMPARE(child<DataGrid>(d, "cxGrid1View")->rowCount(), 2);
            d->resize(1180, 640);
            shot(d, "xsth_browser");
            click(d, "btnOK");
        });
        // F2 opens the browser from the pending tab too.
        tabs->setCurrentIndex(1);
        w->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QTest::keyClick(w, Qt::Key_F2);
        QCOMPARE(dialogs.shown.count("TF_Xsth_Add"), 1);
        tabs->setCurrentIndex(0);
        QCOMPARE(lines->rowCount(), 2);
        QCOMPARE(rows("select g_sn,th_dj,th_sl,th_cbj from jxc_xsthsp where gl_djh=? order by id", {w->number()}),
                 QStringList({"G1|12|1|10", "G2|12|1|20"}));
        QCOMPARE(child<CurrencyEdit>(w, "tyfje")->value(), 24.0);
        QVERIFY(!tghs->isEnabled());
        QVERIFY(!comCk->isEnabled());
        lines->setCurrentRow(0);
        dialogs.on("TF_Xsth_Sele", [&](QDialog *d) {
            child<CurrencyEdit>(d, "tsl")->setValue(0);
            m_prompter->clear();
            click(d, "btnOK");
            QCOMPARE(m_prompter->texts(), QStringList{"数量不能为0！"});
            QVERIFY(d->result() != QDialog::Accepted);
            d->resize(760, 520);
            shot(d, "xsth_line");
        });
        click(w, "btnModi");
        // The unsaved print: the customer's balance before and after.
        reports.runs.clear();
        w->btnPrinXClick();
        QCOMPARE(reports.runs.size(), 1);
        QCOMPARE(reports.runs.last().templateName(), QString("xsth.fr3"));
        const double balance = value("select kh_lwje from jxc_khxx where kh_sn=?", {kCustomer}).toDouble();
        QCOMPARE(reports.runs.last().report.variable("khqk").toDouble(), balance);
        // cs_xsje on: the refund paid did not follow the lines (0).
        QCOMPARE(child<CurrencyEdit>(w, "tsfje")->value(), 0.0);
        QCOMPARE(reports.runs.last().report.variable("ljqkje").toDouble(), balance - 24);
        QCOMPARE(reports.runs.last().report.variable("khLxr"), QString("赵女士"));
        m_prompter->answer(PromptAnswer::No);
        w->reject();
        QCOMPARE(value("select count(*) from jxc_xsthsp"), QString("0"));
    }

    // The price picker hands the chosen price back to the return's line
    // dialog (registered under "xsth"), where cs_xgdj lets the price change.
    void pricePickerHandsThePriceBack()
    {
        db::execSql("update jxc_xtcs set cs_xgdj=1");
        DialogScript dialogs;
        logIn(QStringLiteral("销售员"));
        auto *w = open<trade::TF_Xsth>("btn_Menu2_Btn4", "TF_Xsth");
        QVERIFY(w);
        w->btnSeleGhsClick();
        auto *customers = child<DataGrid>(w, "cxGridGhsView");
        customers->setCurrentRow(rowOf(customers, "kh_sn", kCustomer));
        w->btnGhsOKClick();
        setParameter(QStringLiteral("cs_xt"), 0);
        dialogs.on("TF_Xsth_Add", [&](QDialog *d) {
            auto *grid = child<DataGrid>(d, "cxGridView");
            selectGoods(grid, {"G2"});
            dialogs.on("TF_Xsth_Sele", [&](QDialog *s) {
                auto *price = child<CurrencyEdit>(s, "tgpjjj");
                QCOMPARE(price->value(), 12.0);  // the third level
                QVERIFY(price->isEnabled());
                dialogs.on("TF_Price", [&](QDialog *p) {
                    QCOMPARE(ctx().gSubTag, QString("xsth"));
                    click(p, "btnSpsj1");
                });
                click(s, "btnSpsj");
                QCOMPARE(price->value(), 14.0);
                child<CurrencyEdit>(s, "tsl")->setValue(2);
                click(s, "btnOK");
            });
            click(d, "btnSele");
            click(d, "btnOK");
        });
        click(w, "btnAddOld");
        QVERIFY(ctx().gSubTag.isEmpty());
        QCOMPARE(rows("select g_sn,th_dj,th_sl,th_zje,th_zhje,th_cbj,th_zcb from jxc_xsthsp where gl_djh=?", {w->number()}),
                 QStringList{"G2|14|2|28|28|20|40"});
        m_prompter->answer(PromptAnswer::No);
        w->reject();
    }

    // Without the sale-price right: no price, amount or refund visible, both
    // list prints off.
    void withoutTheSalePriceRight()
    {
        db::execSql("update jxc_role set qtcz='0000000000000' where r_sn='200002'");
        logIn(QStringLiteral("销售员"));
        QVERIFY(!ctx().gShowSalePrice);
        auto *w = open<trade::TF_Xsth>("btn_Menu2_Btn4", "TF_Xsth");
        QVERIFY(w && w->isVisible());
        auto *lines = child<DataGrid>(w, "cxGridView");
        QVERIFY(!lines->column("th_dj")->isVisible());
        QVERIFY(!lines->column("th_zje")->isVisible());
        QVERIFY(lines->column("th_sl")->isVisible());
        QVERIFY(!child<QWidget>(w, "tyfje")->isVisible());
        QVERIFY(!child<QWidget>(w, "tsfje")->isVisible());
        QVERIFY(!child<QPushButton>(w, "btn_Prin")->isEnabled());
        QVERIFY(!child<QPushButton>(w, "btn_Prin3")->isEnabled());
        child<QTabWidget>(w, "cxPage")->setCurrentIndex(1);
        QVERIFY(!child<DataGrid>(w, "cxGrid21View")->column("th_yfje")->isVisible());
        w->reject();
    }
};

JXC_TEST_CLASS(TestXsthRoad)
#include "tst_xsthroad.moc"
