// The road of a department requisition through the program, offscreen: log
// in, open "部门领用" from its button (refused without the requisition
// rights), take goods of the main warehouse through the browser at their
// cost, save (the refusals first), audit from the pending tab, see the
// document on the query tab, cancel it (the books back exactly).
// Screenshots go to /tmp/shots.
#include "testregistry.h"

#include "ledgerkit.h"
#include "guikit.h"
#include "roadkit.h"

#include "app/login.h"
#include "app/mainform.h"
#include "app/productinfo.h"
#include "app/shellhooks.h"
#include "core/books/cancel.h"
#include "core/base/context.h"
#include "core/base/params.h"
#include "core/base/prompt.h"
#include "core/sets/schema.h"
#include "docframe/docquery.h"
#include "production/bmly.h"
#include "production/bmlykind.h"
#include "production/scrkkind.h"
#include "report/reportexport.h"
#include "report/reporttestutil.h"
#include "ui/currencyedit.h"
#include "ui/dateedit.h"
#include "ui/codecombo.h"
#include "ui/datagrid.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace jxc;
using namespace guikit;
using namespace ledgerkit;

namespace {

QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }
QString lyNumber(int serial)
{
    return QStringLiteral("LY") + QDate::currentDate().toString("yyMMdd") + QString::number(10000 + serial);
}

// Queues the browser's pick of one goods item (its line dialog follows).
void pickInBrowser(DialogScript &dialogs, const QString &goods)
{
    dialogs.on("TF_Bmly_Add", [goods](QDialog *d) {
        auto *grid = child<DataGrid>(d, "cxGridView");
        QVERIFY(rowOf(grid, "g_sn", goods) >= 0);
        grid->setCurrentRow(rowOf(grid, "g_sn", goods));
        click(d, "btnSele");
        click(d, "btnOK");
    });
}

// One scan in the barcode panel.
void scanCode(production::TF_Bmly *w, const QString &code)
{
    child<QLineEdit>(w, "tSptm")->setText(code);
    w->tSptmReturn();
}

} // namespace

class TestBmlyRoad : public QObject, roadkit::Road<roadkit::RoadSet> {
    Q_OBJECT

    production::TF_Bmly *openAs(const QString &name)
    {
        return loginAndOpen<production::TF_Bmly>(name, "btn_Menu2_Btn5", QStringLiteral("TF_Bmly"));
    }

private Q_SLOTS:
    void initTestCase() { initProductInfo(); }
    void init()
    {
        startRoad(QStringList{QStringLiteral("bm*.fr3")});
        db::execSql("update jxc_xtcs set cs_mryt=0,cs_tx=0");
        loadParameters();
        const QString all = roadkit::rightsWithout({});
        const QString noRequisition = roadkit::rightsWithout({5, 6, 14});
        addOperator(QStringLiteral("主管"), QStringLiteral("200001"), all, all, all, all);
        addOperator(QStringLiteral("营业"), QStringLiteral("200002"), all, noRequisition, all, all);
        // The checker rule: 仓管 audits without the right to cancel others'
        // audits (xsgl 12); 文员 may not cancel (xsgl 14); neither sees costs.
        const QString noOthers = roadkit::rightsWithout({12});
        const QString noCancel = roadkit::rightsWithout({12, 14});
        addOperator(QStringLiteral("仓管"), QStringLiteral("200003"), all, noOthers, all, all);
        addOperator(QStringLiteral("文员"), QStringLiteral("200004"), all, noCancel, all, all);
        // Every right, the cost right (qtcz 13) among them.
        db::execSql("update jxc_role set qtcz=? where r_sn='200001'", {all});
        applyHistory({"CJ 2024-03-01 : G1 10x5; G2 6x3", "CJ 2024-03-02 wh=100002 : G1 4x7"});
        // A kit of two materials: 2 G1 and 1 G2 per kit.
        addGoods(QStringLiteral("KIT"), QStringLiteral("套装甲"));
        db::execSql("update jxc_goods set g_tssp=1 where g_sn='KIT'");
        db::execSql("insert into jxc_plxx (g_sn,pl_gsn,pl_sl) values ('KIT','G1',2),('KIT','G2',1)");
        db::execSql("update jxc_goods set g_sptm='6900001' where g_sn='G1'");
    }
    void cleanup() { endRoad(); }

    void refusedWithoutTheRights()
    {
        QVERIFY(!openAs(QStringLiteral("营业")));
        QCOMPARE(m_prompter->texts(), QStringList{"您没有权限进行部门领用！"});
    }

