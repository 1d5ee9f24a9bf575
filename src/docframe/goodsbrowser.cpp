/*
 * Builds and runs the dialog in which the operator searches goods on the left and gathers picks on
 * the right. A showing begins in formActivate, which resets the search, has m_picker start an
 * empty set of picks and loads both lists; the opener has to hand over the target and the line
 * dialog before that. Goods reach the picks either directly through addDirect or by way of runLine
 * and the line dialog, and reloadPicked then reads them back. Nothing enters the document until
 * btnOKClick commits, while reject asks first when picks are left. Because column widths drive the
 * layout, the pane and window are measured again after loads and resizes.
 */
#include "docframe/goodsbrowser.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/db/progress.h"
#include "docframe/docgrid.h"
#include "docframe/linedialog.h"
#include "masterdata/mdcommon.h"
#include "ui/classtree.h"
#include "ui/currencyedit.h"
#include "ui/datagrid.h"
#include "ui/formatsetters.h"
#include "ui/gridcolumn.h"
#include "ui/keyentry.h"
#include "ui/keywordedit.h"
#include "ui/texttone.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QShowEvent>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace jxc::docframe {

namespace {

// The picks' pane as designed; wider only where its columns or a wide
// screen ask for it.
constexpr int kPickedPaneWidth = 457;
// The widest the browser makes itself: a 1366-pixel screen with the frame
// a window manager adds.
constexpr int kLargestWidth = 1366 - 16;

const QStringList kSearchFields{QStringLiteral("g_name"),  QStringLiteral("g_jm"),    QStringLiteral("g_sn"),
                                QStringLiteral("g_sptm"), QStringLiteral("gg_name"), QStringLiteral("color_name")};

} // namespace

