/*
 * Records the opening stock of a warehouse: one window shows the warehouse's stock beside the
 * goods that can be entered, and two dialogs enter a single item or a whole batch. The window
 * builds its queries from the chosen warehouse, class and sort order, and reruns them after a
 * dialog or removal has changed the data. Checks and writes go through the qcjz functions, whose
 * refusals are shown to the user. Both dialogs are created on first use and then reused, so the
 * window must fill them before each run. While m_activating is set, selection signals start no
 * queries.
 */
#include "stock/qcjz.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/db/db.h"
#include "docframe/docgrid.h"
#include "masterdata/listwindow.h"
#include "masterdata/mdcommon.h"
#include "stock/qcjzlogic.h"
#include "ui/classtree.h"
#include "ui/codecombo.h"
#include "ui/currencyedit.h"
#include "ui/datagrid.h"
#include "ui/formatsetters.h"
#include "ui/keywordedit.h"
#include "ui/windowopener.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>
#include <algorithm>

namespace jxc::stock {

namespace {

QLabel *valueLabel(const QString &name, QWidget *parent)
{
    auto *l = new QLabel(parent);
    l->setObjectName(name);
    l->setMinimumWidth(180);
    return l;
}

// The key a list is filtered by: goods name, search code, code, barcode or specification.
GridFilter goodsKeyFilter(const QString &key)
{
    // The key is normalised before use, so " ab1 " is looked up as "AB1". A key of blanks alone
    // ends up empty and gives a filter without conditions.
    const QString k = key.trimmed().toUpper();
    if (k.isEmpty())
        return GridFilter();
    return GridFilter::containsAny({QStringLiteral("g_name"), QStringLiteral("g_jm"), QStringLiteral("g_sn"),
                                    QStringLiteral("g_sptm"), QStringLiteral("gg_name")},
                                   k);
}

// Turns a clicked column into an ORDER BY term for the list queries: "g_name" descending gives
// "a.g_name desc", ascending gives "a.g_name". An empty field gives an empty term. The prefix
// means that the queries receiving the term must use the alias a for the table that holds the
// column.
QString orderOf(const QString &field, Qt::SortOrder order)
{
    if (field.isEmpty())
        return QString();
    return QStringLiteral("a.") + field + (order == Qt::DescendingOrder ? QStringLiteral(" desc") : QString());
}

void addGoodsColumns(DataGrid *g, bool withStock)
{
    g->addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 90)->setFooterText(QStringLiteral("商品合计："));
    g->addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 170)->setFooterCount();
    g->addColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), 50);
    g->addColumn(QStringLiteral("gg_name"), QStringLiteral("规格"), 90);
    // These columns are never shown but are read by name elsewhere: gsn by the colour rule below,
    // g_jj by btnAddClick as the proposed cost, g_jm and g_sptm by goodsKeyFilter. Dropping one
    // from the list affects those places, not the display.
    for (const char *hidden : {"id", "g_jm", "g_jj", "gc_sn", "gsn", "g_sptm", "color_name"})
        g->addColumn(QString::fromLatin1(hidden), QString::fromLatin1(hidden))->setVisible(false);
    if (withStock)
        g->addColumn(QStringLiteral("g_kc"), QStringLiteral("g_kc"))->setVisible(false);
    // The grid leaves sorting to its owner: TF_Qcjz answers sortRequested by running the query
    // again with the new order.
    g->setSortMode(DataGrid::SortMode::ByQuery);
    g->setColumnAutoWidth(true);
    // Goods that already have a stock row in the warehouse are written in red.
    g->setTextColorRule([g](int row, const QString &) {
        return g->text(row, QStringLiteral("gsn")).isEmpty() ? QColor() : QColor(Qt::red);
    });
}

} // namespace

// --- the entry dialog ----------------------------------------------------------------------

