// Account sets: the rows of jxc_xtzt in the master database and the database
// file of each set (data/jxc.db for the built-in set "100001",
// data/jxc_<code>.db for every set added here).
//
// A new set's database is built from the schema with its seed rows through a
// connection of its own (schema::createAccountSetDatabase) before its master
// row is written; the account-set connection in use is never switched. The
// set in use is neither deleted nor restored here (the backup window restores
// it); deleting a set removes its database file with the -wal and -shm files.
//
// The routines work on the master connection; open() connects it. Refusals
// and outcomes are shown through prompt(); database errors are thrown.
#pragma once

#include <QList>
#include <QString>
#include <optional>

namespace jxc {

inline const QString kZtNameRequiredText = QStringLiteral("帐套名称必须填写！");
inline const QString kZtDefaultNoDeleteText = QStringLiteral("默认帐套不能删除！");
inline const QString kZtBuiltInNoDeleteText = QStringLiteral("系统内置帐套不能删除！");
inline const QString kZtInUseNoDeleteText = QStringLiteral("该帐套为当前正在使用帐套，不能删除！");
inline const QString kZtDeleteQuestion =
    QStringLiteral("删除帐套后，该帐套所包含的数据也将一起被删除，\r\n\r\n确定要删除所选的帐套信息吗？");
inline const QString kZtInUseRestoreText = QStringLiteral(
    "该帐套为当前正在使用帐套，请在软件“系统维护”窗口，\r\n\r\n打开“备份恢复数据”窗口进行恢复操作！");
inline const QString kBackupPathRequiredText = QStringLiteral("备份路径必须填写！");
inline const QString kRestorePathRequiredText = QStringLiteral("恢复路径必须填写！");
inline const QString kBackupDoneText = QStringLiteral("备份完成！");
// The longest name and remark an account set keeps.
inline constexpr int kZtTextLength = 32;

struct AccountSet {
    qint64 id = 0;
    QString sn;       // zt_sn
    QString name;     // zt_name
    QString note;     // zt_note
    QString dbName;   // zt_dbname
    bool isDefault = false;
    bool forbidden = false;
};

struct AccountSetFileCheck;

// The check of an account-set file before the program uses it. The program
// remembers, in the master database (jxc_ztcheck), the state of each set file
// that passed its check and that it then closed cleanly itself (no
// write-ahead log with frames and no journal with bytes left beside it):
// size, modification and change time, inode and the header's change
// counter. A file found in exactly that state has its schema and header
// checked (FileCheckPurpose::Reopen) but its pages are not read again,
// except at every tenth opening since they were last read whole and when
// that is more than a week ago; any other file is checked whole for an
// opening, with the note kCheckingAccountSetText.
AccountSetFileCheck checkAccountSetBeforeUse(const QString &path);
// Closes the account-set connection. When its file passed its check at the
// opening and the program was the last to have it open (the close took the
// write-ahead log away), the file's state is remembered as checked.
void closeAccountSet();
// The file was found damaged (a database error said so): its remembered
// state is forgotten and this run does not remember it again, so the next
// opening reads it whole. The master database itself is never forgotten.
void forgetCleanState(const QString &path);

// "恢复失败：<reason>"
QString restoreFailedText(const QString &reason);

class AccountSetLogic {
public:
    AccountSetLogic() = default;
    ~AccountSetLogic();
    AccountSetLogic(const AccountSetLogic &) = delete;
    AccountSetLogic &operator=(const AccountSetLogic &) = delete;

    // Connects the master database unless it is connected; close() closes
    // it again only when open() connected it.
    void open();
    void close();

    // "select * from jxc_xtzt order by id"
    static QString listSql();
    QList<AccountSet> list() const;
    std::optional<AccountSet> byId(qint64 id) const;

    // "jxc_" + code + ".db" and its path under data/.
    static QString dbFileName(const QString &code);
    static QString dbPath(const QString &dbName);
    // The set whose database the account-set connection uses.
    static bool isInUse(const AccountSet &set);

    // Adds a set: the trimmed name must not be empty; the next code, the
    // database built from the schema, then the master row (name and remark
    // made SQL-safe, at most 32 characters). Returns the new row's id, 0
    // when refused.
    qint64 add(const QString &name, const QString &note);
    // Rewrites name, remark and the default flag (a default set clears the
    // flag of every other one), then setDefaultZT, in one transaction.
    bool modify(qint64 id, const QString &name, const QString &note, bool isDefault);
    // When no set is the default, the built-in set "100001" becomes it.
    void setDefaultZT();
    // Refuses the default set, the built-in set and the set in use, asks,
    // then deletes the row and the set's database files.
    bool remove(qint64 id);

    // Copies the set's database into `folder` as a backup file of its name.
    // Shows kBackupDoneText or the reason of a failure; true when written.
    bool backup(const AccountSet &set, const QString &folder);
    // Refuses the set in use (kZtInUseRestoreText); true when it may go on.
    bool canRestore(const AccountSet &set) const;
    // Restores the set's database from a backup file (see restore.h); the
    // database as it was is kept in the program folder. Shows "恢复完成！"
    // or the reason of the refusal; true when restored.
    bool restore(const AccountSet &set, const QString &file);

private:
    bool m_opened = false;
};

} // namespace jxc
