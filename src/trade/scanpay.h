// Scan-code payment through the payment gateway, without widgets: the
// request fields and their signature, the body, the reading of the reply,
// the decision on what it means and the records in jxc_wxfk (the HTTPS
// exchange itself is scanpaygateway.h's). The payment dialog (TF_Wxfk) only
// wires its controls to this.
#pragma once

#include "trade/scanpaybook.h"
#include "trade/scanpaygateway.h"

#include <QAbstractSocket>
#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSslSocket>
#include <QString>
#include <QStringList>

class QTimer;

namespace jxc::trade {

inline const QString kPayService = QStringLiteral("unified.trade.micropay");
inline const QString kQueryService = QStringLiteral("unified.trade.query");
inline const QString kAuthCodeRequired = QStringLiteral("授权码不能为空！");
inline const QString kAmountRequired = QStringLiteral("付款金额必须大于0！");
inline const QString kErrorPrefix = QStringLiteral("错误提示: ");
inline const QString kBadReplySign = QStringLiteral("返回数据签名错误");
inline const QString kUnreadableReply = QStringLiteral("返回信息无法识别");
inline const QString kUnknownOutcomeText = QStringLiteral("付款结果未知");
inline const QString kAskQueryText = QStringLiteral("付款结果未知，请按“付款查询(F6)”查询付款结果。");
inline const QString kQueryAdviceText = QStringLiteral("请按“付款查询(F6)”查询付款结果。");
inline const QString kOrderRequired = QStringLiteral("销售单号不能为空！");
inline const QString kNotSentText = QStringLiteral("本次付款没有发出。");
// A confirmation that is not of the payment asked for; %1: what differed.
inline const QString kNotThisPaymentText = QStringLiteral("返回的付款与本次付款不符，没有记入付款：%1");
// A settled order confirmed again under another transaction id; %1: the
// ids recorded, %2: the one in the reply.
inline const QString kSecondConfirmationText =
    QStringLiteral("该单的付款已经确认（机器订单号 %1），这次返回的机器订单号 %2 与之不符，没有再记入付款。"
                   "请对照支付网关的对账单查明！");
// Another charge of a sale with confirmed payments; %1 the sale, %2 what
// they received, %3 the amount asked now (yuan).
inline const QString kChargeAgainQuestion =
    QStringLiteral("单据：%1，已通过微信支付宝收款 %2 元，\n确定要再收款 %3 元吗？");
// %1: the order number.
inline const QString kRecordNotSavedText =
    QStringLiteral("付款记录暂时无法保存（数据库忙）：%1\n请稍后按“付款查询(F6)”查询，查询结果将保存付款记录。");
inline const QString kSavingRecordText = QStringLiteral("正在保存付款记录……");
// A reply is read only down to this depth of elements (and up to
// kMaxReplyBytes).
inline constexpr int kMaxReplyDepth = 16;
// How long a record of a gateway outcome is tried again while the books
// are locked by another desk, and how often.
inline constexpr int kRecordRetryWindowMs = 60000;
inline constexpr int kRecordRetryIntervalMs = 500;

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
// Reads the reply without recursion: more than kMaxReplyBytes or elements
// nested deeper than kMaxReplyDepth make it unreadable. An element's text
// holds the text of its child elements.
GatewayReply parseReply(const QByteArray &bytes);
// True when the reply's sign is the signature of its other non-empty
// elements with the merchant key.
bool replySignatureValid(const GatewayReply &reply, const QString &key);
// The text of a trade_state ('' for an unknown state).
QString tradeStateText(const QString &state);

enum class ExchangeKind { Payment, Query };

// What a reply or a failure means for the dialog.
struct PayDecision {
    enum class Record { None, Success, Pending };
    QString message;
    bool plainBox = false;       // an exchange error: a box without icon
    Record record = Record::None;
    bool askQuery = false;       // show "付款查询(F6)", awaitingQuery := "1"
    // The reply is the gateway's: well-formed, with a status and a valid
    // signature. Nothing of any other reply is kept as a gateway field.
    bool verified = false;
    bool paid = false;           // the gateway confirmed the payment
    // The gateway's signed word that the payment was not made and will not
    // be (or the request never left): the sale may be charged again.
    bool notPaid = false;
};
// The decision table over a reply that arrived (readable or not). Only a
// well-formed reply with a status and a valid signature settles anything;
// any other reply to a payment leaves it open for the query.
PayDecision decideReply(ExchangeKind kind, const GatewayReply &reply, const QString &key);
// A failed exchange: a payment that went out asks for a query; one that
// never left is not paid.
PayDecision decideFailure(ExchangeKind kind, const ExchangeResult &result);
// What in a confirmation is not of the payment asked for: another order
// number, or another fee than `fen` (elements the reply leaves out are not
// compared). '' when it matches.
QString confirmationMismatch(const GatewayReply &reply, const QString &outTradeNo, qint64 fen);

// The dialog's kept flag: "1" while a payment awaits its query. It lives as
// long as the program, across openings of the dialog.
QString &awaitingQuery();

// A payment dialog's work without widgets: checks, one exchange at a time,
// the decision and the records. Messages go through the prompt interface.
//
// A payment is written open in the books before its request is sent
// (scanpaybook.h), so that neither a crash nor a lost reply lets the sale
// be charged again: it stays open until a reply or a query settles it.
// Each outcome the gateway gives is then written: while another desk holds
// the books' write lock the record is tried again for kRecordRetryWindowMs;
// when it still cannot be written the operator is told, with the order
// number, and the payment stays open to the query, whose confirmation then
// writes the record. One record per gateway transaction.
class ScanPaySession : public QObject {
    Q_OBJECT
public:
    explicit ScanPaySession(QObject *parent = nullptr);

