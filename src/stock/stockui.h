// Small pieces shared by the stock windows: buttons, the warehouse combo,
// the grid from a statement, modal children and the report run.
#pragma once

#include "docframe/docdescriptor.h"

#include <QString>

class QDialog;
class QPushButton;
class QWidget;

namespace jxc {
class CodeComboBox;
class DataGrid;
namespace report {
class Report;
}
}

namespace jxc::stock {

QPushButton *toolButton(QWidget *parent, const char *name, const QString &text);
// Fills a warehouse combo as the stock windows do and selects item 0.
void fillWarehouseCombo(CodeComboBox *combo, bool withAll = true);
// Runs the statement on the grid; an empty statement clears it.
void showRows(DataGrid *grid, const docframe::SqlText &sql);
// A window opened from a stock window: modal through masterdata::runDialog
// (tests script it). Returns the dialog's result.
int runChild(QDialog *dialog);
// Previews a report (docframe's runner, which tests capture).
void previewReport(const report::Report &report, QWidget *parent);
// What the transfer and the loss/overflow windows word alike: the entry
// grid's menu with the print sub-menu, the question of a browser closed with
// picks, and the pending list's menu of audit and delete.
void setStockDocumentMenus(docframe::DocKind &kind);

} // namespace jxc::stock
