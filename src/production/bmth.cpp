/*
 * Takes back goods that departments drew on requisition, line by line through a picker or a whole
 * requisition at a time. The picker lists outstanding lines for one warehouse and department,
 * gathers picks as the operator's rows in jxc_tempspxf, and on confirmation hands them to the
 * unsaved return or to a pending one. The window adds a tab of outstanding requisitions, where one
 * can be returned whole or its remainder written off. bmthRunPicker joins the two and must set the
 * target before the dialog shows, because showing it drops earlier picks and queries with that
 * target.
 */
#include "production/bmth.h"

#include "core/base/context.h"
#include "core/base/lookups.h"
#include "core/base/prompt.h"
#include "core/db/db.h"
#include "core/db/progress.h"
#include "core/db/transaction.h"
#include "docframe/docgrid.h"
#include "masterdata/mdcommon.h"
#include "ui/classtree.h"
#include "ui/codecombo.h"
#include "ui/datagrid.h"
#include "ui/dateedit.h"
#include "ui/datepresets.h"
#include "ui/gridexport.h"

#include <QBoxLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QSplitter>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidgetItemIterator>
#include <algorithm>

namespace jxc::production {

using namespace docframe;

namespace {

// Shared by the picker's two lists, so a change here alters both tabs. The hidden id must stay:
// btnSeleClick reads it to know which line to add, and gl_djh tells btnZdthClick which requisition
// to return.
const ColumnDefs &outstandingColumns()
{
    // Built on the first call and kept for the life of the program, so the returned reference
    // stays valid for the grids and for applyColumnRules.
    static const ColumnDefs c = {
        column("g_sn", "商品编号", 80, ColumnRole::Text, ColumnFooter::Count),
        column("g_name", "商品名称", 90),
        column("u_name", "经办人", 50),
        column("dw_name", "单位", 40),
        column("gg_name", "规格型号", 55),
        column("ly_sl", "领用数", 55, ColumnRole::Quantity),
        column("ly_hhsl", "退回数", 55, ColumnRole::Quantity),
        column("sysl", "剩余数量", 65, ColumnRole::Quantity),
        column("gl_djh", "单据号", 110),
        column("color_name", "颜色", 55, ColumnRole::Colour),
        column("id", "id", 40, ColumnRole::Hidden),
    };
    return c;
}

// The columns of the picks. fitPickedPane measures the pane against them, so a wider or additional
// column here also widens the right side of the picker, up to its limit.
const ColumnDefs &scratchColumns()
{
    static const ColumnDefs c = {
        column("g_name", "商品名称", 110, ColumnRole::Text, ColumnFooter::Count),
        column("dw_name", "单位", 40),
        column("ts_dj", "单价", 65, ColumnRole::Price),
        column("ts_sl", "数量", 55, ColumnRole::Quantity, ColumnFooter::Sum),
        column("ts_zje", "总金额", 70, ColumnRole::Amount, ColumnFooter::Sum),
        column("t_ph", "备注", 70, ColumnRole::Remark),
        column("id", "id", 40, ColumnRole::Hidden),
    };
    return c;
}

// The columns of the upper grid on the outstanding tab. The whole return reads gl_djh, de_name,
// ck_name and u_name from the current row, so these names are more than display settings.
const ColumnDefs &requisitionColumns()
{
    static const ColumnDefs c = {
        column("gl_djh", "单据号", 115, ColumnRole::Text, ColumnFooter::Count),
        column("ly_rq", "领用日期", 80),
        column("zsl", "领用数量", 75, ColumnRole::Quantity, ColumnFooter::Sum),
        column("hhsl", "已退回数量", 80, ColumnRole::Quantity, ColumnFooter::Sum),
        column("dtsl", "剩余数量", 75, ColumnRole::Quantity, ColumnFooter::Sum),
        column("zje", "总金额", 85, ColumnRole::Amount, ColumnFooter::Sum),
        column("ck_name", "仓库名称", 90),
        column("de_name", "部门名称", 90),
        column("u_name", "经办人", 65),
        column("a_name", "操作员", 65),
        column("ly_checker", "审核人", 65),
        column("ly_chkrq", "审核日期", 80),
        column("ly_note", "备注", 140),
        column("id", "id", 40, ColumnRole::Hidden),
    };
    return c;
}

// The columns of the lower grid, which setDjcx fills with the lines of the requisition current
// above.
const ColumnDefs &requisitionLineColumns()
{
    static const ColumnDefs c = {
        column("gl_djh", "单据号", 115, ColumnRole::Text, ColumnFooter::Count),
        column("g_sn", "商品编号", 90),
        column("g_name", "商品名称", 150),
        column("dw_name", "单位", 45),
        column("gg_name", "规格型号", 80),
        column("color_name", "颜色", 55, ColumnRole::Colour),
        column("ly_sl", "领用数量", 75, ColumnRole::Quantity, ColumnFooter::Sum),
        column("ly_hhsl", "退回数量", 75, ColumnRole::Quantity, ColumnFooter::Sum),
        column("ly_dj", "单价", 75, ColumnRole::Price),
        column("ly_zje", "总金额", 85, ColumnRole::Amount, ColumnFooter::Sum),
        column("t_ph", "备注", 120, ColumnRole::Remark),
        column("id", "id", 40, ColumnRole::Hidden),
    };
    return c;
}

} // namespace

// --- the line dialog -----------------------------------------------------------------------------

TF_Bmth_Sele::TF_Bmth_Sele(QWidget *parent)
    : LineDialog(bmthKind(), QStringLiteral("TF_Bmth_Sele"), QStringLiteral("退回商品设置"), parent)
{
    // No purchase history: the requisition line takes its place.
    if (auto *history = findChild<QWidget *>(QStringLiteral("cxGridView")))
        history->hide();
    // Created empty because the line is not known yet; showEvent writes the text each time the
    // dialog appears.
    lRequisition = makeLabel(this, QString(), QStringLiteral("lRequisition"));
    lRequisition->setStyleSheet(QStringLiteral("color: blue;"));
    if (layout())
        layout()->addWidget(lRequisition);
}

// Fills the blue line under the editor with the figures of the requisition line behind the edited
// row. The row being edited comes from the editor's target, so setTarget has to run before the
// dialog is shown, as btnModiClick does.
void TF_Bmth_Sele::showEvent(QShowEvent *event)
{
    LineDialog::showEvent(event);
    const qint64 requisitionLine = bmthRequisitionLineOf(editor().target());
    // The coalesce turns a null returned quantity, on a line with nothing returned yet, into 0.
    const QList<QVariantMap> rows = db::selectRows(
        QStringLiteral("select gl_djh,ly_sl,coalesce(ly_hhsl,0) as ly_hhsl from jxc_bmlysp where id=?"), {requisitionLine});
    // The dialog is kept and reused, so without this clearing a row that has no requisition line
    // would show the figures of the one edited before it.
    if (rows.isEmpty()) {
        lRequisition->clear();
        return;
    }
    const QVariantMap &r = rows.first();
    const double issued = r.value(QStringLiteral("ly_sl")).toDouble();
    const double returned = r.value(QStringLiteral("ly_hhsl")).toDouble();
    // The remainder is asked of bmthRemainder instead of being worked out from the two quantities
    // read above, so the rule for it stays in that function.
    lRequisition->setText(QStringLiteral("领用单号：%1    领用数量：%2    已退回数：%3    剩余数量：%4")
                              .arg(r.value(QStringLiteral("gl_djh")).toString(), numberText(issued),
                                   numberText(returned), numberText(bmthRemainder(requisitionLine))));
}

// --- the picker ----------------------------------------------------------------------------------

TF_Bmth_Add::TF_Bmth_Add(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_Bmth_Add"));
    setWindowTitle(QStringLiteral("退回商品添加"));
    resize(1300, 640);
    auto *h = new QHBoxLayout(this);

    auto *left = new QGroupBox(QStringLiteral("查询商品列表"), this);
    auto *lv = new QVBoxLayout(left);
    auto *bar = new QHBoxLayout;
    // The caption tells the operator which search mode is on: with cs_hcj on, typing does not
    // query and Enter is needed.
    bar->addWidget(makeLabel(left, ctx().isOn(QStringLiteral("cs_hcj")) ? QStringLiteral("输入商品编号或名称,回车查询：")
                                                                       : QStringLiteral("输入商品编号或名称查询商品：")));
    tKey = new QLineEdit(left);
    tKey->setObjectName(QStringLiteral("tKey"));
    tKey->setPlaceholderText(QStringLiteral("可以输入商品编号、商品名称、名称简码进行查询"));
    bar->addWidget(tKey, 1);
    QPushButton *sele = makeButton(left, QStringLiteral("btnSele"), QStringLiteral("加入所选商品"));
    QPushButton *zdth = makeButton(left, QStringLiteral("btnZdth"), QStringLiteral("整单退回"));
    bar->addWidget(sele);
    bar->addWidget(zdth);
    lv->addLayout(bar);
    cxPageList = new QTabWidget(left);
    cxPageList->setObjectName(QStringLiteral("cxPageList"));
    cxGridView = makeGrid(cxPageList, QStringLiteral("cxGridView"), outstandingColumns());
    // Selecting several rows is what opens the batch path of btnSeleClick, which adds them without
    // the line dialog.
    cxGridView->setMultiSelect(true);
    cxGridView->setColumnAutoWidth(true);
    cxPageList->addTab(cxGridView, QStringLiteral("商品清单"));
    auto *classPage = new QSplitter(cxPageList);
    tvClass = new GoodsClassTree(classPage);
    tvClass->setObjectName(QStringLiteral("tvClass"));
    cxGrid2View = makeGrid(classPage, QStringLiteral("cxGrid2View"), outstandingColumns());
    cxGrid2View->setMultiSelect(true);
    cxGrid2View->setColumnAutoWidth(true);
    classPage->addWidget(tvClass);
    classPage->addWidget(cxGrid2View);
    classPage->setStretchFactor(1, 1);
    // The tree keeps to the class names; the lines take the rest.
    classPage->setSizes({110, 690});
    // This page has to stay second: activeList and refreshList recognise the class tab by index 1.
    cxPageList->addTab(classPage, QStringLiteral("商品列表"));
    lv->addWidget(cxPageList, 1);
    h->addWidget(left, 1);

    auto *right = new QGroupBox(QStringLiteral("所选商品"), this);
    right->setObjectName(QStringLiteral("groupPicked"));
    // Kept so that fitPickedPane can resize the pane later.
    m_picked = right;
    // A starting width; it is raised below if the buttons need more, and fitPickedPane works it
    // out again on resizing and after each refresh of the picks.
    right->setFixedWidth(457);
    auto *rv = new QVBoxLayout(right);
    cxGridSele = makeGrid(right, QStringLiteral("cxGridSele"), scratchColumns());
    rv->addWidget(cxGridSele, 1);
    auto *buttons = new QHBoxLayout;
    QPushButton *modi = makeButton(right, QStringLiteral("btnModi"), QStringLiteral("修改(F9)"));
    QPushButton *del = makeButton(right, QStringLiteral("btnDel"), QStringLiteral("删除(Del)"));
    QPushButton *delAll = makeButton(right, QStringLiteral("btnDelAll"), QStringLiteral("删除全部"));
    QPushButton *ok = makeButton(right, QStringLiteral("btnOK"), QStringLiteral("确定(F5)"));
    QPushButton *cancel = makeButton(right, QStringLiteral("btnCancel"), QStringLiteral("取消(Esc)"));
    for (QPushButton *b : {modi, del, delAll, ok, cancel})
        buttons->addWidget(b);
    rv->addLayout(buttons);
    h->addWidget(right);
    // No narrower than its buttons with their captions whole.
    right->setFixedWidth(qMax(457, right->minimumSizeHint().width()));

    connect(tKey, &QLineEdit::textChanged, this, [this] {
        // With cs_hcj on, the list waits for Enter, which reaches searchEntered through
        // keyPressEvent; otherwise each change of the text runs the query.
        if (!ctx().isOn(QStringLiteral("cs_hcj")))
            refreshList();
    });
    // The tab pages keep separate grids and refreshList fills the active one, so a change of tab
    // must query again for the current search text.
    connect(cxPageList, &QTabWidget::currentChanged, this, &TF_Bmth_Add::refreshList);
    connect(tvClass, &GoodsClassTree::currentClassChanged, this, &TF_Bmth_Add::refreshList);
    connect(sele, &QPushButton::clicked, this, &TF_Bmth_Add::btnSeleClick);
    connect(zdth, &QPushButton::clicked, this, &TF_Bmth_Add::btnZdthClick);
    for (DataGrid *g : {cxGridView, cxGrid2View})
        docframe::tabLeavesList(g);
    connect(cxGridView, &DataGrid::rowDoubleClicked, this, &TF_Bmth_Add::btnSeleClick);
    connect(cxGrid2View, &DataGrid::rowDoubleClicked, this, &TF_Bmth_Add::btnSeleClick);
    connect(modi, &QPushButton::clicked, this, [this] { btnModiClick(); });
    connect(cxGridSele, &DataGrid::rowDoubleClicked, this, [this] { btnModiClick(); });
    whenColumnsResized(cxGridSele, this, [this] { fitPickedPane(); });
    for (DataGrid *g : {cxGridView, cxGrid2View})
        g->setContextMenuHook([this](QMenu *menu, int) {
            menu->addAction(QStringLiteral("加入选中商品(&Z)"), this, &TF_Bmth_Add::btnSeleClick);
        });
    cxGridSele->setContextMenuHook([this](QMenu *menu, int) {
        menu->addAction(QStringLiteral("修改(&X)"), this, [this] { btnModiClick(); });
        menu->addAction(QStringLiteral("删除(&Y)"), this, &TF_Bmth_Add::btnDelClick);
        menu->addAction(QStringLiteral("删除全部(&Z)"), this, &TF_Bmth_Add::btnDelAllClick);
    });
    connect(del, &QPushButton::clicked, this, &TF_Bmth_Add::btnDelClick);
    connect(delAll, &QPushButton::clicked, this, &TF_Bmth_Add::btnDelAllClick);
    connect(ok, &QPushButton::clicked, this, &TF_Bmth_Add::btnOKClick);
    // Bound to this class's reject, so the button asks about unsaved picks just as Esc does.
    connect(cancel, &QPushButton::clicked, this, &TF_Bmth_Add::reject);
}

// Must be called before the dialog is shown, since showEvent queries with this warehouse and
// department. A pendingHeaderId above 0 sends the picks to that pending return; 0 sends them to
// the window's unsaved document. The window is borrowed, not owned.
void TF_Bmth_Add::setTarget(DocWindow *window, qint64 pendingHeaderId, const QString &warehouse,
                            const QString &department)
{
    m_window = window;
    m_pendingId = pendingHeaderId;
    m_warehouse = warehouse;
    m_department = department;
}

// Starts the reused picker afresh: empty search, no picks, first tab. The signals of the search
// box, tree and tabs are blocked while they are reset, so the list is queried once at the end and
// not once per reset. The class tab's list is filled later, when the operator turns to it.
void TF_Bmth_Add::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    const QSignalBlocker block(tKey);
    tKey->clear();
    // Removes picks left from earlier use before refreshScratch reads the table, so they cannot
    // end up in this document.
    clearTempData();
    {
        const QSignalBlocker treeBlock(tvClass);
        tvClass->reload();
        tvClass->expandAll();
        // The first class without sub-classes is the class tab's choice.
        for (QTreeWidgetItemIterator it(tvClass); *it; ++it)
            if ((*it)->childCount() == 0) {
                tvClass->setCurrentItem(*it);
                break;
            }
    }
    // Blocked until the end of the method; otherwise moving from the class tab back to the first
    // would run refreshList an extra time.
    const QSignalBlocker tabBlock(cxPageList);
    cxPageList->setCurrentIndex(0);
    refreshList();
    refreshScratch();
    tKey->setFocus();
}