TF_Qcjz_Add::TF_Qcjz_Add(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_Qcjz_Add"));
    setWindowTitle(QStringLiteral("库存商品期初建帐"));
    auto *box = new QGroupBox(QStringLiteral("商品情况"), this);
    auto *form = new QGridLayout(box);
    gsn = valueLabel(QStringLiteral("gsn"), box);
    gname = valueLabel(QStringLiteral("gname"), box);
    dwname = valueLabel(QStringLiteral("dwname"), box);
    ckname = valueLabel(QStringLiteral("ckname"), box);
    const QString reference = QStringLiteral("商品编号：");
    form->addWidget(new QLabel(QStringLiteral("商品编号："), box), 0, 0, Qt::AlignRight);
    form->addWidget(gsn, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("商品名称："), box), 1, 0, Qt::AlignRight);
    form->addWidget(gname, 1, 1);
    form->addWidget(new masterdata::FormCaption(QStringLiteral("单        位："), reference, box), 2, 0, Qt::AlignRight);
    form->addWidget(dwname, 2, 1);
    form->addWidget(new QLabel(QStringLiteral("存入仓库："), box), 3, 0, Qt::AlignRight);
    form->addWidget(ckname, 3, 1);

    auto *edits = new QGridLayout;
    tsl = new CurrencyEdit(this);
    tsl->setObjectName(QStringLiteral("tsl"));
    tcbj = new CurrencyEdit(this);
    tcbj->setObjectName(QStringLiteral("tcbj"));
    edits->addWidget(new QLabel(QStringLiteral("期初数量："), this), 0, 0, Qt::AlignRight);
    edits->addWidget(tsl, 0, 1);
    edits->addWidget(new QLabel(QStringLiteral("成本价："), this), 1, 0, Qt::AlignRight);
    edits->addWidget(tcbj, 1, 1);
    edits->addWidget(new QLabel(QStringLiteral("(元)"), this), 1, 2);
    auto *note = new QLabel(QStringLiteral("说明：成本价格在计算毛利时会用到，建议您正确填写！"), this);
    note->setWordWrap(true);

    btnOK = masterdata::formButton(this, "btnOK", QStringLiteral("确定(F5)"));
    btnCancel = masterdata::formButton(this, "btnCancel", QStringLiteral("取消(Esc)"));
    // The button and F5 both end in saveValue, so the two ways of confirming cannot drift apart.
    connect(btnOK, &QPushButton::clicked, this, &TF_Qcjz_Add::saveValue);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = dialogButtonRow({btnOK, btnCancel});

    auto *main = new QVBoxLayout(this);
    main->addWidget(box);
    main->addLayout(edits);
    main->addWidget(note);
    main->addLayout(buttons);
    masterdata::enterMovesFocus(this);
}

// Fills the fields for one item and does not open the window; masterdata::runDialog does that
// afterwards. The name hides QWidget::show(), so a call without arguments does not compile on this
// type. The caller must also set btnFlag, goods and warehouse, because saveValue writes by those
// and not by the label texts.
void TF_Qcjz_Add::show(const QString &number, const QString &name, const QString &unit, const QString &warehouseName,
                       double quantity, double cost)
{
    setSlEditFormat(tsl);
    setJeEditFormat(tcbj);
    gsn->setText(number);
    gname->setText(name);
    dwname->setText(unit);
    ckname->setText(warehouseName);
    tsl->setValue(quantity);
    tcbj->setValue(cost);
    tsl->setFocus();
    tsl->selectAll();
    // The dialog object is reused, so a stale mark left by an earlier run has to go, or
    // btnModiClick would reload after a plain cancel.
    m_listStale = false;
}

// Saves through qcjzAdd when btnFlag is "1" and through qcjzChange for any other value. The dialog
// closes as accepted only when the write was done, which is the caller's sign to reload its lists.
void TF_Qcjz_Add::saveValue()
{
    const QcjzResult r = btnFlag == QLatin1String("1") ? qcjzAdd(goods, warehouse, tsl->value(), tcbj->value())
                                                       : qcjzChange(goods, warehouse, tsl->value(), tcbj->value());
    if (!r.done) {
        prompt().information(r.refusal, kTitleSystem, PromptIcon::Information);
        // An ordinary refusal leaves the dialog open so the figures can be corrected. A stale one
        // means that the list behind the dialog is out of date, so correcting the entry would not
        // help: the dialog closes as rejected, and the mark lets btnModiClick tell this from a
        // cancel.
        if (r.stale) {
            m_listStale = true;
            reject();
        }
        return;
    }
    accept();
}

