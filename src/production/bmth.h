// The department return window TF_Bmth ("部门退回") with its picker
// TF_Bmth_Add ("退回商品添加") over the outstanding requisition lines and its
// line dialog TF_Bmth_Sele ("退回商品设置"), bounded by the remainder. The
// window is the document frame over the return's descriptor (bmthkind.h)
// with the fourth tab "待退回单据查询": requisitions with outstanding lines,
// the whole-document return and the write-off.
#pragma once

#include "docframe/docwindow.h"
#include "docframe/linedialog.h"
#include "production/bmthkind.h"
#include "production/periodbar.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace jxc {
class CodeComboBox;
class DataGrid;
class DateEdit;
class GoodsClassTree;
}

namespace jxc::production {

class TF_Bmth_Sele : public docframe::LineDialog {
    Q_OBJECT
public:
    explicit TF_Bmth_Sele(QWidget *parent = nullptr);

protected:
    // The requisition line returned: its number, issued and returned quantities.
    void showEvent(QShowEvent *event) override;

private:
    QLabel *lRequisition = nullptr;
};

// The picker: outstanding lines of the target's warehouse and department
// (all, or of one goods class), picked at their remainders into the
// operator's scratch rows; OK writes them as return lines.
class TF_Bmth_Add : public QDialog {
    Q_OBJECT
public:
    explicit TF_Bmth_Add(QWidget *parent = nullptr);
    // The window and what the picks go to: its unsaved document, or the
    // pending return `headerId` (warehouse and department are the target's).
    void setTarget(docframe::DocWindow *window, qint64 pendingHeaderId, const QString &warehouse,
                   const QString &department);

public Q_SLOTS:
    void reject() override;
    void refreshList();   // the active tab's list with the search key
    void btnSeleClick();  // "加入所选商品"
    void btnZdthClick();  // "整单退回" into the window's unsaved document
    int btnModiClick();   // "修改(F9)" of one pick: the line dialog, bounded by the remainder; its result
    void btnDelClick();   // "删除" of one pick
    void btnDelAllClick(); // "删除全部"
    void btnOKClick();    // "确定(F5)"

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    DataGrid *activeList() const;
    void searchEntered();  // Enter in the search box
    void fitPickedPane();  // the picks' pane as wide as its columns need
    void refreshScratch();

    docframe::DocWindow *m_window = nullptr;
    qint64 m_pendingId = 0;
    QString m_warehouse;
    QString m_department;
    QTabWidget *cxPageList = nullptr;
    DataGrid *cxGridView = nullptr;
    DataGrid *cxGrid2View = nullptr;
    GoodsClassTree *tvClass = nullptr;
    QLineEdit *tKey = nullptr;
    DataGrid *cxGridSele = nullptr;
    QWidget *m_picked = nullptr;  // the box "所选商品"
    TF_Bmth_Sele *m_sele = nullptr;
};

class TF_Bmth : public docframe::DocWindow {
    Q_OBJECT
public:
    explicit TF_Bmth(QWidget *parent = nullptr);
    TF_Bmth_Add *picker();

public Q_SLOTS:
    void btnSearch4Click();  // "查询(F2)" of the fourth tab
    void setDjcx();          // the lower grid: outstanding lines of the selected requisition
    void btn_Zdrk4Click();   // "整单退回"
    void btn_QxckClick();    // "取消退回"
    void btnExport4Click();  // "导出"

protected:
    docframe::LineDialog *createLineDialog() override;
    void searchExtraTab(int index) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildOutstandingTab();

    int m_outstandingTab = -1;
    TF_Bmth_Add *m_picker = nullptr;
    PeriodFilterBar m_filter4;
    DataGrid *cxGrid41View = nullptr;
    DataGrid *cxGrid42View = nullptr;
};

} // namespace jxc::production
