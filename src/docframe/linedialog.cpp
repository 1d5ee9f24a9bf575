#include "docframe/linedialog.h"

#include "core/context.h"
#include "core/formats.h"
#include "docframe/docgrid.h"
#include "masterdata/mdcommon.h"
#include "ui/currencyedit.h"
#include "ui/datagrid.h"
#include "ui/formatsetters.h"
#include "ui/keyentry.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QVBoxLayout>

namespace jxc::docframe {

namespace {

QLabel *valueLabel(QWidget *parent, const char *name)
{
    auto *l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    l->setMinimumWidth(150);
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

} // namespace

LineDialog::LineDialog(const DocKind &kind, const QString &formName, const QString &caption, QWidget *parent)
    : QDialog(parent), m_editor(kind)
{
    setObjectName(formName);
    setWindowTitle(caption);
    resize(640, 520);

    auto *info = new QGroupBox(QStringLiteral("商品信息"), this);
    auto *ig = new QGridLayout(info);
    ig->setHorizontalSpacing(10);
    gsn = valueLabel(info, "gsn");
    gname = valueLabel(info, "gname");
    ggname = valueLabel(info, "ggname");
    dwname = valueLabel(info, "dwname");
    colorname = valueLabel(info, "colorname");
    gbz = valueLabel(info, "gbz");
    gsccs = valueLabel(info, "gsccs");
    gkc = valueLabel(info, "gkc");
    labColor = new masterdata::FormCaption(QStringLiteral("颜        色："), QStringLiteral("商品编号："), info);
    const struct {
        const char *caption;
        QLabel *value;
        QLabel *captionLabel;
    } pairs[] = {{"商品编号：", gsn, nullptr},       {"商品名称：", gname, nullptr},
                 {"规格型号：", ggname, nullptr},    {"单        位：", dwname, nullptr},
                 {nullptr, colorname, labColor},      {"备        注：", gbz, nullptr},
                 {"生产厂商：", gsccs, nullptr},     {"当前库存：", gkc, nullptr}};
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
    gscjj = valueLabel(this, "gscjj");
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
    input->addWidget(labScjj, 0, 0, Qt::AlignRight);
    input->addWidget(gscjj, 0, 1);
    input->addWidget(labPrice, 0, 2, Qt::AlignRight);
    input->addWidget(tgpjjj, 0, 3);
    input->addWidget(makeLabel(this, QStringLiteral("数量：")), 1, 0, Qt::AlignRight);
    input->addWidget(tsl, 1, 1);
    input->addWidget(labAmount, 1, 2, Qt::AlignRight);
    input->addWidget(tzje, 1, 3);
    input->addWidget(labNote, 2, 0, Qt::AlignRight);
    input->addWidget(tnote, 2, 1, 1, 3);

    cxGridView = makeGrid(this, QStringLiteral("cxGridView"), kind.historyColumns);
    cxGridView->setColumnAutoWidth(true);

    btnOK = makeButton(this, QStringLiteral("btnOK"), QStringLiteral("确定(F5)"));
    btnCancel = makeButton(this, QStringLiteral("btnCancel"), QStringLiteral("退出(Esc)"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);

    auto *v = new QVBoxLayout(this);
    v->addWidget(info);
    v->addLayout(input);
    v->addWidget(cxGridView, 1);
    v->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, &LineDialog::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, this, &LineDialog::btnOKClick);
    connect(tsl, &CurrencyEdit::valueChanged, this, &LineDialog::recompute);
    connect(tgpjjj, &CurrencyEdit::valueChanged, this, &LineDialog::recompute);
    connect(tzje, &QLineEdit::textEdited, this, &LineDialog::amountTyped);
    connect(cxGridView, &DataGrid::rowDoubleClicked, this, &LineDialog::historyPicked);
    // Tab walks every field; Enter walks the daily path, quantity then
    // price, and confirms the line from the price (the amount follows from
    // them, the remark is reached by Tab).
    setTabChain({tsl, tgpjjj, tzje, tnote, btnOK, btnCancel, cxGridView->view()});
    setEnterOrder({tsl, tgpjjj}, btnOK);
    setEnterOrder({tzje, tnote}, btnOK);
}

void LineDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        formActivate();
}

void LineDialog::keyPressEvent(QKeyEvent *event)
{
    // The quantity takes no minus sign.
    if (event->key() == Qt::Key_Minus && focusWidget() == tsl)
        return;
    QDialog::keyPressEvent(event);
}

void LineDialog::formActivate()
{
    m_loading = true;
    const LoginContext &c = ctx();
    LineTarget t = m_target;
    t.mode = lineModeOf(m_editor.kind(), c.gSeleMode);
    t.goods = c.gSeleKey;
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
    const bool keepLast = m_editor.kind().lineKeepsLastQuantity && t.mode == LineMode::AddScratch && m_shownOnce;
    if (!keepLast)
        tsl->setValue(v.quantity);
    m_shownOnce = true;
    tnote->setText(v.remark);
    tzje->setValue(v.amount);
    setGridSql(cxGridView, m_editor.historySql());
    const DocKind &k = m_editor.kind();
    const bool cost = pricesVisible(k.priceRight);
    applyColumnRules(cxGridView, k.historyColumns, cost);
    if (!k.linePriceCaption.isEmpty())
        labPrice->setText(k.linePriceCaption);
    for (QWidget *w : std::initializer_list<QWidget *>{labPrice, tgpjjj})
        w->setVisible(cost && k.linePriceEdit);
    for (QWidget *w : std::initializer_list<QWidget *>{labScjj, gscjj, labAmount, tzje})
        w->setVisible(cost && k.lineAmountEdit);
    const bool remark = c.isNotOff(QStringLiteral("cs_possk")) && !k.tables.lineRemark.isEmpty();
    labNote->setVisible(remark);
    tnote->setVisible(remark);
    const bool colour = c.isOn(QStringLiteral("cs_ys"));
    labColor->setVisible(colour);
    colorname->setVisible(colour);
    tsl->setFocus();
    tsl->selectAll();
    m_loading = false;
}

void LineDialog::recompute()
{
    if (m_loading)
        return;
    tzje->setValue(LineEditor::amountOf(tsl->value(), tgpjjj->value()));
}

void LineDialog::amountTyped()
{
    if (m_loading)
        return;
    const double amount = tzje->value();
    if (tsl->value() != 0) {
        const QSignalBlocker block(tgpjjj);
        tgpjjj->setValue(LineEditor::priceOf(amount, tsl->value(), tgpjjj->value()));
    }
}

void LineDialog::historyPicked(int row)
{
    if (row < 0)
        return;
    const DocTables &t = m_editor.kind().tables;
    tgpjjj->setValue(cxGridView->value(row, t.linePrice).toDouble());
    tsl->setValue(cxGridView->value(row, t.lineQuantity).toDouble());
}

LineValues LineDialog::values() const
{
    LineValues v;
    v.price = tgpjjj->value();
    v.quantity = tsl->value();
    // The amount stored is the amount shown (typed or computed).
    v.amount = tzje->value();
    v.remark = tnote->text();
    return v;
}

void LineDialog::btnOKClick()
{
    if (m_editor.write(values()))
        accept();
}

} // namespace jxc::docframe
