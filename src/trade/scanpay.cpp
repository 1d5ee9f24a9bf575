/*
 * Runs one scan-code payment or query at a time, from the checks in pay() to the rows in jxc_wxfk.
 * Free functions build and sign the fields, read the reply into a GatewayReply and turn it into a
 * PayDecision; the session only acts on that decision. Control returns through onFinished, which
 * checks a confirmation against the order, the fee and the recorded transactions, then passes to
 * tryWrite, writeRecord and conclude. The payment has to be open in the books before start() posts
 * it, and m_request, m_reply and m_decision must stay unchanged until conclude has run. The
 * awaitingQuery flag is shared by all sessions.
 */
#include "trade/scanpay.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/base/request.h"
#include "core/books/cancel.h"
#include "core/db/db.h"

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

// Leaving out an empty value here agrees with signText, which skips empty values too, so the
// fields sent and the fields signed are the same set.
void appendIfSet(QStringList &fields, const char *name, const QString &value)
{
    if (!value.isEmpty())
        fields.append(field(name, value));
}

// The split is at the first '=' alone, so a value may itself contain one: "a=b=c" gives the name
// "a" and the value "b=c".
QString pairName(const QString &pair) { return pair.section(u'=', 0, 0); }
QString pairValue(const QString &pair) { return pair.section(u'=', 1); }

} // namespace

// Works on the digits as text. "12.5" splits into "12" and "5"; the decimals padded to "500" give
// 1200 + 50 fen and a third digit 0, so the result is "1250". For "-1.005" the padded "005" adds 0
// fen and its third digit 5 rounds 100 up to 101, then the sign returns: "-101".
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
    // A lone "." or a bare sign has no digits and is refused, while "5." and ".5" pass. The limit
    // of 15 whole digits keeps the multiplication by 100 within qint64.
    if ((whole.isEmpty() && decimals.isEmpty()) || whole.size() > 15)
        return QString();
    // A second sign, a second point, a thousands separator or an inner space ends up in one of the
    // two parts and is refused here, so the conversions below see digits only.
    for (const QChar c : whole + decimals)
        if (c < u'0' || c > u'9')
            return QString();
    qint64 fen = whole.isEmpty() ? 0 : whole.toLongLong() * 100;
    // Three digits are enough: two are the fen and the third decides the rounding. Later digits
    // are dropped unread, so "0.2949" gives 29 and not 30.
    const QString cents = (decimals + QStringLiteral("000")).left(3);
    fen += cents.left(2).toInt();
    if (cents.at(2) >= u'5')
        ++fen;  // half away from zero: the magnitude is rounded, the sign kept
    if (negative && fen != 0)
        fen = -fen;
    return QString::number(fen);
}

// The order here is only the order of the elements in the body; signText sorts its own copy, so
// the signature does not depend on it.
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

// The scanned code and the amount held in the request are not sent: a query finds the payment by
// its order number.
QStringList queryFields(const PayRequest &r, const QString &nonce)
{
    QStringList f;
    appendIfSet(f, "mch_id", r.merchantId);
    appendIfSet(f, "nonce_str", nonce);
    appendIfSet(f, "out_trade_no", r.outTradeNo);
    appendIfSet(f, "service", kQueryService);
    return f;
}

// Serves both directions: requestBody signs what is sent with it, and replySignatureValid
// recomputes the signature of a reply. A change here therefore alters both.
QString signText(const QStringList &fields, const QString &key)
{
    QStringList sorted;
    for (const QString &p : fields)
        if (pairName(p) != QLatin1String("sign") && !pairValue(p).isEmpty())
            sorted.append(p);
    // Whole pairs are compared, not just names. The sort is stable, so pairs that differ only in
    // letter case keep the order they came in and the text stays the same from run to run.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    // Appended after the sort, so the key stands last whatever the field names are.
    sorted.append(QStringLiteral("key=") + key);
    return joinSignParams(sorted);
}

QString signFields(const QStringList &fields, const QString &key) { return md5UpperHex(signText(fields, key)); }

// The sign is computed from the fields alone and added last. The three bytes in front are the
// UTF-8 byte order mark; they are part of the body but not of the signed text.
QByteArray requestBody(const QStringList &fields, const QString &key)
{
    QStringList all = fields;
    all.append(QStringLiteral("sign=") + signFields(fields, key));
    return QByteArray("\xEF\xBB\xBF") + makeCdataXml(all).toUtf8();
}

