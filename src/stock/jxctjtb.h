// The outbound cost-price sync TF_Jxctj_Tb ("出库成本价同步"), opened by the
// ledger detail's "价格核对". It re-prices the outbound ledger rows of a
// warehouse from a date, and the document lines behind them, at the cost
// price of each row's date (ledgertools.h syncOutboundCost). It is modal and
// tells its opener whether it ran: exec() returns Accepted and ran() is true
// after a run, so the opener refreshes its list then.
#pragma once

#include "stock/stockdatetool.h"

namespace jxc::stock {

class TF_Jxctj_Tb : public StockDateTool {
    Q_OBJECT
public:
    explicit TF_Jxctj_Tb(QWidget *parent = nullptr);
    bool ran() const { return m_ran; }
    int repricedRows() const { return m_repriced; }

protected:
    QString question() const override;
    QString done() const override;
    void run(const QString &date, const QString &warehouse) override;
    void showEvent(QShowEvent *event) override;

private:
    bool m_ran = false;
    int m_repriced = 0;
};

} // namespace jxc::stock
