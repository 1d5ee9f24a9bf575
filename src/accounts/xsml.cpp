#include "accounts/xsml.h"
#include "accounts/statbase.h"

#include "core/base/context.h"
#include "core/db/db.h"
#include "core/db/engine.h"
#include "core/db/groupedtext.h"
#include "core/sets/schema.h"
#include "docframe/docsql.h"

namespace jxc::accounts {

namespace {

// The conditions both views share after the period and kinds: keyword
// (goods and warehouse name), warehouse binding, customer and warehouse.
QString profitConditions(const ProfitCriteria &c, QVariantList &binds)
{
    QString w = keyCondition(goodsKeyColumns() << KeyColumn{QStringLiteral("a.ck_name"), StoredAs::SqlSafeValue},
                             c.key, binds);
    w += docframe::warehouseBinding(QStringLiteral("b"), binds);
    if (!c.partnerCode.isEmpty()) {
        w += QStringLiteral(" and a.ghs_sn=?");
        binds << c.partnerCode;
    }
    if (c.warehouse != kAllWarehouses) {
        w += QStringLiteral(" and a.ck_sn=?");
        binds << c.warehouse;
    }
    return w;
}

// The sales and customer returns of the period (on `date`, the ledger date
// column as ledgerDateColumn gives it). The kinds' term is the condition of
// the ledger's partial index of the summary's columns (SQLite's), which a
// long period reads in place of the table.
QString profitPeriod(const ProfitCriteria &c, const QString &date, QVariantList &binds)
{
    binds << periodStartText(c.from) << periodEndText(c.to);
    return QStringLiteral(" %1>=? and %1<=? and ").arg(date) + schema::salesAndReturnsTerm(QStringLiteral("a"));
}

} // namespace

AccountSql GrossProfit::listSql(const ProfitCriteria &c, bool ordered) const
{
    AccountSql q;
    if (c.warehouse.isEmpty())
        return q;
    q.sql = QStringLiteral("select a.*,a.gl_zcb as glcbj,a.gl_lr as xslr,d.gc_name from jxc_goodslist a "
                           "cross join jxc_ckxx b on a.ck_sn=b.ck_sn join jxc_goods c on a.g_sn=c.g_sn "
                           "join jxc_goodsclass d on c.gc_sn=d.gc_sn where a.gl_djh<>''");
    // The period's rows newest first, or for the grid to sort
    // (newestFirstListPeriod).
    const bool byScan = periodReadsByScan(c.from, c.to);
    q.sql += newestFirstListPeriod(q, c.from, c.to, {QStringLiteral("xs"), QStringLiteral("xt")}, ordered, byScan);
    q.sql += profitConditions(c, q.binds);
    if (!c.classCode.isEmpty()) {
        q.sql += QStringLiteral(" and c.gc_sn=?");
        q.binds << c.classCode;
    }
    q.sql += newestByIdOrByGrid(q, byScan, ordered);
    return q;
}

namespace {

// The named columns of the summary, over its groups `s`.
const char kSummaryNames[] = "g.g_name,d.gc_name,g.dw_name,g.gg_name,g.color_name,k.kh_name,k.kh_address,s.g_sn,"
                             "s.ghs_sn,s.glzcb,s.zsl,s.zje,s.zlr";
// The summary's names joined to its groups `s`.
const char kSummaryJoins[] = "join jxc_goods g on g.g_sn=s.g_sn join jxc_goodsclass d on d.gc_sn=g.gc_sn "
                             "join jxc_khxx k on k.kh_sn=s.ghs_sn";

// The sums per goods and partner of the period's rows (rows without a
// number count too), in the order shown (goods descending, then partner).
// The unary plus on the goods keeps the planner from walking the whole
// goods index (a row lookup each) to spare the grouping's sort. Grouped by
// the goods and customer codes as they compare (without regard to case),
// each group showing one of its spellings (db::groupedCaseBlindValue).
// `named`: only the rows whose goods (of a class that exists, of the
// criteria's class where one is given) and customer exist, the groups the
// summary names (a group's goods and customer exist exactly when its rows'
// do: the same codes as they compare); else every row, the names' joins
// dropping the rest.
QString profitGrouping(const ProfitCriteria &c, bool named, AccountSql &q)
{
    const QSqlDatabase book = db::conn();
    QString source = QStringLiteral("jxc_goodslist a cross join jxc_ckxx b on a.ck_sn=b.ck_sn where");
    const bool byScan = periodReadsByScan(c.from, c.to);
    q.fewRows = !byScan;
    source += profitPeriod(c, ledgerDateColumn(QStringLiteral("a"), byScan), q.binds) + shortPeriodCondition(byScan);
    source += profitConditions(c, q.binds);
    // Over most of the ledger, without a keyword (the goods and warehouse
    // names it reads are not in that index), the rows come from the
    // ledger's partial index of the summary's columns, where the engine
    // keeps one: the statement states the index's partner term, which
    // drops no group that counts (a group without a partner joins no
    // customer below).
    if (byScan && c.key.trimmed().isEmpty())
        source += db::groupingIndexTerm(book, schema::namedPartnerTerm(QStringLiteral("a")));
    if (named) {
        source += QStringLiteral(" and exists (select 1 from jxc_goods g join jxc_goodsclass d on d.gc_sn=g.gc_sn "
                                 "where g.g_sn=a.g_sn");
        if (!c.classCode.isEmpty()) {
            source += QStringLiteral(" and g.gc_sn=?");
            q.binds << c.classCode;
        }
        source += QStringLiteral(") and exists (select 1 from jxc_khxx k where k.kh_sn=a.ghs_sn)");
    }
    return db::exactSumsGrouping(
        book, QStringLiteral("a"),
        {QStringLiteral("g_sn"), QStringLiteral("ghs_sn"), QStringLiteral("gl_zcb"), QStringLiteral("gl_sl"),
         QStringLiteral("gl_zje"), QStringLiteral("gl_lr")},
        {db::groupedCaseBlindValue(book, QStringLiteral("a.g_sn")) + QStringLiteral(" as g_sn"),
         db::groupedCaseBlindValue(book, QStringLiteral("a.ghs_sn")) + QStringLiteral(" as ghs_sn")},
        {{QStringLiteral("a.gl_zcb"), QStringLiteral("glzcb")},
         {QStringLiteral("a.gl_sl"), QStringLiteral("zsl")},
         {QStringLiteral("a.gl_zje"), QStringLiteral("zje")},
         {QStringLiteral("a.gl_lr"), QStringLiteral("zlr")}},
        source, {db::foldedText(book, QStringLiteral("+a.g_sn")), db::foldedText(book, QStringLiteral("a.ghs_sn"))},
        {QStringLiteral("desc"), QString()});
}

} // namespace

AccountSql GrossProfit::summarySql(const ProfitCriteria &c) const
{
    AccountSql q;
    if (c.warehouse.isEmpty())
        return q;
    // The sums first, then named; sums of a partner that is no customer
    // drop out. The closing sort reads the groups already in order (the
    // limit keeps SQLite from dropping the order of a subquery in a join).
    const QString inner = profitGrouping(c, false, q);
    q.sql = QStringLiteral("select %1 from (%2) s %3").arg(QLatin1String(kSummaryNames), inner,
                                                           QLatin1String(kSummaryJoins));
    if (!c.classCode.isEmpty()) {
        q.sql += QStringLiteral(" where g.gc_sn=?");
        q.binds << c.classCode;
    }
    q.sql += QStringLiteral(" order by s.g_sn desc,s.ghs_sn");
    return q;
}

AccountSql GrossProfit::summaryFirstPageSql(const ProfitCriteria &c) const
{
    AccountSql q;
    if (c.warehouse.isEmpty())
        return q;
    // The named groups stored once (the existence tests on the ledger rows
    // before the grouping): the page is their first rows as stored (the
    // grouping yields them in the order shown), named after it is cut; the
    // count and the sums one aggregate over every stored group.
    const QString groups = profitGrouping(c, true, q);
    const QSqlDatabase book = db::conn();
    QStringList figures{QStringLiteral("count(*) as jxc_count")};
    for (const QString &f : summarySums())
        figures << db::exactTotalOfMany(book, f) + QStringLiteral(" as jxc_") + f;
    q.sql = QStringLiteral("with jxc_groups as materialized (%1) select %2,f.* from (select * from jxc_groups limit ?) s "
                           "%3 cross join (select %4 from jxc_groups) f order by s.g_sn desc,s.ghs_sn")
                .arg(groups, QLatin1String(kSummaryNames), QLatin1String(kSummaryJoins), figures.join(QLatin1Char(',')));
    return q;
}

QStringList GrossProfit::summarySums()
{
    return {QStringLiteral("glzcb"), QStringLiteral("zsl"), QStringLiteral("zje"), QStringLiteral("zlr")};
}

ColumnSet GrossProfit::listColumns(const ColumnRights &r) const
{
    const bool colour = r.colour;
    ColumnSet s{textColumn("gl_djh", "单据号"), textColumn("ghs_name", "客户名称"), textColumn("g_sn", "商品编号"),
                textColumn("g_name", "商品名称"), textColumn("gc_name", "商品类别"), quantityColumn("gl_sl", "数量")};
    if (r.cost)
        s << amountColumn("gl_cbj", "成本价") << amountColumn("glcbj", "成本额", true);
    if (r.sale)
        s << amountColumn("gl_dj", "销售价") << amountColumn("gl_zje", "销售额", true);
    if (r.cost && r.sale)
        s << amountColumn("xslr", "毛利", true);
    s << textColumn("gl_kdrq", "销售日期") << textColumn("dw_name", "单位") << textColumn("gg_name", "规格型号");
    if (colour)
        s << textColumn("color_name", "颜色");
    s << textColumn("ck_name", "仓库名称") << textColumn("gl_fdmc", "客户地址");
    if (r.remark)
        s << textColumn("t_ph", "备注");
    return s;
}

ColumnSet GrossProfit::summaryColumns(const ColumnRights &r) const
{
    ColumnSet s{textColumn("kh_name", "客户名称"), textColumn("g_sn", "商品编号"), textColumn("g_name", "商品名称"),
                textColumn("gc_name", "商品类别"), textColumn("dw_name", "单位"), textColumn("gg_name", "规格型号")};
    if (r.colour)
        s << textColumn("color_name", "颜色");
    if (r.cost)
        s << amountColumn("glzcb", "销售成本", true);
    s << quantityColumn("zsl", "销售数量");
    if (r.sale)
        s << amountColumn("zje", "销售额", true);
    if (r.cost && r.sale)
        s << amountColumn("zlr", "毛利", true);
    s << textColumn("kh_address", "客户地址");
    return s;
}

bool GrossProfit::canPrint() const { return ctx().gShowCostPrice && ctx().gShowSalePrice; }

report::Report GrossProfit::listPrint(const ProfitCriteria &c) const
{
    return columnPrint(QStringLiteral("xsmldjb"), listSql(c), listColumns(), periodVariables(c.from, c.to));
}

report::Report GrossProfit::summaryPrint(const ProfitCriteria &c) const
{
    return columnPrint(QStringLiteral("xsmlhzb"), summarySql(c), summaryColumns(), periodVariables(c.from, c.to));
}

} // namespace jxc::accounts
