// Server certificates made at test time with the openssl program, once per
// test process, in a temporary folder: "server" and "other" are both for
// 127.0.0.1 (a stand-in at the server's address shows "other"),
// "elsewhere" is for another name (elsewhere.example). Each is self-signed
// with an RSA key. They count as there only when Qt's TLS serves one of
// them to a client of this process (the tests' stand-in servers do): Qt's
// TLS on Windows (Schannel; Wine's under the tests) cannot.
#pragma once

#include "hosttool.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTest>
#include <QStringList>
#include <QTemporaryDir>

namespace jxctest {

// Whether a TLS server of Qt's under the certificate `pem` with its `key`
// completes a handshake with a client of this process: Qt's TLS on Windows
// (Schannel; Wine's under the tests) cannot serve one.
inline bool qtServesCertificate(const QByteArray &pem, const QByteArray &key, QSsl::KeyAlgorithm algorithm)
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setLocalCertificate(QSslCertificate(pem));
    tls.setPrivateKey(QSslKey(key, algorithm));
    QSslServer server;
    server.setSslConfiguration(tls);
    if (!server.listen(QHostAddress::LocalHost))
        return false;
    QSslSocket client;
    client.setPeerVerifyMode(QSslSocket::VerifyNone);
    client.connectToHostEncrypted(QStringLiteral("127.0.0.1"), server.serverPort());
    return QTest::qWaitFor([&client] { return client.isEncrypted(); }, 10000) && !client.peerCertificate().isNull();
}

// The reason a test that serves TLS is skipped where Qt cannot serve it.
inline constexpr const char *kNoTlsServerText =
    "needs Qt's TLS to serve a certificate, which its Schannel backend (Wine's) does not";

class TestCertificates {
public:
    // Whether the certificates could be made (the openssl program and Qt's
    // TLS are there) and Qt's TLS serves them.
    static bool available() { return instance().m_made; }
    // Why they are not there (a skip's message); '' when they are.
    static const char *whyMissing() { return instance().m_why.constData(); }
    static QString path(const QString &name) { return instance().m_dir.filePath(name + QStringLiteral(".pem")); }
    static QByteArray pem(const QString &name) { return read(path(name)); }
    static QByteArray key(const QString &name)
    {
        return read(instance().m_dir.filePath(name + QStringLiteral(".key")));
    }
    // "AB:CD:..": SHA-256 of the certificate, as openssl x509 -fingerprint shows it.
    static QString fingerprint(const QString &name)
    {
        const QByteArray hex = QSslCertificate(pem(name)).digest(QCryptographicHash::Sha256).toHex().toUpper();
        QStringList pairs;
        for (int i = 0; i + 1 < hex.size(); i += 2)
            pairs << QString::fromLatin1(hex.mid(i, 2));
        return pairs.join(QLatin1Char(':'));
    }

private:
    TestCertificates()
    {
        m_why = "needs the openssl program and Qt's TLS";
        if (!QSslSocket::supportsSsl() || !m_dir.isValid())
            return;
        const QList<QStringList> made{{QStringLiteral("server"), QStringLiteral("127.0.0.1"),
                                       QStringLiteral("subjectAltName=IP:127.0.0.1")},
                                      {QStringLiteral("other"), QStringLiteral("127.0.0.1"),
                                       QStringLiteral("subjectAltName=IP:127.0.0.1")},
                                      {QStringLiteral("elsewhere"), QStringLiteral("elsewhere.example"),
                                       QStringLiteral("subjectAltName=DNS:elsewhere.example")}};
        for (const QStringList &c : made) {
            const HostToolRun p = runHostTool(QStringLiteral("openssl"), {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                              QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                              QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=") + c.at(1),
                              QStringLiteral("-addext"), c.at(2), QStringLiteral("-keyout"),
                              m_dir.filePath(c.at(0) + QStringLiteral(".key")), QStringLiteral("-out"),
                              m_dir.filePath(c.at(0) + QStringLiteral(".pem"))});
            if (!p.ok())
                return;
        }
        if (!served()) {
            m_why = kNoTlsServerText;
            return;
        }
        m_why.clear();
        m_made = true;
    }
    bool served() const
    {
        return qtServesCertificate(read(m_dir.filePath(QStringLiteral("server.pem"))),
                                   read(m_dir.filePath(QStringLiteral("server.key"))), QSsl::Rsa);
    }
    static TestCertificates &instance()
    {
        static TestCertificates certificates;
        return certificates;
    }
    static QByteArray read(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    bool m_made = false;
    QByteArray m_why;
};

} // namespace jxctest
