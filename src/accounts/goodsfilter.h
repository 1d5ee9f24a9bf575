// The filters of the report windows over the stock ledger (the ledger detail,
// the summary and the reports beside them): the period with the date-preset
// menu, the read-only class field that opens the goods-class panel, the
// warehouse combo and the goods key. One GoodsFilter builds them into a
// window; the window lays out the row and reads the criteria.
#pragma once

#include "docframe/docdescriptor.h"

#include <QDate>
#include <QFrame>
#include <QObject>
#include <QString>
#include <functional>
#include <initializer_list>

class QHBoxLayout;
class QKeyEvent;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace jxc {
class CodeComboBox;
class DataGrid;
class DateEdit;
class DatePresetMenu;
class GoodsClassTree;
class KeywordEdit;
}

namespace jxc::accounts {

// What a report over the stock ledger filters by.
struct GoodsFilterCriteria {
    QDate from;
    QDate to;
    // The warehouse combo's code: "-1" for all warehouses, '' when the combo
    // has no item (an operator bound to warehouses none of which names him):
    // such a filter matches nothing.
    QString ckSn = QStringLiteral("-1");
    QString classSn;  // gc_sn of the class; '' for the root "所有类别" (every class)
    QString key;      // the goods key as typed
    // No warehouse to read: the report lists nothing and runs no statement.
    bool noWarehouse() const { return ckSn.isEmpty(); }
    // The warehouse condition's code: '' for all warehouses.
    QString warehouse() const { return ckSn == QLatin1String("-1") ? QString() : ckSn; }
};

// The goods-class filter: the read-only class field "商品类别：" (tsplb) in
// the window's filter row and the hidden panel over the window with the
// class tree, "确定" and "退出". Clicking the field shows the panel under it;
// "确定" or a double-click writes the node's name into the field, hides the
// panel and emits picked(); "退出" only hides it. A search reads either the
// class the tree stands on (classCode) or the one last written into the
// field (fieldClass), as the window's report asks.
class GoodsClassPanel : public QFrame {
    Q_OBJECT
public:
    // Builds the field and the panel as children of `window`; the window
    // lays the field out in its filter row.
    explicit GoodsClassPanel(QWidget *window);
    QLineEdit *field() const { return tsplb; }
    GoodsClassTree *tree() const { return DBTreeView; }
    // Hides the panel, empties the field, reloads the tree, opens it down to
    // its first leaf and selects the root.
    void reset();
    // The current node's gc_sn ('' for the root "所有类别" or no node).
    QString classCode() const;
    QString className() const;
    // The class shown in the field ('' while the field is empty).
    QString fieldClass() const;
    // Shows the panel under the field and puts the focus on the tree.
    void open();
    void pick();  // "确定"

Q_SIGNALS:
    void picked(const QString &name);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QLineEdit *tsplb = nullptr;
    GoodsClassTree *DBTreeView = nullptr;
    QPushButton *btnOk2 = nullptr;
    QPushButton *btnExit2 = nullptr;
    QString m_fieldClass;
};

class GoodsFilter : public QObject {
    Q_OBJECT
public:
    // Builds the controls as children of `window` (object names tdate1,
    // tdate2, btnDate, PopupMenu_Date, tsplb, RzPanel_GClass, DBTreeView,
    // comCk, tkey, btnSearch1 with `searchText`).
    GoodsFilter(QWidget *window, const QString &searchText);

    DateEdit *tdate1 = nullptr;
    DateEdit *tdate2 = nullptr;
    QToolButton *btnDate = nullptr;
    DatePresetMenu *PopupMenu_Date = nullptr;
    QLineEdit *tsplb = nullptr;
    GoodsClassPanel *RzPanel_GClass = nullptr;
    CodeComboBox *comCk = nullptr;
    KeywordEdit *tkey = nullptr;
    QPushButton *btnSearch1 = nullptr;
    // "查询日期：" .. "商品类别：" .. "仓库：" .. "商品相关信息：" .. the
    // search button; the window adds its own boxes after them.
    QHBoxLayout *layout = nullptr;

    // The activation defaults: class and key fields empty, this month's
    // first day to today, the warehouse list (bound operators only see
    // their warehouses and no "all" item) with its first item, the tree
    // reset to the root. Runs no search.
    void reset(const QDate &today = QDate::currentDate());
    GoodsFilterCriteria criteria() const;
    // Hides the class panel when it is shown; true when it was.
    bool hidePanel();
    // The keys of these windows: F2 runs `search`, Esc hides the class panel
    // when it is shown. True when the key was taken (the window passes the
    // others on: Esc closes it).
    bool handleKey(QKeyEvent *event, const std::function<void()> &search);

Q_SIGNALS:
    // A preset, the class panel's pick, the search button or Enter in the key.
    void searchRequested();
};

// A column of a banded report grid: field, caption, width, band caption.
struct BandColumnDef {
    const char *field;
    const char *caption;
    int width;
    const char *band;
};
void addBandColumns(DataGrid *grid, std::initializer_list<BandColumnDef> columns);
// Sums in red under the columns.
void setRedFooterSums(DataGrid *grid, std::initializer_list<const char *> fields);
// Shows a report's statement, or no rows when there is none to run.
void showReportRows(DataGrid *grid, const docframe::SqlText &query);

} // namespace jxc::accounts
