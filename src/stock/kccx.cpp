/*
 * Shows the stock list of a warehouse on one tab and its stock at a past date on the other, and
 * opens the tools that work on a listed product. A real show runs formActivate, which fills the
 * controls, runs the first query with m_activating set and then applies the user's rights. The
 * current query is kept in m_current, so that printing and the refresh after a price change repeat
 * exactly what is listed. Both tabs take the product class from one shared tree in a floating
 * panel. The small TF_Kccx_Jj dialog changes an average cost and is filled by the main window
 * before it runs.
 */
#include "stock/kccx.h"

#include "core/base/context.h"
#include "core/base/formats.h"
#include "core/db/db.h"
#include "masterdata/listwindow.h"
#include "masterdata/mdcommon.h"
#include "report/printdata.h"
#include "report/reportmodel.h"
#include "stock/kccxlogic.h"
#include "stock/ledgertoolswin.h"
#include "stock/stocklayouts.h"
#include "stock/stockui.h"
#include "ui/classtree.h"
#include "ui/codecombo.h"
#include "ui/currencyedit.h"
#include "ui/datagrid.h"
#include "ui/dateedit.h"
#include "ui/formatsetters.h"
#include "ui/gridexport.h"
#include "ui/gridlayout.h"
#include "ui/keywordedit.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

namespace jxc::stock {

namespace {

QLabel *valueLabel(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

// The footer total is optional because adding up unit prices says nothing; the callers ask for it
// on the value columns. The display format and the footer format are separate settings, so both
// are set.
GridColumn *amountColumn(DataGrid *grid, const char *field, const char *caption, int width, bool footer = false)
{
    GridColumn *c = grid->addColumn(QString::fromLatin1(field), QString::fromUtf8(caption), width);
    setJeColumnFormat(c);
    if (footer) {
        c->setFooterSum();
        setJeFooterFormat(c);
    }
    return c;
}

// Unlike amountColumn, this gives the column a footer sum in every case.
GridColumn *quantityColumn(DataGrid *grid, const char *field, const char *caption, int width)
{
    GridColumn *c = grid->addColumn(QString::fromLatin1(field), QString::fromUtf8(caption), width);
    setSlColumnFormat(c);
    c->setFooterSum();
    setSlFooterFormat(c);
    return c;
}

} // namespace

// --- TF_Kccx_Jj --------------------------------------------------------------------------------

TF_Kccx_Jj::TF_Kccx_Jj(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_Kccx_Jj"));
    setWindowTitle(QStringLiteral("修改当前库存均价"));
    gsn = valueLabel(this, "gsn");
    gname = valueLabel(this, "gname");
    gkc = valueLabel(this, "gkc");
    QFont big = gkc->font();
    big.setPointSize(12);
    big.setBold(true);
    gkc->setFont(big);
    gbz = valueLabel(this, "gbz");
    // A hidden label that carries the warehouse code from fill() to btnOKClick; the user sees the
    // warehouse name in gkc instead.
    RSN = valueLabel(this, "RSN");
    RSN->hide();
    txjj = new CurrencyEdit(this);
    txjj->setObjectName(QStringLiteral("txjj"));
    btnOK = toolButton(this, "btnOK", QStringLiteral("确定(F5)"));
    btnCancel = toolButton(this, "btnCancel", QStringLiteral("退出(Esc)"));

    auto *box = new QGroupBox(QStringLiteral("库存商品信息"), this);
    auto *g = new QGridLayout(box);
    g->addWidget(new QLabel(QStringLiteral("商品编号："), box), 0, 0, Qt::AlignRight);
    g->addWidget(gsn, 0, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("商品名称："), box), 1, 0, Qt::AlignRight);
    g->addWidget(gname, 1, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("仓库名称："), box), 2, 0, Qt::AlignRight);
    g->addWidget(gkc, 2, 1, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("当前均价："), box), 3, 0, Qt::AlignRight);
    g->addWidget(gbz, 3, 1);
    g->addWidget(new QLabel(QStringLiteral("(元)"), box), 3, 2);
    g->addWidget(new QLabel(QStringLiteral("新均价："), box), 4, 0, Qt::AlignRight);
    g->addWidget(txjj, 4, 1);
    g->addWidget(new QLabel(QStringLiteral("(元)"), box), 4, 2);
    auto *note = new QLabel(QStringLiteral("(注意：因为成本均价是由程序累计计算得到，在计算销售毛利的时候会用到。所以，成本均价\n"
                                           "不建议经常手动修改。)"),
                            box);
    note->setStyleSheet(QStringLiteral("color:#b00000"));
    g->addWidget(note, 5, 0, 1, 3);
    auto *buttons = dialogButtonRow({btnOK, btnCancel});
    auto *v = new QVBoxLayout(this);
    v->addWidget(box);
    v->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &TF_Kccx_Jj::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &TF_Kccx_Jj::btnCancelClick);
}

