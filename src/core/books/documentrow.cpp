/*
 * Copies the first row of a query into texts keyed by lower-case column name, so later lookups
 * need no open statement.
 */
#include "core/books/documentrow.h"

namespace jxc {

std::optional<DocumentRow> DocumentRow::read(db::StatementCache &statements, const QString &table, qint64 id)
{
    // SQL cannot bind a table name, so it goes into the text; the id is bound.
    return readFirst(statements, QStringLiteral("select * from %1 where id=?").arg(table), {id});
}

std::optional<DocumentRow> DocumentRow::readFirst(db::StatementCache &statements, const QString &sql,
                                                  const QVariantList &binds)
{
    auto q = statements.read(sql, binds);
    if (!q.next())
        return std::nullopt;
    DocumentRow row;
    for (int c = 0, n = q.columnCount(); c < n; ++c) {
        // A name given twice reads as its first column, as QSqlRecord::indexOf() finds it.
        const QString name = q.columnName(c).toLower();
        if (row.m_texts.contains(name))
            continue;
        const QVariant v = q.value(c);
        // NULL is tested first, so a NULL BOOLEAN gives '' without reaching boolText().
        row.m_texts.insert(name, v.isNull() ? QString() : q.isBoolColumn(c) ? db::boolText(v) : db::valueText(v));
    }
    q.finish();
    return row;
}

// A misspelt column also reads as '', indistinguishable from NULL.
QString DocumentRow::text(const QString &column) const { return m_texts.value(column.toLower()); }

} // namespace jxc
