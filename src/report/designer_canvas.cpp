/*
 * Draws the report page being designed and turns mouse, keyboard and drop input into edits of it.
 * The report belongs to the ReportDesigner behind m_designer; the canvas itself holds the tool,
 * the zoom and the state of the current drag. Positions are kept in millimetres on the sheet and
 * converted to pixels through dotsPerMm. A press chooses a drag mode, moves update the current
 * point and repaint a preview, and the release lets finishDrag hand the result to the designer, so
 * the report stays unchanged while the button is down. Painting and hit testing both take the band
 * layout from bandPlaces.
 */
#include "report/designer_canvas.h"

#include "report/code39.h"
#include "report/reportrender.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace jxc::report {

namespace {

// toWidget, toSheet and relayout all count on the same gap; changing it in just one of them would
// shift clicks away from what is painted.
constexpr double kSheetGap = 16;     // px around the sheet
constexpr double kHandleSize = 7;    // px
// Being in pixels, it is divided by dotsPerMm where a test runs in millimetres, so the catch
// distance on screen is the same at every zoom.
constexpr double kEdgeTolerance = 4; // px
constexpr double kGrid = 0.5;        // mm: mouse moves and sizes snap to it
constexpr double kMinBandHeight = 1; // mm

QColor bandColor(BandType type)
{
    switch (type) {
    case BandType::ReportTitle:
    case BandType::ReportSummary:
        return QColor(0xf4, 0xe3, 0xb5);
    case BandType::PageHeader:
    case BandType::PageFooter:
        return QColor(0xd6, 0xe4, 0xf0);
    case BandType::ColumnHeader:
        return QColor(0xdc, 0xec, 0xd4);
    case BandType::MasterData:
        return QColor(0xf0, 0xd8, 0xd8);
    case BandType::GroupHeader:
    case BandType::GroupFooter:
        return QColor(0xe4, 0xdc, 0xf0);
    }
    // Reached for a band type without a case above, which then shows in neutral grey.
    return QColor(0xe0, 0xe0, 0xe0);
}

QString bandCaption(const ReportBand &band)
{
    QString text = bandTypeTitle(band.type);
    if (!band.name.isEmpty())
        text += QStringLiteral("  ") + band.name;
    if (band.type == BandType::MasterData && !band.dataset.isEmpty())
        text += QStringLiteral("：") + band.dataset;
    if (band.type == BandType::GroupHeader && !band.condition.isEmpty())
        text += QStringLiteral("：") + band.condition;
    return text;
}

// Sets only what the text-like items share; frame, background, wrapping and clipping keep the
// defaults of PreparedItem until the caller changes them.
PreparedItem textItem(const QRectF &rect, const QString &text, const ReportFont &font, Qt::Alignment alignment)
{
    PreparedItem it;
    it.kind = ObjectKind::Text;
    it.rect = rect;
    it.text = text;
    it.font = font;
    it.alignment = alignment;
    return it;
}

// What an object looks like while it is designed: texts show their
// expressions, a barcode with expressions shows sample bars, a table its
// title row and one row of its fields.
QList<PreparedItem> designItems(const ReportObject &o, const QRectF &r)
{
    QList<PreparedItem> out;
    // Every case places its items in r and not in o.geometry, because r is already in sheet
    // coordinates and, during a drag, already moved or resized by paintEvent.
    switch (o.kind()) {
    case ObjectKind::Text: {
        const auto &t = static_cast<const TextObject &>(o);
        PreparedItem it = textItem(r, t.text, t.font, t.alignment);
        it.frame = t.frame;
        it.wordWrap = t.wordWrap;
        it.background = t.background;
        // The design view shows expressions, not values: cut them at their
        // box rather than let them run over the neighbours.
        it.clipToBox = true;
        out.append(it);
        break;
    }
    case ObjectKind::Line: {
        const auto &l = static_cast<const LineObject &>(o);
        PreparedItem it;
        it.kind = ObjectKind::Line;
        it.rect = r;
        it.lineWidth = l.lineWidth;
        it.color = l.color;
        out.append(it);
        break;
    }
    case ObjectKind::Rect: {
        const auto &rc = static_cast<const RectObject &>(o);
        PreparedItem it;
        it.kind = ObjectKind::Rect;
        it.rect = r;
        it.lineWidth = rc.lineWidth;
        it.color = rc.color;
        it.fill = rc.fill;
        out.append(it);
        break;
    }
    case ObjectKind::Picture: {
        const auto &p = static_cast<const PictureObject &>(o);
        if (p.image.isNull()) {
            // A picture without an image would leave nothing to see or aim at, so a grey labelled
            // box fills its rectangle.
            PreparedItem it = textItem(r, QStringLiteral("图片"), ReportFont(), Qt::AlignCenter);
            it.background = QColor(0xf2, 0xf2, 0xf2);
            it.font.color = QColor(0x80, 0x80, 0x80);
            out.append(it);
        } else {
            PreparedItem it;
            it.kind = ObjectKind::Picture;
            it.rect = r;
            it.image = p.image;
            it.keepAspect = p.keepAspect;
            out.append(it);
        }
        break;
    }
    case ObjectKind::Barcode: {
        const auto &b = static_cast<const BarcodeObject &>(o);
        PreparedItem it;
        it.kind = ObjectKind::Barcode;
        it.rect = r;
        it.ratio = b.ratio;
        it.font = b.font;
        it.text = b.text;
        it.showText = b.showText;
        // Text with a bracket is taken as an expression whose value is not known yet, and text
        // that code39 cannot encode has no bars of its own; both cases get the sample bars.
        if (b.text.contains(QLatin1Char('[')) || !code39::encode(b.text).ok) {
            // Sample bars, and the expression under them.
            const double textHeight = b.showText ? qMin(r.height() / 2, b.font.size * 0.5) : 0;
            it.text = QStringLiteral("12345678");
            it.showText = false;
            // The bars give up the strip that the expression needs. With a height of 15 and a font
            // size of 10 the strip is min(7.5, 5) = 5 mm, which leaves 10 mm of bars; the
            // half-height limit keeps bars visible in a low box.
            it.rect = QRectF(r.x(), r.y(), r.width(), r.height() - textHeight);
            out.append(it);
            if (b.showText)
                out.append(textItem(QRectF(r.x(), r.bottom() - textHeight, r.width(), textHeight), b.text, b.font,
                                    Qt::AlignCenter));
        } else {
            out.append(it);
        }
        break;
    }
    case ObjectKind::Table: {
        const auto &t = static_cast<const TableObject &>(o);
        QList<TableColumn> cols = t.columns;
        // Without columns the table stands for the whole dataset, shown as one column with the
        // cell text [*]. It is added to the local copy, so the object itself is not changed.
        if (cols.isEmpty()) {
            TableColumn c;
            c.title = QStringLiteral("（%1 的全部字段）").arg(t.dataset);
            c.field = QStringLiteral("*");
            cols.append(c);
        }
        double fixed = 0;
        int shared = 0;
        for (const TableColumn &c : cols) {
            if (c.width > 0)
                fixed += c.width;
            else
                ++shared;
        }
        // Columns without a positive width share what the fixed ones leave: a 100 mm table with 40
        // mm fixed and two open columns gives them (100 - 40) / 2 = 30 mm each. The 5 mm minimum
        // keeps them visible when the fixed ones use up the width, and the columns may then run
        // past the right side of r.
        const double each = shared > 0 ? qMax(5.0, (r.width() - fixed) / shared) : 0;
        double x = r.x();
        for (const TableColumn &c : cols) {
            const double w = c.width > 0 ? c.width : each;
            PreparedItem head = textItem(QRectF(x, r.y(), w, t.headerHeight), c.title, t.headerFont, Qt::AlignCenter);
            head.background = t.headerBackground;
            PreparedItem cell = textItem(QRectF(x, r.y() + t.headerHeight, w, t.rowHeight),
                                         QStringLiteral("[%1]").arg(c.field), t.font, c.alignment);
            if (t.gridLines) {
                head.frame.setAll(true);
                head.frame.width = t.lineWidth;
                cell.frame.setAll(true);
                cell.frame.width = t.lineWidth;
            }
            out.append(head);
            out.append(cell);
            x += w;
        }
        break;
    }
    }
    return out;
}

// Tells paintEvent which objects need the dashed helper outline. A text counts as outlined only
// with all four frame sides, since with three its extent would still be unclear.
bool hasVisibleOutline(const ReportObject &o)
{
    switch (o.kind()) {
    case ObjectKind::Text: {
        const FrameStyle &f = static_cast<const TextObject &>(o).frame;
        return f.left && f.top && f.right && f.bottom;
    }
    case ObjectKind::Rect:
        return static_cast<const RectObject &>(o).lineWidth > 0;
    case ObjectKind::Line:
        return true;
    default:
        return false;
    }
}

} // namespace

