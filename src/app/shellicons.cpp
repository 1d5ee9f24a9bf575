/*
 * Draws the shell's icons as line art, so no image files are needed. Each glyph has a small
 * function that works in a 100 x 100 box and relies on the painter state that paintGlyph sets up:
 * scale, coloured pen and no brush. paintGlyph maps the box onto a target square and picks the
 * function. tileIcon and glyphIcon call it once per pixmap size and collect the results in a
 * QIcon, the first on a coloured tile, the second on a transparent ground.
 */
#include "app/shellicons.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

#include <cmath>

namespace jxc {

namespace {

// Glyphs are drawn in a 100 x 100 box.
void arrowHead(QPainterPath &p, QPointF tip, QPointF dir, double size)
{
    // Scales dir to length 1, so callers may pass any length except zero, which would divide by
    // zero.
    const double len = std::hypot(dir.x(), dir.y());
    const QPointF u(dir.x() / len, dir.y() / len);
    // n is u turned by a quarter, giving the two barbs their sideways offset. For tip (50, 66),
    // dir (0, 1) and size 14, u is (0, 1), n is (-1, 0), and the barbs start at (38.8, 52) and
    // (61.2, 52).
    const QPointF n(-u.y(), u.x());
    // Begins a new subpath, so the head is not joined to the shaft by a stray line. Afterwards the
    // current point is the end of a barb, and a caller that goes on drawing must call moveTo
    // first.
    p.moveTo(tip - u * size + n * size * 0.8);
    p.lineTo(tip);
    p.lineTo(tip - u * size - n * size * 0.8);
}

void drawBox(QPainter &g, double x, double y, double w, double h)
{
    g.drawRoundedRect(QRectF(x, y, w, h), 4, 4);
}

void paintInBox(QPainter &g)
{
    g.drawPolyline(QPolygonF({{18, 48}, {18, 84}, {82, 84}, {82, 48}}));
    g.drawLine(QPointF(34, 48), QPointF(66, 48));
    QPainterPath p;
    p.moveTo(50, 12);
    // The shaft stops two units short of the tip, and the wide pen closes the gap.
    p.lineTo(50, 64);
    arrowHead(p, {50, 66}, {0, 1}, 14);
    g.drawPath(p);
}

// The same tray as in paintInBox, with the arrow turned to point up and out.
void paintOutBox(QPainter &g)
{
    g.drawPolyline(QPolygonF({{18, 48}, {18, 84}, {82, 84}, {82, 48}}));
    g.drawLine(QPointF(34, 48), QPointF(66, 48));
    QPainterPath p;
    p.moveTo(50, 70);
    p.lineTo(50, 16);
    arrowHead(p, {50, 14}, {0, -1}, 14);
    g.drawPath(p);
}

void paintReturn(QPainter &g)
{
    QPainterPath p;
    p.moveTo(78, 80);
    p.lineTo(78, 52);
    // A quarter ellipse centred on (54, 52): it starts at angle 0, which is (78, 52), where the
    // line before it ended, and turns counterclockwise to the top at (54, 26). The next line runs
    // on from there at the same height.
    p.arcTo(QRectF(30, 26, 48, 52), 0, 90);
    p.lineTo(22, 26);
    arrowHead(p, {20, 26}, {-1, 0}, 13);
    g.drawPath(p);
}

void paintChart(QPainter &g)
{
    g.drawLine(QPointF(14, 86), QPointF(88, 86));
    g.drawLine(QPointF(14, 86), QPointF(14, 14));
    const QColor c = g.pen().color();
    // The bars are solid, so the brush takes the pen colour. All three end at y = 80, for example
    // 36 + 44, just above the axis at 86.
    g.setBrush(c);
    g.drawRect(QRectF(26, 56, 12, 24));
    g.drawRect(QRectF(46, 36, 12, 44));
    g.drawRect(QRectF(66, 22, 12, 58));
    // Back to the outline-only state that paintGlyph set up.
    g.setBrush(Qt::NoBrush);
}

void paintStock(QPainter &g)
{
    drawBox(g, 14, 52, 34, 32);
    drawBox(g, 52, 52, 34, 32);
    // Centred over the lower two: 33 is the middle between 14 and 52. The boxes lie 4 units apart,
    // less than the pen width of 7, so their strokes meet and they read as a stack.
    drawBox(g, 33, 16, 34, 32);
    g.drawLine(QPointF(24, 52), QPointF(24, 62));
    g.drawLine(QPointF(62, 52), QPointF(62, 62));
    g.drawLine(QPointF(43, 16), QPointF(43, 26));
}

void paintTransfer(QPainter &g)
{
    QPainterPath p;
    p.moveTo(14, 34);
    p.lineTo(82, 34);
    arrowHead(p, {84, 34}, {1, 0}, 13);
    // Needed because arrowHead leaves the current point on the first arrow's barb.
    p.moveTo(86, 66);
    p.lineTo(18, 66);
    arrowHead(p, {16, 66}, {-1, 0}, 13);
    g.drawPath(p);
}

void paintLossOverflow(QPainter &g)
{
    drawBox(g, 14, 30, 72, 54);
    g.drawLine(QPointF(14, 46), QPointF(86, 46));
    // A minus on the left and, with the next two lines, a plus on the right; both are centred on y
    // = 65.
    g.drawLine(QPointF(26, 65), QPointF(42, 65));
    g.drawLine(QPointF(58, 65), QPointF(74, 65));
    g.drawLine(QPointF(66, 57), QPointF(66, 73));
    g.drawLine(QPointF(50, 14), QPointF(50, 30));
}

void paintChecklist(QPainter &g)
{
    drawBox(g, 20, 16, 60, 72);
    // The clip straddles the board's top edge: it spans y 10 to 22 and the edge lies at 16.
    g.drawRect(QRectF(38, 10, 24, 12));
    QPainterPath p;
    p.moveTo(32, 52);
    p.lineTo(44, 64);
    p.lineTo(68, 38);
    g.drawPath(p);
}

void paintBell(QPainter &g)
{
    QPainterPath p;
    p.moveTo(22, 72);
    p.lineTo(78, 72);
    p.moveTo(28, 72);
    // The two curves mirror each other about x = 50 and meet at the crown, (50, 20). Control
    // points on one side must be changed together with the other, as with 26 and 74.
    p.cubicTo(32, 60, 26, 22, 50, 20);
    p.cubicTo(74, 22, 68, 60, 72, 72);
    g.drawPath(p);
    g.drawLine(QPointF(50, 12), QPointF(50, 20));
    // drawArc counts in sixteenths of a degree, counterclockwise from three o'clock. Starting at
    // 180 and spanning 180 gives the lower half, the clapper below the rim.
    g.drawArc(QRectF(42, 72, 16, 14), 180 * 16, 180 * 16);
}

void paintMoney(QPainter &g)
{
    g.drawEllipse(QRectF(14, 14, 72, 72));
    QPainterPath p;
    // The strokes form a yuan sign: a V, a stem from its foot and two crossbars.
    p.moveTo(36, 30);
    p.lineTo(50, 48);
    p.lineTo(64, 30);
    p.moveTo(50, 48);
    p.lineTo(50, 72);
    p.moveTo(36, 52);
    p.lineTo(64, 52);
    p.moveTo(36, 62);
    p.lineTo(64, 62);
    g.drawPath(p);
}

void paintLedger(QPainter &g)
{
    drawBox(g, 20, 12, 60, 76);
    g.drawLine(QPointF(32, 12), QPointF(32, 88));
    g.drawLine(QPointF(42, 32), QPointF(70, 32));
    g.drawLine(QPointF(42, 48), QPointF(70, 48));
    g.drawLine(QPointF(42, 64), QPointF(62, 64));
}

void paintScanPay(QPainter &g)
{
    const QColor c = g.pen().color();
    // One corner mark of a QR code. The 8 unit block is centred in the 24 unit frame; the pen
    // reaches 3.5 units inwards, which leaves a gap of 4.5. fillRect takes the colour directly and
    // adds no outline that would close this gap.
    auto finder = [&](double x, double y) {
        g.drawRect(QRectF(x, y, 24, 24));
        g.fillRect(QRectF(x + 8, y + 8, 8, 8), c);
    };
    finder(16, 16);
    finder(60, 16);
    finder(16, 60);
    // The fourth corner gets loose blocks instead of a mark, as in a real QR code.
    g.fillRect(QRectF(62, 62, 8, 8), c);
    g.fillRect(QRectF(76, 62, 8, 8), c);
    g.fillRect(QRectF(62, 76, 8, 8), c);
    g.fillRect(QRectF(76, 78, 8, 6), c);
}

void paintGoods(QPainter &g)
{
    QPainterPath p;
    p.moveTo(52, 14);
    p.lineTo(86, 14);
    p.lineTo(86, 48);
    p.lineTo(46, 88);
    p.lineTo(12, 54);
    // Draws the last edge, from (12, 54) back to (52, 14), with a proper join at the start point.
    p.closeSubpath();
    g.drawPath(p);
    g.drawEllipse(QRectF(66, 26, 10, 10));
}

void paintTruck(QPainter &g)
{
    drawBox(g, 10, 28, 50, 40);
    QPainterPath p;
    // The cab is left open on its left side, because the right wall of the load box already runs
    // along x = 60.
    p.moveTo(60, 40);
    p.lineTo(78, 40);
    p.lineTo(90, 54);
    p.lineTo(90, 68);
    p.lineTo(60, 68);
    g.drawPath(p);
    g.setBrush(g.pen().color());
    g.drawEllipse(QRectF(20, 66, 16, 16));
    g.drawEllipse(QRectF(66, 66, 16, 16));
    g.setBrush(Qt::NoBrush);
}

void paintPerson(QPainter &g, double cx = 50, double scale = 1.0)
{
    g.drawEllipse(QPointF(cx, 32 + (1 - scale) * 20), 15 * scale, 15 * scale);
    QPainterPath p;
    const double w = 30 * scale;
    const double top = 56 + (1 - scale) * 16;
    p.moveTo(cx - w, 88);
    // Both control points lie at top, but the curve reaches only three quarters of the way there.
    // At full scale, with top at 56, its peak is at y = 64, clear of the head, which ends at 47.
    p.cubicTo(cx - w, top, cx + w, top, cx + w, 88);
    g.drawPath(p);
}

void paintTeam(QPainter &g)
{
    paintPerson(g, 30, 0.7);
    paintPerson(g, 70, 0.7);
    // The larger front figure. There is no brush, so it does not cover the outlines of the pair
    // behind it.
    paintPerson(g, 50, 0.85);
}

void paintGear(QPainter &g)
{
    g.drawEllipse(QPointF(50, 50), 14, 14);
    QPainterPath p;
    const int teeth = 8;
    // Sixteen steps of 22.5 degrees, alternating between radius 38 for a tooth and 28 for a gap.
    // Each step draws a chord at its own radius; the jump to the next radius at the shared angle
    // makes the tooth's flank. Step 0 runs from (88, 50) to about (85.1, 64.5), and step 1 starts
    // at the same angle at about (75.9, 60.7).
    for (int i = 0; i < teeth * 2; ++i) {
        const double a = i * M_PI / teeth;
        const double r = (i % 2 == 0) ? 38 : 28;
        const double a2 = a + M_PI / teeth;
        const QPointF p1(50 + r * std::cos(a), 50 + r * std::sin(a));
        const QPointF p2(50 + r * std::cos(a2), 50 + r * std::sin(a2));
        if (i == 0)
            p.moveTo(p1);
        else
            p.lineTo(p1);
        p.lineTo(p2);
    }
    // The last step ends at (78, 50), so closing to (88, 50) supplies the missing flank.
    p.closeSubpath();
    g.drawPath(p);
}

void paintOperator(QPainter &g)
{
    paintPerson(g, 42, 0.9);
    g.drawEllipse(QPointF(76, 70), 10, 10);
    g.drawLine(QPointF(76, 80), QPointF(76, 92));
    g.drawLine(QPointF(76, 88), QPointF(84, 88));
}

void paintShield(QPainter &g)
{
    QPainterPath p;
    p.moveTo(50, 10);
    p.lineTo(84, 22);
    // The right side; the next curve is its mirror image about x = 50.
    p.cubicTo(84, 56, 70, 78, 50, 90);
    p.cubicTo(30, 78, 16, 56, 16, 22);
    p.closeSubpath();
    g.drawPath(p);
    QPainterPath c;
    c.moveTo(34, 50);
    c.lineTo(46, 62);
    c.lineTo(68, 38);
    g.drawPath(c);
}

void paintWarehouse(QPainter &g)
{
    QPainterPath p;
    p.moveTo(10, 42);
    p.lineTo(50, 14);
    p.lineTo(90, 42);
    g.drawPath(p);
    g.drawPolyline(QPolygonF({{20, 40}, {20, 86}, {80, 86}, {80, 40}}));
    g.drawRect(QRectF(34, 54, 32, 32));
    g.drawLine(QPointF(34, 65), QPointF(66, 65));
    g.drawLine(QPointF(34, 76), QPointF(66, 76));
}

void paintDatabase(QPainter &g)
{
    g.drawEllipse(QRectF(20, 12, 60, 20));
    g.drawLine(QPointF(20, 22), QPointF(20, 78));
    g.drawLine(QPointF(80, 22), QPointF(80, 78));
    // Only the lower half of the ellipse, so it reads as a front rim. Its centre is at y = 50; the
    // next arc is centred on 78, exactly where the side lines end.
    g.drawArc(QRectF(20, 40, 60, 20), 180 * 16, 180 * 16);
    g.drawArc(QRectF(20, 68, 60, 20), 180 * 16, 180 * 16);
}

void paintClean(QPainter &g)
{
    g.drawLine(QPointF(18, 26), QPointF(82, 26));
    g.drawRect(QRectF(40, 14, 20, 12));
    QPainterPath p;
    p.moveTo(26, 26);
    p.lineTo(32, 88);
    p.lineTo(68, 88);
    p.lineTo(74, 26);
    g.drawPath(p);
    g.drawLine(QPointF(42, 40), QPointF(44, 76));
    g.drawLine(QPointF(58, 40), QPointF(56, 76));
}

void paintDesign(QPainter &g)
{
    drawBox(g, 14, 14, 56, 72);
    g.drawLine(QPointF(26, 32), QPointF(56, 32));
    g.drawLine(QPointF(26, 46), QPointF(48, 46));
    QPainterPath p;
    p.moveTo(86, 36);
    p.lineTo(52, 78);
    p.lineTo(46, 90);
    p.lineTo(58, 84);
    p.lineTo(92, 42);
    p.closeSubpath();
    g.drawPath(p);
}

void paintOpening(QPainter &g)
{
    g.drawLine(QPointF(24, 10), QPointF(24, 90));
    QPainterPath p;
    p.moveTo(24, 16);
    p.cubicTo(44, 8, 56, 28, 80, 18);
    // The flag's lower edge is the upper one moved down by 34 and drawn backwards, so both waves
    // run parallel.
    p.lineTo(80, 52);
    p.cubicTo(56, 62, 44, 42, 24, 50);
    g.drawPath(p);
}

void paintFactory(QPainter &g)
{
    QPainterPath p;
    p.moveTo(10, 88);
    p.lineTo(10, 50);
    p.lineTo(32, 62);
    p.lineTo(32, 50);
    p.lineTo(54, 62);
    p.lineTo(54, 50);
    p.lineTo(70, 60);
    p.lineTo(70, 14);
    p.lineTo(84, 14);
    p.lineTo(84, 88);
    p.closeSubpath();
    g.drawPath(p);
    g.drawRect(QRectF(22, 72, 10, 8));
    g.drawRect(QRectF(44, 72, 10, 8));
}

void paintCalendar(QPainter &g)
{
    drawBox(g, 14, 20, 72, 66);
    g.drawLine(QPointF(14, 38), QPointF(86, 38));
    g.drawLine(QPointF(32, 10), QPointF(32, 28));
    g.drawLine(QPointF(68, 10), QPointF(68, 28));
    const QColor c = g.pen().color();
    for (int r = 0; r < 2; ++r)
        for (int k = 0; k < 3; ++k)
            g.fillRect(QRectF(26 + k * 18, 48 + r * 16, 10, 9), c);
}

// The outline ends where it began, at (50, 12), so it needs no closeSubpath. The colour dots are
// filled and also stroked, which makes them larger than their radius of 5.
void paintPalette(QPainter &g)
{
    QPainterPath p;
    p.moveTo(50, 12);
    p.cubicTo(90, 12, 94, 56, 78, 62);
    p.cubicTo(66, 66, 60, 60, 58, 70);
    p.cubicTo(56, 80, 62, 88, 50, 88);
    p.cubicTo(24, 88, 10, 70, 10, 50);
    p.cubicTo(10, 28, 28, 12, 50, 12);
    g.drawPath(p);
    const QColor c = g.pen().color();
    g.setBrush(c);
    g.drawEllipse(QPointF(32, 40), 5, 5);
    g.drawEllipse(QPointF(50, 28), 5, 5);
    g.drawEllipse(QPointF(68, 38), 5, 5);
    g.drawEllipse(QPointF(30, 62), 5, 5);
    g.setBrush(Qt::NoBrush);
}

void paintNote(QPainter &g)
{
    QPainterPath p;
    p.moveTo(18, 12);
    p.lineTo(82, 12);
    p.lineTo(82, 66);
    p.lineTo(60, 88);
    p.lineTo(18, 88);
    p.closeSubpath();
    // The fold is a subpath of its own; it shares its end points with the cut corner and completes
    // the triangle.
    p.moveTo(82, 66);
    p.lineTo(60, 66);
    p.lineTo(60, 88);
    g.drawPath(p);
    g.drawLine(QPointF(30, 32), QPointF(70, 32));
    g.drawLine(QPointF(30, 48), QPointF(70, 48));
}

void paintKey(QPainter &g)
{
    g.drawEllipse(QPointF(32, 50), 16, 16);
    QPainterPath p;
    // The shaft starts at the ring's right edge, 32 + 16 = 48.
    p.moveTo(48, 50);
    p.lineTo(88, 50);
    p.lineTo(88, 64);
    p.moveTo(74, 50);
    p.lineTo(74, 62);
    g.drawPath(p);
}

void paintLock(QPainter &g)
{
    drawBox(g, 20, 44, 60, 44);
    // The upper half of an ellipse centred on y = 38. The two short lines carry it down to the
    // body's top edge at 44.
    g.drawArc(QRectF(30, 14, 40, 48), 0, 180 * 16);
    g.drawLine(QPointF(30, 38), QPointF(30, 44));
    g.drawLine(QPointF(70, 38), QPointF(70, 44));
    g.drawLine(QPointF(50, 60), QPointF(50, 72));
}

void paintHelp(QPainter &g)
{
    g.drawEllipse(QRectF(12, 12, 76, 76));
    QPainterPath p;
    p.moveTo(36, 40);
    p.cubicTo(36, 22, 64, 22, 64, 38);
    p.cubicTo(64, 50, 50, 50, 50, 62);
    g.drawPath(p);
    g.setBrush(g.pen().color());
    // With the pen's 3.5 units around it, this radius of 3 gives a dot 13 units wide.
    g.drawEllipse(QPointF(50, 74), 3, 3);
    g.setBrush(Qt::NoBrush);
}

void paintPower(QPainter &g)
{
    // Starts at 120 degrees and spans 300, ending at 60, so the 60 degree gap lies at the top,
    // where the bar passes through.
    g.drawArc(QRectF(16, 18, 68, 68), 120 * 16, 300 * 16);
    g.drawLine(QPointF(50, 10), QPointF(50, 48));
}

void paintSwitchUser(QPainter &g)
{
    paintPerson(g, 40, 0.85);
    QPainterPath p;
    p.moveTo(70, 22);
    p.lineTo(90, 22);
    arrowHead(p, {92, 22}, {1, 0}, 8);
    // Lifts the pen from the first arrow's head before the lower arrow, which points back.
    p.moveTo(90, 38);
    p.lineTo(70, 38);
    arrowHead(p, {68, 38}, {-1, 0}, 8);
    g.drawPath(p);
}

void paintCalculator(QPainter &g)
{
    drawBox(g, 20, 10, 60, 80);
    g.drawRect(QRectF(30, 20, 40, 16));
    const QColor c = g.pen().color();
    // Key columns start at x = 30, 44 and 58 and rows at y = 46, 59 and 72. The last key ends at
    // (67, 80), inside the body.
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            g.fillRect(QRectF(30 + k * 14, 46 + r * 13, 9, 8), c);
}

void paintIdCard(QPainter &g)
{
    drawBox(g, 10, 22, 80, 58);
    g.drawEllipse(QPointF(34, 44), 9, 9);
    QPainterPath p;
    p.moveTo(20, 70);
    p.cubicTo(22, 54, 46, 54, 48, 70);
    g.drawPath(p);
    g.drawLine(QPointF(58, 42), QPointF(78, 42));
    g.drawLine(QPointF(58, 58), QPointF(74, 58));
}

} // namespace

// Draws one glyph into square in the caller's coordinates. A rectangle with unequal sides
// stretches the glyph, and a value without a case draws nothing, so a new Glyph needs its own line
// in the switch.
void paintGlyph(QPainter &painter, Glyph glyph, const QRectF &square, const QColor &color)
{
    // Paired with restore at the end, so the caller's transform, pen and brush come back
    // unchanged.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Must come before scale; the other way round the offset itself would be scaled too.
    painter.translate(square.topLeft());
    painter.scale(square.width() / 100.0, square.height() / 100.0);
    // The width is in box units and shrinks with the scale: in a 28.8 pixel square 7 becomes about
    // 2 pixels.
    QPen pen(color, 7, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    switch (glyph) {
    case Glyph::Inbound: paintInBox(painter); break;
    case Glyph::Outbound: paintOutBox(painter); break;
    case Glyph::Return: paintReturn(painter); break;
    case Glyph::Chart: paintChart(painter); break;
    case Glyph::Stock: paintStock(painter); break;
    case Glyph::Transfer: paintTransfer(painter); break;
    case Glyph::LossOverflow: paintLossOverflow(painter); break;
    case Glyph::Checklist: paintChecklist(painter); break;
    case Glyph::Bell: paintBell(painter); break;
    case Glyph::Money: paintMoney(painter); break;
    case Glyph::Ledger: paintLedger(painter); break;
    case Glyph::ScanPay: paintScanPay(painter); break;
    case Glyph::Goods: paintGoods(painter); break;
    case Glyph::Truck: paintTruck(painter); break;
    case Glyph::Person: paintPerson(painter); break;
    case Glyph::Team: paintTeam(painter); break;
    case Glyph::Gear: paintGear(painter); break;
    case Glyph::Operator: paintOperator(painter); break;
    case Glyph::Shield: paintShield(painter); break;
    case Glyph::Warehouse: paintWarehouse(painter); break;
    case Glyph::Database: paintDatabase(painter); break;
    case Glyph::Clean: paintClean(painter); break;
    case Glyph::Design: paintDesign(painter); break;
    case Glyph::Opening: paintOpening(painter); break;
    case Glyph::Factory: paintFactory(painter); break;
    case Glyph::Calendar: paintCalendar(painter); break;
    case Glyph::Palette: paintPalette(painter); break;
    case Glyph::Note: paintNote(painter); break;
    case Glyph::Key: paintKey(painter); break;
    case Glyph::Help: paintHelp(painter); break;
    case Glyph::Power: paintPower(painter); break;
    case Glyph::SwitchUser: paintSwitchUser(painter); break;
    case Glyph::Calculator: paintCalculator(painter); break;
    case Glyph::Lock: paintLock(painter); break;
    case Glyph::IdCard: paintIdCard(painter); break;
    }
    painter.restore();
}

QIcon tileIcon(Glyph glyph, const QColor &tile)
{
    QIcon icon;
    // Each size is drawn afresh rather than scaled from one picture, which keeps the strokes
    // sharp.
    for (int size : {24, 32, 48, 64, 96}) {
        QPixmap pm(size, size);
        // A new pixmap has undefined contents; without this the corners outside the rounded tile
        // would show them.
        pm.fill(Qt::transparent);
        QPainter g(&pm);
        g.setRenderHint(QPainter::Antialiasing);
        QLinearGradient grad(0, 0, 0, size);
        grad.setColorAt(0, tile.lighter(118));
        grad.setColorAt(1, tile.darker(108));
        g.setPen(Qt::NoPen);
        g.setBrush(grad);
        g.drawRoundedRect(QRectF(0, 0, size, size), size * 0.22, size * 0.22);
        // A fifth of the size on each side, so a 48 pixel tile leaves a 28.8 pixel square for the
        // glyph.
        const double inset = size * 0.2;
        paintGlyph(g, glyph, QRectF(inset, inset, size - 2 * inset, size - 2 * inset), Qt::white);
        // Painting has to be finished before the pixmap is handed to the icon.
        g.end();
        icon.addPixmap(pm);
    }
    return icon;
}

QIcon glyphIcon(Glyph glyph, const QColor &color)
{
    QIcon icon;
    for (int size : {16, 24, 32, 48}) {
        QPixmap pm(size, size);
        pm.fill(Qt::transparent);
        QPainter g(&pm);
        // With no tile around it the glyph takes 88 percent of the pixmap, leaving a 6 percent
        // margin on each side.
        paintGlyph(g, glyph, QRectF(size * 0.06, size * 0.06, size * 0.88, size * 0.88), color);
        g.end();
        icon.addPixmap(pm);
    }
    return icon;
}

} // namespace jxc
