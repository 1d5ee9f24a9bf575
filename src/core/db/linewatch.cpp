// The watch of server statements for a line gone silent (dbinternal.h
// LineWatch).
//
// A desk's keepalives see a peer that stopped answering at the TCP level;
// they do not see a line whose middle box (a router, a proxy) still answers
// for the server but forwards nothing, and a statement sent into it waits
// for ever. A statement has no deadline of its own either: a long write
// runs as long as it needs. So the watch does not time the statement; it
// asks whether the server is still there: once a statement has waited a
// while, one thread of the program pings the connection's server on a new
// line (libpq's PQping, which forks no work on a live server beyond a
// greeting) and, when nothing answers within the rest of the deadline,
// shuts the statement's socket. The statement then fails as on any lost
// line, and the server's own deadlines (serverconnection.h
// deskSessionDeadlineStatements) end the session and free its locks there.
// A cancel is not sent first: it travels the same silent line, and libpq's
// cancel waits for its answer without a limit.
#include "core/db/deskline.h"
#include "core/db/dbinternal.h"

#include "core/db/engine.h"
#include "core/db/platform.h"

#include <QSqlDriver>

#include <libpq-fe.h>

#include <chrono>
#include <condition_variable>
#include <map>
#include <thread>


namespace jxc::db::detail {

namespace {

using Clock = std::chrono::steady_clock;

struct Watched {
    int socket = -1;
    QByteArray host;
    QByteArray port;
    Clock::time_point nextProbe;
    bool probing = false;
};

class Watcher {
public:
    static Watcher &instance()
    {
        static Watcher w;
        return w;
    }

    quint64 add(Watched w)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_thread.joinable())
            m_thread = std::thread([this] { loop(); });
        const quint64 id = m_next++;
        // The thread is woken only when this statement is due before the
        // time it sleeps until: every statement would otherwise wake it
        // (a thread switch per statement) to find nothing due yet.
        const bool sooner = w.nextProbe < m_sleepsUntil;
        m_items.emplace(id, std::move(w));
        if (sooner)
            m_wake.notify_all();
        return id;
    }

    void remove(quint64 id)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_items.erase(id);
    }

    ~Watcher()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stop = true;
            m_wake.notify_all();
        }
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    void loop()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        while (!m_stop) {
            // The statement due first.
            auto due = m_items.end();
            for (auto it = m_items.begin(); it != m_items.end(); ++it)
                if (!it->second.probing && (due == m_items.end() || it->second.nextProbe < due->second.nextProbe))
                    due = it;
            if (due == m_items.end()) {
                m_sleepsUntil = Clock::time_point::max();
                m_wake.wait(lock);
                continue;
            }
            if (Clock::now() < due->second.nextProbe) {
                m_sleepsUntil = due->second.nextProbe;
                m_wake.wait_until(lock, m_sleepsUntil);
                continue;
            }
            // Awake: whatever is added meanwhile is seen before the next wait.
            m_sleepsUntil = Clock::time_point::min();
            const quint64 id = due->first;
            due->second.probing = true;
            const QByteArray host = due->second.host;
            const QByteArray port = due->second.port;
            lock.unlock();
            const bool answers = serverAnswers(host, port);
            lock.lock();
            const auto it = m_items.find(id);
            if (it == m_items.end())
                continue;  // the statement ended meanwhile
            it->second.probing = false;
            if (answers) {
                it->second.nextProbe = Clock::now() + probeEvery();
                continue;
            }
            // Under the lock: the statement's owner cannot close the
            // connection (and free its socket) before it has left the list.
            platform::shutdownSocket(it->second.socket);
            m_items.erase(it);
        }
    }

    // Half the deadline of silence before the question, half for its answer.
    static std::chrono::seconds probeEvery() { return std::chrono::seconds(std::max(1, deskDeadlineSeconds() / 2)); }

    static bool serverAnswers(const QByteArray &host, const QByteArray &port)
    {
        const QByteArray timeout = QByteArray::number(std::max(2, deskDeadlineSeconds() / 2));
        const char *keys[] = {"host", "port", "connect_timeout", nullptr};
        const char *values[] = {host.constData(), port.constData(), timeout.constData(), nullptr};
        return PQpingParams(keys, values, 0) != PQPING_NO_RESPONSE;
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::map<quint64, Watched> m_items;
    quint64 m_next = 1;
    // What the thread's wait lasts until (min while it is awake, max while
    // nothing is watched).
    Clock::time_point m_sleepsUntil = Clock::time_point::min();
    bool m_stop = false;
    std::thread m_thread;
};

} // namespace

LineWatch::LineWatch(const QSqlDatabase &database)
    : LineWatch(pgconnOfDriver(database.isValid() ? database.driver() : nullptr))
{
}

LineWatch::LineWatch(PGconn *c)
{
    if (!c || PQstatus(c) != CONNECTION_OK || PQsocket(c) < 0)
        return;
    Watched w;
    w.socket = PQsocket(c);
    w.host = QByteArray(PQhost(c));
    w.port = QByteArray(PQport(c));
    w.nextProbe = Clock::now() + std::chrono::seconds(std::max(1, deskDeadlineSeconds() / 2));
    m_id = Watcher::instance().add(std::move(w));
}

LineWatch::~LineWatch()
{
    if (m_id)
        Watcher::instance().remove(m_id);
}

} // namespace jxc::db::detail