    // A new opening for the sale (its number is the order number): no
    // reply shown, nothing paid yet; the query is offered when a payment of
    // the sale is open, under openOrder().
    void reset(const QString &sale = QString());
    // The order number of the sale's open payment ('' when none).
    QString openOrder() const { return m_openOrder; }
    // "付款(F5)": refused while a payment of the order is confirmed or open;
    // empties awaitingQuery, checks the code and the amount and starts the
    // payment. False when nothing was sent.
    bool pay(const QString &authCode, const QString &outTradeNo, const QString &amountText);
    // "付款查询(F6)": queries the order number (code and amount go into a
    // record the reply may ask for).
    bool query(const QString &authCode, const QString &outTradeNo, const QString &amountText);
    // Esc while waiting for the gateway (a record being written is not
    // given up).
    void cancel();

    bool busy() const;
    bool writingRecord() const { return m_writing; }
    bool queryVisible() const { return m_queryVisible; }
    QString replyText() const { return m_replyText; }
    // The amount of a payment this opening saw confirmed, in yuan, as the
    // gateway confirmed it ('' when none).
    QString paidAmount() const { return m_paidAmount; }
    QString lastMessage() const { return m_lastMessage; }
    // The wx_flag written into the records (gDateCaller of the caller).
    void setCaller(const QString &tag) { m_caller = tag; }
    // How long and how often a record is tried again while the books are locked.
    void setRecordRetry(int windowMs, int intervalMs);

    // A payment of the order is confirmed: a success record.
    static bool orderPaid(const QString &outTradeNo);
    // A payment of the order is open in the books: sent, or about to be,
    // and not settled.
    static bool orderOpen(const QString &outTradeNo);

Q_SIGNALS:
    void busyChanged(bool busy);
    void exchangeDone();

private:
    bool start(ExchangeKind kind, const QStringList &fields);
    void onFinished(const ExchangeResult &result);
    void tryWrite();
    void conclude(bool written, const QString &writeError);
    void writeRecord();
    void writeSuccess(const GatewayReply &reply);
    void writePending(const GatewayReply &reply);

    GatewayClient *m_client;
    QTimer *m_retryTimer;
    ExchangeKind m_kind = ExchangeKind::Payment;
    PayRequest m_request;      // of the exchange under way
    QString m_caller;
    QString m_replyText;
    QString m_paidAmount;
    QString m_lastMessage;
    bool m_queryVisible = false;
    // The outcome of the last exchange until it is written and shown.
    PayDecision m_decision;
    GatewayReply m_reply;
    QString m_confirmedFee;    // fen, of a confirmed payment
    bool m_writing = false;
    qint64 m_writeDeadline = 0;
    int m_retryWindowMs = kRecordRetryWindowMs;
    QString m_sale;       // the sale of this opening
    QString m_openOrder;  // the order number of its open payment
};

} // namespace jxc::trade
