// The column grid of a workbook import window (goods, suppliers, customers):
// the widget half of SheetImport's column map.
#pragma once

#include "masterdata/sheetimport.h"

#include <QList>
#include <QString>
#include <functional>

class QObject;
class QTableWidget;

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

} // namespace jxc::masterdata
