/*
 * Gathers the controls' values into criteria, has SalespersonStats or Commission turn them into
 * SQL, and hands that to the grids of a salesperson sales window. Where a list has a breakdown
 * grid below it, a search fills the list first and then the breakdown from the current row, and
 * moving to another row refreshes the breakdown alone. Both outer tabs share one date preset menu,
 * which must be pointed at the date pickers of the tab in use. Showing the window resets the first
 * tab, and entering the second tab resets that one. The warehouse and document type from the
 * filter dialog survive a new showing, while the customer is dropped.
 */
#include "accounts/ywyxwindow.h"

#include "accounts/commission.h"
#include "accounts/partnerpanel.h"
#include "accounts/shdzdwindows.h"
#include "accounts/statbase.h"
#include "core/base/context.h"
#include "docframe/docprint.h"
#include "docframe/docpickers.h"
#include "masterdata/listwindow.h"
#include "masterdata/mdcommon.h"
#include "stock/stockui.h"
#include "ui/compactbutton.h"
#include "ui/codecombo.h"
#include "ui/datagrid.h"
#include "ui/dateedit.h"
#include "ui/datepresets.h"
#include "ui/formatsetters.h"
#include "ui/gridexport.h"
#include "ui/keywordedit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShowEvent>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace jxc::accounts {

namespace {

// Colours the footer sums of the staff grid; the customer breakdown's sums keep the grid's own
// footer colour.
const QColor kFooterRed(0xd0, 0, 0);
// Must match the combo's "all" item character for character, because warehouseName() recognises
// the unrestricted case by comparing this text.
const QString kAllWarehousesText = QStringLiteral("所有仓库");

// The caller creates the caption and the grid; the layouts reparent both to the new panel, which
// then owns them. The grid takes all the stretch, so the height that resizeEvent() fixes for the
// panel goes to the grid and not to the title row.
QWidget *breakdownPanel(QWidget *parent, const QString &title, QLabel *caption, DataGrid *grid)
{
    auto *panel = new QWidget(parent);
    auto *v = new QVBoxLayout(panel);
    v->setContentsMargins(0, 4, 0, 0);
    auto *h = new QHBoxLayout;
    h->addWidget(makeAccountLabel(panel, title));
    h->addWidget(caption);
    h->addStretch();
    v->addLayout(h);
    v->addWidget(grid, 1);
    return panel;
}

DataGrid *statGrid(QWidget *parent, const QString &name)
{
    auto *g = new DataGrid(parent);
    g->setObjectName(name);
    g->setColumnAutoWidth(true);
    return g;
}

// An empty statement means there is nothing to list. The grid is then emptied, so rows of an
// earlier search do not stay on screen under new criteria.
QString sqlOrNothing(DataGrid *g, const AccountSql &q)
{
    if (q.sql.isEmpty())
        g->clearData();
    else
        g->setQuery(q.sql, q.binds);
    return q.sql;
}

} // namespace

// --- the filter dialog -------------------------------------------------------------------------

TF_Ywyxstj_Cx::TF_Ywyxstj_Cx(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_Ywyxstj_Cx"));
    setWindowTitle(QStringLiteral("查询"));
    comCk = new CodeComboBox(this);
    comCk->setObjectName(QStringLiteral("comCk"));
    comDj = new CodeComboBox(this);
    comDj->setObjectName(QStringLiteral("comDj"));
    // The types are filled in once here, and prepare() leaves the selection alone, so the type
    // chosen last time is offered again. Position 0 stands for no restriction in documentType().
    comDj->addItems(SalespersonStats::documentTypes());
    tKh = new KeywordEdit(this);
    tKh->setObjectName(QStringLiteral("tKh"));
    auto *btnSearch = makeAccountButton(this, QStringLiteral("btnSearch"), QStringLiteral("…"));
    makeCompactButton(btnSearch);
    auto *ok = makeAccountButton(this, QStringLiteral("btnOk"), QStringLiteral("确定(F5)"));
    auto *exit = makeAccountButton(this, QStringLiteral("btnExit"), QStringLiteral("退出(Esc)"));
    RzPanel_Kh = new PartnerPanel(customerSide(), this);
    RzPanel_Kh->setObjectName(QStringLiteral("RzPanel_Kh"));

    auto *form = new QGridLayout;
    form->addWidget(makeAccountLabel(this, QStringLiteral("仓库名称：")), 0, 0);
    form->addWidget(comCk, 0, 1, 1, 2);
    form->addWidget(makeAccountLabel(this, QStringLiteral("单据类型：")), 1, 0);
    form->addWidget(comDj, 1, 1, 1, 2);
    form->addWidget(makeAccountLabel(this, QStringLiteral("客户名称：")), 2, 0);
    form->addWidget(tKh, 2, 1);
    form->addWidget(btnSearch, 2, 2);
    auto *buttons = dialogButtonRow({ok, exit});
    auto *v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addLayout(buttons);
    resize(420, 200);

    connect(btnSearch, &QPushButton::clicked, RzPanel_Kh, [this] { RzPanel_Kh->open(true); });
    // textEdited fires for the user's typing but not for setText() or clear(). Writing the picked
    // name into the field, or emptying it in prepare(), therefore does not open the panel again.
    connect(tKh, &QLineEdit::textEdited, RzPanel_Kh, [this](const QString &t) {
        RzPanel_Kh->open(false);
        RzPanel_Kh->filter(t);
    });
    // A pick is what sets the customer code; text typed into tKh serves to filter the panel and is
    // not itself a criterion.
    connect(RzPanel_Kh, &PartnerPanel::picked, this, [this](const QString &code, const QString &name) {
        m_customer = code;
        tKh->setText(name);
    });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
}

