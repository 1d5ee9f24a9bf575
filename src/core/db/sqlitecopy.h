// Copies of SQLite database files through SQLite's online backup: a
// snapshot of a file that other connections go on writing, into a new file,
// and the pages of one open file written into another (a restore). A file
// copied byte for byte, never opened by SQLite, is sqlitefiles'
// copyCommittedState.
#pragma once

#include <QSqlDatabase>
#include <QString>

namespace jxc::sqlitecopy {

// Copies the database at `sourcePath` into a new file at `copyPath` as one
// consistent snapshot of its committed state, while other connections go on
// reading and writing it: SQLite's online backup through connections of
// its own (a transaction the program holds open is not copied half done),
// all pages in one step. While another program holds the lock the copy
// needs it waits with kWaitingForWriteText shown through progress(); the
// operator's stop throws AppError(`stoppedText`), ten minutes
// kDatabaseBusyText. The copy is made owner-only, must pass SQLite's quick
// check (the copy of a damaged file is no copy) and is left in rollback
// mode, with no write-ahead log beside it. The source file is never
// created; `copyPath` is left to the caller when the copy fails. Throws
// AppError with a Chinese text naming `sourcePath` or `shownCopy`.
void copySnapshot(const QString &sourcePath, const QString &copyPath, const QString &shownCopy,
                  const QString &stoppedText);

// Writes every page of the file open on `source` into the file open on
// `target` (SQLite's online backup between the connections' own handles),
// in one write transaction of the target: its other connections see it
// either as it was or as `source`. The target's write lock is waited for as
// copySnapshot waits for its source's. The target then goes on in
// write-ahead-log mode, whatever mode the copied header names. Throws
// AppError.
void copyPagesInto(const QSqlDatabase &source, const QSqlDatabase &target, const QString &stoppedText);

// Takes the file open on `file` out of write-ahead-log mode: a file on its
// own (a backup), with no log beside it.
void endWriteAheadLog(const QSqlDatabase &file);

} // namespace jxc::sqlitecopy
