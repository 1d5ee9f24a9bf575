/*
 * Shows one document line for editing and passes the typed values to a LineEditor, which loads the
 * line and writes it. The constructor builds the widgets once from the kind; each showing then
 * loads the values and decides what is visible, so one dialog can serve line after line. While it
 * is open, quantity, price, discount and amount update each other through signals, and m_loading
 * holds that calculation back during loading. OK gathers the edits into a LineValues and closes
 * the dialog only when the editor accepts them.
 */
#include "docframe/linedialog.h"

#include "core/base/context.h"
#include "core/base/formats.h"
#include "docframe/docgrid.h"
#include "masterdata/listwindow.h"
#include "masterdata/mdcommon.h"
#include "ui/currencyedit.h"
#include "ui/datagrid.h"
#include "ui/formatsetters.h"
#include "ui/keyentry.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QTableView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QShowEvent>
#include <QVBoxLayout>

namespace jxc::docframe {

// Most widgets are created whatever the kind and hidden later, because their visibility depends on
// rights and options read at each showing. No line value is loaded here; the line is not known
// until formActivate opens it.
LineDialog::LineDialog(const DocKind &kind, const QString &formName, const QString &caption, QWidget *parent)
    : QDialog(parent), m_editor(kind)
{
    setObjectName(formName);
    setWindowTitle(caption);
    resize(640, 520);

    auto *info = new QGroupBox(QStringLiteral("商品信息"), this);
    auto *ig = new QGridLayout(info);
    ig->setHorizontalSpacing(10);
    gsn = masterdata::formValueLabel(info, "gsn");
    gname = masterdata::formValueLabel(info, "gname");
    ggname = masterdata::formValueLabel(info, "ggname");
    dwname = masterdata::formValueLabel(info, "dwname");
    colorname = masterdata::formValueLabel(info, "colorname");
    gbz = masterdata::formValueLabel(info, "gbz");
    gsccs = masterdata::formValueLabel(info, "gsccs");
    gkc = masterdata::formValueLabel(info, "gkc");
    labColor = new masterdata::FormCaption(QStringLiteral("颜        色："), QStringLiteral("商品编号："), info);
    const struct {
        const char *caption;
        QLabel *value;
        QLabel *captionLabel;
    } pairs[] = {{"商品编号：", gsn, nullptr},       {"商品名称：", gname, nullptr},
                 {"规格型号：", ggname, nullptr},    {"单        位：", dwname, nullptr},
                 {nullptr, colorname, labColor},      {"备        注：", gbz, nullptr},
                 {"生产厂商：", gsccs, nullptr},     {"当前库存：", gkc, nullptr}};
    // The pairs fill a four-column grid, two to a row: the sixth, i = 5, puts its caption in row
    // 2, column 2 and its value in column 3. The colour caption comes ready-made because
    // formActivate must hide it together with its value.
    int i = 0;
    for (const auto &p : pairs) {
        QLabel *cap = p.captionLabel
            ? p.captionLabel
            : new masterdata::FormCaption(QString::fromUtf8(p.caption), QStringLiteral("商品编号："), info);
        ig->addWidget(cap, i / 2, (i % 2) * 2, Qt::AlignRight);
        ig->addWidget(p.value, i / 2, (i % 2) * 2 + 1);
        ++i;
    }
    ig->setColumnStretch(1, 1);
    ig->setColumnStretch(3, 1);

    auto *input = new QGridLayout;
    labScjj = makeLabel(this, QStringLiteral("上次进价："));
    gscjj = masterdata::formValueLabel(this, "gscjj");
    labPrice = makeLabel(this, QStringLiteral("参考进价："));
    tgpjjj = new CurrencyEdit(this);
    tgpjjj->setObjectName(QStringLiteral("tgpjjj"));
    tsl = new CurrencyEdit(this);
    tsl->setObjectName(QStringLiteral("tsl"));
    tsl->setMaxTextLength(9);
    labAmount = makeLabel(this, QStringLiteral("总金额："));
    tzje = new CurrencyEdit(this);
    tzje->setObjectName(QStringLiteral("tzje"));
    labNote = makeLabel(this, QStringLiteral("备注："));
    tnote = new QLineEdit(this);
    tnote->setObjectName(QStringLiteral("tnote"));
    tnote->setMaxLength(64);
    // Discount, discounted price and cost: shown for kinds with those columns.
    Ldzl = makeLabel(this, QStringLiteral("打折率："));
    tdzl = new CurrencyEdit(this);
    tdzl->setObjectName(QStringLiteral("tdzl"));
    // Four decimals fit the six characters allowed: 0.8765 uses them all.
    tdzl->setDecimalPlaces(4);
    tdzl->setMaxTextLength(6);
    tdzl->setStyleSheet(QStringLiteral("color: blue;"));
    ldazhe = new QLabel(QStringLiteral("1为不打折,0.8为打8折"), this);
    ldazhe->setObjectName(QStringLiteral("ldazhe"));
    Lzhj2 = makeLabel(this, QStringLiteral("折后单价："));
    lzhj = masterdata::formValueLabel(this, "lzhj");
    lcbj = makeLabel(this, QStringLiteral("成本价："));
    tcbj = new CurrencyEdit(this);
    tcbj->setObjectName(QStringLiteral("tcbj"));
    btnSpsj = new QToolButton(this);
    btnSpsj->setObjectName(QStringLiteral("btnSpsj"));
    btnSpsj->setText(QStringLiteral("..."));
    btnSpsj->setFocusPolicy(Qt::NoFocus);
    auto *priceBox = new QHBoxLayout;
    priceBox->setContentsMargins(0, 0, 0, 0);
    priceBox->addWidget(tgpjjj, 1);
    priceBox->addWidget(btnSpsj);
    labSalePrice = makeLabel(this, QStringLiteral("售价："));
    tgsj = masterdata::formValueLabel(this, "tgsj");
    priceBox->addWidget(labSalePrice);
    priceBox->addWidget(tgsj, 1);
    labSl = makeLabel(this, QStringLiteral("数量："), QStringLiteral("labSl"));
    input->addWidget(labScjj, 0, 0, Qt::AlignRight);
    input->addWidget(gscjj, 0, 1);
    input->addWidget(labPrice, 0, 2, Qt::AlignRight);
    input->addLayout(priceBox, 0, 3);
    input->addWidget(Ldzl, 1, 0, Qt::AlignRight);
    input->addWidget(tdzl, 1, 1);
    input->addWidget(Lzhj2, 1, 2, Qt::AlignRight);
    input->addWidget(lzhj, 1, 3);
    input->addWidget(ldazhe, 2, 1);
    input->addWidget(labSl, 3, 0, Qt::AlignRight);
    input->addWidget(tsl, 3, 1);
    input->addWidget(labAmount, 3, 2, Qt::AlignRight);
    input->addWidget(tzje, 3, 3);
    input->addWidget(lcbj, 4, 0, Qt::AlignRight);
    input->addWidget(tcbj, 4, 1);
    input->addWidget(labNote, 5, 0, Qt::AlignRight);
    input->addWidget(tnote, 5, 1, 1, 3);

    cxGridView = makeGrid(this, QStringLiteral("cxGridView"), kind.historyColumns);
    cxGridView->setColumnAutoWidth(true);

    // The kind's further fields, two to a row below the remark.
    QList<QWidget *> fieldOrder;
    int fieldIndex = 0;
    for (const LineFieldDef &f : kind.lineFields) {
        QWidget *edit = nullptr;
        if (f.number) {
            auto *e = new CurrencyEdit(this);
            e->setMaxTextLength(9);
            edit = e;
        } else {
            auto *e = new QLineEdit(this);
            if (f.maxLength > 0)
                e->setMaxLength(f.maxLength);
            edit = e;
        }
        edit->setObjectName(f.name);
        // The name is the key under which formActivate looks up the value and values() returns it.
        // It must be unique within the kind, as a second field of the same name would replace the
        // first here.
        m_fields.insert(f.name, edit);
        fieldOrder << edit;
        // The fixed edits end in row 5, so these start in row 6: the fourth field, index 3, has
        // its caption in row 7, column 2 and its edit in column 3.
        const int row = 6 + fieldIndex / 2;
        const int column = (fieldIndex % 2) * 2;
        input->addWidget(makeLabel(this, f.caption), row, column, Qt::AlignRight);
        input->addWidget(edit, row, column + 1);
        ++fieldIndex;
    }
    QGroupBox *detail = nullptr;
    // Without a detail query neither m_detailPage nor cxGridPl is created, so later code tests
    // these pointers before using them.
    if (kind.lineDetail.sql) {
        detail = new QGroupBox(kind.lineDetail.caption, this);
        detail->setObjectName(QStringLiteral("detailPage"));
        cxGridPl = makeGrid(detail, QStringLiteral("cxGridPl"), kind.lineDetail.columns);
        cxGridPl->setColumnAutoWidth(true);
        applyColumnRules(cxGridPl, kind.lineDetail.columns, true);
        resize(800, 560);
        auto *dl = new QVBoxLayout(detail);
        dl->setContentsMargins(4, 4, 4, 4);
        dl->addWidget(cxGridPl);
        m_detailPage = detail;
        if (!kind.lineDetail.alertField.isEmpty()) {
            const QString field = kind.lineDetail.alertField;
            cxGridPl->setTextColorRule([this, field](int row, const QString &) {
                return cxGridPl->value(row, field).toDouble() != 0 ? QColor(Qt::red) : QColor();
            });
        }
    }

    btnOK = makeButton(this, QStringLiteral("btnOK"), QStringLiteral("确定(F5)"));
    btnCancel = makeButton(this, QStringLiteral("btnCancel"), QStringLiteral("退出(Esc)"));
    auto *buttons = dialogButtonRow({btnOK, btnCancel});

    auto *v = new QVBoxLayout(this);
    v->addWidget(info);
    v->addLayout(input);
    v->addWidget(cxGridView, 1);
    if (detail)
        v->addWidget(detail, 1);
    v->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, &LineDialog::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, this, &LineDialog::btnOKClick);
    tsl->installEventFilter(this);
    connect(tsl, &CurrencyEdit::valueChanged, this, &LineDialog::recompute);
    connect(tgpjjj, &CurrencyEdit::valueChanged, this, &LineDialog::recompute);
    // Amount and discount listen to textEdited, which Qt emits for typing but not for text set by
    // code. So recompute can write the amount without amountTyped taking it for input, and
    // amountTyped can set the discount without starting a recompute. Price listens to
    // valueChanged, so code that sets it and must keep the amount has to block the signal.
    connect(tzje, &QLineEdit::textEdited, this, &LineDialog::amountTyped);
    connect(tdzl, &QLineEdit::textEdited, this, &LineDialog::discountTyped);
    connect(btnSpsj, &QToolButton::clicked, this, &LineDialog::pickPrice);
    connect(cxGridView, &DataGrid::rowDoubleClicked, this, &LineDialog::historyPicked);
    // Tab walks every field; Enter walks the daily path, quantity then
    // price, and confirms the line from the price (the amount follows from
    // them, the remark is reached by Tab).
    setTabChain(QList<QWidget *>{tsl} + fieldOrder + QList<QWidget *>{tgpjjj, tzje, tnote, btnOK, btnCancel,
                                                                         cxGridView->view()});
    // The kind's fields follow the quantity on the Enter path.
    setEnterOrder(QList<QWidget *>{tsl} + fieldOrder + QList<QWidget *>{tgpjjj}, btnOK);
    if (cxGridPl)
        connect(tsl, &CurrencyEdit::valueChanged, this, &LineDialog::reloadDetail);
    setEnterOrder({tzje, tnote}, btnOK);
}

