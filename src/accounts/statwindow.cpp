/*
 * Runs a period search over the stock ledger in a dialog: button bar, query bar and one grid of
 * rows. Showing the window resets the period and partner and then searches; a search gathers the
 * fields into criteria, has listSql turn them into a statement and hands that to the grid. The
 * criteria of the last search are kept in m_last, which the printed list is built from, while the
 * preview and the copied number come from the grid's row. Subclasses supply the statement, report
 * and figures, and add their own query fields before the search button.
 */
#include "accounts/statwindow.h"
#include "core/db/db.h"
#include "core/db/worktable.h"

#include "docframe/docpickers.h"
#include "docframe/docprint.h"
#include "masterdata/mdcommon.h"
#include "stock/stockui.h"
#include "ui/compactbutton.h"
#include "ui/codecombo.h"
#include "ui/datagrid.h"
#include "ui/dateedit.h"
#include "ui/datepresets.h"
#include "ui/gridexport.h"
#include "ui/keywordedit.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace jxc::accounts {

// Builds the widgets from `def`, copied into m_def because later calls read its side, filter items
// and previews. The filter button exists only with filter items, and the partner box and panel
// only with a side. No search runs here; the first one comes from activate().
StatWindow::StatWindow(const StatWindowDef &def, QWidget *parent) : QDialog(parent), m_def(def)
{
    setObjectName(def.formName);
    setWindowTitle(def.caption);

    // Button bar.
    btn_ChaKan = makeAccountButton(this, QStringLiteral("btn_ChaKan"), QStringLiteral("查看单据"));
    btn_Export = makeAccountButton(this, QStringLiteral("btn_Export"), QStringLiteral("导出"));
    btn_Prin = makeAccountButton(this, QStringLiteral("btn_Prin"), QStringLiteral("打印"));
    btn_Exit = makeAccountButton(this, QStringLiteral("btn_Exit"), QStringLiteral("退出"));
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btn_ChaKan);
    if (!def.filterItems.isEmpty()) {
        btnFilter = new QToolButton(this);
        btnFilter->setObjectName(QStringLiteral("btnFilter"));
        btnFilter->setText(QStringLiteral("数据过滤"));
        btnFilter->setPopupMode(QToolButton::InstantPopup);
        btnFilter->setToolButtonStyle(Qt::ToolButtonTextOnly);
        btnFilter->setMinimumWidth(84);
        m_filterMenu = new QMenu(btnFilter);
        m_filterMenu->setObjectName(QStringLiteral("PopupMenu_Filter"));
        static const char *const names[] = {"btnAllDJ", "btnQkd", "btnYhd"};
        for (int i = 0; i < def.filterItems.size(); ++i) {
            QAction *a = m_filterMenu->addAction(def.filterItems.at(i).caption);
            // The first three items take fixed object names, later ones a name by index: the
            // fourth (i = 3) becomes "btnFilter3".
            a->setObjectName(i < 3 ? QString::fromLatin1(names[i]) : QStringLiteral("btnFilter%1").arg(i));
            // `i` is captured by value, since the loop variable is gone when the item is
            // triggered.
            connect(a, &QAction::triggered, this, [this, i] { filterPopUpMenu(i); });
        }
        btnFilter->setMenu(m_filterMenu);
        buttons->addWidget(btnFilter);
    }
    buttons->addWidget(btn_Export);
    buttons->addWidget(btn_Prin);
    buttons->addWidget(btn_Exit);
    buttons->addStretch();

    // Query bar.
    tdate1 = new DateEdit(this);
    tdate1->setObjectName(QStringLiteral("tdate1"));
    tdate2 = new DateEdit(this);
    tdate2->setObjectName(QStringLiteral("tdate2"));
    QToolButton *btnMenu = makeDatePresetButton(this, QStringLiteral("btnMenu"));
    PopupMenu_Date = new DatePresetMenu(this);
    PopupMenu_Date->setObjectName(QStringLiteral("PopupMenu_Date"));
    PopupMenu_Date->setPickers(tdate1, tdate2);
    tKey = new KeywordEdit(this);
    tKey->setObjectName(QStringLiteral("tKey"));
    tKey->setMinimumWidth(120);
    btnSearch2 = makeAccountButton(this, QStringLiteral("btnSearch2"), QStringLiteral("查询(F2)"));
    m_queryBar = new QHBoxLayout;
    m_queryBar->addWidget(makeAccountLabel(this, QStringLiteral("查询时间：")));
    m_queryBar->addWidget(tdate1);
    m_queryBar->addWidget(makeAccountLabel(this, QStringLiteral("至")));
    m_queryBar->addWidget(tdate2);
    m_queryBar->addWidget(btnMenu);
    // m_panel and tGhsName are made together, so a non-null m_panel elsewhere in the class also
    // means that tGhsName and m_def.side are set.
    if (def.side) {
        m_panel = new PartnerPanel(*def.side, this);
        tGhsName = new KeywordEdit(this);
        tGhsName->setObjectName(QStringLiteral("tGhsName"));
        tGhsName->setMinimumWidth(150);
        auto *btnGhsSele = makeAccountButton(this, QStringLiteral("btnGhsSele"), QStringLiteral("…"));
        makeCompactButton(btnGhsSele);
        m_queryBar->addSpacing(6);
        m_queryBar->addWidget(makeAccountLabel(this, def.partnerLabel));
        m_queryBar->addWidget(tGhsName);
        m_queryBar->addWidget(btnGhsSele);
        connect(btnGhsSele, &QPushButton::clicked, m_panel, [this] { m_panel->open(true); });
        // textEdited fires for the user's typing but not for setText() or clear(), so filling in a
        // picked name or resetting the window does not open the panel again.
        connect(tGhsName, &QLineEdit::textEdited, m_panel, [this](const QString &t) {
            m_panel->open(false);
            m_panel->filter(t);
        });
        connect(tGhsName, &QLineEdit::returnPressed, this, &StatWindow::btnSearch2Click);
        // The name goes in before the search because btnSearch2Click drops the partner code when
        // the name box is blank.
        connect(m_panel, &PartnerPanel::picked, this, [this](const QString &code, const QString &name) {
            tGhsName->setText(name);
            m_partnerCode = code;
            btnSearch2Click();
        });
    }
    m_queryBar->addSpacing(6);
    m_queryBar->addWidget(makeAccountLabel(this, def.keyLabel));
    m_queryBar->addWidget(tKey);
    m_queryBar->addWidget(btnSearch2);
    m_queryBar->addStretch();

    // The list.
    cxGrid1View = new DataGrid(this);
    cxGrid1View->setObjectName(QStringLiteral("cxGrid1View"));
    cxGrid1View->view()->verticalHeader()->setDefaultSectionSize(24);
    cxGrid1View->setColumnAutoWidth(true);
    // The hook checks the grid each time a menu is built, so an empty list gets no copy item.
    cxGrid1View->setContextMenuHook([this](QMenu *menu, int) {
        if (cxGrid1View->isEmpty())
            return;
        QAction *copy = menu->addAction(QStringLiteral("复制单据号(&Z)"));
        copy->setObjectName(QStringLiteral("btnCopy"));
        connect(copy, &QAction::triggered, this, &StatWindow::btnCopyClick);
    });

    auto *v = new QVBoxLayout(this);
    v->addLayout(buttons);
    v->addLayout(m_queryBar);
    v->addWidget(cxGrid1View, 1);
    resize(1280, 680);

    connect(btnMenu, &QToolButton::clicked, PopupMenu_Date, [this, btnMenu] { PopupMenu_Date->popupBelow(btnMenu); });
    connect(PopupMenu_Date, &DatePresetMenu::presetChosen, this, [this](const DateRange &r) {
        presetApplied(r);
        btnSearch2Click();
    });
    connect(btnSearch2, &QPushButton::clicked, this, &StatWindow::btnSearch2Click);
    connect(tKey, &QLineEdit::returnPressed, this, &StatWindow::btnSearch2Click);
    connect(btn_ChaKan, &QPushButton::clicked, this, &StatWindow::btn_ChaKanClick);
    connect(btn_Export, &QPushButton::clicked, this, &StatWindow::btn_ExportClick);
    connect(btn_Prin, &QPushButton::clicked, this, &StatWindow::btn_PrinClick);
    connect(btn_Exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(cxGrid1View, &DataGrid::rowDoubleClicked, this, &StatWindow::btn_ChaKanClick);
}

