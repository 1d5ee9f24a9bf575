// The audit of production documents: department requisitions ("LY", kind
// "ly"), department returns ("LT", "lt"), production receipts ("SC", "sc")
// and rework returns ("ST", "st").
//
// Each runs the stock audit (core/stockaudit.h) in one transaction: the
// duplicate-number repair, the header re-read by id and status, the count
// lock, the refusal of a missing goods or warehouse (a missing handler only
// leaves the rows' handler name empty), for "LY" and "ST" with negative stock
// off the shortage again, then the ledger rows in line order with the
// department as the rows' partner (ghs_sn, ghs_name), the stock rows and the
// goods totals, and the log line.
//
// Requisitions and department returns leave the average cost alone; a
// receipt re-averages it, counts a receipt (g_cgpl + 1) and sets the latest
// cost g_scjj; a rework return re-averages it and takes the count back.
#pragma once

#include "core/books/posting.h"
#include "core/books/stockaudit.h"

#include <QString>

namespace jxc {

enum class ProductionKind { Requisition, DeptReturn, Receipt, Rework };

// The kind of a document number's prefix ("LY", "LT", "SC", "ST").
std::optional<ProductionKind> productionKindOfNumber(const QString &number);
QString productionPrefix(ProductionKind kind);
const StockAuditKind &productionAuditKind(ProductionKind kind);

// Audits the pending header `headerId`. For requisitions and rework returns
// the shortage of the document's goods in its warehouse is looked at first:
// with negative stock off it is shown and refuses, otherwise it is asked
// (unless `shortageAnswered`: the save that audits at once asked it) and No
// declines.
AuditResult auditProduction(ProductionKind kind, qint64 headerId, bool shortageAnswered = false);
inline AuditResult auditBmly(qint64 headerId, bool shortageAnswered = false)
{
    return auditProduction(ProductionKind::Requisition, headerId, shortageAnswered);
}
inline AuditResult auditBmth(qint64 headerId) { return auditProduction(ProductionKind::DeptReturn, headerId); }
inline AuditResult auditScrk(qint64 headerId) { return auditProduction(ProductionKind::Receipt, headerId); }
inline AuditResult auditSctk(qint64 headerId, bool shortageAnswered = false)
{
    return auditProduction(ProductionKind::Rework, headerId, shortageAnswered);
}

// The audit of a processing order ("JG"): one "jg" row per product line into
// the header's warehouse at the line's unit cost (partner text "生产入库"),
// then one "pl" row per material line out of the material's own warehouse
// (partner text "配料消耗"); both re-average the goods, count a receipt
// (g_cgpl + 1) and set the latest cost g_scjj. A material with no stock row
// in its warehouse gets one, negative. Product lines advance the plans whose
// order number (jg_ddh) equals theirs: processed quantity and material capped
// at the planned figures. No shortage test. One transaction on the stock
// audit: the duplicate-number repair moves both line tables, the header is
// addressed by id, a missing product, material or warehouse refuses.
const StockAuditKind &cpjgAuditKind();
AuditResult auditCpjg(qint64 headerId);

// The audit of a pending production plan ("PL"), one transaction: the
// duplicate-number repair (both line tables move), the header marked audited,
// id2 set on its lines and its progress (jg_scsl, pl_jgzsl) reset to 0. No
// stock effect, no count lock.
AuditResult auditPlan(qint64 headerId);

} // namespace jxc
