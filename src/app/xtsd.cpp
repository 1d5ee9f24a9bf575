/*
 * Draws a frameless lock dialog and keeps it open until the current operator's password is
 * accepted. Each new showing runs formActivate, which resets the state; the button, Enter and F5
 * lead to btnOKClick, which checks the password. m_unlocking links that check to closeEvent, so a
 * close request before it succeeds is dropped.
 */
#include "app/xtsd.h"

#include "app/shellicons.h"
#include "core/base/context.h"
#include "core/base/password.h"
#include "core/base/prompt.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QKeyEvent>
#include <QShowEvent>

namespace jxc {

TF_Xtsd::TF_Xtsd(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TF_Xtsd"));
    // Without a frame there is no close button, but the window system can still ask for a close;
    // closeEvent handles that.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowTitle(QStringLiteral("屏幕已锁定"));
    setFixedSize(504, 294);

    auto *title = new QLabel(QStringLiteral("屏幕已锁定"), this);
    title->setGeometry(150, 40, 320, 36);
    title->setStyleSheet(QStringLiteral("color:white; font-size:24px; font-weight:bold;"));
    auto *hint = new QLabel(QStringLiteral("请输入当前操作员的密码解锁"), this);
    hint->setGeometry(150, 80, 330, 24);
    hint->setStyleSheet(QStringLiteral("color:rgba(255,255,255,200); font-size:14px;"));

    auto *adminCaption = new QLabel(QStringLiteral("操作员："), this);
    adminCaption->setGeometry(60, 138, 90, 30);
    adminCaption->setStyleSheet(QStringLiteral("color:white; font-size:15px;"));
    lAdmin = new QLabel(this);
    lAdmin->setObjectName(QStringLiteral("lAdmin"));
    lAdmin->setGeometry(150, 138, 300, 30);
    lAdmin->setStyleSheet(QStringLiteral("color:white; font-size:15px; font-weight:bold;"));

    auto *pwdCaption = new QLabel(QStringLiteral("密  码："), this);
    pwdCaption->setGeometry(60, 182, 90, 32);
    pwdCaption->setStyleSheet(QStringLiteral("color:white; font-size:15px;"));
    tpwd = new QLineEdit(this);
    tpwd->setObjectName(QStringLiteral("tpwd"));
    tpwd->setEchoMode(QLineEdit::Password);
    tpwd->setGeometry(150, 182, 290, 32);

    btnOK = new QPushButton(QStringLiteral("解    锁(F5)"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setGeometry(300, 234, 140, 36);
    btnOK->setDefault(true);

    connect(btnOK, &QPushButton::clicked, this, &TF_Xtsd::btnOKClick);
}

void TF_Xtsd::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_F5 && event->modifiers() == Qt::NoModifier) {
        btnOKClick();
        return;
    }
    // QDialog turns Esc into reject(), which does nothing here, and Enter into a click on the
    // default button.
    QDialog::keyPressEvent(event);
}

void TF_Xtsd::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, such as a restore after minimising; it must
    // not move the window or wipe a half-typed password.
    if (event->spontaneous())
        return;
    // In a free area of 1920 x 1040 at the origin the centre is (959, 519); less this window's own
    // (251, 146), that puts the corner at (708, 373).
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    formActivate();
}

void TF_Xtsd::formActivate()
{
    // A window shown again still carries the flag of its last unlock, which would let a close
    // request through.
    m_unlocking = false;
    lAdmin->setText(ctx().gAdminName);
    tpwd->clear();
    tpwd->setFocus();
}

void TF_Xtsd::btnOKClick()
{
    if (checkOperatorPassword(ctx().gAdminName, tpwd->text())) {
        // Set before accept(), because closeEvent refuses a close while it is false.
        m_unlocking = true;
        accept();
        return;
    }
    // The wrong password leaves the box before the message shows; the
    // message opens over this window (the modal one in front).
    tpwd->clear();
    prompt().information(kUnlockRefusedText, kTitleSystem, PromptIcon::Information);
    tpwd->setFocus();
}

void TF_Xtsd::reject() {}

void TF_Xtsd::closeEvent(QCloseEvent *event)
{
    if (m_unlocking)
        QDialog::closeEvent(event);
    else
        event->ignore();
}

void TF_Xtsd::paintEvent(QPaintEvent *)
{
    QPainter g(this);
    g.setRenderHint(QPainter::Antialiasing);
    QLinearGradient grad(0, 0, width(), height());
    grad.setColorAt(0, QColor(0x24, 0x3b, 0x55));
    grad.setColorAt(1, QColor(0x14, 0x1e, 0x30));
    g.fillRect(rect(), grad);
    paintGlyph(g, Glyph::Lock, QRectF(56, 34, 72, 72), QColor(255, 255, 255, 220));
}

} // namespace jxc
