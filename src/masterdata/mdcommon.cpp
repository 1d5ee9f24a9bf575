/*
 * Takes column widths from the schema's declarations to limit or cut text, and searches the
 * referring columns for a value. inputLimit and fitColumn both rest on columnWidth, where 0 means
 * that no width is declared.
 */
#include "masterdata/mdcommon.h"

#include "core/db/db.h"
#include "core/sets/schema.h"

#include <QRegularExpression>

namespace jxc::masterdata {

int columnWidth(const QString &table, const QString &column)
{
    static const QRegularExpression width(QStringLiteral("\\((\\d+)\\)"));
    const QRegularExpressionMatch m = width.match(schema::columnDefinition(table, column));
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

int inputLimit(const QString &table, const QString &column, int designed)
{
    const int width = columnWidth(table, column);
    if (width <= 0)
        return designed;
    // For a width of 16, a designed limit of 20 gives 16, 10 gives 10, and 0 gives 16.
    return designed > 0 ? std::min(designed, width) : width;
}

QString fitColumn(const QString &text, const QString &table, const QString &column)
{
    const int width = columnWidth(table, column);
    return width > 0 ? text.left(width) : text;
}

bool isReferenced(const QList<CodeReference> &references, const QString &value)
{
    // The first hit ends the search; an empty list of references gives false.
    for (const CodeReference &r : references) {
        // Table and column names come from the program's own lists, never from input.
        const QString sql = QStringLiteral("select 1 from %1 where %2=? limit 1").arg(r.table, r.column);
        if (!db::getSqlValue(sql, {value}).isEmpty())
            return true;
    }
    return false;
}

} // namespace jxc::masterdata
