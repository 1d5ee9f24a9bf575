/*
 * Lets the user keep one customer's prices: a grid of the prices, a goods panel that takes the
 * grid's window space while choosing, and a second dialog for the price and note. The customer
 * comes from gKhSn in the shared context, which must stay set while the window is open. For an add
 * or a change, runSele puts the goods code and mode into the context and the row id into the
 * dialog, which loads itself from them when shown. The dialog saves through CustomerPriceLogic and
 * closes only on success, and the window then queries the prices again.
 */
#include "masterdata/partners/khbj.h"

#include "core/base/context.h"
#include "core/base/formats.h"
#include "masterdata/listwindow.h"
#include "masterdata/mdcommon.h"
#include "ui/compactbutton.h"
#include "ui/currencyedit.h"
#include "ui/datagrid.h"
#include "ui/formatsetters.h"
#include "ui/gridexport.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QVBoxLayout>

namespace jxc::masterdata {

namespace {

// These two strings are the contract between runSele and the dialog through gSeleMode. With any
// other value, the empty one included, the dialog's OK saves nothing.
const QString kModeAdd = QStringLiteral("add");
const QString kModeModi = QStringLiteral("modi");

// The goods block of the dialog: caption and the goods column it shows.
const QList<QPair<QString, QString>> &goodsFields()
{
    // The position in this list ties the parts together: the constructor makes one label per
    // entry, and showEvent fills label i from entry i. A new entry needs only a column of
    // jxc_goods, since the goods row is read with select *.
    static const QList<QPair<QString, QString>> fields{
        {QStringLiteral("商品编号："), QStringLiteral("g_sn")},    {QStringLiteral("商品名称："), QStringLiteral("g_name")},
        {QStringLiteral("规格型号："), QStringLiteral("gg_name")}, {QStringLiteral("单        位："), QStringLiteral("dw_name")},
        {QStringLiteral("生产厂商："), QStringLiteral("g_sccs")},  {QStringLiteral("颜        色："), QStringLiteral("color_name")},
        {QStringLiteral("当前库存："), QStringLiteral("g_kc")},    {QStringLiteral("备        注："), QStringLiteral("g_bz")}};
    return fields;
}

const QString kCaptionWidth = QStringLiteral("商品编号：");

} // namespace

// --- the dialog ------------------------------------------------------------------------------

TF_Khbj_Sele::TF_Khbj_Sele(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_Khbj_Sele"));
    setWindowTitle(QStringLiteral("客户报价设置"));

    auto *goods = new QGridLayout;
    goods->setHorizontalSpacing(8);
    goods->setVerticalSpacing(8);
    // Two entries share a grid row, each taking a caption column and a value column. Entry 3, for
    // example, lands in row 3 / 2 = 1 with its caption in column (3 % 2) * 2 = 2 and its value in
    // column 3.
    for (int i = 0; i < goodsFields().size(); ++i) {
        const auto &[caption, field] = goodsFields().at(i);
        auto *value = new QLabel(this);
        value->setObjectName(QStringLiteral("lbl_") + field);
        value->setMinimumWidth(160);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        // Appended in goodsFields() order, because showEvent addresses the labels by the same
        // index.
        m_goodsLabels << value;
        goods->addWidget(new FormCaption(caption, kCaptionWidth, this), i / 2, (i % 2) * 2);
        goods->addWidget(value, i / 2, (i % 2) * 2 + 1);
    }
    auto *goodsFrame = new QFrame(this);
    goodsFrame->setFrameShape(QFrame::StyledPanel);
    goodsFrame->setLayout(goods);

    edtPrice = new CurrencyEdit(this);
    edtPrice->setObjectName(QStringLiteral("edtPrice"));
    edtNote = new QLineEdit(this);
    edtNote->setObjectName(QStringLiteral("edtNote"));
    // The same limit is applied again when the note is stored, so the user sees the cut while
    // typing instead of after saving.
    edtNote->setMaxLength(CustomerPriceLogic::noteLimit());
    auto *inputs = new QGridLayout;
    inputs->setHorizontalSpacing(8);
    inputs->addWidget(new FormCaption(QStringLiteral("商品价格："), kCaptionWidth, this), 0, 0);
    inputs->addWidget(edtPrice, 0, 1);
    inputs->addWidget(new FormCaption(QStringLiteral("备        注："), kCaptionWidth, this), 1, 0);
    inputs->addWidget(edtNote, 1, 1);
    inputs->setColumnStretch(1, 1);

    btnOK = formButton(this, "btnOK", QStringLiteral("确定(F5)"));
    btnExit = formButton(this, "btnExit", QStringLiteral("退出(Esc)"));
    auto *buttons = dialogButtonRow({btnOK, btnExit});

    auto *v = dialogBody(this);
    v->setSpacing(12);
    v->addWidget(goodsFrame);
    v->addLayout(inputs);
    v->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, &TF_Khbj_Sele::btnOKClick);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, this, &TF_Khbj_Sele::btnOKClick);
    enterMovesFocus(this);
}