// Lays out both panes and wires them up. Widgets that a kind does not use are still created and
// only hidden, so loadGoods, sortGoods and btnSeleClick can read chkGhs, chkCk and tsl without a
// null check. The one exception is cxGridDetail, which stays null for kinds without detailSql.
GoodsBrowser::GoodsBrowser(const DocKind &kind, const QString &formName, const QString &caption, QWidget *parent)
    : QDialog(parent), m_picker(kind)
{
    setObjectName(formName);
    setWindowTitle(caption);
    resize(1100, 640);

    // Left: the goods.
    auto *left = new QGroupBox(QStringLiteral("查询商品列表"), this);
    cxPage = new QTabWidget(left);
    cxPage->setObjectName(QStringLiteral("cxPage"));
    auto *tab1 = new QWidget;
    tab1->setObjectName(QStringLiteral("cxTab1"));
    cxGridView = makeGrid(tab1, QStringLiteral("cxGridView"), kind.goodsColumns);
    auto *t1 = new QVBoxLayout(tab1);
    t1->setContentsMargins(2, 2, 2, 2);
    t1->addWidget(cxGridView);
    auto *tab2 = new QWidget;
    tab2->setObjectName(QStringLiteral("cxTab2"));
    DBTreeView = new GoodsClassTree(tab2);
    DBTreeView->setObjectName(QStringLiteral("DBTreeView"));
    DBTreeView->setHighlightCurrent(true);
    cxGridGoods2View = makeGrid(tab2, QStringLiteral("cxGridGoods2View"), kind.goodsColumns);
    auto *split = new QSplitter(tab2);
    split->addWidget(DBTreeView);
    split->addWidget(cxGridGoods2View);
    split->setStretchFactor(1, 3);
    auto *t2 = new QVBoxLayout(tab2);
    t2->setContentsMargins(2, 2, 2, 2);
    t2->addWidget(split);
    // Adding the first tab already emits currentChanged. The handler that runs loadGoods is
    // connected further down, so no query is run here against a half-built dialog.
    cxPage->addTab(tab1, QStringLiteral("商品清单"));
    cxPage->addTab(tab2, QStringLiteral("商品列表"));
    for (DataGrid *g : {cxGridView, cxGridGoods2View}) {
        tabLeavesList(g);
        g->setMultiSelect(true);
        // Under ByQuery the grid leaves its rows alone and hands the wish to sortRequested;
        // sortGoods answers by running the query again with another order.
        g->setSortMode(DataGrid::SortMode::ByQuery);
        connect(g, &DataGrid::sortRequested, this,
                [this, g](const QString &field, Qt::SortOrder order) { sortGoods(g, field, order); });
        connect(g, &DataGrid::rowDoubleClicked, this, &GoodsBrowser::goodsDoubleClicked);
        g->setContextMenuHook([this](QMenu *menu, int) {
            menu->addAction(QStringLiteral("加入选中商品(&Z)"), this, &GoodsBrowser::btnSeleClick);
        });
    }

    Label5 = makeLabel(left, QStringLiteral("输入商品编号或名称查询商品："), QStringLiteral("Label5"));
    tkey = new KeywordEdit(left);
    tkey->setObjectName(QStringLiteral("tkey"));
    tkey->setToolTip(QStringLiteral("可以输入商品编号、商品名称、名称简码进行查询"));
    tsl = new CurrencyEdit(left);
    tsl->setObjectName(QStringLiteral("tsl"));
    tsl->setDecimalPlaces(2);
    tsl->setMaxTextLength(9);
    tsl->setDisplayFormat(QStringLiteral("0.00;0.00"));
    chkGhs = new QCheckBox(QStringLiteral("只显示当前供货商的商品信息"), left);
    chkGhs->setObjectName(QStringLiteral("chkGhs"));
    btnSele = makeButton(left, QStringLiteral("btnSele"), QStringLiteral("加入所选商品"));
    btnSele->setToolTip(QStringLiteral("把左侧选中的的商品添加到当前的采购单据上!--快捷键 F8"));
    btnAdd = makeButton(left, QStringLiteral("btnAdd"), QStringLiteral("添加新商品"));
    auto *search = new QHBoxLayout;
    search->addWidget(Label5);
    search->addWidget(tkey, 1);
    QLabel *labSl = makeLabel(left, QStringLiteral("默认添加数量："));
    search->addWidget(labSl);
    search->addWidget(tsl);
    const BrowserDef &opts = kind.browser;
    labSl->setVisible(opts.defaultQuantity);
    tsl->setVisible(opts.defaultQuantity);
    chkGhs->setVisible(opts.partnerOnlyBox);
    if (!opts.partnerOnlyCaption.isEmpty())
        chkGhs->setText(opts.partnerOnlyCaption);
    // Starts checked and hidden; formActivate decides whether the operator gets to see it.
    // loadGoods passes its state on even while it is hidden, so a kind without the box runs with
    // the warehouse restriction set to true.
    chkCk = new QCheckBox(opts.warehouseOnlyCaption, left);
    chkCk->setObjectName(QStringLiteral("chkCk"));
    chkCk->setChecked(true);
    chkCk->setVisible(false);
    btnAdd->setVisible(opts.newGoods);
    auto *actions = new QHBoxLayout;
    actions->addWidget(chkGhs);
    actions->addWidget(chkCk);
    actions->addStretch();
    actions->addWidget(btnSele);
    actions->addWidget(btnAdd);
    QString stepText = QStringLiteral("步骤一：请输入商品编号或名称查询商品,双击列表或按回车键可以选择商品\n"
                                      "步骤二：可以按住[CTRL]或[Shift]键,用鼠标点击列表中的商品实现多选");
    // The third step names a button only browsers with new goods have.
    if (opts.newGoods)
        stepText += QStringLiteral("\n步骤三：如果是新的商品项目,即商品名称不在列表中,请点“添加新商品”");
    auto *steps = new QLabel(stepText, left);
    setTextTone(steps, TextTone::Hint);
    // The hints wrap rather than hold the goods pane wide: the picks keep
    // the room their amounts need on a 1024-pixel screen too.
    steps->setWordWrap(true);
    auto *lv = new QVBoxLayout(left);
    lv->addLayout(search);
    lv->addLayout(actions);
    lv->addWidget(cxPage, 1);
    // Both goods grids and the page switch feed the one detail grid, because showDetail reads
    // whichever goods grid is in front.
    if (opts.detailSql) {
        lv->addWidget(makeLabel(left, opts.detailCaption, QStringLiteral("labDetail")));
        cxGridDetail = makeGrid(left, QStringLiteral("cxGridDetail"), opts.detailColumns);
        cxGridDetail->setColumnAutoWidth(true);
        cxGridDetail->setMaximumHeight(170);
        lv->addWidget(cxGridDetail);
        for (DataGrid *g : {cxGridView, cxGridGoods2View})
            connect(g, &DataGrid::currentRowChanged, this, [this](int) { showDetail(); });
        connect(cxPage, &QTabWidget::currentChanged, this, [this](int) { showDetail(); });
    }
    lv->addWidget(steps);

    // Right: the picks.
    auto *right = new QGroupBox(QStringLiteral("所选商品"), this);
    right->setObjectName(QStringLiteral("groupPicked"));
    cxGrid1View = makeGrid(right, QStringLiteral("cxGrid1View"), kind.pickedColumns);
    cxGrid1View->setColumnAutoWidth(true);
    cxGrid1View->setContextMenuHook([this](QMenu *menu, int) {
        menu->addAction(QStringLiteral("修改(&X)"), this, &GoodsBrowser::btnModiClick);
        menu->addAction(QStringLiteral("删除(&Y)"), this, &GoodsBrowser::btnDelClick);
        menu->addAction(QStringLiteral("删除全部(&Z)"), this, &GoodsBrowser::btnDelAllClick);
    });
    connect(cxGrid1View, &DataGrid::rowDoubleClicked, this, &GoodsBrowser::btnModiClick);
    // Widths dragged in either list change how the window is best divided, so both lists lead back
    // to fitPickedPane.
    whenColumnsResized(cxGrid1View, this, [this] { fitPickedPane(); });
    whenColumnsResized(cxGridView, this, [this] { fitPickedPane(); });
    btnModi = makeButton(right, QStringLiteral("btnModi"), QStringLiteral("修改(F9)"));
    btnDel = makeButton(right, QStringLiteral("btnDel"), QStringLiteral("删除(Del)"));
    btnOK = makeButton(right, QStringLiteral("btnOK"), QStringLiteral("确定(F5)"));
    btnCancel = makeButton(right, QStringLiteral("btnCancel"), QStringLiteral("取消(Esc)"));
    auto *rb = new QHBoxLayout;
    rb->addWidget(btnModi);
    rb->addWidget(btnDel);
    rb->addStretch();
    rb->addWidget(btnOK);
    rb->addWidget(btnCancel);
    auto *rv = new QVBoxLayout(right);
    rv->addWidget(cxGrid1View, 1);
    rv->addLayout(rb);
    m_goodsGroup = left;
    m_pickedGroup = right;
    // A fixed width together with the stretch of 1 on the goods pane sends all spare room to the
    // goods. From here on only fitPickedPane changes this width.
    right->setFixedWidth(kPickedPaneWidth);

    auto *h = new QHBoxLayout(this);
    h->addWidget(left, 1);
    h->addWidget(right);

    connect(btnSele, &QPushButton::clicked, this, &GoodsBrowser::btnSeleClick);
    connect(btnAdd, &QPushButton::clicked, this, &GoodsBrowser::btnAddClick);
    connect(btnModi, &QPushButton::clicked, this, &GoodsBrowser::btnModiClick);
    connect(btnDel, &QPushButton::clicked, this, &GoodsBrowser::btnDelClick);
    connect(btnOK, &QPushButton::clicked, this, &GoodsBrowser::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &GoodsBrowser::reject);
    connect(cxPage, &QTabWidget::currentChanged, this, &GoodsBrowser::loadGoods);
    // The signal is clicked and not toggled: formActivate sets chkGhs from code, which emits no
    // clicked and so causes no extra query.
    connect(chkGhs, &QCheckBox::clicked, this, &GoodsBrowser::loadGoods);
    connect(chkCk, &QCheckBox::clicked, this, &GoodsBrowser::loadGoods);
    // formActivate picks a class while preparing the dialog, and the tree may change on reload.
    // The query runs only when the class page is in front; otherwise the switch to that page loads
    // it.
    connect(DBTreeView, &GoodsClassTree::currentClassChanged, this, [this] {
        if (cxPage->currentIndex() == 1)
            loadGoods();
    });
    // Filters on each keystroke unless cs_hcj is on. With it on, typing changes nothing until
    // Enter, which searchEntered handles.
    connect(tkey, &QLineEdit::textChanged, this, [this] {
        if (!ctx().isOn(QStringLiteral("cs_hcj")))
            hcjSx();
    });
    onEnter(tkey, [this] { searchEntered(); });
    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, this, &GoodsBrowser::btnOKClick);
    connect(new QShortcut(QKeySequence(Qt::Key_F8), this), &QShortcut::activated, this, &GoodsBrowser::btnSeleClick);
    connect(new QShortcut(QKeySequence(Qt::Key_F9), this), &QShortcut::activated, this, &GoodsBrowser::btnModiClick);
    connect(new QShortcut(QKeySequence(Qt::Key_Delete), this), &QShortcut::activated, this, &GoodsBrowser::btnDelClick);
}

