// Grids and small widget helpers of the document windows: a DataGrid built
// from the descriptor's columns, the display formats and visibility rules
// applied by column role, and a few builders of buttons and captions.
#pragma once

#include "docframe/docdescriptor.h"

#include <QString>
#include <functional>
#include <QVariantMap>

class QLabel;
class QLineEdit;
class QObject;
class QPushButton;
class QWidget;

namespace jxc {
class DataGrid;
}

namespace jxc::docframe {

// Enter in a browser's search box: one row found is the row meant and is
// picked at once (`pick`); otherwise the rows take the keys, the first one
// current, for Down and Enter.
void takeSearchResult(DataGrid *grid, const std::function<void()> &pick);
// A browser's goods list: Tab and Shift+Tab go on to the next or the
// previous control, as in a form, instead of walking the list's cells and
// rows (which moves the row that would be picked).
void tabLeavesList(DataGrid *list);
// After a pick in a browser: the keys back in its search box with the text
// selected, so the next code typed replaces it.
void backToSearch(QLineEdit *search);

// A grid with the columns of `defs` (objectName `name`).
DataGrid *makeGrid(QWidget *parent, const QString &name, const ColumnDefs &defs);
// Formats and visibility by role, from the parameters and the cost right:
// prices and amounts in the amount format (hidden without the cost right;
// amounts, and money columns with a sum, keep room for eight-digit amounts),
// quantities in the quantity format, colours when cs_ys is not off, remarks
// when cs_possk is not off, hidden columns hidden.
// `pricesVisible` is the kind's price right (pricesVisible(kind.priceRight));
// a column with a visibleParam is shown only while that parameter is on.
void applyColumnRules(DataGrid *grid, const ColumnDefs &defs, bool pricesVisible);
void applyColumnRules(DataGrid *grid, const ColumnDefs &defs);
// The width `grid` needs to show its visible columns whole: each at its
// designed width in `defs` or, when wider, its least width (caption, the
// widest key text loaded, the footer); remarks at their least width.
int columnsWidth(const DataGrid *grid, const ColumnDefs &defs);
// The width `pane` needs around `grid` (a grid in `pane`'s layout, with
// room for its vertical scroll bar) to give its columns `columns` pixels.
int paneWidthFor(const QWidget *pane, const DataGrid *grid, int columns);
// Calls `fit` once control is back in the event loop after the columns of
// `grid` changed width (new rows, formats, footer figures), once for a burst.
void whenColumnsResized(DataGrid *grid, QObject *owner, std::function<void()> fit);
// Runs a select on a grid.
void setGridSql(DataGrid *grid, const SqlText &sql);
// The current row as a map of the source's fields (empty when none).
QVariantMap currentRowMap(const DataGrid *grid);
QVariantMap rowMap(const DataGrid *grid, int row);

QPushButton *makeButton(QWidget *parent, const QString &name, const QString &text);
QLabel *makeLabel(QWidget *parent, const QString &text, const QString &name = QString());

} // namespace jxc::docframe
