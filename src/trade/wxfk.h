// The payment dialog TF_Wxfk ("微信支付宝付款"): the scanned payment code,
// the order number and the amount, paid through the gateway; the exchange,
// the decision and the records are ScanPaySession's (scanpay.h).
//
// Hand-over: the caller sets gPayDjh, gHandBack (the amount as decimal text)
// and gDateCaller before showing it. On exit gHandBack holds the amount of a
// payment this opening saw confirmed, or is empty: the caller then keeps its
// own amount. The caller clears the three values afterwards.
#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTextEdit;

namespace jxc::docframe {
class DocWindow;
}

namespace jxc::trade {

class ScanPaySession;

// "微信收款(F6)" of the sales desk: hands the desk's number and received
// amount to TF_Wxfk (gPayDjh, gHandBack, gDateCaller "spxs"), shows it
// modally and, after a payment it saw confirmed, puts the paid amount into
// the desk's received amount; the hand-over values are cleared afterwards.
void openScanPayment(docframe::DocWindow &desk);
// Makes openScanPayment the desk's "微信收款(F6)".
void installScanPayment();

class TF_Wxfk : public QDialog {
    Q_OBJECT
public:
    explicit TF_Wxfk(QWidget *parent = nullptr);

    ScanPaySession *session() const { return m_session; }
    bool waiting() const;

public Q_SLOTS:
    void btnFkClick();
    void btnFkcxClick();
    void btnCancelClick();
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void formActivate();
    void setWaiting(bool waiting);
    void exchangeDone();
    // "付款查询(F6)" is offered for the sale's open payment, or for the open
    // payment whose order number the dialog shows.
    void showQuery();

    QLineEdit *tsqm, *tddh, *tzje;
    QPushButton *btnFk, *btnFkcx, *btnCancel;
    QTextEdit *rfk;
    QLabel *lbWait;
    ScanPaySession *m_session;
};

} // namespace jxc::trade
