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

#include <iterator>
#include <memory>

namespace jxc::report {

// The progress label of laying out a long report (Report::prepare reports
// the rows of its master band and throws OperationCancelled on 取消).
inline const QString kReportLayoutProgressText = QStringLiteral("正在生成报表……");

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

struct PageStore;

// The pages of a laid-out report. A long report does not hold every page in
// memory: while it is laid out, finished pages go to a temporary file
// (spill), and a page is read back when it is asked for, into a small cache
// of recently read pages. A reference from at(), first() or last() stays
// valid until kCachedPages other spilled pages have been read; a short
// report's pages never leave memory.
class PageList {
public:
    using value_type = PreparedPage;
    // How many pages read back from the file stay cached.
    static constexpr int kCachedPages = 8;

    PageList() = default;
    PageList(const PageList &) = default;
    PageList &operator=(const PageList &) = default;
    PageList(PageList &&) noexcept = default;
    PageList &operator=(PageList &&) noexcept = default;

    qsizetype size() const { return m_spilled + m_pages.size(); }
    qsizetype count() const { return size(); }
    bool isEmpty() const { return size() == 0; }
    const PreparedPage &at(qsizetype i) const;
    const PreparedPage &operator[](qsizetype i) const { return at(i); }
    const PreparedPage &first() const { return at(0); }
    const PreparedPage &last() const { return at(size() - 1); }
    // A copy of page i; an empty page when there is none.
    PreparedPage value(qsizetype i) const;

    // Changing pages: the last page is always in memory; any other page is
    // changed only after every page was brought back (materialize).
    PreparedPage &last();
    PreparedPage &operator[](qsizetype i);
    void append(const PreparedPage &page);
    void removeLast();

    // Moves every page but the last `keep` to the temporary file (nothing
    // happens when the file cannot be made: the pages stay in memory).
    void spill(int keep);
    // Brings every page back into memory.
    void materialize();
    // How many pages are in the file.
    qsizetype spilledCount() const { return m_spilled; }
    // The temporary file holding those pages; empty while none is.
    QString spillFileName() const;
    // Page numbers: the pages in the file get `fill` applied when read back,
    // the ones in memory now.
    using PageFill = void (*)(PreparedPage &page, int number, int total);
    void numberPages(PageFill fill);

    class const_iterator {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = PreparedPage;
        using difference_type = qsizetype;
        using pointer = const PreparedPage *;
        using reference = const PreparedPage &;
        const_iterator(const PageList *list, qsizetype i) : m_list(list), m_i(i) {}
        reference operator*() const { return m_list->at(m_i); }
        pointer operator->() const { return &m_list->at(m_i); }
        const_iterator &operator++()
        {
            ++m_i;
            return *this;
        }
        const_iterator operator++(int)
        {
            const_iterator old = *this;
            ++m_i;
            return old;
        }
        bool operator==(const const_iterator &o) const { return m_i == o.m_i && m_list == o.m_list; }

    private:
        const PageList *m_list;
        qsizetype m_i;
    };
    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size()}; }
    const_iterator cbegin() const { return begin(); }
    const_iterator cend() const { return end(); }
    // Iterating to change pages brings every page back into memory.
    QList<PreparedPage>::iterator begin()
    {
        materialize();
        return m_pages.begin();
    }
    QList<PreparedPage>::iterator end()
    {
        materialize();
        return m_pages.end();
    }

private:
    std::shared_ptr<PageStore> m_store;
    qsizetype m_spilled = 0;  // pages 0 .. m_spilled-1 are in the store
    QList<PreparedPage> m_pages;
};

class PreparedReport {
public:
    PageList pages;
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
