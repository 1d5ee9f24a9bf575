// The audit of processing orders: the product row into the receiving
// warehouse, the material rows out of their own warehouses (a missing stock
// row created negative), the goods totals, plan progress capped at the plan
// and its cancel floored at 0, the books back as they were after the
// cancels; a missing material refused with nothing written; two headers
// sharing one number.
#include "testregistry.h"

#include "ledgerkit.h"

#include "core/books/cancel.h"
#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/books/productionaudit.h"

#include <QSqlQuery>
#include <QTest>

using namespace jxc;
using namespace ledgerkit;

namespace {

const QString kMain = QStringLiteral("100001");
const QString kSecond = QStringLiteral("100002");
const QString kDay = QStringLiteral("2024-03-10");

// Plan PL24030110001 for order "A-1": 5 of G4, each of 2 G1 and 1 G2.
void addPlan()
{
    db::execSql(QStringLiteral("insert into jxc_plan (gl_djh,jg_ddh,jg_rq,jg_jhrq,jg_status,de_sn,u_sn,a_name) "
                               "values ('PL24030110001','A-1','2024-03-01','2024-03-20',1,'100002','100001','admin')"));
    db::execSql(QStringLiteral("insert into jxc_planlb (gl_djh,g_sn,jg_sl,jg_scsl,jg_cb,jg_zcb,a_name) "
                               "values ('PL24030110001','G4',5,0,13,65,'admin')"));
    db::execSql(QStringLiteral("insert into jxc_planpl (gl_djh,g_sn,pl_gsn,pl_sl,pl_dj,pl_zsl,pl_jgzsl,ck_sn,a_name) "
                               "values ('PL24030110001','G4','G1',2,5,10,0,'100001','admin'),"
                               "('PL24030110001','G4','G2',1,3,5,0,'100002','admin')"));
}

QString progress()
{
    QString text = QString::number(number(QStringLiteral("select jg_scsl from jxc_planlb where gl_djh='PL24030110001'")));
    for (const char *m : {"G1", "G2"})
        text += QLatin1Char(m[1] == '1' ? '/' : ',')
            + QString::number(number(QStringLiteral("select pl_jgzsl from jxc_planpl where gl_djh='PL24030110001' and "
                                                    "pl_gsn=?"),
                                     {QString::fromLatin1(m)}));
    return text;
}

// q of G4 made of 2q G1 (main) and q G2 (second warehouse), at 13 a unit.
void process(const QString &number, double q, const QString &order)
{
    auditProcessing(number, kDay, kMain, {"G4", q, 13}, {{"G1", 2 * q, 5, kMain}, {"G2", q, 3, kSecond}}, order);
}

qint64 pendingOrder(const QString &number, const QString &writer, const QString &product, const QString &material)
{
    QSqlQuery h = db::run(QStringLiteral("insert into jxc_scjgd (gl_djh,ck_sn,de_sn,jg_scrq,jg_status,jg_checker,"
                                         "jg_chkrq,u_sn,a_name,jg_note) values (?,?,'100002',?,0,'','','100001',?,'')"),
                          {number, kMain, kDay, writer});
    const qint64 id = db::lastInsertId(h);
    db::execSql(QStringLiteral("insert into jxc_scjgdlb (gl_djh,g_sn,jg_sl,jg_cb,jg_zcb,jg_bfsl,jg_ddh,pl_flag,a_name) "
                               "values (?,?,1,5,5,0,'','1',?)"),
                {number, product, writer});
    db::execSql(QStringLiteral("insert into jxc_scjgdpl (gl_djh,g_sn,pl_gsn,pl_sl,pl_dj,pl_cb,pl_zsl,pl_zcb,ck_sn,a_name) "
                               "values (?,?,?,1,5,5,1,5,?,?)"),
                {number, product, material, kMain, writer});
    return id;
}

} // namespace

