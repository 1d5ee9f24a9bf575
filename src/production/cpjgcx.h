// TF_Cpjgcx "生产加工查询": four tabs over audited processing orders, each
// a QueryTab with its own bar: products and processed lines (with the
// cancel of an order's audit, the scrap and its removal), materials,
// department statistics and piece-rate wages. The lists are CpjgcxLogic's.
#pragma once

#include "production/cpjgcxlogic.h"
#include "production/querytab.h"

class QMenu;

namespace jxc {
class CodeComboBox;
}

namespace jxc::production {

class TF_Cpjg_Bf;

class CpjgcxTab : public QueryTab {
    Q_OBJECT
public:
    // `number` 1, 2, 3 or 6.
    CpjgcxTab(int number, QWidget *parent = nullptr);
    int number() const { return m_number; }
    CpjgcxCriteria cpjgCriteria(const accounts::StatCriteria &c) const;
    CodeComboBox *handlerCombo() const { return comUser; }
    CodeComboBox *departmentCombo() const { return comDept; }
    QMenu *lineMenu() const { return m_menu; }
    TF_Cpjg_Bf *scrapDialog();

public Q_SLOTS:
    void btn_UnChkClick();    // "取消审核", "取消审核(&Y)"
    void btnCpbfClick();      // "产品报废", "产品报废(&Z)"
    void btnRDeleBfClick();   // "删除报废(&Z)"

protected:
    QueryColumns columnsOf(int list) const override;
    QString templateOf(int list) const override;
    docframe::SqlText upperSql(int list, const accounts::StatCriteria &c) const override;
    docframe::SqlText lowerSql(int lower, int row, QString &title) const override;
    bool showCost() const override;
    void formActivate() override;
    void applyColumnRules() override;

private:
    bool documentList() const;
    int m_number;
    CodeComboBox *comUser = nullptr;
    CodeComboBox *comDept = nullptr;
    QMenu *m_menu = nullptr;
    TF_Cpjg_Bf *m_scrap = nullptr;
};

class TF_Cpjgcx : public QueryWindow {
    Q_OBJECT
public:
    explicit TF_Cpjgcx(QWidget *parent = nullptr);
    CpjgcxTab *tab(int number) const;

private:
    QList<CpjgcxTab *> m_tabs;
};

} // namespace jxc::production