// Must run before each showing, since the dialog object is reused. It resets customer and
// warehouse but not the document type.
void TF_Ywyxstj_Cx::prepare()
{
    m_customer.clear();
    tKh->clear();
    tKh->setFocus();
    RzPanel_Kh->hide();
    RzPanel_Kh->reload();
    // A bound operator gets only his warehouses and no "all" item.
    stock::fillWarehouseCombo(comCk);
    // For a bound operator the first item is a real warehouse, so accepting the dialog unchanged
    // restricts the search to it; otherwise the first item is the "all" entry and warehouseName()
    // gives an empty string.
    comCk->setCurrentIndex(0);
}

QString TF_Ywyxstj_Cx::warehouseName() const
{
    return comCk->currentText() == kAllWarehousesText ? QString() : comCk->currentText();
}

// The test also covers index -1, a combo without a selection, which counts as no restriction just
// like item 0.
QString TF_Ywyxstj_Cx::documentType() const { return comDj->currentIndex() <= 0 ? QString() : comDj->currentText(); }

void TF_Ywyxstj_Cx::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F5) {
        accept();
        return;
    }
    // The first Escape closes just the open customer panel. With the panel hidden the key falls
    // through to QDialog, which rejects the dialog.
    if (event->key() == Qt::Key_Escape && RzPanel_Kh->isVisible()) {
        RzPanel_Kh->hide();
        return;
    }
    QDialog::keyPressEvent(event);
}

// --- the window ---------------------------------------------------------------------------------

TF_Ywyxstj::TF_Ywyxstj(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_Ywyxstj"));
    setWindowTitle(QStringLiteral("业务员销售统计"));
    // Has to exist before the tabs are built, because both builders use it as the context object
    // of their menu button connections.
    PopupMenu_Date = new DatePresetMenu(this);
    cxPage1 = new QTabWidget(this);
    cxPage1->setObjectName(QStringLiteral("cxPage1"));
    cxPage1->addTab(buildFirstTab(), QStringLiteral("业务员销售明细"));
    cxPage1->addTab(buildSecondTab(), QStringLiteral("业务员业绩统计"));
    auto *v = new QVBoxLayout(this);
    v->addWidget(cxPage1);
    // Qt holds back the resize event of a hidden widget until it is shown, so resizeEvent() finds
    // the breakdown panels already built.
    resize(1280, 700);
    m_filter = new TF_Ywyxstj_Cx(this);

    // Connected after the pages are added: QTabWidget emits currentChanged when its first page
    // goes in, and the handler would otherwise run on a half-built window. Returning to the first
    // tab just points the preset menu back at its pickers and keeps its dates and rows.
    connect(cxPage1, &QTabWidget::currentChanged, this, [this](int index) {
        if (index == 1)
            cxPageChange();
        else
            PopupMenu_Date->setPickers(tdate1, tdate2);
    });
    // The keyword field belongs to the sold lines list, so it shows on that page alone. A page
    // change also searches at once, since btnSearch1Click() fills just the visible page's list.
    connect(cxPage2, &QTabWidget::currentChanged, this, [this] {
        const bool lines = innerTab() == SalespersonStats::Tab::Lines;
        tkey->setVisible(lines);
        lblKey->setVisible(lines);
        // activate() switches pages itself and then searches once; without this test, reopening
        // the window on another inner page would run the search twice.
        if (!m_activating)
            btnSearch1Click();
    });
    // The menu is shared, so the outer tab that is showing decides which search a chosen preset
    // starts.
    connect(PopupMenu_Date, &DatePresetMenu::presetChosen, this, [this] {
        if (cxPage1->currentIndex() == 1)
            btnSearch2Click();
        else
            btnSearch1Click();
    });
}

