/*
 * Builds the document windows' grids from column descriptors and supplies the small widgets and
 * focus moves around them. makeGrid lays out the columns and their footers once; applyColumnRules
 * then sets captions, formats and visibility by role, and can be run again on the same grid
 * because every role sets visibility outright. columnsWidth and paneWidthFor turn the visible
 * columns into a pane width, so they give the right figure only after the rules have run, and
 * whenColumnsResized tells a window when to measure again. Rows come in through setGridSql and go
 * out as maps through rowMap.
 */
#include "docframe/docgrid.h"

#include "core/base/context.h"
#include "ui/compactbutton.h"
#include "ui/datagrid.h"
#include "ui/formatsetters.h"
#include "ui/gridcolumn.h"

#include <QHeaderView>
#include <algorithm>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <memory>

namespace jxc::docframe {

void takeSearchResult(DataGrid *grid, const std::function<void()> &pick)
{
    // A single hit is made current before the pick, so a callback that reads the current row gets
    // it, and focus isn't moved here. With no rows the grid still takes the focus but no row is
    // set.
    if (grid->rowCount() == 1) {
        grid->setCurrentRow(0);
        pick();
        return;
    }
    grid->setFocus();
    if (grid->currentRow() < 0 && !grid->isEmpty())
        grid->setCurrentRow(0);
}

void tabLeavesList(DataGrid *list) { list->view()->setTabKeyNavigation(false); }

void backToSearch(QLineEdit *search)
{
    search->setFocus();
    search->selectAll();
}

DataGrid *makeGrid(QWidget *parent, const QString &name, const ColumnDefs &defs)
{
    auto *g = new DataGrid(parent);
    g->setObjectName(name);
    // A count's caption and the count stand in one cell: the label column
    // shows "记录数：n" and the column that held the bare count shows none.
    const bool countBesideLabel = std::any_of(defs.cbegin(), defs.cend(), [](const ColumnDef &d) {
        return d.footer == ColumnFooter::CountValue;
    });
    const auto countCaption = [countBesideLabel](const ColumnDef &d) {
        return countBesideLabel && d.footer == ColumnFooter::Label && d.footerText.startsWith(QStringLiteral("记录数"));
    };
    // Joining needs both halves: a CountValue column and a Label whose text starts with the count
    // caption. With only the label, its text stays plain; with only the CountValue column, that
    // column shows the count without a caption.
    const bool joined = std::any_of(defs.cbegin(), defs.cend(), countCaption);
    for (const ColumnDef &d : defs) {
        GridColumn *c = g->addColumn(d.field, d.caption, d.width);
        switch (d.footer) {
        case ColumnFooter::None: break;
        case ColumnFooter::Sum: c->setFooterSum(); break;
        case ColumnFooter::Count:
            c->setFooterCount(d.footerText.isEmpty() ? QStringLiteral("记录数：") : d.footerText);
            break;
        case ColumnFooter::Label:
            if (countCaption(d))
                c->setFooterCount(d.footerText);
            else
                c->setFooterText(d.footerText);
            break;
        case ColumnFooter::CountValue:
            if (!joined)
                c->setFooterCount(QString());
            break;
        }
    }
    g->view()->verticalHeader()->setDefaultSectionSize(24);
    return g;
}

// Without an explicit price right, the login context's cost price flag decides.
void applyColumnRules(DataGrid *grid, const ColumnDefs &defs) { applyColumnRules(grid, defs, ctx().gShowCostPrice); }

void applyColumnRules(DataGrid *grid, const ColumnDefs &defs, bool pricesVisible)
{
    const LoginContext &c = ctx();
    for (const ColumnDef &d : defs) {
        // A descriptor column the grid doesn't have is skipped, so `defs` may name more columns
        // than were built.
        GridColumn *col = grid->column(d.field);
        if (!col)
            continue;
        // Kinds of one window share a grid; the captions are the kind's.
        if (!d.caption.isEmpty() && col->caption() != d.caption)
            col->setCaption(d.caption);
        switch (d.role) {
        case ColumnRole::Text: col->setVisible(true); break;
        case ColumnRole::Price:
        case ColumnRole::Amount:
            setJeColumnFormat(col);
            if (d.footer == ColumnFooter::Sum)
                setJeFooterFormat(col);
            // Totals keep room for eight-digit amounts.
            col->setAmount(d.role == ColumnRole::Amount);
            col->setVisible(pricesVisible);
            break;
        case ColumnRole::Money:
            setJeColumnFormat(col);
            if (d.footer == ColumnFooter::Sum)
                setJeFooterFormat(col);
            col->setAmount(d.footer == ColumnFooter::Sum);
            col->setVisible(true);
            break;
        case ColumnRole::Quantity:
            setSlColumnFormat(col);
            if (d.footer == ColumnFooter::Sum)
                setSlFooterFormat(col);
            col->setVisible(true);
            break;
        case ColumnRole::Colour: col->setVisible(c.isNotOff(QStringLiteral("cs_ys"))); break;
        case ColumnRole::Remark: col->setVisible(c.isNotOff(QStringLiteral("cs_possk"))); break;
        case ColumnRole::Hidden: col->setVisible(false); break;
        }
        // This runs after the role and can only hide: a price column whose parameter is on still
        // stays hidden when pricesVisible is false.
        if (!d.visibleParam.isEmpty() && !c.isOn(d.visibleParam))
            col->setVisible(false);
    }
}

int columnsWidth(const DataGrid *grid, const ColumnDefs &defs)
{
    int width = 0;
    for (const GridColumn *c : grid->visibleColumns()) {
        // A column without a descriptor keeps 0 here and so counts at its least width. Designed 80
        // with a least width of 95 gives 95; a remark designed at 200 with a least width of 60
        // gives 60.
        int designed = 0;
        for (const ColumnDef &d : defs)
            if (d.field.compare(c->field(), Qt::CaseInsensitive) == 0)
                designed = d.width;
        // A remark takes what is left over and may run past the edge.
        if (c->content() == GridColumn::Content::Remark)
            designed = 0;
        width += std::max(designed, c->minimumWidth());
    }
    return width;
}

void whenColumnsResized(DataGrid *grid, QObject *owner, std::function<void()> fit)
{
    // The flag is shared because the resize handler and the queued timer call both outlive this
    // function and must see the same value.
    auto pending = std::make_shared<bool>(false);
    QObject::connect(grid->view()->horizontalHeader(), &QHeaderView::sectionResized, owner,
                     [owner, pending, fit = std::move(fit)] {
                         if (*pending)
                             return;
                         *pending = true;
                         // The flag is cleared before `fit` runs, so a resize that `fit` itself
                         // causes queues another pass; `fit` must therefore settle on a width.
                         // With `owner` as context, nothing runs once it is destroyed.
                         QTimer::singleShot(0, owner, [pending, fit] {
                             *pending = false;
                             fit();
                         });
                     });
}

int paneWidthFor(const QWidget *pane, const DataGrid *grid, int columns)
{
    // Outside the columns: the grid's frame and scroll bar, then every
    // margin between the grid and the pane's edge.
    // Measured from the widgets' frames and margins, not their current
    // sizes, which a layout may not have settled yet.
    const QTableView *view = grid->view();
    // The scroll bar counts even while it isn't shown. With a frame of 1, a scroll bar of 17 and
    // margins adding up to 18, 400 pixels of columns need 2 + 17 + 18 + 400 = 437.
    int chrome = 2 * view->frameWidth() + view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
    // The walk adds each parent's margins up to and including those of `pane`; layout spacing and
    // neighbouring widgets are not counted.
    for (const QWidget *w = view; w && w != pane; w = w->parentWidget()) {
        const QWidget *p = w->parentWidget();
        if (!p)
            break;
        const QMargins m = p->contentsMargins();
        chrome += m.left() + m.right();
        if (const QLayout *l = p->layout()) {
            const QMargins lm = l->contentsMargins();
            chrome += lm.left() + lm.right();
        }
    }
    return columns + chrome;
}

void setGridSql(DataGrid *grid, const SqlText &sql)
{
    if (sql.isEmpty())
        grid->clearData();
    else
        grid->setQuery(sql.sql, sql.binds);
}

QVariantMap rowMap(const DataGrid *grid, int row)
{
    QVariantMap m;
    // currentRowMap relies on this check: a current row of -1 gives an empty map.
    if (row < 0 || row >= grid->rowCount())
        return m;
    for (const QString &f : grid->fields())
        m.insert(f, grid->value(row, f));
    return m;
}

QVariantMap currentRowMap(const DataGrid *grid) { return rowMap(grid, grid->currentRow()); }

QPushButton *makeButton(QWidget *parent, const QString &name, const QString &text)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(name);
    // In a dialog, an auto-default button could be pressed by Enter typed in another field.
    b->setAutoDefault(false);
    // Room for the whole caption whatever the style's margins.
    setLeastButtonWidth(b, qMax(80, b->fontMetrics().horizontalAdvance(text) + 28));
    return b;
}

QLabel *makeLabel(QWidget *parent, const QString &text, const QString &name)
{
    auto *l = new QLabel(text, parent);
    if (!name.isEmpty())
        l->setObjectName(name);
    return l;
}

} // namespace jxc::docframe
