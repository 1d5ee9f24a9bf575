// The road of a stock transfer through the program, offscreen: log in, open
// "库存调拨" from its button (refused without the transfer rights), move 3 of a
// goods from the main warehouse X (stock 10) to warehouse Y (no stock row)
// with the browser and the line dialog, print the unsaved transfer, save
// it; an unaudited count of X holding the goods blocks the audit, one of Y
// does not; audit from the pending tab: two "db" rows, Y's new stock row at
// the transfer price, X's average kept, the goods totals unchanged; the
// cancel is refused without the cancel right and after a later count of X,
// then done from the query tab: the books back exactly, Y's stock row left
// at 0. Screenshots of the tabs and the browser go to /tmp/shots.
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
#include "core/books/cancel.h"
#include "core/sets/schema.h"
#include "stock/kcdb.h"
#include "ui/codecombo.h"
#include "ui/currencyedit.h"
#include "ui/datagrid.h"
#include "ui/dateedit.h"

#include <QComboBox>
#include <QDir>
#include <QItemSelectionModel>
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

} // namespace

class TestKcdbRoad : public QObject, roadkit::Road<roadkit::RoadSet> {
    Q_OBJECT

    stock::TF_Kcdb *openAs(const QString &name)
    {
        return loginAndOpen<stock::TF_Kcdb>(name, "btn_Menu3_Btn1", QStringLiteral("TF_Kcdb"));
    }

private Q_SLOTS:
    void initTestCase() { initProductInfo(); }
    void init()
    {
        startRoad(QStringList{QStringLiteral("kcdb*.fr3")});
        db::execSql("update jxc_xtcs set cs_mryt=0,cs_tx=0,cs_dbdj='0',cs_kc=0,cs_shdj=0");
        loadParameters();
        const QString all = roadkit::rightsWithout({});
        const QString noTransferRights = roadkit::rightsWithout({5, 6, 9});
        const QString noCancelRight = roadkit::rightsWithout({9});
        addOperator(QStringLiteral("主管"), QStringLiteral("200001"), all, all, all, all);
        addOperator(QStringLiteral("仓管"), QStringLiteral("200002"), all, all, noTransferRights, all);
        addOperator(QStringLiteral("调拨员"), QStringLiteral("200003"), all, all, noCancelRight, all);
        applyHistory({"CJ 2024-03-01 : G1 10x5; G2 6x3", "CJ 2024-03-01 wh=100002 : G2 2x4"});
    }
    void cleanup() { endRoad(); }

    void refusedWithoutTheTransferRights()
    {
        QVERIFY(!openAs(QStringLiteral("仓管")));
        QCOMPARE(m_prompter->texts(), QStringList{"您没有权限进行库存调拨！"});
    }

