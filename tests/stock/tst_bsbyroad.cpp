// Loss and overflow through the program, offscreen: "商品报损/报溢" opened from
// its button (refused without the stock rights); a loss of 5 at a warehouse
// cost of 3 picked with the browser and the line dialog, saved and audited
// from the pending tab; an overflow of a goods without a stock row in its
// warehouse creates the row at the line price; the pending list holds both
// kinds with equal ids, each opened, changed and audited as itself; audit of
// all with one document held by an unaudited count; the cancels return the
// books; the query in both kinds with the advanced query's filters; the
// prints. Screenshots of the tabs and the browser go to $JXC_SCREENSHOTS.
#include "testregistry.h"

#include "ledgerkit.h"
#include "guikit.h"
#include "roadkit.h"

#include "app/mainform.h"
#include "app/productinfo.h"
#include "app/shellhooks.h"
#include "core/base/context.h"
#include "core/base/params.h"
#include "core/base/prompt.h"
#include "core/books/cancel.h"
#include "core/books/stockaudit.h"
#include "stock/bsby.h"
#include "ui/codecombo.h"
#include "ui/currencyedit.h"
#include "ui/datagrid.h"
#include "ui/dateedit.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

using namespace jxc;
using namespace guikit;
using namespace ledgerkit;

namespace {

QString dayText(int offset) { return QDate::currentDate().addDays(offset).toString(QStringLiteral("yyyy-MM-dd")); }

void screenshot(QWidget *w, const QString &name) { roadkit::screenshot(w, QStringLiteral("bsby_") + name); }

QString today6() { return QDate::currentDate().toString(QStringLiteral("yyMMdd")); }

} // namespace

class TestBsbyRoad : public QObject, roadkit::Road<roadkit::RoadSet> {
    Q_OBJECT

    stock::TF_Bsby *openAs(const QString &name)
    {
        return loginAndOpen<stock::TF_Bsby>(name, "btn_Menu3_Btn3", QStringLiteral("TF_Bsby"));
    }

    // A pending document written as the window writes it (handler 100001).
    qint64 pendingDoc(bool loss, const QString &number, const QString &warehouse, const QString &goods, double qty,
                      double price, const QString &note = QString())
    {
        return saveLossOrOverflow(loss, number, dayText(0), warehouse, {{goods, qty, price}}, note);
    }

private Q_SLOTS:
    void initTestCase() { initProductInfo(); }
    void init()
    {
        startRoad();
        db::execSql("update jxc_xtcs set cs_mryt=0,cs_tx=0");
        loadParameters();
        const QString all = roadkit::rightsWithout({});
        addOperator(QStringLiteral("主管"), QStringLiteral("200001"), all, all, all, all);
        addOperator(QStringLiteral("仓管"), QStringLiteral("200002"), all, all, roadkit::rightsWithout({7, 8, 11}), all);
        applyHistory({"CJ 2024-03-01 : G1 10x3; G2 6x4"});
    }
    void cleanup() { endRoad(); }

    void refusedWithoutTheStockRights()
    {
        QVERIFY(!openAs(QStringLiteral("仓管")));
        QCOMPARE(m_prompter->texts().size(), 1);
        QVERIFY(m_prompter->texts().first().startsWith("您没有权限"));
    }

