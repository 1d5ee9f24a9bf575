// The department requisition window TF_Bmly ("部门领用") with its goods
// browser TF_Bmly_Add ("领用商品添加") and line dialog TF_Bmly_Sele
// ("领用商品设置"). The window is the document frame over the requisition's
// descriptor (bmlykind.h) with the fourth tab "综合查询": audited
// requisition lines of a period with their returned and written-off
// quantities.
#pragma once

#include "docframe/docwindow.h"
#include "docframe/goodsbrowser.h"
#include "docframe/linedialog.h"
#include "production/bmlykind.h"
#include "production/periodbar.h"

class QDateEdit;
class QLineEdit;
class QPushButton;

namespace jxc::trade {
class TF_Spxs_Clsele;
}

namespace jxc {
class CodeComboBox;
class DataGrid;
}

namespace jxc::production {

class TF_Bmly_Add : public docframe::GoodsBrowser {
    Q_OBJECT
public:
    explicit TF_Bmly_Add(QWidget *parent = nullptr);
};

class TF_Bmly_Sele : public docframe::LineDialog {
    Q_OBJECT
public:
    explicit TF_Bmly_Sele(QWidget *parent = nullptr);
};

class TF_Bmly : public docframe::DocWindow {
    Q_OBJECT
public:
    explicit TF_Bmly(QWidget *parent = nullptr);
    // The kit picker of "材料套料领用(F3)", created on first use.
    trade::TF_Spxs_Clsele *kitPicker();

public Q_SLOTS:
    void btnSearch4Click();  // "查询(F2)" of the comprehensive tab
    void btnView4Click();    // "查看单据": the selected line's document
    void btnPrint4Click();   // "打印": bmlyzhb with the period

protected:
    docframe::GoodsBrowser *createBrowser() override;
    docframe::LineDialog *createLineDialog() override;
    void searchExtraTab(int index) override;
    void showEvent(QShowEvent *event) override;

private:
    void buildComprehensiveTab();

    int m_comprehensiveTab = -1;
    PeriodFilterBar m_filter4;
    DataGrid *cxGrid41View = nullptr;
    trade::TF_Spxs_Clsele *m_kitPicker = nullptr;
};

} // namespace jxc::production
