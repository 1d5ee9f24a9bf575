// The production road through the windows: a plan for order "A-1" saved and
// audited, imported into a processing order for what is still to process,
// saved and audited (postings, stock, averages, plan progress), a second
// order beyond the plan capped, and the cancels restoring the books.
#include "testregistry.h"

#include "ledgerkit.h"
#include "guikit.h"

#include "core/base/context.h"
#include "core/base/params.h"
#include "core/base/prompt.h"
#include "core/books/cancel.h"
#include "core/db/db.h"
#include "core/db/dbvalue.h"
#include "docframe/goodspicker.h"
#include "production/cpjg.h"
#include "production/cpjgimport.h"
#include "production/cpjgkind.h"
#include "production/plan.h"
#include "production/plankind.h"
#include "ui/datagrid.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QTest>

using namespace jxc;
using namespace jxc::docframe;
using namespace ledgerkit;

namespace {

// P (G4, piece rate 1.5) is made of 2 A (G1) from the main warehouse W1 and
// 1 B (G2) from the second warehouse W2.
void addBill()
{
    db::execSql(QStringLiteral("insert into jxc_plxx (g_sn,pl_gsn,pl_sl,pl_note,ck_sn,a_name) values "
                               "('G4','G1',2,'','100001','admin'),('G4','G2',1,'','100002','admin')"));
    db::execSql(QStringLiteral("update jxc_goods set g_tsjf=1.5 where g_sn='G4'"));
}

// The plan line's processed quantity, then each material's processed total
// in the materials' order: "10/20,10". Numbers are read as numbers.
QString progress()
{
    QSqlQuery q = db::run(QStringLiteral("select a.jg_scsl,b.pl_jgzsl from jxc_planlb a join jxc_planpl b on "
                                         "b.gl_djh=a.gl_djh order by a.id,b.id"));
    QString line;
    QStringList materials;
    while (q.next()) {
        line = db::valueText(q.value(0));
        materials << db::valueText(q.value(1));
    }
    return line + QLatin1Char('/') + materials.join(QLatin1Char(','));
}

} // namespace

class TestPlanRoad : public QObject {
    Q_OBJECT
    std::unique_ptr<LedgerSet> m_set;
    std::unique_ptr<ScriptedPrompter> m_prompter;

private Q_SLOTS:
    void init()
    {
        m_set = std::make_unique<LedgerSet>();
        db::execSql("update jxc_xtcs set cs_shdj=0");
        loadParameters();
        ctx().gShowCostPrice = true;
        applyHistory({"CJ 2024-03-01 : G1 30x5; G4 2x10", "CJ 2024-03-02 wh=100002 : G2 20x3"});
        addBill();
        db::execSql(QStringLiteral("insert into jxc_dept (de_sn,de_name) values ('200002','二车间')"));
        addHandler(QStringLiteral("100009"), QStringLiteral("王工"));
        m_prompter = std::make_unique<ScriptedPrompter>();
    }
    void cleanup()
    {
        m_prompter.reset();
        m_set.reset();
    }

