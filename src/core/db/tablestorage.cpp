/*
 * Builds, reads and alters the fillfactor storage parameter of Postgres tables, with 100 standing
 * for "no parameter set" throughout; on any other engine each function returns before it sends a
 * statement.
 */
#include "core/db/tablestorage.h"

#include "core/db/db.h"
#include "core/db/engine.h"

#include <QRegularExpression>
#include <QSqlQuery>

using namespace Qt::StringLiterals;

namespace jxc::db {

QString tableStorageClause(const QSqlDatabase &database, int fillFactor)
{
    if (engineOf(database) != Engine::Postgres || fillFactor >= 100)
        return QString();
    return u" with (fillfactor=%1)"_s.arg(fillFactor);
}

int tableFillFactor(const QSqlDatabase &database, const QString &table)
{
    if (engineOf(database) != Engine::Postgres)
        return 100;
    // An option is stored as text such as "fillfactor=70"; substr from 12 skips the 11 characters
    // up to the equals sign and leaves "70". lower() matches the folding of unquoted names.
    QSqlQuery q = run(database,
                      u"select (select substr(o, 12) from unnest(c.reloptions) o where o like 'fillfactor=%') "
                      "from pg_class c join pg_namespace n on n.oid = c.relnamespace "
                      "where n.nspname = current_schema() and c.relname = lower(?) and c.relkind = 'r'"_s,
                      {table});
    if (!q.next() || q.value(0).isNull())
        return 100;
    return q.value(0).toInt();
}

void setTableFillFactor(const QSqlDatabase &database, const QString &table, int fillFactor)
{
    if (engineOf(database) != Engine::Postgres)
        return;
    // ALTER TABLE takes no bound values, so the name goes into the statement's text and must match
    // this pattern first.
    static const QRegularExpression plainName(u"^[A-Za-z_][A-Za-z0-9_]*$"_s);
    if (!plainName.match(table).hasMatch() || fillFactor < 10 || fillFactor > 100)
        throw AppError(u"表%1的填充比例不合法：%2"_s.arg(table).arg(fillFactor));
    run(database, fillFactor >= 100 ? u"alter table %1 reset (fillfactor)"_s.arg(table)
                                    : u"alter table %1 set (fillfactor=%2)"_s.arg(table).arg(fillFactor));
}

} // namespace jxc::db
