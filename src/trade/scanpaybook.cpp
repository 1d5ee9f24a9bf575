/*
 * Reads and updates the payment rows in jxc_wxfkdd, and reads the records in jxc_wxfk, to tell
 * whether a scan-code payment may be started and what became of it. writeOpenPayment inserts a row
 * as Open once orderHasPaidRecord and openPayment find nothing in its way, and settlePayment later
 * moves that row to another state. A row carries two numbers, out_trade_no for the order and
 * gl_djh for the sale; moveSalePayments rewrites only the second. The functions keep no state
 * between calls, so an answer holds only as long as the rows behind it, unless it is asked inside
 * a transaction.
 */
#include "trade/scanpaybook.h"

#include "core/base/context.h"
#include "core/books/cancel.h"
#include "core/db/db.h"

#include <QDateTime>
#include <cmath>

namespace jxc::trade {

namespace {

// The text already counts fen, so nothing is multiplied: "1250" gives 1250. Empty or unreadable
// text gives 0.
qint64 fenOf(const QString &text) { return qint64(std::llround(text.toDouble())); }

} // namespace

// The comparison in the ORDER BY yields 1 for the order's own row and 0 for others, so that row
// comes first; among the rest the lowest id, the oldest, wins. When the sale is empty the order
// number stands in for it, which keeps rows with an empty gl_djh from matching.
OpenPayment openPayment(const QString &sale, const QString &outTradeNo)
{
    OpenPayment p;
    if (sale.isEmpty() && outTradeNo.isEmpty())
        return p;
    // The order's own first, then any open payment of the sale.
    const QList<QVariantMap> rows =
        db::selectRows(QStringLiteral("select id,out_trade_no,gl_djh,total_fee,auth_code from jxc_wxfkdd "
                                      "where dd_state=? and (out_trade_no=? or gl_djh=?) "
                                      "order by out_trade_no=? desc, id limit 1"),
                       {int(PaymentState::Open), outTradeNo, sale.isEmpty() ? outTradeNo : sale, outTradeNo});
    if (rows.isEmpty())
        return p;
    const QVariantMap &r = rows.first();
    p.id = r.value(QStringLiteral("id")).toLongLong();
    p.outTradeNo = r.value(QStringLiteral("out_trade_no")).toString();
    p.sale = r.value(QStringLiteral("gl_djh")).toString();
    p.fee = fenOf(r.value(QStringLiteral("total_fee")).toString());
    p.authCode = r.value(QStringLiteral("auth_code")).toString();
    return p;
}

qint64 askedFee(const QString &outTradeNo)
{
    return fenOf(db::getSqlValue(
        QStringLiteral("select total_fee from jxc_wxfkdd where out_trade_no=? order by id desc limit 1"), {outTradeNo}));
}

bool orderHasPaidRecord(const QString &outTradeNo)
{
    // The limit applies to the whole union, so one row from either table is enough. Without ifnull
    // a record with a null err_msg would fail the comparison and not count as confirmed.
    return !db::getSqlValue(QStringLiteral("select 1 from jxc_wxfkdd where out_trade_no=? and dd_state=? union all "
                                           "select 1 from jxc_wxfk where out_trade_no=? and ifnull(err_msg,'')<>? limit 1"),
                            {outTradeNo, int(PaymentState::Paid), outTradeNo, kPendingText})
                .isEmpty();
}

QStringList recordedTransactions(const QString &outTradeNo)
{
    QStringList ids;
    // substr counts from 1: kPaidNote has 5 characters, so the id starts at position 6 and "支付成功
    // 4200" gives "4200".
    for (const QVariantMap &r :
         db::selectRows(QStringLiteral("select transaction_id as t from jxc_wxfk where out_trade_no=? and "
                                       "ifnull(err_msg,'')<>? and ifnull(transaction_id,'')<>'' union all select "
                                       "substr(dd_note,%1) from jxc_wxfkdd where out_trade_no=? and dd_state=? and "
                                       "dd_note like ?")
                            .arg(kPaidNote.size() + 1),
                        {outTradeNo, kPendingText, outTradeNo, int(PaymentState::Paid), kPaidNote + u'%'})) {
        const QString id = r.value(QStringLiteral("t")).toString().trimmed();
        // A confirmed payment can have its id in both tables; it is listed once.
        if (!id.isEmpty() && !ids.contains(id))
            ids.append(id);
    }
    return ids;
}

QString saleOfOrder(const QString &outTradeNo)
{
    const QString sale = db::getSqlValue(
        QStringLiteral("select gl_djh from jxc_wxfkdd where out_trade_no=? order by id desc limit 1"), {outTradeNo});
    return sale.isEmpty() ? outTradeNo : sale;
}

QString transactionOrder(const QString &transactionId, const QString &outTradeNo)
{
    if (transactionId.isEmpty())
        return QString();
    // A record without an order number counts as another order's and is answered with its gl_djh.
    return db::getSqlValue(QStringLiteral("select ifnull(out_trade_no,gl_djh) from jxc_wxfk where transaction_id=? "
                                          "and ifnull(out_trade_no,'')<>? limit 1"),
                           {transactionId, outTradeNo});
}

void writeOpenPayment(const OpenPayment &p, const QString &caller)
{
    Transaction t;
    // Asked again under the write lock: another desk may have sent a
    // payment of the sale, or had it confirmed, since the dialog looked.
    if (orderHasPaidRecord(p.outTradeNo))
        throw AppError(kAlreadyPaidText);
    if (openPayment(p.sale, p.outTradeNo).exists())
        throw AppError(kQueryFirstText);
    db::execSql(QStringLiteral("insert into jxc_wxfkdd (out_trade_no,gl_djh,total_fee,auth_code,dd_time,dd_state,"
                               "dd_note,wx_flag,a_name) values (?,?,?,?,?,?,?,?,?)"),
                {p.outTradeNo, p.sale, p.fee, p.authCode,
                 QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), int(PaymentState::Open),
                 QString(), caller, ctx().gAdminName});
    t.commit();
}

