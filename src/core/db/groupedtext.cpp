#include "core/db/groupedtext.h"

#include "core/db/engine.h"

using namespace Qt::StringLiterals;

namespace jxc::db {

QString groupedCaseBlindValue(const QSqlDatabase &database, const QString &expression)
{
    if (engineOf(database) == Engine::Postgres)
        return u"cast(min(cast(%1 as text)) as citext)"_s.arg(expression);
    return expression;
}

} // namespace jxc::db
