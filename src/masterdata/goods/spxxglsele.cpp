/*
 * Adds or changes one line of a product's material list. When the dialog is shown, formActivate
 * copies mode, component and product from ctx(), fills the goods labels and presets quantity and
 * warehouse; btnOKClick then passes the input to PlxxLogic and closes the dialog only if a line
 * was written. In "modi" mode setLineId has to be called before the dialog is shown, because the
 * line is loaded during showEvent.
 */
#include "masterdata/goods/spxxglsele.h"

#include "core/base/context.h"
#include "core/base/formats.h"
#include "core/db/db.h"
#include "masterdata/listwindow.h"
#include "masterdata/mdcommon.h"
#include "ui/codecombo.h"
#include "ui/currencyedit.h"
#include "ui/formatsetters.h"
#include "ui/texttone.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QVBoxLayout>

namespace jxc::masterdata {

namespace {

// The captions in the grid all get this same text as their width argument, so both caption columns
// follow one measure.
const QString kCaptionWidth = QStringLiteral("生产厂商：");

} // namespace

TF_Spxxgl_Sele::TF_Spxxgl_Sele(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_Spxxgl_Sele"));
    setWindowTitle(QStringLiteral("修改配料"));

    lblSn = formValueLabel(this, "lblSn");
    lblName = formValueLabel(this, "lblName");
    lblGg = formValueLabel(this, "lblGg");
    lblDw = formValueLabel(this, "lblDw");
    lblCs = formValueLabel(this, "lblCs");
    lblColor = formValueLabel(this, "lblColor");
    lblKc = formValueLabel(this, "lblKc");
    lblBz = formValueLabel(this, "lblBz");
    edtSl = new CurrencyEdit(this);
    edtSl->setObjectName(QStringLiteral("edtSl"));
    comCk = new CodeComboBox(this);
    comCk->setObjectName(QStringLiteral("comCk"));
    comCk->setMinimumWidth(150);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    const QList<QPair<QString, QWidget *>> cells{
        {QStringLiteral("商品编号："), lblSn},   {QStringLiteral("商品名称："), lblName},
        {QStringLiteral("规格型号："), lblGg},   {QStringLiteral("单        位："), lblDw},
        {QStringLiteral("生产厂商："), lblCs},   {QStringLiteral("商品颜色："), lblColor},
        {QStringLiteral("当前库存："), lblKc},   {QStringLiteral("备        注："), lblBz},
        {QStringLiteral("配料数量："), edtSl},   {QStringLiteral("所在仓库："), comCk}};
    // Two pairs fill a row, and a pair takes two columns. For i = 5 the row is 2, the caption goes
    // to column 2 and lblColor to column 3.
    for (int i = 0; i < cells.size(); ++i) {
        const int row = i / 2;
        const int col = (i % 2) * 2;
        grid->addWidget(new FormCaption(cells.at(i).first, kCaptionWidth, this), row, col);
        grid->addWidget(cells.at(i).second, row, col + 1);
    }
    auto *note = new QLabel(kMaterialNoteText, this);
    note->setObjectName(QStringLiteral("lblNote"));
    setTextTone(note, TextTone::Warning);

    btnOK = formButton(this, "btnOK", QStringLiteral("确定(F5)"));
    btnExit = formButton(this, "btnExit", QStringLiteral("退出(Esc)"));
    auto *buttons = dialogButtonRow({btnOK, btnExit});

    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(16, 16, 16, 12);
    v->setSpacing(12);
    v->addLayout(grid);
    v->addWidget(note);
    v->addLayout(buttons);

    connect(btnOK, &QPushButton::clicked, this, &TF_Spxxgl_Sele::btnOKClick);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, this, &TF_Spxxgl_Sele::btnOKClick);
    enterMovesFocus(this);
}

void TF_Spxxgl_Sele::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Restoring a minimised window must not run formActivate, which would overwrite a quantity or
    // warehouse the user has already changed.
    if (!event->spontaneous())
        formActivate();
}

void TF_Spxxgl_Sele::formActivate()
{
    // btnOKClick works from these copies, so it writes to the keys the dialog was opened with even
    // if ctx() changes meanwhile.
    m_mode = ctx().gSeleMode;
    m_component = ctx().gSeleKey;
    m_product = ctx().gSubTag;
    // If a code occurs more than once, the row with the lowest id is shown.
    const QList<QVariantMap> rows =
        db::selectRows(QStringLiteral("select * from jxc_goods where g_sn=? order by id limit 1"), {m_component});
    // Without a matching row the empty map yields blank labels and a stock of 0 instead of an
    // access to a missing first row.
    const QVariantMap g = rows.isEmpty() ? QVariantMap() : rows.first();
    lblSn->setText(g.value(QStringLiteral("g_sn")).toString());
    lblName->setText(g.value(QStringLiteral("g_name")).toString());
    lblGg->setText(g.value(QStringLiteral("gg_name")).toString());
    lblDw->setText(g.value(QStringLiteral("dw_name")).toString());
    lblCs->setText(g.value(QStringLiteral("g_sccs")).toString());
    lblColor->setText(g.value(QStringLiteral("color_name")).toString());
    lblKc->setText(formatQuantity(g.value(QStringLiteral("g_kc")).toDouble()));
    lblBz->setText(g.value(QStringLiteral("g_bz")).toString());

    // The items have to be in place before the branches below, since indexOfCode and count work on
    // them.
    comCk->setItems(PlxxLogic::warehouseItems());
    setSlEditFormat(edtSl);
    if (m_mode == QLatin1String("modi")) {
        setWindowTitle(QStringLiteral("修改配料"));
        const MaterialLine line = PlxxLogic::line(m_lineId);
        edtSl->setValue(line.quantity);
        comCk->setCurrentIndex(comCk->indexOfCode(line.ckSn));
    } else {
        // Any mode other than "modi" counts as adding, here and in btnOKClick. The line starts
        // with quantity 1 and the first warehouse, or with none selected if the list is empty.
        setWindowTitle(QStringLiteral("添加配料"));
        edtSl->setValue(1);
        comCk->setCurrentIndex(comCk->count() > 0 ? 0 : -1);
    }
    edtSl->setFocus();
    // With the text selected, the first typed digit replaces the preset quantity.
    edtSl->selectAll();
}

void TF_Spxxgl_Sele::btnOKClick()
{
    // A typed value reaches the editor's number when it loses the focus.
    btnOK->setFocus();
    const double qty = edtSl->value();
    const QString ck = comCk->currentCode();
    bool written = false;
    if (m_mode == QLatin1String("modi"))
        written = m_logic.modifyLine(m_lineId, qty, ck);
    else
        written = m_logic.addLine(m_product, m_component, qty, ck);
    // When the logic refuses the line, the dialog stays open with the input intact for correction.
    if (written)
        accept();
}

} // namespace jxc::masterdata