QWidget *TF_Ywyxstj::buildFirstTab()
{
    auto *page = new QWidget(this);
    auto *chaKan = makeAccountButton(page, QStringLiteral("btn_ChaKan"), QStringLiteral("查看单据"));
    auto *search = makeAccountButton(page, QStringLiteral("btn_Search1"), QStringLiteral("查询"));
    auto *exportButton = makeAccountButton(page, QStringLiteral("btn_Export"), QStringLiteral("导出"));
    auto *print = makeAccountButton(page, QStringLiteral("btn_Prin"), QStringLiteral("打印"));
    auto *exit = makeAccountButton(page, QStringLiteral("btn_Exit"), QStringLiteral("退出"));
    auto *bar = new QHBoxLayout;
    for (QPushButton *b : {chaKan, search, exportButton, print, exit})
        bar->addWidget(b);
    bar->addStretch();

    tdate1 = new DateEdit(page);
    tdate1->setObjectName(QStringLiteral("tdate1"));
    tdate2 = new DateEdit(page);
    tdate2->setObjectName(QStringLiteral("tdate2"));
    QToolButton *btnMenu = makeDatePresetButton(page, QStringLiteral("btnMenu"));
    comUser = new CodeComboBox(page);
    comUser->setObjectName(QStringLiteral("comUser"));
    comUser->setMinimumWidth(110);
    tkey = new KeywordEdit(page);
    tkey->setObjectName(QStringLiteral("tkey"));
    lblKey = makeAccountLabel(page, QStringLiteral("商品相关信息："));
    auto *btnSearch1 = makeAccountButton(page, QStringLiteral("btnSearch1"), QStringLiteral("统计(F2)"));
    auto *query = new QHBoxLayout;
    query->addWidget(makeAccountLabel(page, QStringLiteral("查询日期：")));
    query->addWidget(tdate1);
    query->addWidget(makeAccountLabel(page, QStringLiteral("至")));
    query->addWidget(tdate2);
    query->addWidget(btnMenu);
    query->addSpacing(6);
    query->addWidget(makeAccountLabel(page, QStringLiteral("业务员名称：")));
    query->addWidget(comUser);
    query->addSpacing(6);
    query->addWidget(lblKey);
    query->addWidget(tkey);
    query->addWidget(btnSearch1);
    query->addStretch();

    // The grids are built with the columns for full rights, so that applyColumnRules() can later
    // show or hide them without rebuilding a grid.
    const ColumnRights all = ColumnRights::all();
    cxPage2 = new QTabWidget(page);
    cxPage2->setObjectName(QStringLiteral("cxPage2"));
    // Documents with their lines.
    auto *docs = new QWidget(cxPage2);
    cxGrid1View = statGrid(docs, QStringLiteral("cxGrid1View"));
    addStatColumns(cxGrid1View, m_stats.columns(SalespersonStats::Tab::Documents, all));
    cxGrid11View = statGrid(docs, QStringLiteral("cxGrid11View"));
    addStatColumns(cxGrid11View, m_stats.documentLineColumns(all));
    lblDoc = makeAccountLabel(docs, QString(), QStringLiteral("lblDoc"));
    auto *dv = new QVBoxLayout(docs);
    dv->addWidget(cxGrid1View, 1);
    // Panels put into m_breakdowns get their height from resizeEvent(); one left out would be
    // sized by its layout alone.
    m_breakdowns << breakdownPanel(docs, QStringLiteral("单据的详细信息："), lblDoc, cxGrid11View);
    dv->addWidget(m_breakdowns.last());
    cxPage2->addTab(docs, QStringLiteral("销售单据表"));
    // Goods with their ledger rows.
    auto *goods = new QWidget(cxPage2);
    cxGrid2View = statGrid(goods, QStringLiteral("cxGrid2View"));
    addStatColumns(cxGrid2View, m_stats.columns(SalespersonStats::Tab::Goods, all));
    cxGrid21View = statGrid(goods, QStringLiteral("cxGrid21View"));
    addStatColumns(cxGrid21View, m_stats.goodsRowColumns(all));
    lblGoods = makeAccountLabel(goods, QString(), QStringLiteral("lblGoods"));
    auto *gv = new QVBoxLayout(goods);
    gv->addWidget(cxGrid2View, 1);
    m_breakdowns << breakdownPanel(goods, QStringLiteral("商品销售明细："), lblGoods, cxGrid21View);
    gv->addWidget(m_breakdowns.last());
    cxPage2->addTab(goods, QStringLiteral("销售商品汇总"));
    // Sold lines.
    cxGrid3View = statGrid(cxPage2, QStringLiteral("cxGrid3View"));
    addStatColumns(cxGrid3View, m_stats.columns(SalespersonStats::Tab::Lines, all));
    cxPage2->addTab(cxGrid3View, QStringLiteral("销售商品明细"));

    auto *v = new QVBoxLayout(page);
    v->addLayout(bar);
    v->addLayout(query);
    v->addWidget(cxPage2, 1);

    // The goods rows' menu exports them (when they have rows).
    cxGrid21View->setContextMenuHook([this](QMenu *menu, int) {
        QAction *a = menu->addAction(QStringLiteral("导出为Excel(&E)"));
        a->setObjectName(QStringLiteral("btnRExcel"));
        connect(a, &QAction::triggered, this, [this] {
            if (!cxGrid21View->isEmpty())
                exportGridWithDialog(cxGrid21View, this);
        });
    });
    // The pickers are set again right before the popup, so the preset goes to this tab's dates
    // whatever the shared menu was last pointed at.
    connect(btnMenu, &QToolButton::clicked, PopupMenu_Date, [this, btnMenu] {
        PopupMenu_Date->setPickers(tdate1, tdate2);
        PopupMenu_Date->popupBelow(btnMenu);
    });
    connect(btnSearch1, &QPushButton::clicked, this, &TF_Ywyxstj::btnSearch1Click);
    connect(tkey, &QLineEdit::returnPressed, this, &TF_Ywyxstj::btnSearch1Click);
    // activated fires when the user chooses an item, not on setCurrentIndex(), so refilling the
    // combo in activate() does not start a search of its own.
    connect(comUser, qOverload<int>(&QComboBox::activated), this, &TF_Ywyxstj::btnSearch1Click);
    connect(chaKan, &QPushButton::clicked, this, &TF_Ywyxstj::btn_ChaKanClick);
    connect(search, &QPushButton::clicked, this, &TF_Ywyxstj::btn_Search1Click);
    connect(exportButton, &QPushButton::clicked, this, &TF_Ywyxstj::btn_ExportClick);
    connect(print, &QPushButton::clicked, this, &TF_Ywyxstj::btn_PrinClick);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    // Covers the user moving through the rows. btnSearch1Click() calls the same slot directly
    // after a query, so the breakdown does not depend on this signal then.
    connect(cxGrid1View, &DataGrid::currentRowChanged, this, &TF_Ywyxstj::setYwyDetailList);
    connect(cxGrid1View, &DataGrid::rowDoubleClicked, this, &TF_Ywyxstj::btn_ChaKanClick);
    connect(cxGrid2View, &DataGrid::currentRowChanged, this, &TF_Ywyxstj::setYwyDetailList2);
    return page;
}

