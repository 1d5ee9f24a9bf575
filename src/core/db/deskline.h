// A desk's line to a database server and what it holds there: the one
// deadline after which a desk and the server give a silent line up, the
// server session's settings that end a vanished desk's session (and free
// its locks), a line known lost, what a session holds that a new one would
// not (so that it is never resumed on a new session), the name a desk
// shows other desks, and the notes of a wait.
//
// Only the thread that opened a connection opens it again after a loss
// (the program's thread for the account set's connection): a page read on
// a worker thread that meets the loss fails, and the program's thread's
// next statement reopens it through the reopen check of the set held alone
// (serverconnection.h reopenIfLost, setReopenCheck).
#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>

#include <functional>

namespace jxc {

// The commit of a server transaction in which a statement failed (the
// server rolled the whole transaction back: nothing of it was saved).
inline const QString kTransactionFailedText =
    QStringLiteral("本次操作中有一步没有完成，所做的修改已全部撤销，没有保存任何内容。");

namespace db {

// How long, in seconds, a desk and the server bear a line that has gone
// silent before they give the other side up: 30, or the number of seconds
// in the environment variable JXC_DESK_DEADLINE_SECONDS (tests shorten it;
// read at each connection's opening and each statement). Every deadline of
// a lost line derives from it: the desk's keepalives and its statements'
// watch (dbinternal.h LineWatch), the server session's keepalives, its wait
// for data nobody acknowledges, and the time a session may sit idle inside
// a transaction.
int deskDeadlineSeconds();

// The server-side settings of a desk's session that end it when its desk
// is gone (a pulled cable, a machine switched off, a line gone silent), so
// that a lock it held is freed within deskDeadlineSeconds() and the desk no
// longer counts as working in the set: the server's keepalives and
// tcp_user_timeout, idle_in_transaction_session_timeout (a desk never waits
// for an operator inside a transaction) and client_connection_check_interval
// (a statement queued for a lock notices its desk closed the line). All are
// a plain user's to set. As "SET name = value" statements; every server
// connection of the program runs them when it opens.
QStringList deskSessionDeadlineStatements();

// Whether a server connection is known lost (libpq found it gone, or a
// reopening failed). False for a SQLite connection.
bool connectionLost(const QSqlDatabase &database);

// What a server session holds that a new session would not have: the set
// held alone (a session advisory lock), a read snapshot (its transaction).
// While a SessionBound of a connection lives, a connection found lost is
// not opened again: every statement fails with ServerConnectionLost, so the
// operation that relied on the session ends; the statements after it (the
// guard gone) open the connection again. Nothing on a SQLite connection.
class SessionBound {
public:
    explicit SessionBound(const QSqlDatabase &database);
    ~SessionBound();
    SessionBound(const SessionBound &) = delete;
    SessionBound &operator=(const SessionBound &) = delete;

private:
    QString m_connection;
};

// A desk's name (an application_name deskApplicationName gave) as the
// operator reads it: "<machine>（操作员 <code>）", or the machine alone
// before a login; '' for a name no desk of the program gives.
QString deskShownName(const QString &applicationName);

// --- notes of a running operation -------------------------------------------------

// A line that tells more of the running operation under its progress label
// (a wait: how long, and for whom); '' takes it away. Goes to the note sink
// the window layer installs (a progress dialog's label), else nowhere.
void progressNote(const QString &text);
using ProgressNoteSink = std::function<void(const QString &)>;
// Installs the sink of notes and returns the previous one.
ProgressNoteSink setProgressNoteSink(ProgressNoteSink sink);

// For tests: records the notes while it lives.
class ScriptedProgressNotes {
public:
    ScriptedProgressNotes();
    ~ScriptedProgressNotes();
    ScriptedProgressNotes(const ScriptedProgressNotes &) = delete;
    ScriptedProgressNotes &operator=(const ScriptedProgressNotes &) = delete;
    const QStringList &notes() const { return m_notes; }

private:
    QStringList m_notes;
    ProgressNoteSink m_previous;
};

} // namespace db
} // namespace jxc
