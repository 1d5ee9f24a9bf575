#include "core/db/transaction.h"

#include "core/db/dbinternal.h"
#include "core/db/engine.h"
#include "core/db/progress.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QSet>
#include <QSqlError>
#include <QThread>
#include <sqlite3.h>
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
} // namespace

void db::detail::forgetTransactions(const QString &connectionName)
{
    depths().remove(connectionName);
    snapshots().remove(connectionName);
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

int db::detail::waitWhileBusy(sqlite3 *h, const std::function<int()> &attempt,
                              const std::function<bool(int)> &busy, const QString &stoppedText)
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
    // The note counts the tries toward the end of the wait: a count that
    // moves is what makes the progress dialog show and answer its cancel
    // button while the tries go on.
    ProgressScope note(kWaitingForWriteText, kLongestWaitMs / kNextTryMs);
    const QDeadlineTimer deadline(kLongestWaitMs);
    for (qint64 tries = 1;; ++tries) {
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
}

ReadSnapshot::~ReadSnapshot()
{
    if (!m_open)
        return;
    snapshots().remove(m_db.connectionName());
    if (m_db.isOpen())
        db::endReadSnapshot(m_db);
}

void ReadSnapshot::end()
{
    if (!m_open)
        return;
    m_open = false;
    snapshots().remove(m_db.connectionName());
    if (!m_db.commit())
        throw DbError(m_db.lastError().text(), m_db.databaseName());
}

bool ReadSnapshot::isOpen(const QSqlDatabase &database) { return snapshots().contains(database.connectionName()); }

} // namespace jxc
