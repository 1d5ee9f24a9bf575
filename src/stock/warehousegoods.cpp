/*
 * Builds the statement that lists a warehouse's goods, and reads the stock and cost of a single
 * goods there.
 */
#include "stock/warehousegoods.h"

#include "core/db/db.h"

#include <QSqlQuery>

namespace jxc::stock {

docframe::SqlText warehouseGoodsSql(const QString &columns, const QString &warehouse, const QString &classCode)
{
    // `columns` becomes part of the statement text and must come from code, while the warehouse
    // and the class are bound, in the order of their question marks.
    QString sql = QStringLiteral("select %1 from jxc_goods a,jxc_kcsp b where a.g_sn=b.g_sn and a.g_jy=0 and "
                                 "a.g_sn<>'00000000' and b.ck_sn=?")
                      .arg(columns);
    QVariantList binds{warehouse};
    if (!classCode.isEmpty()) {
        sql += QStringLiteral(" and a.gc_sn=?");
        binds << classCode;
    }
    return {sql + QStringLiteral(" order by a.g_sn"), binds};
}

WarehouseStock warehouseStock(const QString &goods, const QString &warehouse)
{
    // The outer select has no table, so it yields a row even for an unknown goods; a missing
    // quantity is then NULL and reads as 0. coalesce passes over NULL only: a kc_cbj stored as 0
    // stays 0 and does not fall back to g_pjjj.
    QSqlQuery q = db::run(QStringLiteral("select (select kc_sl from jxc_kcsp where g_sn=? and ck_sn=? limit 1),"
                                         "coalesce((select kc_cbj from jxc_kcsp where g_sn=? and ck_sn=? limit 1),"
                                         "(select g_pjjj from jxc_goods where g_sn=? limit 1),0)"),
                          {goods, warehouse, goods, warehouse, goods});
    WarehouseStock s;
    if (q.next()) {
        s.quantity = q.value(0).toDouble();
        s.cost = q.value(1).toDouble();
    }
    return s;
}

} // namespace jxc::stock
