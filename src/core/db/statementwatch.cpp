#include "core/db/statementwatch.h"

#include "core/db/db.h"
#include "core/db/dbinternal.h"
#include "core/db/engine.h"
#include "core/db/serverconnection.h"
#include "core/db/serverspelling.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSqlError>
#include <QSqlQuery>
#include <sqlite3.h>

#include <chrono>
#include <condition_variable>
#include <deque>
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

// The threads that run work aside. None of them ever ends: a thread's
// thread_local objects with a destructor (Qt's regular expressions keep
// one, the stack of their compiled matcher) are destroyed when it ends, and
// on Windows, where MinGW's runtime frees a thread's thread_local storage
// before it runs those destructors, they would run on freed memory and
// crash the program. A work is taken by an idle thread, or by a new one
// when every thread is busy (work begun by the events another work lets
// in); the threads live, idle, until the program ends. Made once and never
// destroyed: they may wait on it while the program exits.
class AsideThreads {
public:
    static AsideThreads &instance()
    {
        static AsideThreads *threads = new AsideThreads;
        return *threads;
    }

    void start(std::function<void()> work)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back(std::move(work));
        if (m_idle >= int(m_queue.size())) {
            m_ready.notify_one();
            return;
        }
        std::thread([this] { serve(); }).detach();
    }

private:
    void serve()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            ++m_idle;
            m_ready.wait(lock, [this] { return !m_queue.empty(); });
            --m_idle;
            std::function<void()> work = std::move(m_queue.front());
            m_queue.pop_front();
            lock.unlock();
            work();
            work = nullptr;  // what it holds goes before the thread waits again
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_ready;
    std::deque<std::function<void()>> m_queue;
    int m_idle = 0;
};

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
    AsideThreads::instance().start([&] {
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
    // A tick that throws: the statement is stopped and its end awaited
    // (the work refers to this frame), the stop asked again while it runs.
    auto awaited = qScopeGuard([&] {
        {
            std::unique_lock<std::mutex> lock(mutex);
            for (bool ask = !asked; !done; ask = true) {
                if (ask) {
                    lock.unlock();
                    canceller.cancel();
                    lock.lock();
                }
                ended.wait_for(lock, std::chrono::milliseconds(detail::kCancelAgainMs), [&done] { return done; });
            }
        }
        canceller.awaitTaken(database);
    });
    QElapsedTimer sinceAsked;
    for (;;) {
        {
            std::unique_lock<std::mutex> lock(mutex);
            if (ended.wait_for(lock, std::chrono::milliseconds(kAsideTickMs), [&done] { return done; }))
                break;
        }
        if (!asked && !tick()) {
            asked = true;
            canceller.cancel();
            sinceAsked.start();
        } else if (asked && sinceAsked.elapsed() >= detail::kCancelAgainMs) {
            // The stop came before the server had begun the statement.
            canceller.cancel();
            sinceAsked.restart();
        }
    }
    awaited.dismiss();
    if (asked)
        canceller.awaitTaken(database);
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
