/*
 * Lays a report design out into finished pages of positioned items. Report::prepare runs a
 * Layouter, which sorts the bands by type, walks the rows of the master band and keeps the next
 * free height in m_y. Band texts are turned into values by the Evaluator, sized by fitText and
 * then placed on the last page. The Layouter must set the evaluator's current row, aggregate range
 * and line number before it evaluates a band that uses them. Page numbers stay markers until the
 * last page is closed, and problems in the design are collected as warnings.
 */
#include "report/reportengine.h"

#include "core/db/db.h"
#include "core/db/progress.h"
#include "report/code39.h"

#include <QDate>
#include <QDateTime>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QRegularExpression>
#include <algorithm>
#include <cmath>
#include <optional>

namespace jxc::report {

namespace {

// Page numbers are only known once the whole report is laid out: the texts
// carry these markers until then.
const QChar kPageMarker(0xE000);
const QChar kTotalPagesMarker(0xE001);

// Text is measured at this fixed resolution rather than at that of a screen or printer, so line
// breaks do not depend on the output device.
constexpr double kReferenceDpi = 600.0;

// The image is not drawn on; font metrics take their resolution from it.
const QImage &referenceDevice()
{
    static const QImage image = [] {
        QImage i(8, 8, QImage::Format_ARGB32);
        // Images store dots per metre: 600 / 0.0254 rounds to 23622.
        const int dpm = int(std::lround(kReferenceDpi / 0.0254));
        i.setDotsPerMeterX(dpm);
        i.setDotsPerMeterY(dpm);
        return i;
    }();
    return image;
}

// A master band over this many rows reports progress while laid out.
constexpr int kRowsShowingProgress = 2000;

// A long report's pages go to a temporary file once this many are in memory.
constexpr int kPagesHeldWhileLaying = 16;

// Runs page by page once the total is known. Texts without a marker are left untouched.
void fillPageNumbers(PreparedPage &page, int number, int total)
{
    for (PreparedItem &it : page.items) {
        if (it.text.contains(kPageMarker) || it.text.contains(kTotalPagesMarker)) {
            it.text.replace(kPageMarker, QString::number(number));
            it.text.replace(kTotalPagesMarker, QString::number(total));
        }
    }
}

// One inch is 25.4 mm or 600 px, so 300 px are 12.7 mm.
double pxToMm(double px) { return px * 25.4 / kReferenceDpi; }
double mmToPx(double mm) { return mm * kReferenceDpi / 25.4; }

} // namespace

namespace {

// The metrics of a font at the reference resolution. A report measures
// every text, mostly in a handful of fonts: they are looked up once.
const QFontMetricsF &referenceMetrics(const ReportFont &font)
{
    // Entries are found by the font's key, which includes its size, so each size tried by fitText
    // has its own. Use the returned reference before the next call: an insertion or the clearing
    // below can invalidate it.
    static QHash<QString, QFontMetricsF> cache;
    const QFont f = font.toQFont();
    const QString key = f.key();
    auto it = cache.constFind(key);
    if (it == cache.constEnd()) {
        if (cache.size() > 256)
            cache.clear();
        it = cache.insert(key, QFontMetricsF(f, &referenceDevice()));
    }
    return *it;
}

// Size (mm) of a text's lines at `size` points laid out in `width` mm.
QSizeF measureLines(const ReportFont &font, double size, const QString &text, double width, int wrapFlags)
{
    ReportFont f = font;
    f.size = size;
    const QFontMetricsF &fm = referenceMetrics(f);
    // A single line needs no layout; its advance width and the font height are enough.
    if (wrapFlags == 0 && !text.contains(QLatin1Char('\n')))
        return {pxToMm(fm.horizontalAdvance(text)), pxToMm(fm.height())};
    // The very tall rectangle leaves the height open, so that the result tells how much the
    // wrapped text needs. The width is kept at 1 px or more.
    const QRectF r = fm.boundingRect(QRectF(0, 0, qMax(1.0, mmToPx(width)), 1e7),
                                     int(Qt::AlignLeft | Qt::AlignTop) | wrapFlags, text);
    return {pxToMm(r.width()), pxToMm(r.height())};
}

} // namespace

// Finds the first way to show a text whole, in this order: without wrapping, wrapped between
// words, wrapped anywhere. Each way is tried from the designed size down to the smallest, so
// shrinking on one line comes before wrapping at full size. A text designed to wrap skips the
// first way. With mayGrow, a wrapped text may make its box higher. The rectangle, font size, wrap
// flags and fit are changed in place.
void fitText(PreparedItem &it, bool mayGrow)
{
    // A font without a size counts as the default size, also in the report of changes.
    const double designed = it.font.size > 0 ? it.font.size : kDefaultFontSize;
    it.designedFontSize = designed;
    it.fit = TextFit::AsDesigned;
    it.wrapAnywhere = false;
    if (it.kind != ObjectKind::Text || it.text.isEmpty())
        return;
    // A little room to spare: screens, printers and PDF place glyphs at
    // slightly different positions.
    const double width = (it.rect.width() - 2 * kTextPaddingX) * 0.98;
    // The 0.05 mm absorbs rounding, so a text as high as its box still fits.
    const double height = it.rect.height() + 0.05;
    // A text designed below the usual minimum keeps its own size and is not enlarged.
    const double floor = qMin(designed, kMinFitFontSize);
    QList<double> sizes;
    // With a designed size of 9 and a floor of 8 the list is 9, 8.75, 8.5, 8.25 and then 8. The
    // tiny margin keeps the floor from being listed twice.
    for (double s = designed; s > floor + 1e-9; s -= 0.25)
        sizes.append(s);
    sizes.append(floor);

    // Kept apart because wordWrap is overwritten below, while the kind of fit depends on what the
    // design asked for.
    const bool designedWrap = it.wordWrap;
    if (!designedWrap) {
        for (double s : sizes) {
            const QSizeF m = measureLines(it.font, s, it.text, width, 0);
            // The height counts here even with mayGrow; a text too high for its box goes on to a
            // smaller size or to wrapping.
            if (m.width() <= width && m.height() <= height) {
                it.font.size = s;
                it.fit = s < designed ? TextFit::Shrunk : TextFit::AsDesigned;
                return;
            }
        }
    }
    // Breaking inside words comes second, for texts such as long codes that have no place to
    // break.
    for (const int flags : {int(Qt::TextWordWrap), int(Qt::TextWrapAnywhere)}) {
        for (double s : sizes) {
            const QSizeF m = measureLines(it.font, s, it.text, width, flags);
            const double need = m.height() + 2 * kTextPaddingY;
            // Word wrapping can still be too wide when a single word is wider than the box. With
            // mayGrow the height is not a limit, so the largest size whose words fit is taken.
            if (m.width() > width || (!mayGrow && m.height() > height))
                continue;
            it.font.size = s;
            it.wordWrap = true;
            it.wrapAnywhere = flags == int(Qt::TextWrapAnywhere);
            // The box grows but does not shrink: a text needing less room keeps the designed
            // height.
            if (mayGrow && need > it.rect.height())
                it.rect.setHeight(need);
            // Wrapping between words is no change for a text designed to wrap; breaking inside its
            // words is.
            if (!designedWrap || it.wrapAnywhere)
                it.fit = TextFit::Wrapped;
            else
                it.fit = s < designed ? TextFit::Shrunk : TextFit::AsDesigned;
            return;
        }
    }
    // Not even the smallest font fits: show it whole all the same, past the
    // box's edge, and let the report say so.
    it.font.size = floor;
    it.wordWrap = true;
    it.wrapAnywhere = true;
    it.alignment = (it.alignment & ~Qt::AlignVertical_Mask) | Qt::AlignTop;  // runs on downwards
    it.fit = TextFit::Overflow;
}

// The plain text of a value, used where a display format did not apply. Null gives an empty text
// instead of a zero or an empty date.
QString valueText(const QVariant &value)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
        return jxc::numberText(value.toDouble());
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    default:
        return value.toString();
    }
}