QWidget *TF_Ywyxstj::buildSecondTab()
{
    auto *page = new QWidget(this);
    auto *chaKan = makeAccountButton(page, QStringLiteral("btn_Chakan2"), QStringLiteral("查看单据"));
    auto *exportButton = makeAccountButton(page, QStringLiteral("btn_Export2"), QStringLiteral("导出"));
    auto *print = makeAccountButton(page, QStringLiteral("btn_Prin2"), QStringLiteral("打印"));
    auto *exit = makeAccountButton(page, QStringLiteral("btn_Exit2"), QStringLiteral("退出"));
    auto *bar = new QHBoxLayout;
    for (QPushButton *b : {chaKan, exportButton, print, exit})
        bar->addWidget(b);
    bar->addStretch();
    tdate3 = new DateEdit(page);
    tdate3->setObjectName(QStringLiteral("tdate3"));
    tdate4 = new DateEdit(page);
    tdate4->setObjectName(QStringLiteral("tdate4"));
    QToolButton *btnMenu1 = makeDatePresetButton(page, QStringLiteral("btnMenu1"));
    comUser1 = new CodeComboBox(page);
    comUser1->setObjectName(QStringLiteral("comUser1"));
    comUser1->setMinimumWidth(110);
    auto *btnSearch2 = makeAccountButton(page, QStringLiteral("btnSearch2"), QStringLiteral("统计(F2)"));
    auto *query = new QHBoxLayout;
    query->addWidget(makeAccountLabel(page, QStringLiteral("查询日期：")));
    query->addWidget(tdate3);
    query->addWidget(makeAccountLabel(page, QStringLiteral("至")));
    query->addWidget(tdate4);
    query->addWidget(btnMenu1);
    query->addSpacing(6);
    query->addWidget(makeAccountLabel(page, QStringLiteral("业务员名称：")));
    query->addWidget(comUser1);
    query->addWidget(btnSearch2);
    query->addStretch();

    cxGrid4View = statGrid(page, QStringLiteral("cxGrid4View"));
    GridColumn *name = cxGrid4View->addColumn(QStringLiteral("u_name"), QStringLiteral("业务员名称"), 110);
    name->setBand(QStringLiteral(" "));
    name->setFooterCount(QStringLiteral("业务员数量:"));
    // Hidden but needed: setYwyDetailList3() reads the staff code of the current row from this
    // column to select the customers.
    cxGrid4View->addColumn(QStringLiteral("u_sn"), QStringLiteral("编号"), 60)->setVisible(false);
    // Columns with the same band text stand under a common heading. The sum flag adds the footer
    // total and the money format; the commission rate goes without, because adding up rates of
    // different people, say 2 and 3, gives a figure without meaning.
    const struct {
        const char *field;
        const char *caption;
        const char *band;
        bool sum;
    } staffColumns[] = {{"yfje", "销售金额", "销售商品往来金额", true}, {"thje", "退货金额", "销售商品往来金额", true},
                        {"hjje", "合计金额", "销售商品往来金额", true}, {"sfje", "已回收金额", "结账金额", true},
                        {"wfje", "未回收金额", "结账金额", true},       {"u_tc", "提成比例", "员工提成", false},
                        {"tcje", "提成金额", "员工提成", true}};
    for (const auto &c : staffColumns) {
        GridColumn *col = cxGrid4View->addColumn(QLatin1String(c.field), QString::fromUtf8(c.caption), 100);
        col->setBand(QString::fromUtf8(c.band));
        if (c.sum) {
            col->setFooterSum();
            col->setFooterColor(kFooterRed);
            setJeColumnFormat(col);
            setJeFooterFormat(col);
        }
    }
    cxGrid5View = statGrid(page, QStringLiteral("cxGrid5View"));
    cxGrid5View->addColumn(QStringLiteral("kh_name"), QStringLiteral("客户名称"), 200)
        ->setFooterCount(QStringLiteral("客户合计："));
    // The field names match those of the staff grid, so the customers' footer totals can be set
    // against the staff member's row above.
    for (const auto &[field, caption] : {std::pair{"hjje", "销售合计金额"}, std::pair{"sfje", "已回收金额"},
                                         std::pair{"wfje", "未回收金额"}}) {
        GridColumn *col = cxGrid5View->addColumn(QLatin1String(field), QString::fromUtf8(caption), 110);
        col->setFooterSum();
        setJeColumnFormat(col);
        setJeFooterFormat(col);
    }
    lblStaff = makeAccountLabel(page, QString(), QStringLiteral("lblStaff"));
    auto *v = new QVBoxLayout(page);
    v->addLayout(bar);
    v->addLayout(query);
    v->addWidget(cxGrid4View, 1);
    m_breakdowns << breakdownPanel(page, QStringLiteral("各客户业务金额明细："), lblStaff, cxGrid5View);
    v->addWidget(m_breakdowns.last());

    // The right button over the staff grid exports the staff grid.
    cxGrid4View->setContextMenuHook([this](QMenu *menu, int) {
        QAction *a = menu->addAction(QStringLiteral("导出为Excel(&E)"));
        a->setObjectName(QStringLiteral("btnRExcel2"));
        connect(a, &QAction::triggered, this, [this] {
            if (!cxGrid4View->isEmpty())
                exportGridWithDialog(cxGrid4View, this);
        });
    });
    // As on the first tab, the shared menu is pointed at this tab's pickers before it opens.
    connect(btnMenu1, &QToolButton::clicked, PopupMenu_Date, [this, btnMenu1] {
        PopupMenu_Date->setPickers(tdate3, tdate4);
        PopupMenu_Date->popupBelow(btnMenu1);
    });
    connect(btnSearch2, &QPushButton::clicked, this, &TF_Ywyxstj::btnSearch2Click);
    connect(comUser1, qOverload<int>(&QComboBox::activated), this, &TF_Ywyxstj::btnSearch2Click);
    // Shows no document itself but leads to the documents page of the first tab. If another inner
    // page was current there, the page change also runs the documents search; if not, the rows
    // stay as they were.
    connect(chaKan, &QPushButton::clicked, this, [this] {
        cxPage1->setCurrentIndex(0);
        cxPage2->setCurrentIndex(0);
    });
    connect(exportButton, &QPushButton::clicked, this, &TF_Ywyxstj::btn_Export2Click);
    connect(print, &QPushButton::clicked, this, &TF_Ywyxstj::btn_Prin2Click);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(cxGrid4View, &DataGrid::currentRowChanged, this, &TF_Ywyxstj::setYwyDetailList3);
    return page;
}

