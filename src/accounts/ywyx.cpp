/*
 * Turns a salesperson, a period and a few filters into SQL text with positional binds, and pairs
 * each statement with the column set and print layout that show its fields. The documents, the
 * sums per goods item and the sold lines all come from the sale and return rows of jxc_goodslist;
 * only the breakdown of one document reads that document's own line table. The class holds no
 * state, so a result depends on the criteria and the column rights alone. Placeholders are plain
 * question marks, so binds must be appended in the order in which their marks stand in the
 * finished text. Field names in the column sets must match the aliases selected here.
 */
#include "accounts/ywyx.h"
#include "accounts/statbase.h"

#include "core/base/context.h"

namespace jxc::accounts {

namespace {

// These texts are both what documentTypes() offers and what documentsSql() and linesSql() compare
// with, so the offered choice and its test cannot drift apart.
const QString kSalesType = QStringLiteral("销售单");
const QString kReturnType = QStringLiteral("退货单");
const QString kPaymentType = QStringLiteral("付款单");
// Needs the ledger under the alias a. It drops rows whose warehouse code is not in jxc_ckxx;
// documentBranch tests the header's warehouse instead, by a join.
const QString kWarehouseExists = QStringLiteral("a.ck_sn in (select ck_sn from jxc_ckxx)");

// An empty name and the combo's "所有员工" both mean no condition on the salesperson.
bool allStaff(const SalespersonCriteria &c) { return c.staff.isEmpty() || c.staff == kAllStaffText; }

// The period and salesperson of the ledger rows of sales and returns.
QString ledgerConditions(const SalespersonCriteria &c, QVariantList &binds)
{
    const QString date = ledgerDateColumn(QStringLiteral("a"), c.from, c.to);
    // The text opens with a space because callers append it directly after "where". Its first two
    // marks are the period's start and end, and the salesperson's mark follows only if one is
    // chosen.
    QString w = QStringLiteral(" %1>=? and %1<=? and a.gl_flag in ('xs','xt') and ").arg(date) + kWarehouseExists;
    binds << periodStartText(c.from) << periodEndText(c.to);
    if (!allStaff(c)) {
        w += QStringLiteral(" and a.u_name=?");
        binds << c.staff;
    }
    return w;
}

// One branch of the documents: the ledger rows of the header's documents
// grouped by number. The rows of a document share its date, so the period
// also narrows the rows read.
QString documentBranch(const QString &header, const QString &col, const QString &kind, const QString &payment,
                       const SalespersonCriteria &c, QVariantList &binds)
{
    // The payment text comes first because its mark stands in the select list, ahead of the dates
    // and the flag in the where clause.
    binds << payment << periodStartText(c.from) << periodEndText(c.to) << kind;
    // The header's values repeat on each joined ledger row, so they are taken with max, while the
    // profit is summed over the rows. That sum holds only while a number matches one header and a
    // warehouse code one jxc_ckxx row. The margin is profit over payable: 30 on 120 gives
    // 30*100/120 = 25, and a payable of 0 gives 0 instead of a division by zero. On SQLite the
    // cross join keeps the ledger as the outer table, and the unary plus keeps the grouping from
    // following an index on the number.
    return QStringLiteral("select a.gl_djh as djh,max(a.ghs_sn) as khsn,max(a.ghs_name) as khname,max(a.gl_kdrq) as rq,"
                          "max(b.%2_yfje) as yfje,max(b.%2_sfje) as sfje,jxc_sum(a.gl_lr) as lr,"
                          "case when max(b.%2_yfje)=0 then 0 else round(jxc_sum(a.gl_lr)*100/max(b.%2_yfje),2) end as lrl,"
                          "? as fktype,max(a.u_name) as uname,max(b.%2_note) as dnote,max(a.a_name) as aname,"
                          "max(a.ck_name) as ckname from jxc_goodslist a cross join %1 b on a.gl_djh=b.gl_djh "
                          "join jxc_ckxx c on b.ck_sn=c.ck_sn where %3>=? and %3<=? and a.gl_flag=? "
                          "group by +a.gl_djh")
        .arg(header, col, ledgerDateColumn(QStringLiteral("a"), c.from, c.to));
}


// Cost price, price, quantity, total cost and amount of a line, each priced
// column with its right; the ledger's fields carry the "gl_" prefix.
void appendLineFigures(ColumnSet &s, bool ledger, const ColumnRights &r)
{
    // With ledger true "cbj" becomes "gl_cbj", as linesSql() selects it; with false it stays
    // "cbj", the alias used by documentLinesSql().
    const auto f = [ledger](const char *name) { return ledger ? QByteArray("gl_") + name : QByteArray(name); };
    if (r.cost)
        s << amountColumn(f("cbj").constData(), "成本价");
    if (r.sale)
        s << amountColumn(f("dj").constData(), "单价");
    s << quantityColumn(f("sl").constData(), "数量");
    if (r.cost)
        s << amountColumn(f("zcb").constData(), "总成本", true);
    if (r.sale)
        s << amountColumn(f("zje").constData(), "总金额", true);
}

} // namespace

QStringList SalespersonStats::documentTypes()
{
    return {QStringLiteral("所有单据"), kSalesType, kReturnType, kPaymentType};
}

AccountSql SalespersonStats::documentsSql(const SalespersonCriteria &c, bool bySalesperson) const
{
    AccountSql q;
    // The branches are built in separate statements, sales before returns, since each appends its
    // four binds and the union needs them in that order.
    const QString sales = documentBranch(QStringLiteral("jxc_lsxsd"), QStringLiteral("ls"), QStringLiteral("xs"),
                                         QStringLiteral("销售付款"), c, q.binds);
    const QString returns = documentBranch(QStringLiteral("jxc_xsthd"), QStringLiteral("th"), QStringLiteral("xt"),
                                           QStringLiteral("退货支出"), c, q.binds);
    // These dates test rq, the document's latest gl_kdrq, after the grouping. The filters added
    // below likewise see one finished row per document, so the salesperson is compared with the
    // document's uname and not with each ledger row.
    q.sql = QStringLiteral("select * from (%1 union all %2) u where rq>=? and rq<=?").arg(sales, returns);
    q.binds << periodStartText(c.from) << periodEndText(c.to);
    if (!allStaff(c)) {
        q.sql += QStringLiteral(" and uname=?");
        q.binds << c.staff;
    }
    if (!c.customerCode.isEmpty()) {
        q.sql += QStringLiteral(" and khsn=?");
        q.binds << c.customerCode;
    }
    if (!c.warehouseName.isEmpty()) {
        q.sql += QStringLiteral(" and ckname=?");
        q.binds << c.warehouseName;
    }
    // The type is told from the number's prefix; "所有单据" and an empty type add no condition.
    if (c.documentType == kSalesType)
        q.sql += QStringLiteral(" and djh like 'XS%'");
    else if (c.documentType == kReturnType)
        q.sql += QStringLiteral(" and djh like 'XT%'");
    else if (c.documentType == kPaymentType)
        q.sql += QStringLiteral(" and 1=0");  // no document of this system is a payment
    q.sql += bySalesperson ? QStringLiteral(" order by uname,rq desc") : QStringLiteral(" order by rq desc");
    return q;
}

AccountSql SalespersonStats::goodsSql(const SalespersonCriteria &c) const
{
    AccountSql q;
    // Grouping comes first, so the goods table is joined once per item rather than once per ledger
    // row. The inner join leaves out items that have no jxc_goods row.
    const QString inner = QStringLiteral("select a.g_sn,jxc_sum(a.gl_sl) as sl,jxc_sum(a.gl_zje) as zje,jxc_sum(a.gl_lr) as lr "
                                         "from jxc_goodslist a where")
                          + ledgerConditions(c, q.binds) + QStringLiteral(" group by +a.g_sn");
    q.sql = QStringLiteral("select s.g_sn,s.sl,s.zje,s.lr,g.g_name,g.dw_name,g.gg_name,g.color_name,g.g_sccs,g.g_bz,g.g_kc "
                           "from (%1) s join jxc_goods g on g.g_sn=s.g_sn order by s.g_sn")
                .arg(inner);
    return q;
}

AccountSql SalespersonStats::linesSql(const SalespersonCriteria &c) const
{
    AccountSql q;
    // The margin here is per line, on its own amount: a profit of 15 on 60 gives 25, and a zero
    // amount gives 0.
    q.sql = QStringLiteral("select a.g_sn,a.g_name,a.gl_djh,a.gl_kdrq,a.dw_name,a.gl_dj,a.gl_sl,a.gl_zje,a.gl_lr,a.gg_name,"
                           "a.color_name,a.ghs_name,a.gl_cbj,a.gl_zcb,"
                           "case when a.gl_zje=0 then 0 else round(a.gl_lr*100/a.gl_zje,2) end as lrl "
                           "from jxc_goodslist a where");
    q.sql += ledgerConditions(c, q.binds);
    if (!c.customerCode.isEmpty()) {
        q.sql += QStringLiteral(" and a.ghs_sn=?");
        q.binds << c.customerCode;
    }
    if (!c.warehouseName.isEmpty()) {
        q.sql += QStringLiteral(" and a.ck_name=?");
        q.binds << c.warehouseName;
    }
    // Here the type is tested on the row's flag, not on the number's prefix as in documentsSql().
    if (c.documentType == kSalesType || c.documentType == kReturnType) {
        q.sql += QStringLiteral(" and lower(a.gl_flag)=?");
        q.binds << (c.documentType == kSalesType ? QStringLiteral("xs") : QStringLiteral("xt"));
    }
    // The key's binds are added at this point, after the type's, to match its place in the text.
    q.sql += keyCondition(goodsKeyColumns(), c.key,
                               q.binds);
    // The id settles the order of lines that share a date and a number.
    q.sql += QStringLiteral(" order by a.gl_kdrq desc,a.gl_djh,a.id");
    return q;
}

AccountSql SalespersonStats::documentLinesSql(const QString &number) const
{
    // Only the prefix is upper-cased for the choice, so "xs01" picks the sales table; the number
    // is bound as given. An empty number matches neither prefix.
    const QString p = number.left(2).toUpper();
    QString table, col;
    if (p == QLatin1String("XS")) {
        table = QStringLiteral("jxc_lsxssp");
        col = QStringLiteral("ls");
    } else if (p == QLatin1String("XT")) {
        table = QStringLiteral("jxc_xsthsp");
        col = QStringLiteral("th");
    } else {
        return {};
    }
    return {QStringLiteral("select b.g_sn,g.g_name,g.dw_name,g.gg_name,b.%2_sl as sl,b.%2_dj as dj,b.%2_zje as zje,"
                           "b.%2_cbj as cbj,b.%2_zcb as zcb from %1 b join jxc_goods g on g.g_sn=b.g_sn "
                           "where b.gl_djh=? order by b.id")
                .arg(table, col),
            {number}};
}

AccountSql SalespersonStats::goodsRowsSql(const SalespersonCriteria &c, const QString &goods) const
{
    AccountSql q;
    // Uses the same conditions as goodsSql(), so for equal criteria these are the very rows summed
    // into that item's line.
    q.sql = QStringLiteral("select a.* from jxc_goodslist a where") + ledgerConditions(c, q.binds)
            + QStringLiteral(" and a.g_sn=? order by a.gl_djh,a.id");
    q.binds << goods;
    return q;
}

ColumnSet SalespersonStats::columns(Tab tab, const ColumnRights &r) const
{
    ColumnSet s;
    switch (tab) {
    case Tab::Documents:
        s << textColumn("djh", "单据号") << textColumn("rq", "开单日期") << textColumn("uname", "业务员")
          << textColumn("ckname", "仓库名称") << textColumn("fktype", "单据说明");
        if (r.sale)
            s << amountColumn("yfje", "应付金额", true) << amountColumn("sfje", "实付金额", true);
        // Profit needs both rights, because sale amount less profit would reveal the cost to
        // someone who may see prices only.
        if (r.cost && r.sale)
            s << amountColumn("lr", "毛利", true) << percentColumn("lrl", "毛利率(%)");
        s << textColumn("aname", "操作员") << textColumn("khname", "客户名称") << textColumn("dnote", "备注");
        break;
    case Tab::Goods:
        s << textColumn("g_name", "商品名称") << textColumn("dw_name", "单位") << quantityColumn("sl", "销售数量");
        if (r.sale)
            s << amountColumn("zje", "销售总金额", true);
        // The same rule of both rights applies to the summed profit.
        if (r.cost && r.sale)
            s << amountColumn("lr", "毛利", true);
        s << quantityColumn("g_kc", "库存数量") << textColumn("gg_name", "规格型号") << textColumn("color_name", "颜色")
          << textColumn("g_bz", "备注");
        break;
    case Tab::Lines:
        s << textColumn("gl_djh", "单据号") << textColumn("gl_kdrq", "销售日期") << textColumn("g_sn", "商品编号")
          << textColumn("g_name", "商品名称") << textColumn("dw_name", "单位");
        appendLineFigures(s, true, r);
        if (r.cost && r.sale)
            s << amountColumn("gl_lr", "毛利", true) << percentColumn("lrl", "毛利率(%)");
        s << textColumn("gg_name", "规格型号") << textColumn("ghs_name", "客户名称");
        break;
    }
    return s;
}

ColumnSet SalespersonStats::documentLineColumns(const ColumnRights &r) const
{
    ColumnSet s{textColumn("g_sn", "商品编号"), textColumn("g_name", "商品名称"), textColumn("dw_name", "单位")};
    // Unprefixed names, because this breakdown reads the document's line table and not the ledger.
    appendLineFigures(s, false, r);
    s << textColumn("gg_name", "规格型号");
    return s;
}

ColumnSet SalespersonStats::goodsRowColumns(const ColumnRights &r) const
{
    ColumnSet s{textColumn("gl_djh", "单据号"), textColumn("gl_kdrq", "开单日期"), textColumn("dw_name", "单位")};
    // Prefixed names, because goodsRowsSql() returns the ledger's columns unchanged.
    appendLineFigures(s, true, r);
    if (r.cost && r.sale)
        s << amountColumn("gl_lr", "毛利", true);
    s << textColumn("gg_name", "规格型号") << textColumn("color_name", "颜色") << textColumn("ghs_name", "客户名称");
    return s;
}

report::Report SalespersonStats::print(Tab tab, const SalespersonCriteria &c) const
{
    // The tabs share the period's variables and add their own title, which starts with the staff
    // text as it stands: "所有员工" gives "所有员工销售明细单据表".
    QMap<QString, QString> vars = periodVariables(c.from, c.to);
    switch (tab) {
    case Tab::Documents:
        vars.insert(QStringLiteral("title"), c.staff + QStringLiteral("销售明细单据表"));
        // Passing true orders by uname before date, which keeps each salesperson's documents
        // together on paper. The columns follow the current user's rights.
        return columnPrint(QStringLiteral("ywyxsdjb"), documentsSql(c, true), columns(tab), vars);
    case Tab::Goods:
        vars.insert(QStringLiteral("title"), c.staff + QStringLiteral("商品销售汇总表"));
        return columnPrint(QStringLiteral("ywyxshzb"), goodsSql(c), columns(tab), vars);
    case Tab::Lines:
        vars.insert(QStringLiteral("title"), c.staff + QStringLiteral("商品销售明细表"));
        return columnPrint(QStringLiteral("ywyxsmxb"), linesSql(c), columns(tab), vars);
    }
    return {};
}

} // namespace jxc::accounts