void TF_Khbj_Sele::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimized window is
    // restored. Loading again then would overwrite what the user has typed.
    if (event->spontaneous())
        return;
    setJeEditFormat(edtPrice);
    // The dialog object is reused, so each opening reads the goods afresh by the code in gSeleKey.
    // If no goods row matches, the map is empty: the labels go blank and the stock is formatted
    // from 0.
    const QVariantMap goods = m_logic.goods(ctx().gSeleKey);
    for (int i = 0; i < goodsFields().size(); ++i) {
        const QString &field = goodsFields().at(i).second;
        const QVariant v = goods.value(field);
        m_goodsLabels.at(i)->setText(field == QLatin1String("g_kc") ? formatQuantity(v.toDouble()) : v.toString());
    }
    // The goods' g_jj is the starting price for an add. In mode "modi" it is replaced below by the
    // stored kb_dj.
    edtPrice->setValue(goods.value(QStringLiteral("g_jj")).toDouble());
    setWindowTitle(QStringLiteral("修改报价"));
    if (ctx().gSeleMode == kModeAdd) {
        setWindowTitle(QStringLiteral("添加报价"));
        edtNote->clear();
    } else if (ctx().gSeleMode == kModeModi) {
        // m_priceId must have been set before the dialog is shown. If the row no longer exists,
        // the price becomes 0 and the note empty.
        const QVariantMap row = m_logic.price(m_priceId);
        edtPrice->setValue(row.value(QStringLiteral("kb_dj")).toDouble());
        edtNote->setText(row.value(QStringLiteral("kb_note")).toString());
    }
    edtPrice->setFocus();
    edtPrice->selectAll();
}

void TF_Khbj_Sele::btnOKClick()
{
    // Stays false when the logic refuses the input or the mode is unknown, and the dialog then
    // remains open with the user's entries. add returns a row id, so 0 is its refusal, while
    // modify reports a bool.
    bool saved = false;
    if (ctx().gSeleMode == kModeAdd)
        saved = m_logic.add(ctx().gKhSn, ctx().gSeleKey, edtPrice->value(), edtNote->text()) != 0;
    else if (ctx().gSeleMode == kModeModi)
        saved = m_logic.modify(m_priceId, edtPrice->value(), edtNote->text());
    if (saved)
        accept();
}

// --- the window ------------------------------------------------------------------------------