DesignCanvas::DesignCanvas(ReportDesigner *designer, QWidget *parent) : QWidget(parent), m_designer(designer)
{
    setObjectName(QStringLiteral("designCanvas"));
    setFocusPolicy(Qt::StrongFocus);
    // Without tracking Qt sends moves only while a button is held, and neither the cursor shape
    // nor the position readout would follow a free mouse.
    setMouseTracking(true);
    setAcceptDrops(true);
    setAutoFillBackground(false);
    // Reads the page through m_designer, so the designer must be there and have a report before
    // the canvas is built.
    relayout();
}

void DesignCanvas::setTool(Tool tool)
{
    m_tool = tool;
    setCursor(tool == Tool::Select ? Qt::ArrowCursor : Qt::CrossCursor);
}

void DesignCanvas::setZoom(double zoom)
{
    // The limits also keep dotsPerMm above zero, which toSheet divides by.
    m_zoom = qBound(0.25, zoom, 4.0);
    relayout();
}

// Pixels per millimetre on this screen: at 96 dpi and zoom 1 it is 96 / 25.4, about 3.78.
double DesignCanvas::dotsPerMm() const { return m_zoom * logicalDpiX() / 25.4; }

// Stacks the bands from the top margin down, each with a caption strip above its area. With a
// margin of 10, a caption height of c and a first band of 20, the first area runs from 10 + c to
// 30 + c and the next caption starts there. Entry i belongs to page.bands[i]. The list is computed
// anew on each call, so it must not be kept across a change of the bands.
QList<DesignCanvas::BandPlace> DesignCanvas::bandPlaces() const
{
    const ReportPage &page = m_designer->report().page;
    const QRectF printable = page.printableRect();
    QList<BandPlace> out;
    double y = page.marginTop;
    for (const ReportBand &b : page.bands) {
        BandPlace p;
        p.caption = QRectF(printable.left(), y, printable.width(), kBandCaptionHeight);
        y += kBandCaptionHeight;
        // A negative height counts as 0 here and in the step below, so that a band cannot overlap
        // the one before it.
        p.area = QRectF(printable.left(), y, printable.width(), qMax(0.0, b.height));
        y += qMax(0.0, b.height);
        out.append(p);
    }
    return out;
}

