// TF_PlanCx "生产计划查询": two tabs over audited production plans, each a
// QueryTab with its own bar: plan lines and products with their materials
// (the plan preview and the cancel of a plan's audit), and the materials
// the plans still need against stock, short ones in red. The lists are
// PlanCxLogic's; the period defaults to the whole month.
#pragma once

#include "production/plancxlogic.h"
#include "production/querytab.h"

namespace jxc {
class CodeComboBox;
}

namespace jxc::production {

class PlanCxTab : public QueryTab {
    Q_OBJECT
public:
    // `number` 1 or 2.
    PlanCxTab(int number, QWidget *parent = nullptr);
    int number() const { return m_number; }
    PlanCxCriteria planCriteria(const accounts::StatCriteria &c) const;
    CodeComboBox *departmentCombo() const { return comDept; }
    CodeComboBox *keyKindCombo() const { return comCxlx; }
    // The plan the preview shows: the current plan line's, or in the
    // summary the current material line's; '' when none.
    QString previewNumber() const;

public Q_SLOTS:
    void btnPlanChaKanClick();  // "查看单据", double-click
    void btn_UnChkClick();      // "取消审核"

protected:
    QueryColumns columnsOf(int list) const override;
    QString templateOf(int list) const override;
    docframe::SqlText upperSql(int list, const accounts::StatCriteria &c) const override;
    docframe::SqlText lowerSql(int lower, int row, QString &title) const override;
    void formActivate() override;
    void presetApplied(const DateRange &range) override;

private:
    int m_number;
    CodeComboBox *comDept = nullptr;
    CodeComboBox *comCxlx = nullptr;
};

class TF_PlanCx : public QueryWindow {
    Q_OBJECT
public:
    explicit TF_PlanCx(QWidget *parent = nullptr);
    PlanCxTab *tab(int number) const { return m_tabs.value(number - 1); }

private:
    QList<PlanCxTab *> m_tabs;
};

} // namespace jxc::production