    void road()
    {
        DialogScript dialogs;
        ReportCapture reports;
        stock::TF_Kcdb *w = openAs(QStringLiteral("主管"));
        QVERIFY(w && w->isVisible());
        const QString number = QStringLiteral("DB") + QDate::currentDate().toString("yyMMdd") + QStringLiteral("10001");
        const QString today = QDate::currentDate().toString("yyyy-MM-dd");
        auto *comCk = child<CodeComboBox>(w, "comCk");
        comCk->setCurrentIndex(comCk->indexOfCode("100001"));
        auto *comCkIn = child<CodeComboBox>(w, "comCkIn");
        comCkIn->setCurrentIndex(comCkIn->indexOfCode("100002"));

        // --- 3 of G1 through the browser and the line dialog ----------------------------------------------
        dialogs.on("TF_Kcdb_Add", [&](QDialog *d) {
            auto *grid = child<DataGrid>(d, "cxGridView");
            QCOMPARE(grid->rowCount(), 2);  // the goods with stock in X
            QCOMPARE(grid->text(0, "g_sn"), QString("G1"));
            QCOMPARE(grid->text(0, "kc_sl"), QString("10"));
            grid->setCurrentRow(0);
            d->resize(1200, 650);
            shot(d, "kcdb_browser");
            click(d, "btnSele");
            click(d, "btnOK");
        });
        dialogs.on("TF_Kcdb_Sele", [&](QDialog *d) {
            child<CurrencyEdit>(d, "tsl")->setValue(0);
            click(d, "btnOK");
            QCOMPARE(m_prompter->lastText(), QString("数量必须大于0，重新输入！"));
            child<CurrencyEdit>(d, "tsl")->setValue(11);
            click(d, "btnOK");
            QCOMPARE(m_prompter->lastText(), QString("调拨数量不能大于库存数量，重新输入！"));
            child<CurrencyEdit>(d, "tsl")->setValue(3);
            click(d, "btnOK");
        });
        click(w, "btnAddOld");
        QCOMPARE(dump("select g_sn,db_sl,db_dj,db_zje from jxc_dbsp"), QStringList{"g_sn=G1;db_sl=3;db_dj=5;db_zje=15"});
        QVERIFY(!comCk->isEnabled());  // the out-warehouse stays while lines from the browser exist
        w->resize(1200, 700);
        shot(w, "kcdb_entry");
        w->btnPrinXClick();
        QCOMPARE(reports.runs.size(), 1);
        QCOMPARE(reports.runs.first().report.variable("ckOut"), QString("主仓库"));
        QCOMPARE(reports.runs.first().report.variable("ckIn"), QString("分仓库"));
        reports.runs.clear();

        // --- save ----------------------------------------------------------------------------------------
        m_prompter->clear();
        click(w, "btnOK");
        QVERIFY(m_prompter->texts().first().startsWith("单据保存后处于“未审核”状态"));
        QCOMPARE(dump("select gl_djh,ck_out,ck_in,db_status,u_sn,a_name from jxc_kcdbd"),
                 QStringList{"gl_djh=" + number + ";ck_out=100001;ck_in=100002;db_status=0;u_sn=100001;a_name=主管"});
        QCOMPARE(value("select log_note from jxc_log order by id desc limit 1"),
                 QString("增加未审核库存调拨单") + number + "，共1种商品");

        // --- the pending tab: a count of X blocks, one of Y does not ---------------------------------------
        const qint64 countX = saveCount("PD24030510001", "2024-03-05", "100001", {{"G1", 10}});
        saveCount("PD24030510002", "2024-03-05", "100002", {{"G1", 0}});
        auto *tabs = child<QTabWidget>(w, "cxPage");
        tabs->setCurrentIndex(1);
        auto *pending = child<DataGrid>(w, "cxGrid21View");
        QCOMPARE(pending->rowCount(), 1);
        QCOMPARE(pending->text(0, "dcck"), QString("主仓库"));
        QCOMPARE(pending->text(0, "drck"), QString("分仓库"));
        shot(w, "kcdb_pending");
        const auto before = snapshotBooks();
        m_prompter->clear();
        w->auditOneClick();
        QCOMPARE(m_prompter->texts().size(), 2);
        QCOMPARE(m_prompter->texts().first(), QString("您确定要审核当前选中的单据吗！"));
        QVERIFY(m_prompter->texts().last().startsWith("还有未审核的库存盘点单"));
        db::execSql("delete from jxc_kcpdsp where gl_djh='PD24030510001'");
        db::execSql("delete from jxc_kcpd where id=?", {countX});
        // No to the question audits nothing.
        m_prompter->answer(PromptAnswer::No);
        w->auditOneClick();
        QCOMPARE(value("select db_status from jxc_kcdbd"), QString("0"));
        m_prompter->clear();
        w->auditOneClick();
        QCOMPARE(m_prompter->texts(), QStringList{"您确定要审核当前选中的单据吗！"});
        QCOMPARE(pending->rowCount(), 0);
        QCOMPARE(dump("select ck_sn,gl_sl,gl_zje,gl_kc from jxc_goodslist where gl_djh=? order by id", {number}),
                 (QStringList{"ck_sn=100002;gl_sl=3;gl_zje=15;gl_kc=3", "ck_sn=100001;gl_sl=-3;gl_zje=-15;gl_kc=7"}));
        QCOMPARE(dump("select kc_sl,kc_cbj from jxc_kcsp where g_sn='G1' and ck_sn='100002'"), QStringList{"kc_sl=3;kc_cbj=5"});
        QCOMPARE(dump("select kc_sl,kc_cbj from jxc_kcsp where g_sn='G1' and ck_sn='100001'"), QStringList{"kc_sl=7;kc_cbj=5"});
        QCOMPARE(value("select g_kc from jxc_goods where g_sn='G1'"), QString("10"));
        QCOMPARE(value("select log_note from jxc_log order by id desc limit 1"),
                 QString("增加已审核库存调拨单") + number + "，共1种商品");
        QVERIFY(checkInvariants().isEmpty());

        // --- the query tab ----------------------------------------------------------------------------------
        tabs->setCurrentIndex(2);
        auto *docs = child<DataGrid>(w, "cxGrid2View");
        QCOMPARE(docs->rowCount(), 1);
        QCOMPARE(docs->text(0, "gl_djh"), number);
        QCOMPARE(child<DataGrid>(w, "cxGrid3View")->rowCount(), 1);
        shot(w, "kcdb_query");
        docs->setCurrentRow(0);
        click(w, "btn_Chakan3");
        QCOMPARE(reports.runs.size(), 1);
        QCOMPARE(reports.runs.first().templateName(), QString("kcdbd.fr3"));
        QCOMPARE(reports.runs.first().report.variable("ckIn"), QString("分仓库"));

        // The cancel: refused without the right, and after a later count of X.
        loginAs(QStringLiteral("调拨员"));
        m_prompter->clear();
        QVERIFY(!cancelAuditKcdb(number));
        QCOMPARE(m_prompter->texts(), QStringList{"您没有取消审核库存调拨单的权限！"});
        loginAs(QStringLiteral("主管"));
        postCount("PD" + QDate::currentDate().toString("yyMMdd") + "10009", today, "100001", {{"G1", 7}}, 5);
        m_prompter->clear();
        click(w, "btn_UnChk");
        QVERIFY(m_prompter->lastText().contains("之后已做过库存盘点单"));
        QVERIFY(cancelAuditKcpd("PD" + QDate::currentDate().toString("yyMMdd") + "10009"));
        db::execSql("delete from jxc_kcpdsp where gl_djh like 'PD" + QDate::currentDate().toString("yyMMdd") + "%'");
        db::execSql("delete from jxc_kcpd where gl_djh like 'PD" + QDate::currentDate().toString("yyMMdd") + "%'");
        m_prompter->clear();
        docs->setCurrentRow(0);
        click(w, "btn_UnChk");
        QCOMPARE(m_prompter->texts(), QStringList{"您的操作将取消当前选中的已审核单据：" + number + "，确认吗？"});
        QCOMPARE(docs->rowCount(), 0);
        QCOMPARE(value("select log_note from jxc_log order by id desc limit 1"), QString("取消审核库存调拨单") + number);
        // Y's stock row stays, at 0; everything else is back exactly.
        QCOMPARE(value("select kc_sl from jxc_kcsp where g_sn='G1' and ck_sn='100002'"), QString("0"));
        db::execSql("delete from jxc_kcsp where g_sn='G1' and ck_sn='100002'");
        QCOMPARE(difference(before, snapshotBooks()), QString());
        QVERIFY(checkInvariants().isEmpty());
    }
};

JXC_TEST_CLASS(TestKcdbRoad)
#include "tst_kcdbroad.moc"