void settlePayment(const QString &outTradeNo, PaymentState state, const QString &note)
{
    // The dd_state condition lets only an open row change: a second call for a settled order
    // matches nothing and leaves its state and note as they were. The note is cut to 128
    // characters.
    db::execSql(QStringLiteral("update jxc_wxfkdd set dd_state=?,dd_note=? where out_trade_no=? and dd_state=?"),
                {int(state), note.left(128), outTradeNo, int(PaymentState::Open)});
}

bool numberNamedByOthersPayment(const QString &number)
{
    if (number.isEmpty())
        return false;
    const QString &op = ctx().gAdminName;
    return !db::getSqlValue(QStringLiteral("select 1 from jxc_wxfkdd where (gl_djh=? or out_trade_no=?) and "
                                           "ifnull(a_name,'')<>? union all select 1 from jxc_wxfk where (gl_djh=? or "
                                           "out_trade_no=?) and ifnull(a_name,'')<>? limit 1"),
                            {number, number, op, number, number, op})
                .isEmpty();
}

void moveSalePayments(const QString &from, const QString &to)
{
    const QString &op = ctx().gAdminName;
    // Rows of every state move, settled ones too. out_trade_no stays, so the two numbers of a row
    // can differ afterwards and saleOfOrder then answers with `to`.
    db::execSql(QStringLiteral("update jxc_wxfkdd set gl_djh=? where gl_djh=? and a_name=? and not exists "
                               "(select 1 from jxc_lsxsd h where h.gl_djh=? and h.a_name=?)"),
                {to, from, op, from, op});
}

QString unsavedSaleWithPayment()
{
    const QString &op = ctx().gAdminName;
    // A payment settled as NotPaid does not bring a sale back. Lines and header are both matched
    // by operator, so another operator's header under the same number does not make this sale
    // count as saved.
    return db::getSqlValue(
        QStringLiteral("select p.gl_djh from jxc_wxfkdd p where p.a_name=? and p.dd_state in (?,?) and exists (select 1 "
                       "from jxc_lsxssp b where b.gl_djh=p.gl_djh and b.a_name=? and not exists (select 1 from "
                       "jxc_lsxsd h where h.gl_djh=b.gl_djh and h.a_name=b.a_name)) order by p.id desc limit 1"),
        {op, int(PaymentState::Open), int(PaymentState::Paid), op});
}

QString paymentHoldsSale(const QString &sale, const QString &what)
{
    const SaleScanPayments p = saleScanPayments(sale);
    // The unknown outcome is told before any money received, so a sale with both an open and a
    // confirmed payment names the open order.
    if (!p.openOrder.isEmpty())
        return QStringLiteral("单据：") + sale + QStringLiteral("，有一笔微信支付宝付款结果未知（订单号：") + p.openOrder
            + QStringLiteral("），") + what;
    if (p.receivedFen > 0)
        return scanPaymentReceivedNote(sale, p.receivedFen, what);
    return QString();
}

} // namespace jxc::trade
