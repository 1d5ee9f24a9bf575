/*
 * Drives the goods management dialog: a class tree on the left, the goods grid on the right, and
 * commands reached from buttons and two context menus. The list depends on m_filter: class clicks,
 * searches, the checkbox and sorting change it, then runQuery rebuilds the grid and its stock
 * total. Each showing of the dialog starts afresh through formActivate. Child dialogs are created
 * on first use and reused; several take their input, and some return a result, through fields of
 * ctx() that are set just before runDialog and cleared after it. m_treeBusy makes treeClicked do
 * nothing while code rebuilds or moves the tree.
 */
#include "masterdata/goods/spxxgl.h"

#include "core/base/context.h"
#include "core/db/db.h"
#include "core/db/progress.h"
#include "core/base/prompt.h"
#include "masterdata/goods/spxxglbatch.h"
#include "masterdata/goods/spxxglimport.h"
#include "masterdata/goods/goodsui.h"
#include "masterdata/goods/label.h"
#include "masterdata/goods/picture.h"
#include "masterdata/goods/spxxglpic2.h"
#include "masterdata/goods/spxxgladd.h"
#include "masterdata/goods/spxxglclass.h"
#include "masterdata/goods/spxxglmodi.h"
#include "masterdata/goods/spxxglmove.h"
#include "masterdata/goods/tmdy.h"
#include "masterdata/listwindow.h"
#include "report/printdata.h"
#include "report/reportdataset.h"
#include "report/reportmodel.h"
#include "report/reportpreview.h"
#include "ui/classtree.h"
#include "ui/datagrid.h"
#include "ui/formatsetters.h"
#include "ui/gridexport.h"
#include "ui/gridlayout.h"
#include "ui/keywordedit.h"
#include "ui/texttone.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QSplitter>
#include <QVBoxLayout>