QSizeF DesignCanvas::sheetSize() const
{
    const ReportPage &page = m_designer->report().page;
    QSizeF s = page.pageSize();
    const QList<BandPlace> places = bandPlaces();
    // The captions take room that the page size does not include, so the sheet grows when the
    // bands reach below the page; it does not get smaller than the page.
    if (!places.isEmpty())
        s.setHeight(qMax(s.height(), places.last().area.bottom() + page.marginBottom));
    return s;
}

// Exact inverse of toWidget: take off the gap first, then scale. A change to one needs the same
// change in the other.
QPointF DesignCanvas::toSheet(const QPointF &p) const
{
    const double k = dotsPerMm();
    return QPointF((p.x() - kSheetGap) / k, (p.y() - kSheetGap) / k);
}

QPointF DesignCanvas::toWidget(const QPointF &mm) const
{
    const double k = dotsPerMm();
    return QPointF(kSheetGap + mm.x() * k, kSheetGap + mm.y() * k);
}

// Object geometry is relative to the area of its band, so the area's corner is added to get sheet
// coordinates. A band index out of range or an object the designer does not find gives an empty
// rectangle.
QRectF DesignCanvas::sheetRect(const DesignItem &item) const
{
    const QList<BandPlace> places = bandPlaces();
    if (item.band < 0 || item.band >= places.size())
        return {};
    if (item.isBand())
        return places.at(item.band).area;
    const ReportObject *o = m_designer->object(item);
    return o ? o->geometry.translated(places.at(item.band).area.topLeft()) : QRectF();
}

// Looks for objects before bands. After the selection it goes through bands and objects from last
// to first, the reverse of the painting order, so the object drawn on top wins. If no object is
// hit the result is the band with object index -1, and outside the bands a default DesignItem.
DesignItem DesignCanvas::itemAt(const QPointF &mm) const
{
    const QList<BandPlace> places = bandPlaces();
    const double tolerance = kEdgeTolerance / dotsPerMm();
    const ReportPage &page = m_designer->report().page;
    // Selected objects first, so that a click on a selected object inside a
    // larger one keeps it.
    // Thin objects (lines) can be hit a few pixels off.
    auto hits = [&](const QRectF &r) {
        // QRectF::contains is false for a rectangle without width or height, so a line could not
        // be hit at all without this margin. At 96 dpi and zoom 1 it is 4 / 3.78, about 1.06 mm on
        // each side.
        const double t = (r.width() < 2 * tolerance || r.height() < 2 * tolerance) ? tolerance : 0.0;
        return r.adjusted(-t, -t, t, t).contains(mm);
    };
    for (const DesignItem &s : m_designer->selection())
        if (s.isObject() && hits(sheetRect(s)))
            return s;
    for (int b = int(page.bands.size()) - 1; b >= 0; --b) {
        const auto &objects = page.bands.at(b).objects;
        for (int i = int(objects.size()) - 1; i >= 0; --i)
            if (hits(objects.at(i)->geometry.translated(places.at(b).area.topLeft())))
                return {b, i};
    }
    const int b = bandAt(mm);
    return b >= 0 ? DesignItem{b, -1} : DesignItem{};
}

// The caption counts as part of its band. Neighbouring bands share a border and contains includes
// the edges, so a point exactly on the border belongs to the upper band.
int DesignCanvas::bandAt(const QPointF &mm) const
{
    const QList<BandPlace> places = bandPlaces();
    for (int b = 0; b < places.size(); ++b) {
        const BandPlace &p = places.at(b);
        if (p.caption.united(p.area).contains(mm))
            return b;
    }
    return -1;
}

