// Small pieces for reports laid out in code: a styled text, a list column,
// a list table, a column sum and the page-number footer.
#pragma once

#include "report/reportmodel.h"

namespace jxc::report {

TextObject *addStyledText(ReportBand &band, const QRectF &geometry, const QString &content, double size,
                          bool bold = false, Qt::Alignment align = Qt::AlignLeft | Qt::AlignVCenter);
// A table column; `number` right-aligns it with two decimals.
TableColumn listColumn(const char *field, const char *title, double width, bool number = false);
// The rows of `dataset` as a table at `geometry` in 9-point type, the cells
// wrapping their text.
TableObject *addListTable(ReportBand &band, const QRectF &geometry, const QString &dataset,
                          const QList<TableColumn> &columns);
// "[SUM(dataset."field")]", bold, right-aligned, two decimals with thousands.
TextObject *addSumText(ReportBand &band, const QRectF &geometry, const QString &field, const QString &dataset);
// "第 [Page#] 页 / 共 [TotalPages#] 页" at the right of a page footer.
void addPageNumberFooter(ReportPage &page);

} // namespace jxc::report