void TF_Kccx_Jj::fill(const QString &gSn, const QString &gName, const QString &warehouseName, double cost,
                      const QString &warehouseCode)
{
    // The labels are also the dialog's data: btnOKClick reads the product code and the warehouse
    // code back from them. The dialog object is reused, so fill() has to run before each opening
    // or the values of the previous product would be saved.
    gsn->setText(gSn);
    gname->setText(gName);
    gkc->setText(warehouseName);
    gbz->setText(numberText(cost));
    setJeEditFormat(txjj);
    // The edit starts from the present cost and its text is selected below, so typing replaces it,
    // while pressing OK at once submits the same value.
    txjj->setValue(cost);
    RSN->setText(warehouseCode);
    txjj->setFocus();
    txjj->selectAll();
}

void TF_Kccx_Jj::btnOKClick()
{
    // The dialog closes when setAverageCost reports success; otherwise it stays open with the
    // typed value still in the edit.
    if (setAverageCost(gsn->text(), RSN->text(), txjj->value()))
        accept();
}

void TF_Kccx_Jj::keyPressEvent(QKeyEvent *event)
{
    // F5 takes the same path as the OK button. Other keys go to QDialog, where Escape rejects the
    // dialog.
    if (event->key() == Qt::Key_F5) {
        btnOKClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

// --- TF_Kccx ------------------------------------------------------------------------------------

TF_Kccx::TF_Kccx(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_Kccx"));
    setWindowTitle(QStringLiteral("当前库存查询"));

    cxPage = new QTabWidget(this);
    cxPage->setObjectName(QStringLiteral("cxPage"));
    cxTab1 = new QWidget;
    cxTab1->setObjectName(QStringLiteral("cxTab1"));
    cxTab2 = new QWidget;
    cxTab2->setObjectName(QStringLiteral("cxTab2"));
    // The order fixes the indexes, 0 for the current stock and 1 for the history; pageChanged
    // relies on index 1.
    cxPage->addTab(cxTab1, QStringLiteral("库存变动情况"));
    cxPage->addTab(cxTab2, QStringLiteral("历史库存查询"));

    // Tab 1: the current stock.
    btn_Ckmx = toolButton(cxTab1, "btn_Ckmx", QStringLiteral("查看明细"));
    btnKchd = toolButton(cxTab1, "btnKchd", QStringLiteral("库存核对"));
    btn_Xgjj = toolButton(cxTab1, "btn_Xgjj", QStringLiteral("修改均价"));
    btn_Prin = toolButton(cxTab1, "btn_Prin", QStringLiteral("打印"));
    btn_Export = toolButton(cxTab1, "btn_Export", QStringLiteral("导出"));
    btn_Exit = toolButton(cxTab1, "btn_Exit", QStringLiteral("退出"));
    comCk = new CodeComboBox(cxTab1);
    comCk->setObjectName(QStringLiteral("comCk"));
    comCk->setMinimumWidth(130);
    tsplb = new QLineEdit(cxTab1);
    tsplb->setObjectName(QStringLiteral("tsplb"));
    // The text can come from the class tree alone, so typing is blocked. The event filter turns a
    // click on the edit into opening the class panel.
    tsplb->setReadOnly(true);
    tsplb->installEventFilter(this);
    tkey = new KeywordEdit(cxTab1);
    tkey->setObjectName(QStringLiteral("tkey"));
    btnCx1 = toolButton(cxTab1, "btnCx1", QStringLiteral("查询(F2)"));
    chk0 = new QCheckBox(QStringLiteral("不显示库存为零的商品"), cxTab1);
    chk0->setObjectName(QStringLiteral("chk0"));
    chkJy = new QCheckBox(QStringLiteral("显示禁用商品"), cxTab1);
    chkJy->setObjectName(QStringLiteral("chkJy"));

    cxGrid1View = new DataGrid(cxTab1);
    cxGrid1View->setObjectName(QStringLiteral("cxGrid1View"));
    cxGrid1View->setToolTip(QStringLiteral("红色代表当前库存小于最低库存"));
    cxGrid1View->addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 90)->setFooterText(QStringLiteral("合计："));
    cxGrid1View->addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 150)->setFooterCount();
    cxGrid1View->addColumn(QStringLiteral("gc_name"), QStringLiteral("商品类别"), 80);
    quantityColumn(cxGrid1View, "kcsl", "当前库存", 72);
    quantityColumn(cxGrid1View, "xssl", "销售总数", 72);
    amountColumn(cxGrid1View, "g_scjj", "上次进价", 72);
    amountColumn(cxGrid1View, "cbjj", "成本均价", 72);
    amountColumn(cxGrid1View, "g_sj", "预设售价", 72);
    amountColumn(cxGrid1View, "xszje", "售价总值", 86, true);
    amountColumn(cxGrid1View, "kczje", "库存总值", 86, true);
    cxGrid1View->addColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), 44);
    cxGrid1View->addColumn(QStringLiteral("gg_name"), QStringLiteral("规格型号"), 80);
    cxGrid1View->addColumn(QStringLiteral("color_name"), QStringLiteral("颜色"), 50);
    cxGrid1View->addColumn(QStringLiteral("hj_name"), QStringLiteral("所在货架"), 64);
    cxGrid1View->addColumn(QStringLiteral("g_jy"), QStringLiteral("禁用"), 40);
    cxGrid1View->addColumn(QStringLiteral("g_bz"), QStringLiteral("备注"), 90);
    // Present in the grid but hidden at first.
    cxGrid1View->addColumn(QStringLiteral("g_sccs"), QStringLiteral("生产厂商"), 90)->setVisible(false);
    cxGrid1View->setColumnAutoWidth(true);
    // Colours the whole row, since the field argument is ignored. A stock of 3 with a minimum of 5
    // is red, 5 with 5 is not, and a product with a null minimum is not coloured. A null stock
    // counts as 0. g_zdkc has no column of its own and is read by field name, so the query has to
    // deliver it.
    cxGrid1View->setTextColorRule([this](int row, const QString &) {
        const QVariant kc = cxGrid1View->value(row, QStringLiteral("kcsl"));
        const QVariant min = cxGrid1View->value(row, QStringLiteral("g_zdkc"));
        if (!min.isNull() && kc.toDouble() < min.toDouble())
            return QColor(Qt::red);
        return QColor();
    });
    // The row is passed on so that fillMenu can make the clicked row current before its actions
    // run.
    cxGrid1View->setContextMenuHook([this](QMenu *menu, int row) { fillMenu(menu, row); });

    auto *tools1 = new QHBoxLayout;
    for (QPushButton *b : {btn_Ckmx, btnKchd, btn_Xgjj, btn_Prin, btn_Export, btn_Exit})
        tools1->addWidget(b);
    tools1->addStretch();
    auto *filter1 = new QHBoxLayout;
    filter1->addWidget(new QLabel(QStringLiteral("仓库："), cxTab1));
    filter1->addWidget(comCk);
    filter1->addWidget(new QLabel(QStringLiteral("商品类别："), cxTab1));
    filter1->addWidget(tsplb);
    filter1->addWidget(new QLabel(QStringLiteral("商品编号或名称："), cxTab1));
    filter1->addWidget(tkey, 1);
    filter1->addWidget(btnCx1);
    filter1->addWidget(chk0);
    filter1->addWidget(chkJy);
    auto *v1 = new QVBoxLayout(cxTab1);
    v1->addLayout(tools1);
    v1->addLayout(filter1);
    v1->addWidget(cxGrid1View, 1);

    // Tab 2: the stock of one warehouse at the end of a day.
    btnExport1 = toolButton(cxTab2, "btnExport1", QStringLiteral("导出"));
    btnExit1 = toolButton(cxTab2, "btnExit1", QStringLiteral("退出"));
    tdate1 = new DateEdit(cxTab2);
    tdate1->setObjectName(QStringLiteral("tdate1"));
    tName = new KeywordEdit(cxTab2);
    tName->setObjectName(QStringLiteral("tName"));
    comCk2 = new CodeComboBox(cxTab2);
    comCk2->setObjectName(QStringLiteral("comCk2"));
    comCk2->setMinimumWidth(130);
    tsplb2 = new QLineEdit(cxTab2);
    tsplb2->setObjectName(QStringLiteral("tsplb2"));
    tsplb2->setReadOnly(true);
    // Shares the filter with tsplb; showClassPanel tells the two edits apart by the current tab.
    tsplb2->installEventFilter(this);
    btnSearch1 = toolButton(cxTab2, "btnSearch1", QStringLiteral("查询(F2)"));
    cxGrid2View = new DataGrid(cxTab2);
    cxGrid2View->setObjectName(QStringLiteral("cxGrid2View"));
    cxGrid2View->addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 90)->setFooterCount(QStringLiteral("记录数："));
    cxGrid2View->addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 160);
    cxGrid2View->addColumn(QStringLiteral("gc_name"), QStringLiteral("商品类别"), 90);
    cxGrid2View->addColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), 50);
    cxGrid2View->addColumn(QStringLiteral("gg_name"), QStringLiteral("规格型号"), 90);
    cxGrid2View->addColumn(QStringLiteral("color_name"), QStringLiteral("颜色"), 60);
    cxGrid2View->addColumn(QStringLiteral("hj_name"), QStringLiteral("所在货架"), 70);
    amountColumn(cxGrid2View, "gl_pjjj", "商品均价", 80);
    quantityColumn(cxGrid2View, "gl_kc", "库存数量", 80);
    amountColumn(cxGrid2View, "gl_kczje", "库存总值", 100, true);
    cxGrid2View->setColumnAutoWidth(true);

    auto *tools2 = new QHBoxLayout;
    tools2->addWidget(btnExport1);
    tools2->addWidget(btnExit1);
    tools2->addStretch();
    auto *filter2 = new QHBoxLayout;
    filter2->addWidget(new QLabel(QStringLiteral("截止时间："), cxTab2));
    filter2->addWidget(tdate1);
    filter2->addWidget(new QLabel(QStringLiteral("商品名称或编号："), cxTab2));
    filter2->addWidget(tName, 1);
    filter2->addWidget(new QLabel(QStringLiteral("仓库："), cxTab2));
    filter2->addWidget(comCk2);
    filter2->addWidget(new QLabel(QStringLiteral("商品类别："), cxTab2));
    filter2->addWidget(tsplb2);
    filter2->addWidget(btnSearch1);
    auto *v2 = new QVBoxLayout(cxTab2);
    v2->addLayout(tools2);
    v2->addLayout(filter2);
    v2->addWidget(cxGrid2View, 1);

    auto *v = new QVBoxLayout(this);
    v->addWidget(cxPage);

    // The class panel, shown over the window when a class edit is clicked.
    RzPanel_GClass = new QFrame(this);
    RzPanel_GClass->setObjectName(QStringLiteral("RzPanel_GClass"));
    RzPanel_GClass->setFrameShape(QFrame::Box);
    RzPanel_GClass->setAutoFillBackground(true);
    DBTreeView = new GoodsClassTree(RzPanel_GClass);
    DBTreeView->setObjectName(QStringLiteral("DBTreeView"));
    DBTreeView->setHighlightCurrent(true);
    btnOk2 = toolButton(RzPanel_GClass, "btnOk2", QStringLiteral("确定"));
    btnExit2 = toolButton(RzPanel_GClass, "btnExit2", QStringLiteral("退出"));
    auto *pv = new QVBoxLayout(RzPanel_GClass);
    pv->addWidget(DBTreeView, 1);
    auto *pb = dialogButtonRow({btnOk2, btnExit2});
    pv->addLayout(pb);
    RzPanel_GClass->resize(260, 340);
    RzPanel_GClass->hide();

    resize(1180, 640);

    connect(btnCx1, &QPushButton::clicked, this, &TF_Kccx::btnCx1Click);
    connect(btnSearch1, &QPushButton::clicked, this, &TF_Kccx::btnSearch1Click);
    connect(btn_Ckmx, &QPushButton::clicked, this, &TF_Kccx::btn_CkmxClick);
    connect(btnKchd, &QPushButton::clicked, this, &TF_Kccx::btnKchdClick);
    connect(btn_Xgjj, &QPushButton::clicked, this, &TF_Kccx::btn_XgjjClick);
    connect(btn_Prin, &QPushButton::clicked, this, &TF_Kccx::btn_PrinClick);
    connect(btn_Export, &QPushButton::clicked, this, &TF_Kccx::btn_ExportClick);
    connect(btnExport1, &QPushButton::clicked, this, &TF_Kccx::btnExport1Click);
    connect(btn_Exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnExit1, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnOk2, &QPushButton::clicked, this, &TF_Kccx::btnOk2Click);
    // Closing the panel this way leaves the class edits and the lists as they are.
    connect(btnExit2, &QPushButton::clicked, RzPanel_GClass, &QWidget::hide);
    // A double click on a class has the same effect as selecting it and pressing OK.
    connect(DBTreeView, &QTreeWidget::itemDoubleClicked, this, &TF_Kccx::btnOk2Click);
    connect(cxGrid1View, &DataGrid::rowDoubleClicked, this, &TF_Kccx::btn_CkmxClick);
    // Enter in a key edit runs its tab's query (the keyboard's way to it).
    connect(tkey, &QLineEdit::returnPressed, this, &TF_Kccx::btnCx1Click);
    connect(tName, &QLineEdit::returnPressed, this, &TF_Kccx::btnSearch1Click);
    // clicked reacts to the user and not to changes made by code, so these boxes need no guard
    // like the one on the combos.
    connect(chk0, &QCheckBox::clicked, this, &TF_Kccx::btnCx1Click);
    connect(chkJy, &QCheckBox::clicked, this, &TF_Kccx::btnCx1Click);
    // Filling the combo also changes its index. The guard keeps formActivate from querying before
    // its other controls are ready.
    connect(comCk, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_activating)
            btnCx1Click();
    });
    connect(comCk2, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_activating)
            btnSearch1Click();
    });
    connect(cxPage, &QTabWidget::currentChanged, this, &TF_Kccx::pageChanged);
}

