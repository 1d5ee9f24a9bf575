// A query its caller prepared once and runs many times through the driver
// (a writer of many lines), run with the waiting and the errors of db::run().
#pragma once

#include "core/db/db.h"

namespace jxc::db {

// Runs `query`, prepared and bound on `database`: outside a transaction it
// waits for another desk's write lock with the note, as every statement
// does; throws DbError on failure (`sql` names the statement).
void execPrepared(QSqlDatabase database, QSqlQuery &query, const QString &sql);

} // namespace jxc::db
