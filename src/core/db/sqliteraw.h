// Statements through a raw SQLite handle, for the file-level work that the
// Qt driver does not reach (a file read as it lies, SQLite's online backup,
// the pages and schema table of a copy): what the units of core/db that do
// it share among themselves. Their failures are said in the program's words,
// never the driver's. Not for use outside src/core/db.
#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

struct sqlite3;

namespace jxc::sqliteraw {

// How long a file-level connection waits for another connection's lock
// inside each try.
inline constexpr int kBusyTimeoutMs = 10000;

// Throws AppError for the last failure of `db`: kDatabaseBusyText when
// another connection holds a lock, else "数据库读写失败（错误代码<code>）".
[[noreturn]] void fail(sqlite3 *db);
// The first column of every row of `sql` as text, its '?' bound to `binds`.
QStringList columnTexts(sqlite3 *db, const char *sql, const QStringList &binds = {});
// Every row of `sql`, its columns as texts.
QList<QStringList> rowTexts(sqlite3 *db, const char *sql);
// Runs `sql`, which gives no rows.
void execPlain(sqlite3 *db, const char *sql);
// The handle of an open connection to a SQLite file; throws AppError when
// it is not connected or not SQLite.
sqlite3 *handleOf(const QSqlDatabase &database);

} // namespace jxc::sqliteraw