// The widget has a fixed size, so this must run again whenever the zoom or the height of the sheet
// changes. Rounding up keeps the last partial pixel: 210 mm at 3.78 px plus two gaps is about
// 825.7, which gives 826.
void DesignCanvas::relayout()
{
    const QSizeF s = sheetSize();
    const double k = dotsPerMm();
    setFixedSize(int(std::ceil(s.width() * k + 2 * kSheetGap)), int(std::ceil(s.height() * k + 2 * kSheetGap)));
    update();
}

// Meant for distances, not positions: 1.3 becomes 1.5, and an object at 10.2 goes to 11.7, keeping
// its offset from the grid.
QPointF DesignCanvas::snapped(const QPointF &d) const
{
    return QPointF(std::round(d.x() / kGrid) * kGrid, std::round(d.y() / kGrid) * kGrid);
}

// Moves only the edges that belong to m_handle, numbered as in handlePoints. Since d is a
// distance, r may be in band or in sheet coordinates.
QRectF DesignCanvas::resizedRect(const QRectF &r, const QPointF &d) const
{
    double left = r.left(), top = r.top(), right = r.right(), bottom = r.bottom();
    switch (m_handle) {
    case 0: left += d.x(); top += d.y(); break;
    case 1: top += d.y(); break;
    case 2: right += d.x(); top += d.y(); break;
    case 3: right += d.x(); break;
    case 4: right += d.x(); bottom += d.y(); break;
    case 5: bottom += d.y(); break;
    case 6: left += d.x(); bottom += d.y(); break;
    case 7: left += d.x(); break;
    default: break;
    }
    // Keeps the width from turning negative: dragging the right edge of 10..30 by -25 gives 5,
    // which is set back to 10, so the width ends at 0. The height is treated the same way below.
    if (right < left)
        right = left;
    if (bottom < top)
        bottom = top;
    return QRectF(QPointF(left, top), QPointF(right, bottom));
}

// Handles of the one selected object: 0 top-left, then clockwise.
static QList<QPointF> handlePoints(const QRectF &r)
{
    // This order is relied on by the cases in resizedRect and by the cursor table in updateCursor.
    // The points come out in the units of r: millimetres for handleAt, pixels for paintEvent.
    return {r.topLeft(),     QPointF(r.center().x(), r.top()),    r.topRight(),
            QPointF(r.right(), r.center().y()), r.bottomRight(), QPointF(r.center().x(), r.bottom()),
            r.bottomLeft(),  QPointF(r.left(), r.center().y())};
}

// Compares in pixels, because handles have the same size at every zoom; a point up to 4.5 px from
// the centre in both directions counts. The lowest number wins where handles coincide, as on a
// line of height 0, where the top-left handle hides the left and bottom-left ones.
int DesignCanvas::handleAt(const QPointF &widgetPos) const
{
    const DesignItem cur = m_designer->currentObject();
    if (!cur.isValid())
        return -1;
    const QRectF r = sheetRect(cur);
    const QList<QPointF> pts = handlePoints(r);
    for (int i = 0; i < pts.size(); ++i) {
        const QPointF w = toWidget(pts.at(i));
        if (std::abs(w.x() - widgetPos.x()) <= kHandleSize / 2 + 1 && std::abs(w.y() - widgetPos.y()) <= kHandleSize / 2 + 1)
            return i;
    }
    return -1;
}

// Looks for the lower edge of a band's area, the one that is dragged to change the band's height.
// Bands are tried from the top, so the upper one wins when two edges are close together.
int DesignCanvas::bandEdgeAt(const QPointF &widgetPos) const
{
    const QList<BandPlace> places = bandPlaces();
    for (int b = 0; b < places.size(); ++b) {
        const QRectF a = places.at(b).area;
        const QPointF left = toWidget(a.bottomLeft()), right = toWidget(a.bottomRight());
        if (widgetPos.x() >= left.x() && widgetPos.x() <= right.x() && std::abs(widgetPos.y() - left.y()) <= kEdgeTolerance)
            return b;
    }
    return -1;
}