// Each showing by the program loads the line anew. Spontaneous show events come from the window
// system, for instance when a minimised window is restored, and loading on those would discard
// what was typed.
void LineDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        formActivate();
}

bool LineDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The quantity takes no minus sign unless the kind's lines may be
    // negative; the edit would take it before the dialog's own key handling.
    if (watched == tsl && event->type() == QEvent::KeyPress && !m_editor.kind().lineQuantityTakesMinus
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Minus)
        return true;
    return QDialog::eventFilter(watched, event);
}

// The caller must put the mode and the goods code into the login context (gSeleMode, gSeleKey)
// before showing the dialog, as they are read from there. Visibility is decided afresh each time,
// since rights, options and the gift state can differ between showings.
void LineDialog::formActivate()
{
    // Until this is cleared at the end, recompute and amountTyped return at once. Otherwise
    // setting price and quantity would calculate from half-loaded edits; the amount from
    // initialValues is shown as it is, even where it differs from quantity times price.
    m_loading = true;
    m_historyPrice = false;
    const LoginContext &c = ctx();
    LineTarget t = m_target;
    t.mode = lineModeOf(m_editor.kind(), c.gSeleMode);
    t.goods = c.gSeleKey;
    // Goods, stock text, initial values and history asked for below all belong to the line opened
    // here, so this call has to come first.
    m_editor.open(t);
    const QVariantMap &g = m_editor.goods();
    gsn->setText(g.value(QStringLiteral("g_sn")).toString());
    gname->setText(g.value(QStringLiteral("g_name")).toString());
    ggname->setText(g.value(QStringLiteral("gg_name")).toString());
    dwname->setText(g.value(QStringLiteral("dw_name")).toString());
    colorname->setText(g.value(QStringLiteral("color_name")).toString());
    gbz->setText(g.value(QStringLiteral("g_bz")).toString());
    gsccs->setText(g.value(QStringLiteral("g_sccs")).toString());
    gkc->setText(m_editor.stockText());
    gscjj->setText(QStringLiteral("￥") + numberText(g.value(QStringLiteral("g_scjj")).toDouble()) + QStringLiteral("元"));

    setJeEditFormat(tgpjjj);
    setJeEditFormat(tzje);
    setSlEditFormat(tsl);
    tsl->setMaxTextLength(9);
    const LineValues v = m_editor.initialValues();
    tgpjjj->setValue(v.price);
    // Where the kind wants it, adding pick after pick leaves the previous quantity in the edit:
    // after a line with 12 the next one opens with 12. The first showing has nothing to keep and
    // takes the initial quantity.
    const bool keepLast = m_editor.kind().lineKeepsLastQuantity && t.mode == LineMode::AddScratch && m_shownOnce;
    if (!keepLast)
        tsl->setValue(v.quantity);
    m_shownOnce = true;
    tnote->setText(v.remark);
    tdzl->setValue(v.discount);
    tcbj->setValue(v.cost);
    setJeEditFormat(tcbj);
    lzhj->setText(numberText(v.discount * v.price));
    tzje->setValue(v.amount);
    setGridSql(cxGridView, m_editor.historySql());
    const DocKind &k = m_editor.kind();
    // A kind without a line history (stock documents) shows no empty grid.
    cxGridView->setVisible(static_cast<bool>(k.historySql));
    // One right governs the history columns, price, amount and discount together; which right it
    // is depends on the kind's priceRight.
    const bool cost = pricesVisible(k.priceRight);
    applyColumnRules(cxGridView, k.historyColumns, cost);
    if (!k.linePriceCaption.isEmpty())
        labPrice->setText(k.linePriceCaption);
    if (!k.lineQuantityCaption.isEmpty())
        labSl->setText(k.lineQuantityCaption);
    // A shown sale price takes the place of the price edit. The hidden edit still holds the line's
    // price, and values() still reads it.
    const bool salePrice = k.lineShowsSalePrice && k.lineShowsSalePrice();
    for (QWidget *w : std::initializer_list<QWidget *>{labPrice, tgpjjj})
        w->setVisible(cost && k.linePriceEdit && !salePrice);
    labSalePrice->setVisible(salePrice);
    tgsj->setVisible(salePrice);
    tgsj->setText(formatAmount(v.salePrice));
    for (QWidget *w : std::initializer_list<QWidget *>{labAmount, tzje})
        w->setVisible(cost && k.lineAmountEdit);
    // The last purchase price is a cost figure: only where the cost right rules.
    for (QWidget *w : std::initializer_list<QWidget *>{labScjj, gscjj})
        w->setVisible(cost && k.lineAmountEdit && k.priceRight == PriceRight::Cost);
    const bool gift = m_editor.isGift();
    // The kind must store a discount, prices must be visible, cs_jhzk must be on and the line must
    // not be a gift. The result is kept in m_discountShown because amountTyped needs it to choose
    // between changing the discount and changing the price.
    const bool discount = !k.tables.lineDiscount.isEmpty() && cost && c.isOn(QStringLiteral("cs_jhzk")) && !gift;
    for (QWidget *w : std::initializer_list<QWidget *>{Ldzl, tdzl, Lzhj2, lzhj})
        w->setVisible(discount);
    m_discountShown = discount;
    ldazhe->setVisible(false);
    const bool costEdit = k.lineCostEditable() && !gift;
    lcbj->setVisible(costEdit);
    tcbj->setVisible(costEdit);
    btnSpsj->setVisible(k.pricePicker && cost && !gift);
    // The price may be changed only with cs_xgdj where the kind offers a
    // price picker (sales); the discount stays open.
    const bool priceOpen = !k.pricePicker || c.isOn(QStringLiteral("cs_xgdj"));
    tgpjjj->setEnabled(priceOpen);
    btnSpsj->setEnabled(priceOpen);
    // This has to follow the blocks above because it overrides them: a gift line hides price and
    // amount even where the price right would show them.
    if (gift) {
        for (QWidget *w : std::initializer_list<QWidget *>{labPrice, tgpjjj, labScjj, gscjj, labAmount, tzje, btnSpsj})
            w->setVisible(false);
    }
    const bool remark = c.isNotOff(QStringLiteral("cs_possk")) && !k.tables.lineRemark.isEmpty();
    labNote->setVisible(remark);
    tnote->setVisible(remark);
    const bool colour = c.isOn(QStringLiteral("cs_ys"));
    labColor->setVisible(colour);
    colorname->setVisible(colour);
    for (const LineFieldDef &f : k.lineFields) {
        QWidget *w = m_fields.value(f.name);
        // CurrencyEdit is tested first because it is itself a QLineEdit; with the tests swapped,
        // numeric fields would be filled as plain text. A name missing from the values gives 0 or
        // an empty text.
        if (auto *e = qobject_cast<CurrencyEdit *>(w)) {
            setJeEditFormat(e);
            e->setValue(v.fields.value(f.name).toDouble());
        } else if (auto *e = qobject_cast<QLineEdit *>(w)) {
            e->setText(v.fields.value(f.name).toString());
        }
    }
    if (m_detailPage) {
        m_detailPage->setVisible(!k.lineDetail.shown || k.lineDetail.shown());
        // Called directly because the quantity's signal is not enough: a kept quantity was not set
        // at all, while the goods may be different.
        reloadDetail();
    }
    // Without a grid to fill the height the dialog is as high as what it
    // shows; the layout is measured again first, as the rows of the fields
    // hidden above have not been taken out of it yet.
    if (!cxGridView->isVisibleTo(this) && !(m_detailPage && m_detailPage->isVisibleTo(this))) {
        layout()->invalidate();
        layout()->activate();
        // The width only grows: at 640 with a hint of 600 it stays 640. The height follows the
        // hint up or down.
        resize(qMax(width(), sizeHint().width()), sizeHint().height());
    }
    tsl->setFocus();
    tsl->selectAll();
    m_loading = false;
}

