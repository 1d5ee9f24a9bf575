// The production plan on the document frame: an order number and a
// delivery date on the header, no warehouse; the save's refusals in their
// order; products picked with their bill of materials exploded into the
// plan's material lines; the picker leaving out products on the target plan;
// the pending list by line, its deletes and the plan's audit.
#include "testregistry.h"

#include "ledgerkit.h"
#include "guikit.h"

#include "core/base/context.h"
#include "core/base/params.h"
#include "core/base/prompt.h"
#include "docframe/docentry.h"
#include "docframe/goodspicker.h"
#include "docframe/lineeditor.h"
#include "production/plan.h"
#include "production/plankind.h"
#include "ui/datagrid.h"
#include "ui/currencyedit.h"
#include "ui/dateedit.h"
#include "ui/codecombo.h"
#include "report/reportexport.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QProcess>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

using namespace jxc;
using namespace jxc::docframe;
using namespace ledgerkit;

namespace {

// G4 is made of 2 G1 and 1 G2; G3 of 1 G1.
void addBills()
{
    db::execSql(QStringLiteral("insert into jxc_plxx (g_sn,pl_gsn,pl_sl,pl_note,ck_sn,a_name) values "
                               "('G4','G1',2,'主料','100001','admin'),('G4','G2',1,'','100002','admin'),"
                               "('G3','G1',1,'','100001','admin')"));
}

PickTarget entryTarget(production::TF_Plan &w)
{
    PickTarget t;
    t.entry = &w.entry();
    t.documentDate = QDate::currentDate();
    return t;
}

PickTarget pendingTarget(qint64 headerId)
{
    PickTarget t;
    t.pending = true;
    t.headerId = headerId;
    t.number = value(QStringLiteral("select gl_djh from jxc_plan where id=?"), {headerId});
    return t;
}

bool pick(const PickTarget &target, const QString &goods, double quantity)
{
    GoodsPicker p(production::planKind());
    p.setTarget(target);
    p.begin();
    p.addDirect({goods}, quantity);
    return p.commit();
}

QStringList offered(const PickTarget &target)
{
    GoodsPicker p(production::planKind());
    p.setTarget(target);
    const SqlText s = p.goodsSql(false);
    return dump(QStringLiteral("select g_sn from (") + s.sql + QStringLiteral(") order by g_sn"), s.binds);
}

void setOrderNumber(production::TF_Plan &w, const QString &text)
{
    w.findChild<QLineEdit *>("tddh")->setText(text);
}

// Saves a plan of `goods` under `order` through the window; the header's id.
qint64 savePlan(const QString &order, const QString &goods = QStringLiteral("G4"), double quantity = 10)
{
    production::TF_Plan w;
    w.show();
    pick(entryTarget(w), goods, quantity);
    setOrderNumber(w, order);
    w.btnOKClick();
    return value(QStringLiteral("select max(id) from jxc_plan")).toLongLong();
}

} // namespace

class TestPlanWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<LedgerSet> m_set;
    std::unique_ptr<ScriptedPrompter> m_prompter;

