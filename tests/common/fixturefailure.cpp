/*
 * Plants and removes triggers that make chosen writes raise an error. SQLite takes the clause as
 * written, with the raise in the trigger body; PostgreSQL needs the clause taken apart and a
 * separate function for the trigger to call. A drop there must name the table, so planting records
 * it under the trigger's name and stopFailingWrites must be given that same name.
 */
#include "fixturefailure.h"

#include "core/db/db.h"
#include "core/db/engine.h"
#include "fixture.h"

#include <QHash>
#include <QRegularExpression>

namespace jxctest {

namespace {

// The table of each failing trigger on a server (its drop names it).
QHash<QString, QString> &serverTriggerTables()
{
    static QHash<QString, QString> tables;
    return tables;
}

QSqlDatabase orAccountSet(QSqlDatabase database) { return database.isValid() ? database : jxc::db::conn(); }

// Doubles inner quotes, so it's becomes 'it''s'.
QString quoted(const QString &text) { return QLatin1Char('\'') + QString(text).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); }

} // namespace

void failWrites(const QString &name, const QString &clause, const QString &message, QSqlDatabase database)
{
    database = orAccountSet(database);
    if (!jxc::db::isPostgres(database)) {
        jxc::db::execSql(database, QStringLiteral("create temp trigger %1 %2 begin select raise(abort,%3); end")
                                       .arg(name, clause, quoted(message)));
        return;
    }
    // Captures the clause through its table, the table, and any condition: "before delete on
    // jxc_goodslist when old.gl_djh='X'" gives "before delete on jxc_goodslist", "jxc_goodslist"
    // and "old.gl_djh='X'".
    static const QRegularExpression parts(QStringLiteral("^(.*\\son\\s+(\\w+))(?:\\s+when\\s+(.*))?$"),
                                          QRegularExpression::CaseInsensitiveOption
                                              | QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = parts.match(clause.trimmed());
    if (!m.hasMatch())
        qFatal("failWrites: a clause without a table: %s", qPrintable(clause));
    // The desks' role makes no trigger or function: the set's owner plants them.
    database = ownerOf(database);
    const QString function = QStringLiteral("jxctest_fail_") + name;
    // The function outlives stopFailingWrites, so "or replace" lets a name be planted again.
    jxc::db::execSql(database, QStringLiteral("create or replace function %1() returns trigger language plpgsql as "
                                              "$f$ begin raise exception using message = %2; end $f$")
                                   .arg(function, quoted(message)));
    // PostgreSQL requires parentheses around the condition.
    const QString when = m.captured(3).isEmpty() ? QString() : QStringLiteral(" when (%1)").arg(m.captured(3));
    jxc::db::execSql(database, QStringLiteral("create trigger %1 %2 for each row%3 execute function %4()")
                                   .arg(name, m.captured(1), when, function));
    serverTriggerTables().insert(name, m.captured(2));
}

void stopFailingWrites(const QString &name, QSqlDatabase database)
{
    database = orAccountSet(database);
    if (!jxc::db::isPostgres(database)) {
        // A temporary trigger exists only on the connection that made it, so pass the same one
        // here.
        jxc::db::execSql(database, QStringLiteral("drop trigger %1").arg(name));
        return;
    }
    // take() also forgets the table.
    jxc::db::execSql(ownerOf(database), QStringLiteral("drop trigger %1 on %2").arg(name, serverTriggerTables().take(name)));
}

} // namespace jxctest
