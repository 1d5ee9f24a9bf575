// The backup windows' logic without widgets: the settings row of jxc_backup,
// the backup on demand and the restore of the database in use.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

namespace jxc::admin {

inline const QString kBackupFolderMissingText = QStringLiteral("备份失败，文件夹不存在！");
inline const QString kBackupFolderTitle = QStringLiteral("选择备份目录");
inline const QString kBackupExplanationText = QStringLiteral(
    "          自动进行备份的“时间间隔”是指软件持续运行的时间(即，每次打开\r到第一次关闭)。比如设置为“每隔1小时备份一次”，"
    "那么软件打开后开始\r计时，计够一个小时，就会自动备份一次数据。如果中间重新打开软件，\r将会重新从零开始计时。");
// "恢复的数据中没有当前操作员“<name>”，请重新登录！"
QString operatorMissingText(const QString &operatorName);

// The days list of the backup window, and its default.
const QStringList &keptDaysItems();
inline const QString kDefaultKeptDays = QStringLiteral("7");

struct BackupSettings {
    bool autoBackup = false;  // back_auto
    int hours = 1;            // back_sj (1 to 24)
    int days = 7;             // back_days (0 keeps every backup)
    QString folder;           // back_path, stored whole
    bool backupOnExit = false; // back_exit
};

// Hooks of the shell: set by the main window, empty in tests.
struct BackupWindowHooks {
    // Restarts the main window's backup timer with an interval of `hours`;
    // 0 stops it.
    std::function<void(int hours)> setBackupTimer;
    // Leads to a new login (the restored data lacks the logged-in operator).
    std::function<void()> requireLogin;
};
BackupWindowHooks &backupWindowHooks();

class BackupLogic {
public:
    // The settings row, when there is one.
    static std::optional<BackupSettings> load();

    // "确定(F5)" on the backup page: the folder must be given; the settings
    // row is rewritten (one transaction) and takes effect at once (login
    // values, backup timer); then the copy into the folder, which must
    // exist, "备份完成！" or the reason of a failure, and the pruning of
    // expired backups. True when a backup was written.
    // `settled`, when given, hears the outcome (true: written) before any
    // message about it is shown.
    bool backup(const BackupSettings &settings, const std::function<void(bool)> &settled = {}) const;

    // The reduced twin's "确定(F5)": the settings row becomes automatic
    // backup off, days 0, the folder and the exit box; then the copy and
    // "备份完成！" or the reason of a failure. The login values and the
    // timer follow when the parameters are next loaded.
    bool backupReduced(const QString &folder, bool backupOnExit) const;

    // "确定(F5)" on the restore page: the file must be given; the file is
    // checked, the database as it was kept in the shared folder, the data
    // restored into the database in use and upgraded, then the login values
    // and parameters reloaded (or a new login asked for). True when restored.
    // `settled`, when given, hears the outcome (true: restored) before any
    // message about it is shown.
    bool restore(const QString &file, const std::function<void(bool)> &settled = {}) const;

    // The rows as written (tests, the windows).
    static void saveSettings(const BackupSettings &settings);
    static void saveReducedSettings(const QString &folder, bool backupOnExit);
};

} // namespace jxc::admin
