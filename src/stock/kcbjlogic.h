// The logic of the reminder window TF_Kcbj ("今日事件提醒"): the stock alarm
// list, the receivables list, the customer picker's list and the print of
// the alarm list.
#pragma once

#include "docframe/docdescriptor.h"
#include "report/reportdataset.h"
#include "report/reportmodel.h"

#include <QString>

namespace jxc::stock {

using docframe::SqlText;

// Stock alarm: for "-1" (all warehouses) the goods in use, the pseudo goods
// aside, whose g_kc is below g_zdkc (kc = g_kc, ordered by it); for one
// warehouse every goods with a stock row there (kc = kc_sl, ordered by it).
// `key` matches the goods code, name or search code. Fields g_sn, g_name,
// dw_name, gg_name, color_name, g_zdkc, kc.
SqlText stockAlarmSql(const QString &ckSn, const QString &key);

// Receivables: per customer that is not forbidden, its latest partner-ledger
// row (the latest k_rq, then the largest id) when its balance k_ljje is not
// zero; with `khSn` only that customer. Every ledger column plus kh_name,
// kh_tele, kh_address; ordered by customer, date, id.
SqlText receivablesSql(const QString &khSn = QString());
// The same for the customers whose name, search code or code contains `name`
// (a name typed without a pick).
SqlText receivablesByNameSql(const QString &name);
// The customer picker: customers not forbidden with their type name (ktname),
// filtered by `text` over name, search code and code when given.
SqlText customerPickerSql(const QString &text = QString());

// The count label of a list: "<n> 条".
QString countLabel(int rows);

// The alarm print: report/sjtxkc.fr3 when it can be read, else the
// window's own layout (reminderLayout); the rows as dataset "sjtxkc" and
// the variable ckName.
report::Report reminderReport(const report::ReportDataset &rows, const QString &warehouseName);
} // namespace jxc::stock