// Lists the texts that could not be printed as designed, with page number counted from 1, designed
// and used size, and box. With onlyOverflow just those too large for their box at the smallest
// size are listed.
QStringList PreparedReport::fitReport(bool onlyOverflow) const
{
    QStringList out;
    for (int p = 0; p < pages.size(); ++p)
        for (const PreparedItem &it : pages.at(p).items) {
            if (it.kind != ObjectKind::Text || it.fit == TextFit::AsDesigned)
                continue;
            if (onlyOverflow && it.fit != TextFit::Overflow)
                continue;
            const QString what = it.fit == TextFit::Shrunk    ? QStringLiteral("缩小")
                                 : it.fit == TextFit::Wrapped ? QStringLiteral("折行")
                                                              : QStringLiteral("放不下");
            // The printed text is filled in last, because a "%5" inside it would otherwise be
            // replaced by a later arg call.
            out.append(QStringLiteral("第%1页：%2 %3 → %4 磅，框 %5 × %6 毫米：%7")
                           .arg(p + 1)
                           .arg(what)
                           .arg(it.designedFontSize)
                           .arg(it.font.size)
                           .arg(it.rect.width())
                           .arg(it.rect.height())
                           .arg(it.text));
        }
    return out;
}

// Gives a page's texts in reading order, barcodes included. A page out of range gives an empty
// list.
QStringList PreparedReport::pageTexts(int page) const
{
    QStringList out;
    if (page < 0 || page >= pages.size())
        return out;
    QList<const PreparedItem *> items;
    for (const PreparedItem &it : pages.at(page).items)
        if ((it.kind == ObjectKind::Text || it.kind == ObjectKind::Barcode) && !it.text.isEmpty())
            items.append(&it);
    std::stable_sort(items.begin(), items.end(), [](const PreparedItem *a, const PreparedItem *b) {
        // Tops up to 0.5 mm apart count as one line and are ordered from left to right: items at
        // 10.0 and 10.4 mm compare by their left edges.
        if (std::fabs(a->rect.top() - b->rect.top()) > 0.5)
            return a->rect.top() < b->rect.top();
        return a->rect.left() < b->rect.left();
    });
    for (const PreparedItem *it : items)
        out.append(it->text);
    return out;
}

namespace {

// --- expressions ------------------------------------------------------------------

class Evaluator {
public:
    // The date is taken once, so a report laid out over midnight shows the same date on its pages.
    explicit Evaluator(const Report &report) : m_report(report), m_today(QDate::currentDate()) {}

