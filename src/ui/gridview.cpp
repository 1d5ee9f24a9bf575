// The grid's table view, its banded header and its footer row (gridview.h).
#include "ui/gridview.h"

#include "ui/datagrid.h"
#include "ui/figuretext.h"
#include "ui/gridmodel.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QStyle>
#include <QStyleOptionHeader>
#include <QTextLayout>
#include <QToolTip>
#include <algorithm>

namespace jxc {

// --- header with an optional upper row of band captions ------------------------------------

BandedHeader::BandedHeader(DataGrid *grid, QWidget *parent) : QHeaderView(Qt::Horizontal, parent), m_grid(grid)
{
}

QSize BandedHeader::sizeHint() const
{
    // The captions, which are hidden, the sort mark, the font and the style.
    QString key = font().toString();
    key += QLatin1Char('\x1e') + style()->name() + QLatin1Char('\x1e')
        + QString::number(isSortIndicatorShown() ? sortIndicatorSection() : -2) + QLatin1Char('\x1e')
        + QString::number(int(sortIndicatorOrder()));
    for (int i = 0; i < count(); ++i) {
        key += QLatin1Char(isSectionHidden(i) ? '\x1d' : '\x1f');
        if (model())
            key += model()->headerData(i, orientation(), Qt::DisplayRole).toString();
    }
    if (key != m_hintKey) {
        m_hintKey = key;
        m_hint = QHeaderView::sizeHint();
    }
    QSize s = m_hint;
    if (m_grid->hasBands())
        s.setHeight(s.height() * 2);
    return s;
}

QStringList BandedHeader::shownState() const
{
    QStringList state{font().toString(),
                      QStringLiteral("%1 %2 %3 %4 %5 %6")
                          .arg(offset())
                          .arg(viewport()->width())
                          .arg(viewport()->height())
                          .arg(isSortIndicatorShown() ? sortIndicatorSection() : -2)
                          .arg(int(sortIndicatorOrder()))
                          .arg(int(m_grid->hasBands()))};
    for (int v = 0; v < count(); ++v) {
        const int logical = logicalIndex(v);
        state << QStringLiteral("%1 %2").arg(logical).arg(isSectionHidden(logical) ? -1 : sectionSize(logical));
        if (model())
            state << model()->headerData(logical, orientation(), Qt::DisplayRole).toString();
        state << bandOf(logical);
    }
    return state;
}

void BandedHeader::doItemsLayout()
{
    // Qt's layout of the items repaints the whole header, and runs again
    // after every reset of the rows (each search), which mostly leaves the
    // sections, captions and sort mark as the header last painted them.
    // Repainted here only when what it would show differs from that;
    // changes between layouts (a section resized or moved, a caption, a
    // sort mark, a scroll) repaint by themselves.
    QWidget *vp = viewport();
    const bool held = vp->updatesEnabled();
    if (held)
        vp->setAttribute(Qt::WA_UpdatesDisabled, true);
    QHeaderView::doItemsLayout();
    if (held)
        vp->setAttribute(Qt::WA_UpdatesDisabled, false);
    if (shownState() != m_painted)
        vp->update();
}

void BandedHeader::currentChanged(const QModelIndex &current, const QModelIndex &previous)
{
    // The current cell shows in the header only where sections highlight.
    if (highlightSections())
        QHeaderView::currentChanged(current, previous);
}

void BandedHeader::selectionChanged(const QItemSelection &selected, const QItemSelection &deselected)
{
    // As the current cell: a selected row would repaint every section.
    if (highlightSections())
        QHeaderView::selectionChanged(selected, deselected);
}

QString BandedHeader::bandOf(int logical) const
{
    const GridColumn *c = m_grid->columnAt(logical);
    return c ? c->band() : QString();
}

void BandedHeader::paintSection(QPainter *painter, const QRect &rect, int logical) const
{
    if (m_grid->hasBands() && !bandOf(logical).isEmpty()) {
        const int half = rect.height() / 2;
        QHeaderView::paintSection(painter, rect.adjusted(0, half, 0, 0), logical);
    } else {
        QHeaderView::paintSection(painter, rect, logical);
    }
}

void BandedHeader::paintEvent(QPaintEvent *event)
{
    if (event->rect().contains(viewport()->rect()))
        m_painted = shownState();
    else
        m_painted.clear();
    QHeaderView::paintEvent(event);
    if (!m_grid->hasBands())
        return;
    // Neighbouring visible columns of one band share one caption cell.
    QPainter p(viewport());
    const int half = viewport()->height() / 2;
    const int n = count();
    int v = 0;
    while (v < n) {
        const int logical = logicalIndex(v);
        const QString band = bandOf(logical);
        if (isSectionHidden(logical) || band.isEmpty()) {
            ++v;
            continue;
        }
        const int x = sectionViewportPosition(logical);
        int width = sectionSize(logical);
        ++v;
        while (v < n) {
            const int next = logicalIndex(v);
            if (isSectionHidden(next)) {
                ++v;
                continue;
            }
            if (bandOf(next) != band)
                break;
            width += sectionSize(next);
            ++v;
        }
        QStyleOptionHeader opt;
        initStyleOption(&opt);
        opt.rect = QRect(x, 0, width, half);
        opt.text = band;
        opt.textAlignment = Qt::AlignCenter;
        opt.position = QStyleOptionHeader::Middle;
        opt.sortIndicator = QStyleOptionHeader::None;
        opt.state |= QStyle::State_Raised;
        style()->drawControl(QStyle::CE_Header, &opt, &p, this);
    }
}

void BandedHeader::mousePressEvent(QMouseEvent *event)
{
    // A click on a band caption is not a click on the column below it.
    if (m_grid->hasBands() && event->position().y() < height() / 2
        && !bandOf(logicalIndexAt(event->position().toPoint())).isEmpty())
        return;
    QHeaderView::mousePressEvent(event);
}

// --- footer row ------------------------------------------------------------------------------

GridFooter::GridFooter(DataGrid *grid, QTableView *view) : QWidget(view), m_grid(grid), m_view(view)
{
    setObjectName(QStringLiteral("gridFooter"));
    setAutoFillBackground(false);
}

int GridFooter::preferredHeight() const
{
    return fontMetrics().height() + 8;
}

namespace {

// A footer cell's text stands between these margins (left, right) and its line.
constexpr int kFooterLeftMargin = 4;
constexpr int kFooterRightMargin = 5;

} // namespace

GridFooter::Cell GridFooter::cellOf(const GridColumn *column) const
{
    Cell cell;
    const QHeaderView *header = m_view->horizontalHeader();
    cell.rect = QRect(header->sectionViewportPosition(column->index()), 1, header->sectionSize(column->index()),
                      height() - 1)
                & rect();
    cell.text = m_grid->footerTextFor(column, false);
    if (!cell.rect.isEmpty() && !cell.text.isEmpty())
        cell.shown = fitFigure(cell.text, fontMetrics(), cell.rect.width() - kFooterLeftMargin - kFooterRightMargin);
    return cell;
}

QString GridFooter::shownText(const GridColumn *column) const
{
    return column && column->isVisible() ? cellOf(column).shown : QString();
}

bool GridFooter::event(QEvent *event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    // A text shown cut gives its whole in the tooltip.
    const auto *help = static_cast<QHelpEvent *>(event);
    for (const GridColumn *c : m_grid->visibleColumns()) {
        const Cell cell = cellOf(c);
        if (!cell.rect.contains(help->pos()))
            continue;
        if (cell.shown != cell.text) {
            QToolTip::showText(help->globalPos(), cell.text, this, cell.rect);
            return true;
        }
        break;
    }
    QToolTip::hideText();
    event->ignore();
    return true;
}

void GridFooter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QPalette pal = palette();
    p.fillRect(rect(), pal.color(QPalette::Window));
    const QColor lineColor = pal.color(QPalette::Mid);
    p.setPen(lineColor);
    p.drawLine(0, 0, width(), 0);
    QHeaderView *header = m_view->horizontalHeader();
    for (GridColumn *c : m_grid->visibleColumns()) {
        const int x = header->sectionViewportPosition(c->index());
        const int w = header->sectionSize(c->index());
        if (x + w < 0 || x > width())
            continue;
        p.setPen(lineColor);
        p.drawLine(x + w - 1, 1, x + w - 1, height() - 1);
        // The text in what of the cell is in sight, cut visibly when that
        // is too narrow for it.
        const Cell cell = cellOf(c);
        if (cell.shown.isEmpty())
            continue;
        p.setPen(c->footerColor().isValid() ? c->footerColor() : pal.color(QPalette::WindowText));
        const bool number = c->footerKind() == FooterKind::Sum
            || (c->footerKind() == FooterKind::Text && c->isCurrency() && c->footerPrefix().isEmpty());
        p.drawText(cell.rect.adjusted(kFooterLeftMargin, 0, -kFooterRightMargin, 0),
                   (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, cell.shown);
    }
}

// --- the cells' painter ----------------------------------------------------------------------

GridDelegate::GridDelegate(DataGrid *grid, QObject *parent) : QStyledItemDelegate(parent), m_grid(grid) {}

bool GridDelegate::holdsFigure(const QModelIndex &index) const
{
    const GridColumn *c = m_grid->columnAt(index.column());
    return (c && c->content() == GridColumn::Content::Number) || isNumberValue(index.data(Qt::EditRole));
}

QString GridDelegate::shownText(const QStyleOptionViewItem &option, const QModelIndex &index, QRect *shownRect,
                                bool *cut) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    return fitted(opt, index, shownRect, cut);
}

