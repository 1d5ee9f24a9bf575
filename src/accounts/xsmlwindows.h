// The gross-profit (TF_Xsmltj) and cost-of-goods-issued (TF_Fhcb) windows:
// the statistics window with a second grid, the summary, chosen by the
// radio pair "单据表" / "汇总表" in the button bar. Only the statement of
// the checked view runs; the other grid keeps its last rows.
#pragma once

#include "accounts/fhcb.h"
#include "accounts/shdzdwindows.h"

class QRadioButton;

namespace jxc::accounts {

class ProfitWindow : public StatWindow {
    Q_OBJECT
public:
    DataGrid *summaryGrid() const { return cxGrid2View; }
    GoodsClassPanel *classPanel() const { return m_classes; }
    bool summaryShown() const;
    void showView(bool summary);

protected:
    // `cost` false: the gross-profit window, true: the cost of goods issued.
    ProfitWindow(bool cost, QWidget *parent);
    AccountSql listSql(const StatCriteria &c) const override;
    report::Report listReport(const StatCriteria &c) const override;
    std::function<GridModel::KnownFigures()> knownFigures(const StatCriteria &c) const override;
    void formActivate() override;
    void applyColumnRules() override;

private:
    ProfitCriteria profitCriteria(const StatCriteria &c) const;
    void exportView();

    bool m_cost;
    GrossProfit m_profit;
    IssueCost m_issue;
    DataGrid *cxGrid2View = nullptr;
    GoodsClassPanel *m_classes = nullptr;
    QRadioButton *rDjb = nullptr;
    QRadioButton *rHzb = nullptr;
};

class TF_Xsmltj : public ProfitWindow {
    Q_OBJECT
public:
    explicit TF_Xsmltj(QWidget *parent = nullptr);
};

class TF_Fhcb : public ProfitWindow {
    Q_OBJECT
public:
    explicit TF_Fhcb(QWidget *parent = nullptr);
};

} // namespace jxc::accounts
