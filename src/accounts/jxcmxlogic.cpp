#include "accounts/jxcmxlogic.h"

#include "core/cancel.h"
#include "core/context.h"
#include "core/db.h"
#include "core/textsafety.h"
#include "docframe/docprint.h"
#include "report/reportdataset.h"
#include "ui/datepresets.h"

namespace jxc::accounts {

namespace {

// The kinds the detail lists.
const QString kListedKinds = QStringLiteral("'qc','cj','ct','xs','xt','pd','db','bs','by','sc','st','ly','lt','jg','bf','pl'");

// Rows on the in side: the rest of the listed rows are on the out side.
const QString kInSide = QStringLiteral(
    "(l.gl_flag in ('qc','cj','xt','pd','by','sc','lt','jg') or (l.gl_flag='db' and l.gl_sl>0) "
    "or (l.gl_flag='xs' and l.gl_sl<0))");
// Rows the ledger stores with the opposite sign of what the detail shows.
const QString kNegated = QStringLiteral(
    "(l.gl_flag in ('ct','xt','bs','st','lt','bf','pl') or (l.gl_flag='db' and l.gl_sl<0) "
    "or (l.gl_flag='xs' and l.gl_sl<0))");
const QString kCustomerReturn = QStringLiteral("(l.gl_flag='xt' or (l.gl_flag='xs' and l.gl_sl<0))");
const QString kSale = QStringLiteral("(l.gl_flag='xs' and l.gl_sl>=0)");

const QString kKindText = QStringLiteral(
    "case l.gl_flag when 'qc' then '期初数' when 'cj' then '采购入库单' when 'ct' then '采购退货单' "
    "when 'xs' then case when l.gl_sl<0 then '顾客退货单' else '商品销售单' end when 'xt' then '顾客退货单' "
    "when 'pd' then '库存盘点单' when 'db' then case when l.gl_sl>0 then '库存调拨入库' else '库存调拨出库' end "
    "when 'bs' then '商品报损' when 'by' then '商品报溢' when 'sc' then '生产入库单' when 'st' then '次品返工单' "
    "when 'ly' then '部门领用单' when 'lt' then '部门退回单' when 'jg' then '加工入库' when 'bf' then '产品报废' "
    "when 'pl' then '配料出库' else '' end");

// The goods key over the goods master g: equal to (exact) or containing the
// key, in the form each column was stored in.
QString goodsKeyCondition(const QString &key, bool exact, QVariantList &binds)
{
    const LikeMatch match = exact ? LikeMatch::Exact : LikeMatch::Contains;
    QStringList parts;
    for (const char *c : {"g.g_sn", "g.g_jm"}) {
        parts << likeClause(QString::fromLatin1(c));
        binds << likePattern(key, StoredAs::Plain, match);
    }
    for (const char *c : {"g.g_name", "g.gg_name"}) {
        parts << likeClause(QString::fromLatin1(c));
        binds << likePattern(key, StoredAs::SqlSafeValue, match);
    }
    return QStringLiteral("(") + parts.join(QStringLiteral(" or ")) + QStringLiteral(")");
}

QString dayText(const QDate &d) { return d.toString(QStringLiteral("yyyy-MM-dd")); }

} // namespace

QString jxcmxKindText(const QString &flag, double q)
{
    static const QHash<QString, QString> texts{
        {QStringLiteral("cj"), QStringLiteral("采购入库单")}, {QStringLiteral("ct"), QStringLiteral("采购退货单")},
        {QStringLiteral("xt"), QStringLiteral("顾客退货单")}, {QStringLiteral("pd"), QStringLiteral("库存盘点单")},
        {QStringLiteral("bs"), QStringLiteral("商品报损")},   {QStringLiteral("by"), QStringLiteral("商品报溢")},
        {QStringLiteral("sc"), QStringLiteral("生产入库单")}, {QStringLiteral("st"), QStringLiteral("次品返工单")},
        {QStringLiteral("ly"), QStringLiteral("部门领用单")}, {QStringLiteral("lt"), QStringLiteral("部门退回单")},
        {QStringLiteral("jg"), QStringLiteral("加工入库")},   {QStringLiteral("bf"), QStringLiteral("产品报废")},
        {QStringLiteral("pl"), QStringLiteral("配料出库")}};
    if (flag == QLatin1String("qc"))
        return q != 0 ? QStringLiteral("期初数") : QString();
    if (flag == QLatin1String("xs"))
        return q < 0 ? QStringLiteral("顾客退货单") : QStringLiteral("商品销售单");
    if (flag == QLatin1String("db"))
        return q > 0 ? QStringLiteral("库存调拨入库") : q < 0 ? QStringLiteral("库存调拨出库") : QString();
    return texts.value(flag);
}

SqlText JxcmxLogic::detailSql(const JxcmxCriteria &c)
{
    if (c.noWarehouse())
        return {};
    QVariantList binds;
    // Sales at cost: the cost price, and the cost amount (a customer return's
    // taken positive); every other row at its own price and amount.
    const QString price = c.byCost
        ? QStringLiteral("case when %1 or %2 then l.gl_cbj else l.gl_dj end").arg(kSale, kCustomerReturn)
        : QStringLiteral("l.gl_dj");
    const QString amount = c.byCost
        ? QStringLiteral("case when %1 then l.gl_zcb when %2 then abs(l.gl_zcb) else l.gl_zje*(case when %3 then -1 else 1 end) end")
              .arg(kSale, kCustomerReturn, kNegated)
        : QStringLiteral("l.gl_zje*(case when %1 then -1 else 1 end)").arg(kNegated);
    QString inner = QStringLiteral(
        "select l.id,l.gl_flag,l.gl_djh,l.gl_kdrq,l.g_sn,l.g_name,l.gl_kc,l.gl_pjjj,l.gl_kczje,l.gl_checker,l.gl_chkrq,"
        "l.gl_sqsl,l.gl_sqje,l.a_name,l.ghs_name,l.ck_name,l.t_ph,g.dw_name,g.gg_name,g.color_name,c.gc_name,")
        + kKindText + QStringLiteral(" as dnote,case when ") + kInSide + QStringLiteral(" then 1 else 0 end as dside,")
        + QStringLiteral("l.gl_sl*(case when ") + kNegated + QStringLiteral(" then -1 else 1 end) as dsl,") + price
        + QStringLiteral(" as ddj,") + amount
        + QStringLiteral(" as dje from jxc_goodslist l join jxc_goods g on g.g_sn=l.g_sn "
                         "join jxc_goodsclass c on c.gc_sn=g.gc_sn where l.gl_kdrq>=? and l.gl_kdrq<=? and l.gl_flag in (")
        + kListedKinds
        + QStringLiteral(") and not (l.gl_flag in ('qc','db') and l.gl_sl=0) and l.g_name is not null");
    binds << periodStartText(c.from) << periodEndText(c.to);
    if (!c.warehouse().isEmpty()) {
        inner += QStringLiteral(" and l.ck_sn=?");
        binds << c.warehouse();
    }
    if (!c.classSn.isEmpty()) {
        inner += QStringLiteral(" and g.gc_sn=?");
        binds << c.classSn;
    }
    const QString key = c.key.trimmed();
    if (!key.isEmpty())
        inner += QStringLiteral(" and ") + goodsKeyCondition(key, c.exact, binds);
    const QString sql = QStringLiteral(
        "select gl_djh,gl_kdrq,ghs_name,g_sn,g_name,gc_name,dw_name,gg_name,color_name,dnote,ck_name,id,gl_flag,"
        "gl_sqsl,gl_sqje,case when dside=1 then dsl else 0 end as rksl,case when dside=1 then ddj else 0 end as rkdj,"
        "case when dside=1 then dje else 0 end as rkje,case when dside=0 then dsl else 0 end as cksl,"
        "case when dside=0 then ddj else 0 end as ckdj,case when dside=0 then dje else 0 end as ckje,"
        "gl_kc,gl_pjjj,gl_kczje,a_name,gl_checker,gl_chkrq,t_ph from (")
        + inner + QStringLiteral(") m order by ck_name,g_sn,gl_kdrq,id");
    return {sql, binds};
}

QString JxcmxLogic::goodsName(const QString &gSn)
{
    return db::getSqlValue(QStringLiteral("select g_name from jxc_goods where g_sn=? order by id limit 1"), {gSn});
}

bool JxcmxLogic::cancelDocument(const QString &number)
{
    LoginContext &x = ctx();
    x.gUnChkResult.clear();
    cancelAuditByNumber(number);
    return x.gUnChkResult == QLatin1String("ok");
}

report::Report JxcmxLogic::listReport(const JxcmxCriteria &c)
{
    const SqlText q = detailSql(c);
    const report::ReportDataset rows = q.isEmpty() ? report::ReportDataset() : report::ReportDataset::fromSql(q.sql, q.binds);
    return docframe::listReport(QStringLiteral("jxcmxb"), QStringLiteral("jxcmxb"), rows,
                                {{QStringLiteral("date1"), dayText(c.from)}, {QStringLiteral("date2"), dayText(c.to)}});
}

} // namespace jxc::accounts