namespace jxc::masterdata {

namespace {

// One name for both loading the layout in formActivate and the layout item of the goods menu; the
// two must agree or a saved layout would not be found again.
const QString kLayoutName = QStringLiteral("spxxgl");

QPushButton *button(QWidget *parent, const char *name, const QString &text)
{
    QPushButton *b = formButton(parent, name, text);
    b->setMinimumWidth(64);
    return b;
}

// The receiver is the connection's context object, so the slot is dropped when the receiver is
// destroyed. The action is returned so that callers can chain setEnabled or make it checkable.
QAction *addItem(QMenu *menu, const QString &text, const char *name, QObject *receiver,
                 const std::function<void()> &slot)
{
    QAction *a = menu->addAction(text);
    a->setObjectName(QString::fromLatin1(name));
    QObject::connect(a, &QAction::triggered, receiver, slot);
    return a;
}

} // namespace

// Builds the two panes and then wires the signals. No goods are queried here; that waits for
// formActivate when the dialog is shown.
TF_Spxxgl::TF_Spxxgl(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_Spxxgl"));
    setWindowTitle(QStringLiteral("商品信息管理"));
    resize(1100, 640);

    // --- class side ------------------------------------------------------------------------------
    auto *left = new QWidget(this);
    edtClassKey = new QLineEdit(left);
    edtClassKey->setObjectName(QStringLiteral("edtClassKey"));
    btnClassSearch = button(left, "btnClassSearch", QStringLiteral("查找"));
    // As wide as its caption needs under the skin in force, no wider.
    btnClassSearch->setMinimumWidth(0);
    btnClassSearch->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    DBTreeView = new GoodsClassTree(left);
    DBTreeView->setObjectName(QStringLiteral("DBTreeView"));
    // The tree can keep a highlighted class while the goods list shows something else, for example
    // after classKeyTyped.
    DBTreeView->setHighlightCurrent(true);
    DBTreeView->setRenameEnabled(true);
    DBTreeView->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *treeHint = new QLabel(
        QStringLiteral("单击右键,在弹出菜单中选择不同\n菜单项进行类别的添加,删除,修改\n等操作"), left);
    setTextTone(treeHint, TextTone::Hint);
    auto *classRow = new QHBoxLayout;
    classRow->setSpacing(4);
    classRow->addWidget(new QLabel(QStringLiteral("类别名称："), left));
    classRow->addWidget(edtClassKey, 1);
    classRow->addWidget(btnClassSearch);
    auto *lv = new QVBoxLayout(left);
    lv->setContentsMargins(0, 0, 0, 0);
    lv->addLayout(classRow);
    lv->addWidget(DBTreeView, 1);
    lv->addWidget(treeHint);

    // --- goods side ------------------------------------------------------------------------------
    auto *right = new QWidget(this);
    lblSearch = new QLabel(GoodsListLogic::searchLabelText(), right);
    lblSearch->setObjectName(QStringLiteral("lblSearch"));
    tkey = new KeywordEdit(right);
    tkey->setObjectName(QStringLiteral("tkey"));
    tkey->setToolTip(kGoodsSearchHint);
    tkey->setPlaceholderText(kGoodsSearchHint);
    tkey->setMaxLength(50);
    btnSearch = button(right, "btnSearch", QStringLiteral("查询"));
    chkDisp = new QCheckBox(QStringLiteral("显示禁用商品"), right);
    chkDisp->setObjectName(QStringLiteral("chkDisp"));
    auto *searchRow = new QHBoxLayout;
    searchRow->setSpacing(6);
    searchRow->addWidget(lblSearch);
    searchRow->addWidget(tkey, 1);
    searchRow->addWidget(btnSearch);
    searchRow->addSpacing(12);
    searchRow->addWidget(chkDisp);

    cxGrid = new DataGrid(right);
    cxGrid->setObjectName(QStringLiteral("cxGrid"));
    cxGrid->setToolTip(kGoodsGridHint);
    cxGrid->setMultiSelect(true);
    // Sorting is done by the query, not on the rows in the grid: a header click arrives in
    // sortRequested, which changes m_filter and runs the select again.
    cxGrid->setSortMode(DataGrid::SortMode::ByQuery);
    // The field names must be columns of the goods query. The lookups below and in
    // applyColumnRules, runQuery and currentCode use the same strings, so a rename here has to be
    // carried through all of them.
    const QList<std::tuple<const char *, const char *, int>> columns{
        {"g_sn", "商品编号", 90},    {"g_name", "商品名称", 160},   {"hj_name", "所在货架", 70},
        {"gc_name", "商品类别", 80}, {"dw_name", "单位", 44},       {"gg_name", "产品规格", 80},
        {"g_zdkc", "最低库存", 60},  {"g_kc", "当前库存", 70},      {"g_iszp", "赠品", 40},
        {"g_jy", "禁用", 40},        {"g_jj", "预设进价", 74},      {"g_sj", "预设售价", 74},
        {"g_sptm", "商品条码", 100}, {"g_sj1", "一级价格", 74},     {"g_sj2", "二级价格", 74},
        {"g_sj3", "三级价格", 74},   {"g_sj4", "四级价格", 74},     {"g_sj5", "五级价格", 74},
        {"g_tsjf", "计件工价", 70},  {"color_name", "颜色", 56},    {"g_sccs", "产品产地", 80},
        {"g_bz", "备注", 120}};
    // Titles hold Chinese text and need fromUtf8; field names are plain ASCII, for which Latin-1
    // is enough.
    for (const auto &[field, title, width] : columns)
        cxGrid->addColumn(QString::fromLatin1(field), QString::fromUtf8(title), width);
    cxGrid->column(QStringLiteral("g_sn"))->setFooterText(QStringLiteral("商品合计:"));
    cxGrid->column(QStringLiteral("g_name"))->setFooterCount();
    for (const char *price : {"g_jj", "g_sj", "g_sj1", "g_sj2", "g_sj3", "g_sj4", "g_sj5", "g_tsjf"})
        setJeColumnFormat(cxGrid->column(QString::fromLatin1(price)));
    setSlColumnFormat(cxGrid->column(QStringLiteral("g_kc")));
    setSlFooterFormat(cxGrid->column(QStringLiteral("g_kc")));
    // Starts at 0 as a placeholder; updateFooter replaces it with the total for the current
    // filter.
    cxGrid->column(QStringLiteral("g_kc"))->setFooterValue(0);
    cxGrid->setContextMenuHook([this](QMenu *menu, int) { fillGoodsMenu(menu); });

    btnAdd2 = button(right, "btnAdd2", QStringLiteral("增加"));
    btnModi2 = button(right, "btnModi2", QStringLiteral("修改"));
    btnDele2 = button(right, "btnDele2", QStringLiteral("删除"));
    btnExport2 = button(right, "btnExport2", QStringLiteral("导出"));
    btnImport2 = button(right, "btnImport2", QStringLiteral("导入"));
    btn_Prin = button(right, "btn_Prin", QStringLiteral("打印"));
    btn_Txm = button(right, "btn_Txm", QStringLiteral("条码"));
    btnExit = button(right, "btnExit", QStringLiteral("退出"));
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    for (QPushButton *b : {btnAdd2, btnModi2, btnDele2, btnExport2, btnImport2, btn_Prin, btn_Txm})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(btnExit);

    auto *rv = new QVBoxLayout(right);
    rv->setContentsMargins(0, 0, 0, 0);
    rv->addLayout(searchRow);
    rv->addWidget(cxGrid, 1);
    rv->addLayout(buttons);

    auto *split = new QSplitter(this);
    split->addWidget(left);
    split->addWidget(right);
    // With stretch 0 for the class side and 1 for the goods side, extra width from enlarging the
    // dialog goes to the grid.
    split->setStretchFactor(0, 0);
    split->setStretchFactor(1, 1);
    // 230 and 870 add up to the 1100 of the initial dialog width; the splitter scales them to the
    // room left inside the margins.
    split->setSizes({230, 870});
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(10, 10, 10, 10);
    v->addWidget(split);

    connect(btnAdd2, &QPushButton::clicked, this, &TF_Spxxgl::btnAdd2Click);
    connect(btnModi2, &QPushButton::clicked, this, &TF_Spxxgl::btnModi2Click);
    connect(btnDele2, &QPushButton::clicked, this, &TF_Spxxgl::btnDele2Click);
    connect(btnExport2, &QPushButton::clicked, this, &TF_Spxxgl::btnExport2Click);
    connect(btnImport2, &QPushButton::clicked, this, &TF_Spxxgl::btnImport2Click);
    connect(btn_Prin, &QPushButton::clicked, this, &TF_Spxxgl::btn_PrinClick);
    connect(btn_Txm, &QPushButton::clicked, this, &TF_Spxxgl::btn_TxmClick);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(cxGrid, &DataGrid::rowDoubleClicked, this, [this] { btnModi2Click(); });
    connect(cxGrid, &DataGrid::sortRequested, this, &TF_Spxxgl::sortRequested);
    // The footer total is not computed from the grid's rows, so it has to be fetched again
    // whenever the grid reloads itself.
    connect(cxGrid, &DataGrid::reloaded, this, &TF_Spxxgl::updateFooter);
    connect(chkDisp, &QCheckBox::toggled, this, &TF_Spxxgl::chkDispClick);
    connect(tkey, &QLineEdit::textChanged, this, &TF_Spxxgl::searchTextChanged);
    connect(tkey, &QLineEdit::returnPressed, this, &TF_Spxxgl::hcjSx);
    connect(btnSearch, &QPushButton::clicked, this, &TF_Spxxgl::hcjSx);
    // textEdited fires only for typing, so clearing the box in formActivate does not start a
    // lookup; tkey uses textChanged and therefore needs its signals blocked when code clears it.
    connect(edtClassKey, &QLineEdit::textEdited, this, &TF_Spxxgl::classKeyTyped);
    connect(btnClassSearch, &QPushButton::clicked, this, &TF_Spxxgl::classSearch);
    // itemClicked comes from the mouse, so selecting a node in code, as showClassNode does, does
    // not start a goods query.
    connect(DBTreeView, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem *item) { treeClicked(GoodsClassTree::keyOf(item)); });
    connect(DBTreeView, &QWidget::customContextMenuRequested, this, [this](const QPoint &pos) {
        QMenu menu(this);
        fillClassMenu(&menu);
        // The position of this signal is relative to the viewport of a scroll area, not to the
        // tree widget, so it must be mapped through the viewport.
        menu.exec(DBTreeView->viewport()->mapToGlobal(pos));
    });
    // Takes the end of an in-place edit, whether begun by renaming or right after creating a
    // class. The new name is stored first; then the tree is reloaded and the class found again by
    // its key, since the old items are gone.
    connect(DBTreeView, &GoodsClassTree::classRenamed, this, [this](int key, const QString &name) {
        m_classLogic.renameClass(key, name);
        m_treeBusy = true;
        DBTreeView->reload();
        DBTreeView->selectKey(key);
        m_treeBusy = false;
        // The class name is a column of the goods list, so the rows are read again, keeping the
        // current item.
        runQuery(currentCode());
    });
    connect(new QShortcut(QKeySequence(Qt::Key_F6), this), &QShortcut::activated, this, [this] {
        tkey->setFocus();
        tkey->selectAll();
    });
}

