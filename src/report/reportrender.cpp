/*
 * Paints the items of a prepared page with a QPainter, turning millimetres into device units by
 * one scale factor. renderPage() does the drawing and takes the items in list order, so a later
 * item covers an earlier one; textWrapFlags() gives it the same wrap mode for drawing a text and
 * for measuring it. renderPageImage() is a wrapper that makes a white image of the page's size and
 * has renderPage() fill it. Fonts and line widths go through the same factor as positions, so
 * proportions hold on every device.
 */
#include "report/reportrender.h"

#include "report/code39.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPainter>
#include <QPen>
#include <cmath>

namespace jxc::report {

namespace {

// Cancels the device's resolution, because Qt turns points into pixels with the logical dpi. For
// 10 points wanted at 300 dots per inch on a 96 dpi device the font is set to 10 * 300 / 96 =
// 31.25 points, which comes out about 41.7 pixels tall, exactly 10/72 inch at 300 dpi.
QFont deviceFont(const ReportFont &f, const QPainter &painter, double dotsPerMm)
{
    QFont font = f.toQFont();
    // Point size such that the glyphs are f.size points tall at dotsPerMm,
    // whatever resolution the device reports.
    const int dpi = painter.device() ? painter.device()->logicalDpiY() : 96;
    font.setPointSizeF(f.size * dotsPerMm * 25.4 / (dpi > 0 ? dpi : 96));
    return font;
}

QPen linePen(double widthMm, const QColor &color, double dotsPerMm)
{
    QPen pen(color.isValid() ? color : QColor(Qt::black));
    // Half a device unit is the least width: a 0.1 mm line at 96 dpi would be only 0.38 units, and
    // a width of 0 would switch QPainter to a cosmetic one-pixel pen.
    pen.setWidthF(qMax(0.5, widthMm * dotsPerMm));
    // Square caps reach half a line width past each end, so frame sides drawn one by one close at
    // the corners.
    pen.setCapStyle(Qt::SquareCap);
    return pen;
}

void drawFrame(QPainter &p, const QRectF &r, const FrameStyle &f, double dotsPerMm)
{
    if (!f.any())
        return;
    p.setPen(linePen(f.width, f.color, dotsPerMm));
    if (f.left)
        p.drawLine(r.topLeft(), r.bottomLeft());
    if (f.top)
        p.drawLine(r.topLeft(), r.topRight());
    if (f.right)
        p.drawLine(r.topRight(), r.bottomRight());
    if (f.bottom)
        p.drawLine(r.bottomLeft(), r.bottomRight());
}

} // namespace

int textWrapFlags(const PreparedItem &item)
{
    // Without a wrap flag drawText breaks only at line feeds already in the text.
    if (!item.wordWrap)
        return 0;
    return item.wrapAnywhere ? int(Qt::TextWrapAnywhere) : int(Qt::TextWordWrap);
}

void renderPage(QPainter &p, const PreparedPage &page, double k, const QPointF &origin, QList<int> *overflowing)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    auto toDevice = [&](const QRectF &mm) {
        return QRectF(origin.x() + mm.x() * k, origin.y() + mm.y() * k, mm.width() * k, mm.height() * k);
    };
    for (int index = 0; index < page.items.size(); ++index) {
        const PreparedItem &it = page.items.at(index);
        const QRectF r = toDevice(it.rect);
        switch (it.kind) {
        case ObjectKind::Text: {
            if (it.background.isValid())
                p.fillRect(r, it.background);
            if (!it.text.isEmpty()) {
                // Printed texts are not clipped: the layout made the text fit
                // its box, and a text that cannot fit is drawn whole rather
                // than cut, so the page always shows what a PDF's text layer
                // holds. Only the designer's view cuts at the box.
                p.save();
                if (it.clipToBox)
                    p.setClipRect(r.adjusted(-0.5, -0.5, 0.5, 0.5));
                // The font has to be set before the width test below, which measures with the
                // painter's current font.
                p.setFont(deviceFont(it.font, p, k));
                p.setPen(it.font.color);
                const QRectF inner = r.adjusted(kTextPaddingX * k, kTextPaddingY * k, -kTextPaddingX * k,
                                                -kTextPaddingY * k);
                Qt::Alignment align = it.alignment;
                if (!it.wordWrap && (align & Qt::AlignHCenter) &&
                    p.fontMetrics().horizontalAdvance(it.text) > inner.width()) {
                    // A centred text too wide for its box keeps its beginning in sight.
                    align = (align & ~Qt::AlignHorizontal_Mask) | Qt::AlignLeft;
                }
                // drawText would clip to its rectangle without TextDontClip.
                const int flags = int(align) | textWrapFlags(it) | (it.clipToBox ? 0 : int(Qt::TextDontClip));
                p.drawText(inner, flags, it.text);
                if (overflowing) {
                    // Measured with the rectangle and flags used for drawing, so the lines break
                    // at the same places.
                    const QRectF used = QFontMetricsF(p.font(), p.device()).boundingRect(inner, flags, it.text);
                    // Half a pixel and a hundredth of the box for rounding.
                    const double slackX = 0.5 + r.width() * 0.01, slackY = 0.5 + r.height() * 0.01;
                    // The limit is the whole box, not the padded inner one, so lines may run into
                    // the padding. A box 300 units wide allows 3.5 units on each side.
                    if (used.left() < r.left() - slackX || used.right() > r.right() + slackX ||
                        used.top() < r.top() - slackY || used.bottom() > r.bottom() + slackY)
                        overflowing->append(index);
                }
                // Lifts the clip before the frame is drawn, so its lines keep their full width.
                p.restore();
            }
            drawFrame(p, r, it.frame, k);
            break;
        }
        case ObjectKind::Line:
            p.setPen(linePen(it.lineWidth, it.color, k));
            // The rectangle serves as a diagonal: zero height gives a horizontal line, zero width
            // a vertical one.
            p.drawLine(r.topLeft(), r.bottomRight());
            break;
        case ObjectKind::Rect:
            p.setBrush(it.fill.isValid() ? QBrush(it.fill) : QBrush(Qt::NoBrush));
            // linePen() would raise a width of 0 to half a unit, so a rectangle without border
            // needs NoPen.
            if (it.lineWidth > 0)
                p.setPen(linePen(it.lineWidth, it.color, k));
            else
                p.setPen(Qt::NoPen);
            p.drawRect(r);
            p.setBrush(Qt::NoBrush);
            break;
        case ObjectKind::Picture: {
            if (it.image.isNull())
                break;
            QRectF target = r;
            if (it.keepAspect) {
                // A 200 x 100 picture in a 50 x 50 box becomes 50 x 25 and is centred, leaving
                // 12.5 units free above and below.
                const QSizeF s = QSizeF(it.image.size()).scaled(r.size(), Qt::KeepAspectRatio);
                target = QRectF(r.center().x() - s.width() / 2, r.center().y() - s.height() / 2, s.width(),
                                s.height());
            }
            p.drawImage(target, it.image);
            break;
        }
        case ObjectKind::Barcode:
            // Smoothing would blur the bar edges into grey; it is switched on again for the items
            // that follow.
            p.setRenderHint(QPainter::Antialiasing, false);
            code39::draw(p, r, it.text, it.ratio, it.showText, deviceFont(it.font, p, k));
            p.setRenderHint(QPainter::Antialiasing, true);
            break;
        case ObjectKind::Table:
            break;
        }
    }
    p.restore();
}

QImage renderPageImage(const PreparedPage &page, double dpi, QList<int> *overflowing)
{
    const double k = dpi / 25.4;
    // An A4 page at 96 dpi gives 794 x 1123 pixels. At least one pixel each way is kept, since a
    // QPainter cannot open on an empty image.
    QImage image(qMax(1, int(std::lround(page.size.width() * k))), qMax(1, int(std::lround(page.size.height() * k))),
                 QImage::Format_RGB32);
    // Has to precede the drawing, because deviceFont() reads the resolution back from the image.
    const int dpm = int(std::lround(dpi / 0.0254));
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    image.fill(Qt::white);
    QPainter p(&image);
    renderPage(p, page, k, {}, overflowing);
    p.end();
    return image;
}

} // namespace jxc::report
