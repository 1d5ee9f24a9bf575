// The login dialog TF_Login: account set, operator and password. Shown by
// the main window before it becomes visible and again for a change of
// operator (ctx().gSeleMode "hb").
#pragma once

#include "app/loginlogic.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace jxc {

class TF_Login : public QDialog {
    Q_OBJECT
public:
    explicit TF_Login(QWidget *parent = nullptr);

    // True once a login succeeded in the current showing.
    bool loginDone() const { return m_loginDone; }
    // The account sets offered (after activation).
    const ComboItems &accountSets() const { return m_sets; }

public Q_SLOTS:
    void btnOKClick();
    void btnCancelClick();
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;  // F5: OK
    // Enter in the server's password connects the server (not the login).
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void formActivate();
    void comZtChanged();
    void setAdminValue();
    void setPwd();
    // The server's note and, when a password may help, its password row.
    void showServerState();
    // "连接服务器": the typed server password is kept for the run and the
    // list read again.
    void btnServerClick();

    LoginLogic m_logic;
    ComboItems m_sets;
    // The dialog's size without the server's rows: its width stays, its
    // height grows with the rows shown.
    QSize m_baseSize;
    bool m_loginDone = false;
    bool m_ztListLoading = false;

    QComboBox *comZt = nullptr;
    QComboBox *comAdmin = nullptr;
    QLineEdit *tpwd = nullptr;
    QLabel *lMsg = nullptr;
    QLabel *lServer = nullptr;
    QLabel *lServerPwd = nullptr;
    QLineEdit *tServerPwd = nullptr;
    QPushButton *btnServer = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
};

} // namespace jxc
