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

#include "core/db/engine.h"
#include "core/sets/backup.h"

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

// A desk working in a server set (see otherDesksInSet).
struct DeskAtWork {
    QString machine;       // the machine's name, or its address when the name is not known
    QString operatorName;  // the operator logged in there; '' before a login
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

// The operator's words for a refusal of a server or of the books on it, in
// Chinese, without driver text.
QString serverRefusalText(db::ServerRefusal refusal);

// "恢复失败：<reason>"
QString restoreFailedText(const QString &reason);

class ServerSetList;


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

    // --- beside the local sets: the sets on the server of this machine ---
    // Connects the list of server sets when a server is set (closing the
    // one connected before); None when connected or when no server is set
    // (hasServer() tells), else why not (serverNote() says it).
    db::ServerRefusal openServer();
    bool hasServer() const { return m_serverSet; }
    bool serverConnected() const;
    QString serverNote() const { return m_serverNote; }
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
    // and remark holding its books (copyBooks: the local file only read,
    // every table's rows and amount sums compared). Says kCopyToServerDoneText
    // or why not (the new set then goes again). Returns the new list row's
    // id, 0 when not copied.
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

// --- account sets on a database server ---------------------------------------
//
// The master database of each machine keeps which server to reach (table
// jxc_ztserver: host, port, the database that holds the list of server sets,
// user, sslmode and the pinned certificate file), never a password: libpq's
// password file (~/.pgpass, mode 0600, or PGPASSFILE) gives it, or the
// operator types it at login and it is kept in memory for the run. The list
// of server sets is the table jxc_xtzt of that list database, so every desk
// sees the same sets; each set is a server database of its own, named
// <list database>_<code>.

inline const QString kServerSetCodePrefix = QStringLiteral("server:");
inline const QString kCopyToServerQuestion = QStringLiteral(
    "将本机帐套的全部数据复制为数据库服务器上的一个新帐套（本机帐套保持不变），复制期间请勿在本机使用该帐套。是否继续？");
inline const QString kCopyToServerDoneText = QStringLiteral("帐套已复制到数据库服务器，本机的帐套保持不变。");
inline const QString kCopyToServerFailedText = QStringLiteral("帐套复制到数据库服务器失败，服务器上没有留下该帐套：");
inline const QString kServerSetNameSuffix = QStringLiteral("（服务器）");
inline const QString kServerHostRequiredText = QStringLiteral("服务器地址必须填写！");
inline const QString kServerDatabaseRequiredText = QStringLiteral("帐套列表数据库名称必须填写！");
inline const QString kServerUserRequiredText = QStringLiteral("登录用户名必须填写！");
inline const QString kServerNotSetText = QStringLiteral("本机还没有设置数据库服务器！");
inline const QString kServerSetUnfinishedText =
    QStringLiteral("该帐套的数据库没有建立完成，不能使用，请删除该帐套后重新建立。");

// The item code of a server set in the login's list: the prefix and its
// server database; a file set's code is its file name.
bool isServerSetCode(const QString &code);
QString serverSetCode(const QString &database);
QString serverSetDatabase(const QString &code);

// The server of this machine as the master database keeps it (the password
// from memory when one was typed in this run); nullopt when none is set.
std::optional<db::ServerAddress> serverOfThisMachine(QSqlDatabase master);
// Keeps the server of this machine (everything but the password), or none.
// A host, list database and user must be given (refused with a prompt and
// false otherwise).
bool setServerOfThisMachine(QSqlDatabase master, const std::optional<db::ServerAddress> &address);
// A password typed at login for a server and user, kept in memory for the
// run only; '' forgets it.
void rememberServerPassword(const db::ServerAddress &address, const QString &password);
QString rememberedServerPassword(const db::ServerAddress &address);

// Connects the account-set connection to a server set's database (the
// server of this machine; the account set connected before is closed
// first) and checks it as a file set's opening does: the program's tables
// and schema version there, a version later than the program's refused.
// '' when connected, else the reason in the operator's words (the
// connection is then closed). `refusal` tells which (None when connected).
QString connectServerAccountSet(const QString &database, db::ServerRefusal *refusal = nullptr);
// Why the books of a server connection cannot be used ('' when they can):
// a server older than the program needs, tables or version row missing, a
// later schema version.
db::ServerRefusal serverBooksRefusal(QSqlDatabase database);

// --- desks working in a server set ---------------------------------------------
//
// Every connection of the program names its desk (db::deskApplicationName:
// machine, process, operator). The desks working in a server set are the
// program's connections to the set's database of other processes.
// Restore, clean-up, settlement and delete need the set alone: they hold
// the set's "alone" lock (a session advisory lock of the set's database)
// while they run and go on only when, with the lock held, no other desk is
// connected; a desk connecting meanwhile finds the lock taken and does not
// log in (connectServerAccountSet). A desk that connected just before the
// lock is listed, so neither side can slip past the other. Files: nothing
// changes (each operation works as it always has).

inline const QString kSetInUseElsewhereText = QStringLiteral("其他电脑正在使用该帐套：");
inline const QString kSetBusyAloneText =
    QStringLiteral("该帐套正在由其他电脑进行恢复、数据清理、数据结转或删除，请稍后再登录。");
inline const QString kNoOtherDeskText = QStringLiteral("现在没有其他电脑使用该帐套。");
inline const QString kLocalSetDesksText = QStringLiteral("本机帐套只在本机使用。");

// The other desks connected to the server set that `set` (a connection to
// its database) belongs to, in the order they connected; this program's
// own connections are not among them. Empty for a file set.
QList<DeskAtWork> otherDesksInSet(QSqlDatabase set);
// Whether a desk may start working in the set `set` is connected to: false
// while another desk has the set alone (a desk's login tries it after it
// connected, and gives the set up when it is false). True for a file.
bool openToDesks(QSqlDatabase set);
// kSetInUseElsewhereText followed by the desks: "甲机（张三）、乙机".
QString otherDesksText(const QList<DeskAtWork> &desks);

// This desk's use of a set alone for as long as it lives, on `set` (a
// connection to the set; on a file always granted). Not granted when
// another desk works in the set or holds it alone.
class SetAlone {
public:
    explicit SetAlone(QSqlDatabase set);
    ~SetAlone();
    SetAlone(const SetAlone &) = delete;
    SetAlone &operator=(const SetAlone &) = delete;
    bool granted() const { return m_granted; }
    // The refusal in the operator's words ('' when granted).
    QString refusal() const { return m_refusal; }
    // Says the refusal when not granted; returns granted().
    bool grantedOrSay() const;
    // Gives the set up before the end of life (a connection about to go).
    void release();
    // The connection that held the set has ended (a dropped database), and
    // its lock with it.
    void connectionEnded() { m_held = false; }

private:
    QSqlDatabase m_set;
    bool m_held = false;
    bool m_granted = false;
    QString m_refusal;
};

// The list of server sets, through a connection of its own to the list
// database (the table is made there when missing). Creating and deleting a
// set need the CREATEDB right of the role (or a database made beforehand by
// the firm's administrator is not used: the program makes each set's).
class ServerSetList {
public:
    explicit ServerSetList(const db::ServerAddress &listAddress);
    ~ServerSetList();
    ServerSetList(const ServerSetList &) = delete;
    ServerSetList &operator=(const ServerSetList &) = delete;

