// What the login dialog does, without widgets: the account sets offered,
// the connection to the chosen set, its operators, the password check and
// the sequence that follows a successful login.
#pragma once

#include "core/base/lookups.h"
#include "core/db/engine.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace jxc {

inline const QString kLoginRefusedText = QStringLiteral("用户密码不正确，请重新输入！");
inline const QString kNoPasswordHint = QStringLiteral("初始密码为空");
inline const QString kNoAccountSetText =
    QStringLiteral("没有可以登录的帐套！\r\n\r\n请检查帐套是否已被禁用。");
// "<text>\r\n\r\n<file>" when the chosen set's database file is missing.
inline const QString kAccountSetFileMissingText = QStringLiteral("帐套数据库文件不存在，不能打开该帐套！");
// "<text>\r\n\r\n<file>" when the chosen set's database passed its checks but
// could not be opened.
// The note shown while the server's list of account sets is read.
inline const QString kReadingServerSetsText = QStringLiteral("正在连接数据库服务器，读取服务器上的帐套……");
inline const QString kAccountSetOpenFailedText = QStringLiteral("帐套数据库文件打开时出错，不能打开该帐套！请检查该文件。");

class LoginLogic {
public:
    // The account sets that are not forbidden, the default set first, as
    // (zt_name, zt_dbname) items. None (or no master database): the operator
    // is told and the list is empty.
    // After them, the ready and not forbidden sets of the server of this
    // machine ("<name>（服务器）", code serverSetCode(database)), when one is
    // set and its list can be read; when it cannot, serverNote() says why
    // (no box: the local sets stay usable) and needsServerPassword() tells
    // whether a password typed by the operator may help.
    ComboItems loadAccountSets();
    QString serverNote() const { return m_serverNote; }
    bool needsServerPassword() const;
    // The password of the server of this machine for this run (memory only).
    void setServerPassword(const QString &password);

    // Connects the account-set connection to the set's database file. A file
    // that is missing (never created here), fails the checks of an opening
    // (checkAccountSetFile: not the program's, damaged, from a later version,
    // on a network share) or cannot be opened is reported with the file
    // named; nothing is written into it, the connection is then closed and
    // false returned.
    bool openAccountSet(const ComboItem &set);
    // The same without a message: '' when the account-set connection is on
    // data/<fileName> (or the server set of that code), else the reason (the connection is then closed). A
    // set the program closed cleanly and finds unchanged is not read whole
    // again (checkAccountSetBeforeUse); a check that reads it shows a note.
    static QString connectAccountSet(const QString &fileName);

    // The login window's choice of a set: openAccountSet, then its
    // operators and their password hints are read; a server set's
    // connection is closed again (a desk sitting at the login holds no
    // session in a set: it would count as working there and keep another
    // desk's restore out), unless it is the set logged in now (a change of
    // operator). The login connects it again.
    bool chooseAccountSet(const ComboItem &set);

    // The trimmed names of the chosen set's operators by id (those read at
    // its choice when its connection is closed again).
    QStringList operators() const;
    // kNoPasswordHint for an operator without a password, else ''.
    QString passwordHint(const QString &operatorName) const;

    // Checks the password; a refusal shows kLoginRefusedText and returns
    // false. On success, in this order: the login values (local IP address,
    // operator name, code and role, the account set's file and name), the
    // log line "登录系统", loadParameters (parameters, company block, rights
    // flags, template names, backup settings), the dated schema upgrade and
    // the operator's skin (ShellHooks::setAdminSkin). All or nothing: when a
    // step fails (its error is thrown on), the log line and the upgrade are
    // rolled back and the login values and parameters are those of the
    // previous login again. A set whose missing designed unique index
    // cannot be made (its rows repeat) is refused the same way, with what
    // repeats shown, and false returned.
    bool login(const ComboItem &set, const QString &operatorName, const QString &typed);

    // Cancel during a change of operator: the connection goes back to the
    // database of the account set still logged in.
    void restoreLoggedInConnection();

    // The workstation's first non-loopback IPv4 address ("127.0.0.1" when
    // there is none).
    static QString localIpAddress();

private:
    QStringList m_chosenOperators;
    QStringList m_chosenWithoutPassword;
    std::optional<db::ServerAddress> m_server;
    db::ServerRefusal m_serverRefusal = db::ServerRefusal::None;
    QString m_serverNote;
};

} // namespace jxc