    void setMaster(const ReportDataset *data) { m_master = data; }
    // Row positions are kept under lower-case dataset names, and value() looks them up the same
    // way.
    void setRow(const QString &dataset, int row) { m_rows.insert(dataset.toLower(), row); }
    // Both ends are included. A negative first row switches back to the whole dataset.
    void setAggregateRange(int first, int last)
    {
        m_aggFirst = first;
        m_aggLast = last;
    }
    void setLine(int line) { m_line = line; }
    QStringList &warnings() { return m_warnings; }

    // The text of a template text; `single` receives the value when the
    // whole text is one expression.
    QString evaluate(const QString &text, const DisplayFormat &format, QVariant *single = nullptr)
    {
        QString out;
        // Together with the literal flag this tells whether the text was exactly one expression.
        int expressions = 0;
        bool literal = false;
        QVariant lastValue;
        for (int i = 0; i < text.size();) {
            const QChar c = text.at(i);
            if (c != QLatin1Char('[')) {
                out += c;
                literal = true;
                ++i;
                continue;
            }
            // A doubled bracket stands for a literal one: "[[a" gives "[a".
            if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('[')) {
                out += QLatin1Char('[');
                literal = true;
                i += 2;
                continue;
            }
            // Find the closing bracket outside double quotes.
            int j = i + 1;
            // Inside quotes a "]" belongs to the field name, as in [d."a]b"].
            bool quoted = false;
            for (; j < text.size(); ++j) {
                if (text.at(j) == QLatin1Char('"'))
                    quoted = !quoted;
                else if (text.at(j) == QLatin1Char(']') && !quoted)
                    break;
            }
            if (j >= text.size()) {  // no closing bracket: the rest is text
                out += text.mid(i);
                literal = true;
                break;
            }
            const QVariant v = value(text.mid(i + 1, j - i - 1).trimmed());
            ++expressions;
            lastValue = v;
            bool formatted = false;
            // The format reports whether it handled the value; if not, the plain text is used.
            const QString shown = format.apply(v, &formatted);
            out += formatted ? shown : valueText(v);
            i = j + 1;
        }
        // One space beside the brackets is already literal text and leaves the value invalid,
        // though the shown text is still complete.
        if (single) {
 *single = (expressions == 1 && !literal) ? lastValue : QVariant();
            // A page marker is a placeholder character and not a value, so it is not handed out as
            // one.
            if (single->typeId() == QMetaType::QString && single->toString().size() == 1 &&
                (single->toString().at(0) == kPageMarker || single->toString().at(0) == kTotalPagesMarker))
 *single = QVariant();
        }
        return out;
    }

    // Resolves one expression without its brackets. Built-in words come first, then COUNT and SUM,
    // then fields, then variables, so a variable named "Date" is hidden by the built-in one. What
    // cannot be resolved gives an invalid value and a warning, and the layout goes on.
    QVariant value(const QString &expr)
    {
        // Matches a dataset name without dots or quotes, a dot and a field name in double quotes.
        static const QRegularExpression fieldRe(QStringLiteral("^([^.\"]+)\\.\"([^\"]*)\"$"));
        static const QRegularExpression sumRe(QStringLiteral("^SUM\\s*\\((.*)\\)$"),
                                              QRegularExpression::CaseInsensitiveOption);
        static const QRegularExpression countRe(QStringLiteral("^COUNT\\s*\\(\\s*([^\"()\\s]+)\\s*\\)$"),
                                                QRegularExpression::CaseInsensitiveOption);
        if (expr.compare(QLatin1String("Page#"), Qt::CaseInsensitive) == 0)
            return QString(kPageMarker);
        if (expr.compare(QLatin1String("TotalPages#"), Qt::CaseInsensitive) == 0)
            return QString(kTotalPagesMarker);
        if (expr.compare(QLatin1String("Line#"), Qt::CaseInsensitive) == 0)
            return m_line;
        if (expr.compare(QLatin1String("Date"), Qt::CaseInsensitive) == 0)
            return m_today.toString(QStringLiteral("yyyy-MM-dd"));
        if (expr.compare(QLatin1String("COUNT"), Qt::CaseInsensitive) == 0 ||
            expr.compare(QLatin1String("COUNT()"), Qt::CaseInsensitive) == 0) {
            if (!m_master)
                return 0;
            const auto [first, last] = range(m_master);
            // An empty dataset has the range 0 to -1, which counts as 0.
            return qMax(0, last - first + 1);
        }
        // COUNT(dataset): the rows of a named dataset, for layouts whose rows
        // a table prints rather than a data band.
        if (const auto m = countRe.match(expr); m.hasMatch()) {
            const ReportDataset *data = m_report.dataset(m.captured(1));
            if (!data) {
                warn(QStringLiteral("数据集不存在：%1").arg(m.captured(1)));
                return {};
            }
            const auto [first, last] = range(data);
            return qMax(0, last - first + 1);
        }
        if (const auto m = sumRe.match(expr); m.hasMatch()) {
            // A sum takes exactly one field; an argument such as d."x"*2 does not match and ends
            // in the warning.
            const auto f = fieldRe.match(m.captured(1).trimmed());
            if (!f.hasMatch()) {
                warn(QStringLiteral("不能计算的合计：[%1]").arg(expr));
                return {};
            }
            const ReportDataset *data = m_report.dataset(f.captured(1).trimmed());
            if (!data) {
                warn(QStringLiteral("数据集不存在：%1").arg(f.captured(1).trimmed()));
                return {};
            }
            const int field = data->fieldIndex(f.captured(2));
            if (field < 0) {
                warn(QStringLiteral("数据集 %1 没有字段 %2").arg(f.captured(1).trimmed(), f.captured(2)));
                return {};
            }
            const auto [first, last] = range(data);
            // Sum in long double and round away the binary noise of the
            // addition (at most 15 significant digits are shown anyway).
            long double sum = 0;
            for (int r = first; r <= last; ++r) {
                bool ok = false;
                const QVariant v = data->value(r, field);
                // Numbers stored as text are summed too, with surrounding spaces ignored. Values
                // that are not numbers, and texts such as "nan" or "inf", are left out of the sum.
                const double d = v.typeId() == QMetaType::QString ? v.toString().trimmed().toDouble(&ok)
                                                                  : v.toDouble(&ok);
                if (ok && std::isfinite(d))
                    sum += d;
            }
            return jxc::textNumber(jxc::numberText(double(sum)));
        }
        if (const auto f = fieldRe.match(expr); f.hasMatch()) {
            const QString dsName = f.captured(1).trimmed();
            const ReportDataset *data = m_report.dataset(dsName);
            if (!data) {
                warn(QStringLiteral("数据集不存在：%1").arg(dsName));
                return {};
            }
            const int field = data->fieldIndex(f.captured(2));
            if (field < 0) {
                warn(QStringLiteral("数据集 %1 没有字段 %2").arg(dsName, f.captured(2)));
                return {};
            }
            // A dataset whose position was not set is read at its first row, which suits one with
            // a single row of header data.
            return data->value(m_rows.value(dsName.toLower(), 0), field);
        }
        if (m_report.hasVariable(expr))
            return m_report.variable(expr);  // plain text: never evaluated
        warn(QStringLiteral("未定义的变量：[%1]").arg(expr));
        return {};
    }

private:
    // The group's range applies to the master dataset alone; others are aggregated over their full
    // length. The upper end is held to the last existing row.
    std::pair<int, int> range(const ReportDataset *data) const
    {
        if (data == m_master && m_aggFirst >= 0)
            return {m_aggFirst, qMin(m_aggLast, data->rowCount() - 1)};
        return {0, data->rowCount() - 1};
    }
    void warn(const QString &w)
    {
        // The same expression is evaluated for row after row, so a repeated warning is kept once.
        if (!m_warnings.contains(w))
            m_warnings.append(w);
    }