TF_Spxxgl_Add *TF_Spxxgl::addEditor()
{
    // Created on the first call and owned by this dialog; adding and pasting share the one editor
    // and differ in what ctx() holds when it opens.
    if (!m_add)
        m_add = new TF_Spxxgl_Add(this);
    return m_add;
}

TF_Spxxgl_Modi *TF_Spxxgl::modiEditor()
{
    if (!m_modi)
        m_modi = new TF_Spxxgl_Modi(this);
    return m_modi;
}

// --- activation ----------------------------------------------------------------------------------------

void TF_Spxxgl::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous event comes from the window system, for example when a minimized window is
    // restored. Resetting then would throw away the operator's search and position.
    if (!event->spontaneous())
        formActivate();
}

void TF_Spxxgl::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    // The rows are dropped when the dialog is closed but not when it is merely minimized; the next
    // showing queries them again.
    if (!event->spontaneous())
        cxGrid->clearData();
}

// Puts the dialog back to its starting state: no search, no class, disabled goods hidden, nothing
// copied. Filter and controls are reset together because runQuery reads m_filter and not the
// controls.
void TF_Spxxgl::formActivate()
{
    m_filter = {};
    m_copyId = 0;
    {
        // Without the block, clearing the text would reach searchTextChanged and could run a query
        // before the reset is complete.
        const QSignalBlocker block(tkey);
        tkey->clear();
    }
    {
        // Unchecking the box would otherwise call chkDispClick and query the goods once more than
        // needed.
        const QSignalBlocker block(chkDisp);
        chkDisp->setChecked(false);
    }
    edtClassKey->clear();
    loadGridLayout(kLayoutName, cxGrid);
    lblSearch->setText(GoodsListLogic::searchLabelText());
    cxGrid->clearFilter();
    cxGrid->clearSort();
    m_treeBusy = true;
    DBTreeView->reload();
    DBTreeView->expandAll();
    m_treeBusy = false;
    runQuery();
    // Comes after loadGridLayout on purpose: the rules have the last word on visibility, so a
    // loaded layout cannot bring back a column such as the cost price for an operator who may not
    // see it.
    applyColumnRules();
}

