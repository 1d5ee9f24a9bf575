// A stand-in for a database server that asks for a password: it listens on
// 127.0.0.1 (a free port), answers TLS and GSS requests with "no" (or TLS
// with "yes" and a handshake under the certificate it is given), asks
// every client for a clear-text password and refuses whatever comes with
// the server's code for a wrong password (28P01) and its words. A client
// without a password gives up at the question, as against a real server
// whose password file has no line for it. The test server of the suite
// trusts its socket and never asks; this one lets the password road be
// walked without it.
#pragma once

#include <QByteArray>
#include <QSslCertificate>
#include <QSslKey>
#include <QSslSocket>
#include <QtEndian>

#include <memory>
#include <mutex>

#include <atomic>
#include <thread>

#include "testsocket.h"

namespace jxctest {

class FakePasswordServer {
public:
    // With a certificate and its key (PEM), TLS is offered under them.
    explicit FakePasswordServer(const QByteArray &certificatePem = {}, const QByteArray &keyPem = {})
        : m_certificate(certificatePem), m_key(keyPem)
    {
        testsocket::start();
        quint16 port = 0;
        m_listener = testsocket::listenOnLoopback(port, 16);
        m_port = port;
        m_thread = std::thread([this] { serve(); });
    }
    ~FakePasswordServer()
    {
        m_stop = true;
        m_thread.join();
        testsocket::closeSocket(m_listener);
        testsocket::finish();
    }
    FakePasswordServer(const FakePasswordServer &) = delete;
    FakePasswordServer &operator=(const FakePasswordServer &) = delete;

    int port() const { return m_port; }
    // Another certificate from the next client on (a server that changed
    // its certificate, or a stand-in at its address).
    void setCertificate(const QByteArray &certificatePem, const QByteArray &keyPem)
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_certificate = certificatePem;
        m_key = keyPem;
    }
    // The passwords clients sent (each refused).
    int passwordsOffered() const { return m_offered; }


private:
    // One client's connection: the raw socket until TLS starts, then the
    // TLS socket over it.
    struct Link {
        testsocket::Socket fd = testsocket::kNone;
        std::unique_ptr<QSslSocket> tls;
        bool read(char *to, int n)
        {
            while (n > 0) {
                if (tls) {
                    if (tls->bytesAvailable() == 0 && !tls->waitForReadyRead(5000))
                        return false;
                    const qint64 got = tls->read(to, n);
                    if (got <= 0)
                        return false;
                    to += got;
                    n -= int(got);
                    continue;
                }
                if (!testsocket::readable(fd, 5000))
                    return false;
                const qint64 got = testsocket::receive(fd, to, n);
                if (got <= 0)
                    return false;
                to += got;
                n -= int(got);
            }
            return true;
        }
        void write(const QByteArray &bytes)
        {
            if (tls) {
                tls->write(bytes);
                tls->waitForBytesWritten(5000);
            } else {
                testsocket::sendAll(fd, bytes);
            }
        }
    };

    static qint32 int32At(const char *p) { return qFromBigEndian<qint32>(p); }
    static QByteArray message(char type, const QByteArray &body)
    {
        QByteArray m(1, type);
        char len[4];
        qToBigEndian<qint32>(qint32(body.size() + 4), len);
        m.append(len, 4);
        m.append(body);
        return m;
    }

    void talk(Link &link)
    {
        QByteArray certificate, key;
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            certificate = m_certificate;
            key = m_key;
        }
        // TLS and GSS requests first, then the startup.
        for (;;) {
            char head[8];
            if (!link.read(head, 8))
                return;
            const qint32 len = int32At(head);
            const qint32 code = int32At(head + 4);
            if (len == 8 && code == 80877103 && !certificate.isEmpty() && !link.tls) {
                link.write(QByteArray(1, 'S'));
                link.tls = std::make_unique<QSslSocket>();
                if (!link.tls->setSocketDescriptor(qintptr(link.fd)))
                    return;
                link.tls->setLocalCertificate(QSslCertificate(certificate));
                link.tls->setPrivateKey(QSslKey(key, QSsl::Rsa));
                link.tls->startServerEncryption();
                if (!link.tls->waitForEncrypted(5000))
                    return;  // the client refused the certificate
                continue;
            }
            if (len == 8 && (code == 80877103 || code == 80877104)) {
                link.write(QByteArray(1, 'N'));
                continue;
            }
            QByteArray rest(qMax(0, len - 8), '\0');
            if (!link.read(rest.data(), int(rest.size())))
                return;
            break;
        }
        char ask[4];
        qToBigEndian<qint32>(3, ask);  // AuthenticationCleartextPassword
        link.write(message('R', QByteArray(ask, 4)));
        char head[5];
        if (!link.read(head, 5) || head[0] != 'p')
            return;  // no password: the client gave up
        QByteArray body(qMax(0, int32At(head + 1) - 4), '\0');
        if (!link.read(body.data(), int(body.size())))
            return;
        ++m_offered;
        QByteArray error;
        error += QByteArray("SFATAL") + '\0' + QByteArray("VFATAL") + '\0' + QByteArray("C28P01") + '\0'
            + QByteArray("Mpassword authentication failed for user \"clerk\"") + '\0' + '\0';
        link.write(message('E', error));
    }

    void serve()
    {
        while (!m_stop) {
            if (!testsocket::readable(m_listener, 100))
                continue;
            Link link;
            link.fd = testsocket::acceptFrom(m_listener);
            if (link.fd == testsocket::kNone)
                continue;
            talk(link);
            if (link.tls)
                link.tls->close();  // closes the descriptor it took over
            else
                testsocket::closeSocket(link.fd);
        }
    }

    std::mutex m_mutex;
    QByteArray m_certificate;
    QByteArray m_key;
    testsocket::Socket m_listener = testsocket::kNone;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_offered{0};
    std::thread m_thread;
};

} // namespace jxctest