private Q_SLOTS:
    void init()
    {
        m_set = std::make_unique<LedgerSet>();
        loadParameters();
        applyHistory({"CJ 2024-03-01 : G1 10x5; G2 4x3", "CJ 2024-03-02 wh=100002 : G2 6x3"});
        addBills();
        m_prompter = std::make_unique<ScriptedPrompter>();
    }
    void cleanup()
    {
        m_prompter.reset();
        m_set.reset();
    }

    // The save refuses in this order: no order number, no line, no handler,
    // no department, an order number any plan holds; then it asks, writes
    // the header (order number trimmed, delivery date today + 10) and logs.
    // Even with audit on save the plan stays pending.
    void saveRefusalsInOrder()
    {
        setParameter(QStringLiteral("cs_shdj"), 1);
        db::execSql(QStringLiteral("insert into jxc_plan (gl_djh,jg_ddh,jg_status,de_sn,u_sn) values "
                                   "('PL0001','B-7',1,'','')"));
        production::TF_Plan w;
        w.show();
        QCOMPARE(w.findChild<QTabWidget *>("cxPage")->count(), 2);
        QVERIFY(w.findChild<QComboBox *>("comCk")->isHidden());
        QVERIFY(w.findChild<QToolButton *>("btnUser")->isHidden());
        QCOMPARE(w.findChild<DateEdit *>("tJhrq")->date(), QDate::currentDate().addDays(10));
        QVERIFY(w.entry().number().startsWith(QStringLiteral("PL")));

        auto refusal = [&] {
            m_prompter->clear();
            w.btnOKClick();
            return m_prompter->texts().value(0);
        };
        setOrderNumber(w, QStringLiteral("   "));
        QCOMPARE(refusal(), QString("订单号必须输入！"));
        setOrderNumber(w, QStringLiteral(" b-7 "));
        QCOMPARE(refusal(), QString("单据中没有业务发生，不能保存！"));
        QVERIFY(pick(entryTarget(w), QStringLiteral("G4"), 10));
        w.openGridViewData(w.entry().number());
        guikit::shot(&w, QStringLiteral("plan_entry"));
        auto *user = w.findChild<QComboBox *>("comUser");
        const int handler = user->currentIndex();
        user->setCurrentIndex(-1);
        QCOMPARE(refusal(), QString("请选择经办人！"));
        user->setCurrentIndex(handler);
        auto *dept = w.findChild<QComboBox *>("comDept");
        dept->setCurrentIndex(-1);
        QCOMPARE(refusal(), QString("请选择生产部门！"));
        dept->setCurrentIndex(0);
        // Order numbers compare without regard to case, as the column does.
        QCOMPARE(refusal(), QString("产品订单号已存在，请重新输入！"));
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_plan")), QString("1"));

        setOrderNumber(w, QStringLiteral("  A-1 "));
        const QString n = w.entry().number();
        QCOMPARE(refusal(), QString("单据保存后不能再修改，是否确认保存？\r\n\r\n可以在计划查询中整单删除错误的单据！"));
        QCOMPARE(dump(QStringLiteral("select gl_djh,jg_ddh,jg_jhrq,jg_rq,jg_status,kh_sn,a_name from jxc_plan where "
                                     "jg_ddh<>'B-7'")),
                 QStringList{QStringLiteral("gl_djh=%1;jg_ddh=A-1;jg_jhrq=%2;jg_rq=%3;jg_status=0;kh_sn=;a_name=admin")
                                 .arg(n, QDate::currentDate().addDays(10).toString(Qt::ISODate),
                                      QDate::currentDate().toString(Qt::ISODate))});
        QCOMPARE(dump(QStringLiteral("select g_sn,jg_sl,jg_cb,jg_zcb from jxc_planlb where gl_djh=?"), {n}),
                 QStringList{"g_sn=G4;jg_sl=10;jg_cb=13;jg_zcb=130"});
        QCOMPARE(dump(QStringLiteral("select pl_gsn,pl_sl,pl_dj,pl_zsl,pl_jgzsl,ck_sn from jxc_planpl where gl_djh=? "
                                     "order by id"),
                      {n}),
                 QStringList({"pl_gsn=G1;pl_sl=2;pl_dj=5;pl_zsl=20;pl_jgzsl=NULL;ck_sn=100001",
                              "pl_gsn=G2;pl_sl=1;pl_dj=3;pl_zsl=10;pl_jgzsl=NULL;ck_sn=100002"}));
        QCOMPARE(value(QStringLiteral("select log_note from jxc_log order by id desc limit 1")),
                 QStringLiteral("增加生产计划单%1，共1种商品").arg(n));
        // A new plan: the order number cleared, a new number.
        QCOMPARE(w.findChild<QLineEdit *>("tddh")->text(), QString());
        QVERIFY(w.entry().number() != n);
    }

    // After a refused save the keys are in the box the refusal named, so
    // what the operator types next lands there.
    void refusalFocusesItsBox_data()
    {
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<QString>("box");
        QTest::newRow("order number") << QString("订单号必须输入！") << QString("tddh");
        QTest::newRow("handler") << QString("请选择经办人！") << QString("comUser");
        QTest::newRow("department") << QString("请选择生产部门！") << QString("comDept");
    }
    void refusalFocusesItsBox()
    {
        QFETCH(QString, refusal);
        QFETCH(QString, box);
        production::TF_Plan w;
        w.show();
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        setOrderNumber(w, box == "tddh" ? QStringLiteral(" ") : QStringLiteral("A-1"));
        QVERIFY(pick(entryTarget(w), QStringLiteral("G4"), 10));
        w.openGridViewData(w.entry().number());
        if (box != "tddh")
            w.findChild<QComboBox *>(box)->setCurrentIndex(-1);
        w.findChild<QWidget *>("dateCg")->setFocus();
        m_prompter->clear();
        w.btnOKClick();
        QCOMPARE(m_prompter->texts(), QStringList{refusal});
        QWidget *named = w.findChild<QWidget *>(box);
        QWidget *now = QApplication::focusWidget();
        QVERIFY2(now == named || named->isAncestorOf(now), qPrintable(now ? now->objectName() : QString("none")));
        // Typing goes on in the order number box.
        if (box == "tddh") {
            QTest::keyClicks(now, QStringLiteral("B-9"));
            QCOMPARE(w.findChild<QLineEdit *>("tddh")->text(), QString("B-9"));
        }
    }

    // The picker offers products with a bill of materials that are neither
    // picked nor on the target plan, pending plans included: a pending plan
    // never gets a product twice.
    void pickerLeavesOutTakenProducts()
    {
        const qint64 id = savePlan(QStringLiteral("A-1"));
        const PickTarget pending = pendingTarget(id);
        QCOMPARE(offered(pending), QStringList{"g_sn=G3"});
        // A pick of G4 for the pending plan is left out at the OK.
        QVERIFY(pick(pending, QStringLiteral("G4"), 3));
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_planlb where g_sn='G4'")), QString("1"));
        QCOMPARE(number(QStringLiteral("select jg_sl from jxc_planlb where g_sn='G4'")), 10.0);
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_planpl where g_sn='G4'")), QString("2"));

        production::TF_Plan w;
        w.show();
        QCOMPARE(offered(entryTarget(w)), QStringList({"g_sn=G3", "g_sn=G4"}));
        QVERIFY(pick(entryTarget(w), QStringLiteral("G3"), 1));
        QCOMPARE(offered(entryTarget(w)), QStringList{"g_sn=G4"});
        // The operator's picks are left out too.
        GoodsPicker p(production::planKind());
        p.setTarget(entryTarget(w));
        p.begin();
        p.addPick(QStringLiteral("G4"), 13, 1, 13, QString());
        const SqlText s = p.goodsSql(false);
        QCOMPARE(dump(s.sql, s.binds).size(), 0);
    }

    // Deleting the last line of a pending plan from the list deletes the
    // plan with its materials, and its order number is free again.
    void deletingLastLineFreesOrderNumber()
    {
        savePlan(QStringLiteral("A-1"));
        production::TF_Plan w;
        w.show();
        w.findChild<QTabWidget *>("cxPage")->setCurrentIndex(1);
        auto *list = w.findChild<DataGrid *>("cxGrid21View");
        QCOMPARE(list->rowCount(), 1);
        QCOMPARE(w.findChild<DataGrid *>("cxGrid22View")->rowCount(), 2);
        m_prompter->clear();
        w.findChild<QPushButton *>("btnDele")->click();
        QCOMPARE(m_prompter->texts(), QStringList{"您确定要删除当前选中的产品吗！"});
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_plan")), QString("0"));
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_planpl")), QString("0"));
        QCOMPARE(list->rowCount(), 0);
        savePlan(QStringLiteral("A-1"));
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_plan where jg_ddh='A-1'")), QString("1"));
    }

    // Deleting one of two lines of a pending plan takes that product's
    // materials only.
    void deletingOneLineTakesItsMaterials()
    {
        const qint64 id = savePlan(QStringLiteral("A-1"));
        QVERIFY(pick(pendingTarget(id), QStringLiteral("G3"), 2));
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_planpl")), QString("3"));
        production::TF_Plan w;
        w.show();
        w.findChild<QTabWidget *>("cxPage")->setCurrentIndex(1);
        auto *list = w.findChild<DataGrid *>("cxGrid21View");
        QCOMPARE(list->rowCount(), 2);
        list->setCurrentRow(0);
        QCOMPARE(list->text(0, QStringLiteral("g_sn")), QString("G4"));
        guikit::shot(&w, QStringLiteral("plan_pending"));
        w.findChild<QPushButton *>("btnDele")->click();
        QCOMPARE(dump(QStringLiteral("select g_sn,pl_gsn,pl_zsl from jxc_planpl")), QStringList{"g_sn=G3;pl_gsn=G1;pl_zsl=2"});
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_plan")), QString("1"));
    }

    // The audit button audits the selected plan after asking: its progress
    // starts at 0, whatever processing had advanced before.
    void auditFromList()
    {
        savePlan(QStringLiteral("A-1"));
        savePlan(QStringLiteral("A-2"), QStringLiteral("G3"), 4);
        db::execSql(QStringLiteral("update jxc_planlb set jg_scsl=3"));
        production::TF_Plan w;
        w.show();
        w.findChild<QTabWidget *>("cxPage")->setCurrentIndex(1);
        auto *list = w.findChild<DataGrid *>("cxGrid21View");
        list->setCurrentRow(0);
        m_prompter->clear();
        w.findChild<QPushButton *>("btn_Check")->click();
        QCOMPARE(m_prompter->texts(), QStringList{"您确定要审核该单据吗！"});
        QCOMPARE(dump(QStringLiteral("select a.jg_ddh,a.jg_status,b.jg_scsl,case when b.id2=b.id then 1 "
                                     "when b.id2<>b.id then 0 end as own from jxc_plan a join "
                                     "jxc_planlb b on b.gl_djh=a.gl_djh order by a.id")),
                 QStringList({"jg_ddh=A-1;jg_status=1;jg_scsl=0;own=1", "jg_ddh=A-2;jg_status=0;jg_scsl=3;own=NULL"}));
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_planpl where g_sn='G4' and pl_jgzsl=0")), QString("2"));
        QCOMPARE(list->rowCount(), 1);
    }

    // The pending keyword finds goods, not plan or order numbers.
    void pendingKeywordFindsGoods_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<int>("rows");
        QTest::newRow("goods code") << "G4" << 1;
        QTest::newRow("order number") << "A-1" << 0;
        QTest::newRow("plan number") << "PL" << 0;
        QTest::newRow("everything") << "" << 1;
    }
    void pendingKeywordFindsGoods()
    {
        QFETCH(QString, key);
        QFETCH(int, rows);
        savePlan(QStringLiteral("A-1"));
        const SqlText s = production::planPendingSql({QString(), key});
        QCOMPARE(dump(s.sql, s.binds).size(), rows);
    }

    // Changing a pending line's quantity from 10 to 12 rebuilds its
    // materials at today's average costs; the unit cost stays.
    void quantityChangeRebuildsMaterials()
    {
        const qint64 id = savePlan(QStringLiteral("A-1"));
        db::execSql(QStringLiteral("update jxc_goods set g_pjjj=6 where g_sn='G1'"));
        LineEditor e(production::planKind());
        LineTarget t;
        t.mode = LineMode::PendingLine;
        t.goods = QStringLiteral("G4");
        t.rowId = value(QStringLiteral("select id from jxc_planlb")).toLongLong();
        t.headerId = id;
        e.open(t);
        LineValues v = e.initialValues();
        QCOMPARE(v.quantity, 10.0);
        v.quantity = 12;
        QVERIFY(e.write(v));
        QCOMPARE(dump(QStringLiteral("select jg_sl,jg_cb,jg_zcb from jxc_planlb")),
                 QStringList{"jg_sl=12;jg_cb=13;jg_zcb=156"});
        QCOMPARE(dump(QStringLiteral("select pl_gsn,pl_dj,pl_zsl,pl_zcb from jxc_planpl order by id")),
                 QStringList({"pl_gsn=G1;pl_dj=6;pl_zsl=24;pl_zcb=144", "pl_gsn=G2;pl_dj=3;pl_zsl=12;pl_zcb=36"}));
        // A quantity not above 0 is refused.
        m_prompter->clear();
        v.quantity = 0;
        QVERIFY(!e.write(v));
        QCOMPARE(m_prompter->texts(), QStringList{"数量必须大于0，重新输入！"});
    }

    // The plan's line dialog asks for the planned quantity, 1 for a new pick.
    void lineDialogAsksForThePlannedQuantity()
    {
        ctx().gSeleMode = QStringLiteral("plan_add");
        ctx().gSeleKey = QStringLiteral("G4");
        production::TF_Plan_Sele d;
        d.show();
        QCOMPARE(d.findChild<QLabel *>("labSl")->text(), QStringLiteral("计划生产数量："));
        QCOMPARE(d.findChild<CurrencyEdit *>("tsl")->value(), 1.0);
        // Only the quantity is asked: no rows of hidden price fields stand
        // empty above or below it.
        QTest::qWait(20);
        const QRect quantity = d.findChild<CurrencyEdit *>("tsl")->geometry();
        const QRect info = d.findChild<QGroupBox *>()->geometry();
        const QRect ok = d.findChild<QPushButton *>("btnOK")->geometry();
        QCOMPARE_LT(quantity.top() - info.bottom(), 30);
        QCOMPARE_LT(ok.top() - quantity.bottom(), 30);
        guikit::shot(&d, QStringLiteral("plan_line_dialog"));
    }

    // The plan prints its dates, handler, totals and every material line,
    // unsaved and saved alike; the pending list prints by line.
    void prints()
    {
        guikit::installTemplates({QStringLiteral("plan*.fr3")});
        guikit::ReportCapture reports;
        production::TF_Plan w;
        w.show();
        QVERIFY(pick(entryTarget(w), QStringLiteral("G4"), 10));
        w.openGridViewData(w.entry().number());
        setOrderNumber(w, QStringLiteral("A-1"));
        const QString n = w.entry().number();
        const QString handler = w.findChild<QComboBox *>("comUser")->currentText();
        auto holdsPlan = [&](const QString &text) {
            for (const QString &part : {n, handler, QDate::currentDate().toString(Qt::ISODate),
                                        QDate::currentDate().addDays(10).toString(Qt::ISODate), QStringLiteral("G1"),
                                        QStringLiteral("商品1"), QStringLiteral("G2"), QStringLiteral("商品2"),
                                        QStringLiteral("计划总数量：10"), QStringLiteral("计划总成本：￥130.00")})
                if (!text.contains(part))
                    return part;
            return QString();
        };
        w.btnPrinXClick();
        QCOMPARE(reports.runs.size(), 1);
        QCOMPARE(reports.runs.last().templateName(), QString("plan.fr3"));
        QCOMPARE(holdsPlan(guikit::pdfText(reports.runs.last().report)), QString());
        w.btnOKClick();
        w.findChild<QTabWidget *>("cxPage")->setCurrentIndex(1);
        w.btnChaKanClick();
        QCOMPARE(reports.runs.last().templateName(), QString("plan.fr3"));
        QCOMPARE(holdsPlan(guikit::pdfText(reports.runs.last().report)), QString());
        w.btnPrin2Click();
        QCOMPARE(reports.runs.last().templateName(), QString("plandsh.fr3"));
        const QString list = guikit::pdfText(reports.runs.last().report);
        QVERIFY(list.contains(n));
        QVERIFY(list.contains(QStringLiteral("A-1")));
        QVERIFY(list.contains(QStringLiteral("商品4")));
    }

    // The plan's print names its department and, on each material line,
    // the warehouse the material is issued from; unsaved and saved alike.
    void printsTheDepartmentAndTheIssuingWarehouses()
    {
        guikit::installTemplates({QStringLiteral("plan*.fr3")});
        guikit::ReportCapture reports;
        db::execSql(QStringLiteral("update jxc_dept set de_name='装配车间' where de_sn='100001'"));
        db::execSql(QStringLiteral("update jxc_ckxx set ck_name='原料库' where ck_sn='100001'"));
        db::execSql(QStringLiteral("update jxc_ckxx set ck_name='辅料库' where ck_sn='100002'"));
        production::TF_Plan w;
        w.show();
        auto *dept = w.findChild<CodeComboBox *>("comDept");
        QVERIFY(dept);
        dept->setCurrentIndex(dept->indexOfCode(QStringLiteral("100001")));
        QVERIFY(pick(entryTarget(w), QStringLiteral("G4"), 10));
        w.openGridViewData(w.entry().number());
        setOrderNumber(w, QStringLiteral("A-1"));
        auto holds = [](const QString &text) {
            for (const QString &part : {QStringLiteral("生产部门：装配车间"), QStringLiteral("原料库"),
                                        QStringLiteral("辅料库")})
                QVERIFY2(text.contains(part), qPrintable(part + QStringLiteral(" in ") + text));
        };
        w.btnPrinXClick();
        holds(guikit::pdfText(reports.runs.last().report));
        w.btnOKClick();
        w.findChild<QTabWidget *>("cxPage")->setCurrentIndex(1);
        w.btnChaKanClick();
        const report::Report saved = reports.runs.last().report;
        holds(guikit::pdfText(saved));
        // The page as printed, for a look, beside the window screenshots.
        const QString shots = QStringLiteral("/tmp/shots");
        if (QDir().mkpath(shots)) {
            const QString pdf = shots + QStringLiteral("/plan_print.pdf");
            if (report::exportPdf(saved.prepare(), pdf))
                QProcess::execute(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"),
                                                               QStringLiteral("80"), QStringLiteral("-singlefile"), pdf,
                                                               shots + QStringLiteral("/plan_print")});
        }
    }

    // The operator's unsaved plan stays for the next opening.
    void unsavedPlanReappears()
    {
        QString n;
        {
            production::TF_Plan w;
            w.show();
            QVERIFY(pick(entryTarget(w), QStringLiteral("G4"), 2));
            n = w.entry().number();
        }
        production::TF_Plan again;
        again.show();
        QCOMPARE(again.entry().number(), n);
        QCOMPARE(again.findChild<DataGrid *>("cxGridView")->rowCount(), 1);
        QCOMPARE(again.findChild<DataGrid *>("cxGridView2")->rowCount(), 2);
    }
};

JXC_TEST_CLASS(TestPlanWindow)
#include "tst_planwindow.moc"
