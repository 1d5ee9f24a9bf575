// A write that a test makes fail, on either engine: a trigger that aborts
// the statement with a message of the test's, so that the code under test
// meets a failing write midway and must leave the books as they were.
#pragma once

#include <QSqlDatabase>
#include <QString>

namespace jxctest {

// Makes the writes `clause` names fail with `message`. `clause` is written
// as for a trigger: "before update of g_kc on jxc_goods", "before delete on
// jxc_goodslist when old.gl_djh='X'" (a condition over new./old. after
// "when"). On SQLite a trigger of the connection alone (temporary); on a
// server a row trigger of the table, dropped with the test's database.
void failWrites(const QString &name, const QString &clause, const QString &message,
                QSqlDatabase database = QSqlDatabase());
// Lets those writes succeed again.
void stopFailingWrites(const QString &name, QSqlDatabase database = QSqlDatabase());

} // namespace jxctest