GatewayReply parseReply(const QByteArray &bytes)
{
    GatewayReply r;
    // Checked before the parser is created, so an oversized reply costs no parsing.
    if (bytes.size() > kMaxReplyBytes) {
        r.parseError = QStringLiteral("返回数据超过 %1 字节").arg(kMaxReplyBytes);
        return r;
    }
    // One pass over the tokens: the root's children collect the text of
    // everything inside them; nothing recurses, and the depth is bounded.
    QXmlStreamReader xml(bytes);
    // The root is at depth 1 and its children at depth 2. In <xml><a>1<b>2</b></a></xml> the text
    // "1" is read at depth 2 and "2" at depth 3, and both go into the entry for a, which becomes
    // "12".
    int depth = 0;
    QString name;
    QString text;
    // atEnd() also turns true once the parser meets an error, so a malformed reply ends the loop
    // and is caught by hasError() below.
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
                // A repeated element keeps its first place in names, while its text is replaced by
                // the last one. Each name is thus listed once and is signed once in
                // replySignatureValid.
                if (!r.values.contains(name))
                    r.names.append(name);
                r.values.insert(name, text);
            }
            --depth;
        }
    }
    // The fields read before the error are discarded, so a truncated reply cannot pass for a short
    // but complete one.
    if (xml.hasError()) {
        r.parseError = xml.errorString();
        r.names.clear();
        r.values.clear();
        return r;
    }
    r.readable = true;
    return r;
}

// A reply without a sign is invalid. Empty elements may be passed on because signText drops them,
// and the letter case of the hex digits does not matter.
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

// --- decisions ----------------------------------------------------------

namespace {

// Turns an uncertain outcome of a payment into a pending record and a request to query. For a
// query the decision comes back unchanged: it charged nothing, and the payment it asked about
// keeps its state in the books.
PayDecision askForQuery(ExchangeKind kind, PayDecision d)
{
    if (kind == ExchangeKind::Payment) {
        d.record = PayDecision::Record::Pending;
        d.askQuery = true;
        // A message that already opens with the words for an unknown outcome gets only the advice,
        // so that the operator does not read the same words twice.
        d.message += u'\n' + (d.message.startsWith(kUnknownOutcomeText) ? kQueryAdviceText : kAskQueryText);
    }
    return d;
}

} // namespace

