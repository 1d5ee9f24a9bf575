// GoodsBrowser: the goods browser of the document windows (TF_Cgjh_Add for
// purchase receipts): the goods as a flat list and by class, a search, the
// default quantity, the picks of the operator and the OK that turns them
// into lines of the target document. The logic is GoodsPicker.
#pragma once

#include "docframe/goodspicker.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QMenu;
class QPushButton;
class QTabWidget;

namespace jxc {
class CurrencyEdit;
class DataGrid;
class GoodsClassTree;
class KeywordEdit;
}

namespace jxc::docframe {

class LineDialog;

class GoodsBrowser : public QDialog {
    Q_OBJECT
public:
    GoodsBrowser(const DocKind &kind, const QString &formName, const QString &caption, QWidget *parent = nullptr);
    GoodsPicker &picker() { return m_picker; }
    // Set by the opener before each showing.
    void setTarget(const PickTarget &target) { m_picker.setTarget(target); }
    void setLineDialog(LineDialog *dialog) { m_lineDialog = dialog; }
    // The new-goods editor: returns the new code, '' when none was saved.
    void setNewGoodsEditor(std::function<QString()> editor) { m_newGoods = std::move(editor); }

    DataGrid *goodsGrid() const;  // the visible goods grid
    DataGrid *pickedGrid() const { return cxGrid1View; }

public Q_SLOTS:
    void btnSeleClick();   // "加入所选商品" (F8)
    void btnOKClick();     // "确定(F5)"
    void btnModiClick();   // "修改(F9)"
    void btnDelClick();    // "删除(Del)"
    void btnDelAllClick(); // "删除全部(&Z)"
    void btnAddClick();    // "添加新商品"
    void hcjSx();          // the search
    void searchEntered();  // Enter in the search: pick the one match, or go to the rows
    void loadGoods();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void reject() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void formActivate();
    void reloadPicked();
    // The picks' pane as wide as its columns need (within half the window),
    // leaving the goods list the room its columns need.
    void fitPickedPane();
    // The names, units and specifications of the goods list's first page
    // stand whole: their columns widen to the widest text (within a bound).
    void fitTextColumns(DataGrid *grid);
    // The width the goods pane needs to show the list's columns whole.
    int goodsPaneNeed() const;
    // The window grows (never past a 1366-pixel screen) until both lists
    // show their columns whole; it never shrinks what the operator set.
    void fitWindow();
    void runLine(const QString &mode, const QString &goods, qint64 rowId);
    void goodsDoubleClicked();
    void sortGoods(DataGrid *grid, const QString &field, Qt::SortOrder order);

    GoodsPicker m_picker;
    LineDialog *m_lineDialog = nullptr;
    std::function<QString()> m_newGoods;
    bool m_committing = false;

    QTabWidget *cxPage = nullptr;
    DataGrid *cxGridView = nullptr;
    GoodsClassTree *DBTreeView = nullptr;
    DataGrid *cxGridGoods2View = nullptr;
    QLabel *Label5 = nullptr;
    KeywordEdit *tkey = nullptr;
    CurrencyEdit *tsl = nullptr;
    QCheckBox *chkGhs = nullptr;
    QCheckBox *chkCk = nullptr;
    QPushButton *btnSele = nullptr;
    QPushButton *btnAdd = nullptr;
    QWidget *m_goodsGroup = nullptr;
    QWidget *m_pickedGroup = nullptr;
    DataGrid *cxGrid1View = nullptr;
    DataGrid *cxGridDetail = nullptr;  // the kind's grid for the goods under the cursor
    void showDetail();
    QPushButton *btnModi = nullptr;
    QPushButton *btnDel = nullptr;
    QPushButton *btnOK = nullptr;
    QPushButton *btnCancel = nullptr;
};

} // namespace jxc::docframe
