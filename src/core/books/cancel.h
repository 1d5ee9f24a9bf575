// Cancelling audits: one routine per document type takes back
// everything the audit posted (stock, costs, goods totals, stock-ledger rows,
// for trade documents the partner-ledger row and balance, for processing
// orders the production-plan progress) and returns the document to the
// unaudited state.
//
// Each runs its guards first (the right, the checker rule, the document
// being audited, the stock-count lock and the member's own tests; a sale
// with a scan-code payment whose outcome is unknown is refused), then asks
// its questions (a stock shortage when negative stock is allowed, the
// confirmation unless ctx().gSubTag is "kcpd", which for a sale says what
// its confirmed scan-code payments received), then does the reversal and
// its log line in one transaction, which tests the guards again and refuses
// when one now fails. Refusals are shown through the prompt interface and
// change nothing. On success ctx().gUnChkResult becomes "ok" and the routine
// returns true. Database errors roll everything back and are thrown.
#pragma once

#include "core/db/db.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariantList>
#include <memory>

namespace jxc {

bool cancelAuditCgjh(const QString &djh);  // purchase receipt
bool cancelAuditCgth(const QString &djh);  // purchase return
bool cancelAuditScrk(const QString &djh);  // production receipt
bool cancelAuditSctk(const QString &djh);  // rework return
bool cancelAuditSpxs(const QString &djh);  // sale
bool cancelAuditXsth(const QString &djh);  // customer return
bool cancelAuditBmly(const QString &djh);  // department requisition
bool cancelAuditBmth(const QString &djh);  // department return
bool cancelAuditKcpd(const QString &djh);  // stock count
bool cancelAuditKcdb(const QString &djh);  // transfer
bool cancelAuditCpjg(const QString &djh);  // processing order
bool cancelAuditBsd(const QString &djh);   // loss
bool cancelAuditByd(const QString &djh);   // overflow

// The scan-code payments of a sale, as the payment dialog keeps them: its
// payments (jxc_wxfkdd rows whose sale is `djh`, by whatever order number
// they went out) and the confirmed records of older versions that have no
// such row (jxc_wxfk rows of the number). A payment whose outcome is
// unknown keeps the sale from being cancelled or deleted until a query
// settles it; what the confirmed ones received is named before either.
struct SaleScanPayments {
    QString openOrder;     // the order number of an open payment, '' none
    qint64 receivedFen = 0;  // what the confirmed payments received, in fen
};
SaleScanPayments saleScanPayments(const QString &djh);
// The first open payment (by when it was written) of the sales that
// `salesSql` selects (one column of sale numbers, bound with `binds`), or of
// any sale when `salesSql` is empty: what keeps those sales from being
// deleted with the books (settlement, clean-up) as it keeps one from being
// cancelled. Both texts empty when there is none.
struct OpenScanPayment {
    QString sale;
    QString order;
};
OpenScanPayment firstOpenScanPayment(const QString &salesSql = QString(), const QVariantList &binds = {},
                                     QSqlDatabase database = db::conn());
// The fen as yuan with two decimals: 1250 -> "12.50".
QString yuanOfFen(qint64 fen);
// The refusal of an action on a sale whose payment is open: the fact, the
// refusal (such as "不能取消审核！"), then the way on (the query, F6).
QString openScanPaymentRefusal(const QString &djh, const QString &order, const QString &refusal);
// What a question about a sale with confirmed payments says first: how
// much they received, then `consequence`.
QString scanPaymentReceivedNote(const QString &djh, qint64 fen, const QString &consequence);

// The routine for a document number's prefix (CJ CT SC ST XS XT LY LT PD DB
// JG BS BY); false for any other prefix. The ledger-detail window and the
// stock count's cancel of later audits use it.
bool cancelAuditByNumber(const QString &djh);

// A run of cancels inside the caller's transaction (the stock count's cancel
// of every document after it). While it lives, a cancel does not walk the
// goods and warehouses it touches, nor rebuild its partner's balances: the
// run owes them, from the earliest date each was left at, and finish() makes
// each once. A walk is made at once where a later step reads its result: a
// goods average over the warehouses (the cancels that re-average) and a
// goods and warehouse left without any row (its stock cost is the goods'
// average of that moment). The books after finish() are those the same
// cancels leave one by one. finish() before the commit; a run dropped
// without it must be rolled back.
class CancelBatch {
public:
    CancelBatch();
    ~CancelBatch();
    CancelBatch(const CancelBatch &) = delete;
    CancelBatch &operator=(const CancelBatch &) = delete;
    void finish();

    struct Owed;

private:
    std::unique_ptr<Owed> m_owed;
    Owed *m_outer = nullptr;
};

} // namespace jxc
