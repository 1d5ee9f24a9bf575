// Restoring an account-set database from a backup file.
//
// A restore never copies a file over a database that may be open: a private
// copy of the chosen file is checked (an SQLite database of the program's text encoding and
// page layout that opens, passes integrity_check, holds the account-set
// tables and an operator, carries no trigger or view, no table, column,
// constraint or index that the program does not make, and no schema version
// later than the program's), the database as it was
// is kept as a safety copy, and the chosen file is copied aside and brought
// up to the current schema there; only a copy whose tables and columns are
// exactly those the program creates is written into the database, through
// SQLite's online backup, page by page inside one write transaction of the
// target connection. Other connections (WAL mode) see either the old or the
// restored database, never a mixture. Whatever is refused leaves the books
// as they were, and leaves nothing open or behind.
//
// The chosen file is read, never opened by SQLite: its header first (a file
// that is no account set is not copied at all), its companions looked at
// before anything opens them (a -journal, -wal or -shm that is no plain file
// refuses it; a rollback journal refuses it only when SQLite would roll it
// back), and then the file with the committed frames of its write-ahead log
// copied as one state under SQLite's read lock (core/db/sqlitefiles.h), even
// while another program writes and checkpoints it.
#pragma once

#include "core/db/db.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace jxc {

inline const QString kRestoreDoneText = QStringLiteral("恢复完成！");
// The note shown (through progress()) while a file's pages are checked.
inline const QString kCheckingAccountSetText = QStringLiteral("正在检查帐套数据库文件，请稍候……");
// The note shown while a restore copies the chosen file (its steps count
// MiB); 取消 stops the restore with kRestoreStoppedText.
inline const QString kCopyingSourceText = QStringLiteral("正在读取所选的备份文件，请稍候……");
// A restore's private folder that has not changed for this long belongs to
// no running restore.
inline constexpr qint64 kRestoreLeftoverSeconds = 24 * 3600;

// The tables that an account-set database of every schema version holds; a
// file without them is not accepted.
const QStringList &requiredAccountSetTables();

struct AccountSetFileCheck {
    bool ok = false;
    QString reason;   // why the file is refused (shown to the operator)
    QString version;  // cs_employdate of the file (its schema version)
    // Open of a set of the current version: its kept totals' tally does not
    // agree with its ledger (ledgerTotalsAgree); no reader may take them.
    bool totalsDisagree = false;
};
// Restore: a file about to replace the books (integrity_check, an operator
// required). Open: an account set about to be logged into (quick_check, a
// data folder on a network file system refused); the login applies it
// before it connects, so nothing is written into a file that fails. Reopen:
// Open without reading the pages, for a set in the state the program itself
// left it (see checkAccountSetBeforeUse); the schema and header are checked
// all the same.
enum class FileCheckPurpose { Restore, Open, Reopen };
// Checks a candidate file without changing it (it is read only through a
// memory map, and a file that no program has open is read as it lies; a
// refused file is left with nothing new beside it). Every row of its schema
// table must be an object the program makes, whatever the case of its type
// or name; a read-only header, a table whose row numbers are used up, an
// unfinished rollback journal beside it (one that SQLite would roll back), a
// -journal, -wal or -shm beside it that is not a plain file (refused before
// anything opens it), and (at an opening) planner statistics refuse it. While the pages are read kCheckingAccountSetText is
// shown. The reason names the file.
AccountSetFileCheck checkAccountSetFile(const QString &path, FileCheckPurpose purpose = FileCheckPurpose::Restore);

// The last check before the first write through the connection the program
// will use: its schema read through that connection (after any journal was
// rolled back) holds nothing but the program's objects. '' when it may be
// used, else the reason naming the file.
QString connectionSchemaRefusal(QSqlDatabase database);

// What the books open on `database` lack or have beyond the program's
// tables and columns ("缺少表…", "表…缺少列…", "表…多出列…", up to three
// joined by "；"); '' when they hold exactly those. Asked after an upgrade,
// which makes whatever an older set may lack.
QString schemaMismatch(QSqlDatabase database);

// The check of a server set's books as a file's schema is checked: the
// catalog of the database `server` is connected to compared with what the
// schema code makes (db::inspectServerCatalog), before anything of the set
// is read or run. '' when it may be used, else the reason (the words a file
// gets) naming the database: `opening` at a login, else for a restore into
// it. `missing`, when given, receives what the set lacks of the design (an
// upgrade makes it).
QString serverSchemaRefusal(QSqlDatabase server, bool opening, QStringList *missing = nullptr);

