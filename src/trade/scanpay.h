// Scan-code payment through the payment gateway, without widgets: the
// request fields and their signature, the body, the HTTPS exchange, the
// reading of the reply, the decision on what it means and the records in
// jxc_wxfk. The payment dialog (TF_Wxfk) only wires its controls to this.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QNetworkReply>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

class QNetworkAccessManager;
class QTimer;

namespace jxc::trade {

inline const QString kPayService = QStringLiteral("unified.trade.micropay");
inline const QString kQueryService = QStringLiteral("unified.trade.query");
inline const QString kGatewayPath = QStringLiteral("/pay/gateway");
inline const QString kPendingText = QStringLiteral("需要查询");
inline const QString kAuthCodeRequired = QStringLiteral("授权码不能为空！");
inline const QString kAmountRequired = QStringLiteral("付款金额必须大于0！");
inline const QString kNoGatewayHost =
    QStringLiteral("未设置支付网关地址，请在“系统设置”的“微信支付宝参数”中填写网关地址！");
inline const QString kErrorPrefix = QStringLiteral("错误提示: ");
inline const QString kBadReplySign = QStringLiteral("返回数据签名错误");
inline const QString kUnreadableReply = QStringLiteral("返回信息无法识别");
inline const QString kCancelledText = QStringLiteral("已取消等待");
inline const QString kAskQueryText = QStringLiteral("付款结果未知，请按“付款查询(F6)”查询付款结果。");
inline constexpr int kDefaultTimeoutMs = 90000;

// The amount in yuan as the whole number of fen, rounded half away from zero
// from the decimal text itself (no binary double on the way): "12.5" ->
// "1250", "0.29" -> "29", "-1.005" -> "-101". '' when the text is no number.
QString feeFromAmount(const QString &amountText);

// What a payment or a query sends, before the nonce and the signature.
struct PayRequest {
    QString authCode;    // trimmed scanned code (payment only)
    QString merchantId;  // cs_mchid
    QString body;        // the company short name (payment only)
    QString outTradeNo;  // the order number
    QString totalFee;    // fen (payment only)
    QString clientIp;    // the workstation's address (payment only)
};

// The name=value fields in the order they are sent, empty values left out,
// without sign.
QStringList paymentFields(const PayRequest &r, const QString &nonce);
QStringList queryFields(const PayRequest &r, const QString &nonce);
// The signature: the pairs sorted by their text without regard to letter
// case, "key=" + key appended, joined with "&", MD5 in upper-case hex.
QString signText(const QStringList &fields, const QString &key);
QString signFields(const QStringList &fields, const QString &key);
// The body sent: EF BB BF and the CDATA message of the fields with sign last.
QByteArray requestBody(const QStringList &fields, const QString &key);

// A reply read from memory.
struct GatewayReply {
    bool readable = false;
    QString parseError;              // when not readable
    QStringList names;               // the root's child elements, in order
    QHash<QString, QString> values;  // their texts
    // The element's text; '' (never a null text) when it is missing.
    QString value(const QString &name) const
    {
        const QString v = values.value(name);
        return v.isNull() ? QStringLiteral("") : v;
    }
};
GatewayReply parseReply(const QByteArray &bytes);
// True when the reply's sign is the signature of its other non-empty
// elements with the merchant key.
bool replySignatureValid(const GatewayReply &reply, const QString &key);
// The text of a trade_state ('' for an unknown state).
QString tradeStateText(const QString &state);

// Where the gateway is and how long to wait; read from the parameters.
struct GatewaySettings {
    QString host;  // host[:port]
    int connectTimeoutMs = kDefaultTimeoutMs;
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

// One HTTPS POST to the gateway at a time, with the connect and the read
// time-out enforced; certificate errors are never ignored.
class GatewayClient : public QObject {
    Q_OBJECT
public:
    explicit GatewayClient(QObject *parent = nullptr);
    ~GatewayClient() override;
    // False (and `error` set) when it cannot start: busy, no host, CA file
    // not readable.
    bool post(const GatewaySettings &settings, const QByteArray &body, QString *error);
    void cancel();
    bool busy() const { return m_reply != nullptr; }

Q_SIGNALS:
    void finished(const jxc::trade::ExchangeResult &result);

private:
    void onFinished();
    QNetworkAccessManager *m_manager = nullptr;
    QPointer<QNetworkReply> m_reply;
    QTimer *m_connectTimer = nullptr;
    QTimer *m_readTimer = nullptr;
    QStringList m_sslErrors;
    QString m_timeout;
    bool m_sent = false;
    bool m_cancelled = false;
};

enum class ExchangeKind { Payment, Query };

// What a reply or a failure means for the dialog.
struct PayDecision {
    enum class Record { None, Success, Pending };
    QString message;
    bool plainBox = false;       // an exchange error: a box without icon
    Record record = Record::None;
    bool askQuery = false;       // show "付款查询(F6)", awaitingQuery := "1"
    bool paid = false;           // the gateway confirmed the payment
};
// The decision table over a reply that arrived (readable or not).
PayDecision decideReply(ExchangeKind kind, const GatewayReply &reply, const QString &key);
// A failed exchange: a payment that went out asks for a query.
PayDecision decideFailure(ExchangeKind kind, const ExchangeResult &result);

// The dialog's kept flag: "1" while a payment awaits its query. It lives as
// long as the program, across openings of the dialog.
QString &awaitingQuery();

// A payment dialog's work without widgets: checks, one exchange at a time,
// the decision and the records. Messages go through the prompt interface.
class ScanPaySession : public QObject {
    Q_OBJECT
public:
    explicit ScanPaySession(QObject *parent = nullptr);

    // A new opening: no reply shown, query hidden, nothing paid yet.
    void reset();
    // "付款(F5)": empties awaitingQuery, checks the code and the amount and
    // starts the payment. False when nothing was sent.
    bool pay(const QString &authCode, const QString &outTradeNo, const QString &amountText);
    // "付款查询(F6)": queries the order number (code and amount go into a
    // record the reply may ask for).
    bool query(const QString &authCode, const QString &outTradeNo, const QString &amountText);
    // Esc while waiting.
    void cancel();

    bool busy() const;
    bool queryVisible() const { return m_queryVisible; }
    QString replyText() const { return m_replyText; }
    // The amount of a payment this opening saw confirmed ('' when none).
    QString paidAmount() const { return m_paidAmount; }
    QString lastMessage() const { return m_lastMessage; }
    // The wx_flag written into the records (gDateCaller of the caller).
    void setCaller(const QString &tag) { m_caller = tag; }

Q_SIGNALS:
    void busyChanged(bool busy);
    void exchangeDone();

private:
    bool start(ExchangeKind kind, const QStringList &fields);
    void onFinished(const ExchangeResult &result);
    void apply(const PayDecision &d, const GatewayReply &reply);
    void writeSuccess(const GatewayReply &reply);
    void writePending(const GatewayReply &reply);

    GatewayClient *m_client;
    ExchangeKind m_kind = ExchangeKind::Payment;
    PayRequest m_request;      // of the exchange under way
    QString m_amountText;      // the amount the exchange was made with
    QString m_caller;
    QString m_replyText;
    QString m_paidAmount;
    QString m_lastMessage;
    bool m_queryVisible = false;
};

} // namespace jxc::trade
