// The purchase return as a kind of the document frame: its descriptor
// (columns, views, texts, the entry tab's captions and locks, the browser's
// options) and the routines behind its hooks: goods offered by their stock
// in the return's warehouse, the stock tests of the browser, the line
// dialog and the save, the header with its negated amounts, the pending
// list and its re-total, the whole-receipt copy at activation, the audit
// dialog's values.
#pragma once

#include "docframe/docdescriptor.h"
#include "trade/auditcheck.h"

#include <QString>

namespace jxc::trade {

// The window TF_Cgth ("采购退货") with its one kind.
const docframe::DocWindowDef &cgthWindow();
const docframe::DocKind &cgthKind();

// --- the routines behind the hooks -------------------------------------------------------------
// The header of a saved return (status 0, settlement 1): value and refund
// stored multiplied by −1.
void cgthInsertHeader(docframe::EntryHeader &header);
docframe::SqlText cgthPendingSql(const docframe::PendingCriteria &criteria);
// Value from the lines; the refund follows unless cs_cgje is on.
void cgthRetotal(qint64 headerId);
// Goods by their stock in the return's warehouse (cs_kc: with negative
// stock allowed every goods in use, else only those with stock there; cs_ct:
// only goods of the supplier's audited receipts).
docframe::SqlText cgthGoodsSql(const docframe::GoodsListContext &context);
docframe::SqlText cgthHistorySql(const QString &goods, const QString &supplier);
// The browser's stock test of one goods item of an add action (the goods'
// total stock below 1: refused, or asked once per action).
bool cgthPickFilter(const QVariantMap &goodsRow, const QString &warehouse, QString &answer);
// The whole-receipt return: the receipt in gZdthDjh copied into the
// operator's unsaved return.
void cgthActivation(docframe::EntryState &state);

// --- the audit dialog TF_Cgth_Check ---------------------------------------------------------
// The pending return `headerId` as the dialog shows it (amounts positive).
AuditCheckValues readCgthCheck(qint64 headerId);
// "审核通过(F5)": audited with the dialog's refund (positive, stored negated)
// and note (first 100 characters, made SQL-safe).
AuditResult saveCgthChecked(qint64 headerId, double refund, const QString &note);

} // namespace jxc::trade
