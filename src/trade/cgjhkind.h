// The purchase receipt as a kind of the document frame: its descriptor
// (columns, views, templates, texts) and the routines behind its hooks: the
// header written at save, the pending list and its re-total, the goods the
// supplier delivered, the purchase history of a goods item, the variables
// of an unsaved receipt's print, and the audit dialog's values.
#pragma once

#include "docframe/docdescriptor.h"
#include "trade/auditcheck.h"

#include <QString>

namespace jxc::trade {

// The window TF_Cgjh ("采购入库") with its one kind.
const docframe::DocWindowDef &cgjhWindow();
const docframe::DocKind &cgjhKind();

// --- the routines behind the hooks -------------------------------------------------------------
// The header of a saved receipt (status 0) and the payment difference:
// with settlement 0 and paid ≠ payable the lines are made to agree with the
// amount paid (cs_xsjgts "1": a line of the pseudo goods; "0": spread).
void cgjhInsertHeader(docframe::EntryHeader &header);
docframe::SqlText cgjhPendingSql(const docframe::PendingCriteria &criteria);
// Payable from the goods lines; paid from all lines unless the receipt puts
// the rest on the supplier's account while cs_cgje is on.
void cgjhRetotal(qint64 headerId);
docframe::SqlText cgjhGoodsSql(bool supplierOnly, const QString &supplier, const QString &classCode);
docframe::SqlText cgjhHistorySql(const QString &goods, const QString &supplier);

// --- the audit dialog TF_Cgjh_Check ---------------------------------------------------------
// The pending receipt `headerId` as the dialog shows it.
AuditCheckValues readCgjhCheck(qint64 headerId);
// "审核通过(F5)": the receipt audited with the dialog's paid amount,
// settlement and note (first 100 characters, made SQL-safe).
AuditResult saveCheckedValue(qint64 headerId, double paid, int settlement, const QString &note);

} // namespace jxc::trade
