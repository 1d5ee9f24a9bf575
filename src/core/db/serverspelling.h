// The program's statements are written once, in the spellings SQLite reads;
// a PostgreSQL server reads them through this translation, made once per
// statement text and kept. It changes only what the two engines spell
// differently and mean the same:
//   ?N (a value used again)        -> one value per place
//   temp.t                         -> pg_temp.t
//   a IS b / a IS NOT b            -> a IS NOT DISTINCT FROM b / IS DISTINCT FROM
//   a == b                         -> a = b
//   limit -1                       -> limit all
//   +col (a hint to SQLite's planner) -> col
//   rowid                          -> id (every table's INTEGER PRIMARY KEY)
//   CROSS JOIN t ON ...            -> JOIN t ON ...
//   (select ...) without an alias in FROM -> (select ...) as jxc_sN
//   like                           -> ilike (SQLite's LIKE ignores ASCII case)
//   round(x)                       -> round(x, 0) (half away from zero)
//   cast(x as real)                -> cast(x as double precision)
//   insert or ignore into ...      -> insert into ... on conflict do nothing
//   group_concat(x[, sep])         -> string_agg(cast(x as text), sep or ',')
//   max(a, b) / min(a, b)          -> greatest(a, b) / least(a, b)
// and sends every bound value as a literal of the statement (texts quoted
// with standard_conforming_strings on, numbers as numbers, doubles as
// float8), so that a value's type follows its place as on SQLite.
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>

namespace jxc::db {

// The statement spelled for the server, its '?' (and '?N') replaced by the
// bound values as literals. Throws DbError when the values do not match the
// placeholders or a value cannot be written as a literal.
QString serverStatement(const QString &sql, const QVariantList &binds);

// The server's spelling of a statement with its placeholders kept as '?',
// one per bound value in the order serverStatement fills them (tests).
QString serverSpelling(const QString &sql);

// A bound value as a literal of a server statement.
QString serverLiteral(const QVariant &value);

// The statement as an EXECUTE of a statement the connection prepared once
// for its text and the kinds of its values (doubles as float8, integers as
// bigint, the rest of unknown type, as their literals are): the server
// plans it once. Empty when the server cannot prepare it (a value whose
// type nothing tells, a statement that is not a select, insert, update or
// delete): then serverStatement() is sent. The kinds a value's literal
// has, so the prepared statement means what the literal statement means.
QString preparedServerStatement(const QSqlDatabase &database, const QString &sql, const QVariantList &binds);
// Forgets what a connection prepared (it closed; a new one prepares anew).
void forgetPreparedStatements(const QString &connectionName);

} // namespace jxc::db