    void planImportAuditCancel()
    {
        const QMap<QString, QStringList> before = snapshotBooks({QStringLiteral("jxc_goods.g_scjj")});
        // The plan: order "A-1", department 二车间, handler 王工, 10 of P.
        QString plan;
        {
            production::TF_Plan w;
            w.show();
            GoodsPicker p(production::planKind());
            PickTarget t;
            t.entry = &w.entry();
            t.documentDate = QDate::currentDate();
            p.setTarget(t);
            p.begin();
            p.addDirect({QStringLiteral("G4")}, 10);
            QVERIFY(p.commit());
            w.openGridViewData(w.entry().number());
            w.findChild<QLineEdit *>("tddh")->setText(QStringLiteral("A-1"));
            auto *dept = w.findChild<QComboBox *>("comDept");
            dept->setCurrentIndex(dept->findText(QStringLiteral("二车间")));
            auto *user = w.findChild<QComboBox *>("comUser");
            user->setCurrentIndex(user->findText(QStringLiteral("王工")));
            plan = w.entry().number();
            w.btnOKClick();
        }
        const qint64 planId = value(QStringLiteral("select id from jxc_plan")).toLongLong();
        QCOMPARE(value(QStringLiteral("select jg_jhrq from jxc_plan")),
                 QDate::currentDate().addDays(10).toString(Qt::ISODate));
        QCOMPARE(production::planKind().audit(planId).status, AuditStatus::Posted);
        QCOMPARE(progress(), QString("0/0,0"));
        // Processing already done elsewhere for the order: 4 of 10.
        db::execSql(QStringLiteral("update jxc_planlb set jg_scsl=4"));
        db::execSql(QStringLiteral("update jxc_planpl set pl_jgzsl=pl_sl*4"));

        // Imported into a processing order with lines of its own: a fresh
        // number, the 6 still to process, the materials scaled to it, the
        // plan's department and handler; the earlier lines go.
        production::TF_Cpjg w;
        w.show();
        GoodsPicker p(w.kind());
        PickTarget t;
        t.entry = &w.entry();
        t.documentDate = QDate::currentDate();
        t.warehouse = w.warehouseCode();
        p.setTarget(t);
        p.begin();
        p.addDirect({QStringLiteral("G4")}, 1);
        QVERIFY(p.commit());
        const QString earlier = w.entry().number();
        production::TF_Cpjg_Import import(w);
        import.show();
        auto *lines = import.findChild<DataGrid *>("cxGrid1View");
        QCOMPARE(lines->rowCount(), 1);
        QCOMPARE(import.findChild<DataGrid *>("cxGrid2View")->rowCount(), 2);
        guikit::shot(&import, QStringLiteral("cpjg_import"));
        m_prompter->clear();
        import.btn_ChaKanClick();
        QCOMPARE(m_prompter->texts(),
                 QStringList{QStringLiteral("您的操作将单据“%1”导入到产品加工单中，\r\n\r\n确认吗？").arg(plan)});
        const QString n = w.entry().number();
        QVERIFY(n != earlier);
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_scjgdlb where gl_djh=?"), {earlier}), QString("0"));
        QCOMPARE(dump(QStringLiteral("select g_sn,jg_sl,jg_cb,jg_zcb,jg_rgf,jg_zrgf,jg_ddh,a_name from jxc_scjgdlb "
                                     "where gl_djh=?"),
                      {n}),
                 QStringList{"g_sn=G4;jg_sl=6;jg_cb=13;jg_zcb=78;jg_rgf=1.5;jg_zrgf=9;jg_ddh=A-1;a_name=admin"});
        QCOMPARE(dump(QStringLiteral("select pl_gsn,pl_zsl,pl_zcb,ck_sn from jxc_scjgdpl where gl_djh=? order by id"), {n}),
                 QStringList({"pl_gsn=G1;pl_zsl=12;pl_zcb=60;ck_sn=100001", "pl_gsn=G2;pl_zsl=6;pl_zcb=18;ck_sn=100002"}));
        QCOMPARE(w.findChild<QComboBox *>("comDept")->currentText(), QString("二车间"));
        QCOMPARE(w.findChild<QComboBox *>("comUser")->currentText(), QString("王工"));
        QCOMPARE(w.findChild<DataGrid *>("cxGridView")->rowCount(), 1);

        // Saved and audited: one "jg" row at the bill's cost, the "pl" rows
        // in each material's warehouse, the product re-averaged, progress up.
        w.btnOKClick();
        const qint64 id = value(QStringLiteral("select id from jxc_scjgd")).toLongLong();
        QCOMPARE(value(QStringLiteral("select de_sn||'/'||u_sn from jxc_scjgd")), QString("200002/100009"));
        QCOMPARE(w.kind().audit(id).status, AuditStatus::Posted);
        QCOMPARE(dump(QStringLiteral("select gl_flag,g_sn,ck_sn,gl_dj,gl_sl from jxc_goodslist where gl_djh=? order by id"),
                      {n}),
                 QStringList({"gl_flag=jg;g_sn=G4;ck_sn=100001;gl_dj=13;gl_sl=6", "gl_flag=pl;g_sn=G1;ck_sn=100001;gl_dj=5;gl_sl=-12",
                              "gl_flag=pl;g_sn=G2;ck_sn=100002;gl_dj=3;gl_sl=-6"}));
        // (2 × 10 + 6 × 13) / 8 = 12.25
        QCOMPARE(dump(QStringLiteral("select g_sn,g_kc,g_pjjj from jxc_goods where g_sn in ('G1','G2','G4') order by g_sn")),
                 QStringList({"g_sn=G1;g_kc=18;g_pjjj=5", "g_sn=G2;g_kc=14;g_pjjj=3", "g_sn=G4;g_kc=8;g_pjjj=12.25"}));
        QCOMPARE(progress(), QString("10/20,10"));
        QCOMPARE(checkInvariants(), QStringList());

        // A second order beyond the plan: progress stays at the plan.
        ledgerkit::auditProcessing(QStringLiteral("JG24031010009"), QStringLiteral("2024-03-10"),
                                   QStringLiteral("100001"), {QStringLiteral("G4"), 3, 13},
                                   {{QStringLiteral("G1"), 6, 5, QStringLiteral("100001")},
                                    {QStringLiteral("G2"), 3, 3, QStringLiteral("100002")}},
                                   QStringLiteral("A-1"));
        QCOMPARE(progress(), QString("10/20,10"));

        // The cancels restore stock and averages and take progress back,
        // not below 0.
        QVERIFY(cancelAuditCpjg(QStringLiteral("JG24031010009")));
        QCOMPARE(progress(), QString("7/14,7"));
        QVERIFY(cancelAuditCpjg(n));
        QCOMPARE(progress(), QString("1/2,1"));
        QCOMPARE(checkInvariants(), QStringList());
        QCOMPARE(difference(before, snapshotBooks({QStringLiteral("jxc_goods.g_scjj")})), QString());
    }

