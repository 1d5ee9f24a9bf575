// Room on a table's pages, the engine's way.
//
// A server writes a changed row as a new version of the row, on the row's
// own page when that page has room for it, and then adds no entry to any
// index whose columns did not change; without room the version goes to
// another page and every index of the table gets an entry for it. A table
// whose rows are rewritten often keeps room on its pages by filling them
// only to its fill factor (a percent) when rows are inserted. SQLite
// rewrites a row in place and keeps no such room: nothing there.
#pragma once

#include <QSqlDatabase>
#include <QString>

namespace jxc::db {

// " with (fillfactor=N)" for a create table on a server (N below 100);
// empty on SQLite or for 100.
QString tableStorageClause(const QSqlDatabase &database, int fillFactor);
// The percent a table's pages are filled to by inserts: 100 when the table
// sets none (and always on SQLite).
int tableFillFactor(const QSqlDatabase &database, const QString &table);
// Sets it on a server, for the pages written from now on (the rows already
// stored keep their pages until they are written again); nothing on SQLite.
// Throws AppError for a table name that is not a plain name or a percent
// outside 10..100.
void setTableFillFactor(const QSqlDatabase &database, const QString &table, int fillFactor);

} // namespace jxc::db
