// The stock transfer as a kind of the document frame: two warehouses (out
// and in), no partner and no money block, prices by the transfer setting
// cs_dbdj ("0" and "2" at the unit price, "1" totalled at the sale price;
// "2" prices new lines at the preset purchase price, the others at the cost
// of the out-warehouse at the transfer date), the out-warehouse's goods in
// the browser with its stock answer held for one add action, every scan a
// new line of quantity 1, and the routines behind the hooks (header, pending
// list, query views with the out-warehouse binding and the advanced criteria).
#pragma once

#include "docframe/docdescriptor.h"

#include <QString>

namespace jxc::report {
class Report;
}

namespace jxc::stock {

// The window TF_Kcdb ("库存调拨") as the transfer setting now stands (its
// price columns follow cs_dbdj); each window keeps its own copy.
docframe::DocWindowDef kcdbWindow();

// The pricing mode: "0", "1" or "2" (anything else counts as "0").
QString kcdbPricing();
// A new line's unit price: g_jj with mode "2", else the goods' cost in the
// out-warehouse at the date.
double kcdbUnitPrice(const QVariantMap &goodsRow, const QString &outWarehouse, const QDate &date);
// A line's amount: quantity x sale price with mode "1", else quantity x
// price; rounded to the totals' decimals when those are rounded.
double kcdbLineAmount(double quantity, double price, double salePrice);

inline const QString kKcdbShortText = QStringLiteral("调拨数量不能大于库存数量，重新输入！");
inline const QString kKcdbShortQuestion = QStringLiteral("调拨数量不能大于库存数量，调拨后将产生负库存，继续调拨吗?");
// The stock test of one goods (stock below `atLeast`): refused without
// negative stock, asked with it; `answer` holds the action's answer ('' not
// asked yet, "1" skip, "2" add) when given. True goes on.
bool kcdbStockAllows(double stock, double atLeast, QString *answer);

// The barcode's goods: the first goods by code with that barcode and a stock
// row in the out-warehouse (with stock above 0 without negative stock);
// '' with the message shown, also when its stock question is declined.
QString kcdbScanGoods(const QString &code, const QString &outWarehouse);

// The header of a saved transfer (status 0).
void kcdbInsertHeader(docframe::EntryHeader &header);
// Pending transfers with both warehouse names and the handler, the key
// against number, note, warehouse codes, names and search codes; the
// operator's binding concerns the out-warehouse.
docframe::SqlText kcdbPendingSql(const docframe::PendingCriteria &criteria);
// The lines of a transfer (every operator's) with goods columns, in entry order.
docframe::SqlText kcdbLinesSql(const QString &number);
// The three views: audited transfers of the period, the goods summary with
// its movements, the detail list; binding on the out-warehouse, the advanced
// criteria (out, in, handler) when set.
docframe::SqlText kcdbDocumentSql(const docframe::QueryCriteria &criteria);
docframe::SqlText kcdbSummarySql(const docframe::QueryCriteria &criteria);
docframe::SqlText kcdbSummaryDetailSql(const docframe::QueryCriteria &criteria, const QString &goods);
docframe::SqlText kcdbDetailSql(const docframe::QueryCriteria &criteria);
// The out-warehouse's goods in use (of one class when given) with its stock and cost.
docframe::SqlText kcdbGoodsSql(const QString &outWarehouse, const QString &classCode);

// The variables of an unsaved transfer's print (flag "1").
void kcdbEntryPrintVariables(report::Report &report, const docframe::EntryPrint &entry);

} // namespace jxc::stock