// The order of the tests is the rule: readable, then status, then signature, and only then what
// the reply says. The returns before verified is set leave paid and notPaid false, so such a reply
// can neither credit a sale nor free it for another charge.
PayDecision decideReply(ExchangeKind kind, const GatewayReply &reply, const QString &key)
{
    PayDecision d;
    const bool payment = kind == ExchangeKind::Payment;
    if (!reply.readable) {
        d.message = kUnreadableReply + QStringLiteral("：") + reply.parseError;
        return askForQuery(kind, d);
    }
    // A page or a document that is not the gateway's answer (no status)
    // tells nothing of the payment.
    const QString status = reply.value(QStringLiteral("status")).trimmed();
    if (status.isEmpty()) {
        d.message = kUnreadableReply + QStringLiteral("：回复中没有付款状态，不是支付网关的回复");
        return askForQuery(kind, d);
    }
    if (!replySignatureValid(reply, key)) {
        if (status != QLatin1String("0")) {
            // The gateway's words are shown, but unsigned they prove nothing:
            // a payment stays open, and the message says so first.
            QString said = reply.value(QStringLiteral("err_msg"));
            if (said.isEmpty())
                said = reply.value(QStringLiteral("message"));
            if (payment)
                d.message = kUnknownOutcomeText + QStringLiteral("：返回数据没有有效的签名，不能确认付款没有发生。")
                            + (said.isEmpty() ? QString() : QStringLiteral("\n返回的说明：") + said);
            else
                d.message = QStringLiteral("查询失败") + (said.isEmpty() ? QString() : QStringLiteral("：") + said)
                            + QStringLiteral("\n返回数据没有有效的签名，不能确认付款没有发生。");
        } else {
            d.message = kBadReplySign;
        }
        return askForQuery(kind, d);
    }
    d.verified = true;
    if (status != QLatin1String("0")) {
        // The gateway refused the request itself: nothing was charged.
        d.message = payment ? QStringLiteral("支付失败") : QStringLiteral("查询失败");
        // Only for a payment does the refusal mean that nothing was charged. A refused query says
        // nothing of the payment it asked about, which stays open.
        d.notPaid = payment;
        return d;
    }
    if (reply.value(QStringLiteral("result_code")) == QLatin1String("0")) {
        static const QStringList unpaid{QStringLiteral("NOTPAY"), QStringLiteral("CLOSED"), QStringLiteral("REVOKED"),
                                        QStringLiteral("PAYERROR")};
        const QString state = reply.value(QStringLiteral("trade_state"));
        if (state.isEmpty()) {
            d.message = QStringLiteral("支付成功");
            d.record = PayDecision::Record::Success;
            d.paid = true;
        } else {
            // A state outside the table gives an empty text here, so the message then starts with
            // the amount.
            d.message = tradeStateText(state) + QStringLiteral(" 付款金额：") + reply.value(QStringLiteral("total_fee"))
                        + QStringLiteral(" 分");
            if (state == QLatin1String("SUCCESS")) {
                d.record = PayDecision::Record::Success;
                d.paid = true;
            }
            // REFUND, USERPAYING and unknown states are in neither group: paid and notPaid both
            // stay false, nothing is written, and the payment keeps the state it has in the books.
            d.notPaid = unpaid.contains(state);
        }
        return d;
    }
    d.message = reply.value(QStringLiteral("err_msg"));
    // The outcome is still undecided, for either kind of exchange. This has to be tested before
    // notPaid is set below, or a payment still under way would be settled as not made.
    if (reply.value(QStringLiteral("need_query")) == QLatin1String("Y")) {
        d.record = PayDecision::Record::Pending;
        d.askQuery = true;
        return d;
    }
    // A payment the gateway refused outright, or a query of an order the
    // gateway never took.
    static const QStringList noOrder{QStringLiteral("ORDERNOTEXIST"), QStringLiteral("ORDER_NOT_EXIST")};
    // A query that fails for another reason, with an err_code outside noOrder, leaves the payment
    // open.
    d.notPaid = payment || noOrder.contains(reply.value(QStringLiteral("err_code")).trimmed());
    return d;
}

// What counts is whether the request left. A timeout after sending leaves a payment unknown and to
// be queried; a failure before sending settles it as not paid. An unsent query settles nothing.
PayDecision decideFailure(ExchangeKind kind, const ExchangeResult &result)
{
    PayDecision d;
    d.plainBox = true;
    d.message = kErrorPrefix + result.error;
    if (result.sent)
        return askForQuery(kind, d);
    d.notPaid = kind == ExchangeKind::Payment;
    return d;
}

// Fees are compared as text against the plain decimal form of fen: with 1250 asked, a reply of
// "1250" matches and "1205" is reported. Both differences are collected, so one message can name
// the two.
QString confirmationMismatch(const GatewayReply &reply, const QString &outTradeNo, qint64 fen)
{
    QStringList differs;
    const QString order = reply.value(QStringLiteral("out_trade_no")).trimmed();
    if (!order.isEmpty() && order != outTradeNo)
        differs << QStringLiteral("订单号不符（本单 %1，回复 %2）").arg(outTradeNo, order);
    const QString fee = reply.value(QStringLiteral("total_fee")).trimmed();
    if (!fee.isEmpty() && fee != QString::number(fen))
        differs << QStringLiteral("金额不符（本单 %1 分，回复 %2 分）").arg(QString::number(fen), fee);
    return differs.join(QStringLiteral("；"));
}

// Returned by reference: callers set and clear the flag through it.
QString &awaitingQuery()
{
    static QString flag;
    return flag;
}

// --- the session --------------------------------------------------------

