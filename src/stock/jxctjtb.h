// The outbound cost-price sync TF_Jxctj_Tb ("出库成本价同步"), opened by the
// ledger detail's "价格核对". It re-prices the outbound ledger rows of a
// warehouse from a date, and the document lines behind them, at the cost
// price of each row's date (ledgertools.h syncOutboundCost). It is modal and
// tells its opener whether it ran: exec() returns Accepted and ran() is true
// after a run, so the opener refreshes its list then.
#pragma once

#include <QDialog>

class QPushButton;

namespace jxc {
class CodeComboBox;
class DateEdit;
}

namespace jxc::stock {

class TF_Jxctj_Tb : public QDialog {
    Q_OBJECT
public:
    explicit TF_Jxctj_Tb(QWidget *parent = nullptr);
    bool ran() const { return m_ran; }
    int repricedRows() const { return m_repriced; }

public Q_SLOTS:
    void btnSaveClick();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    DateEdit *tdate1;
    CodeComboBox *comCk;
    QPushButton *btnSave, *btnExit;
    bool m_ran = false;
    int m_repriced = 0;
};

} // namespace jxc::stock