class TestCpjgAudit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void roadWithPlanAndCancel()
    {
        LedgerSet set;
        applyHistory({"CJ 2024-03-01 : G1 10x5; G2 4x3; G4 1x7"});
        addPlan();
        ScriptedPrompter prompter;
        const QMap<QString, QStringList> before = snapshotBooks({QStringLiteral("jxc_goods.g_scjj")});

        // The order number pairs with the plan's under NOCASE.
        process(QStringLiteral("JG24031010001"), 2, QStringLiteral("a-1"));
        QCOMPARE(dump(QStringLiteral("select gl_flag,g_sn,ck_sn,ck_name,gl_dj,gl_sl,gl_zje,gl_sysl,ghs_name,u_name "
                                     "from jxc_goodslist where gl_djh='JG24031010001' order by id")),
                 QStringList({"gl_flag=jg;g_sn=G4;ck_sn=100001;ck_name=主仓库;gl_dj=13;gl_sl=2;gl_zje=26;gl_sysl=2;"
                              "ghs_name=生产入库;u_name=默认员工",
                              "gl_flag=pl;g_sn=G1;ck_sn=100001;ck_name=主仓库;gl_dj=5;gl_sl=-4;gl_zje=-20;gl_sysl=4;"
                              "ghs_name=配料消耗;u_name=默认员工",
                              "gl_flag=pl;g_sn=G2;ck_sn=100002;ck_name=分仓库;gl_dj=3;gl_sl=-2;gl_zje=-6;gl_sysl=2;"
                              "ghs_name=配料消耗;u_name=默认员工"}));
        // G2 had no stock row in the second warehouse: created negative, its
        // walk starting from nothing at the cost its material row was booked at.
        QCOMPARE(dump(QStringLiteral("select g_sn,ck_sn,kc_sl,kc_cbj from jxc_kcsp order by g_sn,ck_sn")),
                 QStringList({"g_sn=G1;ck_sn=100001;kc_sl=6;kc_cbj=5", "g_sn=G2;ck_sn=100001;kc_sl=4;kc_cbj=3",
                              "g_sn=G2;ck_sn=100002;kc_sl=-2;kc_cbj=3", "g_sn=G4;ck_sn=100001;kc_sl=3;kc_cbj=11"}));
        // G4 re-averaged: (7 + 26) / 3 = 11, G2 over its warehouses (4 x 3 - 2 x 0) / 2 = 6;
        // every goods counts a receipt and takes its latest cost.
        QCOMPARE(dump(QStringLiteral("select g_sn,g_kc,g_pjjj,g_cgpl,g_scjj from jxc_goods where g_sn in "
                                     "('G1','G2','G4') order by g_sn")),
                 QStringList({"g_sn=G1;g_kc=6;g_pjjj=5;g_cgpl=2;g_scjj=5", "g_sn=G2;g_kc=2;g_pjjj=3;g_cgpl=2;g_scjj=3",
                              "g_sn=G4;g_kc=3;g_pjjj=11;g_cgpl=2;g_scjj=13"}));
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_scjgdpl where id2=id")), QString("2"));
        QCOMPARE(progress(), QString("2/4,2"));
        QCOMPARE(checkInvariants(), QStringList());

        // More than planned: capped at the plan.
        process(QStringLiteral("JG24031010002"), 4, QStringLiteral("A-1"));
        QCOMPARE(progress(), QString("5/10,5"));
        QCOMPARE(checkInvariants(), QStringList());

        // The cancels take progress back, never below 0, and leave the books
        // as they were but for the latest cost.
        QVERIFY(cancelAuditCpjg(QStringLiteral("JG24031010002")));
        QCOMPARE(progress(), QString("1/2,1"));
        QVERIFY(cancelAuditCpjg(QStringLiteral("JG24031010001")));
        QCOMPARE(progress(), QString("0/0,0"));
        QCOMPARE(checkInvariants(), QStringList());
        // The stock row the audit created stays, empty.
        QCOMPARE(dump(QStringLiteral("select kc_sl from jxc_kcsp where g_sn='G2' and ck_sn=?"), {kSecond}),
                 QStringList{"kc_sl=0"});
        db::execSql(QStringLiteral("delete from jxc_kcsp where g_sn='G2' and ck_sn=?"), {kSecond});
        QCOMPARE(difference(before, snapshotBooks({QStringLiteral("jxc_goods.g_scjj")})), QString());
    }

    // A count posted after the order in any warehouse the order moved
    // stock in, of one of the goods it moved there, locks the cancel: the
    // product's receiving warehouse and each material's own, not only the
    // warehouse of the order's last ledger row. Nothing changes.
    void cancelLockedByLaterCount_data()
    {
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<QString>("goods");
        QTest::addColumn<bool>("locked");
        QTest::newRow("product in the receiving warehouse") << kMain << "G4" << true;
        QTest::newRow("material of the receiving warehouse") << kMain << "G1" << true;
        QTest::newRow("material of the second warehouse") << kSecond << "G2" << true;
        QTest::newRow("goods the order did not move there") << kSecond << "G1" << false;
    }
    void cancelLockedByLaterCount()
    {
        QFETCH(QString, warehouse);
        QFETCH(QString, goods);
        QFETCH(bool, locked);
        LedgerSet set;
        applyHistory({"CJ 2024-03-01 : G1 10x5; G2 4x3; G4 1x7"});
        applyHistory({"CJ 2024-03-02 wh=100002 : G1 3x5"});
        process(QStringLiteral("JG24031010001"), 2, QString());
        postCount(QStringLiteral("PD24032010001"), QStringLiteral("2024-03-20"), warehouse, {{goods, 1}});
        ScriptedPrompter prompter;
        const QMap<QString, QStringList> before = snapshotBooks();
        QCOMPARE(cancelAuditCpjg(QStringLiteral("JG24031010001")), !locked);
        if (locked) {
            QVERIFY2(prompter.lastText().contains(QStringLiteral("PD24032010001")), qPrintable(prompter.lastText()));
            QCOMPARE(difference(before, snapshotBooks()), QString());
        }
        QCOMPARE(checkInvariants(), QStringList());
    }

    // The audit's count lock covers the warehouses the materials are issued
    // from, not only the order's own: a count of a material there, pending
    // at the order's date or audited after it, refuses the audit with
    // nothing written.
    void auditLockedByCountOfMaterialWarehouse_data()
    {
        QTest::addColumn<QString>("goods");
        QTest::addColumn<QString>("date");
        QTest::addColumn<bool>("audited");
        QTest::addColumn<bool>("locked");
        QTest::newRow("audited count of the material after the order") << "G2" << "2024-03-20" << true << true;
        QTest::newRow("pending count of the material before it") << "G2" << "2024-03-05" << false << true;
        QTest::newRow("audited count of the material before it") << "G2" << "2024-03-05" << true << false;
        QTest::newRow("count of other goods there") << "G1" << "2024-03-20" << true << false;
    }
    void auditLockedByCountOfMaterialWarehouse()
    {
        QFETCH(QString, goods);
        QFETCH(QString, date);
        QFETCH(bool, audited);
        QFETCH(bool, locked);
        LedgerSet set;
        applyHistory({"CJ 2024-03-01 : G1 10x5", "CJ 2024-03-01 wh=100002 : G1 3x5; G2 4x3"});
        const QString count = QStringLiteral("PD") + date.mid(2).remove(QLatin1Char('-')) + QStringLiteral("10001");
        if (audited)
            postCount(count, date, kSecond, {{goods, 1}});
        else
            saveCount(count, date, kSecond, {{goods, 1}});
        const qint64 id = pendingOrder(QStringLiteral("JG24031010001"), QStringLiteral("admin"), QStringLiteral("G4"),
                                       QStringLiteral("G2"));
        db::execSql(QStringLiteral("update jxc_scjgdpl set ck_sn=?"), {kSecond});
        ScriptedPrompter prompter;
        const QMap<QString, QStringList> before = snapshotBooks();
        const AuditResult r = auditCpjg(id);
        QCOMPARE(r.status == AuditStatus::Posted, !locked);
        if (locked) {
            QCOMPARE(difference(before, snapshotBooks()), QString());
            QCOMPARE(value(QStringLiteral("select jg_status from jxc_scjgd where id=?"), {id}), QString("0"));
        }
        QCOMPARE(checkInvariants(), QStringList());
    }

    // No stock left anywhere after the audit: the average is the row's cost.
    void averageWithoutStockIsRowCost()
    {
        LedgerSet set;
        applyHistory({"CJ 2024-03-01 : G1 2x5"});
        auditProcessing(QStringLiteral("JG24031010001"), kDay, kMain, {"G4", 1, 8}, {{"G1", 2, 8, kMain}});
        QCOMPARE(dump(QStringLiteral("select g_kc,g_pjjj from jxc_goods where g_sn='G1'")),
                 QStringList{"g_kc=0;g_pjjj=8"});
        QCOMPARE(checkInvariants(), QStringList());
    }

    void missingMaterialRefusesWholeAudit_data()
    {
        QTest::addColumn<QString>("breakSql");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("material") << "delete from jxc_goods where g_sn='G2'"
                                  << "单据JG24031010001的材料【G2】已不存在，不能审核！";
        QTest::newRow("material warehouse") << "update jxc_scjgdpl set ck_sn='999999'"
                                            << "单据JG24031010001的仓库【999999】已不存在，不能审核！";
        QTest::newRow("product") << "delete from jxc_goods where g_sn='G4'"
                                 << "单据JG24031010001第1行的商品【G4】已不存在，不能审核！";
    }
    void missingMaterialRefusesWholeAudit()
    {
        QFETCH(QString, breakSql);
        QFETCH(QString, refusal);
        LedgerSet set;
        applyHistory({"CJ 2024-03-01 : G1 10x5; G2 4x3"});
        addPlan();
        const qint64 id = pendingOrder(QStringLiteral("JG24031010001"), QStringLiteral("admin"), QStringLiteral("G4"),
                                       QStringLiteral("G2"));
        db::execSql(QStringLiteral("update jxc_scjgdlb set jg_ddh='A-1'"));
        db::execSql(breakSql);
        const QMap<QString, QStringList> before = snapshotBooks();
        ScriptedPrompter prompter;
        const AuditResult r = auditCpjg(id);
        QCOMPARE(r.status, AuditStatus::Refused);
        QCOMPARE(prompter.texts(), QStringList{refusal});
        QCOMPARE(difference(before, snapshotBooks()), QString());
        QCOMPARE(value(QStringLiteral("select jg_status||'/'||coalesce(cast(id2 as text),'') from jxc_scjgd a,jxc_scjgdlb b")),
                 QString("0/"));
        QCOMPARE(progress(), QString("0/0,0"));
    }

    // Two saved headers share a number: the audited one posts only its own
    // lines; the other moves with its product and material lines and stays
    // pending. With an audited header already on the number, the audited
    // one is renumbered and says so.
    void sharedNumber()
    {
        LedgerSet set;
        applyHistory({"CJ 2024-03-01 : G1 10x5; G2 4x3"});
        const QString n = QStringLiteral("JG24031010001");
        const qint64 mine = pendingOrder(n, QStringLiteral("admin"), QStringLiteral("G4"), QStringLiteral("G1"));
        pendingOrder(n, QStringLiteral("李四"), QStringLiteral("G3"), QStringLiteral("G2"));
        ScriptedPrompter prompter;
        const AuditResult r = auditCpjg(mine);
        QCOMPARE(r.status, AuditStatus::Posted);
        QCOMPARE(r.number, n);
        QCOMPARE(dump(QStringLiteral("select gl_flag,g_sn from jxc_goodslist where gl_djh=? order by id"), {n}),
                 QStringList({"gl_flag=jg;g_sn=G4", "gl_flag=pl;g_sn=G1"}));
        const QString moved = value(QStringLiteral("select gl_djh from jxc_scjgd where a_name='李四'"));
        QCOMPARE(moved, QString("JG24031010002"));
        QCOMPARE(dump(QStringLiteral("select g_sn from jxc_scjgdlb where gl_djh=? union all "
                                     "select pl_gsn from jxc_scjgdpl where gl_djh=?"),
                      {moved, moved}),
                 QStringList({"g_sn=G3", "g_sn=G2"}));
        QCOMPARE(value(QStringLiteral("select jg_status from jxc_scjgd where gl_djh=?"), {moved}), QString("0"));
        QCOMPARE(checkInvariants(), QStringList());

        // Another pending copy written directly under the audited number.
        const qint64 late = pendingOrder(n, QStringLiteral("李四"), QStringLiteral("G3"), QStringLiteral("G2"));
        prompter.clear();
        const AuditResult again = auditCpjg(late);
        QCOMPARE(again.status, AuditStatus::Posted);
        QVERIFY(again.renumbered);
        QCOMPARE(again.number, QString("JG24031010003"));
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_scjgdlb where gl_djh=?"), {n}), QString("1"));
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_scjgdpl where gl_djh='JG24031010003'")), QString("1"));
        QCOMPARE(prompter.records().size(), 1);
        QCOMPARE(checkInvariants(), QStringList());
    }

    // The plan's audit resets the progress processing made before it; a
    // second pending plan under the number moves off with both line tables.
    void planAuditResetsProgress()
    {
        LedgerSet set;
        applyHistory({"CJ 2024-03-01 : G1 10x5; G2 4x3"});
        addPlan();
        db::execSql(QStringLiteral("update jxc_plan set jg_status=0"));
        process(QStringLiteral("JG24031010001"), 2, QStringLiteral("A-1"));
        QCOMPARE(progress(), QString("2/4,2"));
        db::execSql(QStringLiteral("insert into jxc_plan (gl_djh,jg_ddh,jg_rq,jg_status,a_name) values "
                                   "('PL24030110001','B-2','2024-03-01',0,'李四')"));
        db::execSql(QStringLiteral("insert into jxc_planlb (gl_djh,g_sn,jg_sl,a_name) values ('PL24030110001','G3',1,'李四')"));
        db::execSql(QStringLiteral("insert into jxc_planpl (gl_djh,g_sn,pl_gsn,pl_zsl,a_name) values "
                                   "('PL24030110001','G3','G1',1,'李四')"));
        ScriptedPrompter prompter;
        const qint64 id = value(QStringLiteral("select id from jxc_plan where a_name='admin'")).toLongLong();
        const AuditResult r = auditPlan(id);
        QCOMPARE(r.status, AuditStatus::Posted);
        QCOMPARE(r.number, QString("PL24030110001"));
        QCOMPARE(progress(), QString("0/0,0"));
        QCOMPARE(value(QStringLiteral("select jg_status||jg_checker from jxc_plan where id=?"), {id}), QString("1admin"));
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_planlb where id2=id")), QString("1"));
        const QString moved = value(QStringLiteral("select gl_djh from jxc_plan where a_name='李四'"));
        QVERIFY(moved != r.number);
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_planlb where gl_djh=?"), {moved}), QString("1"));
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_planpl where gl_djh=?"), {moved}), QString("1"));
        QCOMPARE(auditPlan(id).status, AuditStatus::AlreadyAudited);
        QCOMPARE(prompter.texts(), QStringList());
    }
};

JXC_TEST_CLASS(TestCpjgAudit)
#include "tst_cpjgaudit.moc"
