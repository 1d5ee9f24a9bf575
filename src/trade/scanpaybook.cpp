#include "trade/scanpaybook.h"

#include "core/context.h"
#include "core/db.h"

#include <QDateTime>
#include <cmath>

namespace jxc::trade {

namespace {

qint64 fenOf(const QString &text) { return qint64(std::llround(text.toDouble())); }

} // namespace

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
    return db::getSqlValue(QStringLiteral("select count(*) from jxc_wxfk where out_trade_no=? and ifnull(err_msg,'')<>?"),
                           {outTradeNo, kPendingText})
               .toLongLong()
        > 0;
}

QString transactionOrder(const QString &transactionId, const QString &outTradeNo)
{
    if (transactionId.isEmpty())
        return QString();
    return db::getSqlValue(QStringLiteral("select ifnull(out_trade_no,gl_djh) from jxc_wxfk where transaction_id=? "
                                          "and ifnull(out_trade_no,'')<>? limit 1"),
                           {transactionId, outTradeNo});
}

void writeOpenPayment(const OpenPayment &p, const QString &caller)
{
    Transaction t;
    // Asked again under the write lock: another desk may have sent a
    // payment of the sale since the dialog looked.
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
    db::execSql(QStringLiteral("update jxc_wxfkdd set dd_state=?,dd_note=? where out_trade_no=? and dd_state=?"),
                {int(state), note.left(128), outTradeNo, int(PaymentState::Open)});
}

} // namespace jxc::trade