void TF_Qcjz_Add::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F5) {
        saveValue();
        // F5 stops here; other keys go on to QDialog, which closes the dialog on Esc.
        return;
    }
    QDialog::keyPressEvent(event);
}

// --- the batch dialog ----------------------------------------------------------------------

TF_Qcjz_Pl::TF_Qcjz_Pl(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_Qcjz_Pl"));
    setWindowTitle(QStringLiteral("批量建账"));
    lbName = valueLabel(QStringLiteral("lbName"), this);
    ckname = valueLabel(QStringLiteral("ckname"), this);
    comFw = new QComboBox(this);
    comFw->setObjectName(QStringLiteral("comFw"));
    comFw->addItems({QStringLiteral("当前类别"), QStringLiteral("全部商品")});
    tsl = new CurrencyEdit(this);
    tsl->setObjectName(QStringLiteral("tsl"));
    auto *form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("当前类别："), this), 0, 0, Qt::AlignRight);
    form->addWidget(lbName, 0, 1, 1, 2);
    form->addWidget(new QLabel(QStringLiteral("存入仓库："), this), 1, 0, Qt::AlignRight);
    form->addWidget(ckname, 1, 1, 1, 2);
    form->addWidget(new QLabel(QStringLiteral("建账范围："), this), 2, 0, Qt::AlignRight);
    form->addWidget(comFw, 2, 1, 1, 2);
    form->addWidget(new QLabel(QStringLiteral("期初数量："), this), 3, 0, Qt::AlignRight);
    form->addWidget(tsl, 3, 1);
    form->addWidget(new QLabel(QStringLiteral("成本价=预设进价"), this), 3, 2);
    auto *note1 = new QLabel(QStringLiteral("说明：成本价格在计算毛利时会用到，建议您正确填写！"), this);
    auto *note2 = new QLabel(QStringLiteral("批量建账时间较长，请耐心等待！"), this);
    btnOK = masterdata::formButton(this, "btnOK", QStringLiteral("确定(F5)"));
    btnCancel = masterdata::formButton(this, "btnCancel", QStringLiteral("取消(Esc)"));
    connect(btnOK, &QPushButton::clicked, this, &TF_Qcjz_Pl::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = dialogButtonRow({btnOK, btnCancel});
    auto *main = new QVBoxLayout(this);
    main->addLayout(form);
    main->addWidget(note1);
    main->addWidget(note2);
    main->addLayout(buttons);
}

// Derives the batch's class from a single goods code, the row selected in the window. The join
// returns a row only if the goods exist and their class exists too; otherwise code and name both
// stay empty, and btnOKClick relies on that. Must run before each showing, since it also resets
// scope, quantity and count.
void TF_Qcjz_Pl::prepare(const QString &goods, const QString &warehouse, const QString &warehouseName)
{
    const QList<QVariantMap> rows = db::selectRows(
        QStringLiteral("select a.gc_sn,b.gc_name from jxc_goods a,jxc_goodsclass b where a.gc_sn=b.gc_sn and a.g_sn=?"),
        {goods});
    m_classCode = rows.isEmpty() ? QString() : rows.first().value(QStringLiteral("gc_sn")).toString();
    lbName->setText(rows.isEmpty() ? QString() : rows.first().value(QStringLiteral("gc_name")).toString());
    m_warehouse = warehouse;
    ckname->setText(warehouseName);
    comFw->setCurrentIndex(0);
    setSlEditFormat(tsl);
    tsl->setValue(1);
    // A cancelled dialog never reaches btnOKClick, so without this reset the caller would see the
    // count of the previous batch and reload for nothing.
    m_entered = 0;
}

// Runs the batch for the chosen scope and keeps the number of entered goods for the caller. With
// class "0102", scope 0 passes "0102" to qcjzBatch, while scope 1 passes an empty code, which
// stands for all goods.
void TF_Qcjz_Pl::btnOKClick()
{
    // "当前类别" without a class of its own takes nothing rather than everything.
    if (comFw->currentIndex() == 0 && m_classCode.isEmpty()) {
        // Closes as accepted with m_entered still 0 from prepare, so the caller has to judge by
        // the count and not by the dialog result.
        accept();
        return;
    }
    m_entered = qcjzBatch(m_warehouse, comFw->currentIndex() == 0 ? m_classCode : QString(), tsl->value());
    accept();
}