// Follows the current row of the goods grid in front and queries the kind's detail by that row's
// g_sn. Does nothing for kinds without a detail grid.
void GoodsBrowser::showDetail()
{
    if (!cxGridDetail)
        return;
    DataGrid *g = goodsGrid();
    const int row = g->currentRow();
    // Without a current row the detail is emptied, or it would go on showing the goods looked at
    // before.
    if (row < 0 || g->isEmpty()) {
        cxGridDetail->clearData();
        return;
    }
    setGridSql(cxGridDetail, m_picker.kind().browser.detailSql(g->text(row, QStringLiteral("g_sn"))));
}

void GoodsBrowser::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    fitPickedPane();
}

// Divides the window between goods and picks. The pane starts from a share of the window: 457 up
// to a width of 1300, beyond that half the width less 100, so 600 at 1400. It then widens for its
// columns and finally gives back what the goods list needs more.
void GoodsBrowser::fitPickedPane()
{
    // The picks keep their width on ordinary screens and take a share of
    // wide ones; wider when their columns need it, so that the amounts
    // stand whole inside the pane rather than behind a scroll bar.
    const int share = width() <= 1300 ? kPickedPaneWidth : width() / 2 - 100;
    int pane = share;
    // Before the grid is shown its viewport has no real width to measure, so the plain share
    // stands until a later call.
    if (cxGrid1View->isVisible() && cxGrid1View->view()->viewport()->width() > 0) {
        const int need = paneWidthFor(m_pickedGroup, cxGrid1View,
                                      columnsWidth(cxGrid1View, m_picker.kind().pickedColumns));
        // The goods list keeps the larger part of the window, and the
        // browser still goes down to a screen 1024 pixels wide.
        constexpr int narrowScreen = 1024;
        // The picks may take at most half the window, and no more than a 1024-pixel window leaves
        // beside the goods pane at its minimum. The max with share in the clamp keeps the bounds
        // in order when this room is the smaller one.
        int room = width() / 2;
        if (QWidget *goods = layout()->itemAt(0)->widget()) {
            const QMargins m = layout()->contentsMargins();
            room = std::min(room, narrowScreen - goods->minimumSizeHint().width() - m.left() - m.right()
                                      - layout()->spacing());
        }
        pane = std::clamp(need, share, std::max(share, room));
        // The goods list keeps the room its own columns need: the picks
        // give back what they hold beyond their design and their columns.
        const QMargins m = layout()->contentsMargins();
        // Worked through at width 1400 with need 500: share and pane are 600 and least is 500. If
        // the goods leave 520, the pane becomes 520; if they leave only 450, it stops at 500,
        // since the picks' own columns come before the goods'.
        const int goodsRoom = width() - m.left() - m.right() - layout()->spacing() - goodsPaneNeed();
        const int least = std::min(pane, std::max(kPickedPaneWidth, need));
        pane = std::max(least, std::min(pane, goodsRoom));
    }
    // Setting a width starts a new layout pass, so an unchanged width is left alone.
    if (m_pickedGroup->minimumWidth() != pane)
        m_pickedGroup->setFixedWidth(pane);
}