TF_Kccx::~TF_Kccx()
{
    // The colour rule and the menu hook of this grid capture the window, so the rows are dropped
    // while the window is still whole; the grids themselves are deleted later as child widgets.
    cxGrid1View->clearData();
    cxGrid2View->clearData();
}

void TF_Kccx::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show, such as a restore after minimising, must not reset the filters or jump
    // back to the first tab.
    if (!event->spontaneous())
        formActivate();
}

void TF_Kccx::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    // The rows are released on a real hide and fetched again by formActivate on the next show; a
    // minimised window keeps them.
    if (!event->spontaneous()) {
        cxGrid1View->clearData();
        cxGrid2View->clearData();
    }
}

void TF_Kccx::formActivate()
{
    // Held until the first query is done, so that the tab change and the two combo refills start
    // no queries of their own.
    m_activating = true;
    cxPage->setCurrentWidget(cxTab1);
    fillWarehouseCombo(comCk, true);
    fillWarehouseCombo(comCk2, false);
    loadGridLayout(QStringLiteral("kccx"), cxGrid1View);
    tsplb->setText(QStringLiteral("所有类别"));
    tsplb2->setText(QStringLiteral("所有类别"));
    tkey->clear();
    tdate1->setDate(QDate::currentDate());
    RzPanel_GClass->hide();
    // Has to come before the first query, because btnCx1Click reads the class from the tree and
    // not from the edit's text. The two check boxes are not touched here, so they keep their state
    // from one opening to the next.
    DBTreeView->reload();
    // The formats given to the columns at construction are applied again on each opening, after
    // the saved layout has been loaded.
    for (GridColumn *c : {cxGrid1View->column(QStringLiteral("g_scjj")), cxGrid1View->column(QStringLiteral("cbjj")),
                          cxGrid1View->column(QStringLiteral("g_sj")), cxGrid1View->column(QStringLiteral("xszje")),
                          cxGrid1View->column(QStringLiteral("kczje")), cxGrid2View->column(QStringLiteral("gl_pjjj")),
                          cxGrid2View->column(QStringLiteral("gl_kczje"))})
        setJeColumnFormat(c);
    for (GridColumn *c : {cxGrid1View->column(QStringLiteral("kcsl")), cxGrid1View->column(QStringLiteral("xssl")),
                          cxGrid2View->column(QStringLiteral("gl_kc"))}) {
        setSlColumnFormat(c);
        setSlFooterFormat(c);
    }
    for (GridColumn *c : {cxGrid1View->column(QStringLiteral("xszje")), cxGrid1View->column(QStringLiteral("kczje")),
                          cxGrid2View->column(QStringLiteral("gl_kczje"))})
        setJeFooterFormat(c);
    btnCx1Click();
    m_activating = false;
    // Comes after loadGridLayout on purpose: the visibility set here is then the last word,
    // whatever the saved layout did to the price columns.
    applyRights();
    tkey->setFocus();
}

