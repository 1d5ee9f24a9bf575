/*
 * Builds the SQL of the plan query's lists, loads the plan preview and cancels a plan's audit. The
 * list statements share plans(), which limits rows to audited plans, and most add the period,
 * department and keyword filters through ListStatement. Text and values grow together there, so
 * the order of the calls is the order of the placeholders. Table aliases are a contract between
 * the pieces: h is the plan, e its department, u its handler, and the keyword columns refer to
 * aliases the statement must have joined.
 */
#include "production/plancxlogic.h"

#include "core/db/transaction.h"
#include "core/db/db.h"
#include "core/base/prompt.h"
#include "production/liststatement.h"
#include "report/printdata.h"
#include "report/reportdataset.h"
#include "report/reportmodel.h"

namespace jxc::production {

namespace {

// Audited plans (h) of the rows of `alias`, with department and handler.
QString plans(const QString &alias)
{
    // These are inner joins: a row also drops out when its plan's department or handler has no
    // record. The spaces at both ends let the text be placed directly between other pieces.
    return QStringLiteral(" join jxc_plan h on h.gl_djh=%1.gl_djh and h.jg_status=1 "
                          "join jxc_dept e on e.de_sn=h.de_sn join jxc_user u on u.u_sn=h.u_sn ")
        .arg(alias);
}

const QString kDate = QStringLiteral("h.jg_rq");

using Columns = QList<QPair<QString, StoredAs>>;

// Uses alias h, so it fits only statements that include plans().
Columns planNumbers()
{
    return {{QStringLiteral("h.gl_djh"), StoredAs::Plain}, {QStringLiteral("h.jg_ddh"), StoredAs::SqlSafeValue}};
}

// The plan and order numbers and the code, name and search code of goods `g`.
Columns planAndGoods(const QString &g) { return planNumbers() + goodsKeyColumns(g, false); }

// Needs jxc_goodsclass joined as gc at the place where the filter is added.
Columns goodsClass()
{
    return {{QStringLiteral("gc.gc_sn"), StoredAs::Plain}, {QStringLiteral("gc.gc_name"), StoredAs::SqlSafeValue}};
}

// Columns of the material row p. The text has no comma at its end, so the piece that follows must
// begin with one.
const QString kMaterialColumns =
    QStringLiteral("p.id,p.gl_djh,p.g_sn,p.pl_gsn,p.pl_sl,p.pl_dj,p.pl_cb,p.pl_zsl,p.pl_jgzsl,p.pl_zcb,p.pl_note,p.ck_sn");

} // namespace

SqlText PlanCxLogic::planLines(const PlanCxCriteria &c)
{
    ListStatement s;
    // sysl is the planned less the processed quantity: 10 planned and 4 processed leave 6, and 12
    // processed would give -2. The closing "where 1=1" lets each filter start with "and", whether
    // or not the others add anything.
    s << QStringLiteral("select b.id,b.gl_djh,b.g_sn,b.jg_sl,b.jg_scsl,b.jg_cb,b.jg_zcb,b.a_name,h.jg_rq,h.jg_jhrq,"
                        "h.de_sn,h.jg_note,h.jg_ddh,u.u_name,e.de_name,g.g_name,g.dw_name,g.gg_name,g.color_name,"
                        "round(b.jg_sl-b.jg_scsl,6) as sysl from jxc_planlb b")
      << plans(QStringLiteral("b")) << QStringLiteral("join jxc_goods g on g.g_sn=b.g_sn where 1=1 ");
    s.period(kDate, c.from, c.to).only(QStringLiteral("h.de_sn"), c.department).keyword(c.key, planAndGoods(QStringLiteral("g")));
    s << QStringLiteral(" order by b.gl_djh desc,b.g_sn");
    return s;
}

SqlText PlanCxLogic::planLineMaterials(const QString &djh, const QString &gSn)
{
    ListStatement s;
    // g_kc is the stock in the warehouse named on the material line, not the goods' overall stock.
    // The inner join on jxc_kcsp leaves out a material that has no stock row in that warehouse.
    s << QStringLiteral("select ") << kMaterialColumns
      << QStringLiteral(",g.g_name,g.dw_name,g.gg_name,g.color_name,g.g_bz,w.ck_name,k.kc_sl as g_kc,"
                        "round(p.pl_zsl-p.pl_jgzsl,6) as sysl from jxc_planpl p "
                        "join jxc_goods g on g.g_sn=p.pl_gsn join jxc_ckxx w on w.ck_sn=p.ck_sn "
                        "join jxc_kcsp k on k.g_sn=p.pl_gsn and k.ck_sn=p.ck_sn where p.gl_djh=");
    s.bind(djh) << QStringLiteral(" and p.g_sn=");
    s.bind(gSn) << QStringLiteral(" order by p.id");
    return s;
}

SqlText PlanCxLogic::products(const PlanCxCriteria &c)
{
    ListStatement s;
    // The inner select adds up the lines per product and the outer one fetches the goods data, so
    // those columns stay out of the grouping. Lines of 10 planned with 4 processed and 5 planned
    // with 0 processed give 15, 4 and 11 outstanding. Goods are joined inside as d only for the
    // keyword.
    s << QStringLiteral("select g.g_sn,g.g_name,g.dw_name,g.gg_name,g.color_name,g.g_sccs,g.g_kc,a.jgsl,a.jhsl,a.wjsl "
                        "from (select b.g_sn,round(sum(b.jg_sl),6) as jgsl,round(sum(b.jg_scsl),6) as jhsl,"
                        "round(sum(b.jg_sl-b.jg_scsl),6) as wjsl from jxc_planlb b")
      << plans(QStringLiteral("b")) << QStringLiteral("join jxc_goods d on d.g_sn=b.g_sn where 1=1 ");
    // The filters act before the grouping, so the sums cover only the matching plan lines.
    s.period(kDate, c.from, c.to).only(QStringLiteral("h.de_sn"), c.department).keyword(c.key, planAndGoods(QStringLiteral("d")));
    s << QStringLiteral(" group by b.g_sn) a join jxc_goods g on g.g_sn=a.g_sn order by g.g_sn");
    return s;
}

SqlText PlanCxLogic::productMaterials(const PlanCxCriteria &c, const QString &gSn)
{
    ListStatement s;
    s << QStringLiteral("select ") << kMaterialColumns
      << QStringLiteral(",h.jg_rq,h.jg_note,h.jg_jhrq,h.jg_ddh,e.de_name,u.u_name,g.g_name,k.kc_sl as g_kc,"
                        "round(p.pl_zsl-p.pl_jgzsl,6) as wjsl from jxc_planpl p")
      << plans(QStringLiteral("p"))
      << QStringLiteral("join jxc_goods g on g.g_sn=p.pl_gsn join jxc_kcsp k on k.g_sn=p.pl_gsn and k.ck_sn=p.ck_sn "
                        "where p.g_sn=");
    // The product condition opens the where clause, so its value is bound first and the filters
    // can follow with "and". The keyword is matched against plan and order numbers only.
    s.bind(gSn).period(kDate, c.from, c.to).only(QStringLiteral("h.de_sn"), c.department).keyword(c.key, planNumbers());
    s << QStringLiteral(" order by p.id");
    return s;
}

SqlText PlanCxLogic::materials(const PlanCxCriteria &c)
{
    ListStatement s;
    // True when the keyword is meant for numbers and products and is not blank. The extra goods
    // join is added only then.
    const bool byNumbers = !c.byClass && !c.key.trimmed().isEmpty();
    // zcb is worked out from quantity and price, not taken from pl_zcb: 20 at 1.5 and 10 at 2 give
    // 50. Unlike the lower lists of tab 1, g_kc here is the stock kept on the goods record.
    s << QStringLiteral("select a.pl_gsn,g.g_name,g.dw_name,g.gg_name,g.color_name,g.g_sccs,g.g_bz,g.g_kc,gc.gc_name,"
                        "a.plsl,a.zsl,a.jhsl,a.zcb,a.wjsl from (select p.pl_gsn,round(sum(p.pl_sl),6) as plsl,"
                        "round(sum(p.pl_zsl),6) as zsl,round(sum(p.pl_jgzsl),6) as jhsl,"
                        "round(sum(p.pl_zsl*p.pl_dj),6) as zcb,round(sum(p.pl_zsl-p.pl_jgzsl),6) as wjsl "
                        "from jxc_planpl p")
      << plans(QStringLiteral("p"))
      << (byNumbers ? QStringLiteral("join jxc_goods d on d.g_sn=p.g_sn ") : QString()) << QStringLiteral(" where 1=1 ");
    s.period(kDate, c.from, c.to).only(QStringLiteral("h.de_sn"), c.department);
    // "单号或配料信息": plan and order numbers and the product the material
    // line belongs to; "配料类型": the material's class.
    if (byNumbers)
        s.keyword(c.key, planAndGoods(QStringLiteral("d")));
    // The class is joined outside the grouping, so its filter must come after this text. It picks
    // whole materials and leaves their sums alone, while the number filter above narrows what is
    // summed.
    s << QStringLiteral(" group by p.pl_gsn) a join jxc_goods g on g.g_sn=a.pl_gsn "
                        "join jxc_goodsclass gc on gc.gc_sn=g.gc_sn where 1=1 ");
    if (c.byClass)
        s.keyword(c.key, goodsClass());
    s << QStringLiteral(" order by a.pl_gsn");
    return s;
}

SqlText PlanCxLogic::materialLines(const PlanCxCriteria &c)
{
    ListStatement s;
    // g is the material and gp, shown as gname, the product it goes into.
    s << QStringLiteral("select ") << kMaterialColumns
      << QStringLiteral(",h.jg_rq,h.jg_jhrq,h.jg_note,h.a_name,h.jg_ddh,g.g_name,e.de_name,u.u_name,gp.g_name as gname,"
                        "gc.gc_name,w.ck_name,round(p.pl_zsl-p.pl_jgzsl,6) as wjsl from jxc_planpl p")
      << plans(QStringLiteral("p"))
      << QStringLiteral("join jxc_goods g on g.g_sn=p.pl_gsn join jxc_goodsclass gc on gc.gc_sn=g.gc_sn "
                        "join jxc_goods gp on gp.g_sn=p.g_sn join jxc_ckxx w on w.ck_sn=p.ck_sn where 1=1 ");
    s.period(kDate, c.from, c.to).only(QStringLiteral("h.de_sn"), c.department);
    // One keyword covers plan and order numbers, the material itself and its class, so byClass has
    // no effect on this list.
    s.keyword(c.key, planAndGoods(QStringLiteral("g")) + goodsClass());
    s << QStringLiteral(" order by p.gl_djh desc,p.g_sn,p.id");
    return s;
}

bool PlanCxLogic::isShort(double stock, double outstanding)
{
    // The comparison is strict: a stock of 4.5 against 5 outstanding is short, 5 against 5 is not.
    return storedNumber(stock) < storedNumber(outstanding);
}

SqlText PlanCxLogic::previewLines(const QString &djh)
{
    SqlText s;
    s.binds << djh;
    // Each material line gives one row that repeats its product's columns, so a product with three
    // materials appears three times and jg_sl must not be summed over the rows. The warehouse is a
    // left join, so a material line without a known warehouse is still printed.
    s.sql = QStringLiteral("select b.id,b.gl_djh,b.g_sn,b.jg_sl,b.jg_scsl,b.jg_cb,b.jg_zcb,b.a_name,"
                           "g.g_name,g.dw_name,g.gg_name,p.g_sn as gsn,p.pl_gsn,p.pl_sl,p.pl_dj,p.pl_cb,p.pl_zsl,"
                           "p.pl_zcb,p.pl_note,m.g_name as gname,m.dw_name as dwname,m.gg_name as ggnme,"
                           "w.ck_name from jxc_planlb b join jxc_goods g on g.g_sn=b.g_sn "
                           "join jxc_planpl p on p.gl_djh=b.gl_djh and p.g_sn=b.g_sn "
                           "join jxc_goods m on m.g_sn=p.pl_gsn left join jxc_ckxx w on w.ck_sn=p.ck_sn "
                           "where b.gl_djh=? order by b.id,p.id");
    return s;
}

bool PlanCxLogic::loadPreview(report::Report &report, const QString &djh)
{
    // The template is loaded before anything is read, so a missing one ends here without touching
    // the database.
    if (!report.load(report::reportTemplatePath(QStringLiteral("plan.fr3"))))
        return false;
    // The lines and the header's figures read one state of the books.
    const ReadSnapshot snapshot;
    // The snapshot object lives until the function returns, so it also covers the reads made for
    // the print variables below.
    const SqlText lines = previewLines(djh);
    report.setDataset(report::kDocumentDataset, report::ReportDataset::fromSql(lines.sql, lines.binds));
    report::setPrintVariables(report, djh, QStringLiteral("plan"));
    return true;
}

bool PlanCxLogic::cancelAudit(bool documentList, const QString &djh)
{
    // No plan is selected, so this ends without a message. The test comes before the view test,
    // which is why the caller passes a non-empty text from the summary.
    if (djh.isEmpty())
        return false;
    if (!documentList) {
        prompt().information(kCancelOutsideText, kTitleSystem, PromptIcon::Information);
        return false;
    }
    if (!prompt().question(kCancelConfirmText, kTitleQuestion, PromptIcon::Information))
        return false;
    // Only the header's audit fields are reset; the processed quantities sit on the lines and are
    // not touched. The result is true once the statement has run, whether or not a row matched.
    db::execSql(QStringLiteral("update jxc_plan set jg_status=0,jg_checker='',jg_chkrq='' where gl_djh=?"), {djh});
    return true;
}

} // namespace jxc::production
