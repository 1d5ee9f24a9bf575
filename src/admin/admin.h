// The operator list TF_Admin ("操作员设置"): search, add, modify, delete,
// and copy and paste of operators from the right-click menu.
#pragma once

#include "admin/adminlogic.h"

#include <QDialog>

class QAction;
class QLabel;
class QMenu;
class QPushButton;

namespace jxc {
class DataGrid;
class KeywordEdit;
}

namespace jxc::admin {

class TF_Admin_Add;
class TF_Admin_Modi;

class TF_Admin : public QDialog {
    Q_OBJECT
public:
    explicit TF_Admin(QWidget *parent = nullptr);

    DataGrid *grid() const { return cxGrid; }
    OperatorLogic &logic() { return m_logic; }
    // The dialogs, created on first use and kept.
    TF_Admin_Add *addDialog();
    TF_Admin_Modi *modiDialog();
    // The right-click menu as it opens over `row` (-1: below the rows).
    void fillContextMenu(QMenu *menu, int row);
    // Makes the row of the operator `id` current (after a save or a paste).
    void selectOperator(qint64 id);

public Q_SLOTS:
    void btnSearch2Click();
    void btn_AddClick();
    void btn_ModiClick();
    void btn_DeleClick();
    void btn_ExitClick();
    void btnRCopyClick();
    void btnRPasteClick();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void formActivate();
    void openList();
    qint64 currentId() const;

    OperatorLogic m_logic;
    KeywordEdit *edtKey = nullptr;
    QPushButton *btnSearch2 = nullptr;
    DataGrid *cxGrid = nullptr;
    QPushButton *btn_Add = nullptr;
    QPushButton *btn_Modi = nullptr;
    QPushButton *btn_Dele = nullptr;
    QPushButton *btn_Exit = nullptr;
    TF_Admin_Add *m_add = nullptr;
    TF_Admin_Modi *m_modi = nullptr;
};

} // namespace jxc::admin
