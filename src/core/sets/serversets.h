// Account sets on a database server.
//
// The master database of each machine keeps which server to reach (table
// jxc_ztserver: host, port, the database that holds the list of server sets,
// user, sslmode, the certificate file the desk trusts, and the server's
// certificate trusted on first use: its fingerprint and PEM), never a password: libpq's
// password file (~/.pgpass, mode 0600, or PGPASSFILE) gives it, or the
// operator types it at login and it is kept in memory for the run. The list
// of server sets is the table jxc_xtzt of that list database, so every desk
// sees the same sets; each set is a server database of its own, named
// <list database>_<code>.
#pragma once

#include "core/db/engine.h"
#include "core/sets/accountset.h"

#include <QList>
#include <QSet>
#include <QSqlDatabase>
#include <QString>
#include <optional>

namespace jxc {

inline const QString kServerSetCodePrefix = QStringLiteral("server:");
inline const QString kServerSetNameSuffix = QStringLiteral("（服务器）");
inline const QString kServerHostRequiredText = QStringLiteral("服务器地址必须填写！");
inline const QString kServerDatabaseRequiredText = QStringLiteral("帐套列表数据库名称必须填写！");
inline const QString kServerUserRequiredText = QStringLiteral("登录用户名必须填写！");
inline const QString kServerNotSetText = QStringLiteral("本机还没有设置数据库服务器！");
inline const QString kServerSetUnfinishedText =
    QStringLiteral("该帐套的数据库没有建立完成，不能使用，请删除该帐套后重新建立。");

// The operations that change a server set's structure run as the owner of
// the set databases (the README's owner role); everything else as the
// desks' role, the user of this machine's server settings.
inline const QString kOwnerPasswordText =
    QStringLiteral("%1需要数据库服务器上帐套所有者用户（%2）的密码（只在本次运行中记住），请输入：");
inline const QString kOwnerRefusedText =
    QStringLiteral("数据库服务器拒绝了帐套所有者用户（%1）的登录：密码不正确，或服务器不允许本机以该用户登录。");
inline const QString kUpgradeNeedsOwnerText = QStringLiteral(
    "该帐套的数据库结构需要升级到本程序的版本，升级需要帐套所有者用户（%1）的密码。没有输入密码，不能打开该帐套。");
// An older setup: the desks log in as the role that owns the set.
inline const QString kSingleRoleText = QStringLiteral(
    "本机登录数据库服务器所用的用户（%1）拥有该帐套的数据库或其中的对象（旧的单一用户设置）："
    "每台电脑都能改变帐套的数据库结构，这不安全。\r\n\r\n请数据库管理员按说明书“数据库服务器”一节操作："
    "建立帐套所有者用户和操作员用户，把帐套数据库及其中的对象交给所有者用户（ALTER DATABASE … OWNER TO、"
    "REASSIGN OWNED BY），再在“帐套管理”→“数据库服务器”中把本机的登录用户改为操作员用户。");
inline const QString kServerCertificateChangedText = QStringLiteral(
    "警告：数据库服务器的证书与本机第一次连接时确认的证书不同！已拒绝连接，密码没有发出。可能有人冒充数据库服务器。"
    "如果服务器确实更换了证书，请与服务器管理员核对新证书的指纹后，在帐套管理的“数据库服务器”中重新保存服务器设置。");

// The operator's words for a refusal of a server or of the books on it, in
// Chinese, without driver text.
QString serverRefusalText(db::ServerRefusal refusal);

// The item code of a server set in the login's list: the prefix and its
// server database; a file set's code is its file name.
bool codeNamesServerSet(const QString &code);
QString serverSetCode(const QString &database);
QString serverSetDatabase(const QString &code);

// The server of this machine as the master database keeps it (the password
// from memory when one was typed in this run); nullopt when none is set.
std::optional<db::ServerAddress> serverOfThisMachine(QSqlDatabase master);
// Keeps the server of this machine (everything but the password), or none.
// A host, list database and user must be given (refused with a prompt and
// false otherwise).
bool setServerOfThisMachine(QSqlDatabase master, const std::optional<db::ServerAddress> &address);
// Trust on first use, for a server reached over the network without a
// certificate file of the desk's: the server's certificate is read (no
// password sent) and, when nothing is pinned yet, its SHA-256 fingerprint
// shown once (a question through the prompter); confirmed, it is pinned in
// the master database's row of that server and in `address`. A pinned
// fingerprint that differs is refused (CertificateChanged). None when the
// address may be connected.
db::ServerRefusal confirmServerCertificate(db::ServerAddress &address);
QString serverCertificateQuestion(const db::ServerAddress &address, const QString &fingerprint,
                                  const QString &subject);
// The way a connection to `address` is protected, in the operator's words:
// what `open` (a connection to it, or none) actually uses, else what the
// settings will use.
QString serverSecurityText(const db::ServerAddress &address, const QSqlDatabase &open);

// A password typed at login for a server and user, kept in memory for the
// run only; '' forgets it.
void rememberServerPassword(const db::ServerAddress &address, const QString &password);
QString rememberedServerPassword(const db::ServerAddress &address);

// Connects the account-set connection to a server set's database (the
// server of this machine; the account set connected before is closed
// first) and checks it as a file set's opening does, before anything of
// the set is read: its catalog (serverSchemaRefusal), then the program's
// tables and schema version there, a version later than the program's
// refused. A set that needs an upgrade is upgraded through a connection of
// the owner's (its password asked once) when the desk is not the owner. A
// desk whose role may change the set's structure (the older single-role
// setup) is told how to move on (kSingleRoleText), once a run.
// '' when connected, else the reason in the operator's words (the
// connection is then closed). `refusal` tells which (None when connected).
QString connectServerAccountSet(const QString &database, db::ServerRefusal *refusal = nullptr);
// Why the books of a server connection cannot be used ('' when they can):
// a server older than the program needs, tables or version row missing, a
// later schema version.
db::ServerRefusal serverBooksRefusal(QSqlDatabase database);

// Makes the list's table (when missing) through a connection of the owner
// of the list database and gives the desks' role its rights on it: read,
// and change a set's name and remark.
void makeServerSetListTable(QSqlDatabase owner, const QString &deskRole);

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

