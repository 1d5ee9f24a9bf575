/*
 * Lets the user scrap part of one processed line, with CpjgScrap doing both the reading and the
 * writing. The dialog is made to be reused: setLine loads the line, the next show copies it into
 * the labels, and after closing scrapped() tells whether anything was written. The OK button, F5
 * and Enter in the quantity edit all end in btnOKClick.
 */
#include "production/cpjgbf.h"

#include "core/db/db.h"
#include "masterdata/listwindow.h"
#include "ui/currencyedit.h"
#include "ui/formatsetters.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace jxc::production {

TF_Cpjg_Bf::TF_Cpjg_Bf(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_Cpjg_Bf"));
    setWindowTitle(QStringLiteral("产品报废"));

    auto *group = new QGroupBox(QStringLiteral("商品信息"), this);
    auto *grid = new QGridLayout(group);
    gsn = masterdata::formValueLabel(group, "gsn", 160);
    gname = masterdata::formValueLabel(group, "gname", 160);
    ggname = masterdata::formValueLabel(group, "ggname", 160);
    dwname = masterdata::formValueLabel(group, "dwname", 160);
    dename = masterdata::formValueLabel(group, "dename", 160);
    colorname = masterdata::formValueLabel(group, "colorname", 160);
    jgsl = masterdata::formValueLabel(group, "jgsl", 160);
    jgnote = masterdata::formValueLabel(group, "jgnote", 160);
    const QString red = QStringLiteral("color:#ff0000;");
    jgsl->setStyleSheet(red);
    const QList<QPair<QString, QLabel *>> fields{
        {QStringLiteral("商品编号："), gsn},   {QStringLiteral("商品名称："), gname},
        {QStringLiteral("规格型号："), ggname}, {QStringLiteral("单位："), dwname},
        {QStringLiteral("生产部门："), dename}, {QStringLiteral("颜色："), colorname},
        {QStringLiteral("生产数量："), jgsl},   {QStringLiteral("备注："), jgnote}};
    for (int i = 0; i < fields.size(); ++i) {
        auto *caption = new QLabel(fields[i].first, group);
        if (fields[i].second == jgsl)
            caption->setStyleSheet(red);
        // Two caption and value pairs share a grid row: field 3 goes to row 3/2=1, its caption to
        // column 2 and its value to column 3.
        grid->addWidget(caption, i / 2, (i % 2) * 2, Qt::AlignRight);
        grid->addWidget(fields[i].second, i / 2, (i % 2) * 2 + 1);
    }

    auto *panel = new QHBoxLayout;
    auto *caption = new QLabel(QStringLiteral("报废数量："), this);
    caption->setStyleSheet(red + QStringLiteral("font-weight:bold;"));
    tsl = new CurrencyEdit(this);
    tsl->setObjectName(QStringLiteral("tsl"));
    tsl->setStyleSheet(red + QStringLiteral("font-weight:bold;"));
    tsl->setValue(1);
    tsl->installEventFilter(this);
    auto *hint = new QLabel(QStringLiteral("注：产品报废将使该产品的配料同步报废。"), this);
    hint->setObjectName(QStringLiteral("lblNote"));
    panel->addWidget(caption);
    panel->addWidget(tsl);
    panel->addWidget(hint, 1);

    auto *btnOK = new QPushButton(QStringLiteral("确定(F5)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    // With auto-default off on both buttons, Enter in the edit runs btnOKClick through
    // returnPressed and does not press a button as well.
    btnOK->setAutoDefault(false);
    auto *btnCancel = new QPushButton(QStringLiteral("退出(Esc)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setAutoDefault(false);
    connect(btnOK, &QPushButton::clicked, this, &TF_Cpjg_Bf::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(tsl, &QLineEdit::returnPressed, this, &TF_Cpjg_Bf::btnOKClick);
    auto *buttons = dialogButtonRow({btnOK, btnCancel});

    auto *v = new QVBoxLayout(this);
    v->addWidget(group);
    v->addLayout(panel);
    v->addLayout(buttons);
}

// The stored line is replaced even when nothing is found, so a caller has to check the result
// before showing the dialog.
bool TF_Cpjg_Bf::setLine(qint64 lineId)
{
    m_line = CpjgScrap::line(lineId);
    return m_line.found;
}

void TF_Cpjg_Bf::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimized
    // window. They must not reset the result flag or disturb the quantity being typed.
    if (event->spontaneous())
        return;
    // The object outlives an opening, so a result left from the previous one would otherwise be
    // reported again after a cancel.
    m_scrapped = false;
    gsn->setText(m_line.gSn);
    gname->setText(m_line.gName);
    ggname->setText(m_line.ggName);
    dwname->setText(m_line.dwName);
    dename->setText(m_line.deName);
    colorname->setText(m_line.colorName);
    jgsl->setText(numberText(m_line.processed));
    jgnote->setText(m_line.note);
    setSlEditFormat(tsl);
    tsl->setFocus();
    // Selecting comes last so that typing replaces the kept quantity.
    tsl->selectAll();
}

void TF_Cpjg_Bf::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F5) {
        btnOKClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TF_Cpjg_Bf::eventFilter(QObject *watched, QEvent *event)
{
    // The quantity takes no minus sign.
    if (watched == tsl && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Minus)
        return true;
    return QDialog::eventFilter(watched, event);
}

// The flag is set before accept() ends the dialog, so the caller finds it ready. When the scrap is
// refused, the dialog stays open with the typed quantity and the focus back in the edit.
void TF_Cpjg_Bf::btnOKClick()
{
    if (CpjgScrap::scrap(m_line.id, tsl->value())) {
        m_scrapped = true;
        accept();
    } else {
        tsl->setFocus();
    }
}

} // namespace jxc::production
