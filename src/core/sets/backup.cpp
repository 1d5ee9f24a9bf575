/*
 * Writes an account set, from a local database file or from the server, into a dated backup file
 * and removes backups that have outlived the configured number of days. Each copy is first built
 * under a .part name beside its target and then moved into place, after parts abandoned by earlier
 * copies have been cleared from the folder. backupDatabase() reads the folder from jxc_backup,
 * picks the source, copies and then prunes. The copy routines throw, and backupDatabase() turns
 * their failures into a log entry, a message and a Failed outcome.
 */
#include "core/sets/backup.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/base/rights.h"
#include "core/db/bookfolder.h"
#include "core/db/db.h"
#include "core/db/engine.h"
#include "core/db/platform.h"
#include "core/db/sqlitecopy.h"
#include "core/sets/bookcopy.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUuid>

#include <cstdio>

namespace jxc {

namespace {

// Caps the log entry; the operator's message keeps the full reason.
constexpr int kLogNoteLength = 200;
// A part that has not been written for this long belongs to no running copy.
constexpr qint64 kStalePartSeconds = 24 * 3600;
// Parts named without the process (written by earlier versions).
constexpr qint64 kUnownedPartSeconds = 600;

[[noreturn]] void failCopy(const QString &reason) { throw AppError(reason); }

} // namespace

// Zero also stands for a process number too long for qint64, because toLongLong() returns 0 when
// it cannot convert; such a part counts as abandoned.
bool processIsRunning(qint64 pid)
{
    if (pid <= 0)
        return false;
    if (pid == QCoreApplication::applicationPid())
        return true;
    return platform::processIsRunning(pid);
}

// A set named Shop at 14:07:09 on 5 March 2024 gives Shop24_03_05_14_07_09.DAT. Two backups of one
// name within the same second share a target, and the later replaces the earlier.
// isBackupFileName() must go on matching this form, or pruning will pass the files over.
QString backupFileName(const QString &ztName, const QDateTime &when)
{
    return ztName + when.toString(QStringLiteral("yy_MM_dd_HH_mm_ss")) + QStringLiteral(".DAT");
}

// Wants at least one character before the six two-digit groups and .DAT in capitals. The digits
// are not checked as a date, so 99_99_99_99_99_99 passes too.
bool isBackupFileName(const QString &fileName)
{
    static const QRegularExpression pattern(
        QStringLiteral("^.+\\d\\d_\\d\\d_\\d\\d_\\d\\d_\\d\\d_\\d\\d\\.DAT$"),
        QRegularExpression::DotMatchesEverythingOption);
    return pattern.match(fileName).hasMatch();
}

namespace {

// The name a copy is written under beside its target, carrying the process
// (removeStaleParts).
QString partPathOf(const QFileInfo &target)
{
    // Process 4321 writes Shop24_03_05_14_07_09.DAT.4321-1a2b3c4d.part. The random tail keeps two
    // copies of one process apart, and staying in the target's folder spares the final move from
    // crossing volumes.
    return target.absoluteFilePath() + QStringLiteral(".") + QString::number(QCoreApplication::applicationPid())
        + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::Id128).left(8) + QStringLiteral(".part");
}

} // namespace

void copyServerSetToFile(QSqlDatabase server, const QString &targetPath)
{
    const QFileInfo target(targetPath);
    if (!target.absoluteDir().exists())
        failCopy(QStringLiteral("备份文件夹不存在：%1").arg(QDir::toNativeSeparators(target.absolutePath())));
    removeStaleParts(target.absolutePath());
    const QString partPath = partPathOf(target);
    writeServerBooksToFile(server, partPath);
    // Rights are narrowed before the move, so the backup does not appear under its final name with
    // wider ones.
    makeOwnerOnlyFile(partPath);
    if (!platform::replaceFile(partPath, target.absoluteFilePath())) {
        QFile::remove(partPath);
        failCopy(QStringLiteral("无法写入备份文件：%1").arg(QDir::toNativeSeparators(target.absoluteFilePath())));
    }
}

void copyDatabaseFile(const QString &sourcePath, const QString &targetPath)
{
    if (!QFileInfo(sourcePath).isFile())
        failCopy(QStringLiteral("数据库文件不存在：%1").arg(QDir::toNativeSeparators(sourcePath)));
    const QFileInfo target(targetPath);
    if (!target.absoluteDir().exists())
        failCopy(QStringLiteral("备份文件夹不存在：%1").arg(QDir::toNativeSeparators(target.absolutePath())));

    // The copy is built under a name of its own and moved into place only
    // when it is complete, so an existing backup is never left half written.
    // The name carries the process, so that a part whose copy was killed
    // is known for one (removeStaleParts).
    removeStaleParts(target.absolutePath());
    const QString partPath = partPathOf(target);
    // Removes the part on every way out, including an exception from copySnapshot or a failed
    // replacement, for as long as path is set.
    struct PartFile {
        QString path;
        ~PartFile()
        {
            if (!path.isEmpty())
                QFile::remove(path);
        }
    } part{partPath};

    sqlitecopy::copySnapshot(sourcePath, partPath, targetPath, kBackupStoppedText);

    // An existing backup of the name is replaced in one step.
    if (!platform::replaceFile(partPath, target.absoluteFilePath()))
        failCopy(QStringLiteral("无法写入备份文件：%1").arg(QDir::toNativeSeparators(target.absoluteFilePath())));
    // The part has become the backup by now; an empty path tells the destructor there is nothing
    // to remove.
    part.path.clear();
}

void copyCurrentDatabase(const QString &targetPath)
{
    if (db::onServer(db::conn()))
        copyServerSetToFile(db::conn(), targetPath);
    else
        copyDatabaseFile(db::currentDatabasePath(), targetPath);
}

