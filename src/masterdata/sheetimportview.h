// The column grid of a workbook import window (goods, suppliers, customers):
// the widget half of SheetImport's column map.
#pragma once

#include "masterdata/sheetimport.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QObject;
class QTableWidget;
class QWidget;

namespace jxc::masterdata {

// Fills the column grid of an import window (columns: tick, icon, the sheet
// column's header, a field picker named comField<row>) from the sheet's
// `columns`, each picker offering none and `fields`. Picking calls
// setField(row, fieldId) (the picker's slot lives with `context`); each
// row's field is then shown by showField(row).
void fillImportColumns(QTableWidget *table, const QList<SheetImport::Column> &columns,
                       const QList<SheetImport::Field> &fields, QObject *context,
                       const std::function<void(int, const QString &)> &setField,
                       const std::function<void(int)> &showField);

// A grid of an import window named `name` with `captions`: no row header,
// one row selected at a time, not editable, the tick and icon columns (0
// and 1) fixed at `tickWidth`, the last column stretched.
QTableWidget *importTable(QWidget *parent, const char *name, const QStringList &captions, int tickWidth);

// The ticks of an import window's two grids, ignored while `*filling` (the
// window fills them): ticking a sheet column of `columns` calls
// tickColumn(row, on) and showField(row), and a ticked column's field picker
// takes the focus; ticking a staged row of `rows` calls tickRow(row, on).
void connectImportTicks(QTableWidget *columns, QTableWidget *rows, QObject *context, const bool *filling,
                        const std::function<void(int, bool)> &tickColumn, const std::function<void(int)> &showField,
                        const std::function<void(int, bool)> &tickRow);

} // namespace jxc::masterdata
