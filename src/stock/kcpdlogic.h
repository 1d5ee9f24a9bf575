// The stock count's own rules beside the document frame: the two refusals
// of its save (a later count, later business on its goods) and the tool that
// cancels the audit of every other document posted after the last count.
#pragma once

#include <QString>
#include <QStringList>

namespace jxc::stock {

// "在【<date>】日期之后已有盘点单，不能再次盘点！" when any count (any warehouse,
// pending or audited) is dated after `date`; '' otherwise.
QString laterCountRefusal(const QString &date);
// "在【<date>】日期之后盘点的商品已发生业务，不能盘点！" when a stock-ledger row of
// any kind and warehouse dated after the end of `date` holds a goods of the
// lines under `number`; '' otherwise.
QString laterBusinessRefusal(const QString &number, const QString &date);
// The save's checks in their order: '' or the first refusal.
QString kcpdSaveRefusal(const QString &number, const QString &date);

// --- cancel every document after the last count ------------------------------------------
struct LastCount {
    bool found = false;
    QString number;
    QString date;
    // "您的操作将取消审核最后一笔库存盘点单：…确认吗？"
    QString question() const;
};
// The last audited count of any warehouse (latest date, then latest id).
LastCount lastAuditedCount();
// Every document with a stock-ledger row (neither count nor opening row)
// dated after the end of `date`, in number order.
QStringList documentsAfter(const QString &date);

inline const QString kCancelAllProgressText = QStringLiteral("正在取消审核单据……");

struct CancelAllResult {
    int total = 0;      // documents found
    int cancelled = 0;  // documents whose cancel went
    QStringList cancelledNumbers;
    // "取消审核完成，共<total>个单据，\r\n\r\n取消审核 <cancelled> 个单据。"
    QString summary() const;
};
// Cancels each document of documentsAfter(count.date) in number order
// through its kind's cancel routine, without the per-document confirmation
// (gSubTag "kcpd", cleared again however the run ends). Each cancel applies
// its own right, checker rule, count lock and stock checks, and shows its
// refusals; numbers of other kinds are passed over. The whole run is one
// transaction (a CancelBatch): the books end as the same cancels one by one
// would leave them, or, when the operator stops the run (OperationCancelled
// from the progress report, one step per document) or an error is thrown,
// as they were. Shows nothing itself.
CancelAllResult cancelAllAfter(const LastCount &count);

} // namespace jxc::stock