// This is not held back by m_loading, so setting the quantity during loading may already run the
// query. That works because the editor has been opened by then.
void LineDialog::reloadDetail()
{
    // A quantity not above 0 keeps the rows shown.
    if (!cxGridPl || tsl->value() <= 0)
        return;
    setGridSql(cxGridPl, m_editor.kind().lineDetail.sql(m_editor.goods(), tsl->value()));
    // Nothing selected: the rows' colours show.
    if (QItemSelectionModel *selection = cxGridPl->view()->selectionModel())
        selection->clear();
}

// The factor depends on whether the kind stores a discount, not on whether the edit is visible, so
// a hidden discount still counts. With discount 0.8, price 50 and quantity 2, the discounted price
// reads 40 and the amount is amountOf(2, 40).
void LineDialog::recompute()
{
    if (m_loading)
        return;
    const double factor = m_editor.kind().tables.lineDiscount.isEmpty() ? 1 : tdzl->value();
    lzhj->setText(numberText(factor * tgpjjj->value()));
    tzje->setValue(LineEditor::amountOf(tsl->value(), factor * tgpjjj->value()));
}

// The hint appears with the first typed character and stays until the next showing. At 0 the
// discounted price and the amount keep their last values.
void LineDialog::discountTyped()
{
    ldazhe->setVisible(true);
    // A discount of 0 is refused at OK; it computes nothing.
    if (tdzl->value() != 0)
        recompute();
}

