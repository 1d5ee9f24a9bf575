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
// The smallest font size (points) a text is shrunk to so that it fits its
// box; a text designed smaller keeps its own size.
inline constexpr double kMinFitFontSize = 6.0;

// What the layout had to do so that a text shows whole inside its box.
enum class TextFit {
    AsDesigned,  // fits at its own font, as designed (a growing band may have made it taller)
    Shrunk,      // shown at a smaller font on one line
    Wrapped,     // broken into lines (at its own or a smaller font)
    Overflow,    // does not fit even at the smallest font: drawn whole, past its box
};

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
    // Wrapped text may break inside a word (a number longer than its box).
    bool wrapAnywhere = false;
    // Cut at the box when drawn (the designer's view of a template); printed
    // texts never are.
    bool clipToBox = false;
    QColor background;
    // Text: how it was made to fit, and its font size in the template.
    TextFit fit = TextFit::AsDesigned;
    double designedFontSize = 0;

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
    // The texts that had to be changed to fit their boxes, one line each
    // ("第1页：缩小 9.5 → 7.25 磅，框 19 × 6 毫米：<text>"); with onlyOverflow
    // only the ones that do not fit even at the smallest font.
    QStringList fitReport(bool onlyOverflow = false) const;
};

// Makes a text item fit its box: first at its own font, then shrunk on one
// line down to kMinFitFontSize, then word-wrapped (at the largest font that
// fits, breaking inside words only where a word alone is too wide). With
// `mayGrow` the box grows downwards instead of the text shrinking whenever
// the text wraps. Sets font, wordWrap, wrapAnywhere, rect and fit.
void fitText(PreparedItem &item, bool mayGrow);

// The text of a value as reports show it: NULL is '', numbers in the general
// number format (at most 15 significant digits), dates as yyyy-MM-dd.
QString valueText(const QVariant &value);

} // namespace jxc::report