void DesignCanvas::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), kDeskColor);
    const double k = dotsPerMm();
    const ReportPage &page = m_designer->report().page;
    const QSizeF sheet = sheetSize();
    // The renderer and all overlays below start from this corner and use the same scale k.
    const QRectF sheetRectPx(toWidget({0, 0}), QSizeF(sheet.width() * k, sheet.height() * k));
    p.fillRect(sheetRectPx.translated(3, 3), QColor(0x50, 0x50, 0x50));
    p.fillRect(sheetRectPx, Qt::white);

    // Margins.
    const QRectF printable = page.printableRect();
    QPen marginPen(QColor(0xb0, 0xb0, 0xb0));
    marginPen.setStyle(Qt::DotLine);
    p.setPen(marginPen);
    // The height comes from the sheet and not from the page, so the dotted frame grows together
    // with the bands.
    p.drawRect(QRectF(toWidget(printable.topLeft()),
                      QSizeF(printable.width() * k, (sheet.height() - page.marginTop - page.marginBottom) * k)));

    // Bands.
    const QList<BandPlace> places = bandPlaces();
    const QList<DesignItem> selection = m_designer->selection();
    QFont captionFont = font();
    // Follows the zoom, but stays between 9 and 14 pixels to remain readable at small zooms and
    // modest at large ones.
    captionFont.setPixelSize(qBound(9, int(kBandCaptionHeight * k * 0.62), 14));
    for (int b = 0; b < places.size(); ++b) {
        const ReportBand &band = page.bands.at(b);
        const QRectF cap(toWidget(places.at(b).caption.topLeft()), QSizeF(places.at(b).caption.width() * k,
                                                                           places.at(b).caption.height() * k));
        const QRectF area(toWidget(places.at(b).area.topLeft()), QSizeF(places.at(b).area.width() * k,
                                                                         places.at(b).area.height() * k));
        const bool selected = selection.contains(DesignItem{b, -1});
        QColor c = bandColor(band.type);
        p.fillRect(cap, selected ? c.darker(125) : c);
        QColor tint = c;
        tint.setAlpha(40);
        p.fillRect(area, tint);
        p.setPen(QColor(0x70, 0x70, 0x70));
        p.setFont(captionFont);
        p.drawText(cap.adjusted(4, 0, -4, 0), Qt::AlignVCenter | Qt::AlignLeft, bandCaption(band));
        p.setPen(QPen(QColor(0x90, 0x90, 0x90), 1));
        p.drawLine(area.bottomLeft(), area.bottomRight());
        if (selected) {
            p.setPen(QPen(QColor(0x30, 0x60, 0xc0), 1, Qt::DashLine));
            p.drawRect(cap.united(area));
        }
    }

    // Objects, drawn by the report renderer; the ones being moved or resized
    // where the mouse puts them.
    const QPointF moveDelta = m_drag == Drag::Move && m_dragged ? snapped(m_currentSheet - m_pressSheet) : QPointF();
    PreparedPage items;
    QList<QRectF> outlines;
    for (int b = 0; b < places.size(); ++b) {
        const auto &objects = page.bands.at(b).objects;
        for (int i = 0; i < int(objects.size()); ++i) {
            const ReportObject &o = *objects.at(i);
            QRectF r = o.geometry.translated(places.at(b).area.topLeft());
            const bool sel = selection.contains(DesignItem{b, i});
            if (sel && m_drag == Drag::Move)
                r.translate(moveDelta);
            // The same snapped distance and the same resizedRect are used by finishDrag, so the
            // object lands where the preview showed it.
            if (sel && m_drag == Drag::Resize && m_dragged)
                r = resizedRect(r, snapped(m_currentSheet - m_pressSheet));
            items.items.append(designItems(o, r));
            if (!hasVisibleOutline(o))
                outlines.append(r);
        }
    }
    // The items are in sheet millimetres; the scale and the pixel position of the sheet corner are
    // passed along. The painter is shared with the renderer, so antialiasing, pen and brush are
    // set again afterwards.
    renderPage(p, items, k, toWidget({0, 0}));
    p.setRenderHint(QPainter::Antialiasing, false);
    QPen outlinePen(QColor(0xa8, 0xa8, 0xa8));
    outlinePen.setStyle(Qt::DashLine);
    p.setPen(outlinePen);
    p.setBrush(Qt::NoBrush);
    for (const QRectF &r : outlines)
        p.drawRect(QRectF(toWidget(r.topLeft()), QSizeF(r.width() * k, r.height() * k)));

    // Selection.
    const QColor selColor(0x20, 0x60, 0xe0);
    // A separate pass after the objects, so that frames and handles lie on top of them. It repeats
    // the move and resize steps of the object loop; the two must stay alike or the frame would
    // part from its object during a drag.
    for (const DesignItem &s : selection) {
        if (!s.isObject())
            continue;
        QRectF r = sheetRect(s);
        if (m_drag == Drag::Move)
            r.translate(moveDelta);
        if (m_drag == Drag::Resize && m_dragged)
            r = resizedRect(r, snapped(m_currentSheet - m_pressSheet));
        const QRectF px(toWidget(r.topLeft()), QSizeF(r.width() * k, r.height() * k));
        p.setPen(QPen(selColor, 1));
        p.drawRect(px);
        if (selection.size() == 1) {
            p.setBrush(selColor);
            // Computed from the pixel rectangle, which keeps the handles at kHandleSize whatever
            // the zoom is.
            for (const QPointF &h : handlePoints(px))
                p.drawRect(QRectF(h.x() - kHandleSize / 2, h.y() - kHandleSize / 2, kHandleSize, kHandleSize));
            p.setBrush(Qt::NoBrush);
        }
    }

    // Rubber band, new object, band height.
    if (m_drag == Drag::Rubber || m_drag == Drag::Create) {
        const QRectF r = QRectF(toWidget(m_pressSheet), toWidget(m_currentSheet)).normalized();
        p.setPen(QPen(selColor, 1, Qt::DashLine));
        p.drawRect(r);
    }
    if (m_drag == Drag::BandHeight && m_dragBand >= 0 && m_dragBand < places.size()) {
        // Only a dashed line shows the new height; the bands below stay put until the release. The
        // limit matches finishDrag: a band of 20 dragged by -25 stops at 1 mm.
        const double h = qMax(kMinBandHeight, page.bands.at(m_dragBand).height +
                                                  snapped(m_currentSheet - m_pressSheet).y());
        const QRectF a = places.at(m_dragBand).area;
        p.setPen(QPen(selColor, 1, Qt::DashLine));
        p.drawLine(toWidget(QPointF(a.left(), a.top() + h)), toWidget(QPointF(a.right(), a.top() + h)));
    }
}