// Queries first, so that the row taken belongs to the text as it now stands, also with cs_hcj on,
// where typing alone leaves the old list in place.
void TF_Bmth_Add::searchEntered()
{
    refreshList();
    docframe::takeSearchResult(activeList(), [this] { btnSeleClick(); });
}

// Any index other than 1 gives the goods list, so callers get a grid whichever tab is current.
DataGrid *TF_Bmth_Add::activeList() const { return cxPageList->currentIndex() == 1 ? cxGrid2View : cxGridView; }

// Loads the active list for the target warehouse and department. The search text narrows the class
// tab too, together with the chosen class, while the first tab passes an empty class code.
void TF_Bmth_Add::refreshList()
{
    const bool byClass = cxPageList->currentIndex() == 1;
    const QString classCode =
        byClass ? tvClass->currentClass().value(QStringLiteral("gc_sn")).toString() : QString();
    if (byClass && classCode.isEmpty()) {
        // An empty class code is what the first tab sends for its list across classes. With no
        // class chosen, a control character goes in its place, so the class tab does not turn into
        // that full list.
        setGridSql(cxGrid2View, bmthOutstandingLinesSql(m_warehouse, m_department, QStringLiteral("\x01")));
    } else {
        setGridSql(activeList(), bmthOutstandingLinesSql(m_warehouse, m_department, classCode, tKey->text()));
    }
    // The cost price setting is read again at each refresh, so the price columns follow its
    // current value.
    applyColumnRules(activeList(), outstandingColumns(), ctx().gShowCostPrice);
}