void TF_Kccx::applyRights()
{
    const KccxRights r = KccxRights::current();
    // Kept as flags because the detail and the price change can also be reached from the menu, and
    // the detail by a double click, where a disabled button stops nothing.
    m_detailAllowed = r.detail;
    m_averageAllowed = r.averageCost;
    btn_Ckmx->setEnabled(r.detail);
    btn_Xgjj->setEnabled(r.averageCost);
    btnKchd->setEnabled(r.check);
    btn_Prin->setEnabled(r.print);
    // column() is used without a null check, so these names must stay equal to the fields added in
    // the constructor. The cost right covers the purchase price, the average cost and the stock
    // value here, and the average and the value on the second tab.
    for (const char *f : {"g_scjj", "cbjj", "kczje"})
        cxGrid1View->column(QString::fromLatin1(f))->setVisible(r.costColumns);
    for (const char *f : {"gl_pjjj", "gl_kczje"})
        cxGrid2View->column(QString::fromLatin1(f))->setVisible(r.costColumns);
    for (const char *f : {"g_sj", "xszje"})
        cxGrid1View->column(QString::fromLatin1(f))->setVisible(r.saleColumns);
    cxGrid1View->column(QStringLiteral("color_name"))->setVisible(r.colour);
    cxGrid2View->column(QStringLiteral("color_name"))->setVisible(r.colour);
    cxGrid1View->column(QStringLiteral("hj_name"))->setVisible(r.shelf);
    cxGrid2View->column(QStringLiteral("hj_name"))->setVisible(r.shelf);
}

