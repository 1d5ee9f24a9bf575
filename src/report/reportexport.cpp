#include "report/reportexport.h"

#include "report/code39.h"
#include "report/reportrender.h"
#include "sheet/sheetwriter.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QStringEncoder>
#include <algorithm>
#include <cmath>

namespace jxc::report {

const QList<ExportFormatInfo> &exportFormats()
{
    static const QList<ExportFormatInfo> formats = {
        {ExportFormat::Pdf, QStringLiteral("PDF文件"), QStringLiteral("pdf"), QStringLiteral("PDF文件 (*.pdf)")},
        {ExportFormat::Xlsx, QStringLiteral("Excel文件"), QStringLiteral("xlsx"),
         QStringLiteral("Excel文件 (*.xlsx)")},
        {ExportFormat::Html, QStringLiteral("HTML文件"), QStringLiteral("html"),
         QStringLiteral("HTML文件 (*.html *.htm)")},
        {ExportFormat::Rtf, QStringLiteral("RTF文件"), QStringLiteral("rtf"), QStringLiteral("RTF文件 (*.rtf)")},
        {ExportFormat::Jpeg, QStringLiteral("JPEG图片"), QStringLiteral("jpg"),
         QStringLiteral("JPEG图片 (*.jpg *.jpeg)")},
        {ExportFormat::Png, QStringLiteral("PNG图片"), QStringLiteral("png"), QStringLiteral("PNG图片 (*.png)")},
    };
    return formats;
}

const ExportFormatInfo &exportFormatInfo(ExportFormat format)
{
    for (const ExportFormatInfo &i : exportFormats())
        if (i.format == format)
            return i;
    return exportFormats().first();
}

namespace {

void setError(QString *error, const QString &text)
{
    if (error)
 *error = text;
}

QString cannotWrite(const QString &path) { return QStringLiteral("不能写入文件：%1").arg(path); }

bool writeFile(const QString &path, const QByteArray &data, QString *error)
{
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size() || !f.commit()) {
        setError(error, cannotWrite(path));
        return false;
    }
    return true;
}

QPageLayout pageLayout(const QSizeF &size)
{
    const bool landscape = size.width() > size.height();
    const QSizeF portrait = landscape ? size.transposed() : size;
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter, QString(), QPageSize::ExactMatch),
                       landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

QString mm(double v) { return QString::number(v, 'f', 2) + QStringLiteral("mm"); }
QString n2(double v) { return QString::number(v, 'f', 3); }

QString htmlEscape(const QString &t) { return t.toHtmlEscaped(); }

// The text an exported item shows; a barcode that could not be drawn says why.
QString itemText(const PreparedItem &it)
{
    return it.kind == ObjectKind::Barcode && !it.barcodeOk ? QStringLiteral("条码错误：") + it.barcodeError : it.text;
}

} // namespace

QList<QList<const PreparedItem *>> textLines(const PreparedPage &page)
{
    QList<const PreparedItem *> items;
    for (const PreparedItem &it : page.items)
        if (it.kind == ObjectKind::Text || (it.kind == ObjectKind::Barcode && it.showText))
            items.append(&it);
    std::stable_sort(items.begin(), items.end(), [](const PreparedItem *a, const PreparedItem *b) {
        return a->rect.top() < b->rect.top();
    });
    QList<QList<const PreparedItem *>> lines;
    double lineTop = -1e9;
    for (const PreparedItem *it : items) {
        if (lines.isEmpty() || it->rect.top() - lineTop > 0.5) {
            lines.append(QList<const PreparedItem *>());
            lineTop = it->rect.top();
        }
        lines.last().append(it);
    }
    for (auto &line : lines)
        std::stable_sort(line.begin(), line.end(), [](const PreparedItem *a, const PreparedItem *b) {
            return a->rect.left() < b->rect.left();
        });
    return lines;
}

// --- PDF ------------------------------------------------------------------------------

