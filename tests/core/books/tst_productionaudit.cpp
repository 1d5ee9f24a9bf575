// The audit of requisitions, department returns, production receipts and
// rework returns: the rows each writes with the department as partner, the
// stock and goods totals, the shortage refusal and question, a missing
// handler or goods, and two headers sharing one number.
#include "testregistry.h"

#include "ledgerkit.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/books/productionaudit.h"

#include <QSqlQuery>
#include <QTest>

using namespace jxc;
using namespace ledgerkit;

namespace {

const QString kMain = QStringLiteral("100001");
const QString kDay = QStringLiteral("2024-03-10");

QString lastLog() { return value(QStringLiteral("select log_note from jxc_log order by id desc limit 1")); }

} // namespace

class TestProductionAudit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // G1: 10 at 5 in the main warehouse, G2: 4 at 3. Each kind posts one
    // line; its rows, the stock, the goods totals and the log follow the
    // kind's rule.
    void postsEachKind_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("stock");
        QTest::addColumn<QString>("goods");
        QTest::addColumn<QString>("log");
        QTest::newRow("requisition") << "LY" << "gl_flag=ly;gl_sl=4;gl_zje=20;gl_sysl=4;ghs_sn=100002;ghs_name=生产部;gl_kc=6"
                                     << "6" << "g_kc=6;g_pjjj=5;g_cgpl=1;g_scjj=0"
                                     << "部门领用单LY24031010001通过审核，共1种商品";
        QTest::newRow("department return")
            << "LT" << "gl_flag=lt;gl_sl=-2;gl_zje=-10;gl_sysl=2;ghs_sn=100002;ghs_name=生产部;gl_kc=8" << "8"
            << "g_kc=8;g_pjjj=5;g_cgpl=1;g_scjj=0" << "部门退回单LT24031010001通过审核，共1种商品";
        // A receipt of 10 at 9 onto 10 at 5: (50 + 90) / 20 = 7.
        QTest::newRow("production receipt")
            << "SC" << "gl_flag=sc;gl_sl=10;gl_zje=90;gl_sysl=10;ghs_sn=100002;ghs_name=生产部;gl_kc=20" << "20"
            << "g_kc=20;g_pjjj=7;g_cgpl=2;g_scjj=9" << "生产入库单SC24031010001通过审核，共1种商品";
        QTest::newRow("rework return")
            << "ST" << "gl_flag=st;gl_sl=-3;gl_zje=-15;gl_sysl=3;ghs_sn=100002;ghs_name=生产部;gl_kc=7" << "7"
            << "g_kc=7;g_pjjj=5;g_cgpl=0;g_scjj=0" << "次品返工单ST24031010001通过审核，共1种商品";
    }
    void postsEachKind()
    {
        QFETCH(QString, kind);
        QFETCH(QString, row);
        QFETCH(QString, stock);
        QFETCH(QString, goods);
        QFETCH(QString, log);
        LedgerSet set;
        applyHistory({"CJ 2024-03-01 : G1 10x5; G2 4x3"});
        db::execSql(QStringLiteral("update jxc_goods set g_scjj=0 where g_sn='G1'"));
        const QString number = kind + QStringLiteral("24031010001");
        ScriptedPrompter prompter;
        qint64 id = 0;
        QList<qint64> requisitionLines;
        if (kind == QLatin1String("LT")) {
            requisitionLines = postRequisition(QStringLiteral("LY24030510001"), QStringLiteral("2024-03-05"), kMain,
                                               {{"G1", 4, 5}});
            id = saveDeptReturn(number, kDay, kMain, {{requisitionLines.first(), Move{"G1", 2, 5}}});
        } else if (kind == QLatin1String("LY")) {
            id = saveRequisition(number, kDay, kMain, {{"G1", 4, 5}}, &requisitionLines);
        } else {
            const bool rework = kind == QLatin1String("ST");
            id = saveProduction(number, kDay, kMain, rework, {{"G1", rework ? 3.0 : 10.0, rework ? 5.0 : 9.0}});
        }
        const AuditResult r = auditProduction(*productionKindOfNumber(number), id);
        QCOMPARE(int(r.status), int(AuditStatus::Posted));
        QCOMPARE(r.number, number);
        QVERIFY(prompter.records().isEmpty());
        QCOMPARE(dump(QStringLiteral("select gl_flag,gl_sl,gl_zje,gl_sysl,ghs_sn,ghs_name,gl_kc from jxc_goodslist "
                                     "where gl_djh=?"),
                      {number}),
                 QStringList{row});
        QCOMPARE(value(QStringLiteral("select kc_sl from jxc_kcsp where ck_sn=? and g_sn='G1'"), {kMain}), stock);
        QCOMPARE(dump(QStringLiteral("select g_kc,g_pjjj,g_cgpl,g_scjj from jxc_goods where g_sn='G1'")), QStringList{goods});
        QCOMPARE(lastLog(), log);
        QVERIFY(checkInvariants().isEmpty());
        if (kind == QLatin1String("LY")) {
            // The lines point at themselves, ready for department returns.
            QCOMPARE(value(QStringLiteral("select count(*) from jxc_bmlysp a, jxc_goodslist b where a.id2=a.id and "
                                          "b.id2=a.id and a.ly_hhsl=0 and a.ly_qxsl=0 and a.gl_djh=?"),
                           {number}),
                     QString("1"));
        }
        if (kind == QLatin1String("LT"))
            QCOMPARE(value(QStringLiteral("select ly_hhsl from jxc_bmlysp where id=?"), {requisitionLines.first()}),
                     QString("2"));
        // Audited once only.
        QCOMPARE(int(auditProduction(*productionKindOfNumber(number), id).status), int(AuditStatus::AlreadyAudited));
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_goodslist where gl_djh=?"), {number}), QString("1"));
    }

    // A requisition of 12 G1 against 10 in stock: with negative stock off
    // it is refused before and inside the audit and nothing is written;
    // with it on the question is asked, No declines, Yes posts and takes
    // the stock below zero; a goods without a stock row gets one, negative.
    void shortage()
    {
        LedgerSet set;
        applyHistory({"CJ 2024-03-01 : G1 10x5"});
        const qint64 id = saveRequisition(QStringLiteral("LY24031010001"), kDay, kMain, {{"G1", 12, 5}, {"G2", 1, 3}});
        const auto before = snapshotBooks();
        {
            setParameter(QStringLiteral("cs_kc"), 0);
            ScriptedPrompter prompter;
            const AuditResult r = auditBmly(id);
            QCOMPARE(int(r.status), int(AuditStatus::Refused));
            QCOMPARE(prompter.records().size(), 1);
            QCOMPARE(prompter.records().first().kind, QString("information"));
            QCOMPARE(difference(before, snapshotBooks()), QString());
        }
        setParameter(QStringLiteral("cs_kc"), 1);
        {
            ScriptedPrompter prompter;
            prompter.answer(PromptAnswer::No);
            QCOMPARE(int(auditBmly(id).status), int(AuditStatus::Declined));
            QCOMPARE(prompter.records().first().kind, QString("question"));
            QCOMPARE(difference(before, snapshotBooks()), QString());
        }
        ScriptedPrompter prompter;
        QCOMPARE(int(auditBmly(id).status), int(AuditStatus::Posted));
        QCOMPARE(dump(QStringLiteral("select g_sn,kc_sl from jxc_kcsp where ck_sn=? order by g_sn"), {kMain}),
                 QStringList({"g_sn=G1;kc_sl=-2", "g_sn=G2;kc_sl=-1"}));
        QCOMPARE(value(QStringLiteral("select g_pjjj from jxc_goods where g_sn='G1'")), QString("5"));
        QVERIFY(checkInvariants().isEmpty());
    }

    // A handler whose row is gone no longer keeps the stock from moving: the
    // rows carry no handler name. A goods whose row is gone refuses the
    // whole audit and nothing is written.
    void missingMasterRows()
    {
        LedgerSet set;
        applyHistory({"CJ 2024-03-01 : G1 10x5; G2 4x3"});
        const qint64 id = saveRequisition(QStringLiteral("LY24031010001"), kDay, kMain, {{"G1", 2, 5}});
        db::execSql(QStringLiteral("update jxc_bmlyd set u_sn='999999' where id=?"), {id});
        ScriptedPrompter prompter;
        QCOMPARE(int(auditBmly(id).status), int(AuditStatus::Posted));
        QCOMPARE(dump(QStringLiteral("select gl_sl,coalesce(u_name,'-') as u from jxc_goodslist where gl_flag='ly'")),
                 QStringList{"gl_sl=2;u=-"});
        QCOMPARE(value(QStringLiteral("select kc_sl from jxc_kcsp where g_sn='G1' and ck_sn=?"), {kMain}), QString("8"));

        const qint64 second = saveRequisition(QStringLiteral("LY24031010002"), kDay, kMain, {{"G2", 1, 3}, {"GX", 1, 3}});
        const auto before = snapshotBooks();
        const AuditResult r = auditBmly(second, true);
        QCOMPARE(int(r.status), int(AuditStatus::Refused));
        QVERIFY(r.message.contains(QStringLiteral("GX")));
        QCOMPARE(difference(before, snapshotBooks()), QString());
    }

    // Two operators' pending headers under one number: the audited one
    // keeps it and posts only its own lines, the other's document moves to
    // the next number whole. When an audited header already holds the
    // number, the audited document takes a new one and the operator is told.
    void sharedNumber()
    {
        LedgerSet set;
        applyHistory({"CJ 2024-03-01 : G1 10x5; G2 4x3"});
        const QString number = QStringLiteral("LY24031010001");
        const qint64 mine = saveRequisition(number, kDay, kMain, {{"G1", 2, 5}});
        LoginContext &c = ctx();
        const QString me = c.gAdminName;
        c.gAdminName = QStringLiteral("other");
        const qint64 theirs = saveRequisition(number, kDay, kMain, {{"G2", 1, 3}, {"G1", 1, 5}});
        c.gAdminName = me;
        {
            ScriptedPrompter prompter;
            const AuditResult r = auditBmly(mine);
            QCOMPARE(int(r.status), int(AuditStatus::Posted));
            QCOMPARE(r.number, number);
            QVERIFY(!r.renumbered);
        }
        QCOMPARE(dump(QStringLiteral("select g_sn,gl_sl from jxc_goodslist where gl_djh=? order by id"), {number}),
                 QStringList{"g_sn=G1;gl_sl=2"});
        const QString moved = value(QStringLiteral("select gl_djh from jxc_bmlyd where id=?"), {theirs});
        QCOMPARE(moved, QString("LY24031010002"));
        QCOMPARE(value(QStringLiteral("select ly_status from jxc_bmlyd where id=?"), {theirs}), QString("0"));
        QCOMPARE(dump(QStringLiteral("select g_sn,ly_sl,a_name from jxc_bmlysp where gl_djh=? order by id"), {moved}),
                 QStringList({"g_sn=G2;ly_sl=1;a_name=other", "g_sn=G1;ly_sl=1;a_name=other"}));

        // A third document written under the audited number.
        c.gAdminName = QStringLiteral("third");
        const qint64 late = saveRequisition(number, kDay, kMain, {{"G2", 2, 3}});
        ScriptedPrompter prompter;
        const AuditResult r = auditBmly(late);
        c.gAdminName = me;
        QCOMPARE(int(r.status), int(AuditStatus::Posted));
        QVERIFY(r.renumbered);
        QCOMPARE(r.number, QString("LY24031010003"));
        QVERIFY(prompter.lastText().contains(QStringLiteral("LY24031010003")));
        QCOMPARE(dump(QStringLiteral("select g_sn,gl_sl from jxc_goodslist where gl_djh=? order by id"), {number}),
                 QStringList{"g_sn=G1;gl_sl=2"});
        QCOMPARE(dump(QStringLiteral("select g_sn,gl_sl from jxc_goodslist where gl_djh='LY24031010003'")),
                 QStringList{"g_sn=G2;gl_sl=2"});
        QVERIFY(checkInvariants().isEmpty());
    }

    // A pending stock count of the warehouse holding one of the goods, dated
    // on or before the document, holds every production audit; nothing is written.
    void pendingCountHolds_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char *k : {"LY", "LT", "SC", "ST"})
            QTest::newRow(k) << QString::fromLatin1(k);
    }
    void pendingCountHolds()
    {
        QFETCH(QString, kind);
        LedgerSet set;
        applyHistory({"CJ 2024-03-01 : G1 10x5; G2 4x3"});
        QList<qint64> requisitionLines;
        if (kind == QLatin1String("LT"))
            requisitionLines = postRequisition(QStringLiteral("LY24030510001"), QStringLiteral("2024-03-05"), kMain,
                                               {{"G1", 4, 5}});
        saveCount(QStringLiteral("PD24030810001"), QStringLiteral("2024-03-08"), kMain, {{"G1", 9}});
        const QString number = kind + QStringLiteral("24031010001");
        qint64 id = 0;
        if (kind == QLatin1String("LY"))
            id = saveRequisition(number, kDay, kMain, {{"G1", 1, 5}});
        else if (kind == QLatin1String("LT"))
            id = saveDeptReturn(number, kDay, kMain, {{requisitionLines.first(), Move{"G1", 1, 5}}});
        else
            id = saveProduction(number, kDay, kMain, kind == QLatin1String("ST"), {{"G1", 1, 5}});
        const auto before = snapshotBooks();
        ScriptedPrompter prompter;
        const AuditResult r = auditProduction(*productionKindOfNumber(number), id);
        QCOMPARE(int(r.status), int(AuditStatus::Refused));
        QVERIFY(prompter.lastText().startsWith(QStringLiteral("还有未审核的库存盘点单")));
        QCOMPARE(difference(before, snapshotBooks()), QString());
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_goodslist where gl_djh=?"), {number}), QString("0"));
    }
};

JXC_TEST_CLASS(TestProductionAudit)
#include "tst_productionaudit.moc"
