/*
 * Builds the advanced search form for suppliers or customers and returns what was typed as a
 * PartnerSearch. The constructor lays out the four text fields and two combos once, with captions
 * and length limits taken from the partner kind. Showing the dialog empties the fields and refills
 * the combos, so each search starts afresh. The OK button and F5 only accept the dialog; no query
 * runs here, and criteria() reads the widgets, so its result must be taken before the dialog is
 * shown again.
 */
#include "masterdata/partners/partnersearch.h"

#include "masterdata/listwindow.h"
#include "masterdata/mdcommon.h"
#include "ui/codecombo.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QShowEvent>
#include <QVBoxLayout>

namespace jxc::masterdata {

// --- advanced search ----------------------------------------------------------------------------------

PartnerSearchDialog::PartnerSearchDialog(PartnerKind kind, const QString &objectName, const QString &caption,
                                         QWidget *parent)
    : QDialog(parent), m_kind(kind)
{
    setObjectName(objectName);
    setWindowTitle(caption);
    const bool supplier = kind == PartnerKind::Supplier;
    // Needed only for the column limits; the object goes when the constructor ends, so s must not
    // be kept beyond it.
    const std::unique_ptr<PartnerLogic> logic = makePartnerLogic(kind);
    const PartnerProfile &s = logic->profile();
    edtName = formEdit(this, "edtName", logic->inputLimit(s.col("name")));
    edtLxr = formEdit(this, "edtLxr", logic->inputLimit(s.col("lxr")));
    edtTele = formEdit(this, "edtTele", logic->inputLimit(s.col("tele")));
    edtAddress = formEdit(this, "edtAddress", logic->inputLimit(s.col("address")));
    comType = new QComboBox(this);
    comType->setObjectName(QStringLiteral("comType"));
    comZone = new QComboBox(this);
    comZone->setObjectName(QStringLiteral("comZone"));
    const QString nameCaption = supplier ? QStringLiteral("供货商名称：") : QStringLiteral("客户名称：");
    auto *form = new QGridLayout;
    form->setVerticalSpacing(10);
    const QList<QPair<QString, QWidget *>> rows{
        {nameCaption, edtName},
        {QStringLiteral("联系人："), edtLxr},
        {QStringLiteral("联系电话："), edtTele},
        {QStringLiteral("联系地址："), edtAddress},
        {supplier ? QStringLiteral("供货商类型：") : QStringLiteral("客户类型："), comType},
        {QStringLiteral("所属地区："), comZone}};
    for (int i = 0; i < rows.size(); ++i) {
        form->addWidget(new FormCaption(rows.at(i).first, nameCaption, this), i, 0);
        rows.at(i).second->setMinimumWidth(240);
        form->addWidget(rows.at(i).second, i, 1);
    }
    btnOK = formButton(this, "btnOK", QStringLiteral("确定(F5)"));
    btnCancel = formButton(this, "btnCancel", QStringLiteral("取消(Esc)"));
    auto *buttons = dialogButtonRow({btnOK, btnCancel});
    auto *v = dialogBody(this);
    v->addLayout(form);
    v->addSpacing(8);
    v->addLayout(buttons);
    connect(btnOK, &QPushButton::clicked, this, &PartnerSearchDialog::searchData);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    // Only F5 needs a shortcut of its own, because QDialog itself rejects on Escape.
    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, this,
            &PartnerSearchDialog::searchData);
    enterMovesFocus(this);
}

void PartnerSearchDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The window system also sends show events, for example when a minimised window is restored;
    // what the user has typed must survive those.
    if (event->spontaneous())
        return;
    for (QLineEdit *e : {edtName, edtLxr, edtTele, edtAddress})
        e->clear();
    // Filled on every opening instead of in the constructor, so types and regions added since the
    // last search appear in the lists.
    if (m_kind == PartnerKind::Supplier)
        fillCxComboItems(comType, QStringLiteral("jxc_ghstype"), QStringLiteral("gt_name"), QStringLiteral("id"), true);
    else
        fillCxComboItems(comType, QStringLiteral("jxc_khtype"), QStringLiteral("kt_name"), QStringLiteral("id"), true);
    fillCxComboItems(comZone, QStringLiteral("jxc_zone"), QStringLiteral("z_name"), QStringLiteral("id"), true);
    comType->setCurrentIndex(0);
    comZone->setCurrentIndex(0);
    edtName->setFocus();
}

PartnerSearch PartnerSearchDialog::criteria() const
{
    // Positional: the order must match the fields of PartnerSearch (name, contact, telephone,
    // address, type, zone). All six are strings, so a swapped pair would still compile and search
    // the wrong column.
    return {edtName->text().trimmed(),    edtLxr->text().trimmed(),  edtTele->text().trimmed(),
            edtAddress->text().trimmed(), comType->currentText().trimmed(), comZone->currentText().trimmed()};
}

void PartnerSearchDialog::searchData() { accept(); }

} // namespace jxc::masterdata
