// A payment gateway on the loopback for the scan-code payment tests: HTTPS
// through QSslServer on 127.0.0.1 (port 0) with a self-signed certificate
// made at test time by the openssl command. It accepts POST /pay/gateway,
// checks the request (byte-order mark, "<xml> ", the field set and order,
// sign last and right) and answers by a script: payments by auth_code,
// queries by out_trade_no (a queue per order number). It counts every
// request it reads, so a client that sends a request twice is seen. It closes itself
// after its lifetime, so no test can hang on it.
#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class QSslServer;
class QTcpSocket;

namespace fakegw {

inline const QString kMerchantId = QStringLiteral("7551000001");
inline const QString kKey = QStringLiteral("k3yForTestsOnly");

// Certificates made once per test class: one for 127.0.0.1, one for
// another host name. Empty paths when openssl failed (error() says why).
class Certificates {
public:
    Certificates();
    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    // Whether Qt's TLS serves the "local" certificate in this process
    // (jxctest::qtServesCertificate); a test skips with kNoTlsServerText
    // where it does not.
    bool served() const;
    QString localCert() const { return m_dir.filePath(QStringLiteral("local.pem")); }
    QString localKey() const { return m_dir.filePath(QStringLiteral("local.key")); }
    QString otherCert() const { return m_dir.filePath(QStringLiteral("other.pem")); }
    QString otherKey() const { return m_dir.filePath(QStringLiteral("other.key")); }

private:
    bool make(const QString &name, const QString &subject, const QString &altName);
    QTemporaryDir m_dir;
    QString m_error;
};

struct Answer {
    QStringList fields;      // name=value elements of the reply, signed with kKey
    QByteArray raw;          // sent as it is instead (malformed replies)
    int httpStatus = 200;
    int delayMs = 0;         // the reply waits this long
    bool wrongSign = false;  // the reply's sign does not match
    bool drop = false;       // the connection is closed once the request is read, no reply
    int dripMs = 0;          // the response goes out one byte every dripMs
};
// A signed reply "status 0" + fields.
Answer ok(const QStringList &fields);

class FakeGateway : public QObject {
    Q_OBJECT
public:
    FakeGateway(const QString &certFile, const QString &keyFile, int lifetimeMs = 20000);
    ~FakeGateway() override;
    bool listening() const;
    quint16 port() const;
    QString host() const { return QStringLiteral("127.0.0.1:%1").arg(port()); }

    void onPayment(const QString &authCode, const Answer &answer) { m_payments.insert(authCode, answer); }
    void onQuery(const QString &outTradeNo, const Answer &answer) { m_queries[outTradeNo].append(answer); }

    // Every request's fields in arrival order (name=value, sign included).
    QList<QStringList> requests;
    // What the request checks found wrong (empty when every request was right).
    QStringList problems;

Q_SIGNALS:
    void requestSeen();

private:
    void accept();
    void readFrom(QTcpSocket *socket);
    void handle(QTcpSocket *socket, const QByteArray &body);
    Answer answerFor(const QStringList &fields);

    QSslServer *m_server;
    QHash<QTcpSocket *, QByteArray> m_buffers;
    QHash<QString, Answer> m_payments;
    QHash<QString, QList<Answer>> m_queries;
};

// The fields of a request body, checked; `problem` set when it is not as
// the gateway expects.
QStringList readRequest(const QByteArray &body, QString *problem);

} // namespace fakegw