    // Connects the list; None when connected, else why not.
    db::ServerRefusal open();
    bool isOpen() const;
    void close();
    QSqlDatabase db() const;
    const db::ServerAddress &address() const { return m_address; }

    QList<AccountSet> list() const;
    std::optional<AccountSet> byId(qint64 id) const;
    // The address of a set's own database (the list's server and user).
    db::ServerAddress setAddress(const AccountSet &set) const;

    // Adds a set: the trimmed name must not be empty (kZtNameRequiredText).
    // The code and the list row are made in one transaction under the list's
    // lock (two desks never get one code; a code whose database is still on
    // the server is not given again); the row waits unfinished while
    // the set's database is made from the schema, and is finished after.
    // When making the database fails, the row and the database go again and
    // the error is thrown. Returns the row's id, 0 when refused.
    qint64 add(const QString &name, const QString &note);
    // Rewrites name and remark.
    bool modify(qint64 id, const QString &name, const QString &note);
    // Refuses the set the program is connected to (kZtInUseNoDeleteText) and
    // a set another desk works in (otherDesksText), asks
    // (kZtDeleteQuestion), deletes the list row and only then drops the
    // set's database; the set is held alone (SetAlone) from the check to the
    // drop.
    bool remove(qint64 id);
    // Deletes the list row and then drops the set's database, without
    // asking (a set that was never used: a copy or an add that failed).
    // Throws when the row cannot be deleted; a database that cannot be
    // dropped is reported.
    void discard(const AccountSet &set);

private:
    db::ServerAddress m_address;
    QString m_connection;
};

} // namespace jxc
