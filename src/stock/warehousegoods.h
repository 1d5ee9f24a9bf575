// The goods of a warehouse as the transfer's and the count's browsers list
// them: goods in use with a stock row there (the pseudo goods left out),
// optionally of one class, by number.
#pragma once

#include "docframe/docdescriptor.h"

#include <QString>

namespace jxc::stock {

// `columns` is the select list over the goods (a) and the stock row (b).
docframe::SqlText warehouseGoodsSql(const QString &columns, const QString &warehouse, const QString &classCode);

// A goods in a warehouse as a new loss, overflow or count line takes it:
// the stock on hand (0 without a stock row) and the cost, the warehouse's
// moving-average cost (kc_cbj), or where the goods has no stock row there,
// or one without a cost, the goods' average cost (g_pjjj), as a
// requisition line's cost falls back to it. The line is valued at that
// cost, and as the first row of its goods there its ledger row starts the
// walk at it.
struct WarehouseStock {
    double quantity = 0;
    double cost = 0;
};
WarehouseStock warehouseStock(const QString &goods, const QString &warehouse);

} // namespace jxc::stock
