/*
 * Runs the tabs of a query window: one upper grid that changes its columns with the chosen view,
 * and an optional lower grid that follows the upper grid's current row. The chosen index m_view
 * drives everything, since the statement, the report, the columns and the lower list are looked up
 * through viewDef(). Choosing a view switches the columns first and then searches; the upper
 * grid's signals then lead to refillLower. Derived tabs supply columns, templates and statements
 * through the virtual methods. QueryWindow holds the tabs and tells them whether they were entered
 * from another tab or shown with the window.
 */
#include "production/querytab.h"

#include "docframe/docprint.h"
#include "report/reportdataset.h"
#include "ui/datagrid.h"
#include "ui/formatsetters.h"
#include "ui/keywordedit.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace jxc::production {

// Works on the listed columns and skips those the grid does not have yet. It also sets visibility,
// so a listed column that was hidden comes back unless it is a cost column and costs are not
// shown.
void applyQueryColumnFormats(DataGrid *grid, const QueryColumns &columns, bool showCost)
{
    for (const QueryColumn &c : columns) {
        GridColumn *col = grid->column(c.field);
        if (!col)
            continue;
        switch (c.kind) {
        case QueryColumn::Kind::Quantity:
            setSlColumnFormat(col);
            setSlFooterFormat(col);
            break;
        case QueryColumn::Kind::Amount:
            setJeColumnFormat(col);
            setJeFooterFormat(col);
            break;
        case QueryColumn::Kind::Fixed2:
            col->setDisplayFormat(QStringLiteral("0.00;-0.00"));
            col->setFooterFormat(QStringLiteral("0.00;-0.00"));
            break;
        case QueryColumn::Kind::Text:
            break;
        }
        col->setVisible(showCost || !c.cost);
    }
}

// The list of views must not be empty and defaultView must be a valid index, because viewDef()
// uses it unchecked. No view is shown here: columnsOf is pure virtual and has no implementation
// until the derived tab is built.
QueryTab::QueryTab(const accounts::StatWindowDef &def, const QList<QueryViewDef> &views, int defaultView,
                   QWidget *parent)
    : StatWindow(def, parent), m_views(views), m_view(defaultView), m_defaultView(defaultView)
{
    // Takes off the dialog's window flag so that the tab can sit inside a page; reject() later
    // tells the two situations apart by isWindow().
    setWindowFlags(Qt::Widget);
    if (def.keyLabel.isEmpty())
        keyEdit()->hide();
    if (m_views.size() > 1) {
        for (int i = 0; i < m_views.size(); ++i) {
            auto *r = new QRadioButton(m_views[i].caption, this);
            r->setObjectName(m_views[i].radioName);
            addQueryWidget(r);
            m_buttons << r;
            // Uses clicked and not toggled: showView checks the button from code, which does not
            // emit clicked and so does not start another search.
            connect(r, &QRadioButton::clicked, this, [this, i] { selectView(i); });
        }
    }
    bool anyLower = false;
    for (const QueryViewDef &v : m_views)
        anyLower = anyLower || v.lower >= 0;
    // Without a view that has a lower list, m_lowerPanel, m_lower and m_lowerLabel stay null,
    // which is why the other methods test them.
    if (anyLower) {
        m_lowerPanel = new QWidget(this);
        m_lowerPanel->setObjectName(QStringLiteral("pnlLower"));
        auto *lv = new QVBoxLayout(m_lowerPanel);
        lv->setContentsMargins(0, 0, 0, 0);
        auto *head = new QHBoxLayout;
        auto *caption = new QLabel(m_lowerPanel);
        caption->setObjectName(QStringLiteral("lblLowerCaption"));
        m_lowerLabel = new QLabel(m_lowerPanel);
        m_lowerLabel->setObjectName(QStringLiteral("lblLower"));
        m_lowerLabel->setStyleSheet(QStringLiteral("color:#0000c0;"));
        head->addWidget(caption);
        head->addWidget(m_lowerLabel, 1);
        m_lower = new DataGrid(m_lowerPanel);
        m_lower->setObjectName(QStringLiteral("cxGridLower"));
        m_lower->view()->verticalHeader()->setDefaultSectionSize(22);
        m_lower->setColumnAutoWidth(true);
        lv->addLayout(head);
        lv->addWidget(m_lower, 1);
        if (auto *v = qobject_cast<QVBoxLayout *>(layout()))
            v->addWidget(m_lowerPanel);
        connect(grid(), &DataGrid::currentRowChanged, this, &QueryTab::refillLower);
        connect(grid(), &DataGrid::reloaded, this, &QueryTab::refillLower);
    }
    grid()->setColumnAutoWidth(false);
}

