/*
 * Holds, as plain tables, the columns that the processing queries and the plan queries show, and
 * the names of their report templates. Both classes work the same way: a list enumerator goes in,
 * and columns() or templateName() answers from a switch, with no state and no database access. The
 * tables have the form that QueryTab::showColumns reads, so their order is the order on screen and
 * their field names must match those of the rows shown. A list needs its case in columns(), and
 * one in templateName() if it has a template.
 */
#include "production/cpjgcxlogic.h"
#include "production/plancxlogic.h"

namespace jxc::production {

namespace {

using K = QueryColumn::Kind;

// Builds a column that stays at two decimals whatever display format the quantity parameters set,
// and that is always summed. The braces follow the member order of QueryColumn, cost before sum,
// while amountColumn takes its flags the other way round, sum before cost.
QueryColumn fixed2(const QString &field, const QString &caption, bool cost = false)
{
    return {field, caption, K::Fixed2, cost, true};
}

} // namespace

// The place in the table matters beyond looks: showColumns gives the first column the row count as
// its footer, so a sum flag there would have no effect. Columns from amountColumn are cost columns
// by default and disappear when costs are not shown.
QueryColumns CpjgcxLogic::columns(CpjgcxList list)
{
    switch (list) {
    case CpjgcxList::Products:
        // The false on jg_cb switches off the footer sum, not the cost flag. A unit cost has no
        // meaningful total: 10 pieces at 5.00 and 20 at 6.00 cost 170.00, which the zcb footer
        // adds up, while 11.00 under jg_cb would mislead.
        return {textColumn("g_sn", "产品编号"), textColumn("g_name", "产品名称"), quantityColumn("kcsl", "库存数量"),
                quantityColumn("jgsl", "生产数量"), amountColumn("jg_cb", "生产成本", false),
                amountColumn("zcb", "生产总成本"), textColumn("dw_name", "单位"), textColumn("gg_name", "规格型号"),
                textColumn("g_sccs", "生产厂商")};
    case CpjgcxList::ProductLines:
        return {textColumn("jg_scrq", "日期"), textColumn("gl_djh", "单据号"), textColumn("g_sn", "产品编号"),
                textColumn("de_name", "生产部门"), quantityColumn("jg_sl", "生产数量"),
                amountColumn("jg_cb", "生产成本", false), amountColumn("jg_zcb", "生产总成本"),
                textColumn("ck_name", "入库仓库"), textColumn("jg_checker", "审核人"), textColumn("jg_chkrq", "审核日期"),
                textColumn("u_name", "经办人"), textColumn("jg_note", "备注")};
    case CpjgcxList::ProcessedLines:
    case CpjgcxList::ScrapLines:
        // Two lists share this table, and below they share a template name too. A column changed
        // here changes in both, so a difference between them needs separate cases.
        return {textColumn("jg_scrq", "开单日期"), textColumn("gl_djh", "单据号"), textColumn("g_sn", "产品编号"),
                textColumn("g_name", "产品名称"), textColumn("de_name", "生产部门"), quantityColumn("jg_sl", "生产数量"),
                quantityColumn("jg_bfsl", "报废数量"), amountColumn("jg_cb", "生产成本", false),
                amountColumn("jg_zcb", "生产总成本"), textColumn("ck_name", "入库仓库"), textColumn("jg_ddh", "订单号"),
                textColumn("u_name", "经办人"), textColumn("jg_checker", "审核人"), textColumn("jg_chkrq", "审核日期"),
                textColumn("jg_note", "备注")};
    case CpjgcxList::OrderMaterials:
        // pl_sl goes without a sum because it is captioned as the plain quantity beside the total
        // pl_zsl; the footer adds up pl_zsl and pl_zcb instead.
        return {textColumn("pl_gsn", "配料编号"), textColumn("g_name", "配料名称"), textColumn("ck_name", "所在仓库"),
                amountColumn("pl_dj", "配料成本", false), quantityColumn("pl_sl", "配料数量", false),
                quantityColumn("pl_zsl", "总数量"), amountColumn("pl_zcb", "总成本"), quantityColumn("kc_sl", "当前库存"),
                textColumn("dw_name", "单位"), textColumn("gg_name", "规格型号")};
    case CpjgcxList::Materials:
        // The name comes first here, so the row count stands under g_name and not under the number
        // pl_gsn. The totals are named zsl and zcb, unlike pl_zsl and pl_zcb in the line lists,
        // and the names are not interchangeable.
        return {textColumn("g_name", "配料名称"), textColumn("dw_name", "单位"), textColumn("gg_name", "规格型号"),
                quantityColumn("kc_sl", "当前库存"), textColumn("pl_gsn", "配料编号"),
                amountColumn("pl_dj", "配料成本", false), quantityColumn("zsl", "配料总数"),
                amountColumn("zcb", "成本合计")};
    case CpjgcxList::MaterialLines:
        // Here g_name is captioned as the name of the product the material belongs to; in
        // MaterialDetail the same field name is captioned as the material's name. The caption
        // therefore has to come from the list, not from the field.
        return {textColumn("jg_scrq", "开单日期"), textColumn("gl_djh", "单据号"), textColumn("g_sn", "所属产品"),
                textColumn("g_name", "所属产品名称"), textColumn("de_name", "生产部门"), textColumn("dnote", "说明"),
                quantityColumn("pl_sl", "配料数", false), quantityColumn("pl_zsl", "配料总数"),
                amountColumn("pl_dj", "配料成本", false), amountColumn("pl_zcb", "配料总成本"),
                textColumn("ck_name", "出库仓库"), textColumn("u_name", "经办人"), textColumn("a_name", "操作员"),
                textColumn("pl_note", "备注")};
    case CpjgcxList::MaterialDetail:
        return {textColumn("jg_scrq", "开单日期"), textColumn("gl_djh", "单据号"), textColumn("g_sn", "所属产品"),
                textColumn("pl_gsn", "配料编号"), textColumn("g_name", "配料名称"), textColumn("de_name", "生产部门"),
                textColumn("dnote", "说明"), quantityColumn("pl_sl", "配料数量", false),
                amountColumn("pl_dj", "配料成本", false), quantityColumn("pl_zsl", "配料总数"),
                amountColumn("pl_zcb", "配料总成本"), textColumn("ck_name", "出库仓库"), textColumn("u_name", "经办人"),
                textColumn("a_name", "操作员"), textColumn("pl_note", "备注")};
    case CpjgcxList::Production:
        // The quantities here use fixed2, while the department lists below show zsl and bfsl in
        // the quantity format. The format therefore belongs to the list and has to be set again
        // when a grid changes from one to the other.
        return {textColumn("de_name", "部门名称"), textColumn("g_sn", "商品编号"), textColumn("g_name", "商品名称"),
                textColumn("gg_name", "规格型号"), textColumn("dw_name", "单位"), fixed2("zsl", "发生数"),
                amountColumn("zcb", "发生成本"), fixed2("bfsl", "报废数量"), fixed2("ljsl", "累计数量")};
    case CpjgcxList::DepartmentProducts:
        return {textColumn("de_name", "部门名称"), textColumn("g_sn", "产品编号"), textColumn("g_name", "产品名称"),
                textColumn("gg_name", "规格型号"), textColumn("dw_name", "单位"), quantityColumn("zsl", "生产总量"),
                quantityColumn("bfsl", "报废数量"), amountColumn("zcb", "生产成本")};
    case CpjgcxList::DepartmentProductLines:
        return {textColumn("gl_djh", "单据号"), textColumn("jg_scrq", "生产日期"), textColumn("g_sn", "产品编号"),
                quantityColumn("jg_sl", "生产数量"), quantityColumn("jg_bfsl", "报废数量"), amountColumn("jg_zcb", "成本"),
                textColumn("ck_name", "仓库名称"), textColumn("u_name", "经办人"), textColumn("a_name", "操作员"),
                textColumn("jg_note", "备注")};
    case CpjgcxList::DepartmentMaterials:
        return {textColumn("de_name", "部门名称"), textColumn("pl_gsn", "材料编号"), textColumn("g_name", "材料名称"),
                textColumn("gg_name", "规格型号"), textColumn("dw_name", "单位"), quantityColumn("zsl", "材料数量"),
                amountColumn("zcb", "材料总成本")};
    case CpjgcxList::DepartmentMaterialLines:
        return {textColumn("gl_djh", "单据号"), textColumn("jg_scrq", "生产日期"), textColumn("g_sn", "产品编号"),
                textColumn("g_name", "产品名称"), textColumn("gg_name", "产品规格"), textColumn("dw_name", "单位"),
                quantityColumn("pl_zsl", "材料数量"), amountColumn("pl_zcb", "材料成本"), textColumn("ck_name", "仓库名称"),
                textColumn("u_name", "经办人"), textColumn("a_name", "操作员"), textColumn("jg_note", "备注")};
    case CpjgcxList::WageLines:
        // The piece rate and the wage are built with amountColumn and so carry the cost flag: they
        // vanish with the cost columns when costs are not shown. The rate jg_rgf is a price per
        // piece and is not summed; jg_zrgf is.
        return {textColumn("gl_djh", "单据号"), textColumn("jg_scrq", "加工日期"), textColumn("g_sn", "产品编号"),
                textColumn("g_name", "产品名称"), amountColumn("jg_rgf", "计件单价", false),
                quantityColumn("jg_sl", "加工数量"), amountColumn("jg_zrgf", "计件工资"), textColumn("de_name", "部门名称"),
                textColumn("u_name", "业务员"), textColumn("a_name", "操作员")};
    case CpjgcxList::WageSummary:
        return {textColumn("g_sn", "产品编号"), textColumn("g_name", "产品名称"), quantityColumn("zsl", "总数量"),
                amountColumn("zcb", "总计件工资"), textColumn("de_name", "部门名称")};
    }
    // Reached for a value that matches no case. The empty table makes showColumns hide every
    // column of the grid. The switch has no default, so a compiler can warn about an enumerator
    // left out.
    return {};
}

// Callers must expect an empty name: ProductLines, OrderMaterials, MaterialLines,
// DepartmentProductLines and DepartmentMaterialLines fall to the default. Because of that default
// a newly added list also gets an empty name without any warning.
QString CpjgcxLogic::templateName(CpjgcxList list)
{
    switch (list) {
    case CpjgcxList::Products: return QStringLiteral("cpjghzb");
    case CpjgcxList::ProcessedLines:
    case CpjgcxList::ScrapLines: return QStringLiteral("cpjgdjb");
    case CpjgcxList::Materials: return QStringLiteral("cpjgplhzb");
    case CpjgcxList::MaterialDetail: return QStringLiteral("cpjgpldjb");
    case CpjgcxList::Production: return QStringLiteral("cpjgscb");
    case CpjgcxList::DepartmentProducts: return QStringLiteral("cpjgcpb");
    case CpjgcxList::DepartmentMaterials: return QStringLiteral("cpjgclb");
    case CpjgcxList::WageLines: return QStringLiteral("cpjggzmxb");
    case CpjgcxList::WageSummary: return QStringLiteral("cpjggzhzb");
    default: return QString();
    }
}

// These tables have text and quantity columns and no cost column, so the right to see costs makes
// no difference to them. The remaining quantities, sysl and wjsl, are fields of the rows like the
// others; nothing here computes them from planned and done.
QueryColumns PlanCxLogic::columns(PlanCxList list)
{
    switch (list) {
    case PlanCxList::PlanLines:
        return {textColumn("gl_djh", "计划单号"), textColumn("jg_ddh", "订单号"), textColumn("g_sn", "产品编号"),
                textColumn("g_name", "产品名称"), textColumn("dw_name", "单位"), quantityColumn("jg_sl", "计划数"),
                quantityColumn("jg_scsl", "已加工数"), quantityColumn("sysl", "剩余数量"),
                textColumn("jg_jhrq", "交货日期"), textColumn("jg_rq", "开单日期"), textColumn("de_name", "部门名称"),
                textColumn("u_name", "经办人"), textColumn("a_name", "操作员"), textColumn("jg_note", "备注")};
    case PlanCxList::PlanLineMaterials:
        return {textColumn("pl_gsn", "配料编号"), textColumn("g_name", "配料名称"),
                quantityColumn("pl_sl", "单位配料", false), quantityColumn("pl_zsl", "配料总数量"),
                quantityColumn("pl_jgzsl", "已加工数"), quantityColumn("sysl", "剩余数量"),
                quantityColumn("g_kc", "当前库存"), textColumn("dw_name", "单位"), textColumn("gg_name", "规格型号"),
                textColumn("ck_name", "所在仓库"), textColumn("pl_note", "备注")};
    case PlanCxList::Products:
        // jgsl is captioned as the planned quantity here, but as the produced quantity in the
        // product list of CpjgcxLogic. Likewise jhsl means produced here and delivered in the
        // Materials case below, so read these names together with their list.
        return {textColumn("g_sn", "产品编号"), textColumn("g_name", "产品名称"), quantityColumn("jgsl", "计划数"),
                quantityColumn("jhsl", "已生产"), quantityColumn("wjsl", "未生产"), textColumn("dw_name", "单位"),
                textColumn("gg_name", "规格型号"), textColumn("g_sccs", "生产厂商")};
    case PlanCxList::ProductMaterials:
        return {textColumn("pl_gsn", "配料编号"), textColumn("g_name", "配料名称"),
                quantityColumn("pl_sl", "单位数量", false), quantityColumn("pl_zsl", "配料总数"),
                quantityColumn("pl_jgzsl", "已生产"), quantityColumn("wjsl", "未生产"), quantityColumn("g_kc", "当前库存")};
    case PlanCxList::Materials:
        return {textColumn("pl_gsn", "配料编号"), textColumn("g_name", "配料名称"), textColumn("gg_name", "规格型号"),
                textColumn("gc_name", "配料类别"), textColumn("dw_name", "单位"), quantityColumn("zsl", "需求总数"),
                quantityColumn("jhsl", "已交货"), quantityColumn("wjsl", "未交货"), quantityColumn("g_kc", "当前库存"),
                textColumn("g_sccs", "生产厂商"), textColumn("g_bz", "备注")};
    case PlanCxList::MaterialLines:
        // gname is the product and g_name the material. The two names must stay distinct, because
        // a grid column is found by its field and one name could not serve both.
        return {textColumn("gl_djh", "计划单号"), textColumn("jg_ddh", "订单号"), textColumn("jg_rq", "开单日期"),
                textColumn("jg_jhrq", "交货日期"), textColumn("gname", "所属商品"), textColumn("pl_gsn", "配料编号"),
                textColumn("g_name", "配料名称"), textColumn("gc_name", "配料类型"), textColumn("ck_name", "所在仓库"),
                quantityColumn("pl_sl", "单位数量", false), quantityColumn("pl_zsl", "配料总数"),
                quantityColumn("pl_jgzsl", "已交货数"), quantityColumn("wjsl", "未交货"), textColumn("u_name", "经办人"),
                textColumn("a_name", "操作员"), textColumn("pl_note", "备注")};
    }
    return {};
}

// PlanLineMaterials and ProductMaterials have no template and give an empty name.
QString PlanCxLogic::templateName(PlanCxList list)
{
    switch (list) {
    case PlanCxList::PlanLines: return QStringLiteral("plandjb");
    case PlanCxList::Products: return QStringLiteral("planhzb");
    case PlanCxList::Materials: return QStringLiteral("planplhzb");
    case PlanCxList::MaterialLines: return QStringLiteral("planpldjb");
    default: return QString();
    }
}

} // namespace jxc::production