    void road()
    {
        DialogScript dialogs;
        ReportCapture reports;
        production::TF_Bmly *w = openAs(QStringLiteral("主管"));
        QVERIFY(w);
        QVERIFY(w && w->isVisible());
        const QString number = QStringLiteral("LY") + QDate::currentDate().toString("yyMMdd") + QStringLiteral("10001");
        QCOMPARE(child<QLabel>(w, "jsn")->text(), number);
        auto *tabs = child<QTabWidget>(w, "cxPage");
        QCOMPARE(tabs->count(), 4);
        auto *comCk = child<CodeComboBox>(w, "comCk");
        comCk->setCurrentIndex(comCk->findText(QStringLiteral("主仓库")));
        auto *comDept = child<CodeComboBox>(w, "comDept");
        QCOMPARE(comDept->itemText(comDept->count() - 1), QString("添加新部门..."));

        // Nothing to save yet.
        click(w, "btnOK");
        QCOMPARE(m_prompter->texts(), QStringList{"单据中没有业务发生，不能保存！"});

        // --- goods through the browser, priced at their cost in the warehouse ----------------------------
        dialogs.on("TF_Bmly_Add", [&](QDialog *d) {
            auto *grid = child<DataGrid>(d, "cxGridView");
            QVERIFY(grid->rowCount() >= 2);
            grid->setCurrentRow(0);
            shot(d, "bmly_browser");
            click(d, "btnSele");
            click(d, "btnOK");
        });
        dialogs.on("TF_Bmly_Sele", [&](QDialog *d) {
            shot(d, "bmly_line");
            click(d, "btnOK");
        });
        click(w, "btnAddOld");
        const QStringList lines = dump("select g_sn,ly_dj,a_name from jxc_bmlysp");
        QCOMPARE(lines.size(), 1);
        QVERIFY(lines.first().endsWith(";ly_dj=5;a_name=主管") || lines.first().endsWith(";ly_dj=3;a_name=主管"));
        QVERIFY(!comCk->isEnabled());
        w->resize(1200, 700);
        shot(w, "bmly_entry");

        // --- save ------------------------------------------------------------------------------------------
        comDept->setCurrentIndex(comDept->findText(QStringLiteral("生产部")));
        m_prompter->clear();
        click(w, "btnOK");
        QVERIFY(m_prompter->texts().first().startsWith("单据保存后处于“未审核”状态"));
        QCOMPARE(dump("select gl_djh,ly_status,ck_sn,de_sn,ly_flag,a_name from jxc_bmlyd"),
                 QStringList{"gl_djh=" + number + ";ly_status=0;ck_sn=100001;de_sn=100002;ly_flag=1;a_name=主管"});
        QCOMPARE(value("select log_note from jxc_log order by id desc limit 1"),
                 QString("增加未审核部门领用单") + number + "，共1种商品");

        // --- the pending tab: the audit ------------------------------------------------------------------
        tabs->setCurrentIndex(1);
        auto *pending = child<DataGrid>(w, "cxGrid21View");
        QCOMPARE(pending->rowCount(), 1);
        shot(w, "bmly_pending");
        const auto before = snapshotBooks();
        m_prompter->clear();
        w->auditOneClick();
        QCOMPARE(pending->rowCount(), 0);
        QCOMPARE(dump("select gl_flag,gl_sl,ghs_name from jxc_goodslist where gl_djh=?", {number}),
                 QStringList{"gl_flag=ly;gl_sl=1;ghs_name=生产部"});
        QCOMPARE(value("select log_note from jxc_log order by id desc limit 1"),
                 QString("部门领用单") + number + "通过审核，共1种商品");
        QVERIFY(checkInvariants().isEmpty());

        // --- the query tab -----------------------------------------------------
        tabs->setCurrentIndex(2);
        auto *docs = child<DataGrid>(w, "cxGrid31View");
        QCOMPARE(docs->rowCount(), 1);
        shot(w, "bmly_query");
        // --- cancel: the books back exactly ---------------------------------------------------------------
        tabs->setCurrentIndex(2);
        docs->setCurrentRow(0);
        m_prompter->clear();
        click(w, "btn_UnChk");
        QCOMPARE(docs->rowCount(), 0);
        QCOMPARE(difference(before, snapshotBooks()), QString());
    }
    void pricesFollowTheCostRight()
    {
        DialogScript dialogs;
        production::TF_Bmly *w = openAs(QStringLiteral("主管"));
        QVERIFY(w);
        QVERIFY(w->entryGrid()->column("ly_dj")->isVisible());
        QVERIFY(w->entryGrid()->column("ly_zje")->isVisible());
        dialogs.on("TF_Bmly_Sele", [&](QDialog *d) {
            QVERIFY(child<QWidget>(d, "tgpjjj")->isVisible());
            QCOMPARE(child<CurrencyEdit>(d, "tgpjjj")->value(), 5.0);
            shot(d, "bmly_line_cost");
        });
        w->entryGrid()->setCurrentRow(-1);
        dialogs.on("TF_Bmly_Add", [&](QDialog *d) {
            auto *grid = child<DataGrid>(d, "cxGridView");
            grid->setCurrentRow(rowOf(grid, "g_sn", "G1"));
            click(d, "btnSele");
        });
        click(w, "btnAddOld");
        m_form.reset();
        w = openAs(QStringLiteral("仓管"));
        QVERIFY(w);
        QVERIFY(!w->entryGrid()->column("ly_dj")->isVisible());
        // Hidden, the price is still the cost in the warehouse at the date.
        auto *comCk = child<CodeComboBox>(w, "comCk");
        comCk->setCurrentIndex(comCk->findText(QStringLiteral("分仓库")));
        pickInBrowser(dialogs, "G1");
        dialogs.on("TF_Bmly_Sele", [&](QDialog *d) {
            QVERIFY(!child<QWidget>(d, "tgpjjj")->isVisible());
            click(d, "btnOK");
        });
        click(w, "btnAddOld");
        QCOMPARE(dump("select g_sn,ly_dj,ly_zje from jxc_bmlysp"), QStringList{"g_sn=G1;ly_dj=7;ly_zje=7"});
    }

