// The production plan as a kind of the document frame: product lines
// (jxc_planlb) with their material lines (jxc_planpl) under one number, an
// order number and a delivery date on the header, no warehouse, a pending
// list by line, and the plan's audit of the core.
#pragma once

#include "docframe/docdescriptor.h"

#include <QString>

namespace jxc::production {

// The window TF_Plan ("计划制定") with its one kind.
const docframe::DocWindowDef &planWindow();
const docframe::DocKind &planKind();

void planInsertHeader(docframe::EntryHeader &header);
docframe::SqlText planPendingSql(const docframe::PendingCriteria &criteria);
// The refusal of a plan's order number already held by a plan ('' free).
QString planOrderNumberRefusal(const QString &orderNumber);

// The rebuild after a product line of a plan was written: its total at the
// unit cost of the pick, and its material lines.
void planLineWritten(qint64 lineId);

} // namespace jxc::production
