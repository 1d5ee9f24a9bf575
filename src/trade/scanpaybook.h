// The books of scan-code payments, without widgets: the payments written
// before their requests go out (jxc_wxfkdd; docs/scanpay-records.md) and
// what the payment records (jxc_wxfk) say of an order.
//
// A payment is written open, in a transaction of its own, before its
// request is sent; it stays open until a reply or a query settles it: paid
// (its record written in the same transaction) or not paid (the gateway's
// signed refusal, a closed order, or a request that never left). While a
// payment of an order or a sale is open no other charge of it is sent.
#pragma once

#include <QString>
#include <QStringList>

namespace jxc::trade {

// err_msg of a record whose outcome was unknown when it was written.
inline const QString kPendingText = QStringLiteral("需要查询");
// dd_note of a payment settled as paid: this text and the transaction id.
inline const QString kPaidNote = QStringLiteral("支付成功 ");
inline const QString kAlreadyPaidText = QStringLiteral("该单已付款成功，不能重复付款！");
inline const QString kQueryFirstText =
    QStringLiteral("该单有一笔付款结果未知，请先按“付款查询(F6)”查询付款结果！");

enum class PaymentState { Open = 0, Paid = 1, NotPaid = 2 };

struct OpenPayment {
    qint64 id = 0;  // 0: none
    QString outTradeNo;
    QString sale;
    qint64 fee = 0;  // fen
    QString authCode;
    bool exists() const { return id > 0; }
};

// The open payment of the order number, else of the sale (either may be
// empty).
OpenPayment openPayment(const QString &sale, const QString &outTradeNo);
// The fee (fen) asked by the latest payment written for the order; 0 when
// none was.
qint64 askedFee(const QString &outTradeNo);
// The order's payment is confirmed: settled as paid in the books, or a
// record that is not pending (a confirmed payment). Deleting the record in
// the records window does not change this.
bool orderHasPaidRecord(const QString &outTradeNo);
// The transaction ids the order's confirmation was recorded under (its
// confirmed records, and what settled its payment as paid).
QStringList recordedTransactions(const QString &outTradeNo);
// The sale the payment of the order was made for (the order number itself
// when no payment of it is in the books).
QString saleOfOrder(const QString &outTradeNo);
// The order number of a record of another order holding the transaction
// id ('' when none or the id is empty).
QString transactionOrder(const QString &transactionId, const QString &outTradeNo);
// Writes `p` open, with the caller's tag and the operator, in a
// transaction of its own (which waits for another desk's write lock with
// the note). Throws AppError with kAlreadyPaidText when the order's payment
// is confirmed, kQueryFirstText when the order or the sale has an open
// payment already (both asked under the lock: another desk may have paid
// while this one waited), or the busy text when the operator stopped
// waiting.
void writeOpenPayment(const OpenPayment &p, const QString &caller);
// Settles the open payment of the order, with what settled it; inside the
// caller's transaction. Nothing when none is open.
void settlePayment(const QString &outTradeNo, PaymentState state, const QString &note);

// --- a payment belongs to its sale -------------------------------------------------------------
// True when a payment of another operator names `number`, as the sale it
// was made for or as its order number: no other sale takes that number.
bool numberNamedByOthersPayment(const QString &number);
// The operator's unsaved sale moved from one number to another: its
// payments follow it (the operator's rows whose sale is `from`; none while
// a sale the operator saved holds `from`). Inside the caller's transaction.
void moveSalePayments(const QString &from, const QString &to);
// The number of the operator's unsaved sale (his lines under it, no header
// of his) that holds an open or confirmed payment of his, the latest; ''
// none. The desk takes it up again as it was left.
QString unsavedSaleWithPayment();
// What keeps the sale's lines with its number (its open payment, or what its
// confirmed ones received) followed by `what`; '' when nothing does.
QString paymentHoldsSale(const QString &sale, const QString &what);

} // namespace jxc::trade
