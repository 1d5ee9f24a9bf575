// The production receipt ("SC", sc_flag 1) and the rework return ("ST",
// sc_flag -1) as kinds of the document frame. Both live in jxc_scrkd and
// jxc_scrksp; every select of one kind names its sc_flag, so neither sees
// the other's documents. The two windows differ only in data: captions,
// rights, hand-back tags, templates, the goods list of the picker (every
// enabled goods for a receipt; for a rework return only goods that audited
// receipts brought into the document's warehouse) and the barcode entry
// (receipts only).
#pragma once

#include "docframe/docdescriptor.h"

#include <QString>

namespace jxc::production {

// TF_Scrk ("生产入库") and TF_Sctk ("次品返工"), each with its one kind.
const docframe::DocWindowDef &scrkWindow();
const docframe::DocWindowDef &sctkWindow();
const docframe::DocKind &scrkKind();
const docframe::DocKind &sctkKind();

// The header of a saved document (status 0): sc_yfje and sc_sfje hold the
// total, negative for a rework return; ghs_sn stays empty.
void scrkInsertHeader(docframe::EntryHeader &header, bool rework);
// Pending headers of the kind, with or without lines.
docframe::SqlText scrkPendingSql(const docframe::PendingCriteria &criteria, bool rework);
// sc_yfje = sc_sfje = ± the sum of the line costs, the pseudo goods left out.
void scrkRetotal(qint64 headerId, bool rework);
// The picker's goods list: a receipt offers every enabled goods, most
// received first, with the total stock; a rework return only goods that
// audited receipts brought into `warehouse`, with that warehouse's stock.
docframe::SqlText scrkGoodsSql(bool rework, const QString &warehouse, const QString &classCode);
// A new line's unit cost: the goods' moving average, at the price decimals.
double scrkLinePrice(const QVariantMap &goodsRow);

} // namespace jxc::production
