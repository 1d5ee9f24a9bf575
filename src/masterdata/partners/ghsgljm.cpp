/*
 * Shows a partner's name in bold above a single edit field holding the search code. The opener
 * fills both with setPartner before showing the dialog and reads the edited text back through jm.
 * Saving writes nothing to the database here: it only leaves "1" in the shared context's gSeleKey
 * and closes the dialog as accepted.
 */
#include "masterdata/partners/ghsgljm.h"

#include "core/base/context.h"
#include "masterdata/listwindow.h"
#include "masterdata/mdcommon.h"
#include "ui/keywordedit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace jxc::masterdata {

TF_Ghsgl_Jm::TF_Ghsgl_Jm(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_Ghsgl_Jm"));
    setWindowTitle(QStringLiteral("修改简码"));
    lblName = new QLabel(this);
    lblName->setObjectName(QStringLiteral("lblName"));
    QFont f = lblName->font();
    f.setBold(true);
    lblName->setFont(f);
    edtJm = new KeywordEdit(this);
    edtJm->setObjectName(QStringLiteral("edtJm"));
    edtJm->setMaxLength(20);
    edtJm->setMinimumWidth(200);
    btnSave = formButton(this, "btnSave", QStringLiteral("保存(F5)"));
    btnExit = formButton(this, "btnExit", QStringLiteral("退出(Esc)"));
    auto *row = new QHBoxLayout;
    row->addWidget(new FormCaption(QStringLiteral("简        码："), QStringLiteral("供货商："), this));
    row->addWidget(edtJm, 1);
    auto *buttons = dialogButtonRow({btnSave, btnExit});
    auto *v = dialogBody(this);
    v->addWidget(lblName);
    v->addLayout(row);
    v->addSpacing(6);
    v->addLayout(buttons);
    connect(btnSave, &QPushButton::clicked, this, &TF_Ghsgl_Jm::btnSaveClick);
    connect(btnExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, this, &TF_Ghsgl_Jm::btnSaveClick);
}

void TF_Ghsgl_Jm::setPartner(const QString &name, const QString &jm)
{
    lblName->setText(name);
    edtJm->setText(jm);
}

QString TF_Ghsgl_Jm::jm() const { return edtJm->text(); }

void TF_Ghsgl_Jm::btnSaveClick()
{
    // The key is set before accept() so that it is in place when the dialog's run ends. The exit
    // button goes through reject and leaves gSeleKey untouched, so a "1" from an earlier save
    // stays until something clears it.
    ctx().gSeleKey = QStringLiteral("1");
    accept();
}

} // namespace jxc::masterdata
