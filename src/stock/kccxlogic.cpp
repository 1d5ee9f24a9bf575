/*
 * Builds the parameterised statements behind the stock query and writes an edited average cost
 * into the stock, goods and ledger tables. A warehouse code first passes through warehouseFilter,
 * and an empty result selects the all-warehouses path, except for historical stock, which needs
 * one warehouse. Statements travel with their binds in placeholder order, so text and binds have
 * to be extended in step. The current-stock statement only reads, while the historical one depends
 * on work rows written just before it is returned.
 */
#include "stock/kccxlogic.h"

#include "core/base/context.h"
#include "core/base/formats.h"
#include "core/base/params.h"
#include "core/base/prompt.h"
#include "core/base/rights.h"
#include "core/base/textsafety.h"
#include "core/books/ledger.h"
#include "core/books/ledgerbook.h"
#include "core/db/db.h"
#include "docframe/docpending.h"
#include "ui/windowopener.h"

namespace jxc::stock {

namespace {

// "(<a>.g_sn like ? or ...)" over the goods columns a key is searched in.
QString goodsKeyCondition(const QString &key, const QStringList &plain, const QStringList &named, QVariantList &binds)
{
    // Clauses and binds grow together, plain columns before named ones: three of each give six
    // clauses and six binds. At least one column is needed, since two empty lists would leave
    // "()".
    QStringList parts;
    for (const QString &c : plain) {
        parts << likeClause(c);
        binds << likePattern(key, StoredAs::Plain);
    }
    for (const QString &c : named) {
        parts << likeClause(c);
        binds << likePattern(key, StoredAs::SqlSafeValue);
    }
    return QStringLiteral("(") + parts.join(QStringLiteral(" or ")) + QStringLiteral(")");
}

// Decimals for money totals: jews() when zjews() is on, otherwise the xsws() that also rounds the
// average cost. setAverageCost applies the same rule, so change both together or displayed and
// stored values will round differently.
int valueDecimals()
{
    const LoginContext &c = ctx();
    return c.zjews() ? c.jews() : c.xsws();
}

} // namespace

ComboItems stockWarehouseItems(bool withAll)
{
    if (!docframe::warehouseBound())
        return fillCodeCombo(QStringLiteral("jxc_ckxx"), QStringLiteral("ck_name"), QStringLiteral("ck_sn"),
                             QStringLiteral("id"), withAll ? QStringLiteral("所有仓库") : QString());
    return fillCodeComboWhere(QStringLiteral("jxc_ckxx"), QStringLiteral("ck_name"), QStringLiteral("ck_sn"),
                              QStringLiteral("id"), QStringLiteral("where ck_asn like ?"), QString(),
                              {QStringLiteral("%") + ctx().gAdminSn + QStringLiteral("%")});
}

// Other codes pass through unchanged and an empty one stays empty, so filtering a code twice does
// no harm.
QString warehouseFilter(const QString &code) { return code == kAllItemCode ? QString() : code; }

SqlText currentStockSql(const StockCriteria &c)
{
    const LoginContext &x = ctx();
    const QString ck = warehouseFilter(c.ckSn);
    // The goods conditions over alias a: class prefix, key, disabled goods.
    QString conds;
    // Kept apart from the main binds because the all-warehouses statement can contain the
    // condition text twice, and each occurrence needs its own copy of the values.
    QVariantList condBinds;
    if (!c.classSn.isEmpty()) {
        conds += QStringLiteral(" and ") + likeClause(QStringLiteral("a.gc_sn"));
        // A prefix match takes in the subclasses: "01" finds goods of class "01" as well as
        // "0102".
        condBinds << likePattern(c.classSn, StoredAs::Plain, LikeMatch::StartsWith);
    }
    const QString key = c.key.trimmed();
    if (!key.isEmpty())
        conds += QStringLiteral(" and ")
            + goodsKeyCondition(key, {QStringLiteral("a.g_sn"), QStringLiteral("a.g_jm"), QStringLiteral("a.g_sptm")},
                                {QStringLiteral("a.g_name"), QStringLiteral("a.gg_name"), QStringLiteral("a.color_name")},
                                condBinds);
    if (!c.showDisabled)
        conds += QStringLiteral(" and coalesce(a.g_jy,0)=0");

    QVariantList binds;
    QString sql;
    // Quantities are summed and compared after rounding to the stored
    // decimals, so stock that nets to zero reads 0.
    if (ck.isEmpty()) {
        QString stockRows = QStringLiteral("select g_sn,round(jxc_sum(kc_sl),6) as kcsl,round(jxc_sum(kc_xssl),6) as xssl,"
                                           "jxc_sum(kc_sl*coalesce(kc_cbj,0)) as zje from jxc_kcsp where g_sn<>?");
        // The order follows the text, not the nesting: decimals of the outer kczje, decimals of
        // the inner cbjj, then the pseudo goods code inside stockRows.
        binds << valueDecimals() << x.xsws() << kPseudoGoods;
        // With a key or a class only the stock rows of the goods found are summed.
        if (!c.classSn.isEmpty() || !key.isEmpty()) {
            // The conditions fit here unchanged because this subquery also calls jxc_goods "a";
            // "1=1" gives their leading "and" something to follow.
            stockRows += QStringLiteral(" and g_sn in (select a.g_sn from jxc_goods a where 1=1") + conds
                + QStringLiteral(")");
            binds += condBinds;
        }
        // Example with two decimals: 1 piece at 1 and 2 at 3 give zje 7 and kcsl 3, so cbjj is
        // 2.33 and kczje is 6.99, not 7, because the value comes from the rounded average. The
        // factor 1.0 avoids integer division, and the case keeps a zero quantity from being a
        // divisor. abs keeps the average positive, so kczje takes its sign from the quantity.
        sql = QStringLiteral("select *,round(cbjj*kcsl+0.0000000,?) as kczje from (select a.*,c.gc_name,b.kcsl,b.xssl,"
                             "case when b.kcsl<>0 then abs(round(b.zje*1.0/b.kcsl+0.000000001,?)) else a.g_pjjj end as cbjj,"
                             "a.g_sj*b.kcsl as xszje from jxc_goods a,jxc_goodsclass c,(")
            + stockRows + QStringLiteral(" group by g_sn) b where a.g_sn=b.g_sn and a.g_sn<>? and a.gc_sn=c.gc_sn");
        binds << kPseudoGoods;
    } else {
        // Nothing is summed here, so each jxc_kcsp row of the warehouse yields its own result
        // line. A null kc_cbj counts as 0 and does not fall back to g_pjjj as the other branch
        // does at zero stock.
        sql = QStringLiteral(
            "select * from (select a.*,c.gc_name,b.kcsl,b.xssl,b.cbjj,round(b.cbjj*b.kcsl+0.0000000,?) as kczje,"
            "a.g_sj*b.kcsl as xszje from jxc_goods a,jxc_goodsclass c,(select g_sn,kc_sl as kcsl,kc_xssl as xssl,"
            "round(coalesce(kc_cbj,0)+0.000000001,?) as cbjj from jxc_kcsp where ck_sn=?) b "
            "where a.g_sn=b.g_sn and a.g_sn<>? and a.gc_sn=c.gc_sn");
        binds << valueDecimals() << x.xsws() << ck << kPseudoGoods;
    }
    // Both branches leave the subquery open, so these conditions land inside it, where aliases a
    // and b are still visible. The closing ") t" has to come after them.
    sql += conds;
    binds += condBinds;
    // In one warehouse kcsl is the raw kc_sl, so rounding here makes a remainder such as 0.0000001
    // count as zero.
    if (c.hideZero)
        sql += QStringLiteral(" and round(b.kcsl,6)<>0");
    sql += QStringLiteral(") t order by g_sn");
    return {sql, binds};
}

SqlText prepareHistoricalStock(const QString &ckSn, const QString &date, const QString &classSn, const QString &key)
{
    const QString ck = warehouseFilter(ckSn);
    if (ck.isEmpty())
        return {};
    const QString op = ctx().gAdminName;
    {
        // Delete and insert share one transaction, so the operator's old rows are not lost without
        // the new ones. The rows are keyed by operator name, and the returned statement reads them
        // when it runs; a second call under the same name changes what an earlier statement finds.
        Transaction t;
        db::execSql(QStringLiteral("delete from jxc_jxchz where a_name=?"), {op});
        // The last row of each goods at or before the day's end: the latest
        // date, and among rows of that date the largest id.
        db::execSql(QStringLiteral("insert into jxc_jxchz (id2,a_name) select (select max(x.id) from jxc_goodslist x "
                                   "where x.g_sn=y.g_sn and x.ck_sn=y.ck_sn and x.gl_kdrq=y.kdrq),? from "
                                   "(select max(gl_kdrq) as kdrq,g_sn,ck_sn from jxc_goodslist where ck_sn=? and "
                                   "gl_kdrq<=? group by g_sn,ck_sn) y"),
                    {op, ck, date + QStringLiteral(" 23:59:59")});
        t.commit();
    }
    // These three match the fixed placeholders in text order: operator in the subquery, then
    // warehouse and pseudo goods. Class and key binds follow, as their clauses do.
    QVariantList binds{op, ck, kPseudoGoods};
    // The inner joins drop goods without a ledger row up to the date. gl_kc is the quantity from
    // that ledger row, while kc_sl is the one jxc_kcsp holds now. Disabled goods are left out
    // regardless of any option.
    QString sql = QStringLiteral(
        "select a.g_sn,a.g_name,a.dw_name,a.g_pjjj,b.kc_sl,b.ck_sn,d.ck_name,a.gg_name,a.color_name,a.hj_name,"
        "d.gl_kc,d.gl_pjjj,d.gl_kczje,c.gc_name from jxc_goods a,jxc_kcsp b,jxc_goodsclass c,(select g_sn,ck_sn,"
        "gl_kc,gl_kczje,gl_pjjj,ck_name from jxc_goodslist where id in (select id2 from jxc_jxchz where a_name=?)) d "
        "where a.g_sn=b.g_sn and b.g_sn=d.g_sn and b.ck_sn=d.ck_sn and a.gc_sn=c.gc_sn and coalesce(a.g_jy,0)=0 "
        "and b.ck_sn=? and a.g_sn<>?");
    if (!classSn.isEmpty()) {
        sql += QStringLiteral(" and ") + likeClause(QStringLiteral("a.gc_sn"));
        binds << likePattern(classSn, StoredAs::Plain, LikeMatch::StartsWith);
    }
    const QString k = key.trimmed();
    if (!k.isEmpty())
        sql += QStringLiteral(" and ")
            + goodsKeyCondition(k, {QStringLiteral("a.g_sn"), QStringLiteral("a.g_jm")},
                                {QStringLiteral("a.g_name"), QStringLiteral("a.gg_name"), QStringLiteral("a.color_name"),
                                 QStringLiteral("d.ck_name")},
                                binds);
    sql += QStringLiteral(" order by a.g_sn");
    return {sql, binds};
}

KccxRights KccxRights::current()
{
    const LoginContext &c = ctx();
    KccxRights r;
    r.detail = hasRight(QStringLiteral("tjgl"), 1);
    r.averageCost = hasRight(QStringLiteral("kcgl"), 13);
    r.check = c.gRoleSn == QLatin1String("100001");
    r.costColumns = c.gShowCostPrice;
    r.saleColumns = c.gShowSalePrice;
    // Combines the two flags set just above, so it has to stay after them.
    r.print = r.costColumns && r.saleColumns;
    r.colour = c.isOn(QStringLiteral("cs_ys"));
    r.shelf = c.isOn(QStringLiteral("cs_huojia"));
    return r;
}

bool openLedgerDetail(const QString &gSn)
{
    LoginContext &c = ctx();
    c.gJxcmxGsn = gSn;
    // The destructor runs after the return expression is evaluated, on every way out. The code is
    // therefore set while the window opens, and the window has to read it before openWindowByName
    // returns.
    struct Clear {
        ~Clear() { ctx().gJxcmxGsn.clear(); }
    } clear;
    return openWindowByName(QStringLiteral("TF_Jxcmx"));
}

bool setAverageCost(const QString &gSn, const QString &ckSn, double cost)
{
    // Tested before rounding and before the transaction starts, so a refusal writes nothing. Zero
    // is accepted.
    if (cost < 0) {
        prompt().information(kNegativeAverageText);
        return false;
    }
    const LoginContext &c = ctx();
    // Rounded once, so the stock, goods and ledger updates below are all given the same figure.
    const double n = roundToDecimals(cost, c.xsws());
    const int valueDecimals = c.zjews() ? c.jews() : c.xsws();
    Transaction t;
    LedgerBook book;
    // The latest ledger row of the goods in a warehouse in ledger order (date,
    // then id): the one whose average the next posting and the cost lookups
    // start from. A back-dated document audited last has the largest id but
    // lies in the middle of the history.
    auto latestRow = [&](const QString &ck) {
        // The row's value is recalculated from its own gl_kc, not from current stock: 12 pieces at
        // 2.5 give 30. Without a ledger row the inner select yields null and nothing is updated.
        book.exec(QStringLiteral("update jxc_goodslist set gl_pjjj=?,gl_kczje=round(coalesce(gl_kc,0)*?,?) where id="
                                 "(select id from jxc_goodslist where g_sn=? and ck_sn=? order by gl_kdrq desc,id desc "
                                 "limit 1)"),
                  {n, n, valueDecimals, gSn, ck});
    };
    const QString ck = warehouseFilter(ckSn);
    if (!ck.isEmpty()) {
        // Comes before goodsAverage so that the average over the warehouses already includes the
        // new cost.
        book.exec(QStringLiteral("update jxc_kcsp set kc_cbj=? where g_sn=? and ck_sn=?"), {n, gSn, ck});
        latestRow(ck);
        const double average = book.goodsAverage(gSn, 0);
        if (average != 0)
            book.exec(QStringLiteral("update jxc_goods set g_pjjj=?,g_cbj=? where g_sn=?"), {average, average, gSn});
    } else {
        book.exec(QStringLiteral("update jxc_kcsp set kc_cbj=? where g_sn=?"), {n, gSn});
        book.exec(QStringLiteral("update jxc_goods set g_pjjj=?,g_cbj=? where g_sn=?"), {n, n, gSn});
        // exec returns a reference, so the codes are copied out and the query finished before the
        // same book runs the updates. Updating inside the loop would rely on that result surviving
        // further exec calls.
        QStringList warehouses;
        QSqlQuery &q = book.exec(QStringLiteral("select distinct ck_sn from jxc_goodslist where g_sn=?"), {gSn});
        while (q.next())
            warehouses << q.value(0).toString();
        q.finish();
        for (const QString &w : warehouses)
            latestRow(w);
    }
    // The book is finished while the transaction is still open; commit has to stay last.
    book.finish();
    t.commit();
    return true;
}

} // namespace jxc::stock