// Must follow each change to the picks table: the grid shows a query result, not the table itself,
// and the pane is fitted to the new contents.
void TF_Bmth_Add::refreshScratch()
{
    setGridSql(cxGridSele, bmthScratchSql());
    applyColumnRules(cxGridSele, scratchColumns(), ctx().gShowCostPrice);
    fitPickedPane();
}

// Adds the selected lines to the picks. Several rows go in at once without questions; a single row
// is added first and then opened in the line dialog, so that cancelling means deleting it again.
// Both paths finish by returning to the search box, except when the reading of a batch is
// cancelled.
void TF_Bmth_Add::btnSeleClick()
{
    DataGrid *grid = activeList();
    if (grid->isEmpty())
        return;
    if (grid->selectedCount() > 1) {
        // Several rows: each at its remainder, nothing asked. The rows are
        // read in one pass of the list's select (not fetched into the list),
        // then added together: a 取消 of the read adds nothing.
        QList<qint64> lines;
        try {
            grid->forEachSelectedRow(
                {QStringLiteral("id")}, [&lines](int, const QVariantList &values) { lines << values.at(0).toLongLong(); },
                kReadingSelectedRowsText);
        } catch (const OperationCancelled &) {
            prompt().information(kOperationCancelledText);
            return;
        }
        // The lines are added in one transaction, committed after the last of them, so a batch
        // does not stand half added if one of the additions throws.
        Transaction tx;
        for (qint64 line : std::as_const(lines))
            bmthScratchAdd(line);
        tx.commit();
        refreshScratch();
    } else if (grid->currentRow() >= 0) {
        // One row: the line dialog proposes the remainder; its cancel takes the pick back.
        bmthScratchAdd(grid->value(grid->currentRow(), QStringLiteral("id")).toLongLong());
        refreshScratch();
        // Finds the row just added as the operator's highest id. The a_name condition keeps out
        // rows that other operators add to the same table meanwhile.
        const QString pick =
            db::getSqlValue(QStringLiteral("select max(id) from jxc_tempspxf where a_name=?"), {ctx().gAdminName});
        // btnModiClick edits the current row of the picks grid, so the new pick has to be made
        // current first.
        masterdata::selectGridRow(cxGridSele, QStringLiteral("id"), pick);
        // sender() is one of the lists when a double click started this. With cs_tmzdsc on, such a
        // pick stays as added; the button, the menu and F8 still open the dialog.
        if (!(sender() == cxGridView || sender() == cxGrid2View) || !ctx().isOn(QStringLiteral("cs_tmzdsc"))) {
            if (btnModiClick() != QDialog::Accepted) {
                db::execSql(QStringLiteral("delete from jxc_tempspxf where id=? and a_name=?"), {pick, ctx().gAdminName});
                refreshScratch();
            }
        }
    }
    docframe::backToSearch(tKey);
}