void TF_Kccx::btnCx1Click()
{
    if (comCk->count() == 0) {  // bound to no warehouse: nothing to show
        // Dropping the stored query as well keeps btn_PrinClick from printing a list that is no
        // longer shown.
        m_current = {};
        cxGrid1View->clearData();
        return;
    }
    StockCriteria c;
    // The criteria are read from the controls on each run; the class is passed as the tree's gc_sn
    // code, while tsplb merely displays its name.
    c.ckSn = comCk->currentCode();
    c.classSn = DBTreeView->currentClass().value(QStringLiteral("gc_sn")).toString();
    c.key = tkey->text();
    c.hideZero = chk0->isChecked();
    c.showDisabled = chkJy->isChecked();
    // Stored before it is shown, since printing and btn_XgjjClick use this query later.
    m_current = currentStockSql(c);
    showRows(cxGrid1View, m_current);
}

void TF_Kccx::btnSearch1Click()
{
    // The query is not kept in a member, because this tab offers export but no print. The date
    // goes in as the text of the date edit.
    const SqlText sql = prepareHistoricalStock(
        comCk2->currentCode(), tdate1->dateText(), DBTreeView->currentClass().value(QStringLiteral("gc_sn")).toString(),
        tName->text());
    showRows(cxGrid2View, sql);
}