// Inserting just before the search button keeps the widgets in call order: a label added first
// stands left of its combo.
void StatWindow::addQueryWidget(QWidget *widget)
{
    m_queryBar->insertWidget(m_queryBar->indexOf(btnSearch2), widget);
}

QLabel *StatWindow::addQueryLabel(const QString &text)
{
    QLabel *l = makeAccountLabel(this, text);
    addQueryWidget(l);
    return l;
}

// A second call returns the combo already made. Having one changes the criteria: its code is then
// passed on, even when empty, and activate() refills it.
CodeComboBox *StatWindow::addWarehouseCombo()
{
    if (comCk)
        return comCk;
    comCk = new CodeComboBox(this);
    comCk->setObjectName(QStringLiteral("comCk"));
    comCk->setMinimumWidth(100);
    addQueryLabel(QStringLiteral("仓库："));
    addQueryWidget(comCk);
    // activated fires for a user's choice, not for changes made by code, so filling the combo
    // starts no search of its own.
    connect(comCk, qOverload<int>(&QComboBox::activated), this, &StatWindow::btnSearch2Click);
    return comCk;
}

// The combo is not kept in a member and criteria() here does not read it; the caller holds the
// pointer and puts the choice into its criteria. Each call makes another combo.
CodeComboBox *StatWindow::addHandlerCombo()
{
    auto *combo = new CodeComboBox(this);
    combo->setObjectName(QStringLiteral("comUser"));
    combo->setMinimumWidth(100);
    addQueryLabel(QStringLiteral("经办人："));
    addQueryWidget(combo);
    connect(combo, qOverload<int>(&QComboBox::activated), this, &StatWindow::btnSearch2Click);
    return combo;
}