    void road()
    {
        DialogScript dialogs;
        ReportCapture reports;
        stock::TF_Bsby *w = openAs(QStringLiteral("主管"));
        QVERIFY(w && w->isVisible());
        w->resize(1280, 720);
        auto *jsn = child<QLabel>(w, "jsn");
        auto *comKind = child<CodeComboBox>(w, "comKind");
        auto *comCk = child<CodeComboBox>(w, "comCk");
        QCOMPARE(comKind->count(), 2);
        QCOMPARE(comKind->currentText(), QString("商品报损单"));
        const QString lossNumber = "BS" + today6() + "10001";
        QCOMPARE(jsn->text(), lossNumber);
        comCk->setCurrentIndex(comCk->findText(QStringLiteral("主仓库")));

        // --- a loss of 5 at the warehouse cost of 3 ---------------------------------------------------
        dialogs.on("TF_Bsby_Add", [&](QDialog *d) {
            QCOMPARE(d->windowTitle(), QString("增加商品(商品报损)"));
            auto *grid = child<DataGrid>(d, "cxGridView");
            QCOMPARE(grid->rowCount(), 2);  // the goods with a stock row in the warehouse
            grid->setCurrentRow(0);
            QCOMPARE(grid->text(0, "g_sn"), QString("G1"));
            screenshot(d, "browser");
            click(d, "btnSele");
            click(d, "btnOK");
        });
        dialogs.on("TF_Bsby_Sele", [&](QDialog *d) {
            child<CurrencyEdit>(d, "tsl")->setValue(0);
            click(d, "btnOK");
            QCOMPARE(m_prompter->lastText(), QString("数量不能为0，重新输入！"));
            child<CurrencyEdit>(d, "tsl")->setValue(5);
            click(d, "btnOK");
        });
        click(w, "btnAddOld");
        QCOMPARE(dump("select gl_djh,g_sn,bs_sl,bs_dj,bs_zje from jxc_bssp"),
                 QStringList{"gl_djh=" + lossNumber + ";g_sn=G1;bs_sl=5;bs_dj=3;bs_zje=15"});
        QVERIFY(!comCk->isEnabled());
        QVERIFY(!comKind->isEnabled());  // kind and warehouse stay while the document has lines
        screenshot(w, "entry_loss");
        w->btnPrinXClick();
        QCOMPARE(reports.runs.size(), 1);
        QCOMPARE(reports.runs.first().report.variable("title"), QString("商品报损单"));
        QCOMPARE(reports.runs.first().report.variable("ckName"), QString("主仓库"));
        reports.runs.clear();

        m_prompter->clear();
        click(w, "btnOK");
        QVERIFY(m_prompter->texts().first().startsWith("单据保存后处于“未审核”状态"));
        QCOMPARE(dump("select gl_djh,ck_sn,bs_bsrq,bs_status,u_sn,a_name from jxc_bsd"),
                 QStringList{"gl_djh=" + lossNumber + ";ck_sn=100001;bs_bsrq=" + dayText(0)
                             + ";bs_status=0;u_sn=100001;a_name=主管"});
        QCOMPARE(value("select log_note from jxc_log order by id desc limit 1"),
                 QString("增加未审核商品报损单") + lossNumber + "，共1种商品");

        // --- an overflow: its own number, captions, and a goods without a stock row -------------------
        comKind->setCurrentIndex(1);
        const QString overNumber = "BY" + today6() + "10001";
        QCOMPARE(jsn->text(), overNumber);
        QCOMPARE(w->kind().prefix, QString("BY"));
        comCk->setCurrentIndex(comCk->findText(QStringLiteral("主仓库")));
        db::execSql("insert into jxc_bysp (gl_djh,g_sn,by_sl,by_dj,by_zje,by_note,a_name) values (?,'G3',2,7,14,'',?)",
             {overNumber, ctx().gAdminName});
        w->refreshEntry();
        QVERIFY(!comKind->isEnabled());
        screenshot(w, "entry_overflow");
        click(w, "btnOK");
        // After an overflow is saved the window proposes a new loss number.
        QCOMPARE(comKind->currentIndex(), 0);
        QVERIFY(jsn->text().startsWith("BS"));
        QCOMPARE(value("select id from jxc_bsd"), value("select id from jxc_byd"));

        // --- the pending list of both kinds ------------------------------------------------------------
        auto *tabs = child<QTabWidget>(w, "cxPage");
        tabs->setCurrentIndex(1);
        auto *pending = child<DataGrid>(w, "cxGrid51View");
        auto *lines = child<DataGrid>(w, "cxGrid52View");
        QCOMPARE(pending->rowCount(), 2);
        const int over = pending->text(0, "kind") == "1" ? 0 : 1;
        pending->setCurrentRow(over);
        QCOMPARE(pending->text(over, "djlx"), QString("商品报溢"));
        QCOMPARE(lines->rowCount(), 1);
        QCOMPARE(lines->text(0, "g_sn"), QString("G3"));
        screenshot(w, "pending");
        // The overflow's line changed as itself.
        dialogs.on("TF_Bsby_Sele", [&](QDialog *d) {
            QCOMPARE(d->windowTitle(), QString("商品信息(商品报溢)"));
            child<CurrencyEdit>(d, "tsl")->setValue(3);
            click(d, "btnOK");
        });
        lines->setCurrentRow(0);
        w->btnTab2ModiClick();
        QCOMPARE(dump("select by_sl,by_zje from jxc_bysp"), QStringList{"by_sl=3;by_zje=21"});
        QCOMPARE(dump("select bs_sl,bs_zje from jxc_bssp"), QStringList{"bs_sl=5;bs_zje=15"});

        // --- the loss audited from the pending list ----------------------------------------------------
        const auto before = snapshotBooks();
        pending->setCurrentRow(1 - over);
        m_prompter->clear();
        w->auditOneClick();
        QCOMPARE(m_prompter->texts(), QStringList{"您确定要审核当前选中的单据吗！"});
        QCOMPARE(dump("select gl_flag,g_sn,gl_sl,gl_zje,gl_sysl,ghs_name from jxc_goodslist where gl_djh=?", {lossNumber}),
                 QStringList{"gl_flag=bs;g_sn=G1;gl_sl=-5;gl_zje=-15;gl_sysl=5;ghs_name=商品报损"});
        QCOMPARE(value("select kc_sl from jxc_kcsp where g_sn='G1' and ck_sn='100001'"), QString("5"));
        QCOMPARE(value("select g_kc from jxc_goods where g_sn='G1'"), QString("5"));
        QCOMPARE(value("select log_note from jxc_log order by id desc limit 1"),
                 QString("增加已审核商品报损单") + lossNumber + "，共1种商品");
        QCOMPARE(value("select by_status from jxc_byd"), QString("0"));  // the overflow of equal id stays

        // --- audit of all: the overflow goes, a loss held by an unaudited count stays -------------------
        const QString held = "BS" + today6() + "10002";
        pendingDoc(true, held, "100002", "G2", 1, 4);
        saveCount("PD" + today6() + "10001", dayText(0), "100002", {{"G2", 0}});
        w->btnSearch2Click();
        QCOMPARE(pending->rowCount(), 2);
        m_prompter->clear();
        w->btnCheckClick();
        QVERIFY(m_prompter->texts().contains("还有未审核的库存盘点单，不能审核任何单据！")
                || m_prompter->lastText().startsWith("还有未审核的库存盘点单"));
        QCOMPARE(pending->rowCount(), 1);
        QCOMPARE(pending->text(0, "gl_djh"), held);
        // The overflow created the stock row (at the ledger's average there,
        // the price the overflow, its first row, was booked at).
        QCOMPARE(dump("select kc_sl,kc_cbj from jxc_kcsp where g_sn='G3' and ck_sn='100001'"),
                 QStringList{"kc_sl=3;kc_cbj=7"});
        QCOMPARE(value("select g_kc from jxc_goods where g_sn='G3'"), QString("3"));
        QVERIFY(checkInvariants().isEmpty());

        // --- the query in both kinds -------------------------------------------------------------------
        tabs->setCurrentIndex(2);
        auto *docs = child<DataGrid>(w, "cxGrid2View");
        QCOMPARE(docs->rowCount(), 1);
        QCOMPARE(docs->text(0, "gl_djh"), lossNumber);
        QCOMPARE(docs->column("gl_djh")->caption(), QString("报损单号"));
        QCOMPARE(child<DataGrid>(w, "cxGrid3View")->rowCount(), 1);
        screenshot(w, "query_loss");
        auto *comType = child<CodeComboBox>(w, "comType");
        comType->setCurrentIndex(1);
        QCOMPARE(tabs->currentIndex(), 2);
        QCOMPARE(docs->rowCount(), 1);
        QCOMPARE(docs->text(0, "gl_djh"), overNumber);
        QCOMPARE(docs->column("gl_djh")->caption(), QString("报溢单号"));
        QCOMPARE(docs->column("rq")->caption(), QString("报溢日期"));
        screenshot(w, "query_overflow");

        // --- cancels: refused outside the document list, then the books back --------------------------
        child<QRadioButton>(w, "rHzb")->click();
        m_prompter->clear();
        click(w, "btn_UnChk");
        QCOMPARE(m_prompter->lastText(), QString("取消审核操作只能在“单据表”进行。"));
        child<QRadioButton>(w, "rDjb")->click();
        docs->setCurrentRow(0);
        m_prompter->clear();
        click(w, "btn_UnChk");
        QCOMPARE(docs->rowCount(), 0);
        QCOMPARE(value("select by_status from jxc_byd"), QString("0"));
        // The stock row the overflow created stays, at 0.
        QCOMPARE(value("select kc_sl from jxc_kcsp where g_sn='G3' and ck_sn='100001'"), QString("0"));
        comType->setCurrentIndex(0);
        QCOMPARE(docs->rowCount(), 1);
        docs->setCurrentRow(0);
        click(w, "btn_UnChk");
        QCOMPARE(docs->rowCount(), 0);
        QCOMPARE(value("select kc_sl from jxc_kcsp where g_sn='G1' and ck_sn='100001'"), QString("10"));
        QCOMPARE(value("select g_kc from jxc_goods where g_sn='G1'"), QString("10"));
        // The books as before, but for the stock row the overflow created (at 0).
        db::execSql("delete from jxc_kcsp where g_sn='G3'");
        QCOMPARE(difference(before, snapshotBooks()), QString());
        QVERIFY(checkInvariants().isEmpty());
    }