    // The list's rows in id order. A row left unfinished by a desk that
    // ended while it made or copied the set (its hold on the row is gone)
    // is removed first, its database dropped (removeAbandoned); one that a
    // desk is making is listed unfinished and left alone.
    QList<AccountSet> list() const;
    // Removes the unfinished rows that no desk is making and drops their
    // databases; returns the number of rows removed.
    int removeAbandoned() const;
    std::optional<AccountSet> byId(qint64 id) const;
    // The address of a set's own database (the list's server and user).
    db::ServerAddress setAddress(const AccountSet &set) const;
    // The list connected a second time as the owner of the server sets (the
    // owner of the list database): its password as remembered in this run,
    // else from libpq's password file, else asked once (prompt().password,
    // `what` says what for). False when the operator cancels or the server
    // refuses it (said).
    bool openAsOwner(const QString &what);
    QSqlDatabase ownerDb() const;
    // The address of a set's own database as the owner (after openAsOwner).
    db::ServerAddress ownerSetAddress(const AccountSet &set) const;
    // The server database of a list row: <list database>_<code>, from the
    // row's code only (a name written into the list is never dropped).
    QString databaseOfRow(const AccountSet &set) const;

    // Adds a set: the trimmed name must not be empty (kZtNameRequiredText).
    // The code and the list row are made in one transaction under the list's
    // lock (two desks never get one code; a code whose database is still on
    // the server is not given again); the row waits unfinished while
    // the set's database is made from the schema, and is finished after.
    // When making the database fails, the row and the database go again and
    // the error is thrown. Returns the row's id, 0 when refused.
    // `ready` false: the row stays unfinished (offered to no desk) until
    // markReady, while this list's connection holds the set as being made
    // (a copy fills it first).
    qint64 add(const QString &name, const QString &note, bool ready = true);
    // The set made by add(…, false) is finished: listed ready, no longer
    // held.
    void markReady(qint64 id);
    // Rewrites name and remark.
    bool modify(qint64 id, const QString &name, const QString &note);
    // Refuses the set the program is connected to (kZtInUseNoDeleteText) and
    // a set another desk works in (otherDesksText), asks
    // (kZtDeleteQuestion), deletes the list row and only then drops the
    // set's database; the set is held alone (SetAlone) from the check to the
    // drop.
    bool remove(qint64 id);
    // Drops the set's database (databaseOfRow, never the name in the row)
    // and then deletes the list row, without asking (a set that was never
    // used: a copy or an add that failed), as the owner (openAsOwner first).
    // The row is first marked unfinished, so no desk is offered the set
    // meanwhile; a database that cannot be dropped keeps its row, marked,
    // for a later delete, and is reported. Throws when the list cannot be
    // written.
    void discard(const AccountSet &set);

private:
    void holdWhileMaking(qint64 id);
    void releaseMaking(qint64 id);

    db::ServerAddress m_address;
    db::ServerAddress m_ownerAddress;
    QString m_connection;
    // The rows this list's connection holds while their sets are made.
    QSet<qint64> m_making;
};

} // namespace jxc
