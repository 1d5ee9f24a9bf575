// A test's own tables on either engine: the CREATE TABLE is written with
// SQLite's declarations, as the schema writes its own, and on a server it
// is spelled as the schema code spells them (db::serverColumnType,
// db::idColumnDefinition).
#pragma once

#include "core/db/db.h"
#include "core/db/engine.h"

#include <QRegularExpression>
#include <QString>

namespace jxctest {

inline QString tableSql(const QString &sqliteSql)
{
    if (!jxc::db::isPostgres(jxc::db::conn()))
        return sqliteSql;
    QString sql = sqliteSql;
    static const QRegularExpression id(QStringLiteral("\\bid INTEGER PRIMARY KEY( AUTOINCREMENT)?"));
    sql.replace(id, jxc::db::idColumnDefinition(jxc::db::Engine::Postgres));
    static const QRegularExpression type(
        QStringLiteral("(?<= )(REAL|BOOLEAN|TEXT|INTEGER|N?VARCHAR\\(\\d+\\))(?=[ ,)])"));
    QString out;
    qsizetype from = 0;
    for (auto it = type.globalMatch(sql); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += sql.mid(from, m.capturedStart() - from) + jxc::db::serverColumnType(m.captured());
        from = m.capturedEnd();
    }
    return out + sql.mid(from);
}

} // namespace jxctest