    const Report &m_report;
    QDate m_today;
    const ReportDataset *m_master = nullptr;
    QHash<QString, int> m_rows;
    int m_aggFirst = -1;
    int m_aggLast = -1;
    int m_line = 0;
    QStringList m_warnings;
};

// --- layout --------------------------------------------------------------------------

class Layouter {
public:
    // The report is held by reference here and in the evaluator, so it must outlive the layouter.
    explicit Layouter(const Report &report) : m_report(report), m_page(report.page), m_eval(report) {}

    PreparedReport run();

private:
    // A band evaluated before its place is known. Its height can thus be checked against the room
    // left, and the same items can go to this page or the next.
    struct Placed {
        QList<PreparedItem> items;  // relative to the band's top-left
        double height = 0;
    };

    void startPage();
    void endPage();
    // The old page must get its footers before a new one is appended, because place() writes to
    // the last page.
    void newPage()
    {
        endPage();
        startPage();
    }
    // The lowest point the body may reach; the page footers' designed heights are reserved below
    // it.
    double limit() const { return m_contentBottom - m_footerHeight; }
    bool pageIsFresh() const { return m_y <= m_freshY + 0.001; }
    // Breaks the page when h does not fit. A fresh page is not broken again: a band higher than
    // the page would just leave an empty page before it and still not fit.
    void ensureSpace(double h)
    {
        if (m_y + h > limit() + 0.001 && !pageIsFresh())
            newPage();
    }

    Placed evaluateBand(const ReportBand &band);
    PreparedItem evaluateObject(const ReportObject &o);
    void place(const Placed &p, double x, double y);
    void printBand(const ReportBand &band);
    void printBandWithTable(const ReportBand &band, const TableObject &table);
    void printTableHeader(const TableObject &table, const QList<TableColumn> &cols, const QList<double> &widths,
                          double x);
    QList<TableColumn> tableColumns(const TableObject &table, const ReportDataset *data) const;
    QList<double> columnWidths(const TableObject &table, const QList<TableColumn> &cols) const;
    void flushLabelRow();
    void printMasterRow(const ReportBand &band);
    void runMaster(const ReportBand &master);
    void printColumnHeader();

    const Report &m_report;
    const ReportPage &m_page;
    Evaluator m_eval;
    PreparedReport m_out;
    QRectF m_area;
    double m_contentBottom = 0;
    double m_footerHeight = 0;
    // The next free height on the current page, in mm from the top of the paper.
    double m_y = 0;
    // The height just below the page's own headers; while m_y is still there, the page has no body
    // yet.
    double m_freshY = 0;
    bool m_firstPage = true;
    // Column headers are repeated on a new page just while this is set, not above a summary.
    bool m_masterRunning = false;
    bool m_columnHeaderShown = false;
    // The next free column of the open row of labels; 0 means no row is open.
    int m_labelColumn = 0;
    double m_labelHeight = 0;
    QList<const ReportBand *> m_titles, m_pageHeaders, m_pageFooters, m_columnHeaders, m_summaries;
};

