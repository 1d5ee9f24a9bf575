// The role list TF_Role ("角色管理") and the role editor TF_Role_Add
// ("增加角色") with the check tree of every right the editor offers.
#pragma once

#include "admin/rolelogic.h"

#include <QDialog>

class QCheckBox;
class QPushButton;
class QTreeWidgetItem;

namespace jxc {
class CheckTree;
class DataGrid;
class KeywordEdit;
}

namespace jxc::admin {

class TF_Role_Add : public QDialog {
    Q_OBJECT
public:
    explicit TF_Role_Add(QWidget *parent = nullptr);

    // The role edited in "modi" mode (gSeleMode), set before the editor shows.
    void setRoleId(qint64 id) { m_id = id; }
    qint64 roleId() const { return m_id; }
    // The id of the role saved last (0 before a save).
    qint64 savedId() const { return m_savedId; }

    CheckTree *tree() const { return chkTree; }
    // The item of a group column's position (1-based); nullptr when none.
    QTreeWidgetItem *rightItem(const QString &column, int position) const;
    // The right strings the tree holds now, by group column.
    QHash<QString, QString> rightStrings() const;

public Q_SLOTS:
    void chkSeleClick();
    void btnOKClick();
    void btnCancelClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void formActivate();
    void setChkTree();

    RoleLogic m_logic;
    std::optional<RoleEditMode> m_mode;
    qint64 m_id = 0;
    qint64 m_savedId = 0;
    KeywordEdit *r_name = nullptr;
    CheckTree *chkTree = nullptr;
    QCheckBox *chkSele = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
};

class TF_Role : public QDialog {
    Q_OBJECT
public:
    explicit TF_Role(QWidget *parent = nullptr);

    DataGrid *grid() const { return cxGrid; }
    TF_Role_Add *editor();  // created on first use and kept

public Q_SLOTS:
    void btn_AddClick();
    void btn_ModiClick();
    void btn_DeleClick();
    void btn_ExitClick();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void openList();
    void selectRole(qint64 id);

    RoleLogic m_logic;
    DataGrid *cxGrid = nullptr;
    QPushButton *btn_Add = nullptr;
    QPushButton *btn_Modi = nullptr;
    QPushButton *btn_Dele = nullptr;
    QPushButton *btn_Exit = nullptr;
    TF_Role_Add *m_editor = nullptr;
};

} // namespace jxc::admin
