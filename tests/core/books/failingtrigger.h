// A write that fails on purpose, on either engine: a trigger that stops the
// writes one event names with "磁盘已满", to show that a failure part-way
// leaves the books as they were.
#pragma once

#include "core/db/db.h"
#include "core/db/engine.h"
#include "fixture.h"

#include <QRegularExpression>
#include <QString>

namespace jxctest {

// `event` is a trigger's head as SQLite writes it: "before insert on
// jxc_log", "before update on jxc_goods when new.g_sn='G2'". On SQLite a
// temporary trigger; on a server a trigger function of the test's own
// database (it has no temporary triggers).
inline void addFailingTrigger(const QString &name, const QString &event)
{
    if (!jxc::db::isPostgres(jxc::db::conn())) {
        jxc::db::execSql(QStringLiteral("create temp trigger %1 %2 begin select raise(abort,'磁盘已满'); end")
                             .arg(name, event));
        return;
    }
    static const QRegularExpression head(QStringLiteral("^\\s*(before|after)\\s+(insert|update|delete)\\s+on\\s+"
                                                        "(\\w+)(?:\\s+when\\s+(.+))?$"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = head.match(event);
    if (!m.hasMatch())
        throw jxc::AppError(QStringLiteral("trigger event not understood: ") + event);
    // The desks' role makes no trigger: the owner plants it.
    const QSqlDatabase owner = ownerOf(jxc::db::conn());
    jxc::db::execSql(owner, QStringLiteral("create function %1_fn() returns trigger language plpgsql as "
                                    "$body$ begin raise exception '磁盘已满'; end $body$")
                         .arg(name));
    const QString when = m.captured(4).isEmpty() ? QString() : QStringLiteral(" when (%1)").arg(m.captured(4));
    jxc::db::execSql(owner, QStringLiteral("create trigger %1 %2 %3 on %4 for each row%5 execute function %1_fn()")
                         .arg(name, m.captured(1), m.captured(2), m.captured(3), when));
}

inline void removeFailingTrigger(const QString &name)
{
    if (!jxc::db::isPostgres(jxc::db::conn()))
        jxc::db::execSql(QStringLiteral("drop trigger %1").arg(name));
    else
        jxc::db::execSql(ownerOf(jxc::db::conn()), QStringLiteral("drop function %1_fn() cascade").arg(name));
}

} // namespace jxctest
