// TF_Jxcmx "进销存明细表": the stock ledger rows of a period with their in,
// out and balance bands; cancel of the document behind a row, the price
// check, print, export and copy of the number. Opened by the main window
// for all goods, or by the stock query for one goods (gJxcmxGsn), whose
// name the caption then shows. The logic is JxcmxLogic.
#pragma once

#include "accounts/jxcmxlogic.h"

#include <QDialog>

class QCheckBox;
class QPushButton;

namespace jxc {
class DataGrid;
}
namespace jxc::stock {
class TF_Jxctj_Tb;
}

namespace jxc::accounts {

class GoodsFilter;

class TF_Jxcmx : public QDialog {
    Q_OBJECT
public:
    explicit TF_Jxcmx(QWidget *parent = nullptr);

    DataGrid *grid() const { return cxGrid1View; }
    GoodsFilter *filter() const { return m_filter; }
    JxcmxCriteria criteria() const;
    // The price check dialog once it was opened (nullptr before).
    stock::TF_Jxctj_Tb *priceCheck() const { return m_priceCheck; }

public Q_SLOTS:
    void btnSearch1Click();
    void btn_UnChkClick();
    void btn_JgtbClick();
    void btn_PrinClick();
    void btn_ExportClick();
    void btnCopyClick();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void formActivate();
    void applyFormats();

    GoodsFilter *m_filter = nullptr;
    stock::TF_Jxctj_Tb *m_priceCheck = nullptr;
    QCheckBox *chkJq = nullptr;
    QCheckBox *chkCbj = nullptr;
    QPushButton *btn_UnChk = nullptr;
    QPushButton *btn_Jgtb = nullptr;
    QPushButton *btn_Export = nullptr;
    QPushButton *btn_Prin = nullptr;
    QPushButton *btn_Exit = nullptr;
    DataGrid *cxGrid1View = nullptr;
};

} // namespace jxc::accounts