QString GridDelegate::fitted(const QStyleOptionViewItem &opt, const QModelIndex &index, QRect *shownRect,
                             bool *cut) const
{
    // What of the cell is in sight across: a column may stand partly
    // behind the grid's left or right edge.
    QRect inSight = opt.rect;
    if (const auto *view = qobject_cast<const QAbstractItemView *>(opt.widget)) {
        const QRect area = view->viewport()->rect();
        if (opt.rect.bottom() < area.top() || opt.rect.top() > area.bottom())
            inSight = QRect();
        else
            inSight.setCoords(std::max(opt.rect.left(), area.left()), opt.rect.top(),
                              std::min(opt.rect.right(), area.right()), opt.rect.bottom());
    }
    if (shownRect)
        *shownRect = inSight;
    if (cut)
        *cut = false;
    if (inSight.isEmpty() || opt.text.isEmpty())
        return QString();
    const QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, opt.widget) + 1;
    if (!holdsFigure(index)) {
        // A text as the style shows it: elided within its whole cell.
        const QRect text = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
        return opt.fontMetrics.elidedText(opt.text, opt.textElideMode, text.width() - 2 * margin);
    }
    // A cell of text alone gives its text the whole cell; the style's own
    // answer lays the text out to find that.
    QRect text = inSight;
    if (opt.features & (QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration)) {
        QStyleOptionViewItem part = opt;
        part.rect = inSight;
        text = style->subElementRect(QStyle::SE_ItemViewItemText, &part, opt.widget);
    }
    const int room = text.width() - 2 * margin;
    const QString shown = laid(opt.text, opt.font).advance <= room ? opt.text : fitFigure(opt.text, opt.fontMetrics, room);
    if (cut)
        *cut = shown != opt.text;
    return shown;
}

void GridDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    if (holdsFigure(index)) {
        // A figure stands in what of its cell is in sight, whole or cut with "…".
        QRect inSight;
        const QString shown = fitted(opt, index, &inSight, nullptr);
        if (!inSight.isEmpty() && (inSight != opt.rect || shown != opt.text)) {
            opt.rect = inSight;
            opt.text = shown;
        }
    }
    if (paintPlainText(painter, opt))
        return;
    const QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
}

const GridDelegate::Laid &GridDelegate::laid(const QString &text, const QFont &font) const
{
    if (font != m_laidFont) {
        m_laid.clear();
        m_laidFont = font;
    }
    if (const auto it = m_laid.constFind(text); it != m_laid.cend())
        return *it;
    // Bounded: a long browse through distinct texts starts afresh.
    constexpr qsizetype maxTexts = 20000;
    if (m_laid.size() >= maxTexts)
        m_laid.clear();
    // One line from the origin, as the style lays out a cell's text.
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::ManualWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    Laid l;
    if (line.isValid()) {
        line.setLineWidth(1e6);
        line.setPosition(QPointF(0, 0));
    }
    layout.endLayout();
    if (line.isValid()) {
        l.width = line.naturalTextWidth();
        l.height = layout.boundingRect().size().toSize().height();
        l.glyphs = layout.glyphRuns();
    }
    l.advance = QFontMetrics(font).horizontalAdvance(text);
    return *m_laid.insert(text, l);
}

namespace {

// A text the style would lay out as one plain line, left or right aligned:
// no line breaks, tabs or other controls, no spaces at its ends.
bool isPlainLine(const QString &text)
{
    if (text.isEmpty() || text.front().isSpace() || text.back().isSpace())
        return false;
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c == QChar::LineSeparator || c == QChar::ParagraphSeparator
            || c.direction() == QChar::DirR || c.direction() == QChar::DirAL)
            return false;
    }
    return true;
}