bool exportPdf(const PreparedReport &report, const QString &path, QString *error)
{
    {
        QFile probe(path);
        if (!probe.open(QIODevice::WriteOnly)) {
            setError(error, cannotWrite(path));
            return false;
        }
    }
    QPdfWriter writer(path);
    writer.setResolution(600);
    writer.setCreator(QStringLiteral("jxc"));
    writer.setTitle(report.title);
    const QSizeF first = report.pages.isEmpty() ? QSizeF(210, 297) : report.pages.first().size;
    writer.setPageLayout(pageLayout(first));
    QPainter painter;
    if (!painter.begin(&writer)) {
        setError(error, cannotWrite(path));
        return false;
    }
    const double k = writer.resolution() / 25.4;
    for (int i = 0; i < report.pages.size(); ++i) {
        if (i > 0) {
            writer.setPageLayout(pageLayout(report.pages.at(i).size));
            writer.newPage();
        }
        renderPage(painter, report.pages.at(i), k);
    }
    painter.end();
    return true;
}

// --- pictures -------------------------------------------------------------------------

QStringList exportImages(const PreparedReport &report, const QString &path, ExportFormat format, double dpi,
                         QString *error)
{
    const QFileInfo info(path);
    const char *kind = format == ExportFormat::Jpeg ? "JPEG" : "PNG";
    QStringList files;
    for (int i = 0; i < report.pages.size(); ++i) {
        QString file = path;
        if (i > 0) {
            const QString suffix = info.suffix();
            const QString base = suffix.isEmpty() ? path : path.left(path.size() - suffix.size() - 1);
            file = base + QStringLiteral("_%1").arg(i + 1) + (suffix.isEmpty() ? QString() : QLatin1Char('.') + suffix);
        }
        const QImage image = renderPageImage(report.pages.at(i), dpi);
        if (!image.save(file, kind, format == ExportFormat::Jpeg ? 92 : -1)) {
            setError(error, cannotWrite(file));
            return {};
        }
        files.append(file);
    }
    return files;
}

// --- HTML -----------------------------------------------------------------------------

