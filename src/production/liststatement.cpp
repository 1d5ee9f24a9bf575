/*
 * Builds a list query step by step, each call adding SQL text and its values to one statement and
 * returning it for chaining. Placeholders are positional, so text and values must grow in the same
 * order. Period, code and keyword conditions open with "and", so a where condition must already
 * precede them.
 */
#include "production/liststatement.h"

#include "docframe/docsql.h"

namespace jxc::production {

ListStatement &ListStatement::bind(const QVariant &value)
{
    m_sql.sql += QStringLiteral(" ? ");
    m_sql.binds << value;
    return *this;
}

ListStatement &ListStatement::period(const QString &column, const QDate &from, const QDate &to)
{
    m_sql.sql += QStringLiteral(" and %1>=? and %1<=? ").arg(column);
    // The end time keeps the last day in: from and to both 2024-03-05 still match a row at 15:30
    // that day.
    m_sql.binds << from.toString(QStringLiteral("yyyy-MM-dd"))
                << to.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59");
    return *this;
}

ListStatement &ListStatement::only(const QString &column, const QString &code)
{
    // An empty code or "-1" adds no condition, leaving the column unrestricted.
    if (!code.isEmpty() && code != QLatin1String("-1")) {
        m_sql.sql += QStringLiteral(" and %1=? ").arg(column);
        m_sql.binds << code;
    }
    return *this;
}

ListStatement &ListStatement::binding(const QString &alias)
{
    m_sql.sql += docframe::warehouseBinding(alias, m_sql.binds);
    return *this;
}

ListStatement &ListStatement::keyword(const QString &key, const QList<QPair<QString, StoredAs>> &columns)
{
    const QString k = key.trimmed();
    // A blank key must stop here, before the "and" is written.
    if (k.isEmpty() || columns.isEmpty())
        return *this;
    docframe::LikeParts p;
    for (const auto &c : columns)
        p.add(c.first, k, c.second);
    m_sql.sql += QStringLiteral(" and ") + p.joined();
    m_sql.binds << p.binds;
    return *this;
}

QList<QPair<QString, StoredAs>> goodsKeyColumns(const QString &alias, bool withSpec)
{
    QList<QPair<QString, StoredAs>> c{{alias + QStringLiteral(".g_sn"), StoredAs::Plain},
                                      {alias + QStringLiteral(".g_name"), StoredAs::SqlSafeValue},
                                      {alias + QStringLiteral(".g_jm"), StoredAs::Plain}};
    if (withSpec)
        c.append({alias + QStringLiteral(".gg_name"), StoredAs::SqlSafeValue});
    return c;
}

} // namespace jxc::production
