// The processing order as a kind of the document frame: product lines
// (jxc_scjgdlb) with their material lines (jxc_scjgdpl) under one number,
// the header it saves, the pending list, the bill-of-materials explosion of
// a product line, and the audit and cancel of the core.
#pragma once

#include "docframe/docdescriptor.h"

#include <QString>
#include <functional>

namespace jxc::docframe {
struct LineTarget;
}

namespace jxc::production {

// The window TF_Cpjg ("产品加工") with its one kind.
const docframe::DocWindowDef &cpjgWindow();
const docframe::DocKind &cpjgKind();

void cpjgInsertHeader(docframe::EntryHeader &header);
docframe::SqlText cpjgPendingSql(const docframe::PendingCriteria &criteria);

// What the processing order and the plan share: the jg_ columns of their
// tables, the department as partner, the product picker over goods with a
// bill of materials (its grid beside), the unit cost from the bill.
docframe::DocKind productKindBase();

// The products a picker offers: goods in use with a bill of materials, in
// the chosen class, without the taken goods of the context, in `order`.
docframe::SqlText productListSql(const docframe::GoodsListContext &context, const QString &order);
// The operator's material lines of `number` in the kind's second line table
// with the material's name and unit and the warehouse's name.
docframe::SqlText materialLinesSql(const docframe::DocKind &kind, const QString &number);

// The components of a product for `quantity` (the line dialog's grid): each
// with its demand, its stock in its own warehouse and `short` 1 when that
// falls short of the demand or there is no stock row.
docframe::SqlText componentDemandSql(const QVariantMap &goods, double quantity);

// The material cost of one unit of `product`: its bill of materials at the
// components' average costs.
double bomUnitCost(const QString &product);

// Rewrites the material lines of `product` under `number` in `table`
// (jxc_scjgdpl, jxc_planpl or jxc_scjgdpltmp) from its bill of materials:
// one row per bill row in bill order, at the component's current average
// cost, for `quantity` products (the issued quantity rounded to the
// quantity decimals, the cost the bill's), written under `writer`. With
// `ownOnly` only the writer's rows are replaced (unsaved and scratch rows);
// a pending document's rows of the product are replaced whoever wrote them.
void setScjgdpl(const QString &table, const QString &number, const QString &product, double quantity,
                const QString &writer, bool ownOnly);

// Rounds the issued material quantities (pl_zsl) written by `writer` under
// `number` in `table` (of `product` only, when given) to the quantity
// decimals, and their costs (pl_cb, pl_zcb) to six decimals: the stock and
// the ledger then hold the same figures.
void roundMaterialQuantities(const QString &table, const QString &number, const QString &writer,
                             const QString &product = QString());

// A processing order holds a product once (its materials are kept per
// product): true when the product of a new line of the line dialog is
// already among the operator's picks or on the target order.
bool cpjgProductTaken(const docframe::LineTarget &target);
inline const QString kCpjgProductTakenText = QStringLiteral("该商品已加入，不能重复加入！");

// The stock test of `quantity` of `product` against its components, each in
// its own warehouse: a component (existing as goods) without a stock row
// there is refused with its code; one whose stock falls short of its demand
// (beyond 0.000005) is asked about, whatever the negative-stock setting.
// The first such component in bill order is named. True to go on.
QString cpjgMissingComponent(const QString &product);
QString cpjgShortComponent(const QString &product, double quantity);
bool cpjgStockAllows(const QString &product, double quantity);

// What a written product line of a processing order or a plan hands on:
// `retotal` rewrites the line's total from its quantity, then the materials
// of its product are re-derived under its document in `materials`
// (setScjgdpl): the writer's own rows only while no pending document of
// `header` holds the number. Nothing when the line of `lines` is gone.
void productLineWritten(const QString &lines, const QString &header, const QString &materials, qint64 lineId,
                        const std::function<void(double quantity)> &retotal);

// The rebuild after a product line of a processing order was written.
void cpjgLineWritten(qint64 lineId);

} // namespace jxc::production