// Adds up the visible columns of the flat list. A Remark column counts with its minimum width
// only, as it can give way; the others count in full. The pane's own minimum is the floor, so a
// list with few columns does not squeeze the search row.
int GoodsBrowser::goodsPaneNeed() const
{
    // The flat list of the first page is the one the browser opens on.
    int columns = 0;
    for (const GridColumn *c : cxGridView->visibleColumns())
        columns += c->content() == GridColumn::Content::Remark ? c->minimumWidth()
                                                               : std::max(c->width(), c->minimumWidth());
    return std::max(m_goodsGroup->minimumSizeHint().width(), paneWidthFor(m_goodsGroup, cxGridView, columns));
}

// Measures the texts of up to 100 rows in each visible text column. A text 250 pixels wide asks
// for 262, one of 400 is held at 320. Hidden columns are passed over, so column visibility has to
// be settled before the call.
void GoodsBrowser::fitTextColumns(DataGrid *grid)
{
    constexpr int cellPadding = 12;  // as the grid leaves its key texts
    constexpr int widest = 320;      // a longer name is cut rather than the window widened further
    constexpr int firstPage = 100;
    const QAbstractItemModel *model = grid->view()->model();
    const QFontMetrics fm = grid->view()->fontMetrics();
    const int rows = std::min(model->rowCount(), firstPage);
    for (const ColumnDef &d : m_picker.kind().goodsColumns) {
        GridColumn *c = grid->column(d.field);
        if (!c || !c->isVisible() || c->content() != GridColumn::Content::Text)
            continue;
        // Starts from the designed width and not the present one, so a column widened for long
        // names narrows again when the next list has short ones. A design wider than the bound of
        // 320 is kept.
        int w = d.width;
        for (int r = 0; r < rows; ++r) {
            const QString text = model->data(model->index(r, c->index()), Qt::DisplayRole).toString();
            if (!text.isEmpty())
                w = std::max(w, std::min(widest, fm.horizontalAdvance(text) + cellPadding));
        }
        // Compared with the minimum taken into account, so that a column already standing at its
        // minimum is not set again on every load.
        if (c->width() != std::max(w, c->minimumWidth()))
            c->setWidth(w);
    }
}