// Evaluates an object at the evaluator's current row. The rectangle stays relative to the band,
// and fitting is left to the caller.
PreparedItem Layouter::evaluateObject(const ReportObject &o)
{
    PreparedItem it;
    it.kind = o.kind();
    it.rect = o.geometry;
    switch (o.kind()) {
    case ObjectKind::Text: {
        const auto &t = static_cast<const TextObject &>(o);
        // The value comes along when the text is a single expression; otherwise it stays invalid.
        it.text = m_eval.evaluate(t.text, t.format, &it.value);
        it.font = t.font;
        it.alignment = t.alignment;
        it.frame = t.frame;
        it.wordWrap = t.wordWrap;
        it.background = t.background;
        break;
    }
    case ObjectKind::Line: {
        const auto &l = static_cast<const LineObject &>(o);
        it.lineWidth = l.lineWidth;
        it.color = l.color;
        break;
    }
    case ObjectKind::Rect: {
        const auto &r = static_cast<const RectObject &>(o);
        it.lineWidth = r.lineWidth;
        it.color = r.color;
        it.fill = r.fill;
        break;
    }
    case ObjectKind::Picture: {
        const auto &p = static_cast<const PictureObject &>(o);
        it.image = p.image;
        it.keepAspect = p.keepAspect;
        break;
    }
    case ObjectKind::Barcode: {
        const auto &b = static_cast<const BarcodeObject &>(o);
        it.text = m_eval.evaluate(b.text, DisplayFormat());
        it.font = b.font;
        it.ratio = b.ratio;
        it.showText = b.showText;
        // Encoding during layout lets a text that cannot be a barcode be warned about before
        // printing. The item is kept and carries the error.
        const Code39Result r = code39::encode(it.text);
        it.barcodeOk = r.ok;
        it.barcodeError = r.error;
        if (!r.ok)
            m_eval.warnings().append(QStringLiteral("条码错误：%1（%2）").arg(r.error, it.text));
        break;
    }
    case ObjectKind::Table:
        break;
    }
    return it;
}

Layouter::Placed Layouter::evaluateBand(const ReportBand &band)
{
    Placed p;
    p.height = band.height;
    for (const auto &o : band.objects) {
        // Tables can run over several pages, so printBandWithTable lays them out instead.
        if (o->kind() == ObjectKind::Table)
            continue;
        PreparedItem it = evaluateObject(*o);
        if (it.kind == ObjectKind::Text)
            fitText(it, band.canGrow);
        // In a band of 6 mm that can grow, a text starting at 1 mm and needing 9 mm ends at 10 mm,
        // and the band becomes 10 mm high. Without canGrow the band keeps its designed height.
        p.height = qMax(p.height, band.canGrow ? it.rect.bottom() : 0.0);
        p.items.append(it);
    }
    if (p.height > band.height + 0.001) {
        // Objects that reach the band's bottom edge stretch with it, so that
        // the frames of a row of cells stay joined.
        for (PreparedItem &it : p.items) {
            // A line is stretched just when it is vertical, that is of zero width. A horizontal
            // line on the bottom edge would become slanted.
            if (std::fabs(it.rect.bottom() - band.height) < 0.01 && it.kind != ObjectKind::Line)
                it.rect.setBottom(p.height);
            else if (it.kind == ObjectKind::Line && it.rect.width() == 0 &&
                     std::fabs(it.rect.bottom() - band.height) < 0.01)
                it.rect.setBottom(p.height);
        }
    }
    return p;
}

void Layouter::place(const Placed &p, double x, double y)
{
    PreparedPage &page = m_out.pages.last();
    // Works on copies, because p is constant and its items stay relative to the band.
    for (PreparedItem it : p.items) {
        it.rect.translate(x, y);
        page.items.append(it);
    }
}

void Layouter::startPage()
{
    // The pages laid out so far are finished: a long report keeps only a
    // few of them in memory.
    if (m_out.pages.size() - m_out.pages.spilledCount() >= kPagesHeldWhileLaying)
        m_out.pages.spill(0);
    PreparedPage page;
    page.size = m_page.pageSize();
    // The page must exist before the bands below are printed, since they are placed on the last
    // page.
    m_out.pages.append(page);
    m_y = m_area.top();
    m_freshY = m_y;
    if (m_firstPage) {
        // Cleared before the titles are printed: a title that needs a new page comes back here and
        // must not start the titles again.
        m_firstPage = false;
        for (const ReportBand *b : m_titles)
            printBand(*b);
    }
    for (const ReportBand *b : m_pageHeaders) {
        const Placed p = evaluateBand(*b);
        place(p, m_area.left(), m_y);
        m_y += p.height;
    }
    m_freshY = m_y;
    // On the first page the column headers are not shown yet, so runMaster prints them itself.
    // Testing both flags keeps them from appearing twice when that first printing causes a page
    // break.
    if (m_masterRunning && m_columnHeaderShown)
        printColumnHeader();
    // Moved below the repeated column headers, so a page holding nothing but headers still counts
    // as fresh.
    m_freshY = m_y;
}

