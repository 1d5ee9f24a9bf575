// The operator's own password change TF_PwdModi ("修改密码").
#pragma once

#include "admin/passworddialoglogic.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace jxc {
class KeywordEdit;
}

namespace jxc::admin {

class TF_PwdModi : public QDialog {
    Q_OBJECT
public:
    explicit TF_PwdModi(QWidget *parent = nullptr);

public Q_SLOTS:
    void btnOKClick();
    void btnExitClick();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    // Makes the dialog reusable: it empties the password fields, so no entry survives from an
    // earlier showing.
    void formActivate();

    // Decides success; the dialog itself holds no password rules beyond input limits.
    PwdModiLogic m_logic;
    QLabel *lAdmin = nullptr;
    QLineEdit *edtOldPwd = nullptr;
    // Filtered while typing, unlike edtOldPwd, which accepts any character.
    KeywordEdit *edtNewPwd = nullptr;
    KeywordEdit *edtNewPwd2 = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnExit = nullptr;
};

} // namespace jxc::admin
