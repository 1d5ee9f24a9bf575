#include "stock/warehousegoods.h"

namespace jxc::stock {

docframe::SqlText warehouseGoodsSql(const QString &columns, const QString &warehouse, const QString &classCode)
{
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

} // namespace jxc::stock
