// The screen lock TF_Xtsd (F2 in the main window): only the logged-in
// operator's password closes it; Esc and close requests are ignored.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace jxc {

inline const QString kUnlockRefusedText = QStringLiteral("用户密码错误，请重新输入！");

class TF_Xtsd : public QDialog {
    Q_OBJECT
public:
    explicit TF_Xtsd(QWidget *parent = nullptr);

public Q_SLOTS:
    void btnOKClick();
    // Esc: nothing; only the password leaves the lock.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;  // F5: unlock
    void paintEvent(QPaintEvent *event) override;

private:
    void formActivate();

    bool m_unlocking = false;
    QLabel *lAdmin = nullptr;
    QLineEdit *tpwd = nullptr;
    QPushButton *btnOK = nullptr;
};

} // namespace jxc