void TF_Spxxgl::applyColumnRules()
{
    auto show = [this](const char *field, bool visible) {
        if (GridColumn *c = cxGrid->column(QString::fromLatin1(field)))
            c->setVisible(visible);
    };
    // Stock is hidden only when both hold: cs_cgyh is "1" and the role is not 100001. With "1" and
    // role 100002 the column disappears; with "1" and role 100001 it stays.
    show("g_kc", !(ctx().cgyh() == QLatin1String("1") && ctx().gRoleSn != QLatin1String("100001")));
    show("color_name", ctx().isNotOff(QStringLiteral("cs_ys")));
    show("hj_name", ctx().isNotOff(QStringLiteral("cs_huojia")));
    show("g_sccs", ctx().isNotOff(QStringLiteral("cs_chandi")));
    show("g_jj", ctx().gShowCostPrice);
    // The five price levels are shown or hidden together.
    for (const char *level : {"g_sj1", "g_sj2", "g_sj3", "g_sj4", "g_sj5"})
        show(level, ctx().gradedPrices());
}

// The one place that turns m_filter into the grid's rows, so callers change the filter first. With
// a code it tries to return to that item; without one it goes to the first row, if there is one.
void TF_Spxxgl::runQuery(const QString &selectCode)
{
    const ListQuery q = GoodsListLogic::goodsQuery(m_filter);
    cxGrid->setQuery(q.sql, q.binds);
    updateFooter();
    if (!selectCode.isEmpty())
        selectGridRow(cxGrid, QStringLiteral("g_sn"), selectCode);
    else if (!cxGrid->isEmpty())
        cxGrid->setCurrentRow(0);
}

void TF_Spxxgl::updateFooter()
{
    // The total comes from the filter, not from adding up grid rows, because the grid may not have
    // fetched all of them yet.
    if (GridColumn *c = cxGrid->column(QStringLiteral("g_kc")))
        c->setFooterValue(GoodsListLogic::stockTotal(m_filter));
}

// An empty string stands for "no current row", and commands use it as their guard. Callers that
// requery read it beforehand, or pass it straight into runQuery as the item to return to.
QString TF_Spxxgl::currentCode() const
{
    return cxGrid->isEmpty() || cxGrid->currentRow() < 0 ? QString() : cxGrid->currentText(QStringLiteral("g_sn"));
}

QList<qint64> TF_Spxxgl::selectedIds() const
{
    // Read in one pass of the grid's select: after a select-all the rows not
    // yet fetched are not pulled into the grid.
    QList<qint64> ids;
    if (cxGrid->selectedCount() > 0)
        cxGrid->forEachSelectedRow(
            {QStringLiteral("id")}, [&ids](int, const QVariantList &values) { ids << values.at(0).toLongLong(); },
            kReadingSelectedRowsText);
    // With nothing selected the current row counts as the selection, so batch commands also work
    // on a single focused item. The list stays empty only when there is no current row either.
    if (ids.isEmpty() && cxGrid->currentRow() >= 0)
        ids << cxGrid->currentValue(QStringLiteral("id")).toLongLong();
    return ids;
}

// Turns a cancelled read into a message and false. ids is assigned only after a complete read, so
// a cancelled one leaves it as it was; callers must stop on false and not act on part of a
// selection.
bool TF_Spxxgl::readSelectedIds(QList<qint64> &ids) const
{
    try {
        ids = selectedIds();
    } catch (const OperationCancelled &) {
        prompt().information(kOperationCancelledText);
        return false;
    }
    return true;
}

// --- class tree -----------------------------------------------------------------------------------------

void TF_Spxxgl::treeClicked(int key)
{
    // A negative key means there is no class behind the item.
    if (m_treeBusy || key < 0)
        return;
    {
        const QSignalBlocker block(tkey);
        tkey->clear();
    }
    cxGrid->clearFilter();
    // A class click replaces the text search, just as hcjSx lets a search replace the class; the
    // two never filter together.
    m_filter.searchText.clear();
    m_filter.classSn = GoodsClassLogic::classOfKey(key).sn;
    runQuery();
}

// Moves the tree to a matching class while the operator types. The goods list is not queried, and
// with no match the tree stays where it is.
void TF_Spxxgl::classKeyTyped(const QString &text)
{
    if (text.trimmed().isEmpty())
        return;
    const QString name = GoodsListLogic::findClassName(text.trimmed());
    if (name.isEmpty())
        return;
    // The class is looked up in the database first and its node is then sought by the full name,
    // so typing part of a name can be enough if findClassName accepts it.
    if (QTreeWidgetItem *node = DBTreeView->findNodeByText(name.trimmed()))
        showClassNode(node);
}

