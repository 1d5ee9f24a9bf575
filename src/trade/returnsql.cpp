/*
 * Builds and runs the SQL that different kinds of return share, with table and key names taken
 * from ReturnTables. The th_ amount, status and settlement columns are written into the
 * statements, so a header table used here must have them. Amounts are stored negated: the insert
 * and the re-total turn the sign on the way in, and the movement query turns it back for display.
 */
#include "trade/returnsql.h"

#include "core/base/context.h"
#include "core/base/formats.h"
#include "core/db/db.h"
#include "docframe/docentry.h"
#include "ui/datepresets.h"

#include <QSqlQuery>

namespace jxc::trade {

using namespace docframe;

void insertReturnHeader(const ReturnTables &t, EntryHeader &h)
{
    // Names go in through arg and values through placeholders, so the value list must follow the
    // column list. A value of 100 with 40 refunded is stored as -100 and -40.
    QSqlQuery q = db::run(
        QStringLiteral("insert into %1 (gl_djh,%2,ck_sn,%3,th_yfje,th_sfje,u_sn,th_note,a_name,th_status,"
                       "th_checker,th_chkrq,th_qk,th_jsfs) values (?,?,?,?,?,?,?,?,?,0,'','',0,1)")
            .arg(t.header, t.partnerKey, t.dateColumn),
        {h.number, h.partner, h.warehouse, h.date, -1 * h.payable, -1 * h.paid, h.handler, h.note.trimmed().left(200),
         ctx().gAdminName});
    // The caller gets the new row's id through the header it passed in.
    h.id = db::lastInsertId(q);
}

SqlText returnPendingSql(const ReturnTables &t, const PendingCriteria &criteria)
{
    QVariantList binds;
    // Rounding to six places removes floating-point residue: -0.3 minus -0.1 could otherwise show
    // as -0.19999999999999998.
    QString sql = QStringLiteral(
        "select a.*,b.%1,round(a.th_yfje-a.th_sfje,6) as wfje,c.ck_name,d.u_name from %2 a,%3 b,"
        "jxc_ckxx c,jxc_user d where a.%4=b.%4 and a.th_status=0 and a.ck_sn=c.ck_sn and a.u_sn=d.u_sn ")
        .arg(t.partnerName, t.header, t.partnerTable, t.partnerKey);
    sql += warehouseBinding(QStringLiteral("c"), binds);
    const LikeParts n = t.partnerLike(QStringLiteral("b"), criteria.partnerText.trimmed());
    LikeParts k;
    k.add(QStringLiteral("a.gl_djh"), criteria.key.trimmed(), StoredAs::Plain);
    k.add(QStringLiteral("a.th_note"), criteria.key.trimmed(), StoredAs::SqlSafeValue);
    // A row has to match both groups, the partner and the key; within the key, number or note will
    // do.
    sql += QStringLiteral(" and ") + n.joined() + QStringLiteral(" and ") + k.joined()
        + QStringLiteral(" order by a.gl_djh,a.id");
    binds << n.binds << k.binds;
    return {sql, binds};
}

void retotalReturn(const ReturnTables &t, qint64 headerId)
{
    const QVariantMap h =
        db::selectRows(QStringLiteral("select gl_djh,th_jsfs from %1 where id=?").arg(t.header), {headerId}).value(0);
    // An id without a header row changes nothing.
    if (h.isEmpty())
        return;
    const double total = textNumber(numberText(textNumber(db::getSqlValue(
        QStringLiteral("select sum(th_zje) from %1 where gl_djh=?").arg(t.lines), {h.value(QStringLiteral("gl_djh"))}))));
    // Both conditions are needed to keep the refund. With lines of 60 and 40 the value becomes
    // -100; a stored refund of -30 then stays, and otherwise it becomes -100 too.
    if (db::valueText(h.value(QStringLiteral("th_jsfs"))) == QLatin1String("1") && ctx().isOn(t.keepPaidParam))
        db::execSql(QStringLiteral("update %1 set th_yfje=? where id=?").arg(t.header), {-1 * total, headerId});
    else
        db::execSql(QStringLiteral("update %1 set th_yfje=?,th_sfje=? where id=?").arg(t.header),
                    {-1 * total, -1 * total, headerId});
}

SqlText returnDocumentLinesSql(const QString &lines, const QVariantMap &row)
{
    return {QStringLiteral("select a.*,b.g_name,b.dw_name,b.gg_name,b.color_name,b.g_sccs,b.g_kc,b.g_bz from %1 a,"
                           "jxc_goods b where a.g_sn=b.g_sn and a.gl_djh=? order by a.id")
                .arg(lines),
            {row.value(QStringLiteral("gl_djh"))}};
}

SqlText returnMovementSql(const QString &flag, const QString &key, const QueryCriteria &c, const QString &goods)
{
    QVariantList binds;
    LikeParts like;
    like.add(QStringLiteral("a.gl_djh"), key, StoredAs::Plain);
    like.add(QStringLiteral("a.ghs_name"), key, StoredAs::SqlSafeValue);
    QString sql = QStringLiteral("select a.*,(-1*a.gl_sl) as sl,(-1*a.gl_zje) as zje from jxc_goodslist a,jxc_ckxx b "
                                 "where a.gl_flag=? and a.ck_sn=b.ck_sn and ")
        + like.joined() + QStringLiteral(" and a.gl_kdrq>=? and a.gl_kdrq<=?");
    binds << flag << like.binds << periodStartText(c.from) << periodEndText(c.to);
    // Goods and warehouse are appended in this order, text and binds together, after the period.
    if (!goods.isEmpty()) {
        sql += QStringLiteral(" and a.g_sn=?");
        binds << goods;
    }
    sql += warehouseBinding(QStringLiteral("b"), binds) + QStringLiteral(" order by a.id");
    return {sql, binds};
}

} // namespace jxc::trade