// A negative result from the picker leaves the price as it was, while 0 is taken as a price.
void LineDialog::pickPrice()
{
    const DocKind &k = m_editor.kind();
    if (!k.pricePicker)
        return;
    tgpjjj->setFocus();
    const double price = k.pricePicker(this, gsn->text());
    if (price >= 0)
        takePrice(price);
}

// The explicit recompute refreshes the amount even if the price set equals the one shown and no
// change is signalled.
void LineDialog::takePrice(double price)
{
    tgpjjj->setValue(price);
    recompute();
}

void LineDialog::amountTyped()
{
    if (m_loading)
        return;
    const double amount = tzje->value();
    // Kinds with a discount: the typed amount sets the discount.
    if (!m_editor.kind().tables.lineDiscount.isEmpty() && m_discountShown) {
        // With price 50 and quantity 2, a typed 80 gives 80 / (50 × 2) = 0.8 and a discounted
        // price of 40. A zero quantity or price would mean dividing by zero, so the discount then
        // stays. In either case the typed amount remains and is what values() returns.
        if (!m_historyPrice && tsl->value() != 0 && tgpjjj->value() != 0) {
            const QSignalBlocker block(tzje);
            tdzl->setValue(amount / (tgpjjj->value() * tsl->value()));
            lzhj->setText(numberText(tdzl->value() * tgpjjj->value()));
        }
        return;
    }
    if (tsl->value() != 0) {
        // A price change would call recompute, which would overwrite the amount while it is being
        // typed.
        const QSignalBlocker block(tgpjjj);
        tgpjjj->setValue(LineEditor::priceOf(amount, tsl->value(), tgpjjj->value()));
    }
}

