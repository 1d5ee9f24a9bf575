#include "core/transaction.h"

#include "core/dbinternal.h"
#include "core/progress.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHash>
#include <QThread>
#include <sqlite3.h>

namespace jxc {

namespace {
QHash<QString, int> &depths()
{
    static QHash<QString, int> h;
    return h;
}
} // namespace

void db::detail::forgetTransactions(const QString &connectionName) { depths().remove(connectionName); }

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

void beginImmediate(const QSqlDatabase &database)
{
    sqlite3 *h = db::detail::sqliteOf(database);
    const bool uiThread = QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
    if (!h || !uiThread) {
        db::run(database, QStringLiteral("BEGIN IMMEDIATE"));
        return;
    }
    struct Timeout {
        sqlite3 *h;
        ~Timeout() { sqlite3_busy_timeout(h, kBusyTimeoutMs); }
    } timeout{h};
    auto tryBegin = [&](int waitMs) {
        sqlite3_busy_timeout(h, waitMs);
        const int rc = sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (rc != SQLITE_OK && !db::detail::isBusyCode(rc))
            throw DbError(QString::fromUtf8(sqlite3_errmsg(h)), database.databaseName(), QStringLiteral("BEGIN IMMEDIATE"));
        return rc == SQLITE_OK;
    };
    if (tryBegin(kFirstTryMs))
        return;
    ProgressScope note(kWaitingForWriteText, 0);
    const QDeadlineTimer deadline(kLongestWaitMs);
    for (qint64 tries = 1;; ++tries) {
        try {
            note.step(tries);
        } catch (const OperationCancelled &) {
            throw AppError(kDatabaseBusyText);
        }
        if (tryBegin(kNextTryMs))
            return;
        if (deadline.hasExpired())
            throw AppError(kDatabaseBusyText);
    }
}

} // namespace

Transaction::Transaction(QSqlDatabase database) : m_db(database)
{
    const QString name = m_db.connectionName();
    const int current = depths().value(name, 0);
    if (current == 0)
        beginImmediate(m_db);
    else
        db::run(m_db, QStringLiteral("SAVEPOINT sp_%1").arg(current + 1));
    m_depth = current + 1;
    depths()[name] = m_depth;
}

Transaction::~Transaction()
{
    if (!m_done) {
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
    const QString name = m_db.connectionName();
    if (m_depth == 1)
        db::run(m_db, QStringLiteral("COMMIT"));
    else
        db::run(m_db, QStringLiteral("RELEASE SAVEPOINT sp_%1").arg(m_depth));
    m_done = true;
    depths()[name] = m_depth - 1;
}

void Transaction::rollback()
{
    if (m_done)
        return;
    const QString name = m_db.connectionName();
    m_done = true;
    depths()[name] = m_depth - 1;
    if (!m_db.isOpen())
        return;
    if (m_depth == 1) {
        db::run(m_db, QStringLiteral("ROLLBACK"));
    } else {
        db::run(m_db, QStringLiteral("ROLLBACK TO SAVEPOINT sp_%1").arg(m_depth));
        db::run(m_db, QStringLiteral("RELEASE SAVEPOINT sp_%1").arg(m_depth));
    }
}

} // namespace jxc