void TF_Ywyxstj::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Skipping them keeps the user's dates and results; a show() by the program resets
    // the first tab.
    if (!event->spontaneous())
        activate();
}

// Puts the first tab into its starting state and searches once. m_warehouseName and m_documentType
// are left as the filter dialog last set them, so that first search may already be narrowed.
void TF_Ywyxstj::activate()
{
    // Stays set until the search below is done, so that the page change to 0 does not search as
    // well.
    m_activating = true;
    m_customer.clear();
    lblDoc->clear();
    const QDate today = QDate::currentDate();
    // From the first of the current month up to today: opened on 17 May, the range is 1 May to 17
    // May.
    tdate1->setDate(QDate(today.year(), today.month(), 1));
    tdate2->setDate(today);
    // Refilled at each showing. This list takes rows with u_jy=0 alone, while the second tab's
    // staff list in cxPageChange() has no such condition.
    fillCodeComboWhereAll(comUser, QStringLiteral("jxc_user"), QStringLiteral("u_name"), QStringLiteral("u_sn"),
                          QStringLiteral("id"), QStringLiteral("where u_jy=0 and u_name<>''"), kAllStaffText);
    comUser->setCurrentIndex(0);
    cxPage1->setCurrentIndex(0);
    cxPage2->setCurrentIndex(0);
    PopupMenu_Date->setPickers(tdate1, tdate2);
    tkey->clear();
    // Hidden explicitly because the page handler does not run when page 0 is already current, as
    // on the first showing.
    tkey->hide();
    lblKey->hide();
    btnSearch1Click();
    m_activating = false;
    applyColumnRules();
}