// The panel (background) of a cell as the style paints it. The program's
// style, Fusion, paints it as the common style does, which paints nothing
// for a cell neither selected nor given a background brush; yet each call
// of Fusion's works out several colours of the palette first (as much as
// the rest of such a cell's painting, its text aside). Under Fusion itself
// (not a style derived from it or put over it) such a cell is left as it
// stands.
void drawItemPanel(const QStyle *style, const QStyleOptionViewItem &opt, QPainter *painter)
{
    if (!(opt.state & QStyle::State_Selected) && opt.backgroundBrush.style() == Qt::NoBrush
        && qstrcmp(style->metaObject()->className(), "QFusionStyle") == 0)
        return;
    style->drawPrimitive(QStyle::PE_PanelItemViewItem, &opt, painter, opt.widget);
}

} // namespace

bool GridDelegate::paintPlainText(QPainter *painter, const QStyleOptionViewItem &opt) const
{
    constexpr auto special = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDecoration
        | QStyleOptionViewItem::WrapText;
    const Qt::Alignment across = opt.displayAlignment & Qt::AlignHorizontal_Mask;
    if ((opt.features & special) || (opt.state & (QStyle::State_Editing | QStyle::State_HasFocus)))
        return false;
    const QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    if (opt.text.isEmpty()) {
        // A cell without text (many columns of a list are blank): its
        // background alone, which is all the style paints of it.
        drawItemPanel(style, opt, painter);
        return true;
    }
    if (opt.direction != Qt::LeftToRight || (across != Qt::AlignLeft && across != Qt::AlignRight)
        || (opt.displayAlignment & Qt::AlignVertical_Mask) != Qt::AlignVCenter || !isPlainLine(opt.text))
        return false;
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, opt.widget) + 1;
    const QRect text = opt.rect.adjusted(margin, 0, -margin, 0);
    const Laid &l = laid(opt.text, opt.font);
    if (l.glyphs.isEmpty() || l.width > text.width())
        return false;  // the style cuts it with "…"
    drawItemPanel(style, opt, painter);
    QPalette::ColorGroup group = (opt.state & QStyle::State_Enabled) ? QPalette::Normal : QPalette::Disabled;
    if (group == QPalette::Normal && !(opt.state & QStyle::State_Active))
        group = QPalette::Inactive;
    const QPen pen = painter->pen();
    painter->setPen(opt.palette.color(group, (opt.state & QStyle::State_Selected) ? QPalette::HighlightedText
                                                                                  : QPalette::Text));
    // The line stands centred in the cell's height, at its left or right.
    const qreal x = across == Qt::AlignRight ? text.x() + (text.width() - l.width) : text.x();
    const int y = text.y() + (text.height() - l.height) / 2;
    for (const QGlyphRun &run : l.glyphs)
        painter->drawGlyphRun(QPointF(x, y), run);
    painter->setPen(pen);
    return true;
}

