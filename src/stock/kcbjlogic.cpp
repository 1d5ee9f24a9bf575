/*
 * Builds the SQL and the report behind the reminder window without running the list queries
 * itself. Each query function returns the text together with its bind values, and the caller
 * passes both on. The placeholders are positional, so binds must be appended in the order in which
 * their question marks appear in the text. User input goes in as bind values through likePattern,
 * not into the text.
 */
#include "stock/kcbjlogic.h"

#include "core/base/context.h"
#include "core/base/textsafety.h"
#include "core/books/ledger.h"
#include "core/db/db.h"
#include "report/printdata.h"
#include "stock/kccxlogic.h"
#include "stock/stocklayouts.h"

namespace jxc::stock {

namespace {

// Appends three patterns to binds, so it has to be called when the earlier placeholders already
// have their values and its text must be added right after them. A blank key adds neither text nor
// binds. The name is matched with a different stored form than the two codes, hence the separate
// pattern. alias is empty or ends with a dot, such as "a.".
QString keyCondition(const QString &alias, const QString &key, QVariantList &binds)
{
    const QString k = key.trimmed();
    if (k.isEmpty())
        return QString();
    binds << likePattern(k, StoredAs::Plain) << likePattern(k, StoredAs::SqlSafeValue) << likePattern(k, StoredAs::Plain);
    return QStringLiteral(" and (%1 or %2 or %3)")
        .arg(likeClause(alias + QStringLiteral("g_sn")), likeClause(alias + QStringLiteral("g_name")),
             likeClause(alias + QStringLiteral("g_jm")));
}

// The latest row of each customer: its largest k_rq, and of that date the largest id.
const QString kLatestCustomerRows = QStringLiteral(
    "select a.*,b.kh_name,b.kh_tele,b.kh_address from jxc_ysyfk a,jxc_khxx b where a.k_ghskh=b.kh_sn and "
    "a.k_type='kh' and coalesce(b.kh_forbid,0)=0 and round(coalesce(a.k_ljje,0),6)<>0 and a.id=(select x.id from "
    "jxc_ysyfk x where x.k_type='kh' and x.k_ghskh=a.k_ghskh order by x.k_rq desc,x.id desc limit 1)");

} // namespace

SqlText stockAlarmSql(const QString &ckSn, const QString &key)
{
    const QString ck = warehouseFilter(ckSn);
    QVariantList binds;
    if (ck.isEmpty()) {
        // The first value is the number of decimals for round(). With 2 decimals and a g_zdkc of
        // 5, a stock of 4.996 rounds to 5.00 and is left out, while 4.99 is listed. A null g_zdkc
        // makes the comparison null, so such goods do not appear.
        binds << ctx().cbjs() << kPseudoGoods;
        QString sql = QStringLiteral("select g_sn,g_name,dw_name,gg_name,color_name,g_zdkc,g_kc as kc from jxc_goods "
                                     "where round(coalesce(g_kc,0),?)<g_zdkc and g_sn<>? and coalesce(g_jy,0)=0");
        sql += keyCondition(QString(), key, binds);
        return {sql + QStringLiteral(" order by g_kc,g_sn"), binds};
    }
    binds << ck;
    QString sql = QStringLiteral("select a.g_sn,a.g_name,a.dw_name,a.gg_name,a.color_name,a.g_zdkc,b.kc_sl as kc "
                                 "from jxc_goods a,jxc_kcsp b where a.g_sn=b.g_sn and b.ck_sn=?");
    sql += keyCondition(QStringLiteral("a."), key, binds);
    return {sql + QStringLiteral(" order by b.kc_sl,a.g_sn"), binds};
}

SqlText receivablesSql(const QString &khSn)
{
    // The latest row is chosen before its balance counts: with 100 on an older row and 0 on the
    // latest, the customer is absent and the older row does not step in.
    if (khSn.isEmpty())
        return {kLatestCustomerRows + QStringLiteral(" order by a.k_ghskh,a.k_rq,a.id"), {}};
    return {kLatestCustomerRows + QStringLiteral(" and a.k_ghskh=? order by a.k_ghskh,a.k_rq,a.id"), {khSn}};
}

SqlText receivablesByNameSql(const QString &name)
{
    const QString n = name.trimmed();
    if (n.isEmpty())
        return receivablesSql();
    // arg() applies to the appended literal alone, so the shared query text is not scanned for
    // place markers.
    return {kLatestCustomerRows
                + QStringLiteral(" and (%1 or %2 or %3) order by a.k_ghskh,a.k_rq,a.id")
                      .arg(likeClause(QStringLiteral("b.kh_name")), likeClause(QStringLiteral("b.kh_jm")),
                           likeClause(QStringLiteral("b.kh_sn"))),
            {likePattern(n, StoredAs::SqlSafeValue), likePattern(n, StoredAs::Plain), likePattern(n, StoredAs::Plain)}};
}

SqlText customerPickerSql(const QString &text)
{
    // The left join keeps customers whose type has no row in jxc_khtype; their ktname is null.
    QString sql = QStringLiteral("select a.*,b.kt_name as ktname from jxc_khxx a left join jxc_khtype b on "
                                 "a.kt_sn=b.kt_sn where coalesce(a.kh_forbid,0)=0");
    QVariantList binds;
    const QString t = text.trimmed();
    if (!t.isEmpty()) {
        sql += QStringLiteral(" and (%1 or %2 or %3)")
                   .arg(likeClause(QStringLiteral("a.kh_name")), likeClause(QStringLiteral("a.kh_jm")),
                        likeClause(QStringLiteral("a.kh_sn")));
        binds << likePattern(t, StoredAs::SqlSafeValue) << likePattern(t, StoredAs::Plain)
              << likePattern(t, StoredAs::Plain);
    }
    return {sql + QStringLiteral(" order by a.id"), binds};
}

QString countLabel(int rows) { return QString::number(rows) + QStringLiteral(" 条"); }

report::Report reminderReport(const report::ReportDataset &rows, const QString &warehouseName)
{
    report::Report r;
    const QString path = report::reportTemplatePath(QStringLiteral("sjtxkc.fr3"));
    if (!r.load(path))
        r = reminderLayout();
    // Set after the fallback, because assigning the built-in layout replaces the whole report.
    r.setDataset(QStringLiteral("sjtxkc"), rows);
    r.setVariable(QStringLiteral("ckName"), warehouseName);
    return r;
}

} // namespace jxc::stock
