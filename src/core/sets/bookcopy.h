// Copies an account set's books from one connection to another, whichever
// engine each is on: a server set backed up into a SQLite file, a file's
// books brought onto a server. One read snapshot of the source, one write
// transaction on the target, every row of every designed table with its id
// (a server written through COPY), and every cell of every row compared on
// both sides before the target commits.
#pragma once

#include <QSqlDatabase>
#include <QString>

namespace jxc {

// Said when the rows read back from the target are not the rows read from
// the source, cell for cell; nothing of the copy is kept.
inline const QString kBookCopyMismatchText =
    QStringLiteral("复制后核对帐套数据不符（复制到的数据与原数据不同），没有写入任何数据。");
// Said when the source is of a later program, or of an older one not yet
// upgraded (a column of this program's tables missing).
inline const QString kBookCopyVersionText =
    QStringLiteral("两个帐套的版本不同，不能复制帐套数据；请先用本程序登录一次较旧的帐套以升级。");

// Replaces every row of the designed tables of `target` by the rows of
// `source`: reads `source` in one snapshot (a read-only repeatable-read
// transaction on a server, a read transaction on a file; no transaction
// may be open on it), and writes `target` in one write transaction (which
// takes the set's lock), ids kept and the id counters set past the source's
// so that no id is given twice. Each value goes in as the target's column
// type holds it; a value that type would change (a fraction or text in an
// integer column, a yes/no other than 0/1, a NUL or broken text, NaN,
// ±Infinity, a number beyond what the column keeps exactly) refuses the
// copy with AppError naming the table, the row's id and the column (a
// number column's blank text is no value, a yes/no "True"/"False" is 1/0).
// Before the commit it compares, table by table, a SHA-256 digest of every
// row's canonical text (every cell, typed) in id order as written and as
// read back from the target; a difference rolls the target back and throws
// AppError(kBookCopyMismatchText). A source of a later program or lacking a
// designed column: AppError(kBookCopyVersionText). Progress through
// progress() counting rows; its cancel throws OperationCancelled with the
// target rolled back. Returns the number of rows copied.
qint64 copyBooks(QSqlDatabase source, QSqlDatabase target);

// Writes the books of the server set that `server` is connected to into a
// new SQLite account-set file at `path` (which must not exist), through a
// connection of its own cloned from `server`. Throws on failure, the file
// then removed.
void writeServerBooksToFile(QSqlDatabase server, const QString &path);

} // namespace jxc