bool GridDelegate::helpEvent(QHelpEvent *event, QAbstractItemView *view, const QStyleOptionViewItem &option,
                             const QModelIndex &index)
{
    if (event && event->type() == QEvent::ToolTip && index.isValid()) {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        QRect inSight;
        bool cut = false;
        fitted(opt, index, &inSight, &cut);
        if (cut) {
            QToolTip::showText(event->globalPos(), opt.text, view->viewport(), inSight);
            return true;
        }
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}

// --- selection ---------------------------------------------------------------------------------

GridSelection::GridSelection(QAbstractItemModel *model, QObject *parent) : QItemSelectionModel(model, parent)
{
    connect(model, &QAbstractItemModel::modelAboutToBeReset, this, [this] { m_allRows = false; });
    connect(model, &QAbstractItemModel::rowsInserted, this,
            [this](const QModelIndex &parent, int first, int last) {
                if (!parent.isValid())
                    rowsFetched(first, last);
            });
}

void GridSelection::selectAllRows()
{
    QAbstractItemModel *m = model();
    const int rows = m->rowCount();
    const int columns = m->columnCount();
    if (rows > 0 && columns > 0)
        select(QItemSelection(m->index(0, 0), m->index(rows - 1, columns - 1)),
               QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    else
        clearSelection();
    m_allRows = true;
}

void GridSelection::select(const QItemSelection &selection, QItemSelectionModel::SelectionFlags command)
{
    if (command & QItemSelectionModel::Clear)
        m_allRows = false;
    QItemSelectionModel::select(selection, command);
}

void GridSelection::reset()
{
    m_allRows = false;
    QItemSelectionModel::reset();
}

void GridSelection::rowsFetched(int first, int last)
{
    // Rows fetched after a select-all are part of "all".
    const int columns = model()->columnCount();
    if (!m_allRows || columns <= 0)
        return;
    QItemSelectionModel::select(QItemSelection(model()->index(first, 0), model()->index(last, columns - 1)),
                                QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// --- the table view ---------------------------------------------------------------------------

GridView::GridView(DataGrid *grid) : QTableView(grid), m_grid(grid)
{
    m_footer = new GridFooter(grid, this);
    m_footer->hide();
    m_delegate = new GridDelegate(grid, this);
    setItemDelegate(m_delegate);
    // The grid's solid lines are drawn by paintEvent: Qt's view is left to
    // draw none (its cells keep their places, one pixel short of the line).
    setGridStyle(Qt::NoPen);
}

void GridView::paintEvent(QPaintEvent *event)
{
    QTableView::paintEvent(event);
    // Qt draws each line of the grid as a stroked line half a pixel off the
    // pixel grid, pixel by pixel: a third of the instructions of painting a
    // grid of rows (more than its texts' glyphs). The same pixels filled as
    // rectangles one pixel wide cost next to nothing. A grid given another
    // style of line is Qt's to draw.
    if (showGrid() && gridStyle() == Qt::NoPen)
        paintSolidGrid(event->region());
}

void GridView::paintSolidGrid(const QRegion &region)
{
    // Where QTableView::paintEvent draws its lines: in each rectangle of
    // the region, cut to the rows' and columns' extent, a line under every
    // shown row from its left to its right, and one at the trailing edge of
    // every shown column from its top to its bottom; the line is the last
    // pixel of the section (the cell stops one pixel short of it).
    const QHeaderView *rows = verticalHeader();
    const QHeaderView *columns = horizontalHeader();
    if (rows->count() == 0 || columns->count() == 0)
        return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QColor color =
        QColor::fromRgba(static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
    const bool drawWhenHidden = style()->styleHint(QStyle::SH_Table_AlwaysDrawLeftTopGridLines, &option, this);
    const bool rightToLeft = isRightToLeft();
    const int lastY = rows->length() - rows->offset() - 1;
    const int lastX = columns->length() - columns->offset() - 1;
    QPainter painter(viewport());
    for (QRect area : region) {
        area.setBottom(std::min(area.bottom(), lastY));
        if (rightToLeft)
            area.setLeft(std::max(area.left(), viewport()->width() - lastX));
        else
            area.setRight(std::min(area.right(), lastX));
        if (!area.isValid())
            continue;
        int left = columns->visualIndexAt(area.left());
        int right = columns->visualIndexAt(area.right());
        if (rightToLeft)
            std::swap(left, right);
        if (left == -1)
            left = 0;
        if (right == -1)
            right = columns->count() - 1;
        int bottom = rows->visualIndexAt(area.bottom());
        if (bottom == -1)
            bottom = rows->count() - 1;
        const int top = rows->visualIndexAt(area.top());
        if (top == -1 || top > bottom)
            continue;
        while (bottom > top && rows->isSectionHidden(rows->logicalIndex(bottom)))
            --bottom;
        for (int v = top; v <= bottom; ++v) {
            const int row = rows->logicalIndex(v);
            if (rows->isSectionHidden(row))
                continue;
            const int y = rows->sectionViewportPosition(row) + rows->sectionSize(row) - 1;
            painter.fillRect(QRect(area.left(), y, area.width(), 1), color);
        }
        for (int v = left; v <= right; ++v) {
            const int column = columns->logicalIndex(v);
            if (columns->isSectionHidden(column))
                continue;
            int x = columns->sectionViewportPosition(column);
            if (!rightToLeft)
                x += columns->sectionSize(column) - 1;
            painter.fillRect(QRect(x, area.top(), 1, area.height()), color);
        }
        if (drawWhenHidden && columns->isHidden())
            painter.fillRect(QRect(area.left(), 0, area.width(), 1), color);
        if (drawWhenHidden && rows->isHidden())
            painter.fillRect(QRect(rightToLeft ? viewport()->width() - 1 : 0, area.top(), 1, area.height()), color);
    }
}

QString GridView::shownText(const QModelIndex &index) const
{
    if (!index.isValid() || isColumnHidden(index.column()))
        return QString();
    QStyleOptionViewItem opt;
    initViewItemOption(&opt);
    opt.rect = visualRect(index);
    return m_delegate->shownText(opt, index);
}

void GridView::selectAll()
{
    // "All" means every row of the source, not only the rows fetched so far;
    // it is a mark on the selection, and the rows are read only when
    // something acts on them (DataGrid::forEachSelectedRow streams them).
    // A grid of single rows selects nothing, as Qt's view does.
    if (selectionMode() != QAbstractItemView::ExtendedSelection && selectionMode() != QAbstractItemView::MultiSelection)
        return;
    if (auto *selection = dynamic_cast<GridSelection *>(selectionModel()))
        selection->selectAllRows();
    else
        QTableView::selectAll();
}

void GridView::updateGeometries()
{
    if (m_inUpdate)
        return;
    m_inUpdate = true;
    const bool footer = m_grid->hasFooter();
    const int footerHeight = footer ? m_footer->preferredHeight() : 0;
    // Qt's pass sets the viewport's margins to the headers' alone (no room
    // at the bottom) before it lays out the headers and scroll bars by the
    // viewport's size. The footer's room, set back after it, would make the
    // viewport grow and shrink again at every relayout (each search), two
    // new geometries that repaint the rows, header and footer whole and
    // leave the scroll range fitted to the grown viewport. The viewport is
    // held at its height through the pass instead, and the pass is run
    // again in the rare case (a header or footer of another height) where
    // the height it held was not the one the margins give.
    QWidget *vp = viewport();
    for (int pass = 0; pass < 2; ++pass) {
        const int held = vp->height();
        if (footerHeight > 0)
            vp->setMaximumHeight(held);
        QTableView::updateGeometries();
        if (footerHeight > 0)
            vp->setMaximumHeight(QWIDGETSIZE_MAX);
        const QMargins m = viewportMargins();
        if (m.bottom() != footerHeight)
            setViewportMargins(m.left(), m.top(), m.right(), footerHeight);
        if (vp->height() == held)
            break;
    }
    if (footer) {
        const QRect r = vp->geometry();
        m_footer->setGeometry(r.left(), r.bottom() + 1, r.width(), footerHeight);
        m_footer->show();
        m_footer->update();
    } else {
        m_footer->hide();
    }
    m_inUpdate = false;
}

void GridView::resizeEvent(QResizeEvent *event)
{
    QTableView::resizeEvent(event);
    // The columns share the width: a change of height alone leaves them.
    if (event->size().width() != event->oldSize().width())
        m_grid->fitColumns();
}

void GridView::scrollContentsBy(int dx, int dy)
{
    QTableView::scrollContentsBy(dx, dy);
    if (dx != 0)
        m_footer->update();
}

void GridView::keyPressEvent(QKeyEvent *event)
{
    if (event->matches(QKeySequence::Copy)) {
        m_grid->copyCurrentCell();
        event->accept();
        return;
    }
    // The menu key and Shift+F10 open the context menu of the current row,
    // below its cell, as the right mouse button does over a row.
    const bool menuKey = (event->key() == Qt::Key_Menu && event->modifiers() == Qt::NoModifier)
        || (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier);
    if (menuKey) {
        event->accept();
        const QModelIndex idx = currentIndex();
        const QRect cell = idx.isValid() ? visualRect(idx) : QRect();
        const QPoint at = cell.isValid() && viewport()->rect().intersects(cell) ? cell.bottomLeft() : QPoint(0, 0);
        QMenu menu(this);
        m_grid->populateContextMenu(&menu, idx.isValid() ? idx.row() : -1);
        if (!menu.isEmpty())
            menu.exec(viewport()->mapToGlobal(at));
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && currentIndex().isValid()
        && m_grid->isSignalConnected(QMetaMethod::fromSignal(&DataGrid::rowEntered))) {
        event->accept();
        Q_EMIT m_grid->rowEntered(currentIndex().row());
        return;
    }
    QTableView::keyPressEvent(event);
}

void GridView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        // The row under the mouse becomes current unless it is part of the selection.
        const QModelIndex idx = indexAt(event->position().toPoint());
        if (idx.isValid() && !selectionModel()->isRowSelected(idx.row(), QModelIndex()))
            setCurrentIndex(idx);
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void GridView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::RightButton) {
        const QModelIndex idx = indexAt(event->position().toPoint());
        QMenu menu(this);
        m_grid->populateContextMenu(&menu, idx.isValid() ? idx.row() : -1);
        if (!menu.isEmpty())
            menu.exec(event->globalPosition().toPoint());
        event->accept();
        return;
    }
    QTableView::mouseReleaseEvent(event);
}

} // namespace jxc