    void advancedQueryFiltersBothKinds()
    {
        // Audited documents of two warehouses and two handlers; count losses and overflows by note.
        addHandler(QStringLiteral("100002"), QStringLiteral("李四"));
        const QString d = today6();
        auditBsd(pendingDoc(true, "BS" + d + "10001", "100001", "G1", 1, 3));
        auditBsd(pendingDoc(true, "BS" + d + "10002", "100002", "G2", 2, 4, "盘点库存报损"));
        auditByd(pendingDoc(false, "BY" + d + "10001", "100001", "G1", 3, 3));
        auditByd(pendingDoc(false, "BY" + d + "10002", "100001", "G2", 4, 4, "盘点库存报溢"));
        db::execSql("update jxc_bsd set u_sn='100002' where gl_djh=?", {"BS" + d + "10002"});
        stock::TF_Bsby *w = openAs(QStringLiteral("主管"));
        QVERIFY(w);
        w->tabs()->setCurrentIndex(2);
        auto *docs = child<DataGrid>(w, "cxGrid2View");
        QCOMPARE(docs->rowCount(), 2);
        DialogScript dialogs;
        auto choose = [&](const QString &warehouse, const QString &handler, bool countOnly) {
            dialogs.on("TF_Bsby_Cx", [=](QDialog *dlg) {
                auto *ck = child<CodeComboBox>(dlg, "comCk");
                QCOMPARE(ck->itemText(0), QString("所有仓库"));
                ck->setCurrentIndex(ck->findText(warehouse));
                auto *user = child<CodeComboBox>(dlg, "comUser");
                QCOMPARE(user->itemText(0), QString("所有经办人"));
                user->setCurrentIndex(user->findText(handler));
                child<QCheckBox>(dlg, "chkPd")->setChecked(countOnly);
                click(dlg, "btnOk");
            });
            click(w, "btn_Cx");
        };
        choose("分仓库", "所有经办人", false);
        QCOMPARE(docs->rowCount(), 1);
        QCOMPARE(docs->text(0, "gl_djh"), "BS" + d + "10002");
        choose("所有仓库", "李四", false);
        QCOMPARE(docs->rowCount(), 1);
        QCOMPARE(docs->text(0, "gl_djh"), "BS" + d + "10002");
        choose("所有仓库", "所有经办人", false);
        QCOMPARE(docs->rowCount(), 2);
        // The summary: the count box selects the documents a count wrote, for both kinds.
        child<QRadioButton>(w, "rHzb")->click();
        auto *summary = child<DataGrid>(w, "cxGrid4View");
        QCOMPARE(summary->rowCount(), 1);
        QCOMPARE(summary->text(0, "g_sn"), QString("G1"));
        choose("所有仓库", "所有经办人", true);
        QCOMPARE(summary->rowCount(), 1);
        QCOMPARE(summary->text(0, "g_sn"), QString("G2"));
        child<CodeComboBox>(w, "comType")->setCurrentIndex(1);
        QCOMPARE(summary->column("sl")->caption(), QString("报溢数量"));
        QCOMPARE(summary->rowCount(), 1);  // the box stays ticked
        QCOMPARE(summary->text(0, "g_sn"), QString("G2"));
        choose("所有仓库", "所有经办人", false);
        QCOMPARE(summary->rowCount(), 1);
        QCOMPARE(summary->text(0, "g_sn"), QString("G1"));
    }
};

JXC_TEST_CLASS(TestBsbyRoad)
#include "tst_bsbyroad.moc"
