// Grids and small widget helpers of the document windows: a DataGrid built
// from the descriptor's columns, the display formats and visibility rules
// applied by column role, and a few builders of buttons and captions.
#pragma once

#include "docframe/docdescriptor.h"

#include <QString>
#include <QVariantMap>

class QLabel;
class QPushButton;
class QWidget;

namespace jxc {
class DataGrid;
}

namespace jxc::docframe {

// A grid with the columns of `defs` (objectName `name`).
DataGrid *makeGrid(QWidget *parent, const QString &name, const ColumnDefs &defs);
// Formats and visibility by role, from the parameters and the cost right:
// prices and amounts in the amount format (hidden without the cost right),
// quantities in the quantity format, colours when cs_ys is not off, remarks
// when cs_possk is not off, hidden columns hidden.
// `pricesVisible` is the kind's price right (pricesVisible(kind.priceRight));
// a column with a visibleParam is shown only while that parameter is on.
void applyColumnRules(DataGrid *grid, const ColumnDefs &defs, bool pricesVisible);
void applyColumnRules(DataGrid *grid, const ColumnDefs &defs);
// Runs a select on a grid.
void setGridSql(DataGrid *grid, const SqlText &sql);
// The current row as a map of the source's fields (empty when none).
QVariantMap currentRowMap(const DataGrid *grid);
QVariantMap rowMap(const DataGrid *grid, int row);

QPushButton *makeButton(QWidget *parent, const QString &name, const QString &text);
QLabel *makeLabel(QWidget *parent, const QString &text, const QString &name = QString());

} // namespace jxc::docframe
