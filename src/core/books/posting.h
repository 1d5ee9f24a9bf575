// Posting audited trade documents and the audit that leads to
// it (the audit dialogs and the audit-all loops of the purchase and sales
// windows call the audit routines).
//
// A posting writes what an audit means for the books: one partner-ledger row
// with the partner's running balance, one stock-ledger row per line, the
// stock per warehouse, the moving-average cost, the goods totals and
// counters, for sales the customer's last price, and the log line. It runs in
// a savepoint of the caller's transaction and shows and asks nothing.
//
// An audit is one transaction: the duplicate-number repair, the count lock,
// the header read again by id (a document audited meanwhile is not posted
// again), the header update, the removal of unaudited copies of the number,
// the payment adjustment, the posting and its log line. Questions (negative
// stock, a customer's prepayment) are asked before it begins, about the
// document as the repair leaves it (the repair is previewed and rolled back,
// so no lock is held while the operator answers); refusals are
// shown through the prompt interface. Database errors roll everything back
// and are thrown (DbError) for the caller to show.
#pragma once

#include <QString>
#include <optional>

namespace jxc {

// --- postings (the header must already be audited) -----------------------------
// Each posts the audited header with number `djh`. A line whose goods record,
// or a header whose warehouse, does not exist is refused with AppError
// before anything is written.
void postCgjh(const QString &djh);  // purchase receipt
void postCgth(const QString &djh);  // purchase return
void postSpxs(const QString &djh);  // sale
void postXsth(const QString &djh);  // customer return

// --- audits -----------------------------------------------------------------
enum class AuditStatus {
    Posted,          // audited and posted
    AlreadyAudited,  // audited meanwhile by someone else: its unaudited copies were removed
    Refused,         // a guard refused; the text was shown
    Declined,        // the operator answered No to a question
    NotFound,        // no header with that id
};

struct AuditResult {
    AuditStatus status = AuditStatus::NotFound;
    QString number;          // the number the document was audited under
    bool renumbered = false; // an audited document held its number: audited under `number`
    QString message;         // the refusal shown
};

// Values of an audit dialog. Unset values keep what the document stores (the
// audit of all pending documents and the audit on save).
struct TradeAuditInput {
    // Purchase receipt: amount paid; sale: amount received; purchase and
    // customer returns: the refund as the dialog shows it (positive; stored
    // negated). Rounded to the totals' decimals when those are rounded.
    std::optional<double> paid;
    // Purchase receipt and sale: the settlement index (0 settle by the
    // amount paid, 1 the rest to the partner's account).
    std::optional<int> settlement;
    // The note, stored as given (the dialog makes it SQL-safe and cuts it).
    std::optional<QString> note;
    // The negative-stock question was already asked for this document and
    // answered Yes (by the save that audits at once): it is not asked again.
    bool shortageAnswered = false;
    // Sale: the prepayment question was already asked and answered Yes.
    bool prepaymentAnswered = false;
};

// The refusal of a document (lines in `lineTable` under `number`, warehouse
// `warehouse`) whose warehouse or one of whose goods has no master record,
// or which has a line without goods code; '' when all exist. Such a document
// would post nothing for that line while its header says audited.
QString missingMasterRecord(const QString &lineTable, const QString &number, const QString &warehouse);

AuditResult auditCgjh(qint64 headerId, const TradeAuditInput &input = {});
AuditResult auditCgth(qint64 headerId, const TradeAuditInput &input = {});
AuditResult auditSpxs(qint64 headerId, const TradeAuditInput &input = {});
AuditResult auditXsth(qint64 headerId, const TradeAuditInput &input = {});

} // namespace jxc