// Widens the window when both lists need more than it has, and never narrows it. A window 1100
// wide with a need of 1500 grows to 1350. Calls fitPickedPane at the end in either case, because
// the columns may have changed while the window did not.
void GoodsBrowser::fitWindow()
{
    int picks = kPickedPaneWidth;
    if (cxGrid1View->isVisible() && cxGrid1View->view()->viewport()->width() > 0)
        picks = std::max(picks, paneWidthFor(m_pickedGroup, cxGrid1View,
                                             columnsWidth(cxGrid1View, m_picker.kind().pickedColumns)));
    const QMargins m = layout()->contentsMargins();
    const int need = m.left() + m.right() + layout()->spacing() + goodsPaneNeed() + picks;
    if (need > width()) {
        // It grows about its centre, as it was placed over its opener, and
        // not past the left edge of the screen.
        const int grown = std::min(need, std::max(width(), kLargestWidth));
        // Worked out before resize, while width() is still the old one. Growing from 1100 to 1350
        // moves the left edge by 125; a window at x 100 would land at -25 and is held at the
        // screen's left edge instead.
        int left = x() - (grown - width()) / 2;
        if (const QScreen *s = screen())
            left = std::max(left, s->availableGeometry().left());
        resize(grown, height());
        if (isVisible())
            move(left, y());
    }
    fitPickedPane();
}

// Enter in the search box. With cs_hcj on the filter has not followed the typing, so it is applied
// first; otherwise takeSearchResult would work on the rows of the previous search.
void GoodsBrowser::searchEntered()
{
    if (ctx().isOn(QStringLiteral("cs_hcj")))
        hcjSx();
    takeSearchResult(goodsGrid(), [this] { btnSeleClick(); });
}

DataGrid *GoodsBrowser::goodsGrid() const { return cxPage->currentIndex() == 1 ? cxGridGoods2View : cxGridView; }

void GoodsBrowser::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window
    // returns. Resetting on those would throw away the picks made so far.
    if (!event->spontaneous())
        formActivate();
}

// Takes Enter before QDialog sees it, since QDialog would press its default button. Other keys go
// on to the base class, so Esc ends in reject and its question about unsaved picks.
void GoodsBrowser::keyPressEvent(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && (focusWidget() == cxGridView->view() || focusWidget() == cxGridGoods2View->view())) {
        btnSeleClick();
        return;
    }
    // Enter on a button the keys were tabbed to presses it ("加入所选商品").
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (auto *b = qobject_cast<QPushButton *>(focusWidget()); b && b->isEnabled()) {
            b->click();
            return;
        }
    }
    QDialog::keyPressEvent(event);
}

