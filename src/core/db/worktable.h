// The session's temporary work tables: their names, their columns' types
// and their emptying, each written the engine's way here once.
#pragma once

#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>

namespace jxc::db {

// The qualified name of a temporary table: "temp.<name>" on SQLite,
// "pg_temp.<name>" on PostgreSQL.
QString tempTable(const QSqlDatabase &database, const QString &name);
// Empties the session's temporary table `name`: "delete" on SQLite (which
// reuses the freed pages), TRUNCATE on PostgreSQL. A server never vacuums a
// session's temporary tables, so rows only ever deleted stay there as dead
// versions that every later scan reads: a work table refilled at each search
// grew by its whole size each time. A server refuses TRUNCATE in a
// read-only transaction: empty the table before a ReadSnapshot.
void emptyTemporaryTable(QSqlDatabase database, const QString &name);

// A work table's columns take their types from
// declaredColumnType (core/db/columntypes.h), as the schema's do.

// The id column of a work table whose rows are read in the order they were
// inserted (an insert ... select numbers its rows in the select's order):
// SQLite's rowid, a server's identity column.
QString workTableIdColumn(const QSqlDatabase &database);

// The statement that makes the session's temporary table `name` unless it
// exists, for rows staged within one write transaction: `key` an integer
// primary key, then `columns`, each a name and the server's type of its
// values. On SQLite the columns take no type, so that each keeps its value
// as it was bound. On a server each has its type, and the rows go at every
// commit: a session's temporary table is never vacuumed, and rows only ever
// deleted would pile up as dead versions that every later stage steps over.
QString stageTableStatement(const QSqlDatabase &database, const QString &name, const QString &key,
                            const QList<QPair<QString, QString>> &columns);

} // namespace jxc::db
