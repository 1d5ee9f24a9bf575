// Laying a report out on pages: the result (PreparedReport) is a list of
// pages holding positioned items with their final texts, ready to be drawn on
// screen, on paper, into PDF or pictures, or turned into HTML, RTF or a
// spreadsheet.
//
// Layout rules (docs/report-format.md, "Layout"):
// - page 1 starts with the report title bands, then the page headers; every
// further page starts with the page headers; page footers sit at the
// bottom of every page;
// - the column header comes before the first master row and again at the
// top of every page that the master band runs onto;
// - a band that does not fit in the rest of a page goes to the next page;
// a group header goes only where its first row fits too;
// - the report summary follows the last row (and the last group footer).
#pragma once

#include "report/reportmodel.h"

#include <QImage>
#include <QList>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace jxc::report {

// Inner space between a text object's frame and its text (mm).
inline constexpr double kTextPaddingX = 0.8;
inline constexpr double kTextPaddingY = 0.3;

struct PreparedItem {
    ObjectKind kind = ObjectKind::Text;
    QRectF rect;  // mm, on the page

    // Text and table cells: the text shown. Barcode: the encoded text.
    QString text;
    // A text made of exactly one expression: that expression's value before
    // formatting (numbers stay numbers for spreadsheets); invalid otherwise.
    QVariant value;
    ReportFont font;
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    FrameStyle frame;
    bool wordWrap = false;
    QColor background;

    // Line and Rect.
    double lineWidth = 0.2;
    QColor color = Qt::black;
    QColor fill;

    // Picture.
    QImage image;
    bool keepAspect = true;

    // Barcode.
    double ratio = 3.0;
    bool showText = true;
    bool barcodeOk = true;
    QString barcodeError;
};

struct PreparedPage {
    QSizeF size;  // mm
    QList<PreparedItem> items;
};

class PreparedReport {
public:
    QList<PreparedPage> pages;
    // Problems met while laying out: unknown datasets, refused barcodes.
    QStringList warnings;
    QString title;

    int pageCount() const { return int(pages.size()); }
    // Every text of a page (texts, table cells, barcode texts) in reading
    // order: top to bottom, then left to right.
    QStringList pageTexts(int page) const;
};

// Height (mm) that `text` needs in `width` mm at `font`, with or without word
// wrap, including the text padding.
double measureTextHeight(const ReportFont &font, const QString &text, double width, bool wordWrap);

// The text of a value as reports show it: NULL is '', numbers in the general
// number format (at most 15 significant digits), dates as yyyy-MM-dd.
QString valueText(const QVariant &value);

} // namespace jxc::report
