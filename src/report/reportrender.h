// Drawing prepared pages with a QPainter: on screen (through an image), on a
// printer, into PDF and into PNG/JPEG pictures.
#pragma once

#include "report/reportengine.h"

#include <QImage>
#include <QList>
#include <QPointF>

class QPainter;

namespace jxc::report {

// Draws `page` with the painter: one millimetre is `dotsPerMm` device units,
// the page's top-left corner lands on `origin` (device units). Fonts are
// scaled from the device's own resolution, so any device gives the same
// picture. Texts are never clipped; `overflowing`, when given, receives the
// indexes of the page's text items whose drawn lines reach past their box.
void renderPage(QPainter &painter, const PreparedPage &page, double dotsPerMm, const QPointF &origin = {},
                QList<int> *overflowing = nullptr);

// The page as a white picture at `dpi` dots per inch (resolution stored in
// the image).
QImage renderPageImage(const PreparedPage &page, double dpi, QList<int> *overflowing = nullptr);

// The QPainter::drawText wrap flags of a text item.
int textWrapFlags(const PreparedItem &item);

} // namespace jxc::report