void StatWindow::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, such as restoring a minimized window.
    // Skipping it keeps the user's period, partner and rows.
    if (!event->spontaneous())
        activate();
}

// The fields are reset and the lists filled before btnSearch2Click reads them; formActivate comes
// in between so that a subclass can set its own fields for this first search.
void StatWindow::activate()
{
    const QDate today = QDate::currentDate();
    // From the first of the current month to today: opened on 17 March, the period is 1 to 17
    // March.
    tdate1->setDate(QDate(today.year(), today.month(), 1));
    tdate2->setDate(today);
    m_partnerCode.clear();
    if (m_panel) {
        tGhsName->clear();
        m_panel->hide();
        const AccountSql q = partnerPickerSql(*m_def.side, m_def.withDepartments);
        m_panel->reload(q.sql, q.binds);
    }
    if (comCk)
        stock::fillWarehouseCombo(comCk);
    formActivate();
    btnSearch2Click();
    applyColumnRules();
}

// Leaves `warehouse` unset without a warehouse combo, which means no restriction. A combo holding
// nothing gives an empty code instead, and listsNothing then stops the search. handlerText is left
// empty here.
StatCriteria StatWindow::criteria() const
{
    StatCriteria c;
    c.from = tdate1->date();
    c.to = tdate2->date();
    c.partnerCode = m_partnerCode;
    c.key = tKey->text();
    if (comCk)
        c.warehouse = comCk->currentCode();
    return c;
}

