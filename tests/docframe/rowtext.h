// The first row of a select as "a|b|c", each value as the program shows it
// (numbers as numbers: 3 and 10.5, whichever engine stored them), so that
// a check reads the same on a SQLite file and on a server.
#pragma once

#include "core/db/db.h"
#include "core/db/dbvalue.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>

namespace jxctest {

inline QString rowText(const QString &sql, const QVariantList &binds = {})
{
    QSqlQuery q = jxc::db::run(sql, binds);
    if (!q.next())
        return QString();
    QStringList cells;
    for (int i = 0; i < q.record().count(); ++i)
        cells << jxc::db::fieldText(q, i);
    return cells.join(QLatin1Char('|'));
}

} // namespace jxctest
