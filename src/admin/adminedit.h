// The add and modify dialogs of the operator list: TF_Admin_Add ("增加操作员")
// and TF_Admin_Modi ("修改操作员"). Both show the same fields; the checks
// and writes are OperatorLogic's.
#pragma once

#include "admin/adminlogic.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace jxc {
class CodeComboBox;
}

namespace jxc::admin {

class OperatorDialog : public QDialog {
    Q_OBJECT
public:
    // The values the fields hold now.
    OperatorInput input() const;
    // The id of the row saved last (0 before a save).
    qint64 savedId() const { return m_savedId; }

public Q_SLOTS:
    // OK and F5: saveValue, closing the dialog when it saved.
    void btnOKClick();
    void btnCancelClick();

protected:
    OperatorDialog(OperatorLogic *logic, QWidget *parent);
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // Fills the fields when the dialog is shown.
    virtual void formActivate() = 0;
    // Checks and writes; true when saved.
    virtual bool saveValue() = 0;
    void fillRoles();

    OperatorLogic *m_logic;
    qint64 m_savedId = 0;
    QLineEdit *a_name = nullptr;
    CodeComboBox *comRole = nullptr;
    QLineEdit *a_pwd = nullptr;
    QLineEdit *a_pwd2 = nullptr;
    QLineEdit *a_zreoje = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
};

class TF_Admin_Add : public OperatorDialog {
    Q_OBJECT
public:
    explicit TF_Admin_Add(OperatorLogic *logic, QWidget *parent = nullptr);

protected:
    void formActivate() override;
    bool saveValue() override;
};

class TF_Admin_Modi : public OperatorDialog {
    Q_OBJECT
public:
    explicit TF_Admin_Modi(OperatorLogic *logic, QWidget *parent = nullptr);
    // The row the dialog edits (the list's current row), set before it shows.
    void setOperatorId(qint64 id) { m_id = id; }
    qint64 operatorId() const { return m_id; }

protected:
    void formActivate() override;
    bool saveValue() override;

private:
    qint64 m_id = 0;
};

} // namespace jxc::admin
