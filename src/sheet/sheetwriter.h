// Writing.xlsx workbooks (libxlsxwriter): one sheet of text, number and
// yes/no cells, with the number formats of the program's display patterns.
// Used by the grid export.
#pragma once

#include "sheet/sheetreader.h"  // SheetError

#include <QHash>
#include <QString>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace jxc::sheet {

// How a cell looks: bold, a text colour (0xRRGGBB, -1 for the default),
// centred, and a number format in the program's display notation
// ("￥,0.00;-￥,0.00", "#0.00;-#.00"; '' for the general format).
struct CellStyle {
    bool bold = false;
    int color = -1;
    bool centered = false;
    QString numberPattern;

    bool operator==(const CellStyle &o) const
    {
        return bold == o.bold && color == o.color && centered == o.centered && numberPattern == o.numberPattern;
    }
};

// Converts a display pattern of the class library's notation to a
// spreadsheet number format: "," anywhere in a section groups thousands,
// 0 and # placeholders and the decimals are kept, any other character is
// quoted as literal text ("￥", "-", "%"), sections stay sections.
// "￥,0.00;-￥,0.00" gives "\"￥\"#,##0.00;\"-￥\"#,##0.00".
QString excelNumberFormat(const QString &pattern);

class SheetWriter {
public:
    // Starts a workbook with one sheet; the file is written by close().
    explicit SheetWriter(const QString &path, const QString &sheetName = QStringLiteral("Sheet1"));
    ~SheetWriter();  // discards an unclosed workbook's output silently
    SheetWriter(const SheetWriter &) = delete;
    SheetWriter &operator=(const SheetWriter &) = delete;

    // Rows and columns count from 0. Texts longer than a cell holds are cut,
    // characters that XML cannot carry are dropped.
    void writeText(int row, int column, const QString &text, const CellStyle &style = {});
    void writeNumber(int row, int column, double value, const CellStyle &style = {});
    void writeBool(int row, int column, bool value, const CellStyle &style = {});
    // A text over a merged range (band captions).
    void writeMerged(int firstRow, int firstColumn, int lastRow, int lastColumn, const QString &text,
                     const CellStyle &style = {});
    // Width in characters of the default font.
    void setColumnWidth(int column, double width);
    // Keeps rows above `row` in view while scrolling.
    void freezeRows(int row);

    // Writes the file. Throws SheetError (with the file name) when it cannot.
    void close();

private:
    lxw_format *format(const CellStyle &style);
    void check(int error, int row, int column);

    QString m_path;
    QString m_work;  // the file written until close() names it m_path
    lxw_workbook *m_book = nullptr;
    lxw_worksheet *m_sheet = nullptr;
    QList<QPair<CellStyle, lxw_format *>> m_formats;
};

} // namespace jxc::sheet