// Returns the whole requisition that the current row belongs to, whichever of its lines that is.
// Picks gathered so far are dropped, not added to the document.
void TF_Bmth_Add::btnZdthClick()
{
    DataGrid *grid = activeList();
    if (grid->isEmpty() || !m_window)
        return;
    const QString requisition = currentRowMap(grid).value(QStringLiteral("gl_djh")).toString();
    if (requisition.isEmpty())
        return;
    // Always the window's unsaved document, also when picking for a pending return.
    bmthWholeReturn(m_window->entry(), m_window->documentDate(), requisition, false);
    // Clearing before accept leaves nothing behind in the table; accept does not pass through
    // reject, so no question about unsaved picks appears.
    clearTempData();
    accept();
}

// Edits the current pick and returns the dialog's result, which btnSeleClick uses to decide
// whether a new pick stays. With no pick it returns Rejected. The requisition number t_zp is
// filled in after either result by looking up the line whose id is in ghs_sn, so running it again
// writes the same value.
int TF_Bmth_Add::btnModiClick()
{
    const QVariantMap row = currentRowMap(cxGridSele);
    if (cxGridSele->isEmpty() || row.isEmpty())
        return QDialog::Rejected;
    if (!m_sele)
        m_sele = new TF_Bmth_Sele(this);
    LineTarget t;
    // The row id is that of the pick in jxc_tempspxf, not of the requisition line; the update
    // below uses it again.
    t.rowId = row.value(QStringLiteral("id")).toLongLong();
    t.warehouse = m_warehouse;
    t.partner = m_department;
    m_sele->setTarget(t);
    LoginContext &c = ctx();
    // Mode and goods code travel to the dialog through the shared login context. They are set just
    // before it runs and cleared right after, so that later users of the context do not find them.
    c.gSeleMode = bmthKind().mode(QStringLiteral("modi"));
    c.gSeleKey = row.value(QStringLiteral("g_sn")).toString();
    const int result = masterdata::runDialog(m_sele);
    c.gSeleMode.clear();
    c.gSeleKey.clear();
    // The dialog's write of a pick leaves the requisition number to us.
    db::execSql(QStringLiteral("update jxc_tempspxf set t_zp=(select l.gl_djh from jxc_bmlysp l where "
                               "l.id=cast(jxc_tempspxf.ghs_sn as integer)) where id=?"),
                {t.rowId});
    refreshScratch();
    // The refresh reloads the grid, so the edited pick is made current again; otherwise a
    // following F9 or Del could act on another row.
    masterdata::selectGridRow(cxGridSele, QStringLiteral("id"), QString::number(t.rowId));
    return result;
}