// Sets which of the built columns show, from the lists m_stats gives without an explicit rights
// argument. Called once per showing, so a change in those lists takes effect when the window is
// next opened. The staff and customer grids have fixed columns and are not touched.
void TF_Ywyxstj::applyColumnRules()
{
    showStatColumns(cxGrid1View, m_stats.columns(SalespersonStats::Tab::Documents));
    showStatColumns(cxGrid11View, m_stats.documentLineColumns());
    showStatColumns(cxGrid2View, m_stats.columns(SalespersonStats::Tab::Goods));
    showStatColumns(cxGrid21View, m_stats.goodsRowColumns());
    showStatColumns(cxGrid3View, m_stats.columns(SalespersonStats::Tab::Lines));
}

SalespersonStats::Tab TF_Ywyxstj::innerTab() const
{
    // The cast relies on the inner pages being added in the order of the Tab values, so a new or
    // moved page needs the enum and the upper bound changed with it. An index of -1, no current
    // page, becomes 0.
    return static_cast<SalespersonStats::Tab>(qBound(0, cxPage2->currentIndex(), 2));
}

// Reads the controls at the moment of the call, so later calls can differ from the last search.
// The staff member goes in by name, the "all" text included, and the keyword is passed even while
// its field is hidden.
SalespersonCriteria TF_Ywyxstj::criteria() const
{
    SalespersonCriteria c;
    c.from = tdate1->date();
    c.to = tdate2->date();
    c.staff = comUser->currentText();
    c.customerCode = m_customer;
    c.warehouseName = m_warehouseName;
    c.documentType = m_documentType;
    c.key = tkey->text();
    return c;
}