void TF_Qcjz_Pl::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F5) {
        btnOKClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

namespace {

// The stock grid's columns with their designed widths.
const docframe::ColumnDefs &stockColumns()
{
    using docframe::column;
    // Built once and shared by two users: the window's constructor creates the grid columns from
    // it, and fitStockBox measures the needed width against the same definitions. Changing a width
    // here therefore also changes how wide the stock box may grow.
    static const docframe::ColumnDefs c = {
        column("g_sn", "商品编号", 90),  column("g_name", "商品名称", 120), column("gc_name", "类别", 60),
        column("dw_name", "单位", 40),   column("gg_name", "规格型号", 60), column("kc_sl", "库存数量", 70),
        column("kc_cbj", "成本价", 75),
    };
    return c;
}

} // namespace

// --- the window --------------------------------------------------------------------------------

TF_Qcjz::TF_Qcjz(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_Qcjz"));
    setWindowTitle(QStringLiteral("库存商品期初建帐"));
    resize(1200, 680);

    // Left: the warehouse's stock.
    auto *stockBox = new QGroupBox(QStringLiteral("库存商品"), this);
    // Kept as a member because fitStockBox sets this box's width at run time.
    RzGroupBox_Kcsp = stockBox;
    stockBox->setObjectName(QStringLiteral("RzGroupBox_Kcsp"));
    comCkxx = new CodeComboBox(stockBox);
    comCkxx->setObjectName(QStringLiteral("comCkxx"));
    comCkxx->setMinimumWidth(140);
    tkey2 = new KeywordEdit(stockBox);
    tkey2->setObjectName(QStringLiteral("tkey2"));
    btnSearch = masterdata::formButton(stockBox, "btnSearch", QStringLiteral("商品查询(F4)"));
    btnModi = masterdata::formButton(stockBox, "btnModi", QStringLiteral("修改数量或成本价(F3)"));
    btnExit = masterdata::formButton(stockBox, "btnExit", QStringLiteral("退出(Esc)"));
    cxGridView = new DataGrid(stockBox);
    cxGridView->setObjectName(QStringLiteral("cxGridView"));
    cxGridView->setToolTip(QStringLiteral("文字为绿色的商品，表示已经发生过业务。"));
    for (const docframe::ColumnDef &c : stockColumns())
        cxGridView->addColumn(c.field, c.caption, c.width);
    cxGridView->column(QStringLiteral("g_sn"))->setFooterText(QStringLiteral("合计："));
    cxGridView->column(QStringLiteral("g_name"))->setFooterCount();
    // Hidden columns that the window's logic reads: ggsn decides the green colour and blocks
    // changes in btnModiClick, gc_sn feeds btnRDispClick, and g_jm and g_sptm are searched by
    // goodsKeyFilter.
    for (const char *hidden : {"id", "gc_sn", "color_name", "g_jm", "ggsn", "g_sptm"})
        cxGridView->addColumn(QString::fromLatin1(hidden), QString::fromLatin1(hidden))->setVisible(false);
    cxGridView->setSortMode(DataGrid::SortMode::ByQuery);
    cxGridView->setColumnAutoWidth(true);
    // Dragging a column changes the width the grid needs, so the box is fitted again.
    docframe::whenColumnsResized(cxGridView, this, [this] { fitStockBox(); });
    cxGridView->setTextColorRule([this](int row, const QString &) {
        return cxGridView->text(row, QStringLiteral("ggsn")).isEmpty() ? QColor() : QColor(Qt::darkGreen);
    });
    cxGridView->setContextMenuHook([this](QMenu *menu, int) {
        // The hook fills the menu it is handed, so the actions belong to that menu. The connection
        // has no receiver object and ends when its action is destroyed, which is why nothing has
        // to be disconnected here.
        auto add = [menu](const QString &name, const QString &text, auto slot) {
            QAction *a = menu->addAction(text);
            a->setObjectName(name);
            QObject::connect(a, &QAction::triggered, slot);
        };
        add(QStringLiteral("btnRModi"), QStringLiteral("修改数量或成本价(&W)"), [this] { btnModiClick(); });
        add(QStringLiteral("btnRDisp"), QStringLiteral("显示该类别商品(&X)"), [this] { btnRDispClick(); });
        add(QStringLiteral("btnDele"), QStringLiteral("删除该商品(&Y)"), [this] { btnDeleClick(); });
        add(QStringLiteral("btnRAll"), QStringLiteral("显示所有商品(&Z)"), [this] { btnRAllClick(); });
    });
    auto *stockTop = new QHBoxLayout;
    stockTop->addWidget(new QLabel(QStringLiteral("选择仓库："), stockBox));
    stockTop->addWidget(comCkxx);
    stockTop->addWidget(new QLabel(QStringLiteral("商品相关信息："), stockBox));
    stockTop->addWidget(tkey2, 1);
    stockTop->addWidget(btnSearch);
    auto *stockBottom = dialogButtonRow({btnModi, btnExit});
    auto *stockLayout = new QVBoxLayout(stockBox);
    stockLayout->addLayout(stockTop);
    stockLayout->addWidget(cxGridView, 1);
    stockLayout->addLayout(stockBottom);

    // Right: the goods not yet entered.
    auto *goodsBox = new QGroupBox(QStringLiteral("未建账商品信息"), this);
    goodsBox->setObjectName(QStringLiteral("RzGroupBox_Wjzspxx"));
    cxPage = new QTabWidget(goodsBox);
    cxPage->setObjectName(QStringLiteral("cxPage"));
    // Created without a parent because addTab hands the page to the tab widget, which then owns
    // it. The splitter of the second page works the same way.
    cxGridGoods1View = new DataGrid;
    cxGridGoods1View->setObjectName(QStringLiteral("cxGridGoods1View"));
    addGoodsColumns(cxGridGoods1View, false);
    cxPage->addTab(cxGridGoods1View, QStringLiteral("商品信息清单"));
    auto *classPage = new QSplitter;
    classPage->setObjectName(QStringLiteral("cxTab2"));
    DBTreeView = new GoodsClassTree(classPage);
    DBTreeView->setObjectName(QStringLiteral("DBTreeView"));
    DBTreeView->setHighlightCurrent(true);
    cxGridGoods2View = new DataGrid(classPage);
    cxGridGoods2View->setObjectName(QStringLiteral("cxGridGoods2View"));
    addGoodsColumns(cxGridGoods2View, true);
    classPage->setStretchFactor(1, 1);
    classPage->setSizes({150, 350});
    cxPage->addTab(classPage, QStringLiteral("商品分类表"));
    tKey = new KeywordEdit(goodsBox);
    tKey->setObjectName(QStringLiteral("tKey"));
    btnAdd = masterdata::formButton(goodsBox, "btnAdd", QStringLiteral("增加到仓库(F2)"));
    btnPlAdd = masterdata::formButton(goodsBox, "btnPlAdd", QStringLiteral("批量建账"));
    auto *goodsTop = new QHBoxLayout;
    goodsTop->addWidget(new QLabel(QStringLiteral("商品编号或名称："), goodsBox));
    goodsTop->addWidget(tKey, 1);
    auto *goodsBottom = dialogButtonRow({btnAdd, btnPlAdd});
    auto *goodsLayout = new QVBoxLayout(goodsBox);
    goodsLayout->addLayout(goodsTop);
    goodsLayout->addWidget(cxPage, 1);
    goodsLayout->addLayout(goodsBottom);

    auto *main = new QHBoxLayout(this);
    main->addWidget(stockBox);
    // Only the goods box stretches. The stock box has its width fixed by fitStockBox, and the
    // goods box takes whatever remains.
    main->addWidget(goodsBox, 1);

    // Both lists depend on the warehouse, so both are queried again. The guard matters while
    // formActivate fills the combo: each change of index would otherwise run queries before the
    // tab, class and sort order are reset.
    connect(comCkxx, &QComboBox::currentIndexChanged, this, [this] {
        if (m_activating)
            return;
        openGoods();
        openStock();
    });
    // Only the visible tab's grid is queried, so the other one may hold rows from an earlier
    // warehouse or sort order. Reloading on every tab change brings it up to date before it is
    // used.
    connect(cxPage, &QTabWidget::currentChanged, this, [this] {
        if (!m_activating)
            openGoods();
    });
    connect(DBTreeView, &GoodsClassTree::currentClassChanged, this, [this] {
        if (!m_activating)
            openGoods();
    });
    // The goods key filters while typing. The stock key in tkey2 has no such connection and takes
    // effect on the button or F4.
    connect(tKey, &QLineEdit::textChanged, this, [this] { goodsFilter(); });
    connect(btnSearch, &QPushButton::clicked, this, &TF_Qcjz::btnSearchClick);
    connect(btnModi, &QPushButton::clicked, this, &TF_Qcjz::btnModiClick);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnAdd, &QPushButton::clicked, this, &TF_Qcjz::btnAddClick);
    connect(btnPlAdd, &QPushButton::clicked, this, &TF_Qcjz::btnPlAddClick);
    connect(cxGridView, &DataGrid::rowDoubleClicked, this, &TF_Qcjz::btnModiClick);
    connect(cxGridGoods1View, &DataGrid::rowDoubleClicked, this, &TF_Qcjz::btnAddClick);
    connect(cxGridGoods2View, &DataGrid::rowDoubleClicked, this, &TF_Qcjz::btnAddClick);
    connect(cxGridView, &DataGrid::sortRequested, this, [this](const QString &field, Qt::SortOrder order) {
        m_stockOrder = orderOf(field, order);
        openStock();
    });
    // The two goods grids share m_goodsOrder: a sort chosen on one tab also applies to the other
    // when that tab is next opened.
    for (DataGrid *g : {cxGridGoods1View, cxGridGoods2View})
        connect(g, &DataGrid::sortRequested, this, [this](const QString &field, Qt::SortOrder order) {
            m_goodsOrder = orderOf(field, order);
            openGoods();
        });
}

