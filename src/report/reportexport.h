// Exports of a prepared report: PDF, PNG and JPEG pictures (one per page),
// HTML, RTF and an Excel workbook (.xlsx).
#pragma once

#include "report/reportengine.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace jxc::report {

enum class ExportFormat { Pdf, Png, Jpeg, Html, Rtf, Xlsx };

struct ExportFormatInfo {
    ExportFormat format;
    QString title;   // menu text ("PDF文件")
    QString suffix;  // "pdf"
    QString filter;  // file-dialog filter ("PDF文件 (*.pdf)")
};
// The formats in the order the preview offers them.
const QList<ExportFormatInfo> &exportFormats();
const ExportFormatInfo &exportFormatInfo(ExportFormat format);

// Each returns false (and the reason in `error`) when the file cannot be
// written. Chinese text is embedded with its font and stays extractable.
bool exportPdf(const PreparedReport &report, const QString &path, QString *error = nullptr);
// Page 1 goes to `path`, page n (n > 1) to "<path without suffix>_<n>.<suffix>".
// Returns the files written (empty on failure).
QStringList exportImages(const PreparedReport &report, const QString &path, ExportFormat format,
                         double dpi = 150, QString *error = nullptr);
// One HTML file: every page as a box of its paper size, texts as positioned
// text, lines, frames and barcodes as SVG, pictures embedded.
bool exportHtml(const PreparedReport &report, const QString &path, QString *error = nullptr);
// A simple RTF document: each line of texts as one paragraph with tab stops
// at the texts' positions (right-aligned texts on right tabs), one page per
// page. Lines, frames, pictures and barcodes' bars are left out.
bool exportRtf(const PreparedReport &report, const QString &path, QString *error = nullptr);
// A workbook with one sheet: every line of texts of every page as a row,
// texts placed in columns by their position; numbers stay numbers.
bool exportXlsx(const PreparedReport &report, const QString &path, QString *error = nullptr);

// By format.
bool exportReport(const PreparedReport &report, ExportFormat format, const QString &path,
                  QString *error = nullptr);

// The texts of a page grouped into lines (items whose tops lie within half a
// millimetre), each line sorted left to right. Shared by the RTF and
// spreadsheet exports.
QList<QList<const PreparedItem *>> textLines(const PreparedPage &page);

} // namespace jxc::report
