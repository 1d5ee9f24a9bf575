// Export of a grid to an.xlsx workbook: every row that the view filter lets
// through (fetched or not), in the grid's order, with the visible columns in
// their on-screen order, their captions (and band captions above them), the
// columns' number formats, and the footer row.
#pragma once

#include <QString>

class QWidget;

namespace jxc {

class DataGrid;

inline const QString kGridExportProgressText = QStringLiteral("正在导出数据……");

// Writes the workbook; throws sheet::SheetError (an AppError) when the file
// cannot be written. Reports the rows written as its steps; a cancel throws
// OperationCancelled before the file is written (nothing is left behind).
void exportGridToXlsx(const DataGrid *grid, const QString &path);

// The export button of a window: nothing when the grid has no rows;
// otherwise a save dialog (empty file name, filter "*.xlsx") and, when a file
// is chosen, the export. Returns the file written ('' when none, and when
// the operator cancelled, who is told so).
QString exportGridWithDialog(const DataGrid *grid, QWidget *parent);

} // namespace jxc
