#include "trade/scanpay.h"

#include "core/context.h"
#include "core/db.h"
#include "core/prompt.h"
#include "core/request.h"

#include <QDateTime>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QSslSocket>
#include <QTimer>
#include <QUrl>
#include <QXmlStreamReader>
#include <algorithm>

namespace jxc::trade {

namespace {

QString field(const char *name, const QString &value) { return QString::fromLatin1(name) + u'=' + value; }

void appendIfSet(QStringList &fields, const char *name, const QString &value)
{
    if (!value.isEmpty())
        fields.append(field(name, value));
}

QString pairName(const QString &pair) { return pair.section(u'=', 0, 0); }
QString pairValue(const QString &pair) { return pair.section(u'=', 1); }

} // namespace

QString feeFromAmount(const QString &amountText)
{
    QString t = amountText.trimmed();
    bool negative = false;
    if (t.startsWith(u'-') || t.startsWith(u'+')) {
        negative = t.startsWith(u'-');
        t = t.mid(1);
    }
    const qsizetype dot = t.indexOf(u'.');
    const QString whole = dot < 0 ? t : t.left(dot);
    const QString decimals = dot < 0 ? QString() : t.mid(dot + 1);
    if ((whole.isEmpty() && decimals.isEmpty()) || whole.size() > 15)
        return QString();
    for (const QChar c : whole + decimals)
        if (c < u'0' || c > u'9')
            return QString();
    qint64 fen = whole.isEmpty() ? 0 : whole.toLongLong() * 100;
    const QString cents = (decimals + QStringLiteral("000")).left(3);
    fen += cents.left(2).toInt();
    if (cents.at(2) >= u'5')
        ++fen;  // half away from zero: the magnitude is rounded, the sign kept
    if (negative && fen != 0)
        fen = -fen;
    return QString::number(fen);
}

QStringList paymentFields(const PayRequest &r, const QString &nonce)
{
    QStringList f;
    appendIfSet(f, "auth_code", r.authCode);
    appendIfSet(f, "mch_id", r.merchantId);
    appendIfSet(f, "nonce_str", nonce);
    appendIfSet(f, "body", r.body);
    appendIfSet(f, "out_trade_no", r.outTradeNo);
    appendIfSet(f, "total_fee", r.totalFee);
    appendIfSet(f, "service", kPayService);
    appendIfSet(f, "mch_create_ip", r.clientIp);
    return f;
}

QStringList queryFields(const PayRequest &r, const QString &nonce)
{
    QStringList f;
    appendIfSet(f, "mch_id", r.merchantId);
    appendIfSet(f, "nonce_str", nonce);
    appendIfSet(f, "out_trade_no", r.outTradeNo);
    appendIfSet(f, "service", kQueryService);
    return f;
}

QString signText(const QStringList &fields, const QString &key)
{
    QStringList sorted;
    for (const QString &p : fields)
        if (pairName(p) != QLatin1String("sign") && !pairValue(p).isEmpty())
            sorted.append(p);
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    sorted.append(QStringLiteral("key=") + key);
    return joinSignParams(sorted);
}

QString signFields(const QStringList &fields, const QString &key) { return md5UpperHex(signText(fields, key)); }

QByteArray requestBody(const QStringList &fields, const QString &key)
{
    QStringList all = fields;
    all.append(QStringLiteral("sign=") + signFields(fields, key));
    return QByteArray("\xEF\xBB\xBF") + makeCdataXml(all).toUtf8();
}

GatewayReply parseReply(const QByteArray &bytes)
{
    GatewayReply r;
    if (bytes.size() > kMaxReplyBytes) {
        r.parseError = QStringLiteral("返回数据超过 %1 字节").arg(kMaxReplyBytes);
        return r;
    }
    // One pass over the tokens: the root's children collect the text of
    // everything inside them; nothing recurses, and the depth is bounded.
    QXmlStreamReader xml(bytes);
    int depth = 0;
    QString name;
    QString text;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (++depth > kMaxReplyDepth) {
                r.parseError = QStringLiteral("返回数据层次超过 %1 层").arg(kMaxReplyDepth);
                r.names.clear();
                r.values.clear();
                return r;
            }
            if (depth == 2) {
                name = xml.name().toString();
                text.clear();
            }
        } else if (xml.isCharacters()) {
            if (depth >= 2)
                text += xml.text();
        } else if (xml.isEndElement()) {
            if (depth == 2) {
                if (!r.values.contains(name))
                    r.names.append(name);
                r.values.insert(name, text);
            }
            --depth;
        }
    }
    if (xml.hasError()) {
        r.parseError = xml.errorString();
        r.names.clear();
        r.values.clear();
        return r;
    }
    r.readable = true;
    return r;
}

