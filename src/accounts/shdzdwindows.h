// The receipt and delivery statements (TF_Shdzd, TF_Fhdzd) on the
// statistics window, and the pieces the gross-profit and cost windows share
// with them: grid columns from a column set.
#pragma once

#include "accounts/goodsfilter.h"
#include "accounts/shdzd.h"
#include "accounts/statwindow.h"

namespace jxc {
class DataGrid;
}

namespace jxc::accounts {

// Adds the columns of `all` to a grid: widths by field, footers (the first
// column's "记录数：", the count under the second, red sums).
void addStatColumns(DataGrid *grid, const ColumnSet &all);
// Shows exactly the columns of `visible`, with the amount and quantity formats.
void showStatColumns(DataGrid *grid, const ColumnSet &visible);

// The statement criteria of a statistics window's criteria.
StatementCriteria statementCriteria(const StatCriteria &c);

class PartnerStatementWindow : public StatWindow {
    Q_OBJECT
public:
    const PartnerStatement &statement() const { return m_statement; }
    GoodsClassPanel *classPanel() const { return m_classes; }

protected:
    PartnerStatementWindow(PartnerStatement::Side side, QWidget *parent);
    AccountSql listSql(const StatCriteria &c) const override;
    report::Report listReport(const StatCriteria &c) const override;
    std::function<GridModel::KnownFigures()> knownFigures(const StatCriteria &c) const override;
    void formActivate() override;
    void applyColumnRules() override;

private:
    PartnerStatement m_statement;
    GoodsClassPanel *m_classes = nullptr;
};

class TF_Shdzd : public PartnerStatementWindow {
    Q_OBJECT
public:
    explicit TF_Shdzd(QWidget *parent = nullptr);
};

class TF_Fhdzd : public PartnerStatementWindow {
    Q_OBJECT
public:
    explicit TF_Fhdzd(QWidget *parent = nullptr);
};

} // namespace jxc::accounts