// Unlike the lookup while typing, the button answers a miss: an empty box, an unknown name or a
// name without a node in the tree all lead to the root.
void TF_Spxxgl::classSearch()
{
    const QString text = edtClassKey->text().trimmed();
    const QString name = text.isEmpty() ? QString() : GoodsListLogic::findClassName(text);
    QTreeWidgetItem *node = name.isEmpty() ? DBTreeView->rootNode() : DBTreeView->findNodeByText(name.trimmed());
    if (!node)
        node = DBTreeView->rootNode();
    if (node)
        showClassNode(node);
}

// The node must not be null. The class is selected, opened and scrolled into view without changing
// the goods filter.
void TF_Spxxgl::showClassNode(QTreeWidgetItem *node)
{
    m_treeBusy = true;
    DBTreeView->setCurrentItem(node);
    node->setExpanded(true);
    DBTreeView->scrollToItem(node);
    m_treeBusy = false;
}

void TF_Spxxgl::fillClassMenu(QMenu *menu)
{
    const QVariantMap c = DBTreeView->currentClass();
    // A class whose gc_pid is 0 is the root; no current class is treated the same way, which
    // leaves only creation enabled.
    const bool isRoot = c.isEmpty() || c.value(QStringLiteral("gc_pid")).toInt() == 0;
    addItem(menu, QStringLiteral("创建类别(&W)"), "btnAdd", this, [this] { btnAddClick(); });
    addItem(menu, QStringLiteral("重命名(&X)"), "btnRename", this, [this] { btnRenameClick(); })->setEnabled(!isRoot);
    addItem(menu, QStringLiteral("删除类别(&Y)"), "btnDel", this, [this] { btnDelClick(); })->setEnabled(!isRoot);
    addItem(menu, QStringLiteral("类别移动(&Z)"), "btnMoveLevel", this, [this] { btnMoveLevelClick(); })
        ->setEnabled(!isRoot);
}

void TF_Spxxgl::btnAddClick()
{
    const int key = DBTreeView->currentKey();
    if (key < 0)
        return;
    // The class is created in the database at once, under the selected one. A result that does not
    // exist means nothing was created, and the tree is left alone.
    const GoodsClass created = m_classLogic.createClass(key);
    if (!created.exists())
        return;
    m_treeBusy = true;
    DBTreeView->reload();
    DBTreeView->selectKey(created.key);
    m_treeBusy = false;
    // The new class opens for editing straight away; the name typed there is stored by the
    // classRenamed handler.
    if (QTreeWidgetItem *item = DBTreeView->currentItem())
        DBTreeView->editItem(item, 0);
}

// Only starts the in-place edit; storing the name is left to the classRenamed handler. The root is
// refused here too, whatever called the method.
void TF_Spxxgl::btnRenameClick()
{
    QTreeWidgetItem *item = DBTreeView->currentItem();
    if (item && GoodsClassTree::classOf(item).value(QStringLiteral("gc_pid")).toInt() != 0)
        DBTreeView->editItem(item, 0);
}

void TF_Spxxgl::reloadClassesAndQuery()
{
    m_treeBusy = true;
    DBTreeView->reload();
    m_treeBusy = false;
    // After a delete or a move the class code in the filter may no longer fit the tree, so the
    // list goes back to all classes.
    m_filter.classSn.clear();
    runQuery();
}

void TF_Spxxgl::btnDelClick()
{
    const int key = DBTreeView->currentKey();
    // A false result covers a class that was not deleted, in which case tree and list need no
    // reload.
    if (key < 0 || !m_classLogic.deleteClass(key))
        return;
    reloadClassesAndQuery();
}

void TF_Spxxgl::btnMoveLevelClick()
{
    const int key = DBTreeView->currentKey();
    if (!m_classLogic.canOpenMove(key))
        return;
    if (!m_move)
        m_move = new TF_Spxxgl_Move(this);
    // The dialog is reused, so the class to move has to be set before every run or it would keep
    // the one from last time.
    m_move->setSourceKey(key);
    if (runDialog(m_move) != QDialog::Accepted)
        return;
    reloadClassesAndQuery();
}

// --- search, sort -------------------------------------------------------------------------------------------

void TF_Spxxgl::searchTextChanged(const QString &)
{
    // When the setting asks for Enter, typing does nothing here and the query waits for
    // returnPressed or the search button, both of which call hcjSx directly.
    if (!GoodsListLogic::searchOnEnter())
        hcjSx();
}

void TF_Spxxgl::hcjSx()
{
    // The text is trimmed and put in upper case before it reaches the filter: " ab1 " searches for
    // "AB1".
    m_filter.searchText = tkey->text().trimmed().toUpper();
    // A search replaces the class filter.
    m_filter.classSn.clear();
    cxGrid->clearFilter();
    runQuery();
}

void TF_Spxxgl::sortRequested(const QString &field, Qt::SortOrder order)
{
    // With no column sorted any more the list keeps the order of its last sort.
    if (!field.isEmpty() && GoodsListLogic::isSortField(field)) {
        // Only fields accepted by isSortField get into the filter; for any other column the query
        // runs again in its previous order.
        m_filter.orderField = field;
        m_filter.descending = order == Qt::DescendingOrder;
    }
    runQuery(currentCode());
}