namespace {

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

// Accepts digits only, above zero, and at most 15 of them so that the conversion cannot overflow.
bool isFen(const QString &text)
{
    if (text.isEmpty() || text.size() > 15)
        return false;
    for (const QChar c : text)
        if (c < u'0' || c > u'9')
            return false;
    return text.toLongLong() > 0;
}

// With no matching row max(id) is null, which converts to 0, so callers test for a value above 0.
// An open row is recognised by kPendingText in err_msg.
qint64 pendingRecord(const QString &outTradeNo)
{
    return db::getSqlValue(QStringLiteral("select max(id) from jxc_wxfk where out_trade_no=? and err_msg=?"),
                           {outTradeNo, kPendingText})
        .toLongLong();
}

// Judged by the driver's wording. An error not recognised here is not tried again, and tryWrite
// reports it at once.
bool lockedBooks(const DbError &e)
{
    const QString t = e.driverText();
    return t.startsWith(kDatabaseBusyText) || t.contains(QLatin1String("locked"), Qt::CaseInsensitive) || t.contains(QLatin1String("busy"), Qt::CaseInsensitive);
}

} // namespace

ScanPaySession::ScanPaySession(QObject *parent)
    : QObject(parent), m_client(new GatewayClient(this)), m_retryTimer(new QTimer(this))
{
    // Single shot, so each failed attempt in tryWrite has to start the timer again, and attempts
    // cannot pile up while one is running.
    m_retryTimer->setSingleShot(true);
    m_retryTimer->setInterval(kRecordRetryIntervalMs);
    connect(m_client, &GatewayClient::finished, this, &ScanPaySession::onFinished);
    connect(m_retryTimer, &QTimer::timeout, this, &ScanPaySession::tryWrite);
}

// The window is read when an outcome arrives, so a deadline already set for a record being retried
// does not move.
void ScanPaySession::setRecordRetry(int windowMs, int intervalMs)
{
    m_retryWindowMs = windowMs;
    m_retryTimer->setInterval(intervalMs);
}

bool ScanPaySession::orderPaid(const QString &outTradeNo)
{
    const QString order = outTradeNo.trimmed();
    return !order.isEmpty() && orderHasPaidRecord(order);
}

bool ScanPaySession::orderOpen(const QString &outTradeNo)
{
    const QString order = outTradeNo.trimmed();
    return !order.isEmpty() && openPayment(QString(), order).exists();
}

void ScanPaySession::reset(const QString &sale)
{
    m_replyText.clear();
    m_paidAmount.clear();
    m_lastMessage.clear();
    m_sale = sale.trimmed();
    // The sale number is passed as the order number too, as the first payment of a sale goes under
    // that number.
    m_openOrder = m_sale.isEmpty() ? QString() : openPayment(m_sale, m_sale).outTradeNo;
    m_queryVisible = !m_openOrder.isEmpty();
}

// Between two attempts to write a record the client is idle, but m_request and the decision are
// still needed. Counting m_writing as busy keeps a new exchange from overwriting them.
bool ScanPaySession::busy() const { return m_client->busy() || m_writing; }

