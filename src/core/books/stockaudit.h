// The audit of stock documents: stock counts, transfers, losses and
// overflows (and the production documents that post the same way).
//
// An audit is one transaction: the duplicate-number repair (the audited
// document keeps its number unless an audited header holds it), the header
// read again by id, the count lock (for every kind but the count itself),
// the refusal of a line whose goods, or a header whose warehouse or handler,
// has no master record (naming it; nothing is written), the header marked
// audited, the ledger rows in line order with the stock rows changed or
// inserted and each goods and warehouse walked once, the goods totals and the
// log line. A kind supplies its tables and a routine that turns its lines,
// read inside the transaction, into ledger rows with their stock rules.
// Refusals are shown through the prompt interface; database errors roll
// everything back and are thrown.
#pragma once

#include "core/books/ledgerbook.h"
#include "core/books/posting.h"  // AuditResult

#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

namespace jxc {

// The header of a stock document as its audit reads it (by id).
struct StockAuditHeader {
    qint64 id = 0;
    QString number;
    QString date;       // the document date as stored
    QString warehouse;  // the kind's warehouse column (a transfer's source)
    QString handler;    // u_sn
    QString writer;     // a_name
    QString note;
    bool audited = false;
};

// One ledger row of the posting and what it does to the stock.
struct StockPostingRow {
    LedgerRowInput ledger;  // written in the order given
    // The id of the ledger row when the rows routine wrote it itself (one
    // insert over all lines); 0: the audit inserts `ledger`.
    qint64 ledgerId = 0;
    // kc_sl += stockDelta at the row's warehouse; a missing stock row is
    // inserted with kc_sl = stockDelta and kc_cbj = costIfNew.
    double stockDelta = 0;
    double costIfNew = 0;
    // g_kc += goodsDelta (a transfer leaves the goods totals alone).
    double goodsDelta = 0;
    // Production receipts and rework returns: g_cgpl += receiptCounter and
    // g_pjjj re-averaged over every warehouse (the line's cost when no stock
    // is left); with `lastCost` g_scjj takes the line's cost.
    int receiptCounter = 0;
    bool reaverage = false;
    bool lastCost = false;
};

// A stock document kind as the audit sees it.
struct StockAuditKind {
    QString prefix;   // "PD", "DB", "BS", "BY"
    QString header;   // "jxc_kcpd"
    QString lines;    // "jxc_kcpdsp"
    QString status;   // "pd_status"
    QString checker;  // "pd_checker"
    QString chkrq;    // "pd_chkrq"
    QString date;     // "pd_rq"
    QString note;     // "pd_note"
    QString warehouse = QStringLiteral("ck_sn");  // the header column the lock and the refusal read
    QStringList otherWarehouses;                  // further warehouse columns that must exist ("ck_in")
    bool countLock = true;                        // checkKcpdBeforeAudit before posting
    bool handlerRequired = true;                  // a missing handler row is refused
    // checkKcShortage type of the header's warehouse ('' none): asked before
    // the audit when negative stock is allowed (by the audit itself unless the
    // caller says it was answered), refused when it is not; inside the
    // transaction a shortage not accepted is a refusal.
    QString shortageType;
    // The rows to post, from the document's lines read inside the audit's
    // transaction (the book's statements may be used); a non-empty return
    // is a refusal and nothing is written.
    std::function<QString(const StockAuditHeader &, LedgerBook &, std::vector<StockPostingRow> &)> rows;
    // The log line for `rowCount` posted ledger rows.
    std::function<QString(const StockAuditHeader &, int rowCount)> logText;
};

// Audits the pending header `headerId` of `kind` in one transaction.
// `shortageAnswered`: the caller already asked the shortage question (the
// audit on save) and the operator said Yes.
AuditResult auditStockDocument(const StockAuditKind &kind, qint64 headerId, bool shortageAnswered = false);

// --- the stock count ----------------------------------------------------------------
const StockAuditKind &kcpdAuditKind();
// The audit of a stock count: one "pd" row per line in line order, each
// setting the warehouse's stock of its goods to the counted figure. The book
// quantity of each line is the warehouse's stock as it stands inside the
// audit; a line whose stored book quantity differs takes the current one and
// its amount is computed again by the line rule.
AuditResult auditKcpd(qint64 headerId);
// The count's line rule: cost x (counted - book), rounded to the totals'
// decimals when those are rounded.
double kcpdLineAmount(double cost, double counted, double book);

// --- loss and overflow ---------------------------------------------------------------
// The audit of a loss ("bs", stock written off) or an overflow ("by", stock
// found): one ledger row per line in line order at the line's price, the
// loss negative, the overflow positive; kc_sl and g_kc move by the line's
// quantity, a missing stock row is inserted at the line price. No shortage
// test: a loss may take the stock below zero.
const StockAuditKind &bsAuditKind();
const StockAuditKind &byAuditKind();
AuditResult auditBsd(qint64 headerId);
AuditResult auditByd(qint64 headerId);
// The audit of a loss or overflow header by the prefix of its number.
AuditResult auditBsbyByPrefix(const QString &number, qint64 headerId);

// --- the transfer ---------------------------------------------------------------------
const StockAuditKind &kcdbAuditKind();
// The audit of a transfer: two "db" rows per line, first the incoming rows
// of all lines (into ck_in, at the line's price), then the outgoing ones (out
// of ck_out), each set in line order; the stock of both warehouses changed
// or inserted, the goods totals left alone. The out-warehouse's stock is
// tested first (type "DB").
AuditResult auditKcdb(qint64 headerId, bool shortageAnswered = false);

// The audit's pre-check: '' or the refusal when a movement with a document
// number, of any kind and warehouse, dated after `date` (to the end of that
// day) holds a goods of count `djh`.
QString getPdMsg(const QString &djh, const QString &date);

} // namespace jxc