// Tests tool, handle, object and band edge in the same order as mousePressEvent, so the cursor
// shows what a press at this place would start. Change both together.
void DesignCanvas::updateCursor(const QPointF &pos)
{
    if (m_tool != Tool::Select) {
        setCursor(Qt::CrossCursor);
        return;
    }
    const int h = handleAt(pos);
    if (h >= 0) {
        // Indexed by handle number; opposite handles share a shape, for example 0 and 4.
        static const Qt::CursorShape shapes[] = {Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor,
                                                 Qt::SizeHorCursor,   Qt::SizeFDiagCursor, Qt::SizeVerCursor,
                                                 Qt::SizeBDiagCursor, Qt::SizeHorCursor};
        setCursor(shapes[h]);
        return;
    }
    const DesignItem it = itemAt(toSheet(pos));
    if (it.isObject()) {
        setCursor(Qt::SizeAllCursor);
        return;
    }
    if (bandEdgeAt(pos) >= 0) {
        setCursor(Qt::SplitVCursor);
        return;
    }
    setCursor(Qt::ArrowCursor);
}

// Chooses the drag mode for the moves that follow. The order of the tests matters: an armed tool
// comes first, then a handle, then an object, then a band edge, and last the band itself. Handles
// must come before objects because they lie partly inside the selected one.
void DesignCanvas::mousePressEvent(QMouseEvent *event)
{
    setFocus(Qt::MouseFocusReason);
    if (event->button() != Qt::LeftButton)
        return;
    const QPointF pos = event->position();
    // Both points start equal, so the distance is zero until the first move.
    m_pressSheet = m_currentSheet = toSheet(pos);
    m_dragged = false;
    m_extendSelection = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier);

    if (m_tool != Tool::Select) {
        m_dragBand = bandAt(m_pressSheet);
        // A new object needs a band to live in, so a press outside the bands starts nothing and
        // leaves the tool armed.
        m_drag = m_dragBand >= 0 ? Drag::Create : Drag::None;
        return;
    }
    m_handle = handleAt(pos);
    if (m_handle >= 0) {
        m_drag = Drag::Resize;
        return;
    }
    const DesignItem it = itemAt(m_pressSheet);
    if (it.isObject()) {
        // With Ctrl or Shift the click adds the object or takes it out, and no drag starts.
        if (m_extendSelection) {
            QList<DesignItem> sel = m_designer->selection();
            if (sel.contains(it))
                sel.removeAll(it);
            else
                sel.append(it);
            m_designer->setSelection(sel);
            m_drag = Drag::None;
            return;
        }
        // An object that is already selected leaves the selection as it is; otherwise several
        // selected objects could not be dragged together.
        if (!m_designer->selection().contains(it))
            m_designer->select(it);
        m_drag = Drag::Move;
        return;
    }
    const int edge = bandEdgeAt(pos);
    if (edge >= 0) {
        m_dragBand = edge;
        m_designer->select(DesignItem{edge, -1});
        m_drag = Drag::BandHeight;
        return;
    }
    // The band is not selected yet: the press may become a rubber band, and finishDrag selects the
    // band only if the mouse was not dragged.
    m_dragBand = it.band;
    m_drag = it.isValid() ? Drag::Rubber : Drag::None;
    if (!it.isValid())
        m_designer->clearSelection();
}