void TF_Bmth_Add::btnDelClick()
{
    if (cxGridSele->isEmpty())
        return;
    if (!prompt().question(QStringLiteral("您确定要删除当前选中的商品吗！"), kTitleQuestion, PromptIcon::Question))
        return;
    // The operator's name is part of the condition because jxc_tempspxf is shared between
    // operators.
    db::execSql(QStringLiteral("delete from jxc_tempspxf where id=? and a_name=?"),
                {currentRowMap(cxGridSele).value(QStringLiteral("id")), ctx().gAdminName});
    refreshScratch();
}

void TF_Bmth_Add::btnDelAllClick()
{
    if (cxGridSele->isEmpty())
        return;
    if (!prompt().question(QStringLiteral("您确定要删除当前全部商品吗！"), kTitleQuestion, PromptIcon::Question))
        return;
    clearTempData();
    refreshScratch();
}

// Hands the picks to the pending return when the target has an id, otherwise to the unsaved
// document. They are cleared after the handover, since the confirming functions are not passed the
// picks and need them still in the table.
void TF_Bmth_Add::btnOKClick()
{
    if (m_window) {
        if (m_pendingId > 0)
            bmthConfirmPendingPicks(m_pendingId);
        else
            bmthConfirmPicks(m_window->entry(), m_window->documentDate());
    }
    clearTempData();
    accept();
}