// Runs on every show event and not just the first, so showing the window again returns it to the
// first warehouse, the first tab and the default order.
void TF_Qcjz::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    formActivate();
}

// Resets the window and loads both lists once. Warehouse, tab, class and sort order must be
// settled before openGoods and openStock, since both build their queries from them. The
// m_activating flag holds back the signals those settings raise, so it must be cleared on each way
// out, or later selections would be ignored.
void TF_Qcjz::formActivate()
{
    m_activating = true;
    fillCodeCombo(comCkxx, QStringLiteral("jxc_ckxx"), QStringLiteral("ck_name"), QStringLiteral("ck_sn"),
                  QStringLiteral("id"));
    if (comCkxx->count() == 0) {
        m_activating = false;
        prompt().information(QStringLiteral("没有仓库信息，需要先添加仓库信息！"), kTitleSystem, PromptIcon::Information);
        // Closed first: the warehouse window opens on its own, not above this one.
        QTimer::singleShot(0, this, [this] {
            reject();
            openWindowByName(QStringLiteral("TF_Ckgl"));
        });
        return;
    }
    comCkxx->setCurrentIndex(0);
    DBTreeView->reload();
    cxPage->setCurrentIndex(0);
    m_stockOrder.clear();
    m_goodsOrder.clear();
    // The first class without children is the class tab's start.
    QTreeWidgetItemIterator it(DBTreeView);
    // The iterator goes depth first: with class A holding A1 and A2, followed by B, it stops at
    // A1. An empty tree selects nothing, and openGoods copes with that.
    for (; *it; ++it) {
        if ((*it)->childCount() == 0) {
            DBTreeView->setCurrentItem(*it);
            break;
        }
    }
    openGoods();
    openStock();
    setJeColumnFormat(cxGridView->column(QStringLiteral("kc_cbj")));
    setSlColumnFormat(cxGridView->column(QStringLiteral("kc_sl")));
    // openStock has already fitted the box once; this second pass measures the columns after their
    // number formats are set.
    fitStockBox();
    m_activating = false;
}