// Expects the button bar as the first item of the window's layout; if it is not there, the button
// goes to the query widgets instead.
void QueryTab::addBarButton(QWidget *button)
{
    auto *v = qobject_cast<QVBoxLayout *>(layout());
    QHBoxLayout *bar = v && v->count() ? qobject_cast<QHBoxLayout *>(v->itemAt(0)->layout()) : nullptr;
    QWidget *after = findChild<QPushButton *>(QStringLiteral("btn_ChaKan"));
    if (!bar) {
        addQueryWidget(button);
        return;
    }
    // indexOf gives -1 for a button outside the bar, so the place becomes 0. With "查看单据" at 3 the
    // first added button goes to 4; the next one finds the marked button there and goes to 5,
    // which keeps the order of the calls.
    int at = after ? bar->indexOf(after) + 1 : 0;
    while (at < bar->count() && bar->itemAt(at)->widget() && bar->itemAt(at)->widget()->property("jxcBarButton").toBool())
        ++at;
    button->setProperty("jxcBarButton", true);
    bar->insertWidget(at, button);
}

// Switches the display without searching. m_view is set first because viewDef() below depends on
// it. A tab with a single view has no radio buttons, and value() then gives null.
void QueryTab::showView(int index)
{
    m_view = index;
    if (QRadioButton *r = m_buttons.value(index))
        r->setChecked(true);
    showColumns(grid(), columnsOf(viewDef().list));
    if (!m_lowerPanel)
        return;
    m_lowerPanel->setVisible(viewDef().lower >= 0);
    if (auto *caption = m_lowerPanel->findChild<QLabel *>(QStringLiteral("lblLowerCaption")))
        caption->setText(viewDef().lowerCaption);
    if (viewDef().lower >= 0)
        showColumns(m_lower, columnsOf(viewDef().lower));
}

void QueryTab::resetView()
{
    // While the flag is set refillLower does nothing, so grid signals during the switch cannot
    // query for rows that belong to the previous view. The search is left to the caller.
    m_selecting = true;
    showView(m_defaultView);
    m_selecting = false;
}

void QueryTab::selectView(int index)
{
    if (index < 0 || index >= m_views.size())
        return;
    // Must come before the search, since listSql takes its list from the current view.
    showView(index);
    btnSearch2Click();
    applyColumnRules();
}

void QueryTab::showColumns(DataGrid *g, const QueryColumns &columns)
{
    // One grid serves the views of the tab: each view shows its own columns
    // in its own order and captions, the others are hidden.
    QStringList shown;
    for (int i = 0; i < columns.size(); ++i) {
        const QueryColumn &c = columns[i];
        GridColumn *col = g->column(c.field);
        // A column is created at its first use, and later views with the same field reuse it,
        // width included.
        if (!col)
            col = g->addColumn(c.field, c.caption, c.kind == QueryColumn::Kind::Text ? 90 : 80);
        col->setCaption(c.caption);
        col->setVisible(true);
        col->clearFooter();
        if (i == 0)
            col->setFooterCount(QStringLiteral("记录数："));
        else if (c.sum)
            col->setFooterSum();
        // Places are filled from the left, so a column already placed is not pushed away, provided
        // a field occurs once in the table.
        g->moveColumn(c.field, i);
        shown << c.field.toLower();
    }
    for (int i = 0; i < g->columnCount(); ++i) {
        GridColumn *col = g->columnAt(i);
        if (!shown.contains(col->field().toLower())) {
            col->setVisible(false);
            col->clearFooter();
        }
    }
    // Has to be last: the loop above made every listed column visible, and this hides the cost
    // columns again.
    applyQueryColumnFormats(g, columns, showCost());
}

accounts::AccountSql QueryTab::listSql(const accounts::StatCriteria &c) const
{
    const docframe::SqlText s = upperSql(viewDef().list, c);
    return accounts::AccountSql{s.sql, s.binds};
}

