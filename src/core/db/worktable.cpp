#include "core/db/worktable.h"

#include "core/db/db.h"
#include "core/db/engine.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace jxc::db {

QString tempTable(const QSqlDatabase &database, const QString &name)
{
    return (engineOf(database) == Engine::Postgres ? u"pg_temp."_s : u"temp."_s) + name;
}

void emptyTemporaryTable(QSqlDatabase database, const QString &name)
{
    run(database, (engineOf(database) == Engine::Postgres ? u"truncate table "_s : u"delete from "_s)
                      + tempTable(database, name));
}

QString workTableIdColumn(const QSqlDatabase &database)
{
    return engineOf(database) == Engine::Postgres ? idColumnDefinition(Engine::Postgres) : u"id integer primary key"_s;
}

QString stageTableStatement(const QSqlDatabase &database, const QString &name, const QString &key,
                            const QList<QPair<QString, QString>> &columns)
{
    const bool server = engineOf(database) == Engine::Postgres;
    QStringList parts{key + u" integer primary key"_s};
    for (const auto &[column, serverType] : columns)
        parts << (server ? column + u' ' + serverType : column);
    return u"create temp table if not exists %1 (%2)%3"_s.arg(name, parts.join(u','),
                                                              server ? u" on commit delete rows"_s : QString());
}

} // namespace jxc::db
