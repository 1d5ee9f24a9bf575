// The staff windows: the list TF_User ("员工信息"), the add and modify
// dialogs TF_User_Add ("增加员工") and TF_User_Modi ("修改员工"), also opened
// by the handler picker of the document windows, and the search dialog
// TF_User_Search ("员工查询").
#pragma once

#include "masterdata/listwindow.h"
#include "masterdata/lists/userlogic.h"

#include <QDialog>

class QAction;
class QCheckBox;
class QLineEdit;
class QMenu;
class QPushButton;

namespace jxc {
class CurrencyEdit;
}

namespace jxc::masterdata {

// The common form of the add and modify dialogs.
class StaffDialog : public QDialog {
    Q_OBJECT
public:
    StaffInput input() const;
    void setInput(const StaffInput &input);

public Q_SLOTS:
    virtual void saveValue() = 0;  // "确定(F5)"

protected:
    StaffDialog(const QString &objectName, const QString &caption, QWidget *parent);

    StaffLogic m_logic;
    QLineEdit *edtName = nullptr;
    QLineEdit *edtDuty = nullptr;
    CurrencyEdit *edtTc = nullptr;
    QLineEdit *edtTele = nullptr;
    QLineEdit *edtAddress = nullptr;
    QLineEdit *edtNote = nullptr;
    QCheckBox *chkCg = nullptr;
    QCheckBox *chkXs = nullptr;
    QCheckBox *chkKc = nullptr;
    QCheckBox *chkJy = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
};

class TF_User_Add : public StaffDialog {
    Q_OBJECT
public:
    explicit TF_User_Add(QWidget *parent = nullptr);
    // The row saved by the last showing (0 when none).
    qint64 savedId() const { return m_savedId; }

public Q_SLOTS:
    void saveValue() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    qint64 m_savedId = 0;
};

class TF_User_Modi : public StaffDialog {
    Q_OBJECT
public:
    explicit TF_User_Modi(QWidget *parent = nullptr);
    // The staff row to modify (set before showing).
    void setStaffId(qint64 id) { m_id = id; }
    qint64 staffId() const { return m_id; }

public Q_SLOTS:
    void saveValue() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    qint64 m_id = 0;
};

class TF_User_Search : public QDialog {
    Q_OBJECT
public:
    explicit TF_User_Search(QWidget *parent = nullptr);
    StaffSearch criteria() const;

public Q_SLOTS:
    void searchData();  // "确定(F5)"

protected:
    void showEvent(QShowEvent *event) override;

private:
    QLineEdit *edtName = nullptr;
    QLineEdit *edtDuty = nullptr;
    QLineEdit *edtTele = nullptr;
    QLineEdit *edtAddress = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
};

class TF_User : public ListWindow {
    Q_OBJECT
public:
    explicit TF_User(QWidget *parent = nullptr);

    TF_User_Add *addDialog();
    TF_User_Modi *modiDialog();
    TF_User_Search *searchDialog();
    // The context menu of the grid as the right mouse button fills it; the
    // check item "禁用(&W)" shows the current staff member's state.
    void fillMenu(QMenu *menu) override;

    // The criteria of the last advanced search.
    QString strname, strlxr, strtele, straddress;

public Q_SLOTS:
    void btn_AddClick();
    void btn_ModiClick();
    void btn_DeleClick();
    void btn_SearchClick();
    void btn_PrinClick();
    void btn_JyClick();   // "禁用(&W)": flips the current staff member's state

protected:
    ListQuery listQuery() const override { return m_logic.listQuery(); }
    ListQuery keyQuery(const QString &key) const override { return m_logic.keySearch(key); }

private:
    void filterData();

    StaffLogic m_logic;
    TF_User_Add *m_add = nullptr;
    TF_User_Modi *m_modi = nullptr;
    TF_User_Search *m_search = nullptr;
    QPushButton *btn_Add = nullptr;
    QPushButton *btn_Modi = nullptr;
    QPushButton *btn_Dele = nullptr;
    QPushButton *btn_Search = nullptr;
    QPushButton *btn_All = nullptr;
    QPushButton *btn_Prin = nullptr;
    QPushButton *btn_Exit = nullptr;
};

} // namespace jxc::masterdata