bool ScanPaySession::pay(const QString &authCode, const QString &outTradeNo, const QString &amountText)
{
    if (busy())
        return false;
    // One charge per sale: a confirmed payment is not paid again, an open
    // one is queried first.
    const QString order = outTradeNo.trimmed();
    // Without a sale from reset() the order number stands for the sale as well.
    const QString sale = m_sale.isEmpty() ? order : m_sale;
    if (orderPaid(order)) {
        m_lastMessage = kAlreadyPaidText;
        prompt().information(kAlreadyPaidText, kTitleSystem, PromptIcon::Information);
        return false;
    }
    const OpenPayment open = openPayment(sale, order);
    if (open.exists()) {
        m_openOrder = open.outTradeNo;
        m_queryVisible = true;
        m_lastMessage = kQueryFirstText;
        prompt().information(kQueryFirstText, kTitleSystem, PromptIcon::Information);
        Q_EMIT exchangeDone();
        return false;
    }
    // Cleared only after the open-payment check, so a payment still waiting for its query does not
    // lose the flag.
    awaitingQuery().clear();
    const QString code = authCode.trimmed();
    if (code.isEmpty()) {
        prompt().information(kAuthCodeRequired, kTitleSystem, PromptIcon::Information);
        return false;
    }
    const QString fee = feeFromAmount(amountText);
    // Catches text that is no number, negative amounts, and amounts that round to nothing, such as
    // "0.004", which becomes "0".
    if (fee.isEmpty() || fee.toLongLong() <= 0) {
        prompt().information(kAmountRequired, kTitleSystem, PromptIcon::Information);
        return false;
    }
    // The payment is queried by its order number: it cannot go without one.
    if (order.isEmpty()) {
        prompt().information(kOrderRequired, kTitleSystem, PromptIcon::Information);
        return false;
    }
    // Checked before anything is written, so incomplete settings do not leave an open payment
    // behind.
    const GatewaySettings settings = GatewaySettings::fromParameters();
    const QString settingsError = GatewayClient::settingsError(settings);
    if (!settingsError.isEmpty()) {
        m_lastMessage = settingsError;
        prompt().information(settingsError, kTitleSystem, PromptIcon::Information);
        return false;
    }
    // What the sale received is kept by its settled payments: a further
    // charge of it (under another order number) is asked for first.
    if (const qint64 received = saleScanPayments(sale).receivedFen; received > 0) {
        const QString asked = kChargeAgainQuestion.arg(sale, yuanOfFen(received), yuanOfFen(fee.toLongLong()));
        if (!prompt().question(asked, kTitleQuestion, PromptIcon::Question)) {
            m_lastMessage = asked;
            return false;
        }
    }
    // Filled by position, so the values have to follow the order of the members in PayRequest.
    m_request = PayRequest{code, ctx().merchantId(), ctx().gCompanyJc, order, fee, ctx().gLocalIp};
    // Written before the request goes out: whatever happens from here on,
    // the books know of the payment and offer its query.
    try {
        writeOpenPayment(OpenPayment{0, order, sale, fee.toLongLong(), code}, m_caller);
    } catch (const AppError &e) {
        m_lastMessage = e.text();
        // The exception's text is what tells the cases apart. A payment opened since the check
        // above is offered for query; for other texts except kAlreadyPaidText the operator is told
        // that nothing was sent.
        if (e.text() == kQueryFirstText) {
            m_openOrder = openPayment(sale, order).outTradeNo;
            m_queryVisible = true;
        } else if (e.text() != kAlreadyPaidText) {
            m_lastMessage += u'\n' + kNotSentText;
        }
        prompt().information(m_lastMessage, kTitleSystem, PromptIcon::Information);
        Q_EMIT exchangeDone();
        return false;
    } catch (const DbError &e) {
        m_lastMessage = e.message() + u'\n' + kNotSentText;
        prompt().information(m_lastMessage, kTitleSystem, PromptIcon::Warning);
        return false;
    }
    m_openOrder = order;
    return start(ExchangeKind::Payment, paymentFields(m_request, makeNonceStr()));
}

bool ScanPaySession::query(const QString &authCode, const QString &outTradeNo, const QString &amountText)
{
    if (busy())
        return false;
    // Nothing is written open for a query. The amount typed serves as the expected fee only when
    // the books hold none for the order, and it goes into the pending record if the reply leads to
    // one.
    m_request = PayRequest{authCode.trimmed(), ctx().merchantId(), QString(), outTradeNo.trimmed(),
                           feeFromAmount(amountText), ctx().gLocalIp};
    return start(ExchangeKind::Query, queryFields(m_request, makeNonceStr()));
}

void ScanPaySession::cancel()
{
    if (!m_writing)
        m_client->cancel();
}

