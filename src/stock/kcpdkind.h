// The stock count as a kind of the document frame: the routines behind its
// hooks (the header written at save, the pending list and its re-total, the
// query views, the warehouse's goods for the browser, the refusal of a goods
// picked twice, the variables of an unsaved count's print).
#pragma once

#include "docframe/docdescriptor.h"

#include <QString>

namespace jxc::report {
class Report;
}

namespace jxc::stock {

// The window TF_Kcpd ("库存盘点") with its one kind.
const docframe::DocWindowDef &kcpdWindow();
const docframe::DocKind &kcpdKind();

// The header of a saved count (status 0), its totals the sums of the lines
// under its number.
void kcpdInsertHeader(docframe::EntryHeader &header);
// Pending counts with their difference and warehouse name, the number
// containing the key; the operator's warehouse binding applies.
docframe::SqlText kcpdPendingSql(const docframe::PendingCriteria &criteria);
// The totals of a pending count after a change of its lines.
void kcpdRetotal(qint64 headerId);
// The lines of a count with goods columns and the difference "cysl", newest first.
docframe::SqlText kcpdLinesSql(const QString &number);
// The query's document view: audited counts of the period whose number
// contains the key (partnerText holds the key).
docframe::SqlText kcpdDocumentSql(const docframe::QueryCriteria &criteria);
// The query's detail view: lines of audited counts of the period whose goods
// code, search code or name contains the key.
docframe::SqlText kcpdDetailSql(const docframe::QueryCriteria &criteria);
// Goods in use with a stock row in the warehouse, with its kc_sl and kc_cbj
// (of one class when given), by goods code.
docframe::SqlText kcpdGoodsSql(const QString &warehouse, const QString &classCode);

inline const QString kKcpdDuplicateText =
    QStringLiteral("该商品已添加，不能重复添加，\r\n\r\n可以修改已添加商品的数量！");
// True when the goods is already a line of count `number` (any operator's).
bool kcpdHasGoods(const QString &number, const QString &goods);

// The variables of the count's print: flag "1" (the unsaved count) the
// date, note and warehouse as the entry tab shows them.
void kcpdEntryPrintVariables(report::Report &report, const docframe::EntryPrint &entry);

} // namespace jxc::stock