void DesignCanvas::mouseMoveEvent(QMouseEvent *event)
{
    const QPointF pos = event->position();
    const QPointF mm = toSheet(pos);
    const int band = bandAt(mm);
    if (band >= 0) {
        // The readout is relative to the band's area, like object geometry, so Y is negative over
        // the caption.
        const QPointF in = mm - bandPlaces().at(band).area.topLeft();
        Q_EMIT positionChanged(QStringLiteral("%1  X: %2 mm  Y: %3 mm")
                                   .arg(bandTypeTitle(m_designer->report().page.bands.at(band).type))
                                   .arg(in.x(), 0, 'f', 1)
                                   .arg(in.y(), 0, 'f', 1));
    }
    if (m_drag == Drag::None) {
        updateCursor(pos);
        return;
    }
    m_currentSheet = mm;
    // Less than 3 pixels in total still counts as a click. Once set, the flag stays until the next
    // press, so a drag that returns to its start remains a drag.
    if (!m_dragged && (toWidget(m_currentSheet) - toWidget(m_pressSheet)).manhattanLength() >= 3)
        m_dragged = true;
    update();
}

void DesignCanvas::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    m_currentSheet = toSheet(event->position());
    // Must run before the two resets below, since it switches on m_drag and resizedRect reads
    // m_handle.
    finishDrag();
    m_drag = Drag::None;
    m_handle = -1;
    update();
}

// Applies the finished drag through the designer. Apart from Create and Rubber, which also have a
// meaning as a plain click, a drag under the threshold changes nothing.
void DesignCanvas::finishDrag()
{
    const QPointF delta = snapped(m_currentSheet - m_pressSheet);
    const QList<BandPlace> places = bandPlaces();
    switch (m_drag) {
    case Drag::None:
        break;
    case Drag::Move: {
        if (!m_dragged)
            break;
        const QList<DesignItem> sel = m_designer->selection();
        if (sel.size() == 1 && sel.first().isObject()) {
            // A single object dropped over another band goes into it.
            const DesignItem it = sel.first();
            const QRectF r = sheetRect(it).translated(delta);
            // A corner exactly on the border of two bands would be given to the upper one by
            // bandAt; the nudge of 0.01 mm picks the lower band, where the object then lies.
            const int target = bandAt(QPointF(r.left() + 0.01, r.top() + 0.01));
            if (target >= 0 && target != it.band) {
                const QPointF at = r.topLeft() - places.at(target).area.topLeft();
                // The position is converted to the new band's coordinates. A corner dropped on the
                // caption has a negative Y and becomes 0, the top of the band. The break then
                // skips moveSelection, which would add the distance a second time.
                m_designer->moveObjectToBand(it, target, QPointF(qMax(0.0, at.x()), qMax(0.0, at.y())));
                break;
            }
        }
        m_designer->moveSelection(delta);
        break;
    }
    case Drag::Resize: {
        const DesignItem it = m_designer->currentObject();
        if (!m_dragged || !it.isValid())
            break;
        const ReportObject *o = m_designer->object(it);
        // Here the geometry is relative to the band while the preview used sheet coordinates; the
        // distance is the same in both.
        m_designer->setObjectGeometry(it, resizedRect(o->geometry, delta));
        break;
    }
    case Drag::BandHeight:
        if (m_dragged && m_dragBand >= 0)
            m_designer->setBandHeight(m_dragBand,
                                      qMax(kMinBandHeight, m_designer->band(m_dragBand)->height + delta.y()));
        break;
    case Drag::Create: {
        if (m_dragBand < 0 || m_dragBand >= places.size())
            break;
        const QPointF origin = places.at(m_dragBand).area.topLeft();
        // The band under the press owns the object, even if the mouse is released over another
        // one. Normalizing allows dragging in any direction.
        QRectF r = QRectF(m_pressSheet - origin, m_currentSheet - origin).normalized();
        r.moveTopLeft(QPointF(std::round(r.left() / kGrid) * kGrid, std::round(r.top() / kGrid) * kGrid));
        // setLeft moves only the left edge, so what lies outside the band is cut off rather than
        // shifted: -2..10 becomes 0..10.
        r.setLeft(qMax(0.0, r.left()));
        r.setTop(qMax(0.0, r.top()));
        // Indexed by the value of the tool, so the entries must follow the order of the Tool
        // enumerators, and a new tool needs its entry here.
        static const ObjectKind kinds[] = {ObjectKind::Text,    ObjectKind::Text,    ObjectKind::Line,
                                           ObjectKind::Rect,    ObjectKind::Picture, ObjectKind::Barcode,
                                           ObjectKind::Table};
        const ObjectKind kind = kinds[int(m_tool)];
        if (!m_dragged) {
            // A click places an object of the default size.
            QSizeF s(30, 6);
            if (kind == ObjectKind::Line)
                s = QSizeF(40, 0);
            else if (kind == ObjectKind::Barcode)
                s = QSizeF(50, 15);
            else if (kind == ObjectKind::Picture || kind == ObjectKind::Rect)
                s = QSizeF(30, 20);
            else if (kind == ObjectKind::Table)
                s = QSizeF(places.at(m_dragBand).area.width() - r.left(), 13);
            // The default size replaces the few pixels a click may have covered. A table reaches
            // to the right side of the band: placed at 40 in a band of 190 it becomes 150 wide.
            r.setSize(s);
        } else if (kind == ObjectKind::Line) {
            // A line drawn mostly across stays horizontal, mostly down vertical.
            if (r.width() >= r.height())
                r.setHeight(0);
            else
                r.setWidth(0);
        }
        m_designer->addObject(m_dragBand, kind, r);
        // The tool is good for one object and may be reset only now, after the kind was read from
        // m_tool. The signal tells listeners that the choice has ended.
        setTool(Tool::Select);
        Q_EMIT toolFinished();
        break;
    }
    case Drag::Rubber: {
        if (!m_dragged) {
            if (m_dragBand >= 0)
                m_designer->select(DesignItem{m_dragBand, -1});
            break;
        }
        const QRectF area = QRectF(m_pressSheet, m_currentSheet).normalized();
        QList<DesignItem> sel = m_extendSelection ? m_designer->selection() : QList<DesignItem>();
        // The selection being extended may hold a band; it is dropped so that the rubber band
        // yields objects only.
        sel.erase(std::remove_if(sel.begin(), sel.end(), [](const DesignItem &i) { return !i.isObject(); }),
                  sel.end());
        const ReportPage &page = m_designer->report().page;
        for (int b = 0; b < int(page.bands.size()); ++b)
            for (int i = 0; i < int(page.bands.at(b).objects.size()); ++i) {
                const DesignItem it{b, i};
                const QRectF r = sheetRect(it);
                // QRectF::intersects is false for a rectangle without width or height, so lines
                // are caught by the second test, when their top-left end lies inside the area.
                if ((area.intersects(r) || area.contains(r.topLeft())) && !sel.contains(it))
                    sel.append(it);
            }
        m_designer->setSelection(sel);
        break;
    }
    }
}

