// The stock query TF_Kccx ("当前库存查询": current stock and historical stock)
// and its average-cost edit TF_Kccx_Jj ("修改当前库存均价"). The logic is in
// kccxlogic.h.
#pragma once

#include "docframe/docdescriptor.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;

namespace jxc {
class CodeComboBox;
class CurrencyEdit;
class DataGrid;
class DateEdit;
class GoodsClassTree;
class KeywordEdit;
}

namespace jxc::stock {

// Only declared here, which is enough for the QPointer member below; code that calls it or
// converts it to QObject needs the full definition.
class TF_kccx_Hd;

class TF_Kccx_Jj : public QDialog {
    Q_OBJECT
public:
    explicit TF_Kccx_Jj(QWidget *parent = nullptr);
    // What the stock query hands over before showing it.
    void fill(const QString &gSn, const QString &gName, const QString &warehouseName, double cost,
              const QString &warehouseCode);

public Q_SLOTS:
    void btnOKClick();
    // reject() hides the dialog with the Rejected result and does not by itself delete it, so a
    // QPointer to it can stay non-null afterwards.
    void btnCancelClick() { reject(); }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLabel *gsn, *gname, *gkc, *gbz, *RSN;
    CurrencyEdit *txjj;
    QPushButton *btnOK, *btnCancel;
};

class TF_Kccx : public QDialog {
    Q_OBJECT
public:
    explicit TF_Kccx(QWidget *parent = nullptr);
    ~TF_Kccx() override;

    DataGrid *currentGrid() const { return cxGrid1View; }
    DataGrid *historyGrid() const { return cxGrid2View; }

public Q_SLOTS:
    void btnCx1Click();
    void btnSearch1Click();
    void btn_CkmxClick();
    void btnKchdClick();
    void btn_XgjjClick();
    void btn_PrinClick();
    void btn_ExportClick();
    void btnExport1Click();
    void btnOk2Click();
    void copyName();
    void copyCode();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    // Sees events only of objects this dialog was installed on as a filter. Returning true stops
    // an event there, so unhandled ones must go on to the base class.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void formActivate();
    void applyRights();
    void fillMenu(QMenu *menu, int row);
    void showClassPanel();
    void pageChanged(int index);

    QTabWidget *cxPage;
    QWidget *cxTab1, *cxTab2;
    QPushButton *btn_Ckmx, *btnKchd, *btn_Xgjj, *btn_Prin, *btn_Export, *btn_Exit;
    CodeComboBox *comCk, *comCk2;
    QLineEdit *tsplb, *tsplb2;
    KeywordEdit *tkey, *tName;
    QPushButton *btnCx1, *btnSearch1, *btnExport1, *btnExit1;
    QCheckBox *chk0, *chkJy;
    DateEdit *tdate1;
    DataGrid *cxGrid1View, *cxGrid2View;
    QFrame *RzPanel_GClass;
    GoodsClassTree *DBTreeView;
    QPushButton *btnOk2, *btnExit2;
    // Both pointers turn null by themselves when their dialog is destroyed, but not when it is
    // merely hidden, so non-null does not mean visible.
    QPointer<TF_kccx_Hd> m_check;
    QPointer<TF_Kccx_Jj> m_average;
    // Text and positional binds form one unit, so replace the pair as a whole; changing one part
    // alone shifts values onto the wrong placeholders.
    docframe::SqlText m_current;  // the statement of the current-stock grid
    bool m_activating = false;
    // Starts false, as does m_averageAllowed, so each counts as refused until code sets it.
    bool m_detailAllowed = false;
    bool m_averageAllowed = false;
};

} // namespace jxc::stock
