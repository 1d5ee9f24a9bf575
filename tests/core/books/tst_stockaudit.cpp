// The audit of stock documents and the stock count's audit on it: the
// count sets the stock to its figure (taken against the stock as it stands
// inside the audit), a missing stock row is inserted, a line without master
// record refuses the whole audit, a header shared by two operators posts its
// own lines only, a failure leaves nothing, and the audit's pre-check.
#include "testregistry.h"

#include "failingtrigger.h"
#include "ledgerkit.h"

#include "core/db/engine.h"
#include "core/base/context.h"
#include "core/books/auditprogress.h"
#include "core/books/duplicates.h"
#include "core/books/ledgerbook.h"
#include "core/base/prompt.h"
#include "core/books/productionaudit.h"
#include "core/books/stockaudit.h"
#include "core/db/progress.h"
#include "core/db/transaction.h"

#include <QSqlQuery>
#include <QTest>
#include <algorithm>
#include <tuple>
#include <utility>

using namespace jxc;
using namespace ledgerkit;

namespace {

// Dumps each table whose name starts with jxc_, keyed by table name, so that difference() can
// compare two states of the whole set, documents and log included. The order by id keeps the rows
// in the same sequence in both dumps; a new jxc_ table therefore needs an id column.
QMap<QString, QStringList> wholeDatabase()
{
    QMap<QString, QStringList> all;
    for (const QString &table : db::tableNames(db::conn())) {
        if (table.startsWith(QLatin1String("jxc_")))
            all[table] = dump(QStringLiteral("select * from %1 order by id").arg(table));
    }
    return all;
}

qint64 headerId(const QString &table, const QString &number, const QString &writer)
{
    return value(QStringLiteral("select id from %1 where gl_djh=? and a_name=?").arg(table), {number, writer}).toLongLong();
}

// A loss document posted through the shared audit with its own rows: the
// shape the loss and overflow window gives it.
StockAuditKind lossKind()
{
    StockAuditKind k;
    k.prefix = QStringLiteral("BS");
    k.header = QStringLiteral("jxc_bsd");
    k.lines = QStringLiteral("jxc_bssp");
    k.status = QStringLiteral("bs_status");
    k.checker = QStringLiteral("bs_checker");
    k.chkrq = QStringLiteral("bs_chkrq");
    k.date = QStringLiteral("bs_bsrq");
    k.note = QStringLiteral("bs_note");
    // Called inside the audit to turn the document's lines into posting rows; the returned text is
    // a refusal, and an empty one lets the audit go on. A loss line is stored with a positive
    // quantity and posted negative: 2 at 5 gives sl -2, zje -10 and a change of -2 to both the
    // warehouse stock and the goods total.
    k.rows = [](const StockAuditHeader &h, LedgerBook &book, std::vector<StockPostingRow> &rows) {
        QSqlQuery &q = book.exec(QStringLiteral("select g_sn,bs_sl,bs_dj from jxc_bssp where gl_djh=? order by id"),
                                 {h.number});
        while (q.next()) {
            StockPostingRow r;
            r.ledger.flag = QStringLiteral("bs");
            r.ledger.djh = h.number;
            r.ledger.kdrq = h.date;
            r.ledger.gSn = q.value(0).toString();
            r.ledger.ckSn = h.warehouse;
            r.ledger.sl = -q.value(1).toDouble();
            r.ledger.dj = q.value(2).toDouble();
            r.ledger.zje = r.ledger.sl * r.ledger.dj;
            r.ledger.uSn = h.handler;
            r.stockDelta = r.ledger.sl;
            r.costIfNew = r.ledger.dj;
            r.goodsDelta = r.ledger.sl;
            rows.push_back(r);
        }
        q.finish();
        return QString();
    };
    // The bare number with the line count behind it, which a test can recognise at once:
    // BS24031210001 with one line logs BS240312100011.
    k.logText = [](const StockAuditHeader &h, int n) { return h.number + QString::number(n); };
    return k;
}

// The quantity goes in positive, as the rows callback of lossKind() expects, and the status 0
// leaves the document pending. The line is inserted first and the header last; the id returned is
// the header's, which is what the audit takes.
qint64 saveLoss(const QString &number, const QString &date, const QString &goods, double qty, double price)
{
    db::execSql(QStringLiteral("insert into jxc_bssp (gl_djh,g_sn,bs_sl,bs_dj,bs_zje,a_name) values (?,?,?,?,?,'admin')"),
                {number, goods, qty, price, qty * price});
    QSqlQuery q = db::run(QStringLiteral("insert into jxc_bsd (gl_djh,ck_sn,bs_bsrq,bs_status,bs_checker,bs_chkrq,u_sn,"
                                         "a_name) values (?,'100001',?,0,'','','100001','admin')"),
                          {number, date});
    return db::lastInsertId(q);
}

// A pending processing order in warehouse 100001: each product line
// (goods, quantity, cost, writer) with the given materials of its product.
qint64 saveProcessingOrder(const QString &number, const QString &date,
                           const QList<std::tuple<QString, double, double, QString>> &products,
                           const QList<Material> &materials, const QString &productOfMaterials)
{
    Transaction t;
    QSqlQuery h = db::run(QStringLiteral("insert into jxc_scjgd (gl_djh,ck_sn,de_sn,jg_scrq,jg_status,jg_checker,"
                                         "jg_chkrq,u_sn,a_name,jg_note) values (?,'100001','100002',?,0,'','',"
                                         "'100001','admin','')"),
                          {number, date});
    const qint64 id = db::lastInsertId(h);
    // Product lines may have different writers, while the materials below all carry admin;
    // materialOfAProductOnTwoLines() relies on this to see where a posted material takes its
    // writer from.
    for (const auto &[goods, qty, cost, writer] : products)
        db::execSql(QStringLiteral("insert into jxc_scjgdlb (gl_djh,g_sn,jg_sl,jg_cb,jg_zcb,jg_bfsl,jg_ddh,pl_flag,"
                                   "a_name) values (?,?,?,?,?,0,'','1',?)"),
                    {number, goods, qty, cost, qty * cost, writer});
    // All materials belong to the one product in productOfMaterials. The second figure of a
    // Material is its total quantity and the third its price: G1, 2, 5 stores pl_zsl 2 and pl_zcb
    // 10. pl_sl stays 1 whatever the total.
    for (const Material &m : materials)
        db::execSql(QStringLiteral("insert into jxc_scjgdpl (gl_djh,g_sn,pl_gsn,pl_sl,pl_dj,pl_cb,pl_zsl,pl_zcb,ck_sn,"
                                   "a_name) values (?,?,?,1,?,?,?,?,?,'admin')"),
                    {number, productOfMaterials, m.goods, m.price, m.price, m.total, m.total * m.price, m.warehouse});
    t.commit();
    return id;
}

} // namespace

