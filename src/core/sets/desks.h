// Desks working in a server set.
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
#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>

#include <memory>

namespace jxc::db {
class SessionBound;
}

namespace jxc {

// A desk working in a server set (see otherDesksInSet).
struct DeskAtWork {
    QString machine;       // the machine's name, or its address when the name is not known
    QString operatorName;  // the operator logged in there; '' before a login
};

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
    // Granted, and the session that holds the set alone is still there (a
    // lost one took its lock with it: the connection is not opened again
    // while this lives, so the operation's statements fail with the loss).
    bool granted() const;
    // The refusal in the operator's words ('' when granted).
    QString refusal() const { return m_refusal; }
    // Says the refusal when not granted; returns granted().
    bool grantedOrSay() const;
    // Gives the set up before the end of life (a connection about to go).
    void release();
    // The connection that held the set has ended (a dropped database), and
    // its lock with it.
    void connectionEnded();

private:
    QSqlDatabase m_set;
    std::unique_ptr<db::SessionBound> m_session;
    bool m_held = false;
    bool m_granted = false;
    QString m_refusal;
};

} // namespace jxc