// Brings the dialog back to its starting state for a new showing. The order matters: begin comes
// before the lists are loaded, because a goods list that hides taken goods reads the picks, and
// the widths are fitted last, once rows and column rules are in place.
void GoodsBrowser::formActivate()
{
    const LoginContext &c = ctx();
    tkey->clear();
    tkey->setFocus();
    cxGridView->clearFilter();
    cxGridGoods2View->clearFilter();
    Label5->setText(c.isOn(QStringLiteral("cs_hcj")) ? QStringLiteral("输入商品编号或名称,回车查询：")
                                                      : QStringLiteral("输入商品编号或名称查询商品："));
    chkGhs->setChecked(false);
    const BrowserDef &opts = m_picker.kind().browser;
    chkCk->setVisible(!opts.warehouseOnlyCaption.isEmpty()
                      && (opts.warehouseOnlyParam.isEmpty() || c.isOn(opts.warehouseOnlyParam)));
    // The fresh tree gets a leaf class selected, so the class page has a list to show as soon as
    // it is opened. Without a current class loadGoods would leave that page empty.
    DBTreeView->reload();
    // The first class without children.
    QTreeWidgetItemIterator it(DBTreeView);
    while (*it) {
        if ((*it)->childCount() == 0 && GoodsClassTree::keyOf(*it) > 0) {
            DBTreeView->setCurrentItem(*it);
            break;
        }
        ++it;
    }
    cxPage->setCurrentIndex(0);
    m_picker.begin();
    loadGoods();
    reloadPicked();
    // The price right is asked anew at each showing and applied to all three grids, so goods and
    // picks agree on whether prices are seen.
    const bool prices = pricesVisible(m_picker.kind().priceRight);
    for (DataGrid *g : {cxGridView, cxGridGoods2View})
        applyColumnRules(g, m_picker.kind().goodsColumns, prices);
    applyColumnRules(cxGrid1View, m_picker.kind().pickedColumns, prices);
    setSlEditFormat(tsl);
    tsl->setValue(1);
    // Comes after the column rules, since fitTextColumns skips hidden columns and fitWindow adds
    // up the visible ones only.
    fitTextColumns(cxGridView);
    fitWindow();
}

// Fills only the goods grid in front; the other is loaded when its page is opened. The class page
// lists nothing until a class is chosen. An empty class code must not go further, as the query
// would take it to mean all goods.
void GoodsBrowser::loadGoods()
{
    DataGrid *g = goodsGrid();
    QString classCode;
    if (g == cxGridGoods2View) {
        classCode = DBTreeView->currentClass().value(QStringLiteral("gc_sn")).toString();
        if (classCode.isEmpty()) {
            g->clearData();
            return;
        }
    }
    m_picker.setWarehouseOnly(chkCk->isChecked());
    setGridSql(g, m_picker.goodsSql(chkGhs->isChecked(), classCode));
    fitTextColumns(g);
    // The new rows get the text in the search box as their filter, even with cs_hcj on and Enter
    // not yet pressed.
    hcjSx();
    showDetail();
}

// Runs the query of loadGoods again with its last order clause replaced. The plain list sorted by
// kc_sl ends in "order by g_kc"; the list by class, sorted downwards, in "order by a.g_kc desc".
// An empty field leaves the query's own order.
void GoodsBrowser::sortGoods(DataGrid *grid, const QString &field, Qt::SortOrder order)
{
    SqlText s = m_picker.goodsSql(chkGhs->isChecked(),
                                  grid == cxGridGoods2View
                                      ? DBTreeView->currentClass().value(QStringLiteral("gc_sn")).toString()
                                      : QString());
    if (!field.isEmpty()) {
        // The list is ordered by the database: stock is the goods' total.
        const bool prefixed = s.sql.contains(QStringLiteral(" a,")) || s.sql.contains(QStringLiteral("a.*"));
        // Lists in context carry the stock of the document's warehouse as kc_sl.
        const bool stockInContext = m_picker.kind().goodsListInContext && field == QLatin1String("kc_sl");
        QString term = field == QLatin1String("kc_sl") && !stockInContext ? QStringLiteral("g_kc") : field;
        // A query that joins several tables under aliases needs the prefix, or a column such as
        // gc_sn, which both tables have, would be ambiguous. The kc_sl of a list in context is
        // used by its bare name.
        if (prefixed && !stockInContext)
            term = QStringLiteral("a.") + term;
        if (order == Qt::DescendingOrder)
            term += QStringLiteral(" desc");
        // Cuts at the last "order" so that an earlier one stays untouched, and leaves a query
        // without any as it is. In allGoodsSql the placeholders all stand before this point, so
        // the binds still match.
        const int cut = s.sql.lastIndexOf(QStringLiteral("order"));
        if (cut > 0)
            s.sql = s.sql.left(cut) + QStringLiteral("order by ") + term;
    }
    setGridSql(grid, s);
}

