#include "core/db/sqlitecopy.h"

#include "core/db/bookfolder.h"
#include "core/db/db.h"
#include "core/db/dbinternal.h"
#include "core/db/sqlitehandle.h"
#include "core/db/sqliteraw.h"

#include <QDir>
#include <QFile>
#include <QStringList>

#include <sqlite3.h>

namespace jxc::sqlitecopy {

namespace {

// Copies every page of `source` into the main database of `dest` in one
// step of SQLite's online backup (one transaction on each side). While
// another program holds the lock it needs (`waiting` is the connection whose
// busy timeout is used: the target of a restore, the source of a backup), it
// waits with kWaitingForWriteText shown through progress() and tries again;
// when the operator stops waiting it throws AppError(`stoppedText`), after
// ten minutes kDatabaseBusyText. Other failures throw AppError with a
// Chinese text and the error code, never the driver's words. False when the
// backup could not begin.
bool backupAllPages(sqlite3 *dest, sqlite3 *source, sqlite3 *waiting, const QString &stoppedText)
{
    sqlite3_backup *backup = sqlite3_backup_init(dest, "main", source, "main");
    if (!backup)
        return false;
    struct Finish {
        sqlite3_backup *b;
        ~Finish() { sqlite3_backup_finish(b); }
    } finish{backup};
    // Another desk's lock is waited for as a write of the program waits for
    // it, with the note and the operator's stop. A step of all pages ends
    // with SQLITE_DONE; anything short of it is tried again.
    const int rc = db::detail::waitWhileBusy(
            waiting, [backup] { return sqlite3_backup_step(backup, -1); },
            [](int code) { return code == SQLITE_BUSY || code == SQLITE_LOCKED || code == SQLITE_OK; }, stoppedText);
    if (rc != SQLITE_DONE)
        throw AppError(QStringLiteral("数据库读写失败（错误代码%1）").arg(rc));
    return true;
}

// SQLite takes a file's name in UTF-8 on every system.
QByteArray sqliteFileName(const QString &path) { return path.toUtf8(); }

// The first lines of "PRAGMA quick_check": "ok" for a sound database.
QString quickCheck(sqlite3 *db)
{
    sqlite3_stmt *stmt = nullptr;
    if (sqlite3_prepare_v2(db, "PRAGMA quick_check(5)", -1, &stmt, nullptr) != SQLITE_OK)
        return QString::fromUtf8(sqlite3_errmsg(db));
    QStringList lines;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        lines << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(stmt, 0)));
    if (rc != SQLITE_DONE)
        lines << QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_finalize(stmt);
    return lines.join(QStringLiteral("; "));
}

} // namespace

void copySnapshot(const QString &sourcePath, const QString &copyPath, const QString &shownCopy,
                  const QString &stoppedText)
{
    // A connection of its own sees only committed data: a transaction
    // that the program holds open on its connection is not copied half
    // done, and other writers go on (WAL) while the snapshot is read.
    SqliteHandle source;
    if (sqlite3_open_v2(sqliteFileName(sourcePath).constData(), source.out(), SQLITE_OPEN_READWRITE, nullptr)
        != SQLITE_OK)
        throw AppError(QStringLiteral("无法打开数据库文件：%1").arg(QDir::toNativeSeparators(sourcePath)));
    sqlite3_busy_timeout(source.get(), sqliteraw::kBusyTimeoutMs);

    SqliteHandle dest;
    if (sqlite3_open_v2(sqliteFileName(copyPath).constData(), dest.out(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                        nullptr)
        != SQLITE_OK)
        throw AppError(QStringLiteral("无法写入备份文件：%1").arg(QDir::toNativeSeparators(shownCopy)));
    // A backup holds the books: owner-only, as its journal is then too.
    makeOwnerOnlyFile(copyPath);

    // All pages in one step: one read transaction, one snapshot.
    if (!backupAllPages(dest.get(), source.get(), source.get(), stoppedText))
        throw AppError(QStringLiteral("无法写入备份文件：%1").arg(QDir::toNativeSeparators(shownCopy)));
    // The copy holds the source's pages as they are: a damaged source
    // gives a damaged copy, which must not pass for a backup.
    const QString check = quickCheck(dest.get());
    if (check != QLatin1String("ok"))
        throw AppError(QStringLiteral("数据库文件已损坏，不能备份：%1（%2）")
                           .arg(QDir::toNativeSeparators(sourcePath), check.left(200)));
    // A backup is a file on its own: no write-ahead log beside it.
    sqliteraw::execPlain(dest.get(), "PRAGMA journal_mode=DELETE");
}

void copyPagesInto(const QSqlDatabase &source, const QSqlDatabase &target, const QString &stoppedText)
{
    sqlite3 *dest = sqliteraw::handleOf(target);
    // All pages in one step: the target changes in one write transaction.
    if (!backupAllPages(dest, sqliteraw::handleOf(source), dest, stoppedText))
        sqliteraw::fail(dest);
    // The copied header carries the source's journal mode; the target stays
    // in WAL mode.
    db::run(target, QStringLiteral("PRAGMA journal_mode=WAL"));
}

void endWriteAheadLog(const QSqlDatabase &file) { db::run(file, QStringLiteral("PRAGMA journal_mode=DELETE")); }

} // namespace jxc::sqlitecopy
