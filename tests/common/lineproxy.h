// A desk's network line that a test can cut: a small TCP proxy on
// 127.0.0.1 (a free port) in front of the test server's TCP port on
// 127.0.0.1. While it forwards, a connection through it is an ordinary
// one. goSilent() is the router that keeps every socket open and forwards
// nothing more (keepalives of either side are answered by this machine, so
// neither side's TCP sees anything wrong: a pulled cable as the desk and the
// server meet it when the line's middle box stays up). drop() closes every
// socket at once (the desk's machine gone in a way both sides hear). New
// connections in either state fare as the open ones do. mend() forwards new
// connections again (the cut ones stay cut). Nothing leaves 127.0.0.1.
#pragma once

#include <QtGlobal>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace jxctest {

class LineProxy {
public:
    enum class State { Forwarding, Silent, Dropped };

    // A proxy to 127.0.0.1:`serverPort`; port() is 0 when it could not listen.
    explicit LineProxy(quint16 serverPort) : m_serverPort(serverPort)
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = 0;
        socklen_t len = sizeof a;
        if (m_listen < 0 || ::bind(m_listen, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0
            || ::listen(m_listen, 64) != 0 || ::getsockname(m_listen, reinterpret_cast<sockaddr *>(&a), &len) != 0)
            return;
        m_port = ntohs(a.sin_port);
        if (::pipe(m_wake) != 0)
            return;
        m_thread = std::thread([this] { loop(); });
    }
    ~LineProxy()
    {
        m_stop = true;
        wake();
        if (m_thread.joinable())
            m_thread.join();
        for (const Pair &p : m_pairs)
            closePair(p);
        for (int fd : {m_listen, m_wake[0], m_wake[1]})
            if (fd >= 0)
                ::close(fd);
    }
    LineProxy(const LineProxy &) = delete;
    LineProxy &operator=(const LineProxy &) = delete;

    quint16 port() const { return m_port; }
    void goSilent() { setState(State::Silent); }
    void drop() { setState(State::Dropped); }
    void mend() { setState(State::Forwarding); }

private:
    struct Pair {
        int desk = -1;
        int server = -1;
        bool cut = false;  // silenced: kept open, never read or written again
    };

    void setState(State s)
    {
        m_state = s;
        wake();
    }
    void wake()
    {
        if (m_wake[1] >= 0) {
            const char c = 1;
            [[maybe_unused]] const ssize_t n = ::write(m_wake[1], &c, 1);
        }
    }
    static void closePair(const Pair &p)
    {
        for (int fd : {p.desk, p.server})
            if (fd >= 0)
                ::close(fd);
    }
    int connectServer() const
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(m_serverPort);
        if (fd >= 0 && ::connect(fd, reinterpret_cast<sockaddr *>(&a), sizeof a) == 0)
            return fd;
        if (fd >= 0)
            ::close(fd);
        return -1;
    }
    // Copies what `from` has to `to`; false when either side closed.
    static bool pass(int from, int to)
    {
        char buffer[65536];
        const ssize_t n = ::read(from, buffer, sizeof buffer);
        if (n <= 0)
            return n < 0 && errno == EINTR;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(to, buffer + done, size_t(n - done));
            if (w < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            done += w;
        }
        return true;
    }

    void loop()
    {
        while (!m_stop) {
            const State state = m_state;
            if (state == State::Dropped) {
                for (const Pair &p : m_pairs)
                    closePair(p);
                m_pairs.clear();
            } else if (state == State::Silent) {
                for (Pair &p : m_pairs)
                    p.cut = true;
            }
            std::vector<pollfd> fds{{m_listen, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
            std::vector<size_t> owner;  // the pair of each fd past the first two
            for (size_t i = 0; i < m_pairs.size(); ++i) {
                if (m_pairs[i].cut)
                    continue;
                fds.push_back({m_pairs[i].desk, POLLIN, 0});
                fds.push_back({m_pairs[i].server, POLLIN, 0});
                owner.push_back(i);
                owner.push_back(i);
            }
            if (::poll(fds.data(), nfds_t(fds.size()), 500) <= 0)
                continue;
            if (fds[1].revents) {
                char c[64];
                [[maybe_unused]] const ssize_t n = ::read(m_wake[0], c, sizeof c);
            }
            std::vector<size_t> closed;
            for (size_t k = 2; k < fds.size(); ++k) {
                if (!fds[k].revents || m_state != State::Forwarding)
                    continue;
                const Pair &p = m_pairs[owner[k - 2]];
                const bool fromDesk = fds[k].fd == p.desk;
                if (!pass(fds[k].fd, fromDesk ? p.server : p.desk))
                    closed.push_back(owner[k - 2]);
            }
            for (auto it = closed.rbegin(); it != closed.rend(); ++it) {
                if (*it >= m_pairs.size() || m_pairs[*it].desk < 0)
                    continue;
                closePair(m_pairs[*it]);
                m_pairs[*it].desk = m_pairs[*it].server = -1;
            }
            std::erase_if(m_pairs, [](const Pair &p) { return p.desk < 0; });
            if (fds[0].revents & POLLIN) {
                const int desk = ::accept(m_listen, nullptr, nullptr);
                if (desk < 0)
                    continue;
                if (m_state == State::Dropped) {
                    ::close(desk);
                    continue;
                }
                Pair p;
                p.desk = desk;
                if (m_state == State::Silent) {
                    p.cut = true;  // taken in, never answered
                } else {
                    p.server = connectServer();
                    if (p.server < 0) {
                        ::close(desk);
                        continue;
                    }
                }
                m_pairs.push_back(p);
            }
        }
    }

    quint16 m_serverPort = 0;
    quint16 m_port = 0;
    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    std::atomic<State> m_state{State::Forwarding};
    std::atomic<bool> m_stop{false};
    std::vector<Pair> m_pairs;
    std::thread m_thread;
};

} // namespace jxctest