// Builds the statement anew from the criteria instead of reading the grid. An empty statement
// gives an empty dataset and is not run.
report::Report QueryTab::listReport(const accounts::StatCriteria &c) const
{
    const QString name = templateOf(viewDef().list);
    const docframe::SqlText s = upperSql(viewDef().list, c);
    const report::ReportDataset rows =
        s.sql.isEmpty() ? report::ReportDataset() : report::ReportDataset::fromSql(s.sql, s.binds);
    return docframe::listReport(name, name, rows,
                                {{QStringLiteral("date1"), c.from.toString(QStringLiteral("yyyy-MM-dd"))},
                                 {QStringLiteral("date2"), c.to.toString(QStringLiteral("yyyy-MM-dd"))}});
}

void QueryTab::applyColumnRules()
{
    applyQueryColumnFormats(grid(), columnsOf(viewDef().list), showCost());
    if (m_lower && viewDef().lower >= 0)
        applyQueryColumnFormats(m_lower, columnsOf(viewDef().lower), showCost());
}

// The default for tabs without a lower statement; refillLower takes the empty statement as a sign
// to clear the grid.
docframe::SqlText QueryTab::lowerSql(int, int, QString &) const { return {}; }

void QueryTab::refillLower()
{
    if (!m_lower || m_selecting)
        return;
    if (viewDef().lower < 0 || grid()->isEmpty()) {
        m_lower->clearData();
        m_lowerLabel->clear();
        return;
    }
    // With rows but no current row, the first row is used, so the lower grid is not left blank.
    const int row = grid()->currentRow() >= 0 ? grid()->currentRow() : 0;
    QString title;
    const docframe::SqlText s = lowerSql(viewDef().lower, row, title);
    m_lowerLabel->setText(title);
    if (s.sql.isEmpty())
        m_lower->clearData();
    else
        m_lower->setQuery(s.sql, s.binds);
}

// When the tab is entered from another tab and keeps its settings, the base's showEvent is
// bypassed and only a new search runs. Spontaneous events, such as restoring a minimised window,
// go to the base.
void QueryTab::showEvent(QShowEvent *event)
{
    const auto *w = qobject_cast<const QueryWindow *>(window());
    if (m_keepOnEntry && !event->spontaneous() && w && w->enteredByTab()) {
        QDialog::showEvent(event);
        btnSearch2Click();
        return;
    }
    StatWindow::showEvent(event);
}

void QueryTab::reject()
{
    // Embedded in the window's page control: closing the tab closes the window.
    if (!isWindow()) {
        if (auto *d = qobject_cast<QDialog *>(window()))
            d->reject();
        return;
    }
    StatWindow::reject();
}

void QueryTab::keyPressEvent(QKeyEvent *event)
{
    // With F2 switched off the key is accepted here, so it reaches neither the base nor the parent
    // widgets.
    if (event->key() == Qt::Key_F2 && !m_f2) {
        event->accept();
        return;
    }
    StatWindow::keyPressEvent(event);
}

void QueryTab::resizeEvent(QResizeEvent *event)
{
    StatWindow::resizeEvent(event);
    if (!m_lowerPanel)
        return;
    // Measured on the whole window, not the tab: a height of 650 gives 245, 720 gives 230 and 1000
    // gives 370. The upper grid gets what remains.
    const int h = window()->height();
    m_lowerPanel->setFixedHeight(h <= 650 ? 245 : (h - 260) / 2);
}

QueryWindow::QueryWindow(const QString &formName, const QString &caption, QWidget *parent) : QDialog(parent)
{
    setObjectName(formName);
    setWindowTitle(caption);
    cxPage = new QTabWidget(this);
    cxPage->setObjectName(QStringLiteral("cxPage"));
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(4, 4, 4, 4);
    v->addWidget(cxPage);
    resize(1340, 720);
}

// The tab label is copied from the title at this moment, so the title must already be set.
void QueryWindow::addTab(QueryTab *tab) { cxPage->addTab(tab, tab->windowTitle()); }

void QueryWindow::showEvent(QShowEvent *event)
{
    if (!event->spontaneous())
        cxPage->setCurrentIndex(0);
    QDialog::showEvent(event);
    // Set last, so that a tab brought up by the switch to the first page still finds
    // enteredByTab() false and is reset.
    m_shown = true;
}

void QueryWindow::hideEvent(QHideEvent *event)
{
    // Minimising is spontaneous and keeps the flag; hiding the window clears it, so the next
    // showing counts as a fresh one.
    if (!event->spontaneous())
        m_shown = false;
    QDialog::hideEvent(event);
}

} // namespace jxc::production
