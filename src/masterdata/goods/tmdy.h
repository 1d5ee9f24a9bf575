// The barcode window TF_Tmdy ("条码打印") and its count dialog TF_Tmdy_Modi
// ("条码数量"). The window keeps the barcode print list: goods are found in
// the pick panel that opens as the operator types, added with a number of
// labels, changed and removed; "打印" previews report/txm.fr3 with one label
// per row, "条码设置" opens that template in the report designer. The list
// and the label rows are LabelLogic's (label.h).
//
// Keys: F2 empties and focuses the search box, F3 sets the count to 1 and
// focuses it, F4 adds, Esc closes.
#pragma once

#include "masterdata/goods/label.h"

#include <QDialog>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace jxc {
class DataGrid;
class KeywordEdit;
}

namespace jxc::masterdata {

class TF_Tmdy_Modi : public QDialog {
    Q_OBJECT
public:
    explicit TF_Tmdy_Modi(QWidget *parent = nullptr);
    // The list row to change, with its code and count.
    void setRow(qint64 id, const QString &code, int count);
    QLineEdit *countEdit() const { return edtSl; }

public Q_SLOTS:
    void btnSaveClick();  // "保存(F5)"

private:
    LabelLogic m_logic;
    qint64 m_id = 0;
    QLabel *lblSn = nullptr;
    QLineEdit *edtSl = nullptr;
    QPushButton *btnSave = nullptr;
    QPushButton *btnExit = nullptr;
};

class TF_Tmdy : public QDialog {
    Q_OBJECT
public:
    explicit TF_Tmdy(QWidget *parent = nullptr);

    DataGrid *listGrid() const { return dbgTm; }
    DataGrid *pickGrid() const { return dbgPick; }
    QFrame *pickPanel() const { return pnlPick; }
    KeywordEdit *searchEdit() const { return tkey; }
    QLineEdit *countEdit() const { return edtSl; }
    TF_Tmdy_Modi *countDialog();

public Q_SLOTS:
    void btnAddClick();    // "增加(F4)"
    void btnModiClick();   // "修改"
    void btnDeleClick();   // "删除"
    void btn_PrinClick();  // "打印"
    void btnDesignClick(); // "条码设置"
    void btnKeyClick();    // the button beside the search box

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void formActivate();
    void reloadList(qint64 selectId = 0);
    void updateFooter();
    void showPick();
    void filterPick(const QString &text);
    void pickChosen();
    void placePick();

    LabelLogic m_logic;
    TF_Tmdy_Modi *m_modi = nullptr;
    KeywordEdit *tkey = nullptr;
    QPushButton *btnKey = nullptr;
    QLineEdit *edtSl = nullptr;
    QPushButton *btnAdd = nullptr;
    DataGrid *dbgTm = nullptr;
    QPushButton *btnModi = nullptr, *btnDele = nullptr, *btnExit = nullptr, *btn_Prin = nullptr,
                *btnDesign = nullptr;
    QFrame *pnlPick = nullptr;
    DataGrid *dbgPick = nullptr;
};

} // namespace jxc::masterdata
