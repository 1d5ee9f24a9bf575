/*
 * Each answer turns on the connection's engine: the column helpers ask for it on every call, while
 * NumberColumnValues asks once, when constructed, and converts by that flag.
 */
#include "core/db/columntypes.h"

#include "core/db/engine.h"

namespace jxc::db {

QString idColumn(const QSqlDatabase &database) { return idColumnDefinition(engineOf(database)); }

QString declaredColumnType(const QSqlDatabase &database, const QString &declared)
{
    return isPostgres(database) ? serverColumnType(declared) : declared;
}

NumberColumnValues::NumberColumnValues(const QSqlDatabase &database) : m_numbersOnly(isPostgres(database)) {}

QVariant NumberColumnValues::operator()(const QVariant &value, bool yesNo) const
{
    // Only strings are converted; nulls and values already typed, such as a double, pass through.
    if (!m_numbersOnly || value.isNull() || value.typeId() != QMetaType::QString)
        return value;
    const QString text = value.toString().trimmed();
    if (text.isEmpty())
        return QVariant();
    if (yesNo) {
        if (text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
            return 1;
        if (text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
            return 0;
    }
    // Other text goes on untrimmed and unchecked: " 5 " keeps its spaces, and "True" stays text
    // when yesNo is false.
    return value;
}

} // namespace jxc::db
