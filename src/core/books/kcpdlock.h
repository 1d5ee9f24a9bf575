// Stock-count locks and the stock shortage check.
//
// A stock count fixes the stock of its goods in its warehouse at its date:
// no document may be audited into the period a count covers, and no audit
// may be cancelled once a later count has been posted. The guards return
// text and show nothing; audits and cancels show it.
#pragma once

#include <QString>
#include <QVariantList>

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

// A guard's read as one column of a caller's select (a scalar subquery with
// its binds in order), so that a header and its guards come by one read.
struct GuardColumn {
    QString sql;         // '' when the guard reads nothing
    QVariantList binds;
};
// checkKcpdBeforeAudit(djh, date) as columns of a caller's read: the
// document's warehouse and the two probes of its counts, `columns` with
// `columnBinds`, read from `from` with `fromBinds` (a derived table named w);
// for a processing order a fourth column, the lock of the other warehouses
// its materials are issued from (NULL: none; 1: an unaudited count, 2: a
// later count, of the first such warehouse by code that has either); no
// columns for a number of no such kind.
struct KcpdAuditColumns {
    QString columns;
    QVariantList columnBinds;
    QString from;
    QVariantList fromBinds;
    int count = 0;  // the number of columns
};
KcpdAuditColumns kcpdAuditColumns(const QString &djh, const QString &date);
// The refusal (or "ok") those columns give; a document without a warehouse
// is locked by the counts of every warehouse (read then). `otherWarehouses`:
// the fourth column's value (0 for NULL or none).
QString kcpdAuditRefusal(const QString &djh, const QString &date, bool warehouseFound, bool unauditedCount,
                         bool laterCount, int otherWarehouses = 0);

// checkKcpdBeforeCancel(djh) as a column: the later count's number, NULL or
// '' when there is none; kcpdCancelRefusal() words its value.
GuardColumn kcpdCancelColumn(const QString &djh);
QString kcpdCancelRefusal(const QString &djh, const QString &count);

// The first goods (smallest code) whose summed line quantity on the document
// exceeds its stock in `ckSn` (no stock row counts as stock 0), worded for
// type `type` (CJ CT XS XT LY LT SC ST DB) as a question when negative stock is
// allowed, else as a refusal; '' when nothing is short or the type has no
// shortage check.
QString checkKcShortage(const QString &djh, const QString &ckSn, const QString &type);
// The same with the wording chosen by the caller.
QString checkKcShortage(const QString &djh, const QString &ckSn, const QString &type, bool negativeAllowed);
// checkKcShortage() as a column: the short goods, NULL when none; the
// warehouse is the SQL expression `warehouseSql` (a column of the caller's
// row). No column for a type without a shortage check.
GuardColumn kcShortageColumn(const QString &djh, const QString &warehouseSql, const QVariantList &warehouseBinds,
                             const QString &type);
// The wording of a short goods ('' for none).
QString kcShortageText(const QString &type, const QString &goods, bool negativeAllowed);

} // namespace jxc