bool replySignatureValid(const GatewayReply &reply, const QString &key)
{
    const QString sign = reply.value(QStringLiteral("sign"));
    if (sign.isEmpty())
        return false;
    QStringList pairs;
    for (const QString &n : reply.names)
        if (n != QLatin1String("sign"))
            pairs.append(n + u'=' + reply.value(n));
    return signFields(pairs, key).compare(sign.trimmed(), Qt::CaseInsensitive) == 0;
}

QString tradeStateText(const QString &state)
{
    static const QHash<QString, QString> texts{
        {QStringLiteral("SUCCESS"), QStringLiteral("SUCCESS—支付成功")},
        {QStringLiteral("REFUND"), QStringLiteral("REFUND—转入退款")},
        {QStringLiteral("NOTPAY"), QStringLiteral("NOTPAY—未支付")},
        {QStringLiteral("CLOSED"), QStringLiteral("CLOSED—已关闭")},
        {QStringLiteral("REVOKED"), QStringLiteral("REVOKED—已冲正")},
        {QStringLiteral("USERPAYING"), QStringLiteral("USERPAYING—用户支付中")},
        {QStringLiteral("PAYERROR"), QStringLiteral("PAYERROR—支付失败(其他原因，如银行返回失败)")},
    };
    return texts.value(state);
}

GatewaySettings GatewaySettings::fromParameters()
{
    GatewaySettings s;
    // Kept as host[:port]; an https address kept whole by an older save
    // gives its host and port too.
    const QString kept = ctx().param(QStringLiteral("cs_wxhost")).trimmed();
    if (!gatewayHostFromText(kept, &s.host))
        s.host = kept;
    s.connectTimeoutMs = ctx().paramInt(QStringLiteral("cs_wxconnto"), kDefaultTimeoutMs);
    s.readTimeoutMs = ctx().paramInt(QStringLiteral("cs_wxreadto"), kDefaultTimeoutMs);
    if (s.connectTimeoutMs <= 0)
        s.connectTimeoutMs = kDefaultTimeoutMs;
    if (s.readTimeoutMs <= 0)
        s.readTimeoutMs = kDefaultTimeoutMs;
    s.caFile = ctx().param(QStringLiteral("cs_wxca")).trimmed();
    return s;
}

// --- the HTTPS exchange -------------------------------------------------

namespace {

constexpr qsizetype kMaxResponseBytes = kMaxReplyBytes + 64 * 1024;

// The body of a chunked response; false while it is not whole.
bool dechunk(const QByteArray &data, QByteArray *body, bool *bad)
{
    body->clear();
    qsizetype at = 0;
    for (;;) {
        const qsizetype eol = data.indexOf("\r\n", at);
        if (eol < 0)
            return false;
        bool ok = false;
        const qlonglong size = data.mid(at, eol - at).split(';').value(0).trimmed().toLongLong(&ok, 16);
        if (!ok || size < 0 || size > kMaxResponseBytes) {
            *bad = true;
            return false;
        }
        at = eol + 2;
        if (size == 0)
            return data.indexOf("\r\n", at) >= 0;  // the (empty) trailer
        if (data.size() < at + size + 2)
            return false;
        body->append(data.mid(at, size));
        at += size + 2;
    }
}

} // namespace