// Narrows the rows of the goods grid in front without a new query. A search of blanks only counts
// as empty and shows the whole list again.
void GoodsBrowser::hcjSx()
{
    const QString key = tkey->text().trimmed().toUpper();
    DataGrid *g = goodsGrid();
    if (key.isEmpty())
        g->clearFilter();
    else
        g->setFilter(GridFilter::containsAny(kSearchFields, key));
}

// To be called after every change to the picks. Besides the picks it refreshes the goods list
// where taken goods are hidden, so a deleted pick turns up there again. loadGoods does not call
// back here, so the two cannot loop.
void GoodsBrowser::reloadPicked()
{
    setGridSql(cxGrid1View, m_picker.pickedSql());
    fitPickedPane();
    // Lists without the taken goods follow the picks.
    if (m_picker.kind().browser.hideTakenGoods)
        loadGoods();
}

// Opens the line dialog for one goods. The target goes over in a LineTarget, the mode and goods
// code through the shared login context. A rowId of 0 stands for a new pick; otherwise it is the
// id of the pick to change. Without a line dialog nothing happens.
void GoodsBrowser::runLine(const QString &mode, const QString &goods, qint64 rowId)
{
    if (!m_lineDialog)
        return;
    LineTarget t;
    t.rowId = rowId;
    t.partner = m_picker.target().partner;
    t.warehouse = m_picker.target().warehouse;
    t.headerId = m_picker.target().headerId;
    t.documentDate = m_picker.target().documentDate;
    t.warehouseIn = m_picker.target().warehouseIn;
    m_lineDialog->setTarget(t);
    ctx().gSeleMode = mode;
    ctx().gSeleKey = goods;
    masterdata::runDialog(m_lineDialog);
    // The context is shared by the whole program, so the values are cleared once the dialog closes
    // and cannot be taken for those of a later one.
    ctx().gSeleMode.clear();
    ctx().gSeleKey.clear();
    reloadPicked();
}

// Takes two ways. Two or more selected rows are added at once with the default quantity, without a
// line dialog; otherwise the current row goes through the line dialog, where its values can be
// set.
void GoodsBrowser::btnSeleClick()
{
    DataGrid *g = goodsGrid();
    m_picker.resetDuplicateAnswer();
    ctx().gSubTag.clear();
    if (g->selectedCount() >= 2) {
        // Read in one pass of the grid's select: after a select-all the rows
        // not yet fetched are not pulled into the grid. A 取消 adds nothing.
        QStringList goods;
        try {
            g->forEachSelectedRow(
                {QStringLiteral("g_sn")},
                [&goods](int, const QVariantList &values) { goods << values.at(0).toString(); },
                kReadingSelectedRowsText);
        } catch (const OperationCancelled &) {
            prompt().information(kOperationCancelledText);
            return;
        }
        // Only -1, the refused quantity, skips the refresh. A result of 0, with every goods left
        // out, still reloads.
        if (m_picker.addDirect(goods, tsl->value()) >= 0)
            reloadPicked();
        return;
    }
    const int row = g->currentRow();
    if (row < 0)
        return;
    const QString gSn = g->text(row, QStringLiteral("g_sn"));
    // The refusal is tested before the question further down: a kind that forbids duplicates never
    // offers to add one again.
    if (!m_picker.kind().browser.duplicateRefusal.isEmpty() && m_picker.isAlreadyPicked(gSn)) {
        prompt().information(m_picker.kind().browser.duplicateRefusal, kTitleSystem, PromptIcon::Information);
        return;
    }
    const BrowserDef &opts = m_picker.kind().browser;
    if (opts.filterSinglePick && m_picker.kind().pickFilter) {
        QString answer;
        if (!m_picker.kind().pickFilter(rowMap(g, row), m_picker.target().warehouse, answer))
            return;
    }
    // The stock of the row travels to the line dialog.
    ctx().gSeleValue = g->text(row, QStringLiteral("kc_sl"));
    if (m_picker.kind().browser.askDuplicate && m_picker.isAlreadyPicked(gSn)
        && !prompt().question(QStringLiteral("该商品已添加，需要重复添加吗？"), kTitleQuestion, PromptIcon::Information))
        return;
    runLine(m_picker.kind().mode(QStringLiteral("add")), gSn, 0);
    ctx().gSubTag.clear();
    backToSearch(tkey);
}

