/*
 * Describes the receipt and delivery statements as data: the select over the stock ledger, the
 * columns, the kind filter and the printed report. The Side given at construction picks the
 * variant in each method, so both statements share one path. listSql grows the SQL text and
 * q.binds together, and the two must stay in the same order. print combines listSql with the
 * columns the current operator may see, while keptFigures offers count and sums without reading
 * the rows when the search is broad enough.
 */
#include "accounts/shdzd.h"

#include "core/base/context.h"
#include "docframe/docsql.h"

namespace jxc::accounts {

namespace {

// A partner's kinds and a department's: sales, customer returns,
// requisitions and department returns; or purchases, purchase returns,
// production receipts and reworks.
PartnerKinds statementKinds(bool delivery)
{
    return delivery ? PartnerKinds{{QStringLiteral("xs"), QStringLiteral("xt")}, {QStringLiteral("ly"), QStringLiteral("lt")}}
                    : PartnerKinds{{QStringLiteral("cj"), QStringLiteral("ct")}, {QStringLiteral("sc"), QStringLiteral("st")}};
}

} // namespace

QString PartnerStatement::caption() const
{
    return m_side == Side::Receipt ? QStringLiteral("收货对帐单") : QStringLiteral("发货对帐单");
}

QString PartnerStatement::templateName() const
{
    return m_side == Side::Receipt ? QStringLiteral("shdzd") : QStringLiteral("fhdzd");
}

QList<QPair<QString, QString>> PartnerStatement::kindFilters() const
{
    // Each code here must also be one that statementKinds returns for the same side, since listSql
    // fetches no others and the filter item would show nothing.
    if (m_side == Side::Receipt)
        return {{QStringLiteral("采购入库单(&W)"), QStringLiteral("cj")},
                {QStringLiteral("采购退货单(&X)"), QStringLiteral("ct")},
                {QStringLiteral("生产入库单(&Y)"), QStringLiteral("sc")},
                {QStringLiteral("次品返工单(&Z)"), QStringLiteral("st")}};
    return {{QStringLiteral("销售出库单(&W)"), QStringLiteral("xs")},
            {QStringLiteral("顾客退货单(&X)"), QStringLiteral("xt")},
            {QStringLiteral("部门领用单(&Y)"), QStringLiteral("ly")},
            {QStringLiteral("部门退回单(&Z)"), QStringLiteral("lt")}};
}

QList<SourcePreview> PartnerStatement::previews() const
{
    if (m_side == Side::Receipt)
        return previewsOf({QStringLiteral("CJ"), QStringLiteral("SC"), QStringLiteral("CT"), QStringLiteral("ST")});
    return previewsOf({QStringLiteral("XS"), QStringLiteral("LY"), QStringLiteral("XT"), QStringLiteral("LT")});
}

AccountSql PartnerStatement::listSql(const StatementCriteria &c, bool ordered) const
{
    AccountSql q;
    // An empty warehouse is not "every warehouse", which is kAllWarehouses. The statement returned
    // has no SQL text, and columnPrint turns that into a report without rows.
    if (c.warehouse.isEmpty())
        return q;
    const bool delivery = m_side == Side::Delivery;
    // The ledger drives the join (cross join keeps it outermost). The
    // period's rows of the picked kinds come from the date index, newest
    // first or for the grid to sort (newestFirstListPeriod).
    q.sql = delivery ? QStringLiteral("select a.*,d.gc_name from jxc_goodslist a cross join jxc_ckxx b on a.ck_sn=b.ck_sn "
                                      "join jxc_goods c on a.g_sn=c.g_sn join jxc_goodsclass d on c.gc_sn=d.gc_sn ")
                     : QStringLiteral("select a.* from jxc_goodslist a cross join jxc_ckxx b on a.ck_sn=b.ck_sn ");
    const PartnerKinds kinds = statementKinds(delivery);
    // This condition applies to every search, so the optional ones below can simply be appended
    // with a leading "and".
    q.sql += QStringLiteral("where a.gl_djh<>''");
    // Decided once and handed to both the period condition and the order, because newestById
    // relies on the choice the condition was built with.
    const bool byScan = periodReadsByScan(c.from, c.to);
    // Besides returning the condition, this sets q.fewRows and q.newestByGrid. newestById reads
    // the latter, so this call has to come before it.
    q.sql += newestFirstListPeriod(q, c.from, c.to, pickedKinds(kinds, c.partnerCode), ordered, byScan);
    q.sql += pickedPartnerCondition(QStringLiteral("a"), c.partnerCode, q.binds);
    q.sql += bindingCondition(QStringLiteral("b"), q.binds);
    q.sql += warehouseCondition(QStringLiteral("a"), c.warehouse, q.binds);
    // Alias c exists only in the delivery select. A receipt search that carried a class code must
    // not reach this condition, or the SQL would name an unknown table.
    if (delivery && !c.classCode.isEmpty()) {
        q.sql += QStringLiteral(" and c.gc_sn=?");
        q.binds << c.classCode;
    }
    q.sql += keyCondition(goodsKeyColumns(), c.key, q.binds);
    // Has to stay last: for a scan the helper examines q.sql and q.binds as the finished select,
    // so a condition added later would be missing from its decision and would land behind the
    // order clause.
    q.sql += newestById(q, byScan);
    return q;
}

std::optional<KeptListFigures> PartnerStatement::keptFigures(const StatementCriteria &c) const
{
    // A picked partner or a goods keyword rules the totals out. The keyword is trimmed first, so
    // one made of blanks counts as none. Warehouse and class do not rule them out here and are
    // passed on.
    if (c.warehouse.isEmpty() || !c.partnerCode.isEmpty() || !c.key.trimmed().isEmpty())
        return std::nullopt;
    const bool delivery = m_side == Side::Delivery;
    KeptListSource s;
    s.from = c.from;
    s.to = c.to;
    s.kinds = statementKinds(delivery).all();
    s.warehouse = c.warehouse;
    // The delivery select uses inner joins to goods and class, which drop ledger rows without a
    // match. The totals are told so, because they must count the same rows as the list.
    s.goodsJoined = delivery;
    s.classCode = delivery ? c.classCode : QString();
    return keptListFigures(s);
}

ColumnSet PartnerStatement::columns(const ColumnRights &r) const
{
    // Delivery prices need both rights, receipt prices only the cost right. With cost on and sale
    // off, the receipt statement shows gl_dj and gl_zje and the delivery statement shows neither.
    const bool prices = m_side == Side::Receipt ? r.cost : r.cost && r.sale;
    const bool colour = r.colour;
    const bool remark = r.remark;
    ColumnSet s;
    // The document number comes first and depends on no right: addStatColumns puts the record
    // count in the footer of the first column, so that column must be one that stays visible.
    s << textColumn("gl_djh", "单据号")
      << textColumn("gl_kdrq", m_side == Side::Receipt ? "开单日期" : "出库日期")
      << textColumn("ghs_name", "相关单位") << textColumn("g_sn", "商品编号") << textColumn("g_name", "商品名称");
    if (m_side == Side::Receipt)
        s << textColumn("dw_name", "单位") << textColumn("gg_name", "规格型号");
    else
        s << textColumn("gc_name", "类别名称");
    if (prices)
        s << amountColumn("gl_dj", "单价");
    s << quantityColumn("gl_sl", "数量");
    if (prices)
        s << amountColumn("gl_zje", "总金额", true);
    if (m_side == Side::Delivery)
        s << textColumn("dw_name", "单位") << textColumn("gg_name", "规格型号");
    if (colour)
        s << textColumn("color_name", "颜色");
    s << textColumn("ck_name", "仓库名称");
    if (remark)
        s << textColumn("t_ph", "备注");
    return s;
}

bool PartnerStatement::canPrint() const
{
    // The same rule as for the price columns in columns(); change both together.
    const LoginContext &x = ctx();
    return m_side == Side::Receipt ? x.gShowCostPrice : x.gShowCostPrice && x.gShowSalePrice;
}

report::Report PartnerStatement::print(const StatementCriteria &c) const
{
    QMap<QString, QString> vars = periodVariables(c.from, c.to);
    if (m_side == Side::Delivery)
        vars.insert(QStringLiteral("title"), caption());
    // listSql runs with its default ordered = true, because the report takes the rows as they
    // arrive and has no grid to sort them.
    return columnPrint(templateName(), listSql(c), columns(), vars);
}

} // namespace jxc::accounts
