#include "core/db/worktable.h"

#include "core/db/db.h"
#include "core/db/dbinternal.h"
#include "core/db/engine.h"
#include "core/db/statementcache.h"

#include <QStringList>

#include <algorithm>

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

QString valuesPlaces(int rows, int columns)
{
    if (rows <= 0 || columns <= 0)
        return QString();
    const QString row = u"(?"_s + u",?"_s.repeated(columns - 1) + u')';
    QString out;
    out.reserve(rows * (row.size() + 1));
    for (int i = 0; i < rows; ++i) {
        if (i > 0)
            out += u',';
        out += row;
    }
    return out;
}

int rowsPerStatement(int columns)
{
    // SQLite binds at most 32766 values a statement.
    constexpr int kValues = 30000;
    return std::max(1, kValues / std::max(1, columns));
}

int writeRows(StatementCache &cache, const QString &sql, const QVariantList &binds)
{
    QSqlDatabase database = cache.database();
    if (engineOf(database) == Engine::Postgres) {
        QSqlQuery q(database);
        detail::execServer(database, q, sql, binds, false);
        return q.numRowsAffected();
    }
    return cache.write(sql, binds);
}

int writeRowsInPieces(StatementCache &cache, const QString &sql, int columns, const QVariantList &binds)
{
    const qsizetype perStatement = qsizetype(rowsPerStatement(columns)) * columns;
    int changed = 0;
    for (qsizetype start = 0; start < binds.size(); start += perStatement) {
        const QVariantList piece = binds.mid(start, perStatement);
        changed += writeRows(cache, sql.arg(valuesPlaces(int(piece.size() / columns), columns)), piece);
    }
    return changed;
}

} // namespace jxc::db
