// The road of a stock count through the program, offscreen: log in, open
// "库存盘点" from its button (refused without the stock rights), count a goods
// of the main warehouse (book 10, counted 8) with the browser and the line
// dialog and save it; a receipt dated after the count is held by the lock
// while the count is pending; the count is audited from the pending tab;
// receipts dated before it can no longer be audited nor the documents before
// it cancelled; the count's own cancel is refused while later business
// exists and then goes, the books back exactly; the printed count names its
// warehouse. Screenshots of the tabs and the browser go to $JXC_SCREENSHOTS.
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
#include "core/base/prompt.h"
#include "core/base/params.h"
#include "core/sets/schema.h"
#include "stock/kcpd.h"
#include "ui/codecombo.h"
#include "ui/currencyedit.h"
#include "ui/datagrid.h"
#include "ui/dateedit.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

using namespace jxc;
using namespace guikit;
using namespace ledgerkit;

namespace {

QString dayText(int offset) { return QDate::currentDate().addDays(offset).toString(QStringLiteral("yyyy-MM-dd")); }

void saveShot(QWidget *w, const QString &name)
{
    const QString folder = qEnvironmentVariable("JXC_SCREENSHOTS");
    if (folder.isEmpty())
        return;
    QTest::qWait(50);
    QCoreApplication::processEvents();
    w->grab().save(folder + QStringLiteral("/kcpd_%1.png").arg(name));
}

} // namespace

class TestKcpdRoad : public QObject, roadkit::Road<roadkit::RoadSet> {
    Q_OBJECT

    stock::TF_Kcpd *openAs(const QString &name)
    {
        return loginAndOpen<stock::TF_Kcpd>(name, "btn_Menu3_Btn4", QStringLiteral("TF_Kcpd"));
    }

private Q_SLOTS:
    void initTestCase() { initProductInfo(); }
    void init()
    {
        startRoad(QStringList{QStringLiteral("kcpd*.fr3")});
        db::execSql("update jxc_xtcs set cs_mryt=0,cs_tx=0");
        loadParameters();
        const QString all = roadkit::rightsWithout({});
        const QString noCountRights = roadkit::rightsWithout({1, 2, 10});
        addOperator(QStringLiteral("主管"), QStringLiteral("200001"), all, all, all, all);
        addOperator(QStringLiteral("仓管"), QStringLiteral("200002"), all, all, noCountRights, all);
        applyHistory({"CJ 2024-03-01 : G1 10x5; G2 6x3"});
    }
    void cleanup() { endRoad(); }

    void refusedWithoutTheCountRights()
    {
        QVERIFY(!openAs(QStringLiteral("仓管")));
        QCOMPARE(m_prompter->texts(), QStringList{"您没有权限进行库存盘点录入！"});
    }

