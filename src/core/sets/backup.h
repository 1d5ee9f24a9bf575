// Backups of the account-set database (the window-free routines): a
// consistent copy of the live database file, named after the account set and
// the moment of the copy, and the pruning of old backup files.
//
// Backup file: <folder>/<account-set name><yy_MM_dd_hh_mm_ss>.DAT, e.g. the
// account set "A" copied on 2019-04-05 at 14:03:09 gives A19_04_05_14_03_09.DAT.
// A second copy within the same second replaces the first.
#pragma once

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

namespace jxc {

inline const QString kBackupStoppedText = QStringLiteral("备份已停止，没有写入备份文件。");
inline const QString kRestoreStoppedText = QStringLiteral("恢复已停止，帐套数据没有任何改变。");
// The backup file name (without folder) of an account set at a moment.
QString backupFileName(const QString &ztName, const QDateTime &when);
// True for names of the backup pattern: a non-empty account-set name, then
// the time as yy_MM_dd_hh_mm_ss, then ".DAT".
bool isBackupFileName(const QString &fileName);

// Copies the SQLite database at `sourcePath` to `targetPath` as one
// consistent snapshot of its committed state, while other connections go on
// reading and writing it (the online backup of SQLite through a connection
// of its own). The copy is written beside the target and moved into place
// when complete, replacing an existing file. The source file is never
// created. Throws AppError with the reason on failure.
void copyDatabaseFile(const QString &sourcePath, const QString &targetPath);

// Writes the books of the server set `server` is connected to into a new
// SQLite account-set file at `targetPath` (writeServerBooksToFile: one
// snapshot, rows and amounts compared), under a part name first and moved
// into place when complete, replacing an existing file. Throws AppError.
void copyServerSetToFile(QSqlDatabase server, const QString &targetPath);
// Copies the database of the account set in use (the account-set
// connection) to `targetPath` as copyDatabaseFile does. The books of a set on
// a database server are written into a new SQLite account-set file, the same
// format a file set's backup has (writeServerBooksToFile: one snapshot, rows
// and amounts compared), moved into place when complete.
void copyCurrentDatabase(const QString &targetPath);

// True while the process `pid` runs (this one included): what a copy or a
// restore of that process left behind is still in use.
bool processIsRunning(qint64 pid);

// A copy is written as "<target>.<process id>-<random>.part" and renamed to
// the target when complete. Removes the parts in `folder` that no running
// copy writes any more: the program that wrote them has ended (a copy that
// was killed), or they have not been written for a day. Returns the number
// removed.
int removeStaleParts(const QString &folder);

struct BackupOutcome {
    enum Status { Skipped, Done, Failed };
    Status status = Skipped;
    QString file;     // the backup written (Done)
    QString error;    // the reason (Failed)
    int deleted = 0;  // expired backups removed afterwards
};

// The automatic backup (timer, exit): the folder is back_path of jxc_backup;
// when it is empty nothing happens (Skipped). Otherwise the current account
// set's database (data/ + ctx().gZtDbName) is copied into the folder under
// backupFileName(ctx().gZtName, now), then expired backups are pruned with
// deleteBackupFiles. A failed copy is shown through prompt() and written to
// the operation log; it is never passed over in silence.
BackupOutcome backupDatabase();
// The same with everything given (tests, the backup windows); an empty
// `sourcePath` is the account set in use (copyCurrentDatabase), as a server
// set always is.
BackupOutcome backupDatabase(const QString &folder, const QString &sourcePath, const QString &ztName,
                             const QDateTime &when);

// The text shown and logged for a failed backup.
QString backupFailedText(const QString &reason);

// Deletes the expired backup files of `folder`: the days kept are back_days
// of jxc_backup ("0" when empty; 0 keeps everything). Returns the number of
// files deleted.
int deleteBackupFiles(const QString &folder);
// A file is expired when midnight of `now`'s date minus the file's last-write
// time is more than `days` days. Only files whose names follow the backup
// pattern (isBackupFileName) are considered, whichever account set they
// belong to; any other file in the folder is left alone. days <= 0 keeps all.
int deleteBackupFiles(const QString &folder, int days, const QDateTime &now);

} // namespace jxc