// Reached from the button, Enter, F2, the combos, a date preset, a partner pick and activate().
// Order matters: settle the partner code, take the criteria, prepare the grid's order and filter,
// then set the query.
void StatWindow::btnSearch2Click()
{
    // The ledger's date range read once for the search's statements.
    const SearchLedgerDates dates;
    if (m_panel) {
        m_panel->hide();
        // A blank name box means all partners, so the code of an earlier pick must go before the
        // criteria are taken.
        if (tGhsName->text().trimmed().isEmpty())
            m_partnerCode.clear();
    }
    // Kept so that printing uses what was searched, not fields edited since.
    m_last = criteria();
    const AccountSql q = listsNothing(m_last) ? AccountSql() : listSql(m_last);
    // Without a source the filter and the order change without a statement.
    // A search again under the same order and no filter keeps its rows
    // until the new ones replace them (one reset of the view, not two). A
    // statement left for the grid to sort is shown newest first by id.
    const StatListOrder order =
        q.newestByGrid ? StatListOrder{QStringLiteral("id"), Qt::DescendingOrder} : listOrder();
    const bool resort = cxGrid1View->sortField() != order.field || cxGrid1View->sortOrder() != order.order;
    // A kind filter does not outlast a search: it is cleared here, and the new rows start
    // unfiltered.
    if (resort || !cxGrid1View->filter().isEmpty()) {
        cxGrid1View->clearData();
        cxGrid1View->clearFilter();
        if (resort)
            cxGrid1View->sortBy(order.field, order.order);
    }
    // Clearing is needed here too: with the order unchanged and no filter set, the block above was
    // skipped and the old rows are still shown.
    if (q.sql.isEmpty()) {
        cxGrid1View->clearData();
        return;
    }
    // The row hint and the figures source are set ahead of setQuery so that they already belong to
    // this search when the grid takes the statement.
    cxGrid1View->setFewRows(q.fewRows);
    cxGrid1View->model()->setFiguresSource(knownFigures(m_last));
    const db::ListReadScope room(db::conn(), q.fewRows);
    cxGrid1View->setQuery(q.sql, q.binds);
}

// Narrows the current list without rebuilding the statement. An item with an empty flag shows
// every row again; "cj" keeps the rows whose gl_flag contains "cj".
void StatWindow::filterPopUpMenu(int index)
{
    if (index < 0 || index >= m_def.filterItems.size())
        return;
    const QString flag = m_def.filterItems.at(index).flag;
    if (flag.isEmpty())
        cxGrid1View->clearFilter();
    else
        cxGrid1View->setFilter(GridFilter().contains(QStringLiteral("gl_flag"), flag));
}

void StatWindow::btn_ChaKanClick()
{
    if (cxGrid1View->isEmpty())
        return;
    // Without a current row (-1) the first row is taken; it exists because the empty grid has
    // returned above.
    const int row = qMax(0, cxGrid1View->currentRow());
    const QString number = cxGrid1View->text(row, QStringLiteral("gl_djh"));
    // The first two letters of the number choose the preview, so "XS0001" looks for the "XS" row.
    // A number matching no row opens nothing.
    const SourcePreview *p = findSourcePreview(m_def.previews, number);
    if (!p)
        return;
    // The picker's argument is ignored because sourcePreviewReport puts the same kind in
    // gPrintKind for the length of the call.
    const report::Report r = sourcePreviewReport(
        *p, number, [](const QString &) { masterdata::runDialog(docframe::TF_PrinSele::instance()); });
    docframe::runDocumentReport(r, report::PrintMode::Preview, this);
}

void StatWindow::btn_PrinClick()
{
    docframe::runDocumentReport(listReport(m_last), report::PrintMode::Preview, this);
}

void StatWindow::btn_ExportClick() { exportGridWithDialog(cxGrid1View, this); }

void StatWindow::btnCopyClick()
{
    if (cxGrid1View->isEmpty())
        return;
    const int row = qMax(0, cxGrid1View->currentRow());
    QGuiApplication::clipboard()->setText(cxGrid1View->text(row, QStringLiteral("gl_djh")));
}

// With a partner panel, handleListKeys sees the key first and gets the search as its callback;
// what it does not handle goes to QDialog. Without a panel, F2 is handled here directly.
void StatWindow::keyPressEvent(QKeyEvent *event)
{
    if (m_panel) {
        if (!handleListKeys(m_panel, event, [this] { btnSearch2Click(); }))
            QDialog::keyPressEvent(event);
        return;
    }
    if (event->key() == Qt::Key_F2) {
        btnSearch2Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

} // namespace jxc::accounts