// Returns how many parts were really removed. Other .part files, whose names match neither
// pattern, are left alone, and so are symbolic links.
int removeStaleParts(const QString &folder)
{
    static const QRegularExpression owned(QStringLiteral("\\.(\\d+)-[0-9a-f]{8}\\.part$"));
    static const QRegularExpression unowned(QStringLiteral("\\.[0-9a-f]{12}\\.part$"));
    const QDir dir(folder);
    if (folder.isEmpty() || !dir.exists())
        return 0;
    const QDateTime now = QDateTime::currentDateTime();
    int removed = 0;
    const QFileInfoList parts = dir.entryInfoList({QStringLiteral("*.part")}, QDir::Files | QDir::Hidden);
    for (const QFileInfo &part : parts) {
        if (part.isSymLink())
            continue;
        // Seconds since the last write. A time in the future gives a negative number, so such a
        // part is not stale by age.
        const qint64 idle = part.lastModified().secsTo(now);
        bool stale = false;
        // A part goes at once when its process is gone, even if it is 60 seconds old. Past 86400
        // seconds it goes even if the number is running, since the system may have given that
        // number to another program.
        if (const QRegularExpressionMatch m = owned.match(part.fileName()); m.hasMatch())
            stale = idle > kStalePartSeconds || !processIsRunning(m.captured(1).toLongLong());
        else if (unowned.match(part.fileName()).hasMatch())
            stale = idle > kUnownedPartSeconds;
        if (stale && QFile::remove(part.absoluteFilePath()))
            ++removed;
    }
    return removed;
}

QString backupFailedText(const QString &reason)
{
    return QStringLiteral("数据库备份失败：%1").arg(reason);
}

namespace {

// The log is tried first and its failure swallowed, so the operator gets the message even when the
// database cannot be written.
BackupOutcome reportFailure(const QString &reason)
{
    BackupOutcome outcome;
    outcome.status = BackupOutcome::Failed;
    outcome.error = reason;
    const QString text = backupFailedText(reason);
    try {
        writeLog(text.left(kLogNoteLength));
    } catch (const std::exception &) {
        // The database itself may be what failed; the message below still
        // tells the operator.
    }
    prompt().information(text, kTitleSystem, PromptIcon::Warning);
    return outcome;
}

QString errorText(const std::exception &e)
{
    if (const auto *app = dynamic_cast<const AppError *>(&e))
        return app->text();
    if (const auto *dbe = dynamic_cast<const DbError *>(&e))
        return dbe->message();
    return QString::fromUtf8(e.what());
}

} // namespace

// An empty sourcePath means the set now connected, be it a file or on the server. A blank folder
// returns the untouched outcome with no message and no log entry.
BackupOutcome backupDatabase(const QString &folder, const QString &sourcePath, const QString &ztName,
                             const QDateTime &when)
{
    BackupOutcome outcome;
    if (folder.trimmed().isEmpty())
        return outcome;
    const QString target = QDir(folder.trimmed()).absoluteFilePath(backupFileName(ztName, when));
    try {
        if (sourcePath.isEmpty())
            copyCurrentDatabase(target);
        else
            copyDatabaseFile(sourcePath, target);
    } catch (const std::exception &e) {
        return reportFailure(errorText(e));
    }
    outcome.status = BackupOutcome::Done;
    outcome.file = target;
    // Pruning has a try of its own because the copy already exists; an error here must not turn a
    // finished backup into a failed one.
    try {
        outcome.deleted = deleteBackupFiles(folder.trimmed());
    } catch (const std::exception &) {
        // The backup is written; pruning runs again after the next one.
    }
    return outcome;
}

BackupOutcome backupDatabase()
{
    QString folder;
    try {
        folder = db::getSqlValue(QStringLiteral("select back_path from jxc_backup"));
    } catch (const std::exception &e) {
        return reportFailure(errorText(e));
    }
    // No configured folder means no backup is made, and the operator is not told.
    if (folder.trimmed().isEmpty())
        return {};
    // A server set has no file here: its books are written into one.
    const QString source
        = db::onServer(db::conn()) ? QString() : db::dataFolder() + QLatin1Char('/') + ctx().gZtDbName;
    return backupDatabase(folder, source, ctx().gZtName, QDateTime::currentDateTime());
}

// A blank or non-numeric back_days becomes 0 through toInt(), and 0 days switches pruning off in
// the overload below.
int deleteBackupFiles(const QString &folder)
{
    const int days = db::getSqlValue(QStringLiteral("select back_days from jxc_backup")).trimmed().toInt();
    return deleteBackupFiles(folder, days, QDateTime::currentDateTime());
}

// Age is counted back from the start of today, not from now. With 7 days on 10 May at 15:00, files
// last written before 3 May 00:00 go; one written exactly then stays, because the comparison is
// strict.
int deleteBackupFiles(const QString &folder, int days, const QDateTime &now)
{
    if (days <= 0 || folder.trimmed().isEmpty())
        return 0;
    const QDir dir(folder.trimmed());
    if (!dir.exists())
        return 0;
    const QDateTime midnight(now.date(), QTime(0, 0));
    // The cast comes before the multiplication because 25 days are already 2160000000 ms, more
    // than a 32-bit int holds.
    const qint64 keepMs = qint64(days) * 24 * 3600 * 1000;
    int deleted = 0;
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo &file : files) {
        // The set's name is not compared, so backups of different sets in one folder are pruned by
        // the same rule.
        if (file.isSymLink() || !isBackupFileName(file.fileName()))
            continue;
        if (file.lastModified().msecsTo(midnight) > keepMs && QFile::remove(file.absoluteFilePath()))
            ++deleted;
    }
    return deleted;
}

} // namespace jxc
