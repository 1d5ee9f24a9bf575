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
//
// Beside the sets of this machine the manager lists those of the server of
// this machine (serversets.h), with the desks working in them (desks.h); a
// set file is checked before use in setfilecheck.h, and copied onto the
// server as copytoserver.h says.
#pragma once

#include "core/db/engine.h"
#include "core/sets/desks.h"

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <memory>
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
    // A set on the database server (its list row lives on the server and
    // dbName is its server database); false for a file of this machine.
    bool onServer = false;
    // A server set whose database is still being made (or whose making
    // broke off): listed in the manager, never offered at login.
    bool ready = true;
};

// "恢复失败：<reason>"
QString restoreFailedText(const QString &reason);

class ServerSetList;


class AccountSetLogic {
public:
    // Made and unmade where the list of server sets is known (serversets.h).
    AccountSetLogic();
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

    // --- beside the local sets: the sets on the server of this machine ---
    // Connects the list of server sets when a server is set (closing the
    // one connected before); None when connected or when no server is set
    // (hasServer() tells), else why not (serverNote() says it).
    db::ServerRefusal openServer();
    bool hasServer() const { return m_serverSet; }
    bool serverConnected() const;
    QString serverNote() const { return m_serverNote; }
    // How the server of this machine is reached (serverSecurityText): the
    // list's connection when it is open, else the settings.
    QString serverSecurityText() const;
    ServerSetList *serverList() const { return m_server.get(); }
    // The local sets, then the server's (when its list is connected).
    QList<AccountSet> allSets() const;
    std::optional<AccountSet> find(bool onServer, qint64 id) const;
    // Keeps the server of this machine (or none) and the password typed for
    // it for the run, then connects its list again; a list that cannot be
    // read is reported with its reason. False when the settings were refused.
    bool setServer(const std::optional<db::ServerAddress> &address);
    // A new set on the server (ServerSetList::add); 0 when refused.
    qint64 addOnServer(const QString &name, const QString &note);
    // From one machine to several: a new server set of the local set's name
    // and remark holding its books (SetFileForServer: the file checked as
    // at a login and only read, every cell compared). The set is listed
    // unfinished, held by this desk, until its books are committed.
    // Says kCopyToServerDoneText or why not (the new set then goes again).
    // Returns the new list row's id, 0 when not copied.
    qint64 copyToServer(const AccountSet &local);
    // Local sets as modify() and remove(); server sets by their list.
    bool modifySet(const AccountSet &set, const QString &name, const QString &note, bool isDefault);
    bool removeSet(const AccountSet &set);
    // True for a local set, and for a server set while the list of server
    // sets is connected (its backup is a set file written here, its restore
    // the rows of such a file); else says why not.
    bool canBackup(const AccountSet &set) const;
    // The other desks working in a set (none for a local set).
    QList<DeskAtWork> desksOfSet(const AccountSet &set) const;
    // Shows the desks working in a set: otherDesksText, kNoOtherDeskText,
    // or kLocalSetDesksText for a local set.
    void showDesksOfSet(const AccountSet &set) const;

private:
    bool m_opened = false;
    bool m_serverSet = false;
    QString m_serverNote;
    std::unique_ptr<ServerSetList> m_server;
};

} // namespace jxc
