// QueryTab: one tab of the production query windows, on the statistics
// window. Each tab keeps the base's own bar (pickers with the date-preset
// menu, keyword, "查询(F2)", "查看单据", "导出", "打印", "退出"), adds its
// view radio buttons and filters to the query bar, shows the upper list of
// the chosen view in the base's grid (its columns switched with the view)
// and, for views that have one, a lower grid below it that follows the upper
// grid's current row. Embedded in its window's page control; "退出" and Esc
// close the window.
#pragma once

#include "accounts/statwindow.h"
#include "docframe/docdescriptor.h"
#include "production/querycolumns.h"

#include <QList>

class QLabel;
class QRadioButton;
class QTabWidget;
class QVBoxLayout;

namespace jxc::production {

struct QueryViewDef {
    QString radioName;     // "rHzb"
    QString caption;       // "汇总表"
    int list = -1;         // the upper list
    int lower = -1;        // the lower grid's list; -1 for none
    QString lowerCaption;  // "产品明细："
};

class QueryTab : public accounts::StatWindow {
    Q_OBJECT
public:
    int view() const { return m_view; }
    const QueryViewDef &viewDef() const { return m_views.at(m_view); }
    QRadioButton *viewButton(int index) const { return m_buttons.value(index); }
    DataGrid *lowerGrid() const { return m_lower; }
    QLabel *lowerLabel() const { return m_lowerLabel; }
    // Shows view `index` (its columns and lower grid) and searches.
    void selectView(int index);
    // Fills the lower grid for the upper grid's current row.
    void refillLower();
    void reject() override;

protected:
    QueryTab(const accounts::StatWindowDef &def, const QList<QueryViewDef> &views, int defaultView,
             QWidget *parent);

    virtual QueryColumns columnsOf(int list) const = 0;
    virtual QString templateOf(int list) const = 0;
    virtual docframe::SqlText upperSql(int list, const accounts::StatCriteria &c) const = 0;
    // The lower grid's statement for row `row` of the upper grid and the
    // label beside it.
    virtual docframe::SqlText lowerSql(int lower, int row, QString &title) const;
    // Whether cost columns show.
    virtual bool showCost() const { return true; }

    accounts::AccountSql listSql(const accounts::StatCriteria &c) const override;
    report::Report listReport(const accounts::StatCriteria &c) const override;
    void applyColumnRules() override;
    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    // The tab's reset at activation selects its default view.
    void resetView();
    // F2 searches (off on the tabs where it does nothing).
    void setF2Searches(bool on) { m_f2 = on; }
    // A button in the button bar after "查看单据".
    void addBarButton(QWidget *button);
    // The tab keeps its period, keyword and view when the operator comes back
    // to it from another tab, and only searches again; the window's own
    // showing still resets it.
    void setKeepsSettingsOnEntry(bool on) { m_keepOnEntry = on; }
    void showEvent(QShowEvent *event) override;
    int defaultView() const { return m_defaultView; }

private:
    void showView(int index);
    void showColumns(DataGrid *grid, const QueryColumns &columns);

    QList<QueryViewDef> m_views;
    QList<QRadioButton *> m_buttons;
    int m_view = 0;
    int m_defaultView = 0;
    bool m_f2 = true;
    bool m_selecting = false;
    bool m_keepOnEntry = false;
    QWidget *m_lowerPanel = nullptr;
    QLabel *m_lowerLabel = nullptr;
    DataGrid *m_lower = nullptr;
};

// A query window: a page control of tabs, the first shown at every showing.
class QueryWindow : public QDialog {
    Q_OBJECT
public:
    QTabWidget *pages() const { return cxPage; }
    // True once the window's own showing is over: a tab shown now was
    // entered from another tab.
    bool enteredByTab() const { return m_shown; }

protected:
    QueryWindow(const QString &formName, const QString &caption, QWidget *parent);
    void addTab(QueryTab *tab);
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QTabWidget *cxPage = nullptr;
    bool m_shown = false;
};

// The window's lists use the same formats: quantities and amounts by the
// parameters, "0.00;-0.00" for the fixed two decimals.
void applyQueryColumnFormats(DataGrid *grid, const QueryColumns &columns, bool showCost);

} // namespace jxc::production
