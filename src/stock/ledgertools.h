// The ledger tools without widgets: the stock check list (TF_kccx_Hd), the
// ledger recalculation (TF_Kccx_Js), the stock sync (TF_Kccx_Tb) and the
// outbound cost-price sync (TF_Jxctj_Tb).
//
// Each changing tool runs in one transaction: a failure leaves the books as
// they were. Every walk of the running values is the ledger engine's
// (LedgerBook), so a tool run on correct books changes nothing.
#pragma once

#include "docframe/docdescriptor.h"

#include <QList>
#include <QString>
#include <functional>

namespace jxc::stock {

using docframe::SqlText;

// The progress the changing tools report; each counts its steps and can be
// cancelled, its transaction rolling back whole.
inline const QString kRecalcProgressText = QStringLiteral("正在重新计算……");
inline const QString kStockSyncProgressText = QStringLiteral("正在同步库存……");
inline const QString kOutboundCostProgressText = QStringLiteral("正在同步出库成本价……");

// --- stock check ------------------------------------------------------------------
// Replaces the operator's work rows of jxc_jxchz (hz_kc) with the last ledger
// row (by date, then id) of every goods and warehouse (of `ckSn` unless it is
// '' or "-1") and returns the list of pairs whose kc_sl differs from that
// row's gl_kc after rounding to the quantity decimals: g_sn, g_name, g_jm,
// dw_name, g_pjjj, kc_sl, ck_sn, ck_name, gg_name, color_name, gl_kc,
// gl_kczje; ordered by g_sn. `key` matches the goods code, name, search code,
// spec, colour or the warehouse name.
SqlText buildCheckList(const QString &ckSn, const QString &key);

// One row of the check list as the sync uses it.
struct CheckRow {
    QString gSn;
    QString ckSn;
    double kcSl = 0;
    double glKc = 0;
};
QList<CheckRow> checkRows(const SqlText &list);

// --- recalculation ----------------------------------------------------------------
// "重新计算": in one transaction, from `fromDate` on and in warehouse `ckSn`
// ('' or "-1": all):
// 1. the designed clean-up of opening rows carried by older versions
//    (ghs_name '期初结转' or '库存同步' with kind "qc"; the sync's and the
//    settlement's rows are named otherwise and stay);
// 2. duplicate stock rows of a goods and warehouse: the one with the lowest
//    id stays;
// 3. the running values of every goods and warehouse from its last row
//    before the date (LedgerBook::recalcFrom), and kc_cbj;
// 4. g_pjjj of the goods stocked there: the stock-weighted average, left
//    alone when the stock sums to zero;
// 5. g_kc of every goods: the sum of its kc_sl;
// 6. kc_xssl of every stock row with sales rows in the ledger: their net
//    quantity (sales less customer returns). A pair carried over by a data
//    settlement keeps its kc_xssl: its earlier sales are no longer in the
//    ledger.
// Values that agree after rounding to their decimals are not rewritten.
// Reports the ledger rows walked as its steps. `stepDone`, when given, is
// called with a short name after each of its parts (the count of rows, the
// clean-ups, the walk, the goods averages, the goods totals, the sold
// quantities, the kept totals, the commit): a trace of where its time goes.
void recalculateLedger(const QString &fromDate, const QString &ckSn,
                       const std::function<void(const char *step)> &stepDone = {});

// --- stock sync -------------------------------------------------------------------
enum class SyncDirection {
    LedgerToStock,  // "用结存数量替换当前库存数量": kc_sl := gl_kc, then g_kc
    StockToLedger,  // "用当前库存数量替换结存数量": an opening row of the difference
};
// Settles the listed mismatches in one transaction. The opening rows are
// dated `today`, priced at getCbjAtDate and walked by the ledger engine.
void syncStock(SyncDirection direction, const QList<CheckRow> &rows, const QString &today);

// --- outbound cost-price sync -----------------------------------------------------------
// Re-prices, from `fromDate` on and in warehouse `ckSn` ('' or "-1": all), the
// ledger rows of kinds "bs" "by" "pl" "wp" "wt" "hh" "xt" "lt" "xs" "ly"
// "dh" "jh" at the ledger's cost price at each row's date (as
// getGoodslistCbjAtDate gives it) and carries it into the document lines:
// losses, overflows and material issues take it as price and amount, sales
// and customer returns as cost, cost total and profit; the requisition
// header is re-totalled. Kinds without a line table here ("dh" "hh" "jh"
// "wp" "wt") are re-priced in the ledger only. Rows already at the cost are
// left alone.
// A goods and warehouse without a row before `fromDate` starts its walk at
// the price its first row is booked at, so when that row is one re-priced
// here its cost at its date comes from the rows its own price feeds: it is
// booked at the price the walk then gives back at that date (the fixed
// point; its booked price when that holds already). Every goods and
// warehouse with a row re-priced is walked again from `fromDate` (kc_cbj
// following), and the goods average of the goods walked is taken again as
// the recalculation takes it. So a recalculation, or the sync run again,
// changes nothing. One transaction. Returns the number of ledger rows
// re-priced. Reports the goods and warehouses re-priced as its steps.
int syncOutboundCost(const QString &fromDate, const QString &ckSn);

} // namespace jxc::stock
