/*
 * Keeps the settings row of jxc_backup and carries out backup and restore, telling the user the
 * outcome through prompt(). A full backup saves the row, updates the login context and the main
 * window's timer, and then copies the data with copyNow, which the reduced backup shares. A
 * restore claims the set, replaces the data and reloads the login values. Where `settled` is
 * called, it comes before the message, so that a progress bar behind the message already shows the
 * right state.
 */
#include "admin/backupwinlogic.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/db/db.h"
#include "core/db/engine.h"
#include "core/sets/accountset.h"
#include "core/sets/backup.h"
#include "core/sets/desks.h"
#include "core/sets/restore.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

namespace jxc::admin {

QString operatorMissingText(const QString &operatorName)
{
    return QStringLiteral("恢复的数据中没有当前操作员“%1”，请重新登录！").arg(operatorName);
}

const QStringList &keptDaysItems()
{
    static const QStringList items{QStringLiteral("5"), QStringLiteral("7"), QStringLiteral("10"),
                                   QStringLiteral("15")};
    return items;
}

// One instance for the whole program, handed out by reference so that the hooks can be set from
// outside. Either hook may be empty and is tested before it is called.
BackupWindowHooks &backupWindowHooks()
{
    static BackupWindowHooks hooks;
    return hooks;
}

std::optional<BackupSettings> BackupLogic::load()
{
    QSqlQuery q = db::run(QStringLiteral("select back_auto,back_sj,back_days,back_path,back_exit from jxc_backup"));
    if (!q.next())
        return std::nullopt;
    BackupSettings s;
    // The flags are written as 1 or 0 but compared here as text; only exactly "True" counts as on.
    s.autoBackup = db::fieldText(q, 0) == QLatin1String("True");
    // back_sj can be null because saveReducedSettings leaves it out; null then reads as one hour.
    s.hours = q.value(1).isNull() ? 1 : q.value(1).toInt();
    s.days = q.value(2).toInt();
    s.folder = db::fieldText(q, 3);
    s.backupOnExit = db::fieldText(q, 4) == QLatin1String("True");
    return s;
}

void BackupLogic::saveSettings(const BackupSettings &settings)
{
    // The row is replaced, not updated, so that load, which reads only the first row, finds the
    // current one. The transaction keeps a failed insert from leaving the table empty.
    Transaction tx;
    db::execSql(QStringLiteral("delete from jxc_backup"));
    db::execSql(QStringLiteral("insert into jxc_backup (back_auto,back_sj,back_days,back_path,back_exit) "
                               "values (?,?,?,?,?)"),
                {settings.autoBackup ? 1 : 0, settings.hours, settings.days, settings.folder.trimmed(),
                 settings.backupOnExit ? 1 : 0});
    tx.commit();
}

void BackupLogic::saveReducedSettings(const QString &folder, bool backupOnExit)
{
    Transaction tx;
    db::execSql(QStringLiteral("delete from jxc_backup"));
    db::execSql(QStringLiteral("insert into jxc_backup (back_auto,back_days,back_path,back_exit) values (?,?,?,?)"),
                {0, 0, folder.trimmed(), backupOnExit ? 1 : 0});
    tx.commit();
}

namespace {

bool copyNow(const QString &folder, const std::function<void(bool)> &settled = {})
{
    // A server set's books are written into a file (an empty source).
    const QString source = db::onServer(db::conn()) ? QString() : db::currentDatabasePath();
    const BackupOutcome outcome = backupDatabase(folder, source, ctx().gZtName, QDateTime::currentDateTime());
    // A failure has been shown and logged by backupDatabase.
    if (outcome.status != BackupOutcome::Done)
        return false;
    // Only success is reported; on failure the caller learns the result from the return value, and
    // runWithProgress starts from "not done" anyway.
    if (settled)
        settled(true);
    prompt().information(kBackupDoneText);
    return true;
}

} // namespace

bool BackupLogic::backup(const BackupSettings &settings, const std::function<void(bool)> &settled) const
{
    const QString folder = settings.folder.trimmed();
    if (folder.isEmpty()) {
        prompt().information(kBackupPathRequiredText);
        return false;
    }
    // Saved before the folder is checked, so the settings and the timer change even when the
    // folder turns out to be missing and false is returned.
    saveSettings(settings);
    LoginContext &c = ctx();
    c.gBackAuto = settings.autoBackup ? QStringLiteral("1") : QStringLiteral("0");
    c.gBackExit = settings.backupOnExit ? QStringLiteral("1") : QStringLiteral("0");
    c.gBackSj = settings.hours;
    // With automatic backup on and 3 hours the hook gets 3; with it off it gets 0, which stops the
    // timer.
    if (const auto &hook = backupWindowHooks().setBackupTimer)
        hook(settings.autoBackup ? settings.hours : 0);
    if (!QFileInfo(folder).isDir()) {
        prompt().information(kBackupFolderMissingText);
        return false;
    }
    // Pruning follows a written backup (backupDatabase) with the days just saved.
    return copyNow(folder, settled);
}

bool BackupLogic::backupReduced(const QString &folder, bool backupOnExit) const
{
    if (folder.trimmed().isEmpty()) {
        prompt().information(kBackupPathRequiredText);
        return false;
    }
    saveReducedSettings(folder, backupOnExit);
    // Days are 0 now: nothing is pruned.
    return copyNow(folder.trimmed());
}

bool BackupLogic::restore(const QString &file, const std::function<void(bool)> &settled) const
{
    if (file.trimmed().isEmpty()) {
        prompt().information(kRestorePathRequiredText);
        return false;
    }
    // A server set is restored only while no other desk works in it, and is
    // held alone meanwhile.
    const SetAlone alone(db::conn());
    // `alone` lives until the method returns, so the reload and the closing messages still run
    // under it.
    if (!alone.granted()) {
        if (settled)
            settled(false);
        alone.grantedOrSay();
        return false;
    }
    const RestoreOutcome outcome = restoreCurrentDatabase(file.trimmed(), db::sharedFolder());
    if (settled)
        settled(outcome.done);
    if (!outcome.done) {
        prompt().information(restoreFailedText(outcome.error), kTitleSystem, PromptIcon::Warning);
        return false;
    }
    // Kept for later: the user first hears that the restore is done, then any warning, and only
    // then that the operator is missing, before being led to the login.
    const bool loggedIn = reloadLoginValues();
    prompt().information(kRestoreDoneText);
    if (!outcome.warning.isEmpty())
        prompt().information(outcome.warning, kTitleSystem, PromptIcon::Warning);
    if (!loggedIn) {
        prompt().information(operatorMissingText(ctx().gAdminName));
        if (const auto &hook = backupWindowHooks().requireLogin)
            hook();
    }
    // True even when the operator is missing, because the data itself has been restored.
    return true;
}

} // namespace jxc::admin