bool exportHtml(const PreparedReport &report, const QString &path, QString *error)
{
    QString h;
    h += QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n")
             .arg(htmlEscape(report.title));
    h += QStringLiteral(
        "<style>\n"
        "body{background:#808080;margin:0;padding:8px 0}\n"
        ".page{position:relative;background:#fff;margin:0 auto 8px auto;overflow:hidden;"
        "page-break-after:always}\n"
        ".page svg{position:absolute;left:0;top:0}\n"
        ".t{position:absolute;box-sizing:border-box;overflow:visible;display:flex;"
        "padding:0.3mm 0.8mm;white-space:pre;line-height:1.2}\n"
        ".t span{width:100%}\n"
        "@media print{body{background:none;padding:0}.page{margin:0}}\n"
        "</style>\n</head>\n<body>\n");
    for (const PreparedPage &page : report.pages) {
        h += QStringLiteral("<div class=\"page\" style=\"width:%1;height:%2\">\n")
                 .arg(mm(page.size.width()), mm(page.size.height()));
        // Graphics in millimetre units.
        QString svg;
        for (const PreparedItem &it : page.items) {
            const QRectF &r = it.rect;
            switch (it.kind) {
            case ObjectKind::Line:
                svg += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" stroke=\"%5\" "
                                      "stroke-width=\"%6\"/>\n")
                           .arg(n2(r.left()), n2(r.top()), n2(r.right()), n2(r.bottom()), it.color.name(),
                                n2(it.lineWidth));
                break;
            case ObjectKind::Rect:
                svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"%5\" "
                                      "stroke=\"%6\" stroke-width=\"%7\"/>\n")
                           .arg(n2(r.left()), n2(r.top()), n2(r.width()), n2(r.height()),
                                it.fill.isValid() ? it.fill.name() : QStringLiteral("none"),
                                it.lineWidth > 0 ? it.color.name() : QStringLiteral("none"), n2(it.lineWidth));
                break;
            case ObjectKind::Text:
                if (it.frame.any()) {
                    const FrameStyle &f = it.frame;
                    auto side = [&](bool on, double x1, double y1, double x2, double y2) {
                        if (on)
                            svg += QStringLiteral("<line x1=\"%1\" y1=\"%2\" x2=\"%3\" y2=\"%4\" stroke=\"%5\" "
                                                  "stroke-width=\"%6\"/>\n")
                                       .arg(n2(x1), n2(y1), n2(x2), n2(y2), f.color.name(), n2(f.width));
                    };
                    side(f.left, r.left(), r.top(), r.left(), r.bottom());
                    side(f.top, r.left(), r.top(), r.right(), r.top());
                    side(f.right, r.right(), r.top(), r.right(), r.bottom());
                    side(f.bottom, r.left(), r.bottom(), r.right(), r.bottom());
                }
                break;
            case ObjectKind::Barcode: {
                const Code39Result c = code39::encode(it.text);
                if (!c.ok) {
                    svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"none\" "
                                          "stroke=\"#cc0000\" stroke-width=\"0.3\"/>\n")
                               .arg(n2(r.left()), n2(r.top()), n2(r.width()), n2(r.height()));
                    break;
                }
                const QList<double> widths = code39::elementWidths(c.pattern, it.ratio);
                double total = 0;
                for (double w : widths)
                    total += w;
                const double textH = it.showText ? it.font.size * 25.4 / 72 * 1.25 : 0;
                const double barH = textH < r.height() * 0.6 ? r.height() - textH : r.height();
                const double module = r.width() / total;
                double x = r.left();
                for (int i = 0; i < widths.size(); ++i) {
                    if (i % 2 == 0)
                        svg += QStringLiteral("<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"#000\"/>\n")
                                   .arg(n2(x), n2(r.top()), n2(widths.at(i) * module), n2(barH));
                    x += widths.at(i) * module;
                }
                break;
            }
            default:
                break;
            }
        }
        if (!svg.isEmpty())
            h += QStringLiteral("<svg width=\"%1\" height=\"%2\" viewBox=\"0 0 %3 %4\">\n%5</svg>\n")
                     .arg(mm(page.size.width()), mm(page.size.height()), n2(page.size.width()),
                          n2(page.size.height()), svg);
        for (const PreparedItem &it : page.items) {
            const QRectF &r = it.rect;
            if (it.kind == ObjectKind::Picture && !it.image.isNull()) {
                QByteArray png;
                QBuffer buf(&png);
                buf.open(QIODevice::WriteOnly);
                it.image.save(&buf, "PNG");
                h += QStringLiteral("<img style=\"position:absolute;left:%1;top:%2;width:%3;height:%4;"
                                    "object-fit:%5\" src=\"data:image/png;base64,%6\">\n")
                         .arg(mm(r.left()), mm(r.top()), mm(r.width()), mm(r.height()),
                              it.keepAspect ? QStringLiteral("contain") : QStringLiteral("fill"),
                              QString::fromLatin1(png.toBase64()));
                continue;
            }
            const bool barcodeText = it.kind == ObjectKind::Barcode;
            if (it.kind != ObjectKind::Text && !barcodeText)
                continue;
            if (barcodeText && it.barcodeOk && !it.showText)
                continue;
            QString text = itemText(it);
            if (text.isEmpty() && !it.background.isValid())
                continue;
            QString style = QStringLiteral("left:%1;top:%2;width:%3;height:%4;font-family:'%5';font-size:%6pt;")
                                .arg(mm(r.left()), mm(r.top()), mm(r.width()), mm(r.height()),
                                     it.font.family, QString::number(it.font.size));
            if (it.font.bold)
                style += QStringLiteral("font-weight:bold;");
            if (it.font.italic)
                style += QStringLiteral("font-style:italic;");
            if (it.font.underline)
                style += QStringLiteral("text-decoration:underline;");
            if (it.font.color != QColor(Qt::black))
                style += QStringLiteral("color:%1;").arg(it.font.color.name());
            if (barcodeText) {
                style += it.barcodeOk ? QStringLiteral("align-items:flex-end;text-align:center;")
                                      : QStringLiteral("align-items:center;text-align:center;color:#cc0000;"
                                                       "white-space:normal;");
            } else {
                if (it.background.isValid())
                    style += QStringLiteral("background:%1;").arg(it.background.name());
                if (it.wordWrap)
                    style += it.wrapAnywhere ? QStringLiteral("white-space:pre-wrap;word-break:break-all;")
                                             : QStringLiteral("white-space:pre-wrap;");
                if (it.alignment & Qt::AlignTop)
                    style += QStringLiteral("align-items:flex-start;");
                else if (it.alignment & Qt::AlignBottom)
                    style += QStringLiteral("align-items:flex-end;");
                else
                    style += QStringLiteral("align-items:center;");
                if (it.alignment & Qt::AlignRight)
                    style += QStringLiteral("text-align:right;");
                else if (it.alignment & Qt::AlignHCenter)
                    style += QStringLiteral("text-align:center;");
            }
            h += QStringLiteral("<div class=\"t\" style=\"%1\"><span>%2</span></div>\n").arg(style, htmlEscape(text));
        }
        h += QStringLiteral("</div>\n");
    }
    h += QStringLiteral("</body>\n</html>\n");
    return writeFile(path, h.toUtf8(), error);
}

