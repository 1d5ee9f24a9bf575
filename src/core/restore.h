// Restoring an account-set database from a backup file.
//
// A restore never copies a file over a database that may be open: the chosen
// file is checked (an SQLite database of the program's text encoding and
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
// as they were.
#pragma once

#include "core/db.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

namespace jxc {

inline const QString kRestoreDoneText = QStringLiteral("恢复完成！");

// The tables that an account-set database of every schema version holds; a
// file without them is not accepted.
const QStringList &requiredAccountSetTables();

struct AccountSetFileCheck {
    bool ok = false;
    QString reason;   // why the file is refused (shown to the operator)
    QString version;  // cs_employdate of the file (its schema version)
};
// Restore: a file about to replace the books (integrity_check, an operator
// required). Open: an account set about to be logged into (quick_check, a
// data folder on a network file system refused); the login applies it
// before it connects, so nothing is written into a file that fails.
enum class FileCheckPurpose { Restore, Open };
// Checks a candidate file without changing it (it is read only, and a file
// that no program has open is read as it lies). The reason names the file.
AccountSetFileCheck checkAccountSetFile(const QString &path, FileCheckPurpose purpose = FileCheckPurpose::Restore);

// Writes the content of the database file `sourcePath` into the database open
// on `target` (online backup into the connection's own handle), then runs the
// dated upgrade on it. The target must not be inside a transaction. The
// source is checked and upgraded on a copy first. Throws AppError with the
// reason when the data could not be written (the target is then unchanged:
// a foreign schema, an upgrade that fails on the copy), or
// RestoreUpgradeError when the data was written but the upgrade of the
// target failed (it runs again at the next login).
void restoreIntoConnection(const QString &sourcePath, QSqlDatabase target);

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
