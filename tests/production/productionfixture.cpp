/*
 * Fills an account set with processing orders and plans by direct inserts, and turns query results
 * into texts that tests can compare. Orders go through the real audit after being inserted, so
 * their stock effects come from the program itself, while plans only get a status value. The two
 * book functions put the purchase history in first, because the orders draw on that stock and the
 * plans are measured against it. On the checking side, addListColumns() declares the data columns
 * that checkList() fetches by name and compares through rows() and sums().
 */
#include "productionfixture.h"

#include "ledgerkit.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/books/productionaudit.h"
#include "core/db/db.h"
#include "production/cpjgscrap.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTest>

using namespace jxc;

namespace prodfixture {

// Inserts a pending header, then the product and material lines, and audits last, since the audit
// needs the complete document. The order number is what ties the three tables together.
qint64 addOrder(const QString &number, const QString &date, const QString &warehouse, const QString &dept,
                const QString &handler, const QList<ProductLine> &products, const QList<MaterialLine> &materials,
                bool audit)
{
    const QString writer = ctx().gAdminName;
    // The note ends in the last two digits of the number, so JG24021510001 gets "备注01".
    QSqlQuery h = db::run(QStringLiteral("insert into jxc_scjgd (gl_djh,ck_sn,de_sn,jg_scrq,jg_status,jg_checker,"
                                         "jg_chkrq,u_sn,a_name,jg_note) values (?,?,?,?,0,'','',?,?,?)"),
                          {number, warehouse, dept, date, handler, writer, QStringLiteral("备注") + number.right(2)});
    const qint64 id = db::lastInsertId(h);
    // Totals are worked out here from the unit values: 10 pieces at cost 13 and rate 2 store a
    // total cost of 130 and a total rate of 20. The scrapped quantity starts at 0.
    for (const ProductLine &p : products)
        db::execSql(QStringLiteral("insert into jxc_scjgdlb (gl_djh,g_sn,jg_sl,jg_cb,jg_zcb,jg_rgf,jg_zrgf,jg_bfsl,"
                                   "jg_ddh,pl_flag,a_name) values (?,?,?,?,?,?,?,0,?,'1',?)"),
                    {number, p.goods, p.qty, p.cost, p.qty * p.cost, p.rate, p.qty * p.rate, p.plan, writer});
    for (const MaterialLine &m : materials) {
        // Materials are given as totals, but the table also wants the amount per product: 20 of G1
        // for 10 of G4 stores 2 per piece. The quantity of the matching product is the divisor, so
        // it must not be 0. Without a match it stays 1, and if a product appears on several lines
        // the last one counts.
        double qty = 1;
        for (const ProductLine &p : products)
            if (p.goods == m.product)
                qty = p.qty;
        db::execSql(QStringLiteral("insert into jxc_scjgdpl (gl_djh,g_sn,pl_gsn,pl_sl,pl_dj,pl_cb,pl_zsl,pl_zcb,ck_sn,"
                                   "a_name,pl_note) values (?,?,?,?,?,?,?,?,?,?,'')"),
                    {number, m.product, m.material, m.total / qty, m.price, m.total / qty * m.price, m.total,
                     m.total * m.price, m.warehouse, writer});
    }
    if (audit) {
        // Collects the audit's messages so that a refusal can be reported with its reason.
        ScriptedPrompter prompter;
        const AuditResult r = auditCpjg(id);
        // qFail() records the failure but does not leave the function, so the id is still returned
        // and the caller goes on.
        if (r.status != AuditStatus::Posted)
            QTest::qFail(qPrintable(QStringLiteral("order %1 not posted: %2").arg(number, prompter.texts().join('/'))),
                         __FILE__, __LINE__);
    }
    return id;
}

// Each warehouse lists its operators as codes followed by a comma, so operator 100009 is bound to
// the first and not to the second. The context is switched to that operator as well, and whatever
// runs afterwards sees the restricted view.
void bindOperator()
{
    db::execSql(QStringLiteral("update jxc_ckxx set ck_asn='100009,' where ck_sn='100001'"));
    db::execSql(QStringLiteral("update jxc_ckxx set ck_asn='100001,' where ck_sn='100002'"));
    ledgerkit::setParameter(QStringLiteral("cs_cgyh"), QStringLiteral("1"));
    ctx().gAdminSn = QStringLiteral("100009");
    ctx().gRoleSn = QStringLiteral("100002");
}

void processingBook()
{
    db::execSql(QStringLiteral("update jxc_dept set de_name='一车间' where de_sn='100001'"));
    db::execSql(QStringLiteral("update jxc_dept set de_name='二车间' where de_sn='100002'"));
    ledgerkit::addHandler(QStringLiteral("100002"), QStringLiteral("张三"));
    ledgerkit::applyHistory({"CJ 2024-02-01 : G1 1000x5; G2 500x3", "CJ 2024-02-01 wh=100002 : G1 200x5"});
    // The warehouses, departments and handlers use the same codes, so these two strings serve for
    // all three in the calls below.
    const QString main = QStringLiteral("100001");
    const QString second = QStringLiteral("100002");
    addOrder(QStringLiteral("JG24021510001"), QStringLiteral("2024-02-15"), main, main, main, {{"G4", 10, 13, 2, ""}},
             {{"G4", "G1", 20, 5, main}});
    // The only order with two products; its G4 costs 15 where the other orders have 13, so results
    // that mix up the orders show different figures.
    addOrder(QStringLiteral("JG24031010001"), QStringLiteral("2024-03-10"), main, main, second,
             {{"G4", 20, 15, 0, ""}, {"G3", 5, 8, 1, ""}}, {{"G4", "G1", 40, 5, main}, {"G3", "G2", 10, 3, main}});
    addOrder(QStringLiteral("JG24032010001"), QStringLiteral("2024-03-20"), second, second, main,
             {{"G4", 8, 13, 2, ""}}, {{"G4", "G1", 16, 5, second}});
    // Not audited, so it keeps status 0 and its 50 pieces must not appear where only audited
    // orders count.
    addOrder(QStringLiteral("JG24032510001"), QStringLiteral("2024-03-25"), main, main, main, {{"G4", 50, 13, 2, ""}},
             {{"G4", "G1", 100, 5, main}}, false);
    ScriptedPrompter prompter;
    // G4 is on every order, so the line is found by order number and goods together. Scrapping
    // comes last because it works on a line of an order already posted.
    const qint64 line = db::getSqlValue(QStringLiteral("select id from jxc_scjgdlb where gl_djh='JG24031010001' and "
                                                       "g_sn='G4'"))
                            .toLongLong();
    if (!production::CpjgScrap::scrap(line, 2))
        QTest::qFail("scrap not written", __FILE__, __LINE__);
}

// Nothing is audited here: the status is stored as given and no stock moves. The check date equals
// the plan date when the status is set and stays empty for a pending plan.
void addPlan(const QString &number, const QString &date, const QString &order, const QString &dept, int status,
          const QStringList &lines,
             const QStringList &materials)
{
    db::execSql("insert into jxc_plan (gl_djh,jg_ddh,jg_rq,jg_jhrq,jg_status,jg_checker,jg_chkrq,de_sn,u_sn,a_name,"
                "jg_note) values (?,?,?,'2024-04-30',?,'admin',?,?,'100001','admin','')",
                {number, order, date, status, status ? date : QString(), dept});
    // "<goods> <planned> <processed>"
    for (const QString &l : lines) {
        // The fields are taken by position after splitting at single spaces, so each line needs
        // exactly these parts. With the fixed unit cost of 2, "G4 10 12" stores a total of 20;
        // processed may exceed planned.
        const QStringList f = l.split(' ');
        db::execSql("insert into jxc_planlb (gl_djh,g_sn,jg_sl,jg_scsl,jg_cb,jg_zcb,a_name) values (?,?,?,?,2,?,'admin')",
                    {number, f[0], f[1].toDouble(), f[2].toDouble(), 2 * f[1].toDouble()});
    }
    // "<product> <material> <per unit> <needed> <covered> <warehouse>"
    for (const QString &m : materials) {
        // The unit price is fixed at 1, so the per-unit and total amounts double as costs. Nothing
        // is derived: in "G4 G1 2 20 24 100001" the caller already worked out 20 as 2 x 10 planned
        // and 24 as 2 x 12 processed.
        const QStringList f = m.split(' ');
        db::execSql("insert into jxc_planpl (gl_djh,g_sn,pl_gsn,pl_sl,pl_dj,pl_cb,pl_zsl,pl_jgzsl,pl_zcb,ck_sn,a_name,"
                    "pl_note) values (?,?,?,?,1,?,?,?,?,?,'admin','')",
                    {number, f[0], f[1], f[2].toDouble(), f[2].toDouble(), f[3].toDouble(), f[4].toDouble(),
                     f[3].toDouble(), f[5]});
    }
}

// G1 stock 8 (5 + 3 in the second warehouse), G2 stock 7; G2 of class
// 2000 "辅料". Plans:
//  - PL24030510001 2024-03-05 "A-1" dept 100001: G4 10 (12 processed) of
//    G1; G3 5 (1 processed) of G2
//  - PL24032010001 2024-03-20 "B-7" dept 100002: G4 6 of G1 (second warehouse)
//  - PL24030210001 pending, PL24022010001 in February
void planBook()
{
    db::execSql("update jxc_dept set de_name='一车间' where de_sn='100001'");
    db::execSql("update jxc_dept set de_name='二车间' where de_sn='100002'");
    db::execSql("insert into jxc_goodsclass (gc_name,gc_pid,gc_cid,gc_sn,gc_jm,gc_key) values ('辅料',1,3,'2000','FL',3)");
    db::execSql("update jxc_goods set gc_sn='2000' where g_sn='G2'");
    ledgerkit::applyHistory({"CJ 2024-02-01 : G1 5x5; G2 7x3", "CJ 2024-02-01 wh=100002 : G1 3x5"});
    // The two products cover both cases: G1 is covered beyond its need, 24 against 20, while G2
    // still lacks 10 - 2 = 8, one more than the 7 in stock.
    addPlan("PL24030510001", "2024-03-05", "A-1", "100001", 1, {"G4 10 12", "G3 5 1"},
         {"G4 G1 2 20 24 100001", "G3 G2 2 10 2 100001"});
    addPlan("PL24032010001", "2024-03-20", "B-7", "100002", 1, {"G4 6 0"}, {"G4 G1 2 12 0 100002"});
    // The large quantity makes it obvious if a query wrongly counts a pending plan.
    addPlan("PL24030210001", "2024-03-02", "C-1", "100001", 0, {"G4 100 0"}, {"G4 G1 2 200 0 100001"});
    addPlan("PL24022010001", "2024-02-20", "D-1", "100001", 1, {"G3 3 0"}, {"G3 G2 2 6 0 100001"});
}

// Keeps the order of the statement, so expected lists depend on its sorting. No rows give an empty
// list.
QStringList rows(const QString &sql, const QVariantList &binds, const QStringList &columns)
{
    QStringList out;
    QSqlQuery q = db::run(sql, binds);
    while (q.next()) {
        QStringList cells;
        for (const QString &c : columns)
            cells << db::valueText(q.value(c));
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// Adds up over all rows and returns one text per column even when the statement finds nothing,
// unlike rows(). Values that are not numbers count as 0.
QStringList sums(const QString &sql, const QVariantList &binds, const QStringList &columns)
{
    QList<double> total(columns.size(), 0.0);
    QSqlQuery q = db::run(sql, binds);
    while (q.next())
        for (int i = 0; i < columns.size(); ++i)
            total[i] += q.value(columns[i]).toDouble();
    QStringList out;
    for (int i = 0; i < columns.size(); ++i)
        out << columns[i] + QLatin1Char('=') + numberText(storedNumber(total[i]));
    return out;
}

// The names must match those fetched in checkList(); "args" is left for the test itself to fetch.
void addListColumns()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("columns");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QString>("sumColumns");
    QTest::addColumn<QStringList>("expectedSums");
}

// The check macros return from this function only, so a calling test continues after a failure
// here. The column lists are split at plain commas and must not contain spaces.
void checkList(const docframe::SqlText &s)
{
    QFETCH(QString, columns);
    QFETCH(QStringList, expected);
    QFETCH(QString, sumColumns);
    QFETCH(QStringList, expectedSums);
    QVERIFY(!s.isEmpty());
    QCOMPARE(rows(s.sql, s.binds, columns.split(QLatin1Char(','))), expected);
    QCOMPARE(sums(s.sql, s.binds, sumColumns.split(QLatin1Char(','))), expectedSums);
}

} // namespace prodfixture
