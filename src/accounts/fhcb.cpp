#include "accounts/fhcb.h"
#include "accounts/statbase.h"

#include "core/base/context.h"
#include "core/db/db.h"
#include "core/db/engine.h"
#include "core/db/groupedtext.h"
#include "docframe/docsql.h"

namespace jxc::accounts {

namespace {

// Sales and customer returns of a customer, requisitions and department
// returns of a department, all four kinds without a pick.
const PartnerKinds &issueKinds()
{
    static const PartnerKinds kinds{{QStringLiteral("xs"), QStringLiteral("xt")}, {QStringLiteral("ly"), QStringLiteral("lt")}};
    return kinds;
}

// Period (on `date`, the ledger date column as ledgerDateColumn gives it),
// binding and the partner rule of the delivery statement.
QString costConditions(const ProfitCriteria &c, const QString &date, QVariantList &binds)
{
    QString w = QStringLiteral(" %1>=? and %1<=?").arg(date);
    binds << periodStartText(c.from) << periodEndText(c.to);
    w += bindingCondition(QStringLiteral("b"), binds);
    return w + partnerCondition(QStringLiteral("a"), issueKinds(), c.partnerCode, binds);
}

bool bothRights() { return ctx().gShowCostPrice && ctx().gShowSalePrice; }

} // namespace

AccountSql IssueCost::listSql(const ProfitCriteria &c, bool ordered) const
{
    AccountSql q;
    q.sql = QStringLiteral("select a.*,a.gl_zcb as zje,d.gc_name from jxc_goodslist a cross join jxc_ckxx b on a.ck_sn=b.ck_sn "
                           "join jxc_goods c on a.g_sn=c.g_sn join jxc_goodsclass d on c.gc_sn=d.gc_sn "
                           "where a.gl_djh<>''");
    // The period's rows newest first, or for the grid to sort
    // (newestFirstListPeriod).
    const bool byScan = periodReadsByScan(c.from, c.to);
    q.sql += newestFirstListPeriod(q, c.from, c.to, pickedKinds(issueKinds(), c.partnerCode), ordered, byScan);
    q.sql += pickedPartnerCondition(QStringLiteral("a"), c.partnerCode, q.binds);
    q.sql += bindingCondition(QStringLiteral("b"), q.binds);
    if (!c.classCode.isEmpty()) {
        q.sql += QStringLiteral(" and c.gc_sn=?");
        q.binds << c.classCode;
    }
    q.sql += keyCondition(goodsKeyColumns(), c.key, q.binds);
    q.sql += newestByIdOrByGrid(q, byScan, ordered);
    return q;
}

std::optional<KeptListFigures> IssueCost::keptFigures(const ProfitCriteria &c) const
{
    if (!c.partnerCode.isEmpty() || !c.key.trimmed().isEmpty())
        return std::nullopt;
    KeptListSource s;
    s.from = c.from;
    s.to = c.to;
    s.kinds = issueKinds().all();
    s.warehouse = kAllWarehouses;
    s.goodsJoined = true;
    s.classCode = c.classCode;
    s.cost = true;
    return keptListFigures(s);
}

AccountSql IssueCost::summarySql(const ProfitCriteria &c) const
{
    AccountSql q;
    // Grouped by the goods code and partner name as they compare (without
    // regard to case), each group showing one of its spellings
    // (db::groupedCaseBlindValue).
    const QSqlDatabase book = db::conn();
    QString inner = QStringLiteral("select %1 as g_sn,%2 as ghs_name,jxc_sum(a.gl_sl) as zsl,jxc_sum(a.gl_zcb) as zje "
                                   "from jxc_goodslist a cross join jxc_ckxx b on a.ck_sn=b.ck_sn where")
                        .arg(db::groupedCaseBlindValue(book, QStringLiteral("a.g_sn")),
                             db::groupedCaseBlindValue(book, QStringLiteral("a.ghs_name")));
    const bool byScan = periodReadsByScan(c.from, c.to);
    q.fewRows = !byScan;
    inner += costConditions(c, ledgerDateColumn(QStringLiteral("a"), byScan), q.binds) + shortPeriodCondition(byScan);
    // A period read by a scan groups, on SQLite, the ledger's index of every
    // column it reads (goods, partner name, kind, date, warehouse, quantity,
    // cost) in its order: no table row and no sort (a server makes no such
    // index and groups by its parallel scan and sort). A period read through
    // the date index reads its few rows so and sorts them: the unary plus on
    // the goods keeps the planner from walking a whole goods index instead.
    inner += QStringLiteral(" group by %1,%2")
                 .arg(db::foldedText(book, byScan ? QStringLiteral("a.g_sn") : QStringLiteral("+a.g_sn")),
                      db::foldedText(book, QStringLiteral("a.ghs_name")));
    q.sql = QStringLiteral("select g.g_name,g.dw_name,g.gg_name,g.color_name,d.gc_name,s.g_sn,s.ghs_name,s.zsl,s.zje "
                           "from (%1) s join jxc_goods g on g.g_sn=s.g_sn join jxc_goodsclass d on d.gc_sn=g.gc_sn")
                .arg(inner);
    if (!c.classCode.isEmpty()) {
        q.sql += QStringLiteral(" where g.gc_sn=?");
        q.binds << c.classCode;
    }
    q.sql += QStringLiteral(" order by s.g_sn,s.ghs_name");
    return q;
}

ColumnSet IssueCost::listColumns(const ColumnRights &r) const
{
    ColumnSet s{textColumn("gl_djh", "单据号"), textColumn("gl_kdrq", "出库日期"), textColumn("ghs_name", "相关单位"),
                textColumn("g_sn", "商品编号"), textColumn("g_name", "商品名称"), textColumn("gc_name", "类别名称")};
    if (r.sale)
        s << amountColumn("gl_dj", "单价");
    if ((r.cost && r.sale))
        s << amountColumn("gl_cbj", "成本价");
    s << quantityColumn("gl_sl", "数量");
    if (r.sale)
        s << amountColumn("gl_zje", "总金额", true);
    if ((r.cost && r.sale))
        s << amountColumn("zje", "总成本", true);
    s << textColumn("dw_name", "单位") << textColumn("gg_name", "规格型号");
    if (r.colour)
        s << textColumn("color_name", "颜色");
    s << textColumn("ck_name", "仓库名称");
    if (r.remark)
        s << textColumn("t_ph", "备注");
    return s;
}

ColumnSet IssueCost::summaryColumns(const ColumnRights &r) const
{
    ColumnSet s{textColumn("ghs_name", "相关单位"), textColumn("g_sn", "商品编号"), textColumn("g_name", "商品名称"),
                textColumn("gc_name", "类别名称"), textColumn("dw_name", "单位"), textColumn("gg_name", "规格型号")};
    if (r.colour)
        s << textColumn("color_name", "颜色");
    s << quantityColumn("zsl", "数量");
    if ((r.cost && r.sale))
        s << amountColumn("zje", "成本", true);
    return s;
}

bool IssueCost::canPrint() const { return bothRights(); }

report::Report IssueCost::listPrint(const ProfitCriteria &c) const
{
    QMap<QString, QString> vars = periodVariables(c.from, c.to);
    vars.insert(QStringLiteral("title"), QStringLiteral("发货成本统计"));
    return columnPrint(QStringLiteral("fhcbdjb"), listSql(c), listColumns(), vars);
}

report::Report IssueCost::summaryPrint(const ProfitCriteria &c) const
{
    return columnPrint(QStringLiteral("fhcbhzb"), summarySql(c), summaryColumns(), periodVariables(c.from, c.to));
}

} // namespace jxc::accounts
