/*
 * Sends one HTTPS POST at a time over a raw QSslSocket and parses the HTTP reply by hand. post()
 * checks the settings, builds the whole request and returns; the rest runs from socket and timer
 * signals. onEncrypted writes the request, onReadyRead gathers bytes in m_buffer, and
 * responseComplete judges whether they form a whole reply. Replies, errors, the deadline and
 * cancel() all end in finish(), which emits finished() once per started exchange. A non-null
 * m_socket is what marks an exchange as running, and m_sent records whether the request was handed
 * to the socket, which decides if a failure leaves the outcome unknown.
 */
#include "trade/scanpaygateway.h"

#include "core/base/context.h"
#include "core/base/request.h"

#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QTimer>
#include <QUrl>

namespace jxc::trade {

GatewaySettings GatewaySettings::fromParameters()
{
    GatewaySettings s;
    // Kept as host[:port]; an https address kept whole by an older save
    // gives its host and port too.
    const QString kept = ctx().param(QStringLiteral("cs_wxhost")).trimmed();
    // Text that cannot be read as a host is kept as typed, so that settingsError can judge it and
    // quote it to the operator.
    if (!gatewayHostFromText(kept, &s.host))
        s.host = kept;
    s.connectTimeoutMs = ctx().paramInt(QStringLiteral("cs_wxconnto"), kDefaultTimeoutMs);
    s.readTimeoutMs = ctx().paramInt(QStringLiteral("cs_wxreadto"), kDefaultTimeoutMs);
    // Zero or a negative number would make the deadline useless, so both time-outs fall back to
    // the default.
    if (s.connectTimeoutMs <= 0)
        s.connectTimeoutMs = kDefaultTimeoutMs;
    if (s.readTimeoutMs <= 0)
        s.readTimeoutMs = kDefaultTimeoutMs;
    s.caFile = ctx().param(QStringLiteral("cs_wxca")).trimmed();
    return s;
}

// --- the HTTPS exchange -------------------------------------------------

namespace {

// The limit on the raw response: 1048576 bytes of reply plus 65536 for headers and chunk framing,
// 1114112 in all.
constexpr qsizetype kMaxResponseBytes = kMaxReplyBytes + 64 * 1024;

// The body of a chunked response; false while it is not whole.
bool dechunk(const QByteArray &data, QByteArray *body, bool *bad)
{
    // Each call decodes from the first chunk again, since the caller passes everything received so
    // far. For "5\r\nhello\r\n0\r\n\r\n" the first size line ends at 1, the data is taken from 3
    // to 7, and the next size line starts at 10; its 0 ends the body once the closing line break
    // at 13 is there.
    body->clear();
    qsizetype at = 0;
    for (;;) {
        const qsizetype eol = data.indexOf("\r\n", at);
        if (eol < 0)
            return false;
        bool ok = false;
        // Sizes are hexadecimal, so "1a" means 26 bytes; anything after a semicolon is a chunk
        // extension and is dropped. The upper bound also keeps the sum `at + size + 2` below from
        // overflowing.
        const qlonglong size = data.mid(at, eol - at).split(';').value(0).trimmed().toLongLong(&ok, 16);
        if (!ok || size < 0 || size > kMaxResponseBytes) {
            *bad = true;
            return false;
        }
        at = eol + 2;
        if (size == 0)
            return data.indexOf("\r\n", at) >= 0;  // the (empty) trailer
        // Waits for the chunk's data and the line break after it. `bad` stays false, which tells
        // the caller to wait rather than fail.
        if (data.size() < at + size + 2)
            return false;
        body->append(data.mid(at, size));
        at += size + 2;
    }
}

// The reason of a certificate check that failed, in the operator's words.
QString certificateReason(QSslError::SslError e)
{
    // Several codes share one text when they mean the same to the operator, so a single
    // certificate can yield the same reason more than once; the handler in post() drops the
    // repeats.
    switch (e) {
    case QSslError::HostNameMismatch:
        return QStringLiteral("证书不是签发给该网关地址的（主机名不符）");
    case QSslError::SelfSignedCertificate:
    case QSslError::SelfSignedCertificateInChain:
    case QSslError::UnableToGetLocalIssuerCertificate:
    case QSslError::UnableToGetIssuerCertificate:
    case QSslError::UnableToVerifyFirstCertificate:
    case QSslError::CertificateUntrusted:
    case QSslError::CertificateRejected:
        return QStringLiteral("证书不是受信任的机构签发的");
    case QSslError::CertificateExpired:
        return QStringLiteral("证书已过期");
    case QSslError::CertificateNotYetValid:
        return QStringLiteral("证书尚未生效");
    case QSslError::CertificateRevoked:
        return QStringLiteral("证书已被吊销");
    case QSslError::NoPeerCertificate:
        return QStringLiteral("网关没有提供证书");
    default:
        return QStringLiteral("证书校验未通过（代码 %1）").arg(int(e));
    }
}

// A connection that ended without a reply, in the operator's words.
QString socketReason(QAbstractSocket::SocketError e)
{
    switch (e) {
    case QAbstractSocket::ConnectionRefusedError:
        return QStringLiteral("支付网关拒绝连接（网关地址或端口不对，或网关未运行）");
    case QAbstractSocket::HostNotFoundError:
        return QStringLiteral("找不到支付网关的主机，请检查网关地址和网络");
    case QAbstractSocket::RemoteHostClosedError:
        return QStringLiteral("连接已断开，未收到网关的回复");
    case QAbstractSocket::SocketTimeoutError:
        return QStringLiteral("网络连接超时");
    case QAbstractSocket::NetworkError:
    case QAbstractSocket::TemporaryError:
        return QStringLiteral("网络错误，连接中断");
    case QAbstractSocket::SslHandshakeFailedError:
        return QStringLiteral("与支付网关的安全连接（TLS）握手失败");
    case QAbstractSocket::SslInternalError:
    case QAbstractSocket::SslInvalidUserDataError:
        return QStringLiteral("本机的安全连接（TLS）组件出错");
    case QAbstractSocket::UnknownSocketError:
        return QStringLiteral("连接已断开，未收到网关的回复");
    default:
        return QStringLiteral("网络连接错误（代码 %1）").arg(int(e));
    }
}

} // namespace

GatewayClient::GatewayClient(QObject *parent) : QObject(parent), m_deadline(new QTimer(this))
{
    m_deadline->setSingleShot(true);
    connect(m_deadline, &QTimer::timeout, this, [this] {
        // One timer serves both phases and m_sent tells which one ran out. Before the request is
        // sent the timer's interval is still the connect time-out.
        stop(m_sent ? QStringLiteral("读取超时（%1 毫秒内未收到网关的完整回复）").arg(m_readTimeoutMs)
                    : QStringLiteral("连接超时（%1 毫秒）").arg(m_deadline->interval()));
    });
}

GatewayClient::~GatewayClient()
{
    if (m_socket) {
        // Disconnected first, so that abort() cannot call back into an object being destroyed. An
        // exchange cut off here emits no finished().
        m_socket->disconnect(this);
        m_socket->abort();
        delete m_socket;
    }
}

QString GatewayClient::settingsError(const GatewaySettings &settings)
{
    if (settings.host.isEmpty())
        return kNoGatewayHost;
    // Strict mode rejects malformed addresses instead of repairing them, so the operator sees the
    // fault before anything is sent.
    const QUrl url(settings.url(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return QStringLiteral("支付网关地址无效：") + settings.host;
    if (!settings.caFile.isEmpty() && QSslCertificate::fromPath(settings.caFile, QSsl::Pem).isEmpty())
        return QStringLiteral("无法读取CA证书文件：") + settings.caFile;
    return QString();
}

bool GatewayClient::post(const GatewaySettings &settings, const QByteArray &body, QString *error)
{
    if (m_socket) {
        *error = QStringLiteral("上一笔交易尚未结束");
        return false;
    }
    *error = settingsError(settings);
    // An empty text from settingsError means no objection, so on success `error` is left empty. Up
    // to here no member has changed.
    if (!error->isEmpty())
        return false;
    const QUrl url(settings.url(), QUrl::StrictMode);
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    // The extra certificates are added to the default ones, not put in their place, so a gateway
    // with a publicly issued certificate still verifies.
    if (!settings.caFile.isEmpty())
        tls.setCaCertificates(tls.caCertificates() + QSslCertificate::fromPath(settings.caFile, QSsl::Pem));

    const int port = url.port(443);
    // QUrl gives an IPv6 host without its brackets, and the Host header needs them: "::1" on port
    // 8443 becomes "[::1]:8443". The default port 443 is left out.
    QByteArray hostHeader = url.host(QUrl::FullyEncoded).toUtf8();
    if (hostHeader.contains(':'))
        hostHeader = '[' + hostHeader + ']';
    if (port != 443)
        hostHeader += ':' + QByteArray::number(port);
    // Content-Length counts the bytes of the encoded body, not characters. "Connection: close"
    // asks the gateway to close after replying, which is what ends a body sent without a length.
    m_request = "POST " + url.path(QUrl::FullyEncoded).toUtf8() + " HTTP/1.1\r\nHost: " + hostHeader
                + "\r\nContent-Type: text/xml; charset=UTF-8"
                  "\r\nAccept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"
                  "\r\nContent-Length: "
                + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    m_buffer.clear();
    m_sslErrors.clear();
    m_timeout.clear();
    m_sent = false;
    m_cancelled = false;
    m_readTimeoutMs = settings.readTimeoutMs;

    // A connection of its own: nothing of an earlier exchange is reused.
    m_socket = new QSslSocket(this);
    m_socket->setSslConfiguration(tls);
    // The errors are only collected. As ignoreSslErrors() is not called, Qt drops the connection
    // and onClosed reports these reasons.
    connect(m_socket, &QSslSocket::sslErrors, this, [this](const QList<QSslError> &errors) {
        for (const QSslError &e : errors) {
            const QString reason = certificateReason(e.error());
            if (!m_sslErrors.contains(reason))
                m_sslErrors.append(reason);
        }
    });
    connect(m_socket, &QSslSocket::encrypted, this, &GatewayClient::onEncrypted);
    connect(m_socket, &QSslSocket::readyRead, this, &GatewayClient::onReadyRead);
    // A single failure can raise both this signal and errorOccurred. Whichever comes first ends
    // the exchange, and finish() disconnects the socket so the other is not handled.
    connect(m_socket, &QSslSocket::disconnected, this, [this] { onClosed(true); });
    connect(m_socket, &QSslSocket::errorOccurred, this, [this] { onClosed(true); });
    // Covers name lookup, connection and TLS handshake together, until onEncrypted restarts the
    // timer.
    m_deadline->start(settings.connectTimeoutMs);
    // Connected from the event loop, so that even a failure at once ends
    // the exchange after post() has returned.
    QTimer::singleShot(0, m_socket, [socket = m_socket.data(), host = url.host(), port] {
        socket->connectToHostEncrypted(host, quint16(port));
    });
    return true;
}

void GatewayClient::onEncrypted()
{
    // The request goes out now, once; from here on the outcome is unknown
    // until a reply is read.
    m_sent = true;
    m_socket->write(m_request);
    // The reply's deadline runs from here; arriving bytes do not move it.
    m_deadline->start(m_readTimeoutMs);
}

void GatewayClient::onReadyRead()
{
    if (!m_socket)
        return;
    m_buffer += m_socket->readAll();
    // Checked before parsing, so a gateway that keeps sending cannot grow the buffer without
    // limit.
    if (m_buffer.size() > kMaxResponseBytes) {
        ExchangeResult r;
        r.sent = true;
        r.error = QStringLiteral("返回数据超过 %1 字节").arg(kMaxResponseBytes);
        finish(r);
        return;
    }
    int status = 0;
    QByteArray body;
    QString error;
    // A whole reply or a malformed one ends the exchange without waiting for the close. The values
    // parsed here are dropped, as onClosed parses the buffer again.
    if (responseComplete(false, &status, &body, &error) || !error.isEmpty())
        onClosed(false);
}

// Three outcomes: true for a whole response; false with `error` set when it is malformed; false
// with `error` empty when more bytes are needed. Callers must check both.
bool GatewayClient::responseComplete(bool closed, int *status, QByteArray *body, QString *error) const
{
    const qsizetype end = m_buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    const QList<QByteArray> lines = m_buffer.left(end).split('\n');
    // "HTTP/1.1 200 OK" splits into three parts and the second is the status. value() gives an
    // empty item for a missing part, so a short line fails the check below instead of reading out
    // of range.
    const QList<QByteArray> statusLine = lines.value(0).trimmed().split(' ');
    bool ok = false;
    *status = statusLine.value(1).toInt(&ok);
    if (!statusLine.value(0).startsWith("HTTP/1.") || !ok) {
        *error = QStringLiteral("网关的回复不是 HTTP：") + QString::fromLatin1(lines.value(0).trimmed().left(80));
        return false;
    }
    // -1 means no Content-Length was seen, which keeps it apart from a stated length of 0, where
    // the empty body is whole at once.
    qlonglong length = -1;
    bool chunked = false;
    for (const QByteArray &line : lines.mid(1)) {
        const qsizetype colon = line.indexOf(':');
        if (colon < 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-length")
            length = value.toLongLong();
        else if (name == "transfer-encoding" && value.toLower().contains("chunked"))
            chunked = true;
    }
    const QByteArray rest = m_buffer.mid(end + 4);
    // Chunked framing is tried first, so a Content-Length sent beside it is ignored.
    if (chunked) {
        bool bad = false;
        if (dechunk(rest, body, &bad))
            return true;
        if (bad)
            *error = QStringLiteral("网关的回复分块错误");
        return false;
    }
    if (length >= 0) {
        if (rest.size() < length)
            return false;
        *body = rest.left(length);
        return true;
    }
    // Neither: the body runs to the end of the connection.
    *body = rest;
    return closed;
}

void GatewayClient::onClosed(bool closed)
{
    if (!m_socket)
        return;
    // The close can be signalled with bytes still unread; they may hold the end of the reply.
    if (m_socket->bytesAvailable() > 0)
        m_buffer += m_socket->readAll();
    ExchangeResult r;
    r.sent = m_sent;
    int status = 0;
    QByteArray body;
    QString error;
    if (responseComplete(closed, &status, &body, &error)) {
        if (status >= 300) {
            r.sent = true;
            // "HTTP 500 Internal Server Error": the code and the gateway's reason.
            const QByteArray statusLine = m_buffer.left(m_buffer.indexOf("\r\n"));
            // Skipping the version and the code leaves the reason, which may itself contain
            // spaces.
            r.error = QStringLiteral("HTTP %1 %2")
                          .arg(status)
                          .arg(QString::fromLatin1(statusLine.split(' ').mid(2).join(' ')));
        } else {
            r.ok = true;
            r.sent = true;
            r.body = body;
        }
    } else if (!error.isEmpty()) {
        r.sent = true;
        r.error = error;
    } else if (!closed) {
        return;  // more is coming
    } else if (!m_sslErrors.isEmpty()) {
        // The certificate check refused the gateway: its reasons say it all.
        r.error = QStringLiteral("与支付网关的安全连接（TLS）失败：") + m_sslErrors.join(QStringLiteral("；"));
    } else {
        // Also reached when a reply breaks off: with Content-Length 100 and 40 bytes received, the
        // partial body is discarded and `sent` stays true, so the outcome is unknown.
        r.error = socketReason(m_socket->error());
    }
    finish(r);
}

void GatewayClient::stop(const QString &timeout)
{
    if (!m_socket)
        return;
    ExchangeResult r;
    r.sent = m_sent;
    r.error = timeout;
    finish(r);
}

void GatewayClient::cancel()
{
    if (!m_socket)
        return;
    ExchangeResult r;
    // Cancelling only stops the waiting. With `sent` true the gateway may still carry out the
    // request, so the payment must not be taken as failed.
    r.sent = m_sent;
    r.cancelled = true;
    r.error = kCancelledText;
    finish(r);
}

void GatewayClient::finish(ExchangeResult r)
{
    m_deadline->stop();
    QSslSocket *socket = m_socket;
    // Cleared before abort(), so that busy() is already false and a nested call of onClosed, stop
    // or cancel returns at once.
    m_socket = nullptr;
    if (socket) {
        socket->disconnect(this);
        socket->abort();
        // Deleted later because finish() can be running inside one of this socket's own signals.
        socket->deleteLater();
    }
    m_buffer.clear();
    m_request.clear();
    // Emitted last: a slot may call post() straight away, and clearing the buffers after that
    // would wipe the new request.
    Q_EMIT finished(r);
}

} // namespace jxc::trade
