// The payment records window TF_Wxcx ("微信支付宝业务查询"): the records of
// jxc_wxfk for a period, a number or operator and a wallet kind; delete,
// export and print. The statement and the print are in wxcxlogic.h.
#pragma once

#include "docframe/docdescriptor.h"

#include <QDialog>

class QComboBox;
class QPushButton;
class QToolButton;

namespace jxc {
class DataGrid;
class DateEdit;
class DatePresetMenu;
class KeywordEdit;
}

namespace jxc::trade {

class TF_Wxcx : public QDialog {
    Q_OBJECT
public:
    explicit TF_Wxcx(QWidget *parent = nullptr);

    DataGrid *grid() const { return cxGrid1View; }

public Q_SLOTS:
    void btnSearch1Click();
    void btn_DeleClick();
    void btn_Export0Click();
    void btn_PrinClick();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void formActivate();

    DateEdit *tdate11, *tdate12;
    QToolButton *btnMenu1;
    DatePresetMenu *PopupMenu_Date;
    KeywordEdit *tKey1;
    QComboBox *comZffs;
    QPushButton *btnSearch1, *btn_Dele, *btn_Export0, *btn_Prin, *btn_Exit;
    DataGrid *cxGrid1View;
    QString m_listFrom, m_listTo;  // the period the list was found for
};

} // namespace jxc::trade
