// StatWindow: the statistics window that the period reports over the stock
// ledger share. A window configures it with a StatWindowDef and two hooks
// (the list statement and the printed list), adds its grid columns and, when
// it has them, its own filters to the query bar.
//
// What the base does:
// - a button bar: "查看单据", "数据过滤" (the kind filter menu, when the
//   window has filter items), "导出", "打印", "退出";
// - a query bar: "查询时间：" with the two pickers and the date-preset menu,
//   the partner edit with its picker button over the partner panel (partners
//   and departments, "d" + de_sn), the keyword edit and "查询(F2)"; a
//   window's own filters go in before "查询(F2)" (addQueryWidget);
// - the list grid (read-only, footer row) with "复制单据号(&Z)" on the right
//   button;
// - activation at every show: the period to this month, the partner dropped,
//   the partner list reloaded, the window's own reset (formActivate hook),
//   the warehouse combo refilled when the window has one (addWarehouseCombo),
//   the search, the column rules (applyColumnRules hook);
// - the search: the panel hidden, a blank partner edit drops the partner (a
//   typed name without a pick changes nothing), the kind filter removed, the
//   list statement run; an empty statement, or a warehouse combo that holds
//   nothing (an operator bound to no warehouse), clears the list and runs
//   nothing;
// - the kind filter on the grid only (footers and export follow it, the
//   printed list, read from the statement, does not);
// - the preview of a row's source document by the number's prefix, the list
//   print, the export and the copy of the number.
// The picked partner lives in the window (partnerCode()), not in a
// login-wide value.
#pragma once

#include "accounts/partnerpanel.h"
#include "accounts/statbase.h"
#include "ui/datepresets.h"
#include "ui/gridmodel.h"

#include <QDialog>

class QHBoxLayout;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;

namespace jxc {
class CodeComboBox;
class DataGrid;
class DateEdit;
class DatePresetMenu;
class KeywordEdit;
}

namespace jxc::accounts {

struct StatWindowDef {
    QString formName;        // "TF_Rktj"
    QString caption;         // "入库统计表"
    const PartnerSide *side = nullptr;  // the partners of the picker (nullptr: no partner filter)
    bool withDepartments = true;        // departments in the picker as "d" + de_sn
    QString partnerLabel;    // "供货商/部门："
    QString keyLabel;        // "商品及相关信息："
    QList<KindFilterItem> filterItems;  // the "数据过滤" menu; none: no button
    QList<SourcePreview> previews;      // the prefixes "查看单据" previews
};

// The order the grid keeps its list in, put around the list statement by the
// grid itself: the footers are then summed over the statement without an
// order to keep.
struct StatListOrder {
    QString field;  // '' = the statement's own order
    Qt::SortOrder order = Qt::AscendingOrder;
};

class StatWindow : public QDialog {
    Q_OBJECT
public:
    const StatWindowDef &def() const { return m_def; }
    DataGrid *grid() const { return cxGrid1View; }
    PartnerPanel *partnerPanel() const { return m_panel; }
    // The picked partner: a partner's code or "d" + de_sn; '' for all.
    QString partnerCode() const { return m_partnerCode; }
    // Period, partner and keyword as shown; windows add their own filters.
    virtual StatCriteria criteria() const;
    // The criteria of the last search: the printed list reads the rows of that search.
    const StatCriteria &lastCriteria() const { return m_last; }
    QMenu *filterMenu() const { return m_filterMenu; }

public Q_SLOTS:
    void btnSearch2Click();
    void btn_ChaKanClick();
    void btn_PrinClick();
    void btn_ExportClick();
    void btnCopyClick();
    // The kind filter: item `index` of the def's filter items.
    void filterPopUpMenu(int index);

protected:
    StatWindow(const StatWindowDef &def, QWidget *parent);

    // The list statement of the criteria (empty: list nothing, run nothing).
    virtual AccountSql listSql(const StatCriteria &c) const = 0;
    // The printed list of the criteria.
    virtual report::Report listReport(const StatCriteria &c) const = 0;
    // The footers' figures of the list of the criteria as the window knows
    // them without reading its rows (GridModel::setFiguresSource), asked
    // at each load of the grid; none by default (the rows are summed).
    virtual std::function<GridModel::KnownFigures()> knownFigures(const StatCriteria &c) const
    {
        Q_UNUSED(c);
        return {};
    }
    // The grid's order of the list (every search restores it); none by default.
    virtual StatListOrder listOrder() const { return {}; }
    // The window's own reset at activation, before the search (combos, classes).
    virtual void formActivate() {}
    // A date preset has set the pickers to `range`; a window may move them
    // before the one search that follows.
    virtual void presetApplied(const DateRange &range) { Q_UNUSED(range); }
    // Formats and the columns' visibility by parameters and rights, after the search.
    virtual void applyColumnRules() {}

    // A window's own filter in the query bar, before "查询(F2)".
    void addQueryWidget(QWidget *widget);
    QLabel *addQueryLabel(const QString &text);
    // The warehouse combo "仓库：" (comCk) in the query bar: refilled at every
    // activation as the stock windows fill theirs ("所有仓库" first, or only
    // the operator's warehouses when operators are bound to warehouses), its
    // first item selected; choosing an item searches. criteria().warehouse
    // carries its code ('' when it holds nothing).
    CodeComboBox *addWarehouseCombo();
    // The handler combo "经办人：" (comUser) in the query bar, filled by the
    // window; choosing an item searches.
    CodeComboBox *addHandlerCombo();
    CodeComboBox *warehouseCombo() const { return comCk; }
    QPushButton *printButton() const { return btn_Prin; }
    DateEdit *fromEdit() const { return tdate1; }
    DateEdit *toEdit() const { return tdate2; }
    KeywordEdit *keyEdit() const { return tKey; }
    KeywordEdit *partnerEdit() const { return tGhsName; }

    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void activate();

    StatWindowDef m_def;
    QString m_partnerCode;
    StatCriteria m_last;
    PartnerPanel *m_panel = nullptr;
    QHBoxLayout *m_queryBar = nullptr;
    QMenu *m_filterMenu = nullptr;
    DataGrid *cxGrid1View = nullptr;
    CodeComboBox *comCk = nullptr;
    DateEdit *tdate1 = nullptr;
    DateEdit *tdate2 = nullptr;
    DatePresetMenu *PopupMenu_Date = nullptr;
    KeywordEdit *tGhsName = nullptr;
    KeywordEdit *tKey = nullptr;
    QPushButton *btnSearch2 = nullptr;
    QPushButton *btn_ChaKan = nullptr;
    QToolButton *btnFilter = nullptr;
    QPushButton *btn_Export = nullptr;
    QPushButton *btn_Prin = nullptr;
    QPushButton *btn_Exit = nullptr;
};

} // namespace jxc::accounts
