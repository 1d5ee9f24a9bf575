// The grid's table view, its banded header and its footer row (gridview.h).
#include "ui/gridview.h"

#include "ui/datagrid.h"
#include "ui/gridmodel.h"

#include <QKeyEvent>
#include <QMenu>
#include <QMetaMethod>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleOptionHeader>
#include <algorithm>

namespace jxc {

// --- header with an optional upper row of band captions ------------------------------------

BandedHeader::BandedHeader(DataGrid *grid, QWidget *parent) : QHeaderView(Qt::Horizontal, parent), m_grid(grid)
{
}

QSize BandedHeader::sizeHint() const
{
    QSize s = QHeaderView::sizeHint();
    if (m_grid->hasBands())
        s.setHeight(s.height() * 2);
    return s;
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
        const QRect cell(x, 1, w, height() - 1);
        p.setPen(lineColor);
        p.drawLine(cell.right(), cell.top(), cell.right(), cell.bottom());
        const QString text = m_grid->footerTextFor(c, false);
        if (text.isEmpty())
            continue;
        p.setPen(c->footerColor().isValid() ? c->footerColor() : pal.color(QPalette::WindowText));
        const bool number = c->footerKind() == FooterKind::Sum
            || (c->footerKind() == FooterKind::Text && c->isCurrency() && c->footerPrefix().isEmpty());
        p.drawText(cell.adjusted(4, 0, -5, 0), (number ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter,
                   fontMetrics().elidedText(text, Qt::ElideRight, std::max(0, w - 9)));
    }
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
    QTableView::updateGeometries();
    const bool footer = m_grid->hasFooter();
    const int footerHeight = footer ? m_footer->preferredHeight() : 0;
    const QMargins m = viewportMargins();
    if (m.bottom() != footerHeight)
        setViewportMargins(m.left(), m.top(), m.right(), footerHeight);
    if (footer) {
        const QRect vp = viewport()->geometry();
        m_footer->setGeometry(vp.left(), vp.bottom() + 1, vp.width(), footerHeight);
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