    void barcodeScans()
    {
        setParameter("cs_kc", 0);
        production::TF_Bmly *w = openAs(QStringLiteral("主管"));
        QVERIFY(w);
        auto *scan = child<QLineEdit>(w, "tSptm");
        for (int i = 0; i < 3; ++i) {
            scan->setText("6900001");
            w->tSptmReturn();
        }
        QCOMPARE(dump("select g_sn,ly_sl,ly_dj,ly_zje from jxc_bmlysp"), QStringList{"g_sn=G1;ly_sl=3;ly_dj=5;ly_zje=15"});
        QCOMPARE(scan->text(), QString());
        // G3 has no stock in the warehouse: refused on the first scan, the text stays.
        m_prompter->clear();
        scan->setText("G3");
        w->tSptmReturn();
        QCOMPARE(m_prompter->texts(), QStringList{"库存数量小于领用数量，不能出库！"});
        QCOMPARE(scan->text(), QString("G3"));
        scan->setText("nothing");
        w->tSptmReturn();
        QCOMPARE(m_prompter->texts().last(), QString("没有找到与该条码匹配的商品，请检查！"));
        QCOMPARE(number("select count(*) from jxc_bmlysp"), 1.0);
    }

    // Lines from the browser's dialog, the browser's direct pick and the
    // barcode panel are requisition lines (ly_flag 1): a department return
    // can take them back.
    void everyLineCanBeReturned()
    {
        DialogScript dialogs;
        setParameter("cs_kc", 1);
        production::TF_Bmly *w = openAs(QStringLiteral("主管"));
        QVERIFY(w);
        pickInBrowser(dialogs, "G1");
        dialogs.on("TF_Bmly_Sele", [&](QDialog *d) {
            child<CurrencyEdit>(d, "tsl")->setValue(4);
            click(d, "btnOK");
        });
        click(w, "btnAddOld");
        scanCode(w, "G2");
        QCOMPARE(dump("select g_sn,ly_sl,ly_flag from jxc_bmlysp order by id"),
                 QStringList({"g_sn=G1;ly_sl=4;ly_flag=1", "g_sn=G2;ly_sl=1;ly_flag=1"}));
    }