    // Only audited plans are listed; the keyword finds plan and order
    // numbers and goods; a fully processed line imports as 0.
    void importListAndZeroRemainder()
    {
        db::execSql(QStringLiteral("insert into jxc_plan (gl_djh,jg_ddh,jg_rq,jg_status,de_sn,u_sn) values "
                                   "('PL0001','A-1',?,1,'200002','100009'),('PL0002','B-2',?,0,'200002','100009')"),
                    {QDate::currentDate().toString(Qt::ISODate), QDate::currentDate().toString(Qt::ISODate)});
        db::execSql(QStringLiteral("insert into jxc_planlb (gl_djh,g_sn,jg_sl,jg_scsl,jg_cb) values "
                                   "('PL0001','G4',5,5,13),('PL0002','G4',5,0,13)"));
        auto listed = [](const QString &key) {
            const SqlText s = production::planImportLinesSql(QDate::currentDate(), QDate::currentDate(), key);
            return dump(QStringLiteral("select gl_djh from (") + s.sql + QStringLiteral(")"), s.binds);
        };
        QCOMPARE(listed(QString()), QStringList{"gl_djh=PL0001"});
        QCOMPARE(listed(QStringLiteral("a-1")), QStringList{"gl_djh=PL0001"});
        QCOMPARE(listed(QStringLiteral("商品4")), QStringList{"gl_djh=PL0001"});
        QCOMPARE(listed(QStringLiteral("B-2")), QStringList{});
        const production::PlanImport r = production::importPlan(QStringLiteral("PL0001"), QString(), QDate::currentDate());
        QVERIFY(r.imported);
        QCOMPARE(dump(QStringLiteral("select jg_sl,jg_zcb from jxc_scjgdlb where gl_djh=?"), {r.number}),
                 QStringList{"jg_sl=0;jg_zcb=0"});
        // A pending plan is not imported.
        QVERIFY(!production::importPlan(QStringLiteral("PL0002"), QString(), QDate::currentDate()).imported);
    }
};

JXC_TEST_CLASS(TestPlanRoad)
#include "tst_planroad.moc"