// --- goods menu ---------------------------------------------------------------------------------------------

void TF_Spxxgl::fillGoodsMenu(QMenu *menu)
{
    const bool rows = !cxGrid->isEmpty();
    addItem(menu, QStringLiteral("修改(&M)"), "btnRModi", this, [this] { btnModi2Click(); });
    addItem(menu, QStringLiteral("删除(&N)"), "btnRDele", this, [this] { btnDele2Click(); });
    menu->addSeparator();
    addItem(menu, QStringLiteral("复制(&O)"), "btnRCopy", this, [this] { btnCopyClick(); });
    // Available only after a copy; btnPasteClick sets m_copyId back to 0, and so does each showing
    // of the dialog.
    addItem(menu, QStringLiteral("粘贴(&P)"), "btnRPaste", this, [this] { btnPasteClick(); })
        ->setEnabled(m_copyId > 0);
    menu->addSeparator();
    addItem(menu, QStringLiteral("修改类别(&Q)"), "btnRModiLb", this, [this] { btnRModiLbClick(); });
    addItem(menu, QStringLiteral("批量删除(&R)"), "btnRDelePl", this, [this] { btnRDelePlClick(); });
    menu->addSeparator();
    QAction *forbid = addItem(menu, QStringLiteral("禁用(&S)"), "btnRForbid", this, [this] { btnRForbidClick(); });
    forbid->setCheckable(true);
    // Shows the state of the current row as a check mark. setChecked does not emit triggered, so
    // setting the mark here does not run the command.
    forbid->setChecked(rows && cxGrid->currentRow() >= 0
                       && cxGrid->currentValue(QStringLiteral("g_jy")).toInt() != 0);
    addItem(menu, QStringLiteral("批量禁用(&T)"), "btnRForbidPl", this, [this] { btnRForbidPlClick(); });
    menu->addSeparator();
    addItem(menu, QStringLiteral("修改简码(&U)"), "btnRJmModi", this, [this] { btnRJmModiClick(); });
    addItem(menu, QStringLiteral("显示该类别商品(&V)"), "btnRClassGoods", this, [this] { btnRClassGoodsClick(); });
    menu->addSeparator();
    addItem(menu, QStringLiteral("批量定义批发价(&W)"), "btnRPfj", this, [this] { btnRPfjClick(); });
    addItem(menu, QStringLiteral("打印被选择商品的标价签(&X)"), "btnRPriceSele", this, [this] { btnRPrinSeleClick(); });
    addItem(menu, QStringLiteral("打印所有商品的标价签(&Y)"), "btnRPriceAll", this, [this] { btnRPrinAllClick(); });
    addItem(menu, QStringLiteral("打印商品信息(&Z)"), "btnRPrint", this, [this] { btn_PrinClick(); });
    addItem(menu, QStringLiteral("查看图片(&D)"), "btnRPic", this, [this] { btnRPicClick(); });
    addGridLayoutMenuItem(menu, kLayoutName, cxGrid);
}

// --- commands ---------------------------------------------------------------------------------------------

void TF_Spxxgl::btnAdd2Click()
{
    // The editor finds out who opened it from gAddMode. The field is shared by the whole program,
    // so it is cleared as soon as the dialog returns.
    ctx().gAddMode = QStringLiteral("spxxgl");
    runDialog(addEditor());
    ctx().gAddMode.clear();
    runQuery(currentCode());
}

void TF_Spxxgl::btnPasteClick()
{
    if (m_copyId <= 0)
        return;
    // The id of the copied item travels as text in gSubTag beside the same mode as a plain add; a
    // filled gSubTag is what sets a paste apart.
    ctx().gSubTag = QString::number(m_copyId);
    ctx().gAddMode = QStringLiteral("spxxgl");
    runDialog(addEditor());
    ctx().gAddMode.clear();
    ctx().gSubTag.clear();
    m_copyId = 0;  // one paste per copy
    runQuery(currentCode());
}

void TF_Spxxgl::btnCopyClick()
{
    if (cxGrid->isEmpty() || cxGrid->currentRow() < 0)
        return;
    // Only the id is kept. Nothing is written until the item is pasted and saved in the editor.
    m_copyId = cxGrid->currentValue(QStringLiteral("id")).toLongLong();
}

void TF_Spxxgl::btnModi2Click()
{
    const QString code = currentCode();
    if (code.isEmpty())
        return;
    ctx().gListCaller = QStringLiteral("spxxgl_modi");
    ctx().gSeleMode = code;
    runDialog(modiEditor());
    // gSeleMode carries the code into the editor and is read back before it is cleared, so the
    // grid can go to whatever code the editor left there, such as a changed one.
    const QString selected = ctx().gSeleMode;
    ctx().gListCaller.clear();
    ctx().gSeleMode.clear();
    runQuery(selected);
}

void TF_Spxxgl::btnDele2Click()
{
    const QString code = currentCode();
    if (code.isEmpty())
        return;
    // The list is read again only after a real deletion; the deleted code cannot be selected any
    // more, so the first row becomes current.
    if (m_goods.deleteGoods(code))
        runQuery();
}