    void kitIssue()
    {
        DialogScript dialogs;
        setParameter("cs_kc", 0);
        production::TF_Bmly *w = openAs(QStringLiteral("主管"));
        QVERIFY(w);
        scanCode(w, "G2");
        auto pickKits = [&](double kits) {
            dialogs.on("TF_Spxs_Clsele", [kits](QDialog *d) {
                QCOMPARE(jxc::ctx().gSeleMode, QString("bmly"));
                auto *grid = child<DataGrid>(d, "cxGridView");
                grid->setCurrentRow(rowOf(grid, "g_sn", "KIT"));
                child<CurrencyEdit>(d, "tsl")->setValue(kits);
                shot(d, "bmly_kitpicker");
                click(d, "btnOK");
            });
        };
        const QString replaceQuestion = QStringLiteral("当前单据中已有商品，继续将替换这些商品，确定要替换吗？");
        // The requisition holds a line: the kit replaces it only when the operator agrees.
        pickKits(2);
        m_prompter->answer(PromptAnswer::No);
        click(w, "btnTlly");
        QCOMPARE(m_prompter->texts(), QStringList{replaceQuestion});
        QCOMPARE(dump("select g_sn,ly_sl from jxc_bmlysp"), QStringList{"g_sn=G2;ly_sl=1"});
        // Priced at the materials' average cost over all warehouses (G1: 10 at 5 and 4 at 7).
        // Eight kits need 16 G1 of 14 in all warehouses: asked though negative
        // stock is off; No leaves the lines.
        m_prompter->clear();
        pickKits(8);
        m_prompter->answer(PromptAnswer::Yes);
        m_prompter->answer(PromptAnswer::No);
        click(w, "btnTlly");
        QCOMPARE(m_prompter->texts(),
                 (QStringList{replaceQuestion, "配料库存数量小于出库数量，出库后将产生负库存，继续出库吗?"}));
        QCOMPARE(dump("select g_sn,ly_sl from jxc_bmlysp"), QStringList{"g_sn=G2;ly_sl=1"});
        // Two kits replace the lines, priced at the materials' average cost.
        m_prompter->clear();
        pickKits(2);
        click(w, "btnTlly");
        QCOMPARE(m_prompter->texts(), QStringList{replaceQuestion});
        QCOMPARE(dump("select g_sn,ly_sl,ly_dj,ly_zje,a_name from jxc_bmlysp order by id"),
                 QStringList({"g_sn=G1;ly_sl=4;ly_dj=5.57;ly_zje=22.28;a_name=主管", "g_sn=G2;ly_sl=2;ly_dj=3;ly_zje=6;a_name=主管"}));
        QCOMPARE(child<QLineEdit>(w, "tnote")->text(), QString("套装甲：【数量：2】  配料领用出库。"));
        QCOMPARE(w->entryGrid()->rowCount(), 2);
    }

    // Half a unit per kit, three kits, quantities without decimals: the
    // line issues 2 (what the stock and the ledger will hold), priced on 2.
    void kitIssueRoundsQuantitiesToTheirDecimals()
    {
        setParameter("cs_cbjs", 0);
        setParameter("cs_zjews", 0);
        db::execSql("insert into jxc_plxx (g_sn,pl_gsn,pl_sl) values ('KIT2','G2',0.5)");
        production::TF_Bmly *w = openAs(QStringLiteral("主管"));
        QVERIFY(w);
        production::bmlyIssueKit(w->entry(), QDate::currentDate(), "KIT2", "套装乙", 3);
        QCOMPARE(dump("select g_sn,ly_sl,ly_dj,ly_zje,ly_flag from jxc_bmlysp"),
                 QStringList{"g_sn=G2;ly_sl=2;ly_dj=3;ly_zje=6;ly_flag=1"});
    }

