// The shell's icons, drawn with QPainter: a white glyph on a rounded tile of
// the given colour (or the bare glyph in the colour, for flat buttons).
#pragma once

#include <QColor>
#include <QIcon>
#include <QRectF>

class QPainter;

namespace jxc {

enum class Glyph {
    Inbound, Outbound, Return, Chart, Stock, Transfer, LossOverflow, Checklist, Bell, Money, Ledger, ScanPay,
    Goods, Truck, Person, Team, Gear, Operator, Shield, Warehouse, Database, Clean, Design, Opening, Factory,
    Calendar, Palette, Note, Key, Help, Power, SwitchUser, Calculator, Lock, IdCard,
};

// On a coloured tile (function tiles, module buttons).
QIcon tileIcon(Glyph glyph, const QColor &tile);
// The bare glyph drawn in `color` on a transparent ground.
QIcon glyphIcon(Glyph glyph, const QColor &color);
// Paints the glyph into `square`.
void paintGlyph(QPainter &painter, Glyph glyph, const QRectF &square, const QColor &color);

} // namespace jxc
