#include "stock/kcpdkind.h"

#include "core/context.h"
#include "core/db.h"
#include "core/textsafety.h"
#include "docframe/docentry.h"
#include "docframe/docpending.h"
#include "report/reportmodel.h"

#include <QSqlQuery>

namespace jxc::stock {

using namespace docframe;

namespace {

// " and <alias>.ck_asn like ?" while the operator is bound to warehouses.
QString binding(const QString &alias, QVariantList &binds)
{
    if (!warehouseBound())
        return QString();
    binds << QStringLiteral("%") + ctx().gAdminSn + QStringLiteral("%");
    return QStringLiteral(" and %1.ck_asn like ? ").arg(alias);
}

const QString kLineColumns = QStringLiteral(
    "select a.*,b.g_name,b.dw_name,b.gg_name,b.color_name,a.pd_sl-a.kc_sl as cysl from jxc_kcpdsp a,jxc_goods b "
    "where a.g_sn=b.g_sn and a.gl_djh=? ");

} // namespace

void kcpdInsertHeader(EntryHeader &h)
{
    QSqlQuery t = db::run(QStringLiteral("select coalesce(sum(pd_sl),0),coalesce(sum(kc_sl),0) from jxc_kcpdsp "
                                         "where gl_djh=?"),
                          {h.number});
    double counted = 0;
    double book = 0;
    if (t.next()) {
        counted = t.value(0).toDouble();
        book = t.value(1).toDouble();
    }
    t.finish();
    QSqlQuery q = db::run(QStringLiteral("insert into jxc_kcpd (gl_djh,pd_sl,kc_sl,pd_rq,pd_note,pd_status,pd_checker,"
                                         "pd_chkrq,ck_sn,u_sn,a_name) values (?,?,?,?,?,0,'','',?,?,?)"),
                          {h.number, counted, book, h.date, makeSqlSafe(h.note.trimmed()).left(100), h.warehouse,
                           h.handler, ctx().gAdminName});
    h.id = db::lastInsertId(q);
}

SqlText kcpdPendingSql(const PendingCriteria &criteria)
{
    QVariantList binds;
    QString sql = QStringLiteral("select a.*,a.pd_sl-a.kc_sl as cysl,b.ck_name from jxc_kcpd a,jxc_ckxx b where "
                                 "a.ck_sn=b.ck_sn and a.pd_status=0 ");
    sql += binding(QStringLiteral("b"), binds);
    sql += QStringLiteral(" and ") + likeClause(QStringLiteral("a.gl_djh")) + QStringLiteral(" order by a.gl_djh,a.id");
    binds << likePattern(criteria.key.trimmed(), StoredAs::Plain);
    return {sql, binds};
}

void kcpdRetotal(qint64 headerId)
{
    const QString number = db::getSqlValue(QStringLiteral("select gl_djh from jxc_kcpd where id=?"), {headerId});
    if (number.isEmpty())
        return;
    db::execSql(QStringLiteral("update jxc_kcpd set pd_sl=(select coalesce(sum(pd_sl),0) from jxc_kcpdsp where "
                               "gl_djh=?),kc_sl=(select coalesce(sum(kc_sl),0) from jxc_kcpdsp where gl_djh=?) "
                               "where id=?"),
                {number, number, headerId});
}

SqlText kcpdLinesSql(const QString &number) { return {kLineColumns + QStringLiteral("order by a.id desc"), {number}}; }

SqlText kcpdDocumentSql(const QueryCriteria &c)
{
    QVariantList binds;
    QString sql = QStringLiteral("select a.*,a.pd_sl-a.kc_sl as cysl,b.ck_name from jxc_kcpd a,jxc_ckxx b where "
                                 "a.ck_sn=b.ck_sn and a.pd_status=1 ");
    sql += binding(QStringLiteral("b"), binds);
    sql += QStringLiteral(" and a.pd_rq>=? and a.pd_rq<=? and ") + likeClause(QStringLiteral("a.gl_djh"))
        + QStringLiteral(" order by a.gl_djh desc");
    binds << dateText(c.from) << dateText(c.to) + QStringLiteral(" 23:59:59")
          << likePattern(c.partnerText.trimmed(), StoredAs::Plain);
    return {sql, binds};
}

SqlText kcpdDetailSql(const QueryCriteria &c)
{
    QVariantList binds;
    QString sql = QStringLiteral(
        "select a.*,b.g_name,b.dw_name,b.gg_name,b.color_name,a.pd_sl-a.kc_sl as cysl,c.pd_rq,c.pd_checker,c.pd_chkrq,"
        "d.ck_name from jxc_kcpdsp a,jxc_goods b,jxc_kcpd c,jxc_ckxx d where a.gl_djh=c.gl_djh and a.g_sn=b.g_sn and "
        "c.ck_sn=d.ck_sn and c.pd_status=1 ");
    sql += binding(QStringLiteral("d"), binds);
    const QString key = c.partnerText.trimmed();
    sql += QStringLiteral(" and c.pd_rq>=? and c.pd_rq<=? and (") + likeClause(QStringLiteral("b.g_sn"))
        + QStringLiteral(" or ") + likeClause(QStringLiteral("b.g_jm")) + QStringLiteral(" or ")
        + likeClause(QStringLiteral("b.g_name")) + QStringLiteral(") order by a.gl_djh desc,a.id");
    binds << dateText(c.from) << dateText(c.to) + QStringLiteral(" 23:59:59") << likePattern(key, StoredAs::Plain)
          << likePattern(key, StoredAs::Plain) << likePattern(key, StoredAs::SqlSafeValue);
    return {sql, binds};
}

SqlText kcpdGoodsSql(const QString &warehouse, const QString &classCode)
{
    QString sql = QStringLiteral("select a.g_sn,a.g_name,a.g_jm,a.dw_name,a.gg_name,a.g_sptm,a.color_name,a.g_jj,"
                                 "b.kc_sl,b.kc_cbj from jxc_goods a,jxc_kcsp b where a.g_sn=b.g_sn and a.g_jy=0 and "
                                 "a.g_sn<>'00000000' and b.ck_sn=?");
    QVariantList binds{warehouse};
    if (!classCode.isEmpty()) {
        sql += QStringLiteral(" and a.gc_sn=?");
        binds << classCode;
    }
    return {sql + QStringLiteral(" order by a.g_sn"), binds};
}

bool kcpdHasGoods(const QString &number, const QString &goods)
{
    return !db::getSqlValue(QStringLiteral("select g_sn from jxc_kcpdsp where g_sn=? and gl_djh=? limit 1"),
                            {goods, number})
                .isEmpty();
}

void kcpdEntryPrintVariables(report::Report &r, const EntryPrint &e)
{
    r.setVariable(QStringLiteral("jhDate"), e.date);
    r.setVariable(QStringLiteral("Note"), e.note);
    r.setVariable(QStringLiteral("ckName"), e.warehouseText);
}

} // namespace jxc::stock
