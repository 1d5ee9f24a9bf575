// Server certificates made at test time with the openssl program, once per
// test process, in a temporary folder: "server" and "other" are both for
// 127.0.0.1 (a stand-in at the server's address shows "other"),
// "elsewhere" is for another name (elsewhere.example). Each is self-signed
// with an RSA key.
#pragma once

#include <QByteArray>
#include <QCryptographicHash>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslSocket>
#include <QStandardPaths>
#include <QStringList>
#include <QTemporaryDir>

namespace jxctest {

class TestCertificates {
public:
    // Whether the certificates could be made (the openssl program and Qt's
    // TLS are there).
    static bool available() { return instance().m_made; }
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
        const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
        if (openssl.isEmpty() || !QSslSocket::supportsSsl() || !m_dir.isValid())
            return;
        const QList<QStringList> made{{QStringLiteral("server"), QStringLiteral("127.0.0.1"),
                                       QStringLiteral("subjectAltName=IP:127.0.0.1")},
                                      {QStringLiteral("other"), QStringLiteral("127.0.0.1"),
                                       QStringLiteral("subjectAltName=IP:127.0.0.1")},
                                      {QStringLiteral("elsewhere"), QStringLiteral("elsewhere.example"),
                                       QStringLiteral("subjectAltName=DNS:elsewhere.example")}};
        for (const QStringList &c : made) {
            QProcess p;
            p.start(openssl, {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                              QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                              QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=") + c.at(1),
                              QStringLiteral("-addext"), c.at(2), QStringLiteral("-keyout"),
                              m_dir.filePath(c.at(0) + QStringLiteral(".key")), QStringLiteral("-out"),
                              m_dir.filePath(c.at(0) + QStringLiteral(".pem"))});
            if (!p.waitForFinished(60000) || p.exitCode() != 0)
                return;
        }
        m_made = true;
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
};

} // namespace jxctest