void TF_Kccx::btn_CkmxClick()
{
    // Called by the button, the menu and a double click, so the right and the presence of a
    // current row are tested here and not left to the callers.
    if (!m_detailAllowed || !btn_Ckmx->isEnabled() || cxGrid1View->isEmpty() || cxGrid1View->currentRow() < 0)
        return;
    openLedgerDetail(cxGrid1View->currentText(QStringLiteral("g_sn")));
}

void TF_Kccx::btnKchdClick()
{
    if (!btnKchd->isEnabled())
        return;
    // Created on first use and then reused; the window is its parent and deletes it.
    if (!m_check)
        m_check = new TF_kccx_Hd(this);
    runChild(m_check);
}

void TF_Kccx::btn_XgjjClick()
{
    if (!m_averageAllowed || cxGrid1View->isEmpty() || cxGrid1View->currentRow() < 0)
        return;
    // Copied before the dialog opens, because reloading the grid below changes the current row and
    // the code is needed to find the product again.
    const QString gSn = cxGrid1View->currentText(QStringLiteral("g_sn"));
    if (!m_average)
        m_average = new TF_Kccx_Jj(this);
    // The combo's code and name fit the listed rows, as a change of warehouse by the user runs the
    // query at once.
    m_average->fill(gSn, cxGrid1View->currentText(QStringLiteral("g_name")), comCk->currentText(),
                    cxGrid1View->currentValue(QStringLiteral("cbjj")).toDouble(), comCk->currentCode());
    runChild(m_average);
    // Repeats the stored query instead of calling btnCx1Click, so filter text typed but not yet
    // searched does not change the list. It runs after a cancel too. The row is then found by
    // product code, since its position may differ after the reload.
    showRows(cxGrid1View, m_current);
    masterdata::selectGridRow(cxGrid1View, QStringLiteral("g_sn"), gSn);
}

