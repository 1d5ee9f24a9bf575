// Reading spreadsheet files chosen by the operator for imports: the first
// sheet of an.xls (BIFF, through FreeXL) or.xlsx (Office Open XML, through
// libzip and QXmlStreamReader) workbook as a header row and data rows of text.
//
// Every cell comes back as trimmed text at its own column position: an empty
// or missing cell is an empty text at that position, numbers are number text
// (jxc::numberText: whole numbers without ".0" or exponent, so codes and
// barcodes typed as numbers keep their digits), dates "yyyy-MM-dd" (with
// " hh:mm:ss" when they carry a time), yes/no cells "True"/"False" in.xlsx
// ("1"/"0" in.xls, where FreeXL reports them as integers). A formula cell
// gives the result stored with it in.xlsx; FreeXL reads no formula results
// from.xls, so such cells are empty there.
// The format is recognised by the file's content, not its extension.
#pragma once

#include "core/db/db.h"  // AppError

#include <QList>
#include <QString>
#include <QStringList>

namespace jxc::sheet {

// A file that cannot be read as a workbook; text() is the operator's message.
class SheetError : public AppError {
public:
    using AppError::AppError;
};

struct SheetTable {
    QStringList header;       // the first row that holds any text
    QList<QStringList> rows;  // the rows below it; empty rows inside the data stay
    int columnCount = 0;      // header and every row have exactly this many texts
    int headerRow = 1;        // the sheet's 1-based row number of the header

    // The sheet's 1-based row number of a data row, for messages.
    int sheetRowNumber(int row) const { return headerRow + 1 + row; }

    // The text at (row, column) of the data rows; '' outside the table.
    QString cell(int row, int column) const;
    // The position of a header text (exact match after trimming); -1 when absent.
    int columnOf(const QString &headerText) const;
};

// Reads the first sheet (the first in the workbook's tab order). Leading rows
// without any text are skipped and trailing ones dropped; column positions
// count from column A. Throws SheetError for a missing, foreign or damaged file.
SheetTable readFirstSheet(const QString &path);

namespace detail {
// The cells of one sheet as sparse (row, column, text) before padding.
struct RawCell {
    int row;
    int column;
    QString text;
};
QList<RawCell> readXlsxCells(const QString &path);
QList<RawCell> readXlsCells(const QString &path);
// 0-based column of a cell reference such as "C7" (2); -1 when malformed.
int columnOfReference(const QString &reference);
// 1-based row of a cell reference ("C7" -> 7); -1 when malformed.
int rowOfReference(const QString &reference);
// A spreadsheet serial date as "yyyy-MM-dd" (and " hh:mm:ss" when it has a
// time); '' for a serial that is no date (NaN, infinite, out of range).
QString serialDateText(double serial, bool base1904);
} // namespace detail

} // namespace jxc::sheet
