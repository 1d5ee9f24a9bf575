// A trigger that makes chosen writes of the account set fail, as a full disk
// or a refused row would, on either engine: SQLite's trigger raises
// abort; on a server a row trigger calls a function that raises an
// exception. Either way the statement fails and the caller sees a DbError.
#pragma once

#include "core/db/db.h"
#include "core/db/engine.h"
#include "fixture.h"

#include <QString>

namespace jxctest {

// `name`: the trigger's name; `timing`: when and on what, as both engines
// spell it ("before update on jxc_bssp", "before insert on jxc_spxs");
// `condition`: a condition over new./old. values, empty for every row.
inline void addFailingTrigger(const QString &name, const QString &timing, const QString &condition = QString(),
                              const QString &message = QStringLiteral("made to fail"))
{
    QString text = message;
    text.replace(QLatin1Char('\''), QStringLiteral("''"));
    if (jxc::db::isPostgres(jxc::db::conn())) {
        // The desks' role makes no trigger: the owner plants it.
        const QSqlDatabase owner = ownerOf(jxc::db::conn());
        jxc::db::execSql(owner, QStringLiteral("create function %1() returns trigger language plpgsql as "
                                        "$fail$ begin raise exception '%2'; end $fail$")
                             .arg(name, text));
        jxc::db::execSql(owner, QStringLiteral("create trigger %1 %2 for each row %3 execute function %1()")
                             .arg(name, timing,
                                  condition.isEmpty() ? QString() : QStringLiteral("when (%1)").arg(condition)));
    } else {
        jxc::db::execSql(QStringLiteral("create trigger %1 %2 %3 begin select raise(abort,'%4'); end")
                             .arg(name, timing,
                                  condition.isEmpty() ? QString() : QStringLiteral("when %1").arg(condition), text));
    }
}

} // namespace jxctest