// Each test opens its own LedgerSet and so can reuse the same numbers. The usual path is that
// applyHistory() builds the stock, a save helper leaves a pending document, the audit runs, and
// rows, stock and goods totals are read back by SQL. The expected figures follow from the history
// given to the test, so changing a quantity or price there means working them out again.
class TestStockAudit : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Book 10, counted 8: one "pd" row of -2 with the line's amount, the
    // stock at 8, the goods total down by 2, the line linked to its row, the
    // log line.
    void countSetsTheStockToItsFigure()
    {
        LedgerSet set;
        // G1 has 10 in the counted warehouse and 3 in 100002, 13 in all. The count of 8 takes 2
        // off the first and must leave the second alone, so the goods total ends at 11, while
        // gl_kc in the ledger row is the warehouse's 8.
        applyHistory({"CJ 2024-03-01 : G1 10x5; G2 4x3", "CJ 2024-03-02 wh=100002 : G1 3x5"});
        // The cost of 5 is given to both lines, so G2, bought at 3, is valued at 5 as well: 6
        // counted against 4 is 2 more, and the amount is 10.
        const qint64 id = saveCount(QStringLiteral("PD24031010001"), QStringLiteral("2024-03-10"),
                                    QStringLiteral("100001"), {{"G1", 8}, {"G2", 6}}, 5);
        ScriptedPrompter prompter;
        const AuditResult r = auditKcpd(id);
        QCOMPARE(int(r.status), int(AuditStatus::Posted));
        QVERIFY(prompter.records().isEmpty());
        QCOMPARE(dump(QStringLiteral("select gl_flag,g_sn,gl_sl,gl_zje,gl_dj,gl_sysl,gl_kc,gl_dzl,ghs_name,u_name,ck_name,"
                                     "gl_kdrq from jxc_goodslist where gl_djh='PD24031010001' order by id")),
                 QStringList({"gl_flag=pd;g_sn=G1;gl_sl=-2;gl_zje=-10;gl_dj=5;gl_sysl=8;gl_kc=8;gl_dzl=1;ghs_name=库存盘点;"
                              "u_name=默认员工;ck_name=主仓库;gl_kdrq=2024-03-10",
                              "gl_flag=pd;g_sn=G2;gl_sl=2;gl_zje=10;gl_dj=5;gl_sysl=6;gl_kc=6;gl_dzl=1;ghs_name=库存盘点;"
                              "u_name=默认员工;ck_name=主仓库;gl_kdrq=2024-03-10"}));
        QCOMPARE(dump(QStringLiteral("select g_sn,kc_sl from jxc_kcsp where ck_sn='100001' order by g_sn")),
                 QStringList({"g_sn=G1;kc_sl=8", "g_sn=G2;kc_sl=6"}));
        QCOMPARE(dump(QStringLiteral("select g_sn,g_kc from jxc_goods where g_sn in ('G1','G2') order by g_sn")),
                 QStringList({"g_sn=G1;g_kc=11", "g_sn=G2;g_kc=6"}));
        // The link runs over id2: the line points at itself and its ledger row points at the line.
        // Both lines must join, hence 2.
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_kcpdsp a,jxc_goodslist b where a.id2=a.id and "
                                      "b.id2=a.id and b.gl_djh=a.gl_djh")),
                 QString("2"));
        QCOMPARE(dump(QStringLiteral("select pd_status,pd_checker from jxc_kcpd")),
                 QStringList{"pd_status=1;pd_checker=admin"});
        QCOMPARE(value(QStringLiteral("select log_note from jxc_log order by id desc limit 1")),
                 QString("库存盘点单通过PD24031010001审核，共2个商品"));
        QVERIFY(checkInvariants().isEmpty());

        // Audited once only.
        QCOMPARE(int(auditKcpd(id).status), int(AuditStatus::AlreadyAudited));
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_goodslist where gl_djh='PD24031010001'")), QString("2"));
    }

    // The line was picked at book 10; stock moved before the audit (a
    // back-dated document audited meanwhile). The count still sets the
    // figure, its difference and amount follow the stock as it stands, and
    // the books agree with themselves.
    void staleBookQuantity_data()
    {
        QTest::addColumn<QString>("meanwhile");
        // Three figures in one string. With 2 sold the stock is 8, equal to the count, so
        // difference and amount are 0; with 3 received it is 13, so the difference is 8 - 13 = -5
        // and the amount -5 x 5 = -25. Reckoned from the 10 at picking, the difference would be -2
        // both times.
        QTest::addColumn<QString>("expected");  // line kc_sl, pd_zje; ledger gl_sl
        QTest::newRow("a sale of 2") << "XS 2024-03-05 : G1 2x20 cost=5" << "8 0 0";
        QTest::newRow("a receipt of 3") << "CJ 2024-03-05 : G1 3x5" << "13 -25 -5";
    }
    void staleBookQuantity()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QString, expected);
        LedgerSet set;
        applyHistory({"CJ 2024-03-01 : G1 10x5"});
        const qint64 id = saveCount(QStringLiteral("PD24031010001"), QStringLiteral("2024-03-10"),
                                    QStringLiteral("100001"), {{"G1", 8}}, 5);
        // Applied between save and audit, so the line still holds the 10 it was picked at when the
        // audit starts.
        applyHistory({meanwhile});
        QCOMPARE(int(auditKcpd(id).status), int(AuditStatus::Posted));
        const QStringList e = expected.split(QLatin1Char(' '));
        QCOMPARE(dump(QStringLiteral("select kc_sl,pd_zje from jxc_kcpdsp")),
                 QStringList{QStringLiteral("kc_sl=%1;pd_zje=%2").arg(e[0], e[1])});
        QCOMPARE(value(QStringLiteral("select kc_sl from jxc_kcpd")), e[0]);
        QCOMPARE(value(QStringLiteral("select gl_sl from jxc_goodslist where gl_flag='pd'")), e[2]);
        QCOMPARE(value(QStringLiteral("select kc_sl from jxc_kcsp where g_sn='G1' and ck_sn='100001'")), QString("8"));
        QCOMPARE(value(QStringLiteral("select g_kc from jxc_goods where g_sn='G1'")), QString("8"));
        QVERIFY(checkInvariants().isEmpty());
    }

    // A goods without a stock row in the warehouse gets one at the line's
    // cost, so the warehouse stock and the goods total stay in step.
    void missingStockRowIsInserted()
    {
        // G3 lies in 100002 alone, 4 at 2. In 100001 the book quantity counts as 0, so the count
        // of 5 adds 5: the new row takes the count's cost of 3, the other row keeps its 2, and the
        // goods total becomes 4 + 5 = 9.
        LedgerSet set;
        applyHistory({"CJ 2024-03-01 wh=100002 : G3 4x2"});
        const qint64 id = saveCount(QStringLiteral("PD24031010001"), QStringLiteral("2024-03-10"),
                                    QStringLiteral("100001"), {{"G3", 5}}, 3);
        QCOMPARE(int(auditKcpd(id).status), int(AuditStatus::Posted));
        QCOMPARE(dump(QStringLiteral("select ck_sn,kc_sl,kc_cbj from jxc_kcsp where g_sn='G3' order by ck_sn")),
                 QStringList({"ck_sn=100001;kc_sl=5;kc_cbj=3", "ck_sn=100002;kc_sl=4;kc_cbj=2"}));
        QCOMPARE(value(QStringLiteral("select g_kc from jxc_goods where g_sn='G3'")), QString("9"));
        QVERIFY(checkInvariants().isEmpty());
    }

    // A line whose goods, or a header whose warehouse or handler, has no
    // master record refuses the audit by name; nothing is written.
    void missingMasterRecordRefuses_data()
    {
        QTest::addColumn<QString>("removal");
        QTest::addColumn<QString>("refusal");
        // The refusal names the line by its place in the document, the second for G2, along with
        // the goods code. The header cases name a code too, except that an empty handler has none
        // to show and gets a text of its own.
        QTest::newRow("goods of the second line") << "delete from jxc_goods where g_sn='G2'"
                                                  << "单据PD24031010001第2行的商品【G2】已不存在，不能审核！";
        QTest::newRow("warehouse") << "delete from jxc_ckxx where ck_sn='100001'"
                                   << "单据PD24031010001的仓库【100001】已不存在，不能审核！";
        QTest::newRow("handler") << "delete from jxc_user where u_sn='100001'"
                                 << "单据PD24031010001的经办人【100001】已不存在，不能审核！";
        QTest::newRow("no handler") << "update jxc_kcpd set u_sn=''" << "单据PD24031010001没有经办人，不能审核！";
    }
    void missingMasterRecordRefuses()
    {
        QFETCH(QString, removal);
        QFETCH(QString, refusal);
        LedgerSet set;
        applyHistory({"CJ 2024-03-01 : G1 10x5; G2 4x3"});
        const qint64 id = saveCount(QStringLiteral("PD24031010001"), QStringLiteral("2024-03-10"),
                                    QStringLiteral("100001"), {{"G1", 8}, {"G2", 6}}, 5);
        // Removed after the save, so the document was complete when written and the audit is the
        // first to meet the gap. The dump below comes after the removal, or the removal itself
        // would show as a difference.
        db::execSql(removal);
        const auto before = wholeDatabase();
        ScriptedPrompter prompter;
        const AuditResult r = auditKcpd(id);
        QCOMPARE(int(r.status), int(AuditStatus::Refused));
        QCOMPARE(prompter.texts(), QStringList{refusal});
        QCOMPARE(difference(before, wholeDatabase()), QString());
    }

    // Two operators saved counts under one number: the audited one keeps it
    // and posts its own lines; the other moves with its lines to a new
    // number and stays pending.
    void sharedNumberPostsOwnLinesOnly()
    {
        LedgerSet set;
        applyHistory({"CJ 2024-03-01 : G1 10x5; G2 4x3"});
        // The operator set here becomes the writer of header and lines, and that name is what
        // separates two documents under one number. B saves first and has the lower id, yet B's
        // document is the one that moves: the audited one keeps the number although it was saved
        // later.
        ctx().gAdminName = QStringLiteral("B");
        saveCount(QStringLiteral("PD24031010001"), QStringLiteral("2024-03-10"), QStringLiteral("100001"), {{"G2", 1}}, 3);
        ctx().gAdminName = QStringLiteral("A");
        const qint64 a = saveCount(QStringLiteral("PD24031010001"), QStringLiteral("2024-03-10"), QStringLiteral("100001"),
                                   {{"G1", 7}}, 5);
        QCOMPARE(int(auditKcpd(a).status), int(AuditStatus::Posted));
        QCOMPARE(dump(QStringLiteral("select gl_djh,g_sn,gl_sl from jxc_goodslist where gl_flag='pd'")),
                 QStringList{"gl_djh=PD24031010001;g_sn=G1;gl_sl=-3"});
        QCOMPARE(dump(QStringLiteral("select gl_djh,pd_status,a_name from jxc_kcpd order by id")),
                 QStringList({"gl_djh=PD24031010002;pd_status=0;a_name=B", "gl_djh=PD24031010001;pd_status=1;a_name=A"}));
        QCOMPARE(dump(QStringLiteral("select gl_djh,g_sn from jxc_kcpdsp order by id")),
                 QStringList({"gl_djh=PD24031010002;g_sn=G2", "gl_djh=PD24031010001;g_sn=G1"}));
        QCOMPARE(value(QStringLiteral("select kc_sl from jxc_kcsp where g_sn='G2'")), QString("4"));
        QVERIFY(checkInvariants().isEmpty());
    }

    // An audited count holds the number: the pending one is audited under a
    // new number and the operator is told.
    void numberHeldByAnAuditedCount()
    {
        LedgerSet set;
        applyHistory({"CJ 2024-03-01 : G1 10x5; G2 4x3"});
        ctx().gAdminName = QStringLiteral("B");
        // Posted, not just saved, so the number is already in the ledger and must stay with this
        // count: G2 goes from 4 to 1, a row of -3. A's G1 goes from 10 to 7 under the next number,
        // also -3.
        postCount(QStringLiteral("PD24031010001"), QStringLiteral("2024-03-10"), QStringLiteral("100001"), {{"G2", 1}}, 3);
        ctx().gAdminName = QStringLiteral("A");
        const qint64 a = saveCount(QStringLiteral("PD24031010001"), QStringLiteral("2024-03-10"), QStringLiteral("100001"),
                                   {{"G1", 7}}, 5);
        ScriptedPrompter prompter;
        const AuditResult r = auditKcpd(a);
        QCOMPARE(int(r.status), int(AuditStatus::Posted));
        QCOMPARE(r.number, QString("PD24031010002"));
        QCOMPARE(prompter.texts(), QStringList{"单据号‘PD24031010001’已被已审核的单据使用，\r\n\r\n本单据已改用新单号‘PD24031010002’审核！"});
        QCOMPARE(dump(QStringLiteral("select gl_djh,g_sn,gl_sl from jxc_goodslist where gl_flag='pd' order by id")),
                 QStringList({"gl_djh=PD24031010001;g_sn=G2;gl_sl=-3", "gl_djh=PD24031010002;g_sn=G1;gl_sl=-3"}));
        QVERIFY(checkInvariants().isEmpty());
    }

    // A statement failing anywhere in the audit leaves the database as it was.
    void failureLeavesNothing_data()
    {
        // Each text is the tail of a trigger definition. The first two fire on G2, the second
        // line, so that work for G1 may already be done and has to be undone; the third fails
        // outside the stock and ledger tables, and the posting must still go with it.
        QTest::addColumn<QString>("trigger");
        QTest::newRow("second ledger row") << "before insert on jxc_goodslist when new.g_sn='G2'";
        QTest::newRow("stock of the second goods") << "before update on jxc_kcsp when new.g_sn='G2'";
        QTest::newRow("the log line") << "before insert on jxc_log";
    }
    void failureLeavesNothing()
    {
        QFETCH(QString, trigger);
        LedgerSet set;
        applyHistory({"CJ 2024-03-01 : G1 10x5; G2 4x3"});
        const qint64 id = saveCount(QStringLiteral("PD24031010001"), QStringLiteral("2024-03-10"),
                                    QStringLiteral("100001"), {{"G1", 8}, {"G2", 6}}, 5);
        applyHistory({"XS 2024-03-05 : G1 1x20 cost=5"});  // the line's book quantity is rewritten too
        // Added once the history and the sale are in, since their own ledger, stock or log writes
        // could set it off.
        jxctest::addFailingTrigger(QStringLiteral("fail_audit"), trigger);
        const auto before = wholeDatabase();
        QVERIFY_THROWS_EXCEPTION(DbError, auditKcpd(id));
        QCOMPARE(difference(before, wholeDatabase()), QString());
        jxctest::removeFailingTrigger(QStringLiteral("fail_audit"));
        // With the trigger gone the same document posts, so the failed attempt left it pending and
        // kept no open transaction in the way.
        QCOMPARE(int(auditKcpd(id).status), int(AuditStatus::Posted));
        QVERIFY(checkInvariants().isEmpty());
    }

    // Other stock kinds post through the same audit with their own rows and
    // are held by the count lock.
    void otherKindsPostAndAreLocked()
    {
        LedgerSet set;
        applyHistory({"CJ 2024-03-01 : G1 10x5"});
        const qint64 loss = saveLoss(QStringLiteral("BS24030510001"), QStringLiteral("2024-03-05"), QStringLiteral("G1"), 2, 5);
        // Posted after the loss was saved but dated five days later. The count finds the 10 that
        // are booked, so the stock does not change and the refusal rests on the count's date, not
        // on a shortage.
        postCount(QStringLiteral("PD24031010001"), QStringLiteral("2024-03-10"), QStringLiteral("100001"), {{"G1", 10}}, 5);
        ScriptedPrompter prompter;
        QCOMPARE(int(auditStockDocument(lossKind(), loss).status), int(AuditStatus::Refused));
        QCOMPARE(prompter.texts(),
                 QStringList{"在单据‘BS24030510001’之后已做过盘点，\r\n\r\n在盘点日期之前不能审核任何单据！"});

        const qint64 later = saveLoss(QStringLiteral("BS24031210001"), QStringLiteral("2024-03-12"), QStringLiteral("G1"), 2, 5);
        QCOMPARE(int(auditStockDocument(lossKind(), later).status), int(AuditStatus::Posted));
        QCOMPARE(value(QStringLiteral("select kc_sl from jxc_kcsp where g_sn='G1'")), QString("8"));
        QCOMPARE(value(QStringLiteral("select log_note from jxc_log order by id desc limit 1")), QString("BS240312100011"));
        QVERIFY(checkInvariants().isEmpty());
    }

    // A long audit of the stock and production kinds shows how far it is
    // (each posted ledger row a step), so the window repaints and the
    // operator sees it move.
    void aLongAuditShowsItsProgress_data()
    {
        // The steps are ledger rows, not document lines: three goods give three rows, but a
        // transfer writes one row out of 100001 and one into 100002 for each goods, so six.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("rows");
        QTest::newRow("loss") << "BS" << 3;
        QTest::newRow("overflow") << "BY" << 3;
        QTest::newRow("transfer (out and in)") << "DB" << 6;
        QTest::newRow("count") << "PD" << 3;
        QTest::newRow("production receipt") << "SC" << 3;
        QTest::newRow("requisition") << "LY" << 3;
    }
    void aLongAuditShowsItsProgress()
    {
        QFETCH(QString, kind);
        QFETCH(int, rows);
        LedgerSet set;
        applyHistory({"CJ 2024-03-01 : G1 10x5; G2 4x3; G3 6x2"});
        const QString number = kind + QStringLiteral("24031010001");
        const QString day = QStringLiteral("2024-03-10");
        const QString main = QStringLiteral("100001");
        const QList<Move> moves{{"G1", 1, 5}, {"G2", 2, 3}, {"G3", 1, 2}};
        // Made after the history, so the purchase's own audit is not among the records; the search
        // by label below then picks the audit's progress out of whatever else was shown.
        ScriptedProgress shown;
        AuditResult r;
        if (kind == QLatin1String("BS") || kind == QLatin1String("BY")) {
            const bool loss = kind == QLatin1String("BS");
            const qint64 id = saveLossOrOverflow(loss, number, day, main, moves);
            r = loss ? auditBsd(id) : auditByd(id);
        } else if (kind == QLatin1String("DB")) {
            r = auditKcdb(saveTransfer(number, day, main, QStringLiteral("100002"), moves), true);
        } else if (kind == QLatin1String("PD")) {
            // G3 is counted at the 6 in stock and still makes a step, so a line without a
            // difference posts a row like the others.
            r = auditKcpd(saveCount(number, day, main, {{"G1", 9}, {"G2", 5}, {"G3", 6}}, 1));
        } else if (kind == QLatin1String("SC")) {
            r = auditProduction(ProductionKind::Receipt, saveProduction(number, day, main, false, moves));
        } else {
            r = auditProduction(ProductionKind::Requisition, saveRequisition(number, day, main, moves));
        }
        QCOMPARE(int(r.status), int(AuditStatus::Posted));
        const auto audit = std::find_if(shown.records().begin(), shown.records().end(),
                                        [](const ScriptedProgress::Record &rec) { return rec.label == kAuditProgressText; });
        QVERIFY(audit != shown.records().end());
        QCOMPARE(audit->total, qint64(rows));
        QCOMPARE(audit->lastDone, qint64(rows));
        QVERIFY(audit->ended);
        QVERIFY(checkInvariants().isEmpty());
    }

    // The stock kinds share the trade kinds' duplicate repair.
    void duplicateRepairOfStockKinds_data()
    {
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("dateColumn");
        QTest::addColumn<QString>("lines");
        QTest::newRow("count") << "PD" << "jxc_kcpd" << "pd_rq" << "jxc_kcpdsp";
        QTest::newRow("transfer") << "DB" << "jxc_kcdbd" << "db_dbrq" << "jxc_dbsp";
        QTest::newRow("loss") << "BS" << "jxc_bsd" << "bs_bsrq" << "jxc_bssp";
        QTest::newRow("overflow") << "BY" << "jxc_byd" << "by_byrq" << "jxc_bysp";
    }
    void duplicateRepairOfStockKinds()
    {
        QFETCH(QString, prefix);
        QFETCH(QString, table);
        QFETCH(QString, dateColumn);
        QFETCH(QString, lines);
        LedgerSet set;
        const QString number = prefix + QStringLiteral("24031010001");
        // The status column shares the date column's prefix: pd_rq gives pd_status, bs_bsrq gives
        // bs_status. A kind whose columns do not follow this pattern cannot simply be added to the
        // data rows.
        const QString status = dateColumn.section(QLatin1Char('_'), 0, 0) + QStringLiteral("_status");
        // B goes in first and has the lower ids, while A's header is the one handed to the repair
        // below. A must keep the number, so the repair cannot simply favour the older document.
        for (const char *writer : {"B", "A"}) {
            db::execSql(QStringLiteral("insert into %1 (gl_djh,%2,%3,a_name) values (?,'2024-03-10',0,?)")
                            .arg(table, dateColumn, status),
                        {number, QString::fromLatin1(writer)});
            db::execSql(QStringLiteral("insert into %1 (gl_djh,g_sn,a_name) values (?,'G1',?)").arg(lines),
                        {number, QString::fromLatin1(writer)});
        }
        const DuplicateFix fix = fixDuplicateDjh(headerId(table, number, QStringLiteral("A")), prefix);
        QCOMPARE(fix.number, number);
        QVERIFY(!fix.renumbered);
        const QString moved = prefix + QStringLiteral("24031010002");
        QCOMPARE(dump(QStringLiteral("select gl_djh,a_name from %1 order by id").arg(lines)),
                 QStringList({QStringLiteral("gl_djh=%1;a_name=B").arg(moved), QStringLiteral("gl_djh=%1;a_name=A").arg(number)}));
    }

    // The audit's pre-check looks at movements with a number dated after
    // the count's day, of any kind and warehouse; the count's own day (with
    // a time) and opening rows do not count.
    void preCheck_data()
    {
        // The refused sale is in 100002 although the count is of 100001. The timed stamp matters
        // because, as text, 2024-03-10 18:30:00 sorts after 2024-03-10, so comparing whole strings
        // would take the count's own day for a later one. An empty movement makes preCheck()
        // insert the opening row instead of auditing a sale.
        QTest::addColumn<QString>("movement");
        QTest::addColumn<QString>("stamp");  // gl_kdrq written over the movement's rows ('' as posted)
        QTest::addColumn<bool>("refused");
        QTest::newRow("sale next day, other warehouse") << "XS 2024-03-11 wh=100002 : G1 1x20 cost=5" << "" << true;
        QTest::newRow("sale the same day with a time") << "XS 2024-03-10 : G1 1x20 cost=5" << "2024-03-10 18:30:00" << false;
        QTest::newRow("other goods next day") << "XS 2024-03-11 : G2 1x20 cost=5" << "" << false;
        QTest::newRow("opening row next day") << "" << "" << false;
    }
    void preCheck()
    {
        QFETCH(QString, movement);
        QFETCH(QString, stamp);
        QFETCH(bool, refused);
        LedgerSet set;
        applyHistory({"CJ 2024-03-01 : G1 10x5; G2 4x3", "CJ 2024-03-01 wh=100002 : G1 10x5"});
        saveCount(QStringLiteral("PD24031010001"), QStringLiteral("2024-03-10"), QStringLiteral("100001"), {{"G1", 8}}, 5);
        // The opening row has an empty number and no trade document behind it, so it is written
        // straight into the ledger. It is dated the day after the count and holds the counted
        // goods, so going by date and goods alone would refuse the count.
        if (movement.isEmpty()) {
            db::execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,gl_sl) values "
                                       "('qc','','2024-03-11','G1','100002',1)"));
        } else {
            const TradeDoc d = parseDoc(movement);
            auditTrade(d);
            if (!stamp.isEmpty())
                db::execSql(QStringLiteral("update jxc_goodslist set gl_kdrq=? where gl_djh=?"), {stamp, d.number});
        }
        const QString msg = getPdMsg(QStringLiteral("PD24031010001"), QStringLiteral("2024-03-10"));
        QCOMPARE(msg, refused ? QString("在【2024-03-10】日期之后盘点的商品已发生业务，\r\n\r\n不能盘点，该盘点单 PD24031010001 已作废！")
                              : QString());
    }

    // The stock, transfer and production kinds insert their ledger rows
    // themselves, whatever the goods and warehouse's last row is: a later
    // row (G1 in 100001), a row of the same date whose stored values are
    // wrong (G2), a goods on two lines (G3), a goods without rows (G4). The
    // running values are those of a walk: a full recalculation afterwards
    // changes nothing. Where the walk writes them after the insert, the
    // books do not depend on what the insert puts there: they equal those
    // of the same audit with the inserted running values cleared. (The
    // transfer writes each row once, with its walked values.)
    void insertedRunningValuesMatchTheWalk_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("walkedAfterInsert");
        for (const char *k : {"count", "transfer", "requisition", "receipt", "processing"})
            QTest::newRow(k) << QString::fromLatin1(k) << (QByteArray(k) != "transfer");
    }
    void insertedRunningValuesMatchTheWalk()
    {
        QFETCH(QString, kind);
        QFETCH(bool, walkedAfterInsert);
        const QString date = QStringLiteral("2024-03-05");
        // Runs one whole audit in a fresh set and returns the books with a list of problems. They
        // are collected because QCOMPARE leaves its function with a plain return, which a lambda
        // with a result cannot do. With cleared set, the running values are wiped during the
        // audit; both runs must start from the same history or their books could not be compared.
        auto books = [&](bool cleared) {
            LedgerSet set;
            // The audited documents are dated 03-05, so the G1 sale of 03-09 is a later row whose
            // running values must be worked out again, and the G2 receipt of 03-05 is a row of the
            // same day. G3 lies in both warehouses and G4 has no row at all.
            applyHistory({"CJ 2024-03-01 : G1 10x5; G2 4x2.2; G3 3x1.1", "CJ 2024-03-01 wh=100002 : G1 2x10; G3 1x4",
                          "CJ 2024-03-05 : G2 1x3", "XS 2024-03-09 partner=100002 : G1 1x9"});
            // Spoils the stored stock by 1 and the stock value by 7 in the G2 row. An audit that
            // merely went on from the last stored values would carry these along, and the full
            // recalculation below would then change the books.
            db::execSql(QStringLiteral("update jxc_goodslist set gl_kc=gl_kc+1,gl_kczje=gl_kczje+7 where "
                                       "gl_kdrq='2024-03-05' and g_sn='G2'"));
            StockAuditKind k;
            qint64 id = 0;
            // G3 appears twice with different prices, so the second line has to start where the
            // first left off: taken out of 3 in stock, the lines leave 2 and then 1.5.
            const QList<Move> moves{{"G1", 1, 5}, {"G2", 2, 2.5}, {"G3", 1, 1.1}, {"G3", 0.5, 1.25}};
            if (kind == QLatin1String("count")) {
                k = kcpdAuditKind();
                id = saveCount(QStringLiteral("PD24030500001"), date, QStringLiteral("100001"),
                               {{"G1", 7}, {"G2", 3}, {"G3", 2}, {"G3", 1.5}, {"G4", 2}}, 3.3);
            } else if (kind == QLatin1String("transfer")) {
                k = kcdbAuditKind();
                id = saveTransfer(QStringLiteral("DB24030500001"), date, QStringLiteral("100001"),
                                  QStringLiteral("100002"), moves);
            } else if (kind == QLatin1String("requisition")) {
                k = productionAuditKind(ProductionKind::Requisition);
                id = saveRequisition(QStringLiteral("LY24030500001"), date, QStringLiteral("100001"), moves);
            } else if (kind == QLatin1String("receipt")) {
                k = productionAuditKind(ProductionKind::Receipt);
                // G4 is added for the receipt because goods without rows can be received, whereas
                // the transfer and the requisition would take it below zero.
                id = saveProduction(QStringLiteral("SC24030500001"), date, QStringLiteral("100001"), false,
                                    moves + QList<Move>{{"G4", 2, 7}});
            } else {
                k = cpjgAuditKind();
                id = saveProcessingOrder(QStringLiteral("JG24030500001"), date, {{"G4", 2, 8, "admin"}},
                                         {{"G1", 1, 5, "100001"}, {"G2", 2, 2.2, "100001"}, {"G3", 1, 4, "100002"},
                                          {"G3", 0.5, 1.1, "100001"}},
                                         QStringLiteral("G4"));
            }
            if (cleared) {
                // A copy of the kind's own callback for the wrapper to call; calling k.rows there
                // would call the wrapper itself without end.
                const auto rows = k.rows;
                k.rows = [rows](const StockAuditHeader &h, LedgerBook &book, std::vector<StockPostingRow> &out) {
                    const QString refusal = rows(h, book, out);
                    // These kinds insert their ledger rows inside the callback and leave the id in
                    // ledgerId, so the running values can be zeroed here, before the audit walks
                    // the rows. If the books still come out the same, they owe nothing to the
                    // inserted values.
                    for (const StockPostingRow &r : out)
                        book.write(QStringLiteral("update jxc_goodslist set gl_sqsl=0,gl_sqje=0,gl_kc=0,gl_pjjj=0,"
                                                  "gl_kczje=0 where id=?"),
                                   {r.ledgerId});
                    return refusal;
                };
            }
            const AuditResult r = auditStockDocument(k, id, true);
            QStringList problems = checkInvariants();
            if (r.status != AuditStatus::Posted)
                problems << r.message;
            const auto audited = snapshotBooks();
            {
                Transaction t;
                LedgerBook book;
                book.recalcAll();
                book.finish();
                t.commit();
            }
            if (const QString changed = difference(audited, snapshotBooks()); !changed.isEmpty())
                problems << QStringLiteral("a full recalculation changes: ") + changed;
            return std::make_pair(audited, problems);
        };
        const auto [guessed, guessedProblems] = books(false);
        QCOMPARE(guessedProblems, QStringList());
        // A transfer's rows are written once with their final values, so nothing would restore
        // cleared ones; for this kind the comparison with the full recalculation has to do.
        if (!walkedAfterInsert)
            return;
        const auto [cleared, clearedProblems] = books(true);
        QCOMPARE(clearedProblems, QStringList());
        QCOMPARE(difference(guessed, cleared), QString());
    }

    // A product on two lines of one processing order: each of its materials
    // is posted once per product line, in material-line order, each with the
    // writer of its product line.
    void materialOfAProductOnTwoLines()
    {
        LedgerSet set;
        applyHistory({"CJ 2024-03-01 : G1 10x5; G2 4x2", "CJ 2024-03-01 wh=100002 : G2 3x4"});
        const qint64 id = saveProcessingOrder(QStringLiteral("JG24030500001"), QStringLiteral("2024-03-05"),
                                              {{"G4", 1, 9, "admin"}, {"G3", 1, 2, "admin"}, {"G4", 2, 9, "other"}},
                                              {{"G1", 2, 5, "100001"}, {"G2", 1, 4, "100002"}}, QStringLiteral("G4"));
        QCOMPARE(auditCpjg(id).status, AuditStatus::Posted);
        // Ordered by id, the list shows the sequence of posting: product rows in line order, then
        // for each material the two G4 lines in turn. The stored materials were all written by
        // admin, so the name other can come from the third product line alone.
        QCOMPARE(dump(QStringLiteral("select gl_flag,g_sn,ck_sn,gl_sl,a_name from jxc_goodslist where "
                                     "gl_djh='JG24030500001' order by id")),
                 QStringList({"gl_flag=jg;g_sn=G4;ck_sn=100001;gl_sl=1;a_name=admin",
                              "gl_flag=jg;g_sn=G3;ck_sn=100001;gl_sl=1;a_name=admin",
                              "gl_flag=jg;g_sn=G4;ck_sn=100001;gl_sl=2;a_name=other",
                              "gl_flag=pl;g_sn=G1;ck_sn=100001;gl_sl=-2;a_name=admin",
                              "gl_flag=pl;g_sn=G1;ck_sn=100001;gl_sl=-2;a_name=other",
                              "gl_flag=pl;g_sn=G2;ck_sn=100002;gl_sl=-1;a_name=admin",
                              "gl_flag=pl;g_sn=G2;ck_sn=100002;gl_sl=-1;a_name=other"}));
        QCOMPARE(checkInvariants(), QStringList());
    }
};

JXC_TEST_CLASS(TestStockAudit)
#include "tst_stockaudit.moc"