    void road()
    {
        DialogScript dialogs;
        ReportCapture reports;
        stock::TF_Kcpd *w = openAs(QStringLiteral("主管"));
        QVERIFY(w && w->isVisible());
        const QString number = QStringLiteral("PD") + QDate::currentDate().toString("yyMMdd") + QStringLiteral("10001");
        QCOMPARE(child<QLabel>(w, "jsn")->text(), number);
        auto *comCk = child<CodeComboBox>(w, "comCk");
        comCk->setCurrentIndex(comCk->findText(QStringLiteral("主仓库")));

        // --- a goods of the warehouse through the browser and the line dialog ---------------------------
        dialogs.on("TF_Kcpd_Add", [&](QDialog *d) {
            auto *grid = child<DataGrid>(d, "cxGridView");
            QCOMPARE(grid->rowCount(), 2);  // the goods with stock in the warehouse
            grid->setCurrentRow(0);
            QCOMPARE(grid->text(0, "g_sn"), QString("G1"));
            QCOMPARE(grid->text(0, "kc_sl"), QString("10"));
            saveShot(d, "browser");
            click(d, "btnSele");
            click(d, "btnSele");  // the same goods again: refused
            QCOMPARE(m_prompter->lastText(), QString("该商品已添加，不能重复添加，\r\n\r\n可以修改已添加商品的数量！"));
            click(d, "btnOK");
        });
        dialogs.on("TF_Kcpd_Sele", [&](QDialog *d) {
            QCOMPARE(child<CurrencyEdit>(d, "tsl")->value(), 10.0);  // counted defaults to book
            child<CurrencyEdit>(d, "tsl")->setValue(-1);
            click(d, "btnOK");
            QCOMPARE(m_prompter->lastText(), QString("数量不能为负数！"));
            child<CurrencyEdit>(d, "tsl")->setValue(8);
            click(d, "btnOK");
        });
        click(w, "btnAddOld");
        QCOMPARE(dump("select g_sn,pd_sl,kc_sl,pd_dj,pd_zje from jxc_kcpdsp"),
                 QStringList{"g_sn=G1;pd_sl=8;kc_sl=10;pd_dj=5;pd_zje=-10"});
        QVERIFY(!comCk->isEnabled());  // the warehouse stays while the count has lines
        w->resize(1200, 700);
        saveShot(w, "entry");
        // The unsaved count's print names the warehouse the entry tab shows.
        w->btnPrinXClick();
        QCOMPARE(reports.runs.size(), 1);
        QCOMPARE(reports.runs.first().report.variable("ckName"), QString("主仓库"));
        QCOMPARE(reports.runs.first().report.variable("jhDate"), dayText(0));
        reports.runs.clear();

        // --- save ----------------------------------------------------------------------------------------
        m_prompter->clear();
        click(w, "btnOK");
        QVERIFY(m_prompter->texts().first().startsWith("单据保存后处于“未审核”状态"));
        QCOMPARE(dump("select gl_djh,pd_sl,kc_sl,pd_status,ck_sn,u_sn,a_name from jxc_kcpd"),
                 QStringList{"gl_djh=" + number + ";pd_sl=8;kc_sl=10;pd_status=0;ck_sn=100001;u_sn=100001;a_name=主管"});
        QCOMPARE(value("select log_note from jxc_log order by id desc limit 1"),
                 QString("增加库存盘点单") + number + "，共1种商品");

        // A receipt dated after the count is held while the count is pending.
        const TradeDoc later = parseDoc(QStringLiteral("CJ %1 : G1 1x5").arg(dayText(1)));
        const qint64 laterId = saveTrade(later);
        m_prompter->clear();
        QCOMPARE(int(auditCgjh(laterId).status), int(AuditStatus::Refused));
        QVERIFY(m_prompter->lastText().startsWith("还有未审核的库存盘点单"));

        // --- the pending tab: the audit ------------------------------------------------------------------
        auto *tabs = child<QTabWidget>(w, "cxPage");
        tabs->setCurrentIndex(1);
        auto *pending = child<DataGrid>(w, "cxGrid2View");
        QCOMPARE(pending->rowCount(), 1);
        QCOMPARE(pending->text(0, "cysl"), QString("-2"));
        QCOMPARE(child<DataGrid>(w, "cxGrid3View")->rowCount(), 1);
        {
            // The pending list's menu in the count's own words and order.
            QMenu menu;
            pending->populateContextMenu(&menu, 0);
            QStringList items;
            for (QAction *a : menu.actions())
                items << a->text();
            QCOMPARE(items, (QStringList{"查看单据(&X)", "删除单据(&Y)", "审核单据(&Z)"}));
        }
        saveShot(w, "pending");
        const auto before = snapshotBooks();
        m_prompter->clear();
        w->auditOneClick();
        QCOMPARE(m_prompter->texts(), QStringList{"您确定要审核当前选中的单据吗！"});
        QCOMPARE(pending->rowCount(), 0);
        QCOMPARE(dump("select gl_flag,g_sn,gl_sl,gl_zje,gl_kc from jxc_goodslist where gl_djh=?", {number}),
                 QStringList{"gl_flag=pd;g_sn=G1;gl_sl=-2;gl_zje=-10;gl_kc=8"});
        QCOMPARE(value("select kc_sl from jxc_kcsp where g_sn='G1' and ck_sn='100001'"), QString("8"));
        QCOMPARE(value("select g_kc from jxc_goods where g_sn='G1'"), QString("8"));
        QCOMPARE(value("select log_note from jxc_log order by id desc limit 1"),
                 QString("库存盘点单通过") + number + "审核，共1个商品");

        // Before the count: no audit, no cancel.
        const TradeDoc earlier = parseDoc(QStringLiteral("CJ %1 : G1 1x5").arg(dayText(-1)));
        m_prompter->clear();
        QCOMPARE(int(auditCgjh(saveTrade(earlier)).status), int(AuditStatus::Refused));
        QCOMPARE(m_prompter->lastText(),
                 QString("在单据‘%1’之后已做过盘点，\r\n\r\n在盘点日期之前不能审核任何单据！").arg(earlier.number));
        const QString first = value("select gl_djh from jxc_jhd where j_status=1 order by id limit 1");
        QVERIFY(!cancelAuditCgjh(first));
        QVERIFY(m_prompter->lastText().contains(number));
        // After the count: the receipt goes now.
        QCOMPARE(int(auditCgjh(laterId).status), int(AuditStatus::Posted));

        // --- the query tab: the count's cancel -----------------------------------------------------------
        tabs->setCurrentIndex(2);
        auto *docs = child<DataGrid>(w, "cxGrid31View");
        QCOMPARE(docs->rowCount(), 1);
        QCOMPARE(docs->text(0, "gl_djh"), number);
        QCOMPARE(child<DataGrid>(w, "cxGrid32View")->rowCount(), 1);
        saveShot(w, "query");
        docs->setCurrentRow(0);
        m_prompter->clear();
        click(w, "btn_UnChk");
        QCOMPARE(m_prompter->lastText(), QString("在【%1】日期之后盘点商品已发生业务，\r\n\r\n单号为：【%2】，\r\n\r\n该盘点单 %3 不能撤销！")
                                             .arg(dayText(0), later.number, number));
        QVERIFY(cancelAuditCgjh(later.number));
        m_prompter->clear();
        click(w, "btn_UnChk");
        QCOMPARE(m_prompter->texts(), QStringList{"您的操作将取消当前的单据，确认吗？"});
        QCOMPARE(docs->rowCount(), 0);
        QCOMPARE(value("select kc_sl from jxc_kcsp where g_sn='G1' and ck_sn='100001'"), QString("10"));
        QCOMPARE(difference(before, snapshotBooks()), QString());
        QVERIFY(checkInvariants().isEmpty());

        // --- the printed count names its warehouse -------------------------------------------------------
        postCount(QStringLiteral("PD24030510001"), QStringLiteral("2024-03-05"), QStringLiteral("100001"), {{"G2", 6}}, 3);
        w->tabs()->setCurrentIndex(1);
        w->tabs()->setCurrentIndex(2);
        child<DateEdit>(w, "tdate1")->setDate(QDate(2024, 3, 1));
        click(w, "btnSearch3");
        QCOMPARE(docs->rowCount(), 1);
        docs->setCurrentRow(0);
        click(w, "btn_Chakan3");
        QCOMPARE(reports.runs.size(), 1);
        QCOMPARE(reports.runs.first().templateName(), QString("kcpdd.fr3"));
        QCOMPARE(reports.runs.first().report.variable("ckName"), QString("主仓库"));
    }
};

JXC_TEST_CLASS(TestKcpdRoad)
#include "tst_kcpdroad.moc"
