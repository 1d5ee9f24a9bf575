#include "core/db/statementwatch.h"

#include "core/db/db.h"
#include "core/db/dbinternal.h"
#include "core/db/engine.h"
#include "core/db/serverconnection.h"
#include "core/db/serverspelling.h"

#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace jxc::db {

namespace {

// A server connection runs one statement at a time: work begun by the
// events another one lets in waits for it on its own thread.
std::mutex s_asideStatement;
// Rows a pass over a server's cursor holds at a time.
constexpr int kServerBatch = 4096;

int onProgress(void *tick) { return (*static_cast<StatementTick *>(tick))() ? 0 : 1; }

} // namespace

StatementTicks::StatementTicks(const QSqlDatabase &database, int steps, StatementTick tick)
    : m_sqlite(detail::sqliteOf(database)), m_tick(std::move(tick))
{
    if (m_sqlite)
        sqlite3_progress_handler(m_sqlite, steps, &onProgress, &m_tick);
}

StatementTicks::~StatementTicks()
{
    if (m_sqlite)
        sqlite3_progress_handler(m_sqlite, 0, nullptr, nullptr);
}

bool watchRunsAside(const QSqlDatabase &database) { return engineOf(database) == Engine::Postgres; }

void runAside(const QSqlDatabase &database, const std::function<void()> &work, const StatementTick &tick)
{
    // A connection found lost is opened again here, on the calling thread
    // (the program's, which passes the reopen check of the set held alone),
    // never by the work aside: a statement there that meets the loss fails.
    reopenIfLost(database);
    // Made here, before the statement starts, as the canceller asks.
    StatementCanceller canceller(database);
    std::exception_ptr error;
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::thread aside([&] {
        try {
            const std::lock_guard<std::mutex> one(s_asideStatement);
            work();
        } catch (...) {
            error = std::current_exception();
        }
        const std::lock_guard<std::mutex> lock(mutex);
        done = true;
        ended.notify_one();
    });
    bool asked = false;
    const auto joined = qScopeGuard([&] {
        if (!aside.joinable())
            return;
        if (!asked)
            canceller.cancel();
        aside.join();
    });
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            if (ended.wait_for(lock, std::chrono::milliseconds(kAsideTickMs), [&done] { return done; }))
                break;
        }
        if (!asked && !tick()) {
            asked = true;
            canceller.cancel();
        }
    }
    aside.join();
    if (error)
        std::rethrow_exception(error);
}

void forEachRow(const QSqlDatabase &database, const QString &sql, const QVariantList &binds, int columns,
                const std::function<void(const QVector<QVariant> &row)> &row,
                const std::function<void(const std::function<void()> &statement)> &declare)
{
    QVector<QVariant> values(columns);
    if (!watchRunsAside(database)) {
        StatementCache cache(database);
        StatementCache::Rows q = cache.read(sql, binds);
        while (q.next()) {
            for (int i = 0; i < columns; ++i)
                values[i] = q.value(i);
            row(values);
        }
        return;
    }
    // The cursor's statement is the server's spelling with its values
    // written in (a DECLARE takes none of its own), sent as it is.
    static int cursors = 0;
    const QString name = QStringLiteral("jxc_rows_%1").arg(++cursors);
    const QString statement =
        QStringLiteral("declare %1 no scroll cursor with hold for %2").arg(name, serverStatement(sql, binds));
    // The declaration runs through the driver: a connection lost earlier
    // is opened again here first.
    reopenIfLost(database);
    bool declared = false;
    const auto close = qScopeGuard([&database, &name, &declared] {
        if (!declared)
            return;
        QSqlQuery q(database);
        q.exec(QStringLiteral("close %1").arg(name));  // a failed transaction has closed it already
    });
    declare([&] {
        QSqlQuery q(database);
        if (!q.exec(statement))
            throwStatementError(database, q.lastError(), sql);
        declared = true;
    });
    const QString fetch = QStringLiteral("fetch forward %1 from %2").arg(kServerBatch).arg(name);
    for (;;) {
        QSqlQuery q = run(database, fetch);
        int got = 0;
        while (q.next()) {
            for (int i = 0; i < columns; ++i)
                values[i] = q.value(i);
            ++got;
            row(values);
        }
        if (got < kServerBatch)
            return;
    }
}

} // namespace jxc::db