void TF_Kccx::btn_PrinClick()
{
    // Printing needs the right, listed rows and a stored query; if one is missing, nothing
    // happens.
    if (!btn_Prin->isEnabled() || cxGrid1View->isEmpty() || m_current.isEmpty())
        return;
    report::Report r;
    // Falls back to the built-in layout when the template cannot be loaded. The dataset and the
    // variable are set after that, because the assignment replaces the whole report.
    if (!r.load(report::reportTemplatePath(QStringLiteral("kccx.fr3"))))
        r = stockQueryLayout();
    r.setDataset(QStringLiteral("kccx"), report::ReportDataset::fromSql(m_current.sql, m_current.binds));
    r.setVariable(QStringLiteral("ckName"), comCk->currentText());
    previewReport(r, this);
}

void TF_Kccx::btn_ExportClick() { exportGridWithDialog(cxGrid1View, this); }

void TF_Kccx::btnExport1Click() { exportGridWithDialog(cxGrid2View, this); }

void TF_Kccx::copyName() { QApplication::clipboard()->setText(cxGrid1View->currentText(QStringLiteral("g_name"))); }

void TF_Kccx::copyCode() { QApplication::clipboard()->setText(cxGrid1View->currentText(QStringLiteral("g_sn"))); }

void TF_Kccx::fillMenu(QMenu *menu, int row)
{
    // A right click should act on the row under the mouse, while the actions work on the current
    // row, so the two are brought together first. A negative row means no row was hit and leaves
    // the selection alone.
    if (row >= 0)
        cxGrid1View->setCurrentRow(row);
    QAction *a = menu->addAction(QStringLiteral("修改成本均价(&W)"), this, &TF_Kccx::btn_XgjjClick);
    a->setObjectName(QStringLiteral("btnRXgjj"));
    // Mirrors the right in the menu; btn_XgjjClick still checks it, together with the current row.
    a->setEnabled(m_averageAllowed);
    a = menu->addAction(QStringLiteral("查看该商品变动情况(&X)"), this, &TF_Kccx::btn_CkmxClick);
    a->setObjectName(QStringLiteral("btnRCha"));
    a->setEnabled(m_detailAllowed);
    menu->addAction(QStringLiteral("复制商品名称(&Y)"), this, &TF_Kccx::copyName)->setObjectName(QStringLiteral("btnRCopyMc"));
    menu->addAction(QStringLiteral("复制商品编号(&Z)"), this, &TF_Kccx::copyCode)->setObjectName(QStringLiteral("btnRCopyBh"));
    menu->addAction(QStringLiteral("导出为Excel(&E)"), this, &TF_Kccx::btn_ExportClick)
        ->setObjectName(QStringLiteral("btnRExcel1"));
    // Uses the same "kccx" key as loadGridLayout in formActivate; with different keys a stored
    // layout would not be found again.
    addGridLayoutMenuItem(menu, QStringLiteral("kccx"), cxGrid1View)->setObjectName(QStringLiteral("btnRDybj"));
}