TF_Khbj::TF_Khbj(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_Khbj"));
    setWindowTitle(QStringLiteral("客户报价"));
    resize(860, 500);

    btnGoods = formButton(this, "btnGoods", QStringLiteral("..."));
    makeCompactButton(btnGoods);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("报价商品："), this));
    top->addWidget(btnGoods);
    top->addStretch();

    dbgPrice = new DataGrid(this);
    dbgPrice->setObjectName(QStringLiteral("dbgPrice"));
    dbgPrice->addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 90)->setFooterCount(QStringLiteral("记录数："));
    dbgPrice->addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 150);
    dbgPrice->addColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), 50);
    dbgPrice->addColumn(QStringLiteral("gg_name"), QStringLiteral("规格型号"), 90);
    dbgPrice->addColumn(QStringLiteral("kb_dj"), QStringLiteral("报价"), 80);
    dbgPrice->addColumn(QStringLiteral("kb_note"), QStringLiteral("备注"), 120);
    dbgPrice->addColumn(QStringLiteral("kb_date"), QStringLiteral("报价日期"), 80);
    dbgPrice->setColumnAutoWidth(true);

    // The goods to choose from, over the price list until one is picked.
    pnlGoods = new QFrame(this);
    pnlGoods->setObjectName(QStringLiteral("pnlGoods"));
    pnlGoods->setFrameShape(QFrame::StyledPanel);
    pnlGoods->setAutoFillBackground(true);
    // The grid and both panel buttons are children of pnlGoods, so hiding or showing the panel
    // takes them along.
    dbgGoods = new DataGrid(pnlGoods);
    dbgGoods->setObjectName(QStringLiteral("dbgGoods"));
    dbgGoods->addColumn(QStringLiteral("g_sn"), QStringLiteral("商品编号"), 90);
    dbgGoods->addColumn(QStringLiteral("g_name"), QStringLiteral("商品名称"), 150);
    dbgGoods->addColumn(QStringLiteral("dw_name"), QStringLiteral("单位"), 50);
    dbgGoods->addColumn(QStringLiteral("gg_name"), QStringLiteral("规格型号"), 90);
    dbgGoods->addColumn(QStringLiteral("g_jj"), QStringLiteral("商品进价"), 80);
    dbgGoods->addColumn(QStringLiteral("g_pjjj"), QStringLiteral("平均进价"), 80);
    dbgGoods->addColumn(QStringLiteral("g_sj"), QStringLiteral("商品售价"), 80);
    dbgGoods->setColumnAutoWidth(true);
    btnGoodsOK = formButton(pnlGoods, "btnGoodsOK", QStringLiteral("确定(F5)"));
    btnGoodsExit = formButton(pnlGoods, "btnGoodsExit", QStringLiteral("退出(Esc)"));
    auto *panelButtons = new QHBoxLayout;
    panelButtons->addStretch();
    panelButtons->addWidget(btnGoodsOK);
    panelButtons->addWidget(btnGoodsExit);
    auto *pv = new QVBoxLayout(pnlGoods);
    pv->setContentsMargins(6, 6, 6, 6);
    pv->addWidget(dbgGoods, 1);
    pv->addLayout(panelButtons);
    pnlGoods->hide();

    btnDele = formButton(this, "btnDele", QStringLiteral("删除"));
    btnExit = formButton(this, "btnExit", QStringLiteral("退出"));
    btnAdd = formButton(this, "btnAdd", QStringLiteral("增加"));
    btnModi = formButton(this, "btnModi", QStringLiteral("修改"));
    btnExport = formButton(this, "btnExport", QStringLiteral("导出"));
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {btnAdd, btnModi, btnDele, btnExport})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(btnExit);

    auto *body = new QVBoxLayout;
    body->addWidget(dbgPrice, 1);
    // Both widgets share the stretch, and a hidden one takes no space in the layout. The price
    // grid therefore has the whole area until the goods panel is shown.
    body->addWidget(pnlGoods, 1);

    auto *v = new QVBoxLayout(this);
    v->addLayout(top);
    v->addLayout(body, 1);
    v->addLayout(buttons);

    // The "..." button and the add button do the same thing: they only open the goods panel. The
    // add itself starts when a goods row is confirmed there.
    connect(btnGoods, &QPushButton::clicked, this, &TF_Khbj::btnAddClick);
    connect(btnAdd, &QPushButton::clicked, this, &TF_Khbj::btnAddClick);
    connect(btnModi, &QPushButton::clicked, this, &TF_Khbj::btnModiClick);
    connect(btnDele, &QPushButton::clicked, this, &TF_Khbj::btnDeleClick);
    connect(btnExport, &QPushButton::clicked, this, &TF_Khbj::btnExportClick);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnGoodsOK, &QPushButton::clicked, this, &TF_Khbj::btnGoodsOKClick);
    connect(btnGoodsExit, &QPushButton::clicked, this, &TF_Khbj::btnGoodsExitClick);
    connect(dbgGoods, &DataGrid::rowDoubleClicked, this, &TF_Khbj::btnGoodsOKClick);
    connect(dbgPrice, &DataGrid::rowDoubleClicked, this, &TF_Khbj::btnModiClick);
    // F5 confirms a goods row while the panel is open and does nothing otherwise, as the price
    // list has no action on that key.
    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, this, [this] {
        if (isGoodsPanelShown())
            btnGoodsOKClick();
    });
}

TF_Khbj_Sele *TF_Khbj::seleDialog()
{
    // Created on first use and then kept, with this window as its Qt parent and owner. Because the
    // object is reused, its contents must be renewed in its showEvent and not in its constructor.
    if (!m_sele)
        m_sele = new TF_Khbj_Sele(this);
    return m_sele;
}

// isVisibleTo asks whether the panel would show if this window did, so the answer does not depend
// on the window itself being on screen.
bool TF_Khbj::isGoodsPanelShown() const { return pnlGoods->isVisibleTo(this); }