// Gives the upper list of the current inner page, which is what the export writes out.
DataGrid *TF_Ywyxstj::currentList() const
{
    switch (innerTab()) {
    case SalespersonStats::Tab::Documents: return cxGrid1View;
    case SalespersonStats::Tab::Goods: return cxGrid2View;
    case SalespersonStats::Tab::Lines: return cxGrid3View;
    }
    return cxGrid1View;
}

// Queries just the visible inner page; the other lists keep their rows until their page is opened,
// which searches again. The dates object lives until the function returns and so spans the
// breakdown's query too.
void TF_Ywyxstj::btnSearch1Click()
{
    // The ledger's date range read once for the search's statements (each
    // branch of the documents' compares the ledger's dates).
    const SearchLedgerDates dates;
    const SalespersonCriteria c = criteria();
    switch (innerTab()) {
    case SalespersonStats::Tab::Documents:
        sqlOrNothing(cxGrid1View, m_stats.documentsSql(c));
        // Called directly so that the breakdown is also cleared when the search finds nothing.
        setYwyDetailList();
        break;
    case SalespersonStats::Tab::Goods:
        sqlOrNothing(cxGrid2View, m_stats.goodsSql(c));
        setYwyDetailList2();
        break;
    case SalespersonStats::Tab::Lines:
        sqlOrNothing(cxGrid3View, m_stats.linesSql(c));
        break;
    }
}

void TF_Ywyxstj::setYwyDetailList()
{
    if (cxGrid1View->isEmpty()) {
        cxGrid11View->clearData();
        lblDoc->clear();
        return;
    }
    // Without a current row, currentRow() below zero, the first row is taken; the grid is known
    // not to be empty here.
    const int row = qMax(0, cxGrid1View->currentRow());
    const QString number = cxGrid1View->text(row, QStringLiteral("djh"));
    lblDoc->setText(number + QStringLiteral("  ") + cxGrid1View->text(row, QStringLiteral("uname")) + QStringLiteral("  ")
                    + cxGrid1View->text(row, QStringLiteral("khname")));
    // The document number alone selects the lines, so the period and the other criteria play no
    // part in this breakdown.
    sqlOrNothing(cxGrid11View, m_stats.documentLinesSql(number));
}

// Unlike a document's lines, the goods rows depend on the criteria as well as on the goods code,
// so they are selected with the controls as they stand when the row changes.
void TF_Ywyxstj::setYwyDetailList2()
{
    lblGoods->clear();
    if (cxGrid2View->isEmpty()) {
        cxGrid21View->clearData();
        return;
    }
    const int row = qMax(0, cxGrid2View->currentRow());
    lblGoods->setText(cxGrid2View->text(row, QStringLiteral("g_name")));
    sqlOrNothing(cxGrid21View, m_stats.goodsRowsSql(criteria(), cxGrid2View->text(row, QStringLiteral("g_sn"))));
}

void TF_Ywyxstj::btn_Search1Click()
{
    // The goods summary has no filter dialog; the button does nothing on that page.
    if (innerTab() == SalespersonStats::Tab::Goods)
        return;
    // The customer is dropped before the dialog opens, so cancelling leaves no customer set, while
    // the earlier warehouse and type stay in force.
    m_customer.clear();
    m_filter->prepare();
    if (masterdata::runDialog(m_filter) != QDialog::Accepted)
        return;
    m_warehouseName = m_filter->warehouseName();
    m_documentType = m_filter->documentType();
    m_customer = m_filter->customerCode();
    btnSearch1Click();
}