// True means that the request was accepted and the outcome will come through onFinished. On false
// nothing was sent, and the operator has already seen the error.
bool ScanPaySession::start(ExchangeKind kind, const QStringList &fields)
{
    // Set before the post, because onFinished reads it to judge the outcome.
    m_kind = kind;
    QString error;
    if (!m_client->post(GatewaySettings::fromParameters(), requestBody(fields, ctx().merchantKey()), &error)) {
        m_lastMessage = error;
        if (kind == ExchangeKind::Payment) {
            // Nothing left: the payment written open is not paid. Should
            // even that fail, it stays open and a query settles it.
            try {
                Transaction t;
                settlePayment(m_request.outTradeNo, PaymentState::NotPaid, error);
                t.commit();
            } catch (const std::exception &) {
            }
        }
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
        // The raw text stays available through replyText() even when the reply proves unverified
        // and m_reply is emptied below.
        m_replyText = QString::fromUtf8(result.body);
        m_reply = parseReply(result.body);
        m_decision = decideReply(m_kind, m_reply, ctx().merchantKey());
    } else {
        m_replyText.clear();
        m_decision = decideFailure(m_kind, result);
    }
    // Nothing of a reply that is not the gateway's is written as its fields.
    if (!m_decision.verified)
        m_reply = GatewayReply();
    const QString order = m_request.outTradeNo;
    // The fee the payment asked for: this request's, or for a query the
    // payment written for the order (the dialog's amount when none was).
    qint64 asked = m_request.totalFee.toLongLong();
    // A payment written open for 1250 fen is thus checked against 1250 even when the dialog shows
    // another amount at the time of the query.
    if (m_kind == ExchangeKind::Query && askedFee(order) > 0)
        asked = askedFee(order);
    if (m_decision.paid && orderHasPaidRecord(order)) {
        // An order already settled as paid is not credited again; another
        // transaction id for it is a discrepancy to look into.
        const QString transaction = m_reply.value(QStringLiteral("transaction_id")).trimmed();
        const QStringList recorded = recordedTransactions(order);
        // A difference needs both sides: a reply without an id, or an order recorded without one,
        // passes on as an ordinary repeat, which writeSuccess then does not record again.
        if (!transaction.isEmpty() && !recorded.isEmpty() && !recorded.contains(transaction)) {
            m_reply = GatewayReply();
            PayDecision d;
            d.message = kSecondConfirmationText.arg(recorded.join(QStringLiteral("、")), transaction);
            // The fresh decision has no record and is neither paid nor notPaid, so the books are
            // left untouched and only the message is shown.
            m_decision = d;
        }
    }
    if (m_decision.paid) {
        // A confirmation credits this sale only when it is of this payment.
        QString differs = confirmationMismatch(m_reply, order, asked);
        const QString transaction = m_reply.value(QStringLiteral("transaction_id")).trimmed();
        const QString other = transactionOrder(transaction, order);
        if (differs.isEmpty() && !other.isEmpty())
            differs = QStringLiteral("机器订单号 %1 已记入单据 %2 的付款").arg(transaction, other);
        if (!differs.isEmpty()) {
            // Nothing of a reply of another payment is written.
            m_reply = GatewayReply();
            PayDecision d;
            d.message = kNotThisPaymentText.arg(differs) + u'\n' + kAskQueryText;
            d.askQuery = true;
            // A payment also gets a pending record. For a query the payment is left as it is in
            // the books, and only the query is offered again.
            if (m_kind == ExchangeKind::Payment)
                d.record = PayDecision::Record::Pending;
            m_decision = d;
        }
    }
    m_confirmedFee.clear();
    if (m_decision.paid) {
        const QString replied = m_reply.value(QStringLiteral("total_fee")).trimmed();
        // A fee still present here has passed confirmationMismatch and equals the one asked; the
        // fallback serves a reply that left the fee out.
        m_confirmedFee = isFen(replied) ? replied : QString::number(asked);
    }
    // Covers the outcomes that change nothing in the books, such as a query answered with
    // USERPAYING.
    if (m_decision.record == PayDecision::Record::None && !m_decision.notPaid && !m_decision.paid) {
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

// Runs directly from onFinished and again from the timer. With the default window of 60000 ms and
// interval of 500 ms that makes about 120 attempts at most; each runs writeRecord from its start,
// with a new transaction.
void ScanPaySession::tryWrite()
{
    QString error;
    try {
        writeRecord();
    } catch (const DbError &e) {
        if (lockedBooks(e) && QDateTime::currentMSecsSinceEpoch() < m_writeDeadline) {
            m_lastMessage = kSavingRecordText;
            m_retryTimer->start();
            // Returns with m_writing still set and without conclude, so the outcome is neither
            // shown nor replaced while it waits.
            return;
        }
        error = e.message();
    } catch (const AppError &e) {
        // The operator stopped waiting for another desk's write lock: the
        // payment stays open in the books and the query offered.
        error = e.text();
    }
    m_writing = false;
    Q_EMIT busyChanged(false);
    conclude(error.isEmpty(), error);
}

// The last step of each exchange that was started. The amount, the query button and the message
// are all set before exchangeDone, so listeners read the final state.
void ScanPaySession::conclude(bool written, const QString &writeError)
{
    const PayDecision &d = m_decision;
    QString message = d.message;
    if (!written) {
        // Not dropped: the payment stays open in the books, and the
        // query's answer is written then.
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
        // Stands after the askQuery branch, so a confirmed payment always ends with the flag
        // cleared and the query hidden. The amount is set only in this written branch: a
        // confirmation that could not be saved is not handed to the sale.
        if (d.paid) {
            awaitingQuery().clear();
            m_queryVisible = false;  // settled: nothing more to query
            // Handed back only to the sale the payment was made for (a
            // query of another sale's order typed in settles that one).
            if (m_sale.isEmpty() || saleOfOrder(m_request.outTradeNo).compare(m_sale, Qt::CaseInsensitive) == 0)
                m_paidAmount = yuanText(m_confirmedFee);
        }
    }
    m_lastMessage = message;
    prompt().information(message, kTitleSystem, d.plainBox ? PromptIcon::None : PromptIcon::Information);
    Q_EMIT exchangeDone();
}

// The gateway record and the state of the open payment change in one transaction, and commit is
// reached only when each call has succeeded. The decisions make paid, pending and notPaid
// exclusive, so at most one settlement is made per outcome.
void ScanPaySession::writeRecord()
{
    Transaction t;
    const QString order = m_request.outTradeNo;
    if (m_decision.record == PayDecision::Record::Success) {
        writeSuccess(m_reply);
        settlePayment(order, PaymentState::Paid,
                      kPaidNote + m_reply.value(QStringLiteral("transaction_id")));
    } else if (m_decision.record == PayDecision::Record::Pending) {
        writePending(m_reply);
    }
    if (m_decision.notPaid)
        settlePayment(order, PaymentState::NotPaid, m_decision.message);
    t.commit();
}

void ScanPaySession::writeSuccess(const GatewayReply &reply)
{
    auto v = [&](const char *name) { return reply.value(QString::fromLatin1(name)); };
    QString outTradeNo = v("out_trade_no");
    if (outTradeNo.isEmpty())
        outTradeNo = m_request.outTradeNo;
    // One record per gateway transaction and one confirmation per order: a
    // confirmation seen again (a repeated query) adds or changes nothing.
    const QString transaction = v("transaction_id");
    // Pending rows are left out of the count because one may already carry this transaction id and
    // must still be completed below. The ifnull matters: in SQL a null err_msg compared with <>
    // yields null, and a paid row without a message would not be counted.
    if (!transaction.isEmpty()
        && db::getSqlValue(QStringLiteral("select count(*) from jxc_wxfk where transaction_id=? and ifnull(err_msg,'')<>?"),
                           {transaction, kPendingText})
                   .toLongLong()
               > 0)
        return;
    if (orderHasPaidRecord(outTradeNo))
        return;
    // A payment first left open and now confirmed: its pending record is
    // completed, so the records show one payment, not an open one and a paid one.
    const qint64 pending = pendingRecord(outTradeNo);
    if (pending > 0) {
        // Replacing err_msg also takes the row out of those pendingRecord finds. The scanned code,
        // the time and the operator of the first record are kept.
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
    // The first open record stays as it was; later uncertain replies for the order do not change
    // it.
    if (pendingRecord(m_request.outTradeNo) > 0)
        return;  // one open record per order number
    auto v = [&](const char *name) { return reply.value(QString::fromLatin1(name)); };
    // A transaction id recorded for another order is not this payment's.
    QString transaction = v("transaction_id");
    if (!transactionOrder(transaction, m_request.outTradeNo).isEmpty())
        transaction.clear();
    // The fee is the one asked for, as none has been confirmed. After an unverified reply the
    // gateway's columns are empty, because onFinished has cleared m_reply.
    db::execSql(QStringLiteral("insert into jxc_wxfk (auth_code,gl_djh,out_trade_no,total_fee,mch_create_ip,err_msg,"
                               "trade_type,transaction_id,out_transaction_id,mch_id,time_end,wx_flag,wx_time,a_name) "
                               "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?)"),
                {m_request.authCode, m_request.outTradeNo, m_request.outTradeNo, feeValue(m_request.totalFee),
                 ctx().gLocalIp, kPendingText, v("trade_type"), transaction, v("out_transaction_id"),
                 ctx().merchantId(), v("time_end"), m_caller, nowText(), ctx().gAdminName});
}

} // namespace jxc::trade
