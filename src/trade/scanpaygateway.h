// The HTTPS exchange with the payment gateway: where it is (read from the
// parameters) and one POST at a time with its time-outs. What is sent and
// what a reply means are scanpay.h's.
#pragma once

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QSslSocket>
#include <QString>
#include <QStringList>

class QTimer;

namespace jxc::trade {

inline const QString kGatewayPath = QStringLiteral("/pay/gateway");
inline constexpr int kDefaultTimeoutMs = 90000;
inline const QString kNoGatewayHost =
    QStringLiteral("未设置支付网关地址，请在“系统设置”的“微信支付宝参数”中填写网关地址！");
inline const QString kCancelledText = QStringLiteral("已取消等待");
// A reply is read only up to this size.
inline constexpr qsizetype kMaxReplyBytes = 1024 * 1024;

// Where the gateway is and how long to wait; read from the parameters.
struct GatewaySettings {
    QString host;  // host[:port] (an https address kept in the setting gives its host and port)
    // Until the request is sent (connection and TLS handshake).
    int connectTimeoutMs = kDefaultTimeoutMs;
    // From the request sent to the whole reply: one deadline, not restarted
    // by the bytes that arrive.
    int readTimeoutMs = kDefaultTimeoutMs;
    QString caFile;  // extra CA certificates (PEM) to trust
    QString url() const { return QStringLiteral("https://") + host + kGatewayPath; }
    static GatewaySettings fromParameters();
};

// The outcome of one POST.
struct ExchangeResult {
    bool ok = false;         // a 2xx reply arrived; `body` holds it
    bool sent = false;       // the request reached the gateway's connection
    bool cancelled = false;  // the operator stopped waiting
    QString error;           // what went wrong
    QByteArray body;
};

// One HTTPS POST to the gateway at a time, with the connect time-out and the
// reply's deadline enforced; certificate errors are never ignored. Every
// error is told in Chinese, once, with its reason. Each exchange
// has a connection of its own, closed after it, and its request is written
// once: nothing is ever sent again by itself. A connection lost after the
// request went out ends the exchange with `sent` set (outcome unknown).
class GatewayClient : public QObject {
    Q_OBJECT
public:
    explicit GatewayClient(QObject *parent = nullptr);
    ~GatewayClient() override;
    // False (and `error` set) when it cannot start: busy, no host, CA file
    // not readable.
    bool post(const GatewaySettings &settings, const QByteArray &body, QString *error);
    // What post() would refuse before connecting ('' when nothing).
    static QString settingsError(const GatewaySettings &settings);
    void cancel();
    bool busy() const { return m_socket != nullptr; }

Q_SIGNALS:
    void finished(const jxc::trade::ExchangeResult &result);

private:
    void onEncrypted();
    void onReadyRead();
    // The connection ended (`closed`) or the response may be whole.
    void onClosed(bool closed);
    void stop(const QString &timeout);
    // True when the response in m_buffer is whole (`closed`: the gateway
    // has closed the connection); sets `status` and `body`.
    bool responseComplete(bool closed, int *status, QByteArray *body, QString *error) const;
    void finish(ExchangeResult r);

    QPointer<QSslSocket> m_socket;
    QByteArray m_request;
    QByteArray m_buffer;
    // The exchange's one deadline: the connect time-out until the request
    // is sent, then the reply's time-out from that moment.
    QTimer *m_deadline = nullptr;
    int m_readTimeoutMs = kDefaultTimeoutMs;
    QStringList m_sslErrors;
    QString m_timeout;
    bool m_sent = false;
    bool m_cancelled = false;
};

} // namespace jxc::trade