void TF_Ywyxstj::btn_ChaKanClick()
{
    // On the goods page the upper list holds sums, not documents, so the document number comes
    // from the goods rows below.
    DataGrid *g = innerTab() == SalespersonStats::Tab::Goods ? cxGrid21View : currentList();
    if (g->isEmpty())
        return;
    const int row = qMax(0, g->currentRow());
    // The documents list names the number column djh; the goods rows and the sold lines name it
    // gl_djh.
    const QString number = g->text(row, g == cxGrid1View ? QStringLiteral("djh") : QStringLiteral("gl_djh"));
    // Looks for a preview among the XS and XT kinds that fits the number. Without a match the
    // click ends quietly.
    const SourcePreview *p = findSourcePreview(previewsOf({QStringLiteral("XS"), QStringLiteral("XT")}), number);
    if (!p)
        return;
    // The callback lets the report open the print selection dialog while the preview is running.
    const report::Report r = sourcePreviewReport(
        *p, number, [](const QString &) { masterdata::runDialog(docframe::TF_PrinSele::instance()); });
    docframe::runDocumentReport(r, report::PrintMode::Preview, this);
}

void TF_Ywyxstj::btn_PrinClick()
{
    const SalespersonStats::Tab tab = innerTab();
    // The documents print by salesperson, and the list stays so sorted.
    if (tab == SalespersonStats::Tab::Documents)
        sqlOrNothing(cxGrid1View, m_stats.documentsSql(criteria(), true));
    docframe::runDocumentReport(m_stats.print(tab, criteria()), report::PrintMode::Preview, this);
}

// Exports the upper list, not the breakdown; the goods rows have their own export in the context
// menu.
void TF_Ywyxstj::btn_ExportClick() { exportGridWithDialog(currentList(), this); }

// --- the second tab ----------------------------------------------------------------------------

void TF_Ywyxstj::cxPageChange()
{
    // Runs on each switch to the second tab, so dates and staff choice start afresh there and do
    // not follow the first tab's.
    const QDate today = QDate::currentDate();
    tdate3->setDate(QDate(today.year(), today.month(), 1));
    tdate4->setDate(today);
    PopupMenu_Date->setPickers(tdate3, tdate4);
    fillCodeComboWhereAll(comUser1, QStringLiteral("jxc_user"), QStringLiteral("u_name"), QStringLiteral("u_sn"),
                          QStringLiteral("id"), QStringLiteral("where u_name<>''"), kAllStaffText);
    // This does not emit activated, hence the explicit search that follows.
    comUser1->setCurrentIndex(0);
    btnSearch2Click();
}

void TF_Ywyxstj::btnSearch2Click()
{
    // Commission is built from the dates for each use and not kept, so the statement, the
    // breakdown and the print each read the pickers anew. The staff member goes in by code here,
    // not by name as in criteria().
    const Commission commission(tdate3->date(), tdate4->date());
    sqlOrNothing(cxGrid4View, commission.staffSql(comUser1->currentCode()));
    setYwyDetailList3();
}

// Fills the customer breakdown for the staff member in the current row, or the first row if there
// is none. An empty staff list clears both grid and caption, so no earlier member's customers
// remain.
void TF_Ywyxstj::setYwyDetailList3()
{
    if (cxGrid4View->isEmpty()) {
        cxGrid5View->clearData();
        lblStaff->clear();
        return;
    }
    const int row = qMax(0, cxGrid4View->currentRow());
    lblStaff->setText(cxGrid4View->text(row, QStringLiteral("u_name")));
    const Commission commission(tdate3->date(), tdate4->date());
    sqlOrNothing(cxGrid5View, commission.customerSql(cxGrid4View->text(row, QStringLiteral("u_sn"))));
}

void TF_Ywyxstj::btn_Prin2Click()
{
    // Prints for the staff member chosen in the combo, not for the row selected in the grid.
    docframe::runDocumentReport(Commission(tdate3->date(), tdate4->date()).report(comUser1->currentCode()),
                                report::PrintMode::Preview, this);
}

void TF_Ywyxstj::btn_Export2Click() { exportGridWithDialog(cxGrid4View, this); }

void TF_Ywyxstj::keyPressEvent(QKeyEvent *event)
{
    // F2 runs the first tab's search whichever tab is shown.
    if (event->key() == Qt::Key_F2) {
        btnSearch1Click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TF_Ywyxstj::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // Fixes the height of the breakdowns and leaves the rest to the lists above. Up to a height of
    // 650 it is 245; beyond that it is half of what remains after 260, less 30, in whole numbers:
    // 700 gives 440 / 2 - 30 = 190, and 1000 gives 340.
    const int h = height() <= 650 ? 245 : (height() - 260) / 2 - 30;
    for (QWidget *panel : m_breakdowns)
        panel->setFixedHeight(h);
}

} // namespace jxc::accounts
