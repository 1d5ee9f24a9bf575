/*
 * Reads and writes the customer prices in jxc_khbj, joined to jxc_goods for display. The two list
 * methods only build SQL with its bound values for a grid to run, while the others go to the
 * database at once. Adding and changing share the price check, the rounding and the note cleaning,
 * so both store values in the same form. Refusals are shown to the user from here, and callers
 * learn of them only through the 0 or false returned.
 */
#include "masterdata/partners/khbjlogic.h"

#include "core/base/context.h"
#include "core/base/formats.h"
#include "core/base/prompt.h"
#include "core/base/textsafety.h"
#include "core/db/db.h"

#include <QDate>

namespace jxc::masterdata {

namespace {

QString today() { return QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")); }

// Trimming comes before the cut so that outer blanks do not use up the limit: three blanks
// followed by 32 characters keep all 32.
QString cleanNote(const QString &note) { return makeSqlSafe(note.trimmed().left(CustomerPriceLogic::noteLimit())); }

} // namespace

ListQuery CustomerPriceLogic::priceQuery(const QString &khSn) const
{
    // a.* also brings the row's id, which the price window needs for changing and deleting.
    return {QStringLiteral("select a.*,b.g_name,b.dw_name,b.gg_name from jxc_khbj a,jxc_goods b where "
                           "a.g_sn=b.g_sn and a.kh_sn=? order by a.id"),
            {khSn}};
}

ListQuery CustomerPriceLogic::goodsQuery() const
{
    return {QStringLiteral("select * from jxc_goods where g_sn<>'00000000' and g_jy=0 order by g_sn"), {}};
}

QVariantMap CustomerPriceLogic::goods(const QString &gSn) const
{
    const QList<QVariantMap> rows = db::selectRows(QStringLiteral("select * from jxc_goods where g_sn=? limit 1"), {gSn});
    return rows.isEmpty() ? QVariantMap() : rows.first();
}

QVariantMap CustomerPriceLogic::price(qint64 id) const
{
    const QList<QVariantMap> rows = db::selectRows(QStringLiteral("select * from jxc_khbj where id=?"), {id});
    return rows.isEmpty() ? QVariantMap() : rows.first();
}

bool CustomerPriceLogic::refusePrice(double price) const
{
    // The price is judged as it would be stored. If xsws() gives 2 decimals, 0.004 rounds to 0 and
    // is refused, though it is above 0 as typed.
    if (roundToDecimals(price, ctx().xsws()) > 0)
        return false;
    prompt().information(kPriceNotPositiveText);
    return true;
}

qint64 CustomerPriceLogic::add(const QString &khSn, const QString &gSn, double price, const QString &note) const
{
    if (refusePrice(price))
        return 0;
    // The duplicate check and the insert run in one transaction, which is rolled back before the
    // message appears so that it is not held open while the user reads.
    Transaction tx;
    if (!db::getSqlValue(QStringLiteral("select g_sn from jxc_khbj where g_sn=? and kh_sn=? limit 1"), {gSn, khSn})
             .isEmpty()) {
        tx.rollback();
        prompt().information(kPriceExistsText);
        return 0;
    }
    QSqlQuery q = db::run(QStringLiteral("insert into jxc_khbj (g_sn,kh_sn,kb_dj,a_name,kb_note,kb_date) "
                                         "values (?,?,?,?,?,?)"),
                          {gSn, khSn, roundToDecimals(price, ctx().xsws()), ctx().gAdminName, cleanNote(note), today()});
    // The id is taken from the insert's own query before the commit and serves as the success
    // value.
    const qint64 id = db::lastInsertId(q);
    tx.commit();
    return id;
}

bool CustomerPriceLogic::modify(qint64 id, double price, const QString &note) const
{
    if (refusePrice(price))
        return false;
    // a_name stays that of whoever added the row.
    return db::execSql(QStringLiteral("update jxc_khbj set kb_dj=?,kb_note=?,kb_date=? where id=?"),
                       {roundToDecimals(price, ctx().xsws()), cleanNote(note), today(), id})
           > 0;
}

bool CustomerPriceLogic::remove(qint64 id) const
{
    if (!prompt().question(kDeletePriceQuestion))
        return false;
    // True means the user agreed to the delete; the number of deleted rows is not looked at.
    db::execSql(QStringLiteral("delete from jxc_khbj where id=?"), {id});
    return true;
}

} // namespace jxc::masterdata