// Qt routes Esc and the closing of the window through here too, so these also ask before picks are
// lost. Yes confirms and closes through accept, No discards the picks and closes, and the third
// answer keeps the dialog open with its picks.
void TF_Bmth_Add::reject()
{
    if (!cxGridSele->isEmpty()) {
        switch (prompt().questionYesNoCancel(QStringLiteral("当前单据还未保存，是否保存？"), kTitleQuestion,
                                             PromptIcon::Question)) {
        case PromptAnswer::Yes: btnOKClick(); return;
        case PromptAnswer::No: clearTempData(); break;
        default: return;
        }
    }
    QDialog::reject();
}

void TF_Bmth_Add::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    fitPickedPane();
}

// Sets the width of the picks pane from the picker's width, its buttons and its columns. Runs on
// resizing, on column changes and after each refresh of the picks.
void TF_Bmth_Add::fitPickedPane()
{
    if (!m_picked)
        return;
    // The picks keep 457 pixels up to a picker of 1300, then half less 100;
    // never narrower than their buttons, and wider when their columns need
    // it (within half the picker), so the amounts stand whole in the pane.
    const int share = qMax(m_picked->layout()->minimumSize().width(), width() <= 1300 ? 457 : width() / 2 - 100);
    int pane = share;
    // Until the grid is visible and has a width there is nothing to measure, so the plain share is
    // used.
    if (cxGridSele->isVisible() && cxGridSele->view()->viewport()->width() > 0)
        pane = std::clamp(paneWidthFor(m_picked, cxGridSele, columnsWidth(cxGridSele, scratchColumns())), share,
                          qMax(share, width() / 2));
    // The width is set just when it differs, because a new width can resize the columns, which
    // calls this method again.
    if (m_picked->minimumWidth() != pane)
        m_picked->setFixedWidth(pane);
}

// Handles the shortcuts named in the button captions. Handled keys return before QDialog sees
// them; its own treatment of Enter would press the default button, if there is one.
void TF_Bmth_Add::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_F8: btnSeleClick(); return;
    case Qt::Key_F5: btnOKClick(); return;
    case Qt::Key_F9: btnModiClick(); return;
    case Qt::Key_Delete:
        // In the search box Delete belongs to the text, so a pick is not removed from there.
        if (!tKey->hasFocus()) {
            btnDelClick();
            return;
        }
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // As in the goods browsers: Enter searches, then takes the row the
        // keys stand on, or presses the button they stand on.
        if (tKey->hasFocus()) {
            searchEntered();
            return;
        }
        if (focusWidget() == cxGridView->view() || focusWidget() == cxGrid2View->view()) {
            btnSeleClick();
            return;
        }
        if (auto *b = qobject_cast<QPushButton *>(focusWidget()); b && b->isEnabled()) {
            b->click();
            return;
        }
        break;
    default: break;
    }
    QDialog::keyPressEvent(event);
}