QString TF_Qcjz::warehouse() const { return comCkxx->currentCode(); }

DataGrid *TF_Qcjz::activeGoods() const { return cxPage->currentIndex() == 0 ? cxGridGoods1View : cxGridGoods2View; }

// Reloads the stock grid for the current warehouse and sort order, then fits the box, because new
// rows can change the width the columns need.
void TF_Qcjz::openStock()
{
    const SqlText s = qcjzStockSql(warehouse(), m_stockOrder);
    cxGridView->setQuery(s.sql, s.binds);
    fitStockBox();
}

void TF_Qcjz::fitStockBox()
{
    // The stock box keeps 569 pixels up to a window of 1300, then half plus
    // 100; wider when its columns need it (up to two thirds of the window),
    // so that the cost prices stand whole inside it.
    const int share = width() <= 1300 ? 569 : width() / 2 + 100;
    // At window width 1200 the share is 569 and the upper limit 800, so columns needing 700 get
    // 700. At 1500 the share is 850 and the limit 1000. Below 854, two thirds of the window is
    // less than 569; the std::max then lifts the limit to the share, as std::clamp requires a
    // lower bound no greater than the upper. Until the grid is visible and has a width there is
    // nothing to measure, and the plain share stands.
    int box = share;
    if (cxGridView->isVisible() && cxGridView->view()->viewport()->width() > 0)
        box = std::clamp(docframe::paneWidthFor(RzGroupBox_Kcsp, cxGridView,
                                                docframe::columnsWidth(cxGridView, stockColumns())),
                         share, std::max(share, width() * 2 / 3));
    // setFixedWidth sets minimum and maximum alike, so the minimum tells which width was set last.
    // An unchanged result leaves the layout alone, which matters because column and window resizes
    // both call this method.
    if (RzGroupBox_Kcsp->minimumWidth() != box)
        RzGroupBox_Kcsp->setFixedWidth(box);
}