GatewayClient::GatewayClient(QObject *parent)
    : QObject(parent), m_connectTimer(new QTimer(this)), m_readTimer(new QTimer(this))
{
    m_connectTimer->setSingleShot(true);
    m_readTimer->setSingleShot(true);
    connect(m_connectTimer, &QTimer::timeout, this,
            [this] { stop(QStringLiteral("连接超时（%1 毫秒）").arg(m_connectTimer->interval())); });
    connect(m_readTimer, &QTimer::timeout, this,
            [this] { stop(QStringLiteral("读取超时（%1 毫秒）").arg(m_readTimer->interval())); });
}

GatewayClient::~GatewayClient()
{
    if (m_socket) {
        m_socket->disconnect(this);
        m_socket->abort();
        delete m_socket;
    }
}

bool GatewayClient::post(const GatewaySettings &settings, const QByteArray &body, QString *error)
{
    if (m_socket) {
        *error = QStringLiteral("上一笔交易尚未结束");
        return false;
    }
    if (settings.host.isEmpty()) {
        *error = kNoGatewayHost;
        return false;
    }
    const QUrl url(settings.url(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) {
        *error = QStringLiteral("支付网关地址无效：") + settings.host;
        return false;
    }
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    tls.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (!settings.caFile.isEmpty()) {
        const QList<QSslCertificate> extra = QSslCertificate::fromPath(settings.caFile, QSsl::Pem);
        if (extra.isEmpty()) {
            *error = QStringLiteral("无法读取CA证书文件：") + settings.caFile;
            return false;
        }
        tls.setCaCertificates(tls.caCertificates() + extra);
    }

    const int port = url.port(443);
    QByteArray hostHeader = url.host(QUrl::FullyEncoded).toUtf8();
    if (hostHeader.contains(':'))
        hostHeader = '[' + hostHeader + ']';
    if (port != 443)
        hostHeader += ':' + QByteArray::number(port);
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
    m_connectTimer->setInterval(settings.connectTimeoutMs);
    m_readTimer->setInterval(settings.readTimeoutMs);

    // A connection of its own: nothing of an earlier exchange is reused.
    m_socket = new QSslSocket(this);
    m_socket->setSslConfiguration(tls);
    connect(m_socket, &QSslSocket::sslErrors, this, [this](const QList<QSslError> &errors) {
        for (const QSslError &e : errors)
            m_sslErrors.append(e.errorString());
    });
    connect(m_socket, &QSslSocket::encrypted, this, &GatewayClient::onEncrypted);
    connect(m_socket, &QSslSocket::readyRead, this, &GatewayClient::onReadyRead);
    connect(m_socket, &QSslSocket::disconnected, this, [this] { onClosed(true); });
    connect(m_socket, &QSslSocket::errorOccurred, this, [this] { onClosed(true); });
    m_connectTimer->start();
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
    m_connectTimer->stop();
    m_sent = true;
    m_socket->write(m_request);
    m_readTimer->start();
}

void GatewayClient::onReadyRead()
{
    if (!m_socket)
        return;
    m_buffer += m_socket->readAll();
    if (m_buffer.size() > kMaxResponseBytes) {
        ExchangeResult r;
        r.sent = true;
        r.error = QStringLiteral("返回数据超过 %1 字节").arg(kMaxResponseBytes);
        finish(r);
        return;
    }
    m_readTimer->start();
    int status = 0;
    QByteArray body;
    QString error;
    if (responseComplete(false, &status, &body, &error) || !error.isEmpty())
        onClosed(false);
}

bool GatewayClient::responseComplete(bool closed, int *status, QByteArray *body, QString *error) const
{
    const qsizetype end = m_buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return false;
    const QList<QByteArray> lines = m_buffer.left(end).split('\n');
    const QList<QByteArray> statusLine = lines.value(0).trimmed().split(' ');
    bool ok = false;
    *status = statusLine.value(1).toInt(&ok);
    if (!statusLine.value(0).startsWith("HTTP/1.") || !ok) {
        *error = QStringLiteral("网关的回复不是 HTTP：") + QString::fromLatin1(lines.value(0).trimmed().left(80));
        return false;
    }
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
    } else {
        r.error = m_socket->errorString();
        if (m_socket->error() == QAbstractSocket::UnknownSocketError || r.error.isEmpty())
            r.error = QStringLiteral("连接已断开，未收到网关的回复");
        if (!m_sslErrors.isEmpty())
            r.error += QStringLiteral("（") + m_sslErrors.join(QStringLiteral("；")) + QStringLiteral("）");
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
    r.sent = m_sent;
    r.cancelled = true;
    r.error = kCancelledText;
    finish(r);
}

void GatewayClient::finish(ExchangeResult r)
{
    m_connectTimer->stop();
    m_readTimer->stop();
    QSslSocket *socket = m_socket;
    m_socket = nullptr;
    if (socket) {
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
    m_buffer.clear();
    m_request.clear();
    Q_EMIT finished(r);
}

// --- decisions ----------------------------------------------------------

namespace {

PayDecision askForQuery(ExchangeKind kind, PayDecision d)
{
    if (kind == ExchangeKind::Payment) {
        d.record = PayDecision::Record::Pending;
        d.askQuery = true;
        d.message += u'\n' + kAskQueryText;
    }
    return d;
}

} // namespace

PayDecision decideReply(ExchangeKind kind, const GatewayReply &reply, const QString &key)
{
    PayDecision d;
    if (!reply.readable) {
        d.message = kUnreadableReply + QStringLiteral("：") + reply.parseError;
        return askForQuery(kind, d);
    }
    if (reply.value(QStringLiteral("status")) != QLatin1String("0")) {
        d.message = kind == ExchangeKind::Payment ? QStringLiteral("支付失败") : QStringLiteral("查询失败");
        return d;
    }
    if (!replySignatureValid(reply, key)) {
        d.message = kBadReplySign;
        return askForQuery(kind, d);
    }
    if (reply.value(QStringLiteral("result_code")) == QLatin1String("0")) {
        const QString state = reply.value(QStringLiteral("trade_state"));
        if (state.isEmpty()) {
            d.message = QStringLiteral("支付成功");
            d.record = PayDecision::Record::Success;
            d.paid = true;
        } else {
            d.message = tradeStateText(state) + QStringLiteral(" 付款金额：") + reply.value(QStringLiteral("total_fee"))
                        + QStringLiteral(" 分");
            if (state == QLatin1String("SUCCESS")) {
                d.record = PayDecision::Record::Success;
                d.paid = true;
            }
        }
        return d;
    }
    d.message = reply.value(QStringLiteral("err_msg"));
    if (reply.value(QStringLiteral("need_query")) == QLatin1String("Y")) {
        d.record = PayDecision::Record::Pending;
        d.askQuery = true;
    }
    return d;
}

PayDecision decideFailure(ExchangeKind kind, const ExchangeResult &result)
{
    PayDecision d;
    d.plainBox = true;
    d.message = kErrorPrefix + result.error;
    if (result.sent)
        return askForQuery(kind, d);
    return d;
}

QString &awaitingQuery()
{
    static QString flag;
    return flag;
}

// --- the session --------------------------------------------------------

namespace {

// Orders whose confirmed payment could not be recorded yet (the books were
// locked): for the life of the program, until a query writes the record.
QStringList &unrecordedOrders()
{
    static QStringList orders;
    return orders;
}

QString nowText() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")); }

QVariant feeValue(const QString &fee) { return fee.isEmpty() ? QVariant(0) : QVariant(fee.toLongLong()); }

// The fen as yuan text: "1250" -> "12.5", "1" -> "0.01".
QString yuanText(const QString &fen)
{
    const qint64 f = fen.toLongLong();
    const qint64 whole = f / 100;
    const qint64 cents = f % 100;
    if (cents == 0)
        return QString::number(whole);
    QString t = QStringLiteral("%1.%2").arg(whole).arg(cents, 2, 10, QLatin1Char('0'));
    while (t.endsWith(u'0'))
        t.chop(1);
    return t;
}

bool isFen(const QString &text)
{
    if (text.isEmpty() || text.size() > 15)
        return false;
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return text.toLongLong() > 0;
}

qint64 pendingRecord(const QString &outTradeNo)
{
    return db::getSqlValue(QStringLiteral("select max(id) from jxc_wxfk where out_trade_no=? and err_msg=?"),
                           {outTradeNo, kPendingText})
        .toLongLong();
}

bool hasPaidRecord(const QString &outTradeNo)
{
    return db::getSqlValue(QStringLiteral("select count(*) from jxc_wxfk where out_trade_no=? and ifnull(err_msg,'')<>?"),
                           {outTradeNo, kPendingText})
               .toLongLong()
        > 0;
}

// A query's answer that the payment was not made and will not be.
bool settledUnpaid(const GatewayReply &reply)
{
    static const QStringList states{QStringLiteral("NOTPAY"), QStringLiteral("CLOSED"), QStringLiteral("REVOKED"),
                                    QStringLiteral("PAYERROR")};
    return reply.readable && reply.value(QStringLiteral("status")) == QLatin1String("0")
        && reply.value(QStringLiteral("result_code")) == QLatin1String("0")
        && states.contains(reply.value(QStringLiteral("trade_state")));
}

bool lockedBooks(const DbError &e)
{
    const QString t = e.driverText();
    return t.startsWith(kDatabaseBusyText) || t.contains(QLatin1String("locked"), Qt::CaseInsensitive) || t.contains(QLatin1String("busy"), Qt::CaseInsensitive);
}

} // namespace

ScanPaySession::ScanPaySession(QObject *parent)
    : QObject(parent), m_client(new GatewayClient(this)), m_retryTimer(new QTimer(this))
{
    m_retryTimer->setSingleShot(true);
    m_retryTimer->setInterval(kRecordRetryIntervalMs);
    connect(m_client, &GatewayClient::finished, this, &ScanPaySession::onFinished);
    connect(m_retryTimer, &QTimer::timeout, this, &ScanPaySession::tryWrite);
}

void ScanPaySession::setRecordRetry(int windowMs, int intervalMs)
{
    m_retryWindowMs = windowMs;
    m_retryTimer->setInterval(intervalMs);
}

bool ScanPaySession::orderPaid(const QString &outTradeNo)
{
    const QString order = outTradeNo.trimmed();
    return !order.isEmpty() && hasPaidRecord(order);
}

bool ScanPaySession::orderOpen(const QString &outTradeNo)
{
    const QString order = outTradeNo.trimmed();
    if (order.isEmpty())
        return false;
    if (unrecordedOrders().contains(order))
        return true;
    return pendingRecord(order) > 0 && !hasPaidRecord(order);
}

void ScanPaySession::reset(const QString &outTradeNo)
{
    m_replyText.clear();
    m_paidAmount.clear();
    m_lastMessage.clear();
    m_released.clear();
    m_queryVisible = orderOpen(outTradeNo);
}

bool ScanPaySession::busy() const { return m_client->busy() || m_writing; }

bool ScanPaySession::pay(const QString &authCode, const QString &outTradeNo, const QString &amountText)
{
    if (busy())
        return false;
    // One charge per sale: a confirmed payment is not paid again, an open
    // one is queried first.
    const QString order = outTradeNo.trimmed();
    if (orderPaid(order)) {
        m_lastMessage = kAlreadyPaidText;
        prompt().information(kAlreadyPaidText, kTitleSystem, PromptIcon::Information);
        return false;
    }
    if (orderOpen(order) && !m_released.contains(order)) {
        m_queryVisible = true;
        m_lastMessage = kQueryFirstText;
        prompt().information(kQueryFirstText, kTitleSystem, PromptIcon::Information);
        Q_EMIT exchangeDone();
        return false;
    }
    awaitingQuery().clear();
    const QString code = authCode.trimmed();
    if (code.isEmpty()) {
        prompt().information(kAuthCodeRequired, kTitleSystem, PromptIcon::Information);
        return false;
    }
    const QString fee = feeFromAmount(amountText);
    if (fee.isEmpty() || fee.toLongLong() <= 0) {
        prompt().information(kAmountRequired, kTitleSystem, PromptIcon::Information);
        return false;
    }
    m_request = PayRequest{code, ctx().merchantId(), ctx().gCompanyJc, order, fee, ctx().gLocalIp};
    return start(ExchangeKind::Payment, paymentFields(m_request, makeNonceStr()));
}

bool ScanPaySession::query(const QString &authCode, const QString &outTradeNo, const QString &amountText)
{
    if (busy())
        return false;
    m_request = PayRequest{authCode.trimmed(), ctx().merchantId(), QString(), outTradeNo.trimmed(),
                           feeFromAmount(amountText), ctx().gLocalIp};
    return start(ExchangeKind::Query, queryFields(m_request, makeNonceStr()));
}

void ScanPaySession::cancel()
{
    if (!m_writing)
        m_client->cancel();
}

bool ScanPaySession::start(ExchangeKind kind, const QStringList &fields)
{
    m_kind = kind;
    QString error;
    if (!m_client->post(GatewaySettings::fromParameters(), requestBody(fields, ctx().merchantKey()), &error)) {
        m_lastMessage = error;
        prompt().information(error, kTitleSystem, PromptIcon::Information);
        return false;
    }
    m_replyText.clear();
    Q_EMIT busyChanged(true);
    return true;
}

void ScanPaySession::onFinished(const ExchangeResult &result)
{
    m_reply = GatewayReply();
    if (result.ok) {
        m_replyText = QString::fromUtf8(result.body);
        m_reply = parseReply(result.body);
        m_decision = decideReply(m_kind, m_reply, ctx().merchantKey());
    } else {
        m_replyText.clear();
        m_decision = decideFailure(m_kind, result);
    }
    // The fee the gateway confirmed; the request's only when the reply
    // names none.
    m_confirmedFee.clear();
    if (m_decision.paid) {
        const QString replied = m_reply.value(QStringLiteral("total_fee")).trimmed();
        m_confirmedFee = isFen(replied) ? replied : m_request.totalFee;
    }
    if (m_kind == ExchangeKind::Query && settledUnpaid(m_reply) && !m_released.contains(m_request.outTradeNo))
        m_released.append(m_request.outTradeNo);
    if (m_decision.record == PayDecision::Record::None) {
        Q_EMIT busyChanged(false);
        conclude(true, QString());
        return;
    }
    // The outcome is kept until its record is written.
    m_writing = true;
    Q_EMIT busyChanged(true);
    m_writeDeadline = QDateTime::currentMSecsSinceEpoch() + m_retryWindowMs;
    tryWrite();
}

void ScanPaySession::tryWrite()
{
    QString error;
    try {
        writeRecord();
    } catch (const DbError &e) {
        if (lockedBooks(e) && QDateTime::currentMSecsSinceEpoch() < m_writeDeadline) {
            m_lastMessage = kSavingRecordText;
            m_retryTimer->start();
            return;
        }
        error = e.message();
    } catch (const AppError &e) {
        // The operator stopped waiting for another desk's write lock: the
        // outcome stays kept and the query offered.
        error = e.text();
    }
    m_writing = false;
    Q_EMIT busyChanged(false);
    conclude(error.isEmpty(), error);
}

void ScanPaySession::conclude(bool written, const QString &writeError)
{
    const PayDecision &d = m_decision;
    QString message = d.message;
    if (!written) {
        // Not dropped: the order stays open to the query, whose
        // confirmation writes the record.
        if (!unrecordedOrders().contains(m_request.outTradeNo))
            unrecordedOrders().append(m_request.outTradeNo);
        awaitingQuery() = QStringLiteral("1");
        m_queryVisible = true;
        message += u'\n' + kRecordNotSavedText.arg(m_request.outTradeNo);
        if (!writeError.isEmpty())
            message += u'\n' + writeError;
    } else {
        if (d.askQuery) {
            awaitingQuery() = QStringLiteral("1");
            m_queryVisible = true;
        }
        if (d.paid) {
            unrecordedOrders().removeAll(m_request.outTradeNo);
            awaitingQuery().clear();
            m_queryVisible = false;  // settled: nothing more to query
            m_paidAmount = yuanText(m_confirmedFee);
        }
    }
    m_lastMessage = message;
    prompt().information(message, kTitleSystem, d.plainBox ? PromptIcon::None : PromptIcon::Information);
    Q_EMIT exchangeDone();
}

void ScanPaySession::writeRecord()
{
    Transaction t;
    if (m_decision.record == PayDecision::Record::Success)
        writeSuccess(m_reply);
    else
        writePending(m_reply);
    t.commit();
}

void ScanPaySession::writeSuccess(const GatewayReply &reply)
{
    auto v = [&](const char *name) { return reply.value(QString::fromLatin1(name)); };
    QString outTradeNo = v("out_trade_no");
    if (outTradeNo.isEmpty())
        outTradeNo = m_request.outTradeNo;
    // One record per gateway transaction: a confirmation seen again (a
    // repeated query) adds or changes nothing.
    const QString transaction = v("transaction_id");
    if (!transaction.isEmpty()
        && db::getSqlValue(QStringLiteral("select count(*) from jxc_wxfk where transaction_id=? and ifnull(err_msg,'')<>?"),
                           {transaction, kPendingText})
                   .toLongLong()
               > 0)
        return;
    if (transaction.isEmpty() && hasPaidRecord(outTradeNo))
        return;
    // A payment first left open and now confirmed: its pending record is
    // completed, so the records show one payment, not an open one and a paid one.
    const qint64 pending = pendingRecord(outTradeNo);
    if (pending > 0) {
        db::execSql(QStringLiteral("update jxc_wxfk set total_fee=?,service=?,err_code=?,err_msg=?,trade_type=?,"
                                   "transaction_id=?,out_transaction_id=?,time_end=? where id=?"),
                    {feeValue(m_confirmedFee), v("service"), v("err_code"), v("err_msg"), v("trade_type"), transaction,
                     v("out_transaction_id"), v("time_end"), pending});
        return;
    }
    db::execSql(QStringLiteral("insert into jxc_wxfk (auth_code,gl_djh,out_trade_no,total_fee,mch_create_ip,service,"
                               "err_code,err_msg,trade_type,transaction_id,out_transaction_id,mch_id,time_end,wx_flag,"
                               "wx_time,a_name) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                {m_request.authCode, outTradeNo, outTradeNo, feeValue(m_confirmedFee), ctx().gLocalIp, v("service"),
                 v("err_code"), v("err_msg"), v("trade_type"), transaction, v("out_transaction_id"), ctx().merchantId(),
                 v("time_end"), m_caller, nowText(), ctx().gAdminName});
}

void ScanPaySession::writePending(const GatewayReply &reply)
{
    if (pendingRecord(m_request.outTradeNo) > 0)
        return;  // one open record per order number
    auto v = [&](const char *name) { return reply.value(QString::fromLatin1(name)); };
    db::execSql(QStringLiteral("insert into jxc_wxfk (auth_code,gl_djh,out_trade_no,total_fee,mch_create_ip,err_msg,"
                               "trade_type,transaction_id,out_transaction_id,mch_id,time_end,wx_flag,wx_time,a_name) "
                               "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                {m_request.authCode, m_request.outTradeNo, m_request.outTradeNo, feeValue(m_request.totalFee),
                 ctx().gLocalIp, kPendingText, v("trade_type"), v("transaction_id"), v("out_transaction_id"),
                 ctx().merchantId(), v("time_end"), m_caller, nowText(), ctx().gAdminName});
}

} // namespace jxc::trade