// Runs the goods query once on either path: checking the box fires toggled, which calls
// chkDispClick, while a box already checked would fire nothing and needs the direct call.
void TF_Spxxgl::refreshAfterForbid()
{
    // The forbidden goods stay in sight.
    if (!chkDisp->isChecked())
        chkDisp->setChecked(true);
    else
        chkDispClick();
}

void TF_Spxxgl::btnRForbidClick()
{
    const QString code = currentCode();
    if (code.isEmpty() || code == kPseudoGoods)
        return;
    // The new state is the opposite of what the current row shows, so one menu item both disables
    // and enables.
    const bool forbidden = cxGrid->currentValue(QStringLiteral("g_jy")).toInt() != 0;
    GoodsListLogic::setForbidden(cxGrid->currentValue(QStringLiteral("id")).toLongLong(), !forbidden);
    refreshAfterForbid();
    selectGridRow(cxGrid, QStringLiteral("g_sn"), code);
}

void TF_Spxxgl::btnRForbidPlClick()
{
    if (cxGrid->isEmpty())
        return;
    // Read before the batch and the reload, so that the same item can be made current afterwards.
    const QString code = currentCode();
    QList<qint64> ids;
    if (!readSelectedIds(ids))
        return;
    if (!m_logic.batchForbid(ids))
        return;
    refreshAfterForbid();
    selectGridRow(cxGrid, QStringLiteral("g_sn"), code);
}

void TF_Spxxgl::chkDispClick()
{
    m_filter.showDisabled = chkDisp->isChecked();
    runQuery(currentCode());
}

void TF_Spxxgl::btnRModiLbClick()
{
    if (cxGrid->isEmpty())
        return;
    QList<qint64> ids;
    if (!readSelectedIds(ids))
        return;
    if (!m_classPicker)
        m_classPicker = new TF_Spxxgl_Class(this);
    // gSeleKey works in both directions: the number of goods goes in as text, "12" for twelve, and
    // afterwards it is read as the chosen class code. Empty means that no class was chosen and
    // nothing changes.
    ctx().gSeleKey = QString::number(ids.size());
    runDialog(m_classPicker);
    const QString classSn = ctx().gSeleKey;
    ctx().gSeleKey.clear();
    if (classSn.isEmpty())
        return;
    const QString code = currentCode();
    m_classLogic.changeGoodsClass(ids, classSn);
    runQuery(code);
}

void TF_Spxxgl::btnRClassGoodsClick()
{
    if (cxGrid->isEmpty() || cxGrid->currentRow() < 0)
        return;
    // The code is taken before the filter changes, so the item the command started from is sought
    // again in the new list.
    const QString code = currentCode();
    {
        const QSignalBlocker block(tkey);
        tkey->clear();
    }
    m_filter.searchText.clear();
    // The goods of the item's class and of the classes below it: the codes
    // that begin with the class code.
    m_filter.classSn = cxGrid->currentText(QStringLiteral("gc_sn"));
    runQuery(code);
}

void TF_Spxxgl::btnRPicClick()
{
    const QString code = currentCode();
    if (code.isEmpty())
        return;
    if (!m_pic)
        m_pic = new TF_Spxxgl_Pic2(this);
    // The viewer gets a file name, not a path: the goods code with ".jpg", the naming the picture
    // store uses.
    ctx().gPicName = code + QStringLiteral(".jpg");
    runDialog(m_pic);
    ctx().gPicName.clear();
}

void TF_Spxxgl::btnExport2Click()
{
    if (cxGrid->isEmpty())
        return;
    QString path = chooseGoodsFile(this, QStringLiteral("导出"), QStringLiteral("Excel文件 (*.xlsx)"), true);
    if (path.isEmpty())
        return;
    // Adds the extension only when it is missing: "goods" becomes "goods.xlsx", while "goods.XLSX"
    // is kept.
    if (!path.endsWith(QStringLiteral(".xlsx"), Qt::CaseInsensitive))
        path += QStringLiteral(".xlsx");
    exportGridToXlsx(cxGrid, path);
}

void TF_Spxxgl::btn_PrinClick()
{
    if (cxGrid->isEmpty())
        return;
    // The goods the grid shows, with every column of the goods query.
    const std::optional<report::ReportDataset> data = report::gridRowsForPrint(*cxGrid);
    // No dataset means there is nothing to print, and the command ends without a message.
    if (!data)
        return;
    report::Report rep;
    const QString path = report::reportTemplatePath(QStringLiteral("spxx.fr3"));
    if (!rep.load(path)) {
        prompt().information(QStringLiteral("报表文件%1无法打开！\r\n%2").arg(path, rep.errorString()));
        return;
    }
    // The class whose goods are listed (all classes after a search).
    QString className;
    if (!m_filter.classSn.isEmpty())
        className = GoodsClassLogic::classOfSn(m_filter.classSn).name.trimmed();
    // Used after a search, and also when the filtered class has no name: the heading then shows
    // the text of the tree's root.
    if (className.isEmpty() && DBTreeView->rootNode())
        className = DBTreeView->rootNode()->text(0);
    // The template refers to the variable and the dataset by these names, so they must agree with
    // spxx.fr3.
    rep.setVariable(QStringLiteral("goodsclass"), className);
    rep.setDataset(QStringLiteral("frxDB_Goods"), std::move(*data));
    showGoodsReport(rep, this);
}