// --- RTF ------------------------------------------------------------------------------

namespace {

QString rtfEscape(const QString &text)
{
    QString out;
    for (QChar c : text) {
        const ushort u = c.unicode();
        if (c == QLatin1Char('\\') || c == QLatin1Char('{') || c == QLatin1Char('}')) {
            out += QLatin1Char('\\');
            out += c;
        } else if (c == QLatin1Char('\n')) {
            out += QStringLiteral("\\line ");
        } else if (u < 0x80) {
            out += c;
        } else {
            // \uN with a signed 16-bit N, followed by one fallback character.
            out += QStringLiteral("\\u%1?").arg(qint16(u));
        }
    }
    return out;
}

int twips(double millimetres) { return int(std::lround(millimetres * 1440.0 / 25.4)); }

} // namespace

bool exportRtf(const PreparedReport &report, const QString &path, QString *error)
{
    QString r;
    r += QStringLiteral("{\\rtf1\\ansi\\ansicpg936\\deff0\\uc1\n");
    r += QStringLiteral("{\\fonttbl{\\f0\\fnil\\fcharset134 WenQuanYi Zen Hei;}}\n");
    const QSizeF first = report.pages.isEmpty() ? QSizeF(210, 297) : report.pages.first().size;
    r += QStringLiteral("\\paperw%1\\paperh%2\\margl567\\margr567\\margt567\\margb567%3\n")
             .arg(twips(first.width()))
             .arg(twips(first.height()))
             .arg(first.width() > first.height() ? QStringLiteral("\\landscape") : QString());
    const double left = 10;  // the RTF page margin (567 twips)
    for (int p = 0; p < report.pages.size(); ++p) {
        if (p > 0)
            r += QStringLiteral("\\page\n");
        for (const auto &line : textLines(report.pages.at(p))) {
            QString tabs, body;
            double size = 0;
            bool firstItem = true;
            for (const PreparedItem *it : line) {
                const QString text = itemText(*it);
                if (text.isEmpty())
                    continue;
                size = qMax(size, it->font.size);
                // A tab stop at the text's anchor: left edge, centre or right edge.
                double anchor = it->rect.left() + kTextPaddingX;
                QString kind;
                if (it->alignment & Qt::AlignRight) {
                    anchor = it->rect.right() - kTextPaddingX;
                    kind = QStringLiteral("\\tqr");
                } else if (it->alignment & Qt::AlignHCenter || it->kind == ObjectKind::Barcode) {
                    anchor = it->rect.center().x();
                    kind = QStringLiteral("\\tqc");
                }
                anchor = qMax(0.0, anchor - left);
                if (!(firstItem && kind.isEmpty() && anchor < 0.5)) {
                    tabs += kind + QStringLiteral("\\tx%1").arg(twips(anchor));
                    body += QStringLiteral("\\tab ");
                }
                firstItem = false;
                QString text2 = text;
                text2.replace(QLatin1Char('\n'), QLatin1Char(' '));
                if (it->font.bold)
                    body += QStringLiteral("{\\b ") + rtfEscape(text2) + QStringLiteral("}");
                else
                    body += rtfEscape(text2);
            }
            if (body.isEmpty())
                continue;
            r += QStringLiteral("\\pard\\plain\\f0\\fs%1%2 %3\\par\n").arg(int(std::lround(size * 2))).arg(tabs, body);
        }
    }
    r += QStringLiteral("}\n");
    return writeFile(path, r.toLatin1(), error);
}