    void twoOperatorsKeepTheirLines()
    {
        DialogScript dialogs;
        setParameter("cs_kc", 1);
        production::TF_Bmly *w = openAs(QStringLiteral("主管"));
        QVERIFY(w);
        QCOMPARE(child<QLabel>(w, "jsn")->text(), lyNumber(1));
        // Another desk was proposed the same number and holds a line under it.
        db::execSql("insert into jxc_bmlysp (gl_djh,g_sn,ly_sl,ly_dj,ly_zje,ly_flag,a_name) values (?,'G2',1,3,3,1,'仓管')",
                    {lyNumber(1)});
        scanCode(w, "G2");
        QCOMPARE(child<QLabel>(w, "jsn")->text(), lyNumber(2));
        dialogs.on("TF_Spxs_Clsele", [](QDialog *d) {
            auto *grid = child<DataGrid>(d, "cxGridView");
            grid->setCurrentRow(rowOf(grid, "g_sn", "KIT"));
            click(d, "btnOK");
        });
        click(w, "btnTlly");
        db::execSql("insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj,kc_xssl) values ('G3','100001',5,4,0)");
        pickInBrowser(dialogs, "G3");
        dialogs.on("TF_Bmly_Sele", [&](QDialog *d) { click(d, "btnOK"); });
        click(w, "btnAddOld");
        auto *comDept = child<CodeComboBox>(w, "comDept");
        comDept->setCurrentIndex(comDept->findText(QStringLiteral("生产部")));
        click(w, "btnOK");
        QCOMPARE(dump("select gl_djh,g_sn,a_name from jxc_bmlysp order by gl_djh,id"),
                 QStringList({"gl_djh=" + lyNumber(1) + ";g_sn=G2;a_name=仓管", "gl_djh=" + lyNumber(2) + ";g_sn=G1;a_name=主管",
                              "gl_djh=" + lyNumber(2) + ";g_sn=G2;a_name=主管", "gl_djh=" + lyNumber(2) + ";g_sn=G3;a_name=主管"}));
        QCOMPARE(value("select gl_djh from jxc_bmlyd"), lyNumber(2));

        // The pending tab's "更改": another day and warehouse, a new number; the lines follow, the other desk's stay.
        auto *tabs = child<QTabWidget>(w, "cxPage");
        tabs->setCurrentIndex(1);
        const QDate earlier = QDate::currentDate().addDays(-1);
        const QString moved = QStringLiteral("LY") + earlier.toString("yyMMdd") + QStringLiteral("10001");
        db::execSql("delete from jxc_bmlysp where g_sn='G3'");  // the second warehouse holds G1 and G2... not G3
        db::execSql("insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj,kc_xssl) values ('G2','100002',5,3,0)");
        dialogs.on("TF_ModiDateLy", [&](QDialog *d) {
            QCOMPARE(jxc::ctx().gDateCaller, QString("bmly"));
            child<DateEdit>(d, "dateCg")->setDate(earlier);
            auto *ck = child<CodeComboBox>(d, "comCk2");
            ck->setCurrentIndex(ck->findText(QStringLiteral("分仓库")));
            shot(d, "bmly_date");
            click(d, "btnSave");
        });
        w->btnDateClick();
        QCOMPARE(value("select gl_djh||'|'||ly_rq||'|'||ck_sn from jxc_bmlyd"), moved + "|" + earlier.toString("yyyy-MM-dd") + "|100002");
        QCOMPARE(dump("select gl_djh,a_name from jxc_bmlysp order by gl_djh,id"),
                 QStringList({"gl_djh=" + moved + ";a_name=主管", "gl_djh=" + moved + ";a_name=主管",
                              "gl_djh=" + lyNumber(1) + ";a_name=仓管"}));
        QVERIFY(jxc::ctx().gDateCaller.isEmpty());
        // A pending line changed there: its own warehouse's stock and its own date's cost.
        auto *pending = child<DataGrid>(w, "cxGrid21View");
        QCOMPARE(pending->rowCount(), 1);
        pending->setCurrentRow(0);
        auto *lines = child<DataGrid>(w, "cxGrid22View");
        lines->setCurrentRow(rowOf(lines, "g_sn", "G1"));
        // (the kit priced it at the average cost g_pjjj over both warehouses; the dialog keeps the line's price)
        dialogs.on("TF_Bmly_Sele", [&](QDialog *d) {
            QCOMPARE(child<QLabel>(d, "gkc")->text().toDouble(), 4.0);
            QCOMPARE(child<CurrencyEdit>(d, "tgpjjj")->value(), 5.57);
            click(d, "btnOK");
        });
        w->btnTab2ModiClick();
        QCOMPARE(number("select ly_dj from jxc_bmlysp where gl_djh=? and g_sn='G1'", {moved}), 5.57);

        // Goods added to it there: priced at its own date in its own warehouse (G1 there: 4 at 7
        // before today, 4 at 9 today), its stock shown as it stands.
        applyHistory({"CJ " + today() + " wh=100002 : G1 4x9"});
        db::execSql("delete from jxc_bmlysp where gl_djh=? and g_sn='G1'", {moved});
        pickInBrowser(dialogs, "G1");
        dialogs.on("TF_Bmly_Sele", [&](QDialog *d) {
            QCOMPARE(child<QLabel>(d, "gkc")->text().toDouble(), 8.0);
            QCOMPARE(child<CurrencyEdit>(d, "tgpjjj")->value(), 7.0);
            click(d, "btnOK");
        });
        pending->setCurrentRow(0);
        w->btnAddClick();
        QCOMPARE(number("select ly_dj from jxc_bmlysp where gl_djh=? and g_sn='G1'", {moved}), 7.0);
    }

