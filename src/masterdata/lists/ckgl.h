// The warehouse windows: the list TF_Ckgl ("仓库管理"), the add and modify
// dialogs TF_Ckgl_Add ("增加仓库") and TF_Ckgl_Modi ("修改仓库"), and the
// search dialog TF_Ckgl_Search ("仓库查找"). They take nothing from their
// opener and hand nothing back.
#pragma once

#include "masterdata/listwindow.h"
#include "masterdata/lists/ckgllogic.h"

#include <QDialog>

class QCheckBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QTreeWidgetItem;

namespace jxc {
class CheckTree;
}

namespace jxc::masterdata {

// The common form of the add and modify dialogs.
class WarehouseDialog : public QDialog {
    Q_OBJECT
public:
    WarehouseInput input() const;
    CheckTree *operatorTree() const { return chkTree; }
    QTreeWidgetItem *operatorNode(const QString &name) const;

public Q_SLOTS:
    virtual void saveValue() = 0;  // "保存(F5)"

protected:
    WarehouseDialog(const QString &objectName, const QString &caption, const QString &treeRoot, QWidget *parent);
    // Clears the fields and rebuilds the operator tree, ticking the
    // operators `permitted` accepts.
    void resetForm(const std::function<bool(const Operator &)> &permitted);

    WarehouseLogic m_logic;
    QString m_treeRoot;
    QLineEdit *edtName = nullptr;
    QLineEdit *edtFzr = nullptr;
    QLineEdit *edtTele = nullptr;
    QLineEdit *edtAddress = nullptr;
    QLineEdit *edtNote = nullptr;
    QCheckBox *chkDefault = nullptr;
    QCheckBox *chkPos = nullptr;  // "默认POS仓库": kept, never shown
    CheckTree *chkTree = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnExit = nullptr;
};

class TF_Ckgl_Add : public WarehouseDialog {
    Q_OBJECT
public:
    explicit TF_Ckgl_Add(QWidget *parent = nullptr);
    QString savedSn() const { return m_savedSn; }

public Q_SLOTS:
    void saveValue() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString m_savedSn;
};

class TF_Ckgl_Modi : public WarehouseDialog {
    Q_OBJECT
public:
    explicit TF_Ckgl_Modi(QWidget *parent = nullptr);
    // The warehouse to modify (set before showing).
    void setWarehouseSn(const QString &sn) { m_sn = sn; }
    QString warehouseSn() const { return m_sn; }

public Q_SLOTS:
    void saveValue() override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    QString m_sn;
};

class TF_Ckgl_Search : public QDialog {
    Q_OBJECT
public:
    explicit TF_Ckgl_Search(QWidget *parent = nullptr);
    WarehouseSearch criteria() const;

public Q_SLOTS:
    void searchValue();  // "查询(F5)"

private:
    QLineEdit *edtName = nullptr;
    QLineEdit *edtFzr = nullptr;
    QLineEdit *edtTele = nullptr;
    QLineEdit *edtAddress = nullptr;
    QPushButton *btnQuery = nullptr;
    QPushButton *btnExit = nullptr;
};

class TF_Ckgl : public ListWindow {
    Q_OBJECT
public:
    explicit TF_Ckgl(QWidget *parent = nullptr);

    TF_Ckgl_Add *addDialog();
    TF_Ckgl_Modi *modiDialog();
    TF_Ckgl_Search *searchDialog();
    void fillMenu(QMenu *menu) override;

public Q_SLOTS:
    void search2Value();  // "查询(F2)"
    void btnAddClick();
    void btnModiClick();
    void btnDeleClick();
    void btnSearchClick();
    void btnPrintClick();

protected:
    ListQuery listQuery() const override { return m_logic.keySearch(QString()); }
    ListQuery keyQuery(const QString &key) const override { return m_logic.keySearch(key); }

private:
    WarehouseLogic m_logic;
    TF_Ckgl_Add *m_add = nullptr;
    TF_Ckgl_Modi *m_modi = nullptr;
    TF_Ckgl_Search *m_search = nullptr;
    QPushButton *btnAdd = nullptr;
    QPushButton *btnModi = nullptr;
    QPushButton *btnDele = nullptr;
    QPushButton *btnSearch = nullptr;
    QPushButton *btnPrint = nullptr;
    QPushButton *btnExit = nullptr;
};

} // namespace jxc::masterdata