// Test hook: runs after a file passed its check, before it is used (the
// login connects to it, a restore writes its checked copy).
void setAfterCheckHookForTest(std::function<void()> hook);
void runAfterCheckHook();

// Writes the content of the database file `sourcePath` into the database open
// on `target` (online backup into the connection's own handle), then runs the
// dated upgrade on it. The target must not be inside a transaction. The
// bytes of the source are copied read-only into a private folder beside the
// target (nothing is replayed, nothing written beside the source; the copy
// shows kCopyingSourceText and may be stopped); that copy is checked whole,
// upgraded, and is what goes into the target. While another program holds the write
// lock of the target the restore waits with the note and may be stopped
// (kRestoreStoppedText). Throws AppError with the
// reason when the data could not be written (the target is then unchanged:
// a foreign schema, an upgrade that fails on the copy), or
// RestoreUpgradeError when the data was written but the upgrade of the
// target failed (it runs again at the next login).
void restoreIntoConnection(const QString &sourcePath, QSqlDatabase target);

// Said when the operator stopped a copy of a set onto a server.
inline const QString kCopyToServerStoppedText = QStringLiteral("复制已停止，本机的帐套保持不变。");
// The books of this desk's set file at `path` written into the server set
// open on `server` (copyBooks), through the same door a login and a restore
// pass: the file's companions looked at before anything opens it (a
// -journal, -wal or -shm that is no plain file, or a rollback journal that
// SQLite would roll back, refuses it), the file and the committed frames of
// its log copied read-only under SQLite's read lock into a private folder of
// this desk's books folder (a set this program has open: through SQLite's
// online backup), that copy checked as a login checks a set (header, pages,
// schema rows, version, id counters, planner statistics), upgraded, and
// copied. The file and whatever lies beside it are left as they were, to
// the byte and the mode. Every step shows its note through progress(); the
// cancel stops it (kCopyToServerStoppedText). Throws AppError with the
// reason in the operator's words, without the file's path.
//
// The file is checked and staged when the object is made, before anything
// of the server is touched (no set is made for a file that is refused);
// writeInto() then copies the staged books into the new server set.
class StagedRestore;
class SetFileForServer {
public:
    explicit SetFileForServer(const QString &path);
    ~SetFileForServer();
    SetFileForServer(const SetFileForServer &) = delete;
    SetFileForServer &operator=(const SetFileForServer &) = delete;
    void writeInto(QSqlDatabase server);

private:
    QString m_path;
    std::unique_ptr<StagedRestore> m_staged;
};

// A restore copies the chosen file into a private folder of the books'
// folder, ".restore-<process>-<random>" (owner-only), removed when the
// restore ends. Removes those in `booksFolder` that a restore which was
// killed left: the process that made it has ended, or it has not changed
// for a day. Run at start-up; returns the number removed.
int removeRestoreLeftovers(const QString &booksFolder);

class RestoreUpgradeError : public AppError {
public:
    using AppError::AppError;
};

// The name of the safety copy kept before a restore: the account set's name,
// "(恢复前)", the time as yy_MM_dd_hh_mm_ss and ".DAT".
QString restoreSafetyFileName(const QString &ztName, const QDateTime &when);

struct RestoreOutcome {
    bool done = false;
    QString error;        // the reason when not done
    QString warning;      // done, but the upgrade stopped: its reason
    QString safetyCopy;   // where the database as it was is kept ('' when there was none)
};

// Restores the database of the account set in use (the account-set
// connection) from `sourcePath`: check, safety copy into `safetyFolder`,
// restore, upgrade. Nothing is shown; the caller reports the outcome.
RestoreOutcome restoreCurrentDatabase(const QString &sourcePath, const QString &safetyFolder);

// Restores a server set that is not in use, through `target`, a connection
// of its own to the set's database: check, safety copy (a set file) into
// `safetyFolder`, the rows in one transaction.
RestoreOutcome restoreServerSet(const QString &sourcePath, QSqlDatabase target, const QString &ztName,
                                const QString &safetyFolder);

// Restores the database file of an account set that is not in use, through a
// connection of its own; a missing database file is created.
RestoreOutcome restoreAccountSetFile(const QString &sourcePath, const QString &targetPath, const QString &ztName,
                                     const QString &safetyFolder);

// After the database in use was replaced: the logged-in operator is looked up
// again by name (code and role as the restored rows hold them) and the
// parameters are loaded again. False when the operator is not in the
// restored data: a new login is needed.
bool reloadLoginValues();

} // namespace jxc
