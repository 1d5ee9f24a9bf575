#include "trade/scanpay.h"

#include "core/context.h"
#include "core/db.h"
#include "core/prompt.h"
#include "core/request.h"

#include <QDateTime>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslError>
#include <QTimer>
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

QString nowText() { return QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")); }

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
    QXmlStreamReader xml(bytes);
    int depth = 0;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            if (++depth == 2) {
                const QString name = xml.name().toString();
                const QString text = xml.readElementText(QXmlStreamReader::IncludeChildElements);
                --depth;
                if (!r.values.contains(name))
                    r.names.append(name);
                r.values.insert(name, text);
            }
        } else if (xml.isEndElement()) {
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
    s.host = ctx().param(QStringLiteral("cs_wxhost")).trimmed();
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

GatewayClient::GatewayClient(QObject *parent)
    : QObject(parent), m_connectTimer(new QTimer(this)), m_readTimer(new QTimer(this))
{
    m_connectTimer->setSingleShot(true);
    m_readTimer->setSingleShot(true);
    connect(m_connectTimer, &QTimer::timeout, this, [this] {
        m_timeout = QStringLiteral("连接超时（%1 毫秒）").arg(m_connectTimer->interval());
        if (m_reply)
            m_reply->abort();
    });
    connect(m_readTimer, &QTimer::timeout, this, [this] {
        m_timeout = QStringLiteral("读取超时（%1 毫秒）").arg(m_readTimer->interval());
        if (m_reply)
            m_reply->abort();
    });
}

GatewayClient::~GatewayClient()
{
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

bool GatewayClient::post(const GatewaySettings &settings, const QByteArray &body, QString *error)
{
    if (m_reply) {
        *error = QStringLiteral("上一笔交易尚未结束");
        return false;
    }
    if (settings.host.isEmpty()) {
        *error = kNoGatewayHost;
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
    QNetworkRequest request(QUrl(settings.url()));
    request.setSslConfiguration(tls);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/xml; charset=UTF-8"));
    request.setRawHeader("Accept", "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8");
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    if (!request.url().isValid() || request.url().host().isEmpty()) {
        *error = QStringLiteral("支付网关地址无效：") + settings.host;
        return false;
    }

    // A fresh manager per exchange: no connection or TLS session is reused
    // from an exchange that was aborted.
    delete m_manager;
    m_manager = new QNetworkAccessManager(this);
    m_sslErrors.clear();
    m_timeout.clear();
    m_sent = false;
    m_cancelled = false;
    m_connectTimer->setInterval(settings.connectTimeoutMs);
    m_readTimer->setInterval(settings.readTimeoutMs);

    m_reply = m_manager->post(request, body);
    connect(m_reply, &QNetworkReply::sslErrors, this, [this](const QList<QSslError> &errors) {
        for (const QSslError &e : errors)
            m_sslErrors.append(e.errorString());
    });
    // The handshake is done: the request goes out now, and from here on the
    // outcome is unknown until a reply is read.
    connect(m_reply, &QNetworkReply::encrypted, this, [this] {
        m_sent = true;
        m_connectTimer->stop();
        m_readTimer->start();
    });
    connect(m_reply, &QNetworkReply::downloadProgress, this, [this] {
        if (m_readTimer->isActive())
            m_readTimer->start();
    });
    connect(m_reply, &QNetworkReply::finished, this, &GatewayClient::onFinished);
    m_connectTimer->start();
    return true;
}

void GatewayClient::cancel()
{
    if (!m_reply)
        return;
    m_cancelled = true;
    m_reply->abort();
}

void GatewayClient::onFinished()
{
    QNetworkReply *reply = m_reply;
    if (!reply)
        return;
    m_connectTimer->stop();
    m_readTimer->stop();
    ExchangeResult r;
    r.sent = m_sent;
    r.cancelled = m_cancelled;
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (m_cancelled) {
        r.error = kCancelledText;
    } else if (!m_timeout.isEmpty()) {
        r.error = m_timeout;
    } else if (status >= 300) {
        r.sent = true;
        r.error = QStringLiteral("HTTP %1 %2")
                      .arg(status)
                      .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
    } else if (reply->error() != QNetworkReply::NoError) {
        r.error = reply->errorString();
        if (!m_sslErrors.isEmpty())
            r.error += QStringLiteral("（") + m_sslErrors.join(QStringLiteral("；")) + QStringLiteral("）");
    } else {
        r.ok = true;
        r.sent = true;
        r.body = reply->readAll();
    }
    m_reply = nullptr;
    reply->deleteLater();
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

ScanPaySession::ScanPaySession(QObject *parent) : QObject(parent), m_client(new GatewayClient(this))
{
    connect(m_client, &GatewayClient::finished, this, &ScanPaySession::onFinished);
}

void ScanPaySession::reset()
{
    m_replyText.clear();
    m_paidAmount.clear();
    m_lastMessage.clear();
    m_queryVisible = false;
}

bool ScanPaySession::busy() const { return m_client->busy(); }

bool ScanPaySession::pay(const QString &authCode, const QString &outTradeNo, const QString &amountText)
{
    if (busy())
        return false;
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
    m_kind = ExchangeKind::Payment;
    m_request = PayRequest{code, ctx().merchantId(), ctx().gCompanyJc, outTradeNo.trimmed(), fee, ctx().gLocalIp};
    m_amountText = amountText.trimmed();
    return start(ExchangeKind::Payment, paymentFields(m_request, makeNonceStr()));
}

bool ScanPaySession::query(const QString &authCode, const QString &outTradeNo, const QString &amountText)
{
    if (busy())
        return false;
    m_request = PayRequest{authCode.trimmed(), ctx().merchantId(), QString(), outTradeNo.trimmed(),
                           feeFromAmount(amountText), ctx().gLocalIp};
    m_amountText = amountText.trimmed();
    return start(ExchangeKind::Query, queryFields(m_request, makeNonceStr()));
}

void ScanPaySession::cancel() { m_client->cancel(); }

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
    GatewayReply reply;
    PayDecision d;
    if (result.ok) {
        m_replyText = QString::fromUtf8(result.body);
        reply = parseReply(result.body);
        d = decideReply(m_kind, reply, ctx().merchantKey());
    } else {
        m_replyText.clear();
        d = decideFailure(m_kind, result);
    }
    Q_EMIT busyChanged(false);
    apply(d, reply);
    Q_EMIT exchangeDone();
}

void ScanPaySession::apply(const PayDecision &d, const GatewayReply &reply)
{
    if (d.record == PayDecision::Record::Success)
        writeSuccess(reply);
    else if (d.record == PayDecision::Record::Pending)
        writePending(reply);
    if (d.askQuery) {
        awaitingQuery() = QStringLiteral("1");
        m_queryVisible = true;
    }
    if (d.paid) {
        awaitingQuery().clear();
        m_paidAmount = m_amountText;
    }
    m_lastMessage = d.message;
    prompt().information(d.message, kTitleSystem, d.plainBox ? PromptIcon::None : PromptIcon::Information);
}

namespace {

QVariant feeValue(const QString &fee) { return fee.isEmpty() ? QVariant(0) : QVariant(fee.toLongLong()); }

qint64 pendingRecord(const QString &outTradeNo)
{
    return db::getSqlValue(QStringLiteral("select max(id) from jxc_wxfk where out_trade_no=? and err_msg=?"),
                           {outTradeNo, kPendingText})
        .toLongLong();
}

} // namespace

void ScanPaySession::writeSuccess(const GatewayReply &reply)
{
    auto v = [&](const char *name) { return reply.value(QString::fromLatin1(name)); };
    QString outTradeNo = v("out_trade_no");
    if (outTradeNo.isEmpty())
        outTradeNo = m_request.outTradeNo;
    // A payment first left open and now confirmed: its pending record is
    // completed, so the records show one payment, not an open one and a paid one.
    const qint64 pending = pendingRecord(outTradeNo);
    if (pending > 0) {
        db::execSql(QStringLiteral("update jxc_wxfk set service=?,err_code=?,err_msg=?,trade_type=?,transaction_id=?,"
                                   "out_transaction_id=?,time_end=? where id=?"),
                    {v("service"), v("err_code"), v("err_msg"), v("trade_type"), v("transaction_id"),
                     v("out_transaction_id"), v("time_end"), pending});
        return;
    }
    db::execSql(QStringLiteral("insert into jxc_wxfk (auth_code,gl_djh,out_trade_no,total_fee,mch_create_ip,service,"
                               "err_code,err_msg,trade_type,transaction_id,out_transaction_id,mch_id,time_end,wx_flag,"
                               "wx_time,a_name) values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                {m_request.authCode, outTradeNo, outTradeNo, feeValue(m_request.totalFee), ctx().gLocalIp,
                 v("service"), v("err_code"), v("err_msg"), v("trade_type"), v("transaction_id"),
                 v("out_transaction_id"), ctx().merchantId(), v("time_end"), m_caller, nowText(), ctx().gAdminName});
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
