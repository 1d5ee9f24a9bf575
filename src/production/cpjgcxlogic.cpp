/*
 * Composes the SQL of the query lists and guards the two order actions. Text and bound values are
 * appended to a ListStatement side by side, so values have to be added in the order of their
 * placeholders. The summaries group in a subselect `a` and join names outside it; the detail
 * statements repeat the grouping columns as conditions, so a changed group key needs the same
 * change in its detail. Both shared from-clauses admit only orders with jg_status 1.
 */
#include "production/cpjgcxlogic.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/books/cancel.h"
#include "production/liststatement.h"

namespace jxc::production {

namespace {

// Audited orders (h) with their lines (b).
const QString kLines = QStringLiteral(" from jxc_scjgdlb b join jxc_scjgd h on h.gl_djh=b.gl_djh and h.jg_status=1 ");
// Audited orders (h) with their material lines (p).
const QString kMaterialLines =
    QStringLiteral(" from jxc_scjgdpl p join jxc_scjgd h on h.gl_djh=p.gl_djh and h.jg_status=1 ");

// Rounding to six decimals trims the noise of floating-point sums. Both arguments are filled in
// one arg() call, so a percent mark inside the expression is not taken for a placeholder.
QString sum(const QString &expression, const QString &alias)
{
    return QStringLiteral("round(sum(%1),6) as %2").arg(expression, alias);
}

const QString kDate = QStringLiteral("h.jg_scrq");

} // namespace

// One row per product and unit cost. Period and handler are filtered inside the subselect, before
// grouping; the keyword is applied outside, where the goods columns are joined. The neutral 1=1
// lets filters follow as further conditions. Stock is summed per product over its warehouses
// before the join, as joining single stock rows would repeat each result row. It is the present
// stock, not that of the period, and a product without a stock row drops out.
SqlText CpjgcxLogic::products(const CpjgcxCriteria &c)
{
    ListStatement s;
    s << QStringLiteral("select d.g_sn,d.g_name,d.dw_name,d.gg_name,d.color_name,d.g_sccs,a.jgsl,a.jg_cb,k.kcsl,"
                        "round(a.jgsl*a.jg_cb,6) as zcb from (select b.g_sn,b.jg_cb,")
      << sum(QStringLiteral("b.jg_sl"), QStringLiteral("jgsl")) << kLines << QStringLiteral(" where 1=1 ");
    s.period(kDate, c.from, c.to).only(QStringLiteral("h.u_sn"), c.handler);
    s << QStringLiteral(" group by b.g_sn,b.jg_cb) a join jxc_goods d on d.g_sn=a.g_sn "
                        "join (select g_sn,round(sum(kc_sl),6) as kcsl from jxc_kcsp group by g_sn) k on k.g_sn=a.g_sn "
                        "where 1=1 ");
    s.keyword(c.key, goodsKeyColumns(QStringLiteral("d")));
    s << QStringLiteral(" order by d.g_sn,a.jg_cb");
    return s;
}

// Lists the lines behind one products() row, so it repeats that row's product and cost as well as
// its period and handler. Values are bound as product, cost, then period, matching the text.
SqlText CpjgcxLogic::productLines(const CpjgcxCriteria &c, const QString &gSn, double cost)
{
    ListStatement s;
    s << QStringLiteral("select b.id,h.jg_scrq,b.gl_djh,b.g_sn,e.de_name,b.jg_sl,b.jg_cb,b.jg_zcb,w.ck_name,"
                        "h.jg_checker,h.jg_chkrq,u.u_name,h.jg_note")
      << kLines
      << QStringLiteral("join jxc_ckxx w on w.ck_sn=h.ck_sn join jxc_user u on u.u_sn=h.u_sn "
                        "join jxc_dept e on e.de_sn=h.de_sn where b.g_sn=");
    s.bind(gSn) << QStringLiteral(" and b.jg_cb=");
    s.bind(cost);
    s.period(kDate, c.from, c.to).binding(QStringLiteral("w")).only(QStringLiteral("h.u_sn"), c.handler);
    s << QStringLiteral(" order by b.g_sn,b.gl_djh,b.id");
    return s;
}

// The scrap list is the same statement with one more condition, so both views share their columns.
// Lines whose scrapped quantity is zero or null are left out of it.
SqlText CpjgcxLogic::processedLines(const CpjgcxCriteria &c, bool scrapOnly)
{
    ListStatement s;
    s << QStringLiteral("select b.id,b.gl_djh,b.g_sn,b.jg_sl,b.jg_bfsl,b.jg_cb,b.jg_zcb,b.jg_ddh,b.pl_flag,"
                        "h.jg_scrq,h.ck_sn,h.jg_note,h.jg_checker,h.jg_chkrq,w.ck_name,u.u_name,"
                        "'生产增加' as dnote,d.g_name,d.dw_name,d.gg_name,d.color_name,e.de_name")
      << kLines
      << QStringLiteral("join jxc_ckxx w on w.ck_sn=h.ck_sn join jxc_user u on u.u_sn=h.u_sn "
                        "join jxc_goods d on d.g_sn=b.g_sn join jxc_dept e on e.de_sn=h.de_sn where 1=1 ");
    s.period(kDate, c.from, c.to).binding(QStringLiteral("w")).only(QStringLiteral("h.u_sn"), c.handler);
    s.keyword(c.key, goodsKeyColumns(QStringLiteral("d")));
    if (scrapOnly)
        s << QStringLiteral(" and b.jg_bfsl>0");
    s << QStringLiteral(" order by b.gl_djh desc,b.g_sn");
    return s;
}

// Joins no order header and so tests neither status nor period; the number comes from a list that
// holds audited orders only. Warehouse and stock are those of the material line itself, p.ck_sn,
// which the header's warehouse need not equal.
SqlText CpjgcxLogic::orderMaterials(const QString &djh)
{
    ListStatement s;
    s << QStringLiteral("select p.id,p.gl_djh,p.g_sn,p.pl_gsn,p.pl_sl,p.pl_dj,p.pl_zsl,p.pl_zcb,p.pl_note,p.ck_sn,"
                        "g.g_name,g.dw_name,g.gg_name,g.color_name,w.ck_name,k.kc_sl "
                        "from jxc_scjgdpl p join jxc_goods g on g.g_sn=p.pl_gsn join jxc_ckxx w on w.ck_sn=p.ck_sn "
                        "join jxc_kcsp k on k.g_sn=p.pl_gsn and k.ck_sn=p.ck_sn where p.gl_djh=");
    s.bind(djh).binding(QStringLiteral("w")) << QStringLiteral(" order by p.pl_gsn,p.id");
    return s;
}

// One row per material, price and order warehouse. Here the warehouse is the header's, h.ck_sn,
// and the stock is looked up for that same pair of material and warehouse. The cost is price times
// total quantity: at a price of 2.5, lines of 4 and 6 give 25.
SqlText CpjgcxLogic::materials(const CpjgcxCriteria &c)
{
    ListStatement s;
    s << QStringLiteral("select g.g_name,g.dw_name,g.gg_name,g.color_name,g.g_sccs,g.g_bz,k.kc_sl,a.pl_gsn,a.pl_dj,"
                        "a.plsl,a.zsl,round(a.pl_dj*a.zsl,6) as zcb,a.ck_sn from (select p.pl_gsn,p.pl_dj,h.ck_sn,")
      << sum(QStringLiteral("p.pl_sl"), QStringLiteral("plsl")) << QStringLiteral(",")
      << sum(QStringLiteral("p.pl_zsl"), QStringLiteral("zsl")) << kMaterialLines
      << QStringLiteral("join jxc_ckxx w on w.ck_sn=h.ck_sn where 1=1 ");
    // No column of w is selected; the warehouse table is joined because binding() is given its
    // alias.
    s.period(kDate, c.from, c.to).binding(QStringLiteral("w"));
    s << QStringLiteral(" group by p.pl_gsn,p.pl_dj,h.ck_sn) a join jxc_goods g on g.g_sn=a.pl_gsn "
                        "join jxc_kcsp k on k.g_sn=a.pl_gsn and k.ck_sn=a.ck_sn where 1=1 ");
    s.keyword(c.key, goodsKeyColumns(QStringLiteral("g")));
    s << QStringLiteral(" order by a.pl_gsn,a.pl_dj,a.ck_sn");
    return s;
}

// The three conditions mirror the grouping of materials(), including the use of h.ck_sn instead of
// the line's own warehouse. gp is the product made from the material, not the material.
SqlText CpjgcxLogic::materialLines(const CpjgcxCriteria &c, const QString &material, double cost,
                                   const QString &warehouse)
{
    ListStatement s;
    s << QStringLiteral("select p.id,p.gl_djh,p.g_sn,gp.g_name,p.pl_sl,p.pl_dj,p.pl_zsl,p.pl_zcb,p.pl_note,"
                        "h.jg_scrq,h.jg_note,h.a_name,w.ck_name,u.u_name,e.de_name,'配料消耗' as dnote")
      << kMaterialLines
      << QStringLiteral("join jxc_goods gp on gp.g_sn=p.g_sn join jxc_ckxx w on w.ck_sn=h.ck_sn "
                        "join jxc_user u on u.u_sn=h.u_sn join jxc_dept e on e.de_sn=h.de_sn where p.pl_gsn=");
    s.bind(material) << QStringLiteral(" and p.pl_dj=");
    s.bind(cost) << QStringLiteral(" and h.ck_sn=");
    s.bind(warehouse).period(kDate, c.from, c.to).binding(QStringLiteral("w"));
    s << QStringLiteral(" order by gp.g_name,p.id");
    return s;
}

// Ungrouped counterpart of materials(). It shows the warehouse of the material line, p.ck_sn, and
// the keyword searches the material's goods record, not the product's.
SqlText CpjgcxLogic::materialDetail(const CpjgcxCriteria &c)
{
    ListStatement s;
    s << QStringLiteral("select p.id,p.gl_djh,p.g_sn,p.pl_gsn,g.g_name,p.pl_sl,p.pl_dj,p.pl_zsl,p.pl_zcb,p.pl_note,"
                        "h.jg_scrq,h.jg_note,h.a_name,w.ck_name,u.u_name,e.de_name,'配料消耗' as dnote")
      << kMaterialLines
      << QStringLiteral("join jxc_goods g on g.g_sn=p.pl_gsn join jxc_ckxx w on w.ck_sn=p.ck_sn "
                        "join jxc_user u on u.u_sn=h.u_sn join jxc_dept e on e.de_sn=h.de_sn where 1=1 ");
    s.period(kDate, c.from, c.to).binding(QStringLiteral("w")).keyword(c.key, goodsKeyColumns(QStringLiteral("g")));
    s << QStringLiteral(" order by p.g_sn,p.gl_djh,p.id");
    return s;
}

SqlText CpjgcxLogic::production(const CpjgcxCriteria &c)
{
    // One grouped pass over every audited line: the period's sums per
    // department and product, and beside them the product's total over all
    // time and all departments as a sum over its groups, not a sum per row.
    const QString inPeriod = QStringLiteral("case when h.jg_scrq>=? and h.jg_scrq<=? then %1 else 0 end");
    // The end bound carries 23:59:59 so that the last day counts in full; a bare date would
    // compare as its midnight and lose that day's later orders.
    const QVariantList period{c.from.toString(QStringLiteral("yyyy-MM-dd")),
                              c.to.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59")};
    ListStatement s;
    s << QStringLiteral("select e.de_name,a.de_sn,a.g_sn,g.g_name,g.gg_name,g.dw_name,a.zsl,a.zcb,a.bfsl,a.ljsl "
                        "from (select h.de_sn,b.g_sn,");
    // Every use of inPeriod holds two placeholders, so the period is passed anew with each of the
    // four pieces.
    s.add(sum(inPeriod.arg(QStringLiteral("b.jg_sl")), QStringLiteral("zsl")) + QStringLiteral(","), period);
    s.add(sum(inPeriod.arg(QStringLiteral("b.jg_zcb")), QStringLiteral("zcb")) + QStringLiteral(","), period);
    s.add(sum(inPeriod.arg(QStringLiteral("b.jg_bfsl")), QStringLiteral("bfsl")) + QStringLiteral(","), period);
    // Counts the group's lines inside the period. As no condition limits the rows to the period,
    // groups with lines only outside it are still formed, and a.n>0 drops them. Testing the count
    // instead of the quantity keeps a group whose quantities add up to zero.
    s.add(QStringLiteral("sum(%1) as n,").arg(inPeriod.arg(QStringLiteral("1"))), period);
    // The inner sum is per department and product, the outer one adds those groups per product. If
    // one department made 10 and another 5, both rows show 15, lines outside the period included.
    s << QStringLiteral("round(sum(sum(b.jg_sl)) over (partition by b.g_sn),6) as ljsl") << kLines
      << QStringLiteral(" group by h.de_sn,b.g_sn) a join jxc_dept e on e.de_sn=a.de_sn "
                        "join jxc_goods g on g.g_sn=a.g_sn where a.n>0 ");
    // The department is filtered outside the subselect on purpose: inside, the other departments'
    // groups would be gone before the product total is formed.
    s.only(QStringLiteral("a.de_sn"), c.department);
    s << QStringLiteral(" order by e.de_name,a.de_sn,a.g_sn");
    return s;
}

// Sums per department and product whatever the unit cost, so one row can cover lines made at
// different costs. With no all-time total needed, the period is filtered before grouping.
SqlText CpjgcxLogic::departmentProducts(const CpjgcxCriteria &c)
{
    ListStatement s;
    s << QStringLiteral("select e.de_name,a.de_sn,a.g_sn,g.g_name,g.gg_name,g.dw_name,g.color_name,a.zsl,a.zcb,a.bfsl "
                        "from (select h.de_sn,b.g_sn,")
      << sum(QStringLiteral("b.jg_sl"), QStringLiteral("zsl")) << QStringLiteral(",")
      << sum(QStringLiteral("b.jg_zcb"), QStringLiteral("zcb")) << QStringLiteral(",")
      << sum(QStringLiteral("b.jg_bfsl"), QStringLiteral("bfsl")) << kLines << QStringLiteral(" where 1=1 ");
    s.period(kDate, c.from, c.to).only(QStringLiteral("h.de_sn"), c.department);
    s << QStringLiteral(" group by h.de_sn,b.g_sn) a join jxc_dept e on e.de_sn=a.de_sn "
                        "join jxc_goods g on g.g_sn=a.g_sn order by a.de_sn,a.g_sn");
    return s;
}

// Details of one departmentProducts() row. It matches department and product but not cost, since
// that summary does not split by cost. The highest line ids come first.
SqlText CpjgcxLogic::departmentProductLines(const CpjgcxCriteria &c, const QString &deSn, const QString &gSn)
{
    ListStatement s;
    s << QStringLiteral("select b.id,b.gl_djh,b.g_sn,b.jg_sl,b.jg_bfsl,b.jg_cb,b.jg_zcb,b.jg_rgf,b.jg_zrgf,b.jg_ddh,"
                        "b.a_name,h.jg_scrq,h.jg_note,w.ck_name,u.u_name")
      << kLines
      << QStringLiteral("join jxc_ckxx w on w.ck_sn=h.ck_sn join jxc_user u on u.u_sn=h.u_sn where h.de_sn=");
    s.bind(deSn) << QStringLiteral(" and b.g_sn=");
    s.bind(gSn).period(kDate, c.from, c.to).binding(QStringLiteral("w"));
    s << QStringLiteral(" order by b.id desc");
    return s;
}

// Adds up the stored line costs, pl_zcb, in place of multiplying a price, because a group can mix
// lines with different prices.
SqlText CpjgcxLogic::departmentMaterials(const CpjgcxCriteria &c)
{
    ListStatement s;
    s << QStringLiteral("select e.de_name,a.de_sn,a.pl_gsn,g.g_name,g.gg_name,g.dw_name,a.zsl,a.zcb "
                        "from (select h.de_sn,p.pl_gsn,")
      << sum(QStringLiteral("p.pl_zsl"), QStringLiteral("zsl")) << QStringLiteral(",")
      << sum(QStringLiteral("p.pl_zcb"), QStringLiteral("zcb")) << kMaterialLines << QStringLiteral(" where 1=1 ");
    s.period(kDate, c.from, c.to).only(QStringLiteral("h.de_sn"), c.department);
    s << QStringLiteral(" group by h.de_sn,p.pl_gsn) a join jxc_dept e on e.de_sn=a.de_sn "
                        "join jxc_goods g on g.g_sn=a.pl_gsn order by a.de_sn,a.pl_gsn");
    return s;
}

// Department and material identify the summary row; gp names the product each line was used for.
SqlText CpjgcxLogic::departmentMaterialLines(const CpjgcxCriteria &c, const QString &deSn, const QString &material)
{
    ListStatement s;
    s << QStringLiteral("select p.id,p.gl_djh,h.jg_scrq,p.g_sn,gp.g_name,gp.gg_name,gp.dw_name,p.pl_zsl,p.pl_zcb,"
                        "w.ck_name,u.u_name,h.a_name,h.jg_note")
      << kMaterialLines
      << QStringLiteral("join jxc_goods gp on gp.g_sn=p.g_sn join jxc_ckxx w on w.ck_sn=h.ck_sn "
                        "join jxc_user u on u.u_sn=h.u_sn where h.de_sn=");
    s.bind(deSn) << QStringLiteral(" and p.pl_gsn=");
    s.bind(material).period(kDate, c.from, c.to).binding(QStringLiteral("w"));
    s << QStringLiteral(" order by p.g_sn desc,p.id");
    return s;
}

// Leaves out lines whose piece rate jg_rgf is zero or missing; coalesce makes null count as zero.
SqlText CpjgcxLogic::wageLines(const CpjgcxCriteria &c)
{
    ListStatement s;
    s << QStringLiteral("select b.id,b.gl_djh,b.g_sn,b.jg_sl,b.jg_rgf,b.jg_zrgf,b.jg_cb,b.jg_zcb,b.jg_bfsl,b.jg_ddh,"
                        "h.jg_scrq,h.a_name,g.g_name,g.gg_name,u.u_name,e.de_sn,e.de_name")
      << kLines
      << QStringLiteral("join jxc_goods g on g.g_sn=b.g_sn join jxc_user u on u.u_sn=h.u_sn "
                        "join jxc_dept e on e.de_sn=h.de_sn where coalesce(b.jg_rgf,0)<>0 ");
    s.period(kDate, c.from, c.to).only(QStringLiteral("h.de_sn"), c.department);
    s << QStringLiteral(" order by e.de_sn,h.jg_scrq,b.gl_djh,b.id");
    return s;
}

// Uses the same rate condition as wageLines(), so the totals add up from the lines listed there.
// The column zcb holds the sum of wages, jg_zrgf, here, not the production cost it stands for in
// the other summaries.
SqlText CpjgcxLogic::wageSummary(const CpjgcxCriteria &c)
{
    ListStatement s;
    s << QStringLiteral("select a.de_sn,e.de_name,a.g_sn,g.g_name,g.dw_name,a.zsl,a.zcb from (select h.de_sn,b.g_sn,")
      << sum(QStringLiteral("b.jg_sl"), QStringLiteral("zsl")) << QStringLiteral(",")
      << sum(QStringLiteral("b.jg_zrgf"), QStringLiteral("zcb")) << kLines
      << QStringLiteral(" where coalesce(b.jg_rgf,0)<>0 ");
    s.period(kDate, c.from, c.to).only(QStringLiteral("h.de_sn"), c.department);
    s << QStringLiteral(" group by h.de_sn,b.g_sn) a join jxc_dept e on e.de_sn=a.de_sn "
                        "join jxc_goods g on g.g_sn=a.g_sn order by a.de_sn,a.g_sn");
    return s;
}

// False means there is nothing to reload. A call from the wrong list is answered with a message,
// an empty order number silently.
bool CpjgcxLogic::cancelAudit(bool documentList, const QString &djh)
{
    if (!documentList) {
        prompt().information(kCancelOutsideText, kTitleSystem, PromptIcon::Information);
        return false;
    }
    if (djh.isEmpty())
        return false;
    // cancelAuditCpjg reports through this shared context field. It is cleared before the call so
    // that an old "ok" cannot pass for success, and afterwards so that the result does not linger
    // for the next reader.
    ctx().gUnChkResult.clear();
    cancelAuditCpjg(djh);
    const bool done = ctx().gUnChkResult == QLatin1String("ok");
    ctx().gUnChkResult.clear();
    return done;
}

// Checks only that the document list is open, with a message if not; finding a usable line is left
// to the caller.
bool CpjgcxLogic::mayScrap(bool documentList)
{
    if (!documentList) {
        prompt().information(kScrapOutsideText, kTitleSystem, PromptIcon::Information);
        return false;
    }
    return true;
}

// Picks the order's print template by whether cost prices may be shown; tab 1's preview asks for
// it.
QString CpjgcxLogic::orderTemplate(bool showCost)
{
    return showCost ? QStringLiteral("cpjgd.fr3") : QStringLiteral("cpjgd2.fr3");
}

} // namespace jxc::production