// Kinds without a discount take price and quantity from the history row; the others take only the
// price and keep the quantity entered.
void LineDialog::historyPicked(int row)
{
    if (row < 0)
        return;
    const DocTables &t = m_editor.kind().tables;
    tgpjjj->setValue(cxGridView->value(row, t.linePrice).toDouble());
    if (t.lineDiscount.isEmpty())
        tsl->setValue(cxGridView->value(row, t.lineQuantity).toDouble());
    else
        m_historyPrice = true;  // a history price taken: a typed amount no longer sets the discount
    recompute();
}

// The edits are read unchecked, leaving acceptance to the editor's write. Hidden edits are read
// too and return what loading or calculation left in them.
LineValues LineDialog::values() const
{
    LineValues v;
    v.price = tgpjjj->value();
    v.quantity = tsl->value();
    // The amount stored is the amount shown (typed or computed).
    v.amount = tzje->value();
    v.remark = tnote->text();
    v.discount = m_editor.kind().tables.lineDiscount.isEmpty() ? 1 : tdzl->value();
    v.cost = tcbj->value();
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it) {
        if (auto *e = qobject_cast<CurrencyEdit *>(it.value()))
            v.fields.insert(it.key(), e->value());
        else if (auto *e = qobject_cast<QLineEdit *>(it.value()))
            v.fields.insert(it.key(), e->text());
    }
    return v;
}

// The button, F5 and the end of the Enter path lead here. When write returns false the dialog
// stays open with its entries, so they can be corrected and confirmed again.
void LineDialog::btnOKClick()
{
    if (m_editor.write(values()))
        accept();
}

} // namespace jxc::docframe