// Footers go to their fixed place at the bottom, whatever height the body reached, and m_y is left
// alone. They are evaluated now, so their fields show the row that is current at the break.
void Layouter::endPage()
{
    double y = m_contentBottom - m_footerHeight;
    for (const ReportBand *b : m_pageFooters) {
        const Placed p = evaluateBand(*b);
        place(p, m_area.left(), y);
        y += p.height;
    }
}

// Does not check for room: the caller has made it, or the page has just begun.
void Layouter::printColumnHeader()
{
    for (const ReportBand *b : m_columnHeaders) {
        const Placed p = evaluateBand(*b);
        place(p, m_area.left(), m_y);
        m_y += p.height;
    }
    m_columnHeaderShown = true;
}

void Layouter::printBand(const ReportBand &band)
{
    // A row of labels not yet full is closed first, or the band would be printed over it.
    flushLabelRow();
    for (const auto &o : band.objects)
        if (o->kind() == ObjectKind::Table) {
            printBandWithTable(band, static_cast<const TableObject &>(*o));
            return;
        }
    // Evaluated before the page break, because a band that can grow has its real height just then.
    // Page numbers stay right, as they are still markers.
    const Placed p = evaluateBand(band);
    ensureSpace(p.height);
    place(p, m_area.left(), m_y);
    m_y += p.height;
}

QList<TableColumn> Layouter::tableColumns(const TableObject &table, const ReportDataset *data) const
{
    // A table without columns of its own shows the dataset's fields, titled with their names.
    // Without a dataset as well, the list is empty.
    if (!table.columns.isEmpty() || !data)
        return table.columns;
    QList<TableColumn> cols;
    for (const QString &f : data->fields()) {
        TableColumn c;
        c.field = f;
        c.title = f;
        cols.append(c);
    }
    return cols;
}

// Columns without a width share what the fixed ones leave: in a table of 190 mm with widths 40, 0
// and 0 the last two get 75 each. A share is at least 5 mm, even if the table then becomes wider
// than designed.
QList<double> Layouter::columnWidths(const TableObject &table, const QList<TableColumn> &cols) const
{
    QList<double> widths;
    double fixed = 0;
    int shared = 0;
    for (const TableColumn &c : cols) {
        widths.append(c.width);
        if (c.width > 0)
            fixed += c.width;
        else
            ++shared;
    }
    if (shared > 0) {
        const double each = qMax(5.0, (table.geometry.width() - fixed) / shared);
        for (double &w : widths)
            if (w <= 0)
                w = each;
    }
    return widths;
}

// Prints the titles at m_y and moves m_y below them. Room must be there already; x is the left
// edge of the table on the page.
void Layouter::printTableHeader(const TableObject &table, const QList<TableColumn> &cols,
                                const QList<double> &widths, double x)
{
    PreparedPage &page = m_out.pages.last();
    for (int c = 0; c < cols.size(); ++c) {
        PreparedItem it;
        it.kind = ObjectKind::Text;
        it.rect = QRectF(x, m_y, widths.at(c), table.headerHeight);
        it.text = cols.at(c).title;
        it.font = table.headerFont;
        it.alignment = Qt::AlignCenter;
        it.background = table.headerBackground;
        if (table.gridLines) {
            it.frame.setAll(true);
            it.frame.width = table.lineWidth;
        }
        // The header keeps its height, so long titles shrink or wrap inside it.
        fitText(it, false);
        page.items.append(it);
        x += widths.at(c);
    }
    m_y += table.headerHeight;
}

// Prints a band around a table that grows with its rows: first the objects above the table's lower
// edge, then header and rows over as many pages as needed, then the objects below. A missing
// dataset gives a warning and a table with a header but no rows.
void Layouter::printBandWithTable(const ReportBand &band, const TableObject &table)
{
    const ReportDataset *data = m_report.dataset(table.dataset);
    if (!data)
        m_eval.warnings().append(QStringLiteral("数据集不存在：%1").arg(table.dataset));
    const QList<TableColumn> cols = tableColumns(table, data);
    const QList<double> widths = columnWidths(table, cols);
    const double tableBottom = table.geometry.bottom();

    // Objects above the table go with the band's start, the others after it.
    Placed before, after;
    for (const auto &o : band.objects) {
        if (o.get() == &table)
            continue;
        PreparedItem it = evaluateObject(*o);
        if (it.kind == ObjectKind::Text)
            fitText(it, false);
        if (o->geometry.top() >= tableBottom - 0.001) {
            // Made relative to the table's lower edge: with the table ending at 60 mm, an object
            // at 65 mm follows 5 mm below the last row.
            it.rect.translate(0, -tableBottom);
            after.items.append(it);
        } else {
            before.items.append(it);
        }
    }
    after.height = qMax(0.0, band.height - tableBottom);

    // Keeps the start of the band, the table header and one row of normal height together, so a
    // header does not end a page alone.
    ensureSpace(table.geometry.top() + table.headerHeight + table.rowHeight);
    const double bandTop = m_y;
    place(before, m_area.left(), bandTop);
    m_y = bandTop + table.geometry.top();
    const double x = m_area.left() + table.geometry.left();
    printTableHeader(table, cols, widths, x);

    const int rows = data ? data->rowCount() : 0;
    for (int r = 0; r < rows; ++r) {
        // The cells are read directly by row; this is for the page headers and footers printed if
        // the row breaks the page.
        m_eval.setRow(table.dataset, r);
        QList<PreparedItem> cells;
        double h = table.rowHeight;
        double cx = x;
        for (int c = 0; c < cols.size(); ++c) {
            PreparedItem it;
            it.kind = ObjectKind::Text;
            it.value = data->value(r, cols.at(c).field);
            bool formatted = false;
            it.text = cols.at(c).format.apply(it.value, &formatted);
            if (!formatted)
                it.text = valueText(it.value);
            it.font = table.font;
            it.alignment = cols.at(c).alignment;
            it.wordWrap = table.wordWrap;
            if (table.gridLines) {
                it.frame.setAll(true);
                it.frame.width = table.lineWidth;
            }
            // The top stays 0 until the row's height is known and its page is chosen.
            it.rect = QRectF(cx, 0, widths.at(c), table.rowHeight);
            fitText(it, table.wordWrap);
            h = qMax(h, it.rect.height());
            cx += widths.at(c);
            cells.append(it);
        }
        // Checked here and not by ensureSpace, because the table header must be repeated after the
        // break.
        if (m_y + h > limit() + 0.001) {
            newPage();
            printTableHeader(table, cols, widths, x);
        }
        PreparedPage &page = m_out.pages.last();
        for (PreparedItem &it : cells) {
            it.rect.moveTop(m_y);
            // Cells take the height of the tallest one, so the grid lines of a row meet.
            it.rect.setHeight(h);
            page.items.append(it);
        }
        m_y += h;
    }
    if (!after.items.isEmpty() || after.height > 0) {
        // The part below the table moves to the next page as a whole when it does not fit.
        ensureSpace(after.height);
        place(after, m_area.left(), m_y);
        m_y += after.height;
    }
}