// With cs_tmzdsc on, a double click adds the row with the default quantity and opens no line
// dialog. Otherwise it does the same as the button, including the way for several selected rows.
void GoodsBrowser::goodsDoubleClicked()
{
    if (!ctx().isOn(QStringLiteral("cs_tmzdsc"))) {
        btnSeleClick();
        return;
    }
    DataGrid *g = goodsGrid();
    const int row = g->currentRow();
    if (row < 0)
        return;
    if (m_picker.addDirect({g->text(row, QStringLiteral("g_sn"))}, tsl->value()) >= 0)
        reloadPicked();
}

// Lets the opener's editor create goods and goes straight on to a pick for the returned code. An
// empty code skips the pick, but tree and list are reloaded all the same and the flat list comes
// to the front.
void GoodsBrowser::btnAddClick()
{
    if (!m_newGoods)
        return;
    const QString code = m_newGoods();
    if (!code.isEmpty())
        runLine(m_picker.kind().mode(QStringLiteral("add")), code, 0);
    DBTreeView->reload();
    cxPage->setCurrentIndex(0);
    loadGoods();
}

void GoodsBrowser::btnModiClick()
{
    const int row = cxGrid1View->currentRow();
    if (cxGrid1View->isEmpty() || row < 0)
        return;
    // The pick's own id goes along, because the same goods may stand among the picks more than
    // once and g_sn alone would not tell them apart.
    runLine(m_picker.kind().mode(QStringLiteral("modi")), cxGrid1View->text(row, QStringLiteral("g_sn")),
            cxGrid1View->value(row, QStringLiteral("id")).toLongLong());
    backToSearch(tkey);
}

void GoodsBrowser::btnDelClick()
{
    const int row = cxGrid1View->currentRow();
    if (cxGrid1View->isEmpty() || row < 0)
        return;
    if (!prompt().question(QStringLiteral("您确定要删除当前选中的商品吗！"), kTitleQuestion, PromptIcon::Information))
        return;
    m_picker.deletePick(cxGrid1View->value(row, QStringLiteral("id")).toLongLong());
    reloadPicked();
}

void GoodsBrowser::btnDelAllClick()
{
    if (cxGrid1View->isEmpty())
        return;
    if (!prompt().question(QStringLiteral("您确定要删除当前全部商品吗！"), kTitleQuestion, PromptIcon::Information))
        return;
    m_picker.deleteAllPicks();
    reloadPicked();
}

// Writes the picks into the document and closes. When commit refuses, it has already told the
// operator why, and the dialog stays open with the picks untouched.
void GoodsBrowser::btnOKClick()
{
    if (!m_picker.commit())
        return;
    reloadPicked();
    m_committing = true;
    accept();
    m_committing = false;
}

// Reached by the cancel button, Esc and the window's close button alike. Without picks it closes
// at once.
void GoodsBrowser::reject()
{
    if (m_picker.pickedCount() > 0) {
        switch (prompt().questionYesNoCancel(m_picker.kind().browser.unsavedPicksQuestion, kTitleQuestion,
                                             PromptIcon::Information)) {
        // Leaves closing to btnOKClick, which accepts the dialog. If the commit is refused, the
        // browser stays open instead of losing the picks.
        case PromptAnswer::Yes:
            btnOKClick();
            return;
        case PromptAnswer::No:
            m_picker.discard();
            break;
        default:
            return;
        }
    }
    QDialog::reject();
}

} // namespace jxc::docframe
