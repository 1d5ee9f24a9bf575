// The designer's page view: the sheet to scale, the bands under their caption
// strips, the objects drawn by the report renderer, and the mouse and keyboard
// work on them (select, move, resize, place new objects, band heights, drops
// from the field list). Changes go through the designer's commands.
#pragma once

#include "report/designer.h"

#include <QColor>
#include <QWidget>

namespace jxc::report {

// Height (mm) of the caption strip above each band.
inline constexpr double kBandCaptionHeight = 5.0;
// The colour around the sheet.
inline const QColor kDeskColor = QColor(0x8a, 0x8f, 0x96);

class DesignCanvas : public QWidget {
    Q_OBJECT
public:
    enum class Tool { Select, Text, Line, Rect, Picture, Barcode, Table };

    explicit DesignCanvas(ReportDesigner *designer, QWidget *parent = nullptr);

    Tool tool() const { return m_tool; }
    void setTool(Tool tool);

    double zoom() const { return m_zoom; }
    void setZoom(double zoom);
    // Widget pixels per millimetre at the current zoom.
    double dotsPerMm() const;

    // Where bands lie on the sheet (mm from the sheet's top-left corner).
    struct BandPlace {
        QRectF caption;
        QRectF area;
    };
    QList<BandPlace> bandPlaces() const;
    QSizeF sheetSize() const;
    // Widget pixels <-> mm on the sheet.
    QPointF toSheet(const QPointF &widgetPos) const;
    QPointF toWidget(const QPointF &sheetMm) const;
    // The object's box on the sheet (mm).
    QRectF sheetRect(const DesignItem &item) const;
    // The topmost object at a point of the sheet, else the band whose caption
    // or area holds it, else an invalid item.
    DesignItem itemAt(const QPointF &sheetMm) const;
    // The band whose area (or caption) holds the point; -1 for none.
    int bandAt(const QPointF &sheetMm) const;

    // Called by the designer after every change of the template.
    void relayout();

Q_SIGNALS:
    void toolFinished();
    void positionChanged(const QString &text);
    void editTextRequested();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    enum class Drag { None, Move, Resize, BandHeight, Create, Rubber };

    int handleAt(const QPointF &widgetPos) const;
    int bandEdgeAt(const QPointF &widgetPos) const;
    QRectF resizedRect(const QRectF &rect, const QPointF &delta) const;
    QPointF snapped(const QPointF &delta) const;
    void updateCursor(const QPointF &widgetPos);
    void finishDrag();

    ReportDesigner *m_designer;
    Tool m_tool = Tool::Select;
    double m_zoom = 1.0;

    Drag m_drag = Drag::None;
    QPointF m_pressSheet;
    QPointF m_currentSheet;
    int m_handle = -1;
    int m_dragBand = -1;
    bool m_dragged = false;
    bool m_extendSelection = false;
};

} // namespace jxc::report
