// The frame of the master-data list windows and of their one-field name
// dialogs. A list window is a grid (dbgList) with, where it has one, a key
// row above it ("请输入…进行查询：", the key field edtKey and "查询(F2)"; F2
// and Enter in the field run the key search) and a row of buttons below. It
// lists every row when it opens, empties the grid when it closes, and keeps
// the query it ran last, so that an add, a modify or a delete reloads the
// list as it was searched and selects the row it touched. Each window
// supplies its columns, buttons, menu texts and logic; its handlers call the
// routines here.
#pragma once

#include "ui/buttonrow.h"

#include "masterdata/mdcommon.h"

#include <QDialog>
#include <QPushButton>
#include <QShortcut>
#include <functional>

class QHBoxLayout;
class QVBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;

namespace jxc {
class DataGrid;
class KeywordEdit;
}

namespace jxc::masterdata {

// A push button of a master-data form: named, and never pressed by Enter.
QPushButton *formButton(QWidget *parent, const char *name, const QString &text);
// A named line edit of a form taking at most `maxLength` characters (no
// limit when 0).
QLineEdit *formEdit(QWidget *parent, const char *name, int maxLength);
// A named label showing a value, selectable by the mouse, at least
// `minWidth` wide.
QLabel *formValueLabel(QWidget *parent, const char *name, int minWidth = 150);
// The layout of a master-data dialog's body, 18 from its sides and top and
// 12 from its foot.
QVBoxLayout *dialogBody(QDialog *dialog);

// The dialog in `slot`, made by `make` when first asked for; the windows
// make their dialogs on first use and keep them.
template <class T, class Make>
T *madeOnce(T *&slot, Make make)
{
    if (!slot)
        slot = make();
    return slot;
}

class ListWindow : public QDialog {
    Q_OBJECT
public:
    DataGrid *grid() const { return dbgList; }
    // The key field (null in a list without a key row).
    KeywordEdit *keyEdit() const { return edtKey; }
    // The context menu of the grid, as the right mouse button fills it
    // (empty unless the window fills it).
    virtual void fillMenu(QMenu *menu);

public Q_SLOTS:
    void searchKeys();   // "查询(F2)": the rows the typed key finds
    void btnAllClick();  // "全部": clears the key and lists every row

protected:
    // `keyField` is the grid field that names a row (the key the logic
    // takes); `keyCaption` the caption of the key row, '' for none.
    ListWindow(const QString &objectName, const QString &caption, const QSize &size, const QString &keyField,
               const QString &keyCaption, QWidget *parent);

    // Every row: what the list shows when it opens.
    virtual ListQuery listQuery() const = 0;
    // The rows a typed key finds (every row unless the window searches).
    virtual ListQuery keyQuery(const QString &key) const;

    // Clears the key and lists every row.
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

    // The key row, for a window to add to after its search button.
    QHBoxLayout *keyRow() const { return m_keyRow; }
    QHBoxLayout *buttonRow() const { return m_buttons; }
    // Places the buttons below the grid: `left` from the left edge, `right`
    // after the spare width.
    void placeButtons(const QList<QPushButton *> &left, const QList<QPushButton *> &right);

    // Runs `query` on the grid and keeps it; selects the row `selectKey`
    // names (none when '').
    void runQuery(const ListQuery &query, const QString &selectKey = QString());
    // Runs the last query again (every row while none has run).
    void refresh(const QString &selectKey = QString());
    const ListQuery &lastQuery() const { return m_query; }
    // The key of the current row; '' when the list is empty or no row is
    // current.
    QString currentKey() const;

    // The add, modify and delete every list runs the same way:
    // add: runs the dialog; accepted, the list reloads and selects the row
    // `savedKey` names.
    void addRow(QDialog *dialog, const std::function<QString()> &savedKey);
    // modify: nothing without a current row; `open` readies the dialog for
    // the current row's key; accepted, the list reloads keeping the row.
    void modifyRow(const std::function<QDialog *(const QString &key)> &open);
    // delete: nothing without a current row; when `remove` deleted the
    // current row's key, the list reloads.
    void deleteRow(const std::function<bool(const QString &key)> &remove);
    // Previews the report `name` over the rows of the last query (nothing
    // while the list is empty); false when there was nothing to print.
    bool printRows(const QString &name);

private:
    QString m_keyField;
    ListQuery m_query;
    QHBoxLayout *m_keyRow = nullptr;
    QHBoxLayout *m_buttons = nullptr;
    KeywordEdit *edtKey = nullptr;
    QPushButton *btnQuery = nullptr;
    DataGrid *dbgList = nullptr;
};

// A dialog of one name field under its caption, with "保存(F5)" and
// "退出(Esc)"; the window names the handler that saves (onSave).
class NameDialog : public QDialog {
    Q_OBJECT
public:
    QLineEdit *nameEdit() const { return edtName; }

protected:
    NameDialog(const QString &objectName, const QString &caption, const QString &label, QWidget *parent);
    // "保存(F5)" and F5 run `save`.
    template <class D>
    void onSave(D *self, void (D::*save)())
    {
        connect(btnSave, &QPushButton::clicked, self, save);
        connect(new QShortcut(QKeySequence(Qt::Key_F5), this), &QShortcut::activated, self, save);
    }

    QLineEdit *edtName = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnExit = nullptr;
};

} // namespace jxc::masterdata
