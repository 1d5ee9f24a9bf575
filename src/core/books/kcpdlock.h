// Stock-count locks and the stock shortage check.
//
// A stock count fixes the stock of its goods in its warehouse at its date:
// no document may be audited into the period a count covers, and no audit
// may be cancelled once a later count has been posted. The guards return
// text and show nothing; audits and cancels show it.
#pragma once

#include <QString>

namespace jxc {

inline const QString kGuardOk = QStringLiteral("ok");

// "ok", or the refusal when an unaudited count of the document's warehouse
// dated on or before `date` holds one of its goods, or an audited count of
// that warehouse dated after `date` does; a processing order is tested as
// well in each warehouse its materials are issued from, for those
// materials. A document without warehouse (or of a prefix without tables)
// is tested against all counts.
QString checkKcpdBeforeAudit(const QString &djh, const QString &date);
// The same rule for one goods of the document in one warehouse: a movement
// of `gSn` in `warehouse` dated `date` (a product's scrap, or its removal,
// at the processing order's date).
QString checkKcpdBeforeAuditGoods(const QString &djh, const QString &warehouse, const QString &gSn,
                                  const QString &date);
// "ok", or the refusal when a count was posted after the document's last
// ledger row in a warehouse of the document's rows for one of the goods the
// document moved there; with `onlyWarehouse`, in that warehouse alone (a
// change that moves stock there only).
QString checkKcpdBeforeCancel(const QString &djh, const QString &onlyWarehouse = QString());

// The first goods (smallest code) whose summed line quantity on the document
// exceeds its stock in `ckSn` (no stock row counts as stock 0), worded for
// type `type` (CJ CT XS XT LY LT SC ST DB) as a question when negative stock is
// allowed, else as a refusal; '' when nothing is short or the type has no
// shortage check.
QString checkKcShortage(const QString &djh, const QString &ckSn, const QString &type);
// The same with the wording chosen by the caller.
QString checkKcShortage(const QString &djh, const QString &ckSn, const QString &type, bool negativeAllowed);

} // namespace jxc