    void comprehensiveTabAndPrints()
    {
        ReportCapture reports;
        postRequisition(lyNumber(1), today(), "100001", {{"G1", 2, 5}, {"G2", 1, 3}});
        production::TF_Bmly *w = openAs(QStringLiteral("主管"));
        QVERIFY(w);
        auto *tabs = child<QTabWidget>(w, "cxPage");
        // Showing the tab runs its query.
        tabs->setCurrentIndex(3);
        auto *grid = child<DataGrid>(w, "cxGrid41View");
        QCOMPARE(grid->rowCount(), 2);
        w->resize(1280, 700);
        shot(w, "bmly_comprehensive");
        auto *dept = child<CodeComboBox>(w, "comDept4");
        dept->setCurrentIndex(dept->findText(QStringLiteral("生产部")));
        child<QLineEdit>(w, "tKey4")->setText("G2");
        w->btnSearch4Click();
        QCOMPARE(grid->rowCount(), 1);
        QCOMPARE(grid->text(0, "ly_sl"), QString("1"));
        grid->setCurrentRow(0);
        click(w, "btnView4");
        QCOMPARE(reports.runs.size(), 1);
        QCOMPARE(reports.runs.last().templateName(), QString("bmlyd.fr3"));
        QVERIFY(pdfText(reports.runs.last().report).contains(lyNumber(1)));
        click(w, "btnPrint4");
        QCOMPARE(reports.runs.last().templateName(), QString("bmlyzhb.fr3"));
        const QString list = pdfText(reports.runs.last().report);
        QVERIFY2(list.contains(lyNumber(1)) && list.contains(today()), qPrintable(list));

        // The window is kept: shown again, the tab lists every department's
        // lines of this month again.
        w->hide();
        m_form->findChild<QAbstractButton *>("btn_Menu2_Btn5")->click();
        QVERIFY(w->isVisible());
        QCOMPARE(dept->currentText(), QString("所有部门"));
        QCOMPARE(child<QLineEdit>(w, "tKey4")->text(), QString());
        tabs->setCurrentIndex(3);
        QCOMPARE(grid->rowCount(), 2);

        // Without the cost right: the document without prices.
        m_form.reset();
        w = openAs(QStringLiteral("仓管"));
        QVERIFY(w);
        child<QTabWidget>(w, "cxPage")->setCurrentIndex(3);
        grid = child<DataGrid>(w, "cxGrid41View");
        QCOMPARE(grid->rowCount(), 2);
        grid->setCurrentRow(0);
        click(w, "btnView4");
        QCOMPARE(reports.runs.last().templateName(), QString("bmlyd2.fr3"));
    }

    void pendingPrintCarriesNoPrice()
    {
        ReportCapture reports;
        saveRequisition(lyNumber(1), today(), "100001", {{"G1", 3, 5.25}});
        production::TF_Bmly *w = openAs(QStringLiteral("仓管"));
        QVERIFY(w);
        child<QTabWidget>(w, "cxPage")->setCurrentIndex(1);
        QCOMPARE(child<DataGrid>(w, "cxGrid21View")->rowCount(), 1);
        QVERIFY(!child<DataGrid>(w, "cxGrid21View")->column("zje")->isVisible());
        w->btnPrin2Click();
        QCOMPARE(reports.runs.size(), 1);
        QCOMPARE(reports.runs.last().templateName(), QString("bmlydsh.fr3"));
        const QString text = pdfText(reports.runs.last().report);
        QVERIFY2(text.contains(lyNumber(1)) && text.contains("生产部"), qPrintable(text));
        QVERIFY2(!text.contains("5.25") && !text.contains("15.75"), qPrintable(text));
    }

