/*
 * Builds where-clause fragments together with the values for their ? marks, so typed text travels
 * as binds and not inside the SQL. warehouseBinding and chosenFilter append to the caller's bind
 * list, so the caller must place the fragments in the order it called them.
 */
#include "docframe/docsql.h"

#include "core/base/context.h"
#include "docframe/docpending.h"

namespace jxc::docframe {

void LikeParts::add(const QString &column, const QString &key, StoredAs stored)
{
    clauses << likeClause(column);
    binds << likePattern(key, stored);
}

// Needs at least one add() before it: without clauses the result is "()", which is no valid
// condition.
QString LikeParts::joined() const { return QStringLiteral("(") + clauses.join(QStringLiteral(" or ")) + QStringLiteral(")"); }

LikeParts supplierLike(const QString &alias, const QString &key)
{
    LikeParts p;
    p.add(alias + QStringLiteral(".ghs_sn"), key, StoredAs::Plain);
    p.add(alias + QStringLiteral(".ghs_name"), key, StoredAs::SqlSafeValue);
    p.add(alias + QStringLiteral(".ghs_jm"), key, StoredAs::Plain);
    return p;
}

LikeParts customerLike(const QString &alias, const QString &key)
{
    LikeParts p;
    p.add(alias + QStringLiteral(".kh_sn"), key, StoredAs::Plain);
    p.add(alias + QStringLiteral(".kh_name"), key, StoredAs::SqlSafeValue);
    p.add(alias + QStringLiteral(".kh_jm"), key, StoredAs::Plain);
    return p;
}

QString warehouseBinding(const QString &alias, QVariantList &binds)
{
    // An unbound operator gets neither text nor bind, which keeps marks and binds equal in number.
    if (!warehouseBound())
        return QString();
    binds << QStringLiteral("%") + ctx().gAdminSn + QStringLiteral("%");
    return QStringLiteral(" and %1.ck_asn like ? ").arg(alias);
}

QString chosenFilter(const QString &column, const QString &value, QVariantList &binds)
{
    if (value.isEmpty())
        return QString();
    binds << value;
    return QStringLiteral(" and %1=? ").arg(column);
}

} // namespace jxc::docframe