// Labels are placed without moving m_y; this moves it past the whole row. With no row open nothing
// happens, so it can be called at any time.
void Layouter::flushLabelRow()
{
    if (m_labelColumn > 0) {
        m_y += m_labelHeight;
        m_labelColumn = 0;
    }
}

void Layouter::printMasterRow(const ReportBand &band)
{
    // An ordinary band goes down the page, one row below the other.
    if (band.columns <= 1) {
        printBand(band);
        return;
    }
    // Labels: rows laid out across the columns, then down.
    const double colWidth = band.columnWidth > 0 ? band.columnWidth : m_area.width() / band.columns;
    const Placed p = evaluateBand(band);
    // Room is checked at the first column alone, so that a break cannot split a row of labels over
    // two pages.
    if (m_labelColumn == 0)
        ensureSpace(p.height);
    if (m_labelColumn == 0)
        m_labelHeight = p.height;
    // The tallest label so far decides where the next row of labels begins.
    m_labelHeight = qMax(m_labelHeight, p.height);
    place(p, m_area.left() + m_labelColumn * colWidth, m_y);
    // With three columns the fourth label starts a new row at column 0.
    if (++m_labelColumn >= band.columns)
        flushLabelRow();
}

// Prints the master band once per row, with group headers and footers wherever a group's key
// changes. Rows are not sorted here: equal keys that are not next to each other make separate
// groups. With no rows the column headers are still printed, but no group bands.
void Layouter::runMaster(const ReportBand &master)
{
    const ReportDataset *data = m_report.dataset(master.dataset);
    if (!data)
        m_eval.warnings().append(QStringLiteral("数据集不存在：%1").arg(master.dataset));
    m_eval.setMaster(data);
    const int rows = data ? data->rowCount() : 0;

    // Group levels in band order; each footer belongs to the header it names,
    // else to the innermost header without a footer.
    QList<const ReportBand *> headers;
    // A header's index is its group level, 0 being the outermost.
    for (const ReportBand &b : m_page.bands)
        if (b.type == BandType::GroupHeader)
            headers.append(&b);
    QList<const ReportBand *> footers(headers.size(), nullptr);
    for (const ReportBand &b : m_page.bands) {
        if (b.type != BandType::GroupFooter)
            continue;
        int level = -1;
        if (!b.group.isEmpty()) {
            for (int i = 0; i < headers.size(); ++i)
                if (headers.at(i)->name.compare(b.group, Qt::CaseInsensitive) == 0)
                    level = i;
        } else {
            // With headers A and B and two unnamed footers, the first footer goes to B and the
            // second to A.
            for (int i = int(headers.size()) - 1; i >= 0; --i)
                if (!footers.at(i)) {
                    level = i;
                    break;
                }
        }
        // A level keeps its first footer; further ones for it, and those naming an unknown group,
        // are not printed.
        if (level >= 0 && !footers.at(level))
            footers[level] = &b;
    }

    // Moves the evaluator to the row it reads, so callers must set the row again before they
    // print.
    auto keyOf = [&](int level, int row) {
        m_eval.setRow(master.dataset, row);
        return m_eval.evaluate(headers.at(level)->condition, DisplayFormat());
    };
    QList<int> groupStart(headers.size(), 0);
    QStringList keys;
    for (int i = 0; i < headers.size(); ++i)
        keys.append(QString());

    // Prints the footers from the innermost level out to downTo. Fields show the group's last row,
    // and sums and counts cover the rows from groupStart to that row.
    auto closeLevels = [&](int downTo, int lastRow) {
        for (int level = int(headers.size()) - 1; level >= downTo; --level) {
            if (!footers.at(level))
                continue;
            m_eval.setRow(master.dataset, lastRow);
            m_eval.setAggregateRange(groupStart.at(level), lastRow);
            printBand(*footers.at(level));
        }
        // Back to the whole dataset, or bands printed later would total just this group.
        m_eval.setAggregateRange(-1, -1);
    };

    // A long list reports its rows as it lays them out, and can be cancelled.
    std::optional<ProgressScope> progress;
    if (rows >= kRowsShowingProgress) {
        progress.emplace(kReportLayoutProgressText, rows);
        progress->step(0);
    }

    // Set before the header is printed, so page breaks from there on repeat it.
    m_masterRunning = true;
    if (!m_columnHeaders.isEmpty()) {
        double h = 0;
        for (const ReportBand *b : m_columnHeaders)
            h += b->height;
        // Asks for the headers and the first row together, so they do not stand alone at the end
        // of a page.
        ensureSpace(h + (rows > 0 ? master.height : 0));
        printColumnHeader();
    }
    int line = 0;
    for (int r = 0; r < rows; ++r) {
        // The outermost level whose key differs from the row before; the number of levels means no
        // change. The first row opens every level.
        int changed = int(headers.size());
        for (int level = 0; level < headers.size(); ++level) {
            const QString k = keyOf(level, r);
            if (r == 0 || k != keys.at(level)) {
                changed = level;
                break;
            }
        }
        // The old groups are closed before the loop below overwrites their start rows, which the
        // footers' totals need.
        if (r > 0 && changed < headers.size())
            closeLevels(changed, r - 1);
        // A change at one level starts the inner ones anew as well, even if their own keys are
        // equal.
        for (int level = changed; level < headers.size(); ++level) {
            keys[level] = keyOf(level, r);
            groupStart[level] = r;
            // The group's rows, for aggregates in its header.
            int last = r;
            while (last + 1 < rows) {
                bool same = true;
                // The outer keys are compared too, because an inner group ends where an outer one
                // does.
                for (int l = 0; l <= level && same; ++l)
                    same = keyOf(l, last + 1) == keys.at(l);
                if (!same)
                    break;
                ++last;
            }
            // The look-ahead above has moved the evaluator past this row; without this the header
            // would show a later row.
            m_eval.setRow(master.dataset, r);
            m_eval.setAggregateRange(r, last);
            flushLabelRow();
            // Keeps a group header on the same page as its first row, at the designed height.
            ensureSpace(headers.at(level)->height + master.height);
            printBand(*headers.at(level));
            m_eval.setAggregateRange(-1, -1);
            // Line numbers start again at 1 in each group, whichever level changed.
            line = 0;
        }
        m_eval.setRow(master.dataset, r);
        m_eval.setLine(++line);
        printMasterRow(master);
        if (progress)
            progress->step(r + 1);
    }
    flushLabelRow();
    if (rows > 0)
        closeLevels(0, rows - 1);
    m_masterRunning = false;
    // Summaries and the last page's footers then show the final row, while their totals cover the
    // whole dataset.
    if (rows > 0)
        m_eval.setRow(master.dataset, rows - 1);
}