// Queries the goods for the visible tab only: the first tab without a class, the second with the
// class selected in the tree.
void TF_Qcjz::openGoods()
{
    if (cxPage->currentIndex() == 0) {
        const SqlText s = qcjzGoodsSql(warehouse(), QString(), m_goodsOrder);
        cxGridGoods1View->setQuery(s.sql, s.binds);
    } else {
        const QString classCode = DBTreeView->currentClass().value(QStringLiteral("gc_sn")).toString();
        // The first tab passes an empty class code to list goods without regard to class. With no
        // class selected, "-" is passed instead, so that the class tab does not make the same
        // request.
        const SqlText s = qcjzGoodsSql(warehouse(), classCode.isEmpty() ? QStringLiteral("-") : classCode, m_goodsOrder);
        cxGridGoods2View->setQuery(s.sql, s.binds);
    }
    // The two grids have separate filters, so the typed key is applied again to whichever one was
    // just loaded.
    goodsFilter();
}

void TF_Qcjz::goodsFilter() { activeGoods()->setFilter(goodsKeyFilter(tKey->text())); }

void TF_Qcjz::btnSearchClick() { cxGridView->setFilter(goodsKeyFilter(tkey2->text())); }

void TF_Qcjz::btnAddClick()
{
    DataGrid *g = activeGoods();
    const int row = g->currentRow();
    if (g->isEmpty() || row < 0)
        return;
    const QString goods = g->text(row, QStringLiteral("g_sn"));
    // Asks by goods and warehouse at the moment of the click and does not rely on the row's red
    // colour, which is only as recent as the last query.
    if (qcjzHasStock(goods, warehouse())) {
        prompt().information(kQcjzDuplicateText, kTitleSystem, PromptIcon::Information);
        return;
    }
    // Created on first use with the window as parent, which deletes it in the end. btnModiClick
    // uses the same object, so whichever comes first creates it.
    if (!m_add)
        m_add = new TF_Qcjz_Add(this);
    // The quantity keeps the value last entered in the dialog.
    const double quantity = m_add->quantityEdit()->value();
    m_add->btnFlag = QStringLiteral("1");
    m_add->goods = goods;
    m_add->warehouse = warehouse();
    m_add->show(goods, g->text(row, QStringLiteral("g_name")), g->text(row, QStringLiteral("dw_name")),
                comCkxx->currentText(), quantity, g->value(row, QStringLiteral("g_jj")).toDouble());
    if (masterdata::runDialog(m_add) == QDialog::Accepted) {
        openGoods();
        openStock();
    }
}