void DesignCanvas::mouseDoubleClickEvent(QMouseEvent *event)
{
    const DesignItem it = itemAt(toSheet(event->position()));
    if (!it.isObject())
        return;
    // Selecting comes before the signal, which carries no item, so that a listener can find the
    // object through the selection.
    m_designer->select(it);
    const ReportObject *o = m_designer->object(it);
    if (o && (o->kind() == ObjectKind::Text || o->kind() == ObjectKind::Barcode))
        Q_EMIT editTextRequested();
}

// Arrow keys move the selection by 1 mm, or by 0.1 mm with Ctrl, without snapping to the grid.
// With Shift the same step changes the size: Ctrl+Shift+Right makes it 0.1 mm wider.
void DesignCanvas::keyPressEvent(QKeyEvent *event)
{
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    const double step = (event->modifiers() & Qt::ControlModifier) ? 0.1 : 1.0;
    QPointF d;
    switch (event->key()) {
    case Qt::Key_Left: d = QPointF(-step, 0); break;
    case Qt::Key_Right: d = QPointF(step, 0); break;
    case Qt::Key_Up: d = QPointF(0, -step); break;
    case Qt::Key_Down: d = QPointF(0, step); break;
    case Qt::Key_Delete:
        m_designer->deleteSelection();
        return;
    case Qt::Key_Escape:
        if (m_tool != Tool::Select) {
            setTool(Tool::Select);
            Q_EMIT toolFinished();
            return;
        }
        // With no tool to cancel, Escape is left to the parent widget, such as a dialog that
        // closes on it.
        event->ignore();
        return;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    if (shift)
        m_designer->resizeSelection(QSizeF(d.x(), d.y()));
    else
        m_designer->moveSelection(d);
}

// Checks only for text; whether the place suits is decided by dragMoveEvent as the mouse goes on.
void DesignCanvas::dragEnterEvent(QDragEnterEvent *event)
{
    if (event->mimeData()->hasText())
        event->acceptProposedAction();
}

void DesignCanvas::dragMoveEvent(QDragMoveEvent *event)
{
    // Outside the bands the drop is refused, and the cursor shows it, because a field needs a band
    // to go into.
    if (event->mimeData()->hasText() && bandAt(toSheet(event->position())) >= 0)
        event->acceptProposedAction();
    else
        event->ignore();
}

void DesignCanvas::dropEvent(QDropEvent *event)
{
    const QPointF mm = toSheet(event->position());
    const int band = bandAt(mm);
    if (band < 0 || !event->mimeData()->hasText())
        return;
    QPointF at = mm - bandPlaces().at(band).area.topLeft();
    // The point is snapped and kept inside the band at the left and top: (12.3, -2) over a caption
    // becomes (12.5, 0).
    at = QPointF(qMax(0.0, std::round(at.x() / kGrid) * kGrid), qMax(0.0, std::round(at.y() / kGrid) * kGrid));
    m_designer->insertFieldAt(band, at, event->mimeData()->text());
    event->acceptProposedAction();
    // Takes the focus from the widget the drag came from, so the arrow keys work on the canvas at
    // once.
    setFocus();
}

} // namespace jxc::report