    void cancelRightsAndCheckerRule()
    {
        const auto before = snapshotBooks();
        saveRequisition(lyNumber(1), today(), "100001", {{"G1", 2, 5}});
        production::TF_Bmly *w = openAs(QStringLiteral("仓管"));
        QVERIFY(w);
        child<QTabWidget>(w, "cxPage")->setCurrentIndex(1);
        w->auditOneClick();
        QCOMPARE(value("select ly_status||ly_checker from jxc_bmlyd"), QString("1仓管"));
        auto cancelAs = [&](const QString &who) {
            m_form.reset();
            production::TF_Bmly *win = openAs(who);
            child<QTabWidget>(win, "cxPage")->setCurrentIndex(2);
            auto *docs = child<DataGrid>(win, "cxGrid31View");
            docs->setCurrentRow(0);
            m_prompter->clear();
            win->btnUnChkClick();
            return m_prompter->texts();
        };
        // Without xsgl 14 the button is off and the cancel itself refuses.
        cancelAs(QStringLiteral("文员"));
        QVERIFY(!child<QWidget>(m_form->registry().existingWindow("TF_Bmly"), "btn_UnChk")->isEnabled());
        QVERIFY(!jxc::cancelAuditBmly(lyNumber(1)));
        QCOMPARE(m_prompter->texts().last(), QString("您没有取消审核部门领用单的权限！"));
        const QStringList checker = cancelAs(QStringLiteral("主管"));
        QVERIFY2(checker.join('|').contains("不允许其他人取消审核！"), qPrintable(checker.join('|')));
        QCOMPARE(value("select ly_status from jxc_bmlyd"), QString("1"));
        cancelAs(QStringLiteral("仓管"));
        QCOMPARE(value("select count(*) from jxc_bmlyd where ly_status=1"), QString("0"));
        QCOMPARE(difference(before, snapshotBooks()), QString());
    }

    // Every production window refuses a cancel outside the document list
    // with the hint that one document is cancelled from its row's menu.
    void cancelRefusalOutsideTheDocumentList()
    {
        for (const docframe::DocKind *k : {&production::bmlyKind(), &production::scrkKind(), &production::sctkKind()}) {
            docframe::DocQuery q(*k);
            m_prompter->clear();
            QVERIFY(!q.cancelAudit(1, QStringLiteral("X")));
            QCOMPARE(m_prompter->texts(),
                     QStringList{QStringLiteral("批量取消只能在单据表进行！\r\n\r\n（如需取消审核某个单据，请按右键！）")});
        }
    }

    void auditOnSaveAndCloseRule()
    {
        DialogScript dialogs;
        setParameter("cs_shdj", 1);
        production::TF_Bmly *w = openAs(QStringLiteral("主管"));
        QVERIFY(w);
        scanCode(w, "G1");
        // Closing, Yes to the save, refused for the department: the window stays with its line.
        auto *comDept = child<CodeComboBox>(w, "comDept");
        comDept->setCurrentIndex(-1);
        m_prompter->clear();
        w->reject();
        QCOMPARE(m_prompter->texts(), QStringList({"当前单据还未保存，是否保存？", "请选择领用部门！"}));
        QVERIFY(w->isVisible());
        QCOMPARE(w->lineCount(), 1);
        // Saved with its department: audited at once.
        comDept->setCurrentIndex(comDept->findText(QStringLiteral("生产部")));
        m_prompter->clear();
        click(w, "btnOK");
        QVERIFY(m_prompter->texts().first().startsWith("单据保存后将直接审核"));
        QCOMPARE(value("select ly_status||'|'||ly_checker from jxc_bmlyd"), QString("1|主管"));
        QCOMPARE(dump("select gl_flag,g_sn,gl_sl,gl_kc from jxc_goodslist where gl_djh=?", {lyNumber(1)}),
                 QStringList{"gl_flag=ly;g_sn=G1;gl_sl=1;gl_kc=9"});
        QCOMPARE(value("select kc_sl from jxc_kcsp where g_sn='G1' and ck_sn='100001'"), QString("9"));
        QVERIFY(checkInvariants().isEmpty());
    }