// Sorts the bands, prints the body and closes the last page. The footers' height must be summed
// before startPage, because limit() depends on it.
PreparedReport Layouter::run()
{
    m_out.title = m_report.description.isEmpty() ? m_report.name : m_report.description;
    const QSizeF size = m_page.pageSize();
    m_area = m_page.printableRect();
    m_contentBottom = m_area.bottom();
    // With margins that leave 1 mm or less, the whole sheet is used, so a result is still produced
    // along with the warning.
    if (m_area.height() <= 1 || m_area.width() <= 1) {
        m_out.warnings.append(QStringLiteral("页边距太大，页面上没有可打印的地方"));
        m_area = QRectF(0, 0, size.width(), size.height());
        m_contentBottom = size.height();
    }
    const ReportBand *master = nullptr;
    for (const ReportBand &b : m_page.bands) {
        switch (b.type) {
        case BandType::ReportTitle:
            m_titles.append(&b);
            break;
        case BandType::PageHeader:
            m_pageHeaders.append(&b);
            break;
        case BandType::PageFooter:
            m_pageFooters.append(&b);
            m_footerHeight += b.height;
            break;
        case BandType::ColumnHeader:
            m_columnHeaders.append(&b);
            break;
        case BandType::ReportSummary:
            m_summaries.append(&b);
            break;
        case BandType::MasterData:
            // The first master band drives the report; further ones are not printed.
            if (!master)
                master = &b;
            break;
        // Group headers and footers are picked up by runMaster, which needs their order.
        default:
            break;
        }
    }
    startPage();
    if (master)
        runMaster(*master);
    for (const ReportBand *b : m_summaries)
        printBand(*b);
    endPage();

    // Page numbers (a page in the file gets its numbers when read back).
    m_out.pages.numberPages(fillPageNumbers);
    m_out.warnings += m_eval.warnings();
    // Barcode and missing-table warnings are appended without a check, so repeated ones are
    // removed here.
    m_out.warnings.removeDuplicates();
    return m_out;
}

} // namespace

PreparedReport Report::prepare() const
{
    // A layouter serves one run; a new one each time lets the same report be prepared again from
    // the start.
    Layouter layouter(*this);
    return layouter.run();
}

} // namespace jxc::report
