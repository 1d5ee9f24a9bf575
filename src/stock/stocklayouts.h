// The print layouts of the stock query and the reminders, laid out in code.
// report/kccx.fr3 and report/sjtxkc.fr3 ship these layouts; the reminders
// print their own when sjtxkc.fr3 is missing.
#pragma once

#include "report/reportmodel.h"

namespace jxc::stock {

// "库存报警商品", "当前仓库：[ckName]", "打印日期：", the columns 商品编号,
// 商品名称, 单位, 规格型号, 颜色, 当前库存, 库存下限 over the dataset "sjtxkc",
// and the page number.
report::Report reminderLayout();
// "当前库存查询" over the dataset "kccx" with "当前仓库：[ckName]": code, name,
// class, unit, spec, stock, average cost, stock value, sale value, with the
// totals.
report::Report stockQueryLayout();

} // namespace jxc::stock