    void entryChoicesAndBrowserBatches()
    {
        DialogScript dialogs;
        // Warehouse binding on: only the warehouses the operator is bound to.
        db::execSql("update jxc_ckxx set ck_asn=case when ck_sn='100002' then '200001,' else '' end");
        setParameter("cs_cgyh", 1);
        production::TF_Bmly *w = openAs(QStringLiteral("主管"));
        QVERIFY(w);
        auto *comCk = child<CodeComboBox>(w, "comCk");
        QCOMPARE(comCk->count(), 1);
        QCOMPARE(comCk->itemText(0), QString("分仓库"));
        m_form.reset();
        setParameter("cs_cgyh", 0);
        w = openAs(QStringLiteral("主管"));
        QVERIFY(w);
        comCk = child<CodeComboBox>(w, "comCk");
        QVERIFY(comCk->findText("主仓库") >= 0 && comCk->findText("分仓库") >= 0);
        comCk->setCurrentIndex(comCk->findText("主仓库"));
        // "添加新部门..." opens the department list, which hands the new one back.
        auto *dept = child<CodeComboBox>(w, "comDept");
        dialogs.on("TF_Dept", [](QDialog *d) {
            db::execSql("insert into jxc_dept (de_sn,de_name) values ('100099','质检部')");
            auto *list = d->findChild<DataGrid *>("dbgList");
            list->setQuery(QStringLiteral("select * from jxc_dept order by id"));
            list->setCurrentRow(rowOf(list, "de_sn", "100099"));
            click(d, "btnOK");
        });
        dept->setCurrentIndex(dept->count() - 1);
        emit dept->activated(dept->count() - 1);
        QCOMPARE(dept->currentText(), QString("质检部"));

        // Negative stock off: G2 holds half a piece; a batch of G1 and G2 gives one refusal, G1 is added.
        setParameter("cs_kc", 0);
        db::execSql("update jxc_kcsp set kc_sl=0.5 where g_sn='G2' and ck_sn='100001'");
        db::execSql("insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj,kc_xssl) values ('G3','100001',0,4,0),('G4','100001',0,4,0)");
        auto batch = [&](const QStringList &codes, int listed) {
            dialogs.on("TF_Bmly_Add", [codes, listed](QDialog *d) {
                auto *grid = child<DataGrid>(d, "cxGridView");
                QCOMPARE(grid->rowCount(), listed);
                selectGoods(grid, codes);
                click(d, "btnSele");
                click(d, "btnOK");
            });
            click(w, "btnAddOld");
        };
        m_prompter->clear();
        batch({"G1", "G2"}, 2);
        QCOMPARE(m_prompter->texts(), QStringList{"领用数量不能大于库存数量，重新输入！"});
        QCOMPARE(dump("select g_sn,ly_sl,ly_dj from jxc_bmlysp"), QStringList{"g_sn=G1;ly_sl=1;ly_dj=5"});
        // Negative stock on: the goods without stock are listed; one question for the batch, its Yes for all.
        setParameter("cs_kc", 1);
        m_prompter->clear();
        batch({"G3", "G4"}, 4);
        QCOMPARE(m_prompter->texts(), QStringList{"领用数量不能大于库存数量，领用后将产生负库存，继续领用吗?"});
        QCOMPARE(number("select count(*) from jxc_bmlysp"), 3.0);
        // The save's refusals: the handler first, then the department.
        auto *user = child<CodeComboBox>(w, "comUser");
        user->setCurrentIndex(-1);
        dept->setCurrentIndex(-1);
        m_prompter->clear();
        click(w, "btnOK");
        user->setCurrentIndex(0);
        click(w, "btnOK");
        QCOMPARE(m_prompter->texts(), QStringList({"请选择经办人！", "请选择领用部门！"}));
    }

    // The query tab's three views over one audited requisition, each with its list print.
    void queryViewsAndListPrints_data()
    {
        QTest::addColumn<int>("view");
        QTest::addColumn<QString>("grid");
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("print");
        QTest::addColumn<QString>("printed");
        QTest::newRow("documents") << 0 << "cxGrid31View" << 1 << "bmlydjb.fr3" << "LY";
        QTest::newRow("summary") << 1 << "cxGrid33View" << 2 << "bmlyhzb.fr3" << "商品2";
        QTest::newRow("details") << 2 << "cxGrid35View" << 2 << "bmlymxb.fr3" << "LY";
    }
    void queryViewsAndListPrints()
    {
        QFETCH(int, view);
        QFETCH(QString, grid);
        QFETCH(int, rows);
        QFETCH(QString, print);
        QFETCH(QString, printed);
        ReportCapture reports;
        postRequisition(lyNumber(1), today(), "100001", {{"G1", 2, 5}, {"G2", 1, 3}});
        production::TF_Bmly *w = openAs(QStringLiteral("主管"));
        QVERIFY(w);
        child<QTabWidget>(w, "cxPage")->setCurrentIndex(2);
        w->showView(view);
        QCOMPARE(child<DataGrid>(w, grid.toLatin1().constData())->rowCount(), rows);
        w->btnPrin3Click();
        QCOMPARE(reports.runs.size(), 1);
        QCOMPARE(reports.runs.last().templateName(), print);
        const QString text = pdfText(reports.runs.last().report);
        QVERIFY2(text.contains(printed == "LY" ? lyNumber(1) : printed) && text.contains(today()), qPrintable(text));
    }
};

JXC_TEST_CLASS(TestBmlyRoad)
#include "tst_bmlyroad.moc"