// Opens the picker for a return window; a window of another class is left alone. For a pending
// return the target is the current row of the pending grid, with its own warehouse and department;
// otherwise they come from the header boxes of the unsaved document.
void bmthRunPicker(DocWindow &window, bool pending)
{
    auto *bmth = qobject_cast<TF_Bmth *>(&window);
    if (!bmth)
        return;
    TF_Bmth_Add *picker = bmth->picker();
    if (pending) {
        const QVariantMap row = currentRowMap(window.pendingGrid());
        picker->setTarget(&window, row.value(QStringLiteral("id")).toLongLong(),
                          row.value(QStringLiteral("ck_sn")).toString(), row.value(QStringLiteral("de_sn")).toString());
        // The mode is set in the shared context before the dialog runs, and differs between a
        // pending return and an unsaved one.
        ctx().gAddMode = QStringLiteral("bmthsh");
    } else {
        auto *dept = window.findChild<CodeComboBox *>(QStringLiteral("comDept"));
        picker->setTarget(&window, 0, window.warehouseCode(), dept ? dept->currentCode() : QString());
        ctx().gAddMode = QStringLiteral("bmth");
    }
    masterdata::runDialog(picker);
    // A whole-document return from the picker fills the unsaved document.
    if (pending)
        window.refreshEntry();
}

// --- the window -----------------------------------------------------------------------------------

TF_Bmth::TF_Bmth(QWidget *parent) : DocWindow(bmthWindow(), parent)
{
    buildOutstandingTab();
    if (auto *change = findChild<QPushButton *>(QStringLiteral("btn_Date")))
        change->setText(QStringLiteral("更改"));
}

// Created at first use and then kept, so each use has to give it a new target; its showEvent
// resets the rest.
TF_Bmth_Add *TF_Bmth::picker()
{
    if (!m_picker)
        m_picker = new TF_Bmth_Add(this);
    return m_picker;
}

// Lines edited in the window get the same dialog as picks, with the requisition's figures below.
LineDialog *TF_Bmth::createLineDialog() { return new TF_Bmth_Sele(this); }

// Builds the tab with requisitions above and the lines of the current one below. Searching,
// changing the current row and entering the tab all reload data, so the page needs no first query
// here.
void TF_Bmth::buildOutstandingTab()
{
    auto *page = new QWidget;
    auto *v = new QVBoxLayout(page);
    auto *bar = new QHBoxLayout;
    m_filter4 = addPeriodFilterBar(page, bar, QStringLiteral("开单日期："), QStringLiteral("单据号/单据备注查询："));
    connect(m_filter4.presets, &DatePresetMenu::presetChosen, this, &TF_Bmth::btnSearch4Click);
    QPushButton *search = makeButton(page, QStringLiteral("btnSearch4"), QStringLiteral("查询(F2)"));
    QPushButton *whole = makeButton(page, QStringLiteral("btn_Zdrk4"), QStringLiteral("整单退回"));
    QPushButton *writeOff = makeButton(page, QStringLiteral("btn_Qxck"), QStringLiteral("取消退回"));
    QPushButton *exportButton = makeButton(page, QStringLiteral("btnExport4"), QStringLiteral("导出"));
    QPushButton *exit = makeButton(page, QStringLiteral("btnExit4"), QStringLiteral("退出"));
    for (QPushButton *b : {search, whole, writeOff, exportButton, exit})
        bar->addWidget(b);
    v->addLayout(bar);
    cxGrid41View = makeGrid(page, QStringLiteral("cxGrid41View"), requisitionColumns());
    // The lines take two fifths of the grids' height, as the lower grids of
    // the pending and query tabs do.
    v->addWidget(cxGrid41View, 3);
    v->addWidget(makeLabel(page, QStringLiteral("单据的详细信息："), QStringLiteral("Label41")));
    cxGrid42View = makeGrid(page, QStringLiteral("cxGrid42View"), requisitionLineColumns());
    v->addWidget(cxGrid42View, 2);
    connect(search, &QPushButton::clicked, this, &TF_Bmth::btnSearch4Click);
    connect(whole, &QPushButton::clicked, this, &TF_Bmth::btn_Zdrk4Click);
    connect(writeOff, &QPushButton::clicked, this, &TF_Bmth::btn_QxckClick);
    connect(exportButton, &QPushButton::clicked, this, &TF_Bmth::btnExport4Click);
    connect(exit, &QPushButton::clicked, this, &TF_Bmth::reject);
    connect(m_filter4.key, &QLineEdit::returnPressed, this, &TF_Bmth::btnSearch4Click);
    connect(cxGrid41View, &DataGrid::currentRowChanged, this, [this](int) { setDjcx(); });
    // The index is kept so that the tab can be recognised later without assuming its position; the
    // handler connected below depends on it.
    m_outstandingTab = addExtraTab(page, bmthWindow().tabCaptions.value(3));
    connect(tabs(), &QTabWidget::currentChanged, this, [this](int index) {
        if (index == m_outstandingTab)
            btnSearch4Click();
    });
}

