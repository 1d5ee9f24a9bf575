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
// A server that answers does not yet say the statement's line lives: a
// middle box restored after a cut forwards new lines while the cut ones
// stay dead, and the statement would wait for ever beside a server that
// answers every ping. So, the server answering, the watch looks at the
// statement's session on a line of its own (the connection's own
// parameters): a session gone, or idle while the desk still waits for its
// answer at two questions in a row (an answer on its way is read before the
// second), is a dead line, and the socket is shut. A session at work (a long
// statement, a place in the queue for a lock) is waited for.
// The question is bounded as well (askWithin): a line that goes silent
// between the watch's greeting and its question would otherwise hold the
// watch, and so every statement it watches, for ever.
#include "core/db/deskline.h"
#include "core/db/dbinternal.h"

#include "core/db/engine.h"
#include "core/db/platform.h"

#include <QDeadlineTimer>
#include <QSqlDriver>

#include <libpq-fe.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <map>
#include <thread>
#include <vector>


namespace jxc::db::detail {

namespace {

using Clock = std::chrono::steady_clock;

struct Watched {
    int socket = -1;
    QByteArray host;
    QByteArray port;
    // The connection (its parameters and its session on the server are
    // read when a question is due: the owner takes the statement off the
    // list before it may close the connection).
    PGconn *connection = nullptr;
    // Questions in a row that found the session gone or idle.
    int idleSeen = 0;
    Clock::time_point nextProbe;
    bool probing = false;
};

// What the server says of a session: at work, idle (or gone), or nothing
// known (no line of the watch's own).
enum class Session { Working, Idle, Unknown };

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
            std::vector<std::pair<QByteArray, QByteArray>> parameters;
            int pid = 0;
            if (PGconn *c = due->second.connection) {
                pid = PQbackendPID(c);
                if (PQconninfoOption *options = PQconninfo(c)) {
                    for (const PQconninfoOption *o = options; o->keyword; ++o)
                        if (o->val && *o->val)
                            parameters.emplace_back(QByteArray(o->keyword), QByteArray(o->val));
                    PQconninfoFree(options);
                }
            }
            lock.unlock();
            const bool answers = serverAnswers(host, port);
            const Session session = answers ? sessionState(parameters, pid) : Session::Unknown;
            lock.lock();
            const auto it = m_items.find(id);
            if (it == m_items.end())
                continue;  // the statement ended meanwhile
            it->second.probing = false;
            if (answers) {
                it->second.idleSeen = session == Session::Idle ? it->second.idleSeen + 1 : 0;
                if (it->second.idleSeen < 2) {
                    it->second.nextProbe = Clock::now() + probeEvery();
                    continue;
                }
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

    // The statement's session as the server sees it, asked on a line of
    // the watch's own with the connection's parameters.
    static Session sessionState(const std::vector<std::pair<QByteArray, QByteArray>> &parameters, int pid)
    {
        if (parameters.empty() || pid <= 0)
            return Session::Unknown;
        const QByteArray timeout = QByteArray::number(std::max(2, deskDeadlineSeconds() / 2));
        std::vector<const char *> keys;
        std::vector<const char *> values;
        for (const auto &[key, value] : parameters) {
            if (key == "connect_timeout")
                continue;
            keys.push_back(key.constData());
            values.push_back(value.constData());
        }
        keys.push_back("connect_timeout");
        values.push_back(timeout.constData());
        keys.push_back(nullptr);
        values.push_back(nullptr);
        const QDeadlineTimer deadline(std::chrono::seconds(std::max(2, deskDeadlineSeconds() / 2)));
        PGconn *c = PQconnectdbParams(keys.data(), values.data(), 0);
        Session found = Session::Unknown;
        if (PQstatus(c) == CONNECTION_OK && !deadline.hasExpired()) {
            // The catalog's own view by its full name: an object of the same
            // name planted in a schema of the search path is never read.
            const LineAnswer a =
                askWithin(c, "select state from pg_catalog.pg_stat_activity where pid = $1::integer",
                          QByteArray::number(pid), int(std::max<qint64>(1, deadline.remainingTime())));
            if (a.answered && !a.row)
                found = Session::Idle;  // gone
            else if (a.answered && !a.null)
                found = a.value.startsWith("idle") ? Session::Idle : Session::Working;
        }
        PQfinish(c);
        return found;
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

LineAnswer askWithin(PGconn *c, const char *sql, const QByteArray &parameter, int ms)
{
    if (!c || PQstatus(c) != CONNECTION_OK)
        return {};
    const QDeadlineTimer deadline(std::max(1, ms));
    const char *bound[] = {parameter.constData()};
    // A question of a few bytes on a line of its own: its send never waits.
    if (!PQsendQueryParams(c, sql, parameter.isNull() ? 0 : 1, nullptr, bound, nullptr, nullptr, 0))
        return {};
    LineAnswer answer;
    bool first = true;
    bool failed = false;
    for (;;) {
        if (!awaitAnswer(c, int(std::max<qint64>(0, deadline.remainingTime()))))
            return {};
        PGresult *r = PQgetResult(c);
        if (!r)
            break;
        if (first) {
            first = false;
            if (PQresultStatus(r) != PGRES_TUPLES_OK) {
                failed = true;
            } else if (PQntuples(r) > 0) {
                answer.row = true;
                answer.null = PQgetisnull(r, 0, 0) != 0;
                if (!answer.null)
                    answer.value = QByteArray(PQgetvalue(r, 0, 0), PQgetlength(r, 0, 0));
            }
        }
        PQclear(r);
    }
    if (first || failed)
        return {};
    answer.answered = true;
    return answer;
}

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
    w.connection = c;
    w.nextProbe = Clock::now() + std::chrono::seconds(std::max(1, deskDeadlineSeconds() / 2));
    m_id = Watcher::instance().add(std::move(w));
}

LineWatch::~LineWatch()
{
    if (m_id)
        Watcher::instance().remove(m_id);
}

} // namespace jxc::db::detail
