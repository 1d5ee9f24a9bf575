// Loss and overflow as the two kinds of one document window: the loss
// (BS, jxc_bsd/jxc_bssp) writes stock off, the overflow (BY, jxc_byd/jxc_bysp)
// books found stock in. The routines behind their hooks: the header written
// at save, the pending list of both kinds, the query views (document list,
// goods summary, detail lines) with the advanced criteria, the line price
// (the warehouse's cost) and amount, and the prints laid out in code.
#pragma once

#include "docframe/docdescriptor.h"
#include "report/reportmodel.h"

#include <QString>

namespace jxc::stock {

// The window TF_Bsby ("商品报损/报溢"): kind 0 loss, kind 1 overflow.
const docframe::DocWindowDef &bsbyWindow();
const docframe::DocKind &bsbyKind(bool loss);

// The note that marks a loss or overflow written by a stock count.
inline const QString kCountLossNote = QStringLiteral("盘点库存报损");
inline const QString kCountOverflowNote = QStringLiteral("盘点库存报溢");

// Both kinds' unaudited documents with `kind` (0 loss, 1 overflow) and `id`,
// the number or note containing the key; warehouse binding applies.
docframe::SqlText bsbyPendingSql(const docframe::PendingCriteria &criteria);

// The query views of one kind.
docframe::SqlText bsbyDocumentSql(bool loss, const docframe::QueryCriteria &criteria);
docframe::SqlText bsbyDocumentLinesSql(bool loss, const QString &number);
// The summary: per goods the summed quantity; the count-loss box filters the
// documents by their note for both kinds ("盘点库存报损" / "盘点库存报溢").
docframe::SqlText bsbySummarySql(bool loss, const docframe::QueryCriteria &criteria);
docframe::SqlText bsbyMovementsSql(bool loss, const docframe::QueryCriteria &criteria, const QString &goods);
docframe::SqlText bsbyDetailSql(bool loss, const docframe::QueryCriteria &criteria);

// Layouts in code: the document (when its template is missing) and the four
// list prints.
report::Report bsbyDocumentLayout();
report::Report bsbyPendingLayout();
report::Report bsbyListLayout(bool loss, int view);

} // namespace jxc::stock