// Resets the tab's filter when the program shows the window. Spontaneous events, such as restoring
// a minimised window, keep what the operator had entered.
void TF_Bmth::showEvent(QShowEvent *event)
{
    // The window is kept between uses: each activation (not the one a
    // print dialog skips) starts the fourth tab afresh.
    const bool activates = !event->spontaneous() && skipNextActivation != QLatin1String("1");
    DocWindow::showEvent(event);
    if (activates)
        m_filter4.reset();
}


void TF_Bmth::searchExtraTab(int index)
{
    if (index == m_outstandingTab)
        btnSearch4Click();
}

// Runs the query for the period, search text and department of the filter bar, then reloads the
// lines.
void TF_Bmth::btnSearch4Click()
{
    applyColumnRules(cxGrid41View, requisitionColumns(), ctx().gShowCostPrice);
    setGridSql(cxGrid41View, bmthOutstandingSql(m_filter4.from->date(), m_filter4.to->date(), m_filter4.key->text(), m_filter4.departmentCode()));
    // Called outright, so the lower grid matches the new result even if the search raises no
    // change of the current row.
    setDjcx();
}

// With no current row the number is empty, and the query is still replaced, so the lines of the
// previous requisition do not linger.
void TF_Bmth::setDjcx()
{
    applyColumnRules(cxGrid42View, requisitionLineColumns(), ctx().gShowCostPrice);
    const QString requisition = currentRowMap(cxGrid41View).value(QStringLiteral("gl_djh")).toString();
    setGridSql(cxGrid42View, bmthOutstandingLinesOfSql(requisition));
}

// Moves the requisition into the unsaved return: header boxes first, then the lines, then a
// refresh, and last the switch to the entry tab. The boxes are set by name, as the row is read for
// names and not codes.
void TF_Bmth::btn_Zdrk4Click()
{
    const QVariantMap row = currentRowMap(cxGrid41View);
    if (cxGrid41View->isEmpty() || row.isEmpty())
        return;
    // The header boxes take the requisition's department, warehouse and
    // handler before the lines lock them.
    if (auto *dept = findChild<CodeComboBox *>(QStringLiteral("comDept")))
        dept->selectText(row.value(QStringLiteral("de_name")).toString());
    if (auto *ck = findChild<CodeComboBox *>(QStringLiteral("comCk")))
        ck->selectText(row.value(QStringLiteral("ck_name")).toString());
    if (auto *user = findChild<CodeComboBox *>(QStringLiteral("comUser")))
        user->selectText(row.value(QStringLiteral("u_name")).toString());
    bmthWholeReturn(entry(), documentDate(), row.value(QStringLiteral("gl_djh")).toString(), true);
    refreshEntry();
    tabs()->setCurrentIndex(0);
}

// Writes off what is still outstanding on the requisition as consumed, after a question that names
// this effect. The search is then repeated, because the quantities shown are out of date.
void TF_Bmth::btn_QxckClick()
{
    const QString requisition = currentRowMap(cxGrid41View).value(QStringLiteral("gl_djh")).toString();
    if (cxGrid41View->isEmpty() || requisition.isEmpty())
        return;
    if (!prompt().question(QStringLiteral("您的操作将取消当前单据所有未退回的商品，\r\n\r\n将当前单据未退回的商品作为消耗品处理，"
                                          "\r\n\r\n无需退回，确认吗？"),
                           kTitleQuestion, PromptIcon::Question))
        return;
    bmthWriteOff(requisition);
    btnSearch4Click();
}

// Exports the list of requisitions, not the lines below it; with an empty list nothing happens and
// no dialog opens.
void TF_Bmth::btnExport4Click()
{
    if (cxGrid41View->isEmpty())
        return;
    exportGridWithDialog(cxGrid41View, this);
}

} // namespace jxc::production
