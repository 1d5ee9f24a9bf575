// The logic of the stock query TF_Kccx and of the windows beside it: the
// warehouse lists of the stock windows, the current-stock and historical
// statements, the rights the query applies, the hand-over to the ledger
// detail and the average-cost edit TF_Kccx_Jj.
#pragma once

#include "core/base/lookups.h"
#include "docframe/docdescriptor.h"

#include <QString>

namespace jxc::stock {

using docframe::SqlText;

// The warehouse list of the stock query and tool windows: every warehouse
// (ordered by id) after "所有仓库" (code "-1") unless the operator is bound
// to warehouses; then only the warehouses whose ck_asn holds the operator's
// code, without the "all" item. `withAll` false leaves the "all" item out
// in every case (the historical tab).
ComboItems stockWarehouseItems(bool withAll = true);
// A combo's code as a statement uses it: '' for "-1" (all warehouses).
QString warehouseFilter(const QString &code);

// What the current-stock query filters by.
struct StockCriteria {
    QString ckSn;        // '' or "-1": all warehouses
    QString classSn;     // gc_sn prefix; '' for every class
    QString key;         // typed key (code, search code, name, spec, barcode, colour)
    bool hideZero = false;     // "不显示库存为零的商品"
    bool showDisabled = false; // "显示禁用商品"
};

// Every goods column, gc_name and kcsl, xssl, cbjj, kczje, xszje of the goods
// with a stock row (in the warehouse when one is chosen), the pseudo goods
// never, ordered by g_sn. Over all warehouses cbjj is the absolute
// stock-weighted average (g_pjjj at zero stock); in one warehouse the rounded
// kc_cbj.
SqlText currentStockSql(const StockCriteria &criteria);

// The historical stock of warehouse `ckSn` at the end of `date`: replaces the
// operator's work rows of jxc_jxchz with the last ledger row (by date, then
// id) of each goods at or before the day's end, in one transaction, and
// returns the statement over them. Nothing is written (and an empty
// statement returned) without a warehouse.
SqlText prepareHistoricalStock(const QString &ckSn, const QString &date, const QString &classSn, const QString &key);

// The rights and parameters the query applies.
struct KccxRights {
    bool detail = false;       // tjgl 1: "查看明细"
    bool averageCost = false;  // kcgl 13: "修改均价"
    bool check = false;        // role "100001": "库存核对"
    bool print = false;        // both price rights
    bool costColumns = false;  // gShowCostPrice
    bool saleColumns = false;  // gShowSalePrice
    bool colour = false;       // cs_ys
    bool shelf = false;        // cs_huojia
    static KccxRights current();
};

// "查看明细": hands the goods code to the ledger detail (gJxcmxGsn), opens
// TF_Jxcmx through the shell and clears gJxcmxGsn afterwards. False when the
// window could not be shown (the shell's notice was shown then).
bool openLedgerDetail(const QString &gSn);

// The average-cost edit. A negative cost is refused with
// "商品均价不能为负数！" (false). One transaction:
// - a warehouse: its kc_cbj; the goods' latest ledger row there (latest by date, then id)
//   gets gl_pjjj and gl_kczje; g_pjjj and g_cbj take the stock-weighted
//   average of every warehouse unless that is 0;
// - "-1" (all warehouses): kc_cbj of every stock row, g_pjjj and g_cbj, and
//   the latest ledger row of every warehouse.
inline const QString kNegativeAverageText = QStringLiteral("商品均价不能为负数！");
bool setAverageCost(const QString &gSn, const QString &ckSn, double cost);

} // namespace jxc::stock
