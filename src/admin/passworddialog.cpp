/*
 * Collects the current password and two entries of the new one, and hands them to PwdModiLogic,
 * which does the checking, storing and telling. Each showing started by the program resets the
 * fields first. The button and F5 lead to the same slot, and the dialog closes as accepted only
 * after a successful change.
 */
#include "admin/passworddialog.h"

#include "admin/adminwidgets.h"
#include "core/base/context.h"
#include "ui/keywordedit.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace jxc::admin {

namespace {

constexpr int kPasswordLength = 16;

} // namespace

TF_PwdModi::TF_PwdModi(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_PwdModi"));
    setWindowTitle(QStringLiteral("修改密码"));

    lAdmin = new QLabel(this);
    lAdmin->setObjectName(QStringLiteral("lAdmin"));
    edtOldPwd = new QLineEdit(this);
    edtOldPwd->setObjectName(QStringLiteral("edtOldPwd"));
    // The new passwords refuse the characters of the key filter, "(" too.
    edtNewPwd = new KeywordEdit(this, true);
    edtNewPwd->setObjectName(QStringLiteral("edtNewPwd"));
    edtNewPwd2 = new KeywordEdit(this, true);
    edtNewPwd2->setObjectName(QStringLiteral("edtNewPwd2"));
    // The casts give the braced list a single element type; without them the loop would not
    // compile, as the fields are of two classes.
    for (QLineEdit *e : {edtOldPwd, static_cast<QLineEdit *>(edtNewPwd), static_cast<QLineEdit *>(edtNewPwd2)}) {
        e->setEchoMode(QLineEdit::Password);
        e->setMaxLength(kPasswordLength);
        e->setMinimumWidth(220);
    }

    auto *form = new QFormLayout;
    form->setVerticalSpacing(12);
    form->addRow(QStringLiteral("操  作  员："), lAdmin);
    form->addRow(QStringLiteral("当前密码："), edtOldPwd);
    form->addRow(QStringLiteral("新 密  码："), edtNewPwd);
    form->addRow(QStringLiteral("再次输入新密码："), edtNewPwd2);

    btnOK = adminButton(this, "btnOK", QStringLiteral("修改(F5)"), 0);
    btnExit = adminButton(this, "btnExit", QStringLiteral("退出(Esc)"), 0);
    auto *buttons = dialogButtonRow({btnOK, btnExit});

    layOutFormDialog(this, form, buttons);

    connect(btnOK, &QPushButton::clicked, this, &TF_PwdModi::btnOKClick);
    connect(btnExit, &QPushButton::clicked, this, &TF_PwdModi::btnExitClick);
    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    connect(f5, &QShortcut::activated, this, &TF_PwdModi::btnOKClick);
}

void TF_PwdModi::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous events come from the window system, such as a restore after minimising;
    // resetting then would wipe what the operator has typed.
    if (!event->spontaneous())
        formActivate();
}

void TF_PwdModi::keyPressEvent(QKeyEvent *event)
{
    // Return steps to the next field instead of triggering the dialog's default button. Keys not
    // taken here go to QDialog, whose Escape handling rejects the dialog.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && event->modifiers() == Qt::NoModifier) {
        focusNextChild();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TF_PwdModi::formActivate()
{
    // The name is read at each showing, so it follows the operator logged in at that time.
    lAdmin->setText(ctx().gAdminName);
    edtOldPwd->clear();
    edtNewPwd->clear();
    edtNewPwd2->clear();
    edtOldPwd->setFocus();
}

void TF_PwdModi::btnOKClick()
{
    // On false the dialog stays open with the entries in place, so the operator can correct them.
    if (m_logic.changePassword(edtOldPwd->text(), edtNewPwd->text(), edtNewPwd2->text()))
        accept();
}

void TF_PwdModi::btnExitClick() { reject(); }

} // namespace jxc::admin
