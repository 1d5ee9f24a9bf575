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

#include "testsocket.h"

#include <QtGlobal>

#include <atomic>
#include <thread>
#include <vector>

namespace jxctest {

class LineProxy {
public:
    enum class State { Forwarding, Silent, Dropped };

    // A proxy to 127.0.0.1:`serverPort`; port() is 0 when it could not listen.
    explicit LineProxy(quint16 serverPort) : m_serverPort(serverPort)
    {
        testsocket::start();
        quint16 port = 0;
        m_listen = testsocket::listenOnLoopback(port);
        if (m_listen == testsocket::kNone || !testsocket::connectedPair(m_wake[0], m_wake[1]))
            return;
        m_port = port;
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
        for (testsocket::Socket s : {m_listen, m_wake[0], m_wake[1]})
            if (s != testsocket::kNone)
                testsocket::closeSocket(s);
        testsocket::finish();
    }
    LineProxy(const LineProxy &) = delete;
    LineProxy &operator=(const LineProxy &) = delete;

    quint16 port() const { return m_port; }
    void goSilent() { setState(State::Silent); }
    void drop() { setState(State::Dropped); }
    void mend() { setState(State::Forwarding); }

private:
    using Socket = testsocket::Socket;
    struct Pair {
        Socket desk = testsocket::kNone;
        Socket server = testsocket::kNone;
        bool cut = false;  // silenced: kept open, never read or written again
    };

    void setState(State s)
    {
        m_state = s;
        wake();
    }
    void wake()
    {
        if (m_wake[1] != testsocket::kNone) {
            const char c = 1;
            testsocket::sendAll(m_wake[1], &c, 1);
        }
    }
    static void closePair(const Pair &p)
    {
        for (Socket s : {p.desk, p.server})
            if (s != testsocket::kNone)
                testsocket::closeSocket(s);
    }
    // Copies what `from` has to `to`; false when either side closed.
    static bool pass(Socket from, Socket to)
    {
        char buffer[65536];
        const qint64 n = testsocket::receive(from, buffer, int(sizeof buffer));
        if (n <= 0)
            return n < 0 && testsocket::interrupted();
        return testsocket::sendAll(to, buffer, n);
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
            std::vector<testsocket::PollEntry> fds{testsocket::entry(m_listen), testsocket::entry(m_wake[0])};
            std::vector<size_t> owner;  // the pair of each entry past the first two
            for (size_t i = 0; i < m_pairs.size(); ++i) {
                if (m_pairs[i].cut)
                    continue;
                fds.push_back(testsocket::entry(m_pairs[i].desk));
                fds.push_back(testsocket::entry(m_pairs[i].server));
                owner.push_back(i);
                owner.push_back(i);
            }
            if (testsocket::poll(fds, 500) <= 0)
                continue;
            if (fds[1].revents) {
                char c[64];
                testsocket::receive(m_wake[0], c, int(sizeof c));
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
                if (*it >= m_pairs.size() || m_pairs[*it].desk == testsocket::kNone)
                    continue;
                closePair(m_pairs[*it]);
                m_pairs[*it].desk = m_pairs[*it].server = testsocket::kNone;
            }
            std::erase_if(m_pairs, [](const Pair &p) { return p.desk == testsocket::kNone; });
            if (fds[0].revents & testsocket::kReadable) {
                const Socket desk = testsocket::acceptFrom(m_listen);
                if (desk == testsocket::kNone)
                    continue;
                if (m_state == State::Dropped) {
                    testsocket::closeSocket(desk);
                    continue;
                }
                Pair p;
                p.desk = desk;
                if (m_state == State::Silent) {
                    p.cut = true;  // taken in, never answered
                } else {
                    p.server = testsocket::connectToLoopback(m_serverPort);
                    if (p.server == testsocket::kNone) {
                        testsocket::closeSocket(desk);
                        continue;
                    }
                }
                m_pairs.push_back(p);
            }
        }
    }

    quint16 m_serverPort = 0;
    quint16 m_port = 0;
    Socket m_listen = testsocket::kNone;
    Socket m_wake[2] = {testsocket::kNone, testsocket::kNone};
    std::atomic<State> m_state{State::Forwarding};
    std::atomic<bool> m_stop{false};
    std::vector<Pair> m_pairs;
    std::thread m_thread;
};

} // namespace jxctest