void TF_Qcjz::btnModiClick()
{
    const int row = cxGridView->currentRow();
    if (cxGridView->isEmpty() || row < 0)
        return;
    // A filled ggsn marks goods that have already had business, the green rows; their opening
    // figures can no longer be changed here.
    if (!cxGridView->text(row, QStringLiteral("ggsn")).isEmpty()) {
        prompt().information(kQcjzBusinessText, kTitleSystem, PromptIcon::Information);
        return;
    }
    if (!m_add)
        m_add = new TF_Qcjz_Add(this);
    const QString goods = cxGridView->text(row, QStringLiteral("g_sn"));
    m_add->btnFlag = QStringLiteral("2");
    m_add->goods = goods;
    m_add->warehouse = warehouse();
    m_add->show(goods, cxGridView->text(row, QStringLiteral("g_name")), cxGridView->text(row, QStringLiteral("dw_name")),
                comCkxx->currentText(), cxGridView->value(row, QStringLiteral("kc_sl")).toDouble(),
                cxGridView->value(row, QStringLiteral("kc_cbj")).toDouble());
    // A stale refusal counts like a success here, since the shown rows are out of date in both
    // cases. The row is found again by goods code because its position may differ after the
    // reload.
    if (masterdata::runDialog(m_add) == QDialog::Accepted || m_add->listStale()) {
        openStock();
        masterdata::selectGridRow(cxGridView, QStringLiteral("g_sn"), goods);
    }
}

// The selected row serves only to name a class for the dialog, so with no current row the first
// one will do. gSeleKey holds the goods code just while the dialog runs and is cleared afterwards,
// so it does not linger in the shared context.
void TF_Qcjz::btnPlAddClick()
{
    DataGrid *g = activeGoods();
    if (g->isEmpty())
        return;
    const int row = g->currentRow() < 0 ? 0 : g->currentRow();
    ctx().gSeleKey = g->text(row, QStringLiteral("g_sn"));
    if (!m_pl)
        m_pl = new TF_Qcjz_Pl(this);
    m_pl->prepare(ctx().gSeleKey, warehouse(), comCkxx->currentText());
    masterdata::runDialog(m_pl);
    ctx().gSeleKey.clear();
    // The dialog result is ignored because an accepted batch may have entered nothing; only a
    // positive count is worth a reload.
    if (m_pl->entered() > 0) {
        openGoods();
        openStock();
    }
}

void TF_Qcjz::btnDeleClick()
{
    const int row = cxGridView->currentRow();
    if (cxGridView->isEmpty() || row < 0)
        return;
    const QString goods = cxGridView->text(row, QStringLiteral("g_sn"));
    // Checked before the question, so the user is not asked to confirm a removal that is then
    // refused.
    if (qcjzHasBusiness(goods, warehouse())) {
        prompt().information(kQcjzBusinessText, kTitleSystem, PromptIcon::Information);
        return;
    }
    if (!prompt().question(qcjzRemoveQuestion(), kTitleQuestion, PromptIcon::Information))
        return;
    const QcjzResult r = qcjzRemove(goods, warehouse());
    if (!r.done)
        prompt().information(r.refusal, kTitleSystem, PromptIcon::Information);
    // Reloads even after a refusal, which may mean that the lists no longer match the data. The
    // goods list is included because its red marking depends on the stock rows.
    openStock();
    openGoods();
}

void TF_Qcjz::btnRDispClick()
{
    const int row = cxGridView->currentRow();
    if (row < 0)
        return;
    // Built from scratch, so a key searched for earlier is not combined with the class; setFilter
    // puts this filter in its place.
    GridFilter f;
    f.contains(QStringLiteral("gc_sn"), cxGridView->text(row, QStringLiteral("gc_sn")));
    cxGridView->setFilter(f);
}

void TF_Qcjz::btnRAllClick()
{
    // Clearing the text does not filter by itself, so the grid's filter is removed separately. The
    // emptied field keeps a later F4 from bringing the old key back.
    tkey2->clear();
    cxGridView->clearFilter();
}

// F2, F3 and F4 call the same slots as the buttons that show these keys and go no further. Other
// keys reach QDialog, where Esc closes the window.
void TF_Qcjz::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_F2:
        btnAddClick();
        return;
    case Qt::Key_F3:
        btnModiClick();
        return;
    case Qt::Key_F4:
        btnSearchClick();
        return;
    default:
        break;
    }
    QDialog::keyPressEvent(event);
}

void TF_Qcjz::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The box's share and upper limit are both computed from the window's width, so each resize
    // has to fit it again.
    fitStockBox();
}

} // namespace jxc::stock