// --- spreadsheet ------------------------------------------------------------------------

bool exportXlsx(const PreparedReport &report, const QString &path, QString *error)
{
    // Columns: the distinct left edges of all texts (to half a millimetre).
    QList<double> edges;
    for (const PreparedPage &page : report.pages)
        for (const auto &line : textLines(page))
            for (const PreparedItem *it : line)
                edges.append(it->rect.left());
    std::sort(edges.begin(), edges.end());
    QList<double> columns;
    for (double e : edges)
        if (columns.isEmpty() || e - columns.last() > 0.5)
            columns.append(e);
    auto columnOf = [&](double x) {
        int best = 0;
        for (int i = 0; i < columns.size(); ++i)
            if (columns.at(i) <= x + 0.5)
                best = i;
        return best;
    };
    try {
        jxc::sheet::SheetWriter writer(path, QStringLiteral("报表"));
        for (int c = 0; c < columns.size(); ++c) {
            const double next = c + 1 < columns.size() ? columns.at(c + 1) : columns.at(c) + 25;
            writer.setColumnWidth(c, qMax(2.0, (next - columns.at(c)) / 2.0));
        }
        int row = 0;
        for (const PreparedPage &page : report.pages) {
            for (const auto &line : textLines(page)) {
                bool any = false;
                int lastColumn = -1;
                for (const PreparedItem *it : line) {
                    const QString text = itemText(*it);
                    if (text.isEmpty())
                        continue;
                    int column = columnOf(it->rect.left());
                    if (column <= lastColumn)
                        column = lastColumn + 1;
                    lastColumn = column;
                    jxc::sheet::CellStyle style;
                    style.bold = it->font.bold;
                    style.centered = (it->alignment & Qt::AlignHCenter) != 0;
                    bool isNumber = false;
                    const int t = it->value.typeId();
                    if (t == QMetaType::Double || t == QMetaType::Int || t == QMetaType::LongLong) {
                        // A number cell shown the way the report shows it:
                        // its decimals, thousands separators and currency sign.
                        QString plain = text;
                        const bool sign = plain.contains(QStringLiteral("￥"));
                        const bool thousands = plain.contains(QLatin1Char(','));
                        plain.remove(QStringLiteral("￥")).remove(QLatin1Char(','));
                        bool ok = false;
                        const double v = plain.toDouble(&ok);
                        if (ok) {
                            const int dot = int(plain.indexOf(QLatin1Char('.')));
                            const int decimals = dot < 0 ? 0 : int(plain.size()) - dot - 1;
                            QString body = thousands ? QStringLiteral("#,0") : QStringLiteral("0");
                            if (decimals > 0)
                                body += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
                            const QString s = sign ? QStringLiteral("￥") : QString();
                            if (sign || thousands || decimals > 0)
                                style.numberPattern = s + body + QStringLiteral(";-") + s + body;
                            writer.writeNumber(row, column, v, style);
                            isNumber = true;
                        }
                    }
                    if (!isNumber)
                        writer.writeText(row, column, text, style);
                    any = true;
                }
                if (any)
                    ++row;
            }
            ++row;  // an empty row between pages
        }
        writer.close();
    } catch (const jxc::AppError &e) {
        setError(error, e.text());
        return false;
    } catch (const std::exception &e) {
        setError(error, QString::fromUtf8(e.what()));
        return false;
    }
    return true;
}

bool exportReport(const PreparedReport &report, ExportFormat format, const QString &path, QString *error)
{
    switch (format) {
    case ExportFormat::Pdf:
        return exportPdf(report, path, error);
    case ExportFormat::Png:
    case ExportFormat::Jpeg:
        return !exportImages(report, path, format, 150, error).isEmpty() || report.pages.isEmpty();
    case ExportFormat::Html:
        return exportHtml(report, path, error);
    case ExportFormat::Rtf:
        return exportRtf(report, path, error);
    case ExportFormat::Xlsx:
        return exportXlsx(report, path, error);
    }
    return false;
}

} // namespace jxc::report
