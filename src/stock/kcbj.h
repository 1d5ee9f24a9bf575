// The reminder window TF_Kcbj ("今日事件提醒"): the stock alarm and the
// receivables still open. The logic is in kcbjlogic.h.
#pragma once

#include "docframe/docdescriptor.h"

#include <QDialog>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;

namespace jxc {
class CodeComboBox;
class DataGrid;
class KeywordEdit;
}

namespace jxc::stock {

class TF_Kcbj : public QDialog {
    Q_OBJECT
public:
    explicit TF_Kcbj(QWidget *parent = nullptr);
    ~TF_Kcbj() override;

    // The customer picked in the picker ('' when none, or when the name was
    // typed over since).
    QString pickedCustomer() const { return m_khSn; }

public Q_SLOTS:
    void btnSearch3Click();
    void btnSearch1Click();
    void btn_Prin3Click();
    void exportActive();
    void btnGhsSeleClick();
    void btnOK2Click();
    void chkKhAllClick();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void formActivate();
    void refillWarehouses();
    void pageChanged(int index);
    void nameEdited(const QString &text);
    void showPicker(const QString &filter);

    QTabWidget *cxPage;
    QWidget *cxTab3, *cxTab1;
    QPushButton *btn_Exit3, *btn_Prin3, *btn_Export3, *btnSearch3;
    KeywordEdit *tkey;
    CodeComboBox *comCk;
    DataGrid *cxGrid3View;
    QLineEdit *tKhName;
    QPushButton *btnGhsSele, *btnSearch1, *btn_Exit, *btn_Export;
    DataGrid *cxGrid1View;
    QFrame *RzPanel_Kh;
    QCheckBox *chkKhAll;
    DataGrid *cxGridKhView;
    QPushButton *btnOK2, *btnExit2;
    QLabel *kctx, *qktx;
    docframe::SqlText m_alarm;
    QString m_khSn;
    QString m_pickedName;
    bool m_refilling = false;
};

} // namespace jxc::stock
