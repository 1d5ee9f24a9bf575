// The receipt and delivery statements (TF_Shdzd, TF_Fhdzd) on the
// statistics window, and the pieces the gross-profit and cost windows share
// with them: grid columns from a column set, and the goods-class field with
// its panel.
#pragma once

#include "accounts/shdzd.h"
#include "accounts/statwindow.h"

#include <QFrame>

class QLineEdit;

namespace jxc {
class DataGrid;
class GoodsClassTree;
}

namespace jxc::accounts {

// Adds the columns of `all` to a grid: widths by field, footers (the first
// column's "记录数：", the count under the second, red sums).
void addStatColumns(DataGrid *grid, const ColumnSet &all);
// Shows exactly the columns of `visible`, with the amount and quantity formats.
void showStatColumns(DataGrid *grid, const ColumnSet &visible);

// The read-only class field "商品类别：" (tsplb) and the hidden panel over the
// window with the class tree: clicking the field shows the panel, "确定" or
// a double-click writes the class name into the field, hides the panel and
// emits chosen(); "退出" only hides it.
class ClassPanel : public QFrame {
    Q_OBJECT
public:
    ClassPanel(QWidget *window, bool highlight);
    QLineEdit *field() const { return m_field; }
    GoodsClassTree *tree() const { return m_tree; }
    // Reloads the tree, selects its root, empties the field, hides the panel.
    void reset();
    void open();
    void accept();
    // The class the tree stands on ('' for the root "所有类别").
    QString treeClass() const;
    // The class shown in the field ('' while the field is empty).
    QString fieldClass() const;

Q_SIGNALS:
    void chosen();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *m_field = nullptr;
    GoodsClassTree *m_tree = nullptr;
    QString m_fieldClass;
};

// The statement criteria of a statistics window's criteria.
StatementCriteria statementCriteria(const StatCriteria &c);

class PartnerStatementWindow : public StatWindow {
    Q_OBJECT
public:
    const PartnerStatement &statement() const { return m_statement; }
    ClassPanel *classPanel() const { return m_classes; }

protected:
    PartnerStatementWindow(PartnerStatement::Side side, QWidget *parent);
    AccountSql listSql(const StatCriteria &c) const override;
    report::Report listReport(const StatCriteria &c) const override;
    void formActivate() override;
    void applyColumnRules() override;

private:
    PartnerStatement m_statement;
    ClassPanel *m_classes = nullptr;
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