// --- import, labels, batch dialogs ------------------------------------------------------------------------

void TF_Spxxgl::btnImport2Click()
{
    if (!m_import)
        m_import = new TF_Spxxgl_Import(this);
    runDialog(m_import);
    // Queried however the dialog was closed, because an import may have written goods before that.
    runQuery(currentCode());
}

void TF_Spxxgl::btn_TxmClick()
{
    if (!m_tmdy)
        m_tmdy = new TF_Tmdy(this);
    runDialog(m_tmdy);
}

void TF_Spxxgl::btnRDelePlClick()
{
    if (cxGrid->isEmpty())
        return;
    QList<GoodsRef> goods;
    // Needs code and name rather than ids, so it reads the selection itself, with the same
    // fallback to the current row and the same message on cancelling as readSelectedIds.
    if (cxGrid->selectedCount() > 0) {
        try {
            cxGrid->forEachSelectedRow(
                {QStringLiteral("g_sn"), QStringLiteral("g_name")},
                [&goods](int, const QVariantList &values) {
                    goods.append({values.at(0).toString(), values.at(1).toString()});
                },
                kReadingSelectedRowsText);
        } catch (const OperationCancelled &) {
            prompt().information(kOperationCancelledText);
            return;
        }
    } else if (cxGrid->currentRow() >= 0) {
        goods.append({cxGrid->currentText(QStringLiteral("g_sn")), cxGrid->currentText(QStringLiteral("g_name"))});
    }
    if (!m_dele) {
        m_dele = new TF_Spxxgl_Dele(this);
        // Connected where the dialog is created, so reopening it does not add a second connection.
        // The signal lets the list refresh while the dialog is still open.
        connect(m_dele, &TF_Spxxgl_Dele::goodsDeleted, this, [this] { runQuery(); });
    }
    // Replaces the selection of the previous run; the list can be empty when the grid has no
    // current row.
    m_dele->setSelection(goods);
    runDialog(m_dele);
    runQuery(currentCode());
}

void TF_Spxxgl::btnRJmModiClick()
{
    if (cxGrid->isEmpty() || cxGrid->currentRow() < 0)
        return;
    const QString code = currentCode();
    if (!m_jmModi)
        m_jmModi = new TF_Spxxgl_JmModi(this);
    // The dialog receives id, name and present short code of the current row before each run; the
    // list is read again only if it was accepted.
    m_jmModi->setGoods(cxGrid->currentValue(QStringLiteral("id")).toLongLong(),
                       cxGrid->currentText(QStringLiteral("g_name")), cxGrid->currentText(QStringLiteral("g_jm")));
    if (runDialog(m_jmModi) == QDialog::Accepted)
        runQuery(code);
}

void TF_Spxxgl::btnRPfjClick()
{
    if (cxGrid->isEmpty() || cxGrid->currentRow() < 0)
        return;
    const QString code = currentCode();
    if (!m_pfj)
        m_pfj = new TF_Spxxgl_Pfj(this);
    // The class of the current item is handed over as the starting class for the batch pricing.
    m_pfj->setCurrentClass(cxGrid->currentText(QStringLiteral("gc_sn")),
                           cxGrid->currentText(QStringLiteral("gc_name")));
    if (runDialog(m_pfj) == QDialog::Accepted)
        runQuery(code);
}

void TF_Spxxgl::btnRPrinSeleClick()
{
    if (cxGrid->isEmpty() || cxGrid->currentRow() < 0)
        return;
    report::Report rep;
    QString error;
    const report::ReportDataset rows =
        LabelLogic::priceLabelsOf(cxGrid->currentValue(QStringLiteral("id")).toLongLong());
    // A false result leaves the reason in error, which is shown in place of the preview.
    if (!LabelLogic::priceReport(rep, rows, &error)) {
        prompt().information(error);
        return;
    }
    showGoodsReport(rep, this);
}

void TF_Spxxgl::btnRPrinAllClick()
{
    if (cxGrid->isEmpty())
        return;
    // With a search text the labels of every class; without one those of
    // the tree's class itself.
    const QString classSn = DBTreeView->currentClass().value(QStringLiteral("gc_sn")).toString();
    // Takes the search text, the tree's class and the checkbox as they stand on screen, not
    // m_filter, so text typed but not yet searched for already counts.
    const report::ReportDataset rows = LabelLogic::priceLabelsOfList(tkey->text(), classSn, chkDisp->isChecked());
    report::Report rep;
    QString error;
    if (!LabelLogic::priceReport(rep, rows, &error)) {
        prompt().information(error);
        return;
    }
    showGoodsReport(rep, this);
}

} // namespace jxc::masterdata
