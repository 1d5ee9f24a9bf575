// The department requisition as a kind of the document frame: its columns,
// query views, the header it saves, the pending list and its re-total, the
// line price (the cost at the line's warehouse and date) and the audit and
// cancel of the core; and the query of the comprehensive tab.
#pragma once

#include "docframe/docdescriptor.h"
#include "production/queryviews.h"

namespace jxc::docframe {
class DocEntry;
class DocWindow;
}

#include <QDate>
#include <QString>

namespace jxc::production {

// The window TF_Bmly ("部门领用") with its one kind.
const docframe::DocWindowDef &bmlyWindow();
const docframe::DocKind &bmlyKind();
// The query tab's SQL over the requisition tables: requisitions (flag 1,
// ledger rows "ly") or department returns (flag -1, "lt").
ProductionQuerySql bmlyQuerySql(int flag);

// The header of a saved requisition (status 0, flag 1) with the editable total.
// The requisition (flag 1) and the department return (flag -1) share
// jxc_bmlyd: the pending header stored with its flag (the return's total
// negated), the pending list of that flag, the re-total from the lines.
void requisitionInsertHeader(docframe::EntryHeader &header, int flag);
docframe::SqlText requisitionPendingSql(const docframe::PendingCriteria &criteria, int flag);
void requisitionRetotal(qint64 headerId, int flag);

void bmlyInsertHeader(docframe::EntryHeader &header);
docframe::SqlText bmlyPendingSql(const docframe::PendingCriteria &criteria);
// ly_zje from the lines ("0" without lines).
void bmlyRetotal(qint64 headerId);
// A line's price: the cost of the goods in the warehouse at the date.
double bmlyLinePrice(const QString &goods, const QString &warehouse, const QDate &date);

// The browser's goods: those with a stock row in the warehouse (above zero
// while negative stock is off), most purchased first.
docframe::SqlText bmlyGoodsSql(const QString &warehouse, const QString &classCode);
// Whether `stock` covers `atLeast`; else the refusal (negative stock off)
// or the question. `answer` keeps one answer for a batch of picks: '' not
// asked, "1" refused or declined, "2" agreed.
bool bmlyStockAllows(double stock, double atLeast, QString *answer);

// The barcode scan: the goods whose code or barcode `code` is, when the
// warehouse holds the operator's quantity of it on the unsaved document plus
// one (or the operator agrees to go below zero); '' after the refusal shown.
QString bmlyScanGoods(const QString &code, const docframe::LineContext &context);

// The kit issue: the operator's unsaved lines give way to one line per
// material of `kit` (its bill quantity × `kits` rounded to the quantity
// decimals, at the material's average cost g_pjjj), under the number
// claimed as every other road claims it; one transaction. Returns the note
// the document takes.
QString bmlyIssueKit(docframe::DocEntry &entry, const QDate &date, const QString &kit, const QString &kitName,
                     double kits);
// "材料套料领用(F3)": the kit picker, the stock question, the issue.
void bmlyRunKitIssue(docframe::DocWindow &window);

// The comprehensive tab: audited requisition lines of the period with their
// returned and written-off quantities; `key` against number, note, goods
// code, search code or name; `department` '' or "-1" for all.
docframe::SqlText bmlyComprehensiveSql(const QDate &from, const QDate &to, const QString &key,
                                       const QString &department);
// The template of a document previewed from the comprehensive tab: the
// requisition's or the department return's by the number's prefix, with or
// without costs by the operator's cost right.
QString bmlyComprehensiveTemplate(const QString &number);

} // namespace jxc::production