void TF_Khbj::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A restore from the minimized state must not close the goods panel or query the grids again.
    if (event->spontaneous())
        return;
    pnlGoods->hide();
    // The formats are applied on each opening because the window object outlives a single run.
    setJeColumnFormat(dbgPrice->column(QStringLiteral("kb_dj")));
    for (const char *f : {"g_jj", "g_pjjj", "g_sj"})
        setJeColumnFormat(dbgGoods->column(QString::fromLatin1(f)));
    reloadPrices();
    // The goods are queried once per opening, not each time the panel is shown, so the panel's
    // list stays the same while the window is open.
    const ListQuery goods = m_logic.goodsQuery();
    dbgGoods->setQuery(goods.sql, goods.binds);
}

void TF_Khbj::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    if (event->spontaneous())
        return;
    // The window is hidden rather than destroyed between runs. Emptying both grids keeps one
    // customer's rows from still being there when it opens for the next.
    dbgPrice->clearData();
    dbgGoods->clearData();
}

void TF_Khbj::keyPressEvent(QKeyEvent *event)
{
    // Escape closes the goods panel first. Without this check QDialog would take the key as a
    // reject and close the whole window.
    if (event->key() == Qt::Key_Escape && isGoodsPanelShown()) {
        btnGoodsExitClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TF_Khbj::reloadPrices(const QString &selectGoods)
{
    // The customer is read from the context at each reload and not stored in the window, so gKhSn
    // may be cleared only after the window has closed.
    const ListQuery q = m_logic.priceQuery(ctx().gKhSn);
    dbgPrice->setQuery(q.sql, q.binds);
    // A fresh query loses the current row, so the goods just added or changed are looked up again
    // by their code. After a delete no code is passed and nothing is selected here.
    if (!selectGoods.isEmpty())
        selectGridRow(dbgPrice, QStringLiteral("g_sn"), selectGoods);
}

void TF_Khbj::runSele(const QString &mode, const QString &gSn, qint64 priceId)
{
    pnlGoods->hide();
    TF_Khbj_Sele *dialog = seleDialog();
    // The id, goods code and mode must all be set before runDialog, because the dialog reads them
    // in its showEvent.
    dialog->setPriceId(priceId);
    ctx().gSeleKey = gSn;
    ctx().gSeleMode = mode;
    const int result = runDialog(dialog);
    // Cleared after the dialog closes, whether accepted or not, so that no later reader of the
    // context takes the old mode or goods code for its own.
    ctx().gSeleMode.clear();
    ctx().gSeleKey.clear();
    // gSn is a parameter and still holds the code here, although gSeleKey is already empty. A
    // cancelled dialog changes nothing, so the list is left alone.
    if (result == QDialog::Accepted)
        reloadPrices(gSn);
}

void TF_Khbj::btnAddClick()
{
    pnlGoods->show();
    dbgGoods->setFocus();
}

void TF_Khbj::btnGoodsOKClick()
{
    const int row = dbgGoods->currentRow();
    if (dbgGoods->isEmpty() || row < 0)
        return;
    // An add has no price row yet, so the id is 0; the dialog does not use it in this mode.
    runSele(kModeAdd, dbgGoods->text(row, QStringLiteral("g_sn")), 0);
}

void TF_Khbj::btnGoodsExitClick() { pnlGoods->hide(); }

void TF_Khbj::btnModiClick()
{
    const int row = dbgPrice->currentRow();
    if (dbgPrice->isEmpty() || row < 0)
        return;
    // The grid has no "id" column on display, but the price query selects a.*, so the value can be
    // read from the row. That id, and not the goods code, names the price row to change.
    runSele(kModeModi, dbgPrice->text(row, QStringLiteral("g_sn")), dbgPrice->value(row, QStringLiteral("id")).toLongLong());
}

void TF_Khbj::btnDeleClick()
{
    const int row = dbgPrice->currentRow();
    if (dbgPrice->isEmpty() || row < 0)
        return;
    // remove asks the user itself and returns false on a no, in which case the list and its
    // current row stay as they are.
    if (m_logic.remove(dbgPrice->value(row, QStringLiteral("id")).toLongLong()))
        reloadPrices();
}

void TF_Khbj::btnExportClick() { exportGridWithDialog(dbgPrice, this); }

} // namespace jxc::masterdata
