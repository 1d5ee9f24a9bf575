// The payment records (jxc_wxfk) for the records window TF_Wxcx, without
// widgets: the list statement, the delete and the printed list.
#pragma once

#include "docframe/docdescriptor.h"
#include "report/reportmodel.h"

#include <QDate>
#include <QString>

namespace jxc::trade {

enum class WalletKind { All, WeChat, Alipay };
inline const QStringList kWalletKinds{QStringLiteral("全部"), QStringLiteral("微信支付"), QStringLiteral("支付宝支付")};
inline const QString kDeleteRecordQuestion = QStringLiteral("您确定要删除该信息吗！");

// Every column and xsje (yuan) and thje, newest first: records of the period
// (wx_time from `from` 00:00:00 to `to` 23:59:59), whose number or operator
// holds the key, of the wallet kind ("微信支付" counts an empty trade_type).
docframe::SqlText wxcxSql(const QDate &from, const QDate &to, const QString &key, WalletKind kind);
// Asks kDeleteRecordQuestion ("信息提醒"); on yes deletes the record `id`.
// The record leaves the list only: a confirmed payment stays settled as
// paid in the books, so its sale is not charged again.
bool deletePaymentRecord(qint64 id);
// "微信支付宝付款信息表" over the dataset "wxcx"; variables date1 and date2
// (the period) and printTime (the moment of printing).
report::Report paymentListLayout();

} // namespace jxc::trade
