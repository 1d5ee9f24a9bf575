// The windows of partner types and regions:
//   TF_Khgl_Type ("客户类型") with TF_Khgl_Type_Sele ("客户类型修改"): renames
//     the fixed customer types; "确定" hands the current type back;
//   TF_Ghsgl_Type ("基本资料设置", tab "供货商类型设置"): supplier types with
//     an edit panel; the window's "退出" button hands the current type back
//     (Esc does not);
//   TF_Zone ("基本资料设置", tab "所属地区设置"): regions with a key filter
//     and the same panel; hands nothing back.
#pragma once

#include "masterdata/listwindow.h"
#include "masterdata/partners/partnertypelogic.h"

#include <QDialog>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace jxc {
class DataGrid;
}

namespace jxc::masterdata {

class TF_Khgl_Type_Sele : public NameDialog {
    Q_OBJECT
public:
    explicit TF_Khgl_Type_Sele(QWidget *parent = nullptr);
    void setTypeSn(const QString &sn) { m_sn = sn; }

public Q_SLOTS:
    void btnSaveClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    CustomerTypeLogic m_logic;
    QString m_sn;
};

class TF_Khgl_Type : public ListWindow {
    Q_OBJECT
public:
    explicit TF_Khgl_Type(QWidget *parent = nullptr);
    TF_Khgl_Type_Sele *editDialog();

public Q_SLOTS:
    void btnModiClick();
    void btnOKClick();

protected:
    ListQuery listQuery() const override { return m_logic.listQuery(); }

private:
    CustomerTypeLogic m_logic;
    TF_Khgl_Type_Sele *m_edit = nullptr;
    QPushButton *btnModi = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnExit = nullptr;
};

// A classifier list with its edit panel (supplier types, regions).
class ClassifierWindow : public QDialog {
    Q_OBJECT
public:
    DataGrid *grid() const { return dbgList; }
    const ClassifierLogic &logic() const { return m_logic; }
    QLineEdit *keyEdit() const { return edtKey; }
    QLineEdit *nameEdit() const { return edtName; }
    QCheckBox *defaultBox() const { return chkDefault; }
    bool isPanelShown() const;
    // "Add", "Modi" or '' while the panel is hidden.
    QString panelMode() const { return m_mode; }

public Q_SLOTS:
    void btnAddClick();
    void btnModiClick();
    void btnDeleClick();
    void btnOKClick();         // the panel's "确定"
    void btnPanelExitClick();  // the panel's "退出"
    virtual void btnExitClick();  // the window's "退出"

protected:
    ClassifierWindow(const ClassifierDef &def, const QString &objectName, const QString &tabCaption,
                     const QString &nameCaption, const QString &keyCaption, bool filterNameChars, QWidget *parent);
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void reload(qint64 selectId = 0);
    QString currentName() const;

private:
    void showPanel(const QString &mode);

    ClassifierLogic m_logic;
    QString m_mode;
    qint64 m_editId = 0;
    QLineEdit *edtKey = nullptr;  // regions only
    DataGrid *dbgList = nullptr;
    QFrame *pnlEdit = nullptr;
    QLineEdit *edtName = nullptr;
    QCheckBox *chkDefault = nullptr;
    QPushButton *btnPanelOK = nullptr;
    QPushButton *btnPanelExit = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnModi = nullptr;
    QPushButton *btnDele = nullptr;
    QPushButton *btnExit = nullptr;
};

class TF_Ghsgl_Type : public ClassifierWindow {
    Q_OBJECT
public:
    explicit TF_Ghsgl_Type(QWidget *parent = nullptr);

public Q_SLOTS:
    void btnExitClick() override;  // hands the current type back, closes
};

class TF_Zone : public ClassifierWindow {
    Q_OBJECT
public:
    explicit TF_Zone(QWidget *parent = nullptr);
};

} // namespace jxc::masterdata