void TF_Kccx::showClassPanel()
{
    QLineEdit *edit = cxPage->currentWidget() == cxTab1 ? tsplb : tsplb2;
    const QPoint at = edit->mapTo(this, QPoint(0, edit->height()));
    // Keeps the panel inside the right edge. In a window 1180 wide with a panel of 260 the largest
    // x is 920, so an edit at 1000 gets the panel at 920, while one at 400 keeps it at 400. The
    // position is mapped to the window because that is the panel's parent.
    RzPanel_GClass->move(qMin(at.x(), width() - RzPanel_GClass->width()), at.y());
    RzPanel_GClass->show();
    RzPanel_GClass->raise();
    DBTreeView->setFocus();
}

void TF_Kccx::btnOk2Click()
{
    // The name is just for display in the edit of the current tab; the query started below takes
    // the class code from the tree's current item.
    const QString name = DBTreeView->currentClass().value(QStringLiteral("gc_name")).toString();
    RzPanel_GClass->hide();
    if (cxPage->currentWidget() == cxTab1) {
        tsplb->setText(name);
        btnCx1Click();
    } else {
        tsplb2->setText(name);
        btnSearch1Click();
    }
}

void TF_Kccx::pageChanged(int index)
{
    // Entering the history tab starts with an empty name and a fresh query. Going back to the
    // first tab does nothing, as its rows are still loaded.
    if (m_activating || index != 1)
        return;
    tName->clear();
    btnSearch1Click();
}

void TF_Kccx::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F2) {
        if (cxPage->currentWidget() == cxTab1)
            btnCx1Click();
        return;
    }
    // With the class panel open, Escape closes just the panel; passed on, it would make QDialog
    // reject the whole window.
    if (event->key() == Qt::Key_Escape && RzPanel_GClass->isVisible()) {
        RzPanel_GClass->hide();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TF_Kccx::eventFilter(QObject *watched, QEvent *event)
{
    // The class edits have no click signal, so the mouse press is watched here. The event still
    // goes on to the base class afterwards and is not swallowed by this test.
    if ((watched == tsplb || watched == tsplb2) && event->type() == QEvent::MouseButtonPress)
        showClassPanel();
    return QDialog::eventFilter(watched, event);
}

} // namespace jxc::stock
