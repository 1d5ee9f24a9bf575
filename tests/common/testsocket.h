// The few TCP calls the tests' stand-ins on 127.0.0.1 make (a server that
// asks for a password, a line that can be cut), on Winsock or on POSIX
// sockets: the Windows build's tests run them under Wine as well.
#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <vector>

#ifdef Q_OS_WIN
#include <winsock2.h>
#include <ws2tcpip.h>
#else
#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace jxctest::testsocket {

#ifdef Q_OS_WIN
using Socket = SOCKET;
inline const Socket kNone = INVALID_SOCKET;
// Winsock counts its users: each start() is matched by a finish().
inline void start()
{
    WSADATA data;
    WSAStartup(MAKEWORD(2, 2), &data);
}
inline void finish() { WSACleanup(); }
inline void closeSocket(Socket s) { ::closesocket(s); }
using PollEntry = WSAPOLLFD;
inline const short kReadable = POLLRDNORM;
inline int pollEntries(PollEntry *entries, size_t count, int ms) { return WSAPoll(entries, ULONG(count), ms); }
inline qint64 receiveOnce(Socket s, char *to, int n) { return ::recv(s, to, n, 0); }
inline qint64 sendOnce(Socket s, const char *from, qint64 n) { return ::send(s, from, int(n), 0); }
inline bool interrupted() { return WSAGetLastError() == WSAEINTR; }
#else
using Socket = int;
inline const Socket kNone = -1;
inline void start() {}
inline void finish() {}
inline void closeSocket(Socket s) { ::close(s); }
using PollEntry = pollfd;
inline const short kReadable = POLLIN;
inline int pollEntries(PollEntry *entries, size_t count, int ms) { return ::poll(entries, nfds_t(count), ms); }
inline qint64 receiveOnce(Socket s, char *to, int n) { return ::recv(s, to, size_t(n), 0); }
inline qint64 sendOnce(Socket s, const char *from, qint64 n) { return ::send(s, from, size_t(n), MSG_NOSIGNAL); }
inline bool interrupted() { return errno == EINTR; }
#endif

// A socket listening on 127.0.0.1 at a free port (given in `port`); kNone
// when it could not.
inline Socket listenOnLoopback(quint16 &port, int backlog = 64)
{
    const Socket s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s == kNone)
        return kNone;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    if (::bind(s, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0 || ::listen(s, backlog) != 0
        || ::getsockname(s, reinterpret_cast<sockaddr *>(&a), &len) != 0) {
        closeSocket(s);
        return kNone;
    }
    port = ntohs(a.sin_port);
    return s;
}

// A socket connected to 127.0.0.1:`port`; kNone when it could not.
inline Socket connectToLoopback(quint16 port)
{
    const Socket s = ::socket(AF_INET, SOCK_STREAM, 0);
    if (s == kNone)
        return kNone;
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    if (::connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) {
        closeSocket(s);
        return kNone;
    }
    return s;
}

inline Socket acceptFrom(Socket listener) { return ::accept(listener, nullptr, nullptr); }

// Two sockets connected to each other (what one sends, the other reads):
// a wake-up line for a thread that waits on sockets.
inline bool connectedPair(Socket &a, Socket &b)
{
    quint16 port = 0;
    const Socket listener = listenOnLoopback(port, 1);
    a = b = kNone;
    if (listener == kNone)
        return false;
    a = connectToLoopback(port);
    if (a != kNone)
        b = acceptFrom(listener);
    closeSocket(listener);
    return a != kNone && b != kNone;
}

// Waits up to `ms` until one of `entries` (made with entry()) has something
// to read or was closed; the count of those that have, 0 after the time, -1
// when the wait failed. An entry's `revents` tells whether it has.
inline PollEntry entry(Socket s)
{
    PollEntry e{};
    e.fd = s;
    e.events = kReadable;
    return e;
}
inline int poll(std::vector<PollEntry> &entries, int ms) { return pollEntries(entries.data(), entries.size(), ms); }

inline bool readable(Socket s, int ms)
{
    std::vector<PollEntry> one{entry(s)};
    return poll(one, ms) > 0;
}
inline qint64 receive(Socket s, char *to, int n) { return receiveOnce(s, to, n); }
// Sends every byte; false when the other side is gone.
inline bool sendAll(Socket s, const char *from, qint64 n)
{
    for (qint64 done = 0; done < n;) {
        const qint64 w = sendOnce(s, from + done, n - done);
        if (w < 0) {
            if (interrupted())
                continue;
            return false;
        }
        done += w;
    }
    return true;
}
inline void sendAll(Socket s, const QByteArray &bytes) { sendAll(s, bytes.constData(), bytes.size()); }

} // namespace jxctest::testsocket
