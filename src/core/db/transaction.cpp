#include "core/db/transaction.h"

#include "core/db/deskline.h"
#include "core/db/dbinternal.h"
#include "core/db/engine.h"
#include "core/db/progress.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QScopeGuard>
#include <QSet>
#include <QSqlError>
#include <QThread>
#include <libpq-fe.h>
#include <sqlite3.h>
#include <memory>
#include <stdexcept>

namespace jxc {

namespace {
QHash<QString, int> &depths()
{
    static QHash<QString, int> h;
    return h;
}

QSet<QString> &snapshots()
{
    static QSet<QString> s;
    return s;
}

// The session each open snapshot relies on.
QHash<QString, std::shared_ptr<db::SessionBound>> &snapshotSessions()
{
    static QHash<QString, std::shared_ptr<db::SessionBound>> s;
    return s;
}
} // namespace

void db::detail::forgetTransactions(const QString &connectionName)
{
    depths().remove(connectionName);
    snapshots().remove(connectionName);
    snapshotSessions().remove(connectionName);
    forgetSessionSettings(connectionName);
}

// --- transactions -----------------------------------------------------------

int Transaction::depth(const QSqlDatabase &database) { return depths().value(database.connectionName(), 0); }

namespace {

// The write lock is asked for in short tries; while another program holds
// it (a long import) the operator sees kWaitingForWriteText and may stop
// waiting. The first try waits this long before the note is shown.
constexpr int kFirstTryMs = 1000;
constexpr int kNextTryMs = 200;
// The connection's own busy timeout, set again afterwards.
constexpr int kBusyTimeoutMs = 10000;
// Beyond this a write gives up even when nobody answers the note.
constexpr int kLongestWaitMs = 10 * 60 * 1000;

// Another connection holds a lock (not a conflict of this connection's own
// statements, which no wait resolves).
bool isBusy(int code) { return (code & 0xff) == SQLITE_BUSY; }

bool onProgramThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

} // namespace

int db::detail::untilNotBusy(sqlite3 *h, const std::function<int()> &attempt)
{
    // Inside a transaction this connection holds its locks already (a busy
    // statement there cannot be tried again on its own), and a worker
    // thread has nobody to show the note to.
    if (!h || !sqlite3_get_autocommit(h) || !onProgramThread())
        return attempt();
    return waitWhileBusy(h, attempt, isBusy, kDatabaseBusyText);
}

QString db::detail::waitNoteText(qint64 seconds, const QString &holder)
{
    QString text = QStringLiteral("已等待 %1 秒").arg(seconds);
    if (!holder.isEmpty())
        text += QStringLiteral("，正在保存的电脑：%1").arg(holder);
    return text;
}

int db::detail::waitWhileBusy(sqlite3 *h, const std::function<int()> &attempt,
                              const std::function<bool(int)> &busy, const QString &stoppedText,
                              const QString &holder)
{
    // A SQLite connection waits inside each try up to its busy timeout; a
    // server's lock is tried without waiting (h is null) and the pause
    // between tries is made here.
    struct Timeout {
        sqlite3 *h;
        ~Timeout()
        {
            if (h)
                sqlite3_busy_timeout(h, kBusyTimeoutMs);
        }
    } timeout{h};
    auto tryOnce = [&](int waitMs) {
        if (h)
            sqlite3_busy_timeout(h, waitMs);
        QElapsedTimer took;
        took.start();
        const int rc = attempt();
        // A lock SQLite will not wait for (this connection reads an older
        // state of the book, or a lock inside this process) is tried again
        // at the same pace.
        if (busy(rc) && took.elapsed() < waitMs)
            QThread::msleep(ulong(waitMs - took.elapsed()));
        return rc;
    };
    int rc = tryOnce(kFirstTryMs);
    if (!busy(rc))
        return rc;
    // The note shows a busy bar, not a share of the wait's limit (which
    // would read as the other desk's work done), and under it the seconds
    // waited and who holds the lock. Each try is a step: steps are what keep
    // the dialog answering its cancel button while the tries go on.
    ProgressScope note(kWaitingForWriteText, 0);
    const QDeadlineTimer deadline(kLongestWaitMs);
    QElapsedTimer waited;
    waited.start();
    qint64 shownSeconds = -1;
    for (qint64 tries = 1;; ++tries) {
        // The first try's second counts too.
        const qint64 seconds = (waited.elapsed() + kFirstTryMs) / 1000;
        if (seconds != shownSeconds) {
            shownSeconds = seconds;
            db::progressNote(waitNoteText(seconds, holder));
        }
        try {
            note.step(tries);
        } catch (const OperationCancelled &) {
            throw AppError(stoppedText);
        }
        rc = tryOnce(kNextTryMs);
        if (!busy(rc))
            return rc;
        if (deadline.hasExpired())
            throw AppError(kDatabaseBusyText);
    }
}

Transaction::Transaction(QSqlDatabase database, Nested nested) : m_db(database)
{
    const QString name = m_db.connectionName();
    // A snapshot's reads are read-only on a server; a write there is a fault
    // of the caller, told before anything runs.
    if (snapshots().contains(name))
        throw std::logic_error("a write transaction inside a read snapshot");
    const int current = depths().value(name, 0);
    if (current > 0 && nested == Nested::Join) {
        m_joined = true;
        m_depth = current;
        return;
    }
    if (current == 0)
        db::beginWrite(m_db);
    else
        db::run(m_db, QStringLiteral("SAVEPOINT sp_%1").arg(current + 1));
    m_depth = current + 1;
    depths()[name] = m_depth;
}

Transaction::~Transaction()
{
    if (!m_done && !m_joined) {
        try {
            rollback();
        } catch (...) {
            // A destructor must not throw; the connection reports the failure
            // on its next statement.
        }
    }
}

void Transaction::commit()
{
    if (m_done)
        return;
    if (m_joined) {
        m_done = true;
        return;
    }
    const QString name = m_db.connectionName();
    if (m_depth == 1) {
        // A connection already known lost never sent the commit: nothing
        // was made. One lost while the commit ran may have made it.
        const bool lostBefore = db::detail::serverConnectionBroken(m_db);
        // A statement failed inside the transaction (its caller went on): the
        // server rolled everything back and would answer the COMMIT with a
        // ROLLBACK; the commit says so instead of returning as if saved.
        if (!lostBefore && db::isPostgres(m_db)) {
            PGconn *c = db::detail::pgconnOf(m_db);
            if (c && PQtransactionStatus(c) == PQTRANS_INERROR) {
                rollback();
                throw DbError(kTransactionFailedText, QString(), QStringLiteral("COMMIT"));
            }
        }
        // Committed or not, the transaction's local settings end with it.
        const auto ended = qScopeGuard([this] { db::detail::transactionSettingsEnded(m_db); });
        try {
            db::run(m_db, QStringLiteral("COMMIT"));
        } catch (const ServerConnectionLost &) {
            if (lostBefore)
                throw;
            throw ServerConnectionLost(true, QStringLiteral("COMMIT"));
        }
    } else
        db::run(m_db, QStringLiteral("RELEASE SAVEPOINT sp_%1").arg(m_depth));
    m_done = true;
    depths()[name] = m_depth - 1;
}

void Transaction::rollback()
{
    if (m_done)
        return;
    if (m_joined)
        throw std::logic_error("rollback of a guard that joined its connection's transaction");
    const QString name = m_db.connectionName();
    m_done = true;
    depths()[name] = m_depth - 1;
    if (m_depth == 1)
        db::detail::transactionSettingsEnded(m_db);
    else
        db::detail::savepointSettingsRolledBack(m_db);
    // A lost server connection's transaction was rolled back by the server.
    if (!m_db.isOpen() || db::detail::serverConnectionBroken(m_db))
        return;
    if (m_depth == 1) {
        db::run(m_db, QStringLiteral("ROLLBACK"));
    } else {
        db::run(m_db, QStringLiteral("ROLLBACK TO SAVEPOINT sp_%1").arg(m_depth));
        db::run(m_db, QStringLiteral("RELEASE SAVEPOINT sp_%1").arg(m_depth));
    }
}

// --- read snapshots ------------------------------------------------------------

ReadSnapshot::ReadSnapshot(QSqlDatabase database) : m_db(database)
{
    const QString name = m_db.connectionName();
    if (!m_db.isOpen() || Transaction::depth(m_db) > 0 || snapshots().contains(name))
        return;
    db::beginReadSnapshot(m_db);
    snapshots().insert(name);
    m_open = true;
    // A snapshot lost with its session is not read again on a new one.
    snapshotSessions()[name] = std::make_shared<db::SessionBound>(m_db);
}

ReadSnapshot::~ReadSnapshot()
{
    if (!m_open)
        return;
    snapshots().remove(m_db.connectionName());
    snapshotSessions().remove(m_db.connectionName());
    db::detail::transactionSettingsEnded(m_db);
    if (m_db.isOpen() && !db::connectionLost(m_db))
        db::endReadSnapshot(m_db);
}

void ReadSnapshot::end()
{
    if (!m_open)
        return;
    m_open = false;
    snapshots().remove(m_db.connectionName());
    snapshotSessions().remove(m_db.connectionName());
    db::detail::transactionSettingsEnded(m_db);
    if (db::connectionLost(m_db))
        throw ServerConnectionLost(false, QStringLiteral("COMMIT"));
    bool committed = false;
    {
        const db::detail::LineWatch watch(m_db);
        committed = m_db.commit();
    }
    if (!committed) {
        if (db::connectionLost(m_db))
            throw ServerConnectionLost(false, QStringLiteral("COMMIT"));
        throw DbError(m_db.lastError().text(), m_db.databaseName());
    }
}

bool ReadSnapshot::isOpen(const QSqlDatabase &database) { return snapshots().contains(database.connectionName()); }

} // namespace jxc
