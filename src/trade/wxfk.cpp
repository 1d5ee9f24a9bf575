/*
 * Runs the payment dialog as a thin front for ScanPaySession: the buttons hand over the texts of
 * the three fields, and the session answers through busyChanged and exchangeDone, upon which the
 * dialog locks or refreshes itself. What goes in and out travels through the login context, not
 * through parameters. openScanPayment fills it, formActivate reads it on showing, btnCancelClick
 * writes the result on leaving, and openScanPayment then copies and clears it. The same gHandBack
 * carries the amount to pay inwards and the paid amount outwards, so that order must be kept.
 */
#include "trade/wxfk.h"

#include "core/base/context.h"
#include "core/db/db.h"
#include "docframe/docwindow.h"
#include "masterdata/mdcommon.h"
#include "trade/spxskind.h"
#include "trade/scanpay.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShowEvent>
#include <QTextEdit>
#include <QVBoxLayout>

namespace jxc::trade {

// The session is a child of the dialog and goes with it; each opening through openScanPayment
// starts with a new one.
TF_Wxfk::TF_Wxfk(QWidget *parent) : QDialog(parent), m_session(new ScanPaySession(this))
{
    setObjectName(QStringLiteral("TF_Wxfk"));
    setWindowTitle(QStringLiteral("微信支付宝付款"));

    tsqm = new QLineEdit(this);
    tsqm->setObjectName(QStringLiteral("tsqm"));
    tsqm->setMaxLength(64);
    tddh = new QLineEdit(this);
    tddh->setObjectName(QStringLiteral("tddh"));
    tddh->setMaxLength(32);
    tzje = new QLineEdit(this);
    tzje->setObjectName(QStringLiteral("tzje"));
    // This limit is tighter than the validator below, which alone would admit nine digits, a point
    // and six decimals: "1234567.89" just fits. It also cuts text set by code, so a longer
    // handed-over amount would lose its end.
    tzje->setMaxLength(10);
    tzje->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The amount stays decimal text: the fee is taken from it exactly.
    tzje->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,9}(\\.\\d{0,6})?")), tzje));
    QFont big = tsqm->font();
    big.setPointSizeF(big.pointSizeF() * 1.4);
    for (QLineEdit *e : {tsqm, tddh, tzje})
        e->setFont(big);

    btnFk = new QPushButton(QStringLiteral("付款(F5)"), this);
    btnFk->setObjectName(QStringLiteral("btnFk"));
    btnFkcx = new QPushButton(QStringLiteral("付款查询(F6)"), this);
    btnFkcx->setObjectName(QStringLiteral("btnFkcx"));
    btnCancel = new QPushButton(QStringLiteral("退出(Esc)"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    for (QPushButton *b : {btnFk, btnFkcx, btnCancel}) {
        // A button in a dialog is otherwise pressed by Enter from any field. Switched off, Enter
        // reaches keyPressEvent, which only moves the focus.
        b->setAutoDefault(false);
        b->setMinimumHeight(34);
    }
    rfk = new QTextEdit(this);
    rfk->setObjectName(QStringLiteral("rfk"));
    rfk->setReadOnly(true);
    rfk->setAcceptRichText(false);
    lbWait = new QLabel(QStringLiteral("正在等待支付网关返回……按 Esc 取消等待"), this);
    lbWait->setObjectName(QStringLiteral("lbWait"));
    lbWait->setStyleSheet(QStringLiteral("color:#c00000;font-weight:bold"));
    lbWait->hide();

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("授权码："), tsqm);
    auto *hint = new QLabel(QStringLiteral("手机微信钱包或支付宝付款的二维码"), this);
    hint->setStyleSheet(QStringLiteral("color:#6b7a90;"));
    form->addRow(QString(), hint);
    form->addRow(QStringLiteral("销售单号："), tddh);
    auto *amount = new QHBoxLayout;
    amount->addWidget(tzje, 1);
    amount->addWidget(new QLabel(QStringLiteral("元"), this));
    form->addRow(QStringLiteral("付款金额："), amount);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(btnFk);
    buttons->addWidget(btnFkcx);
    buttons->addStretch();
    buttons->addWidget(btnCancel);
    auto *v = new QVBoxLayout(this);
    v->addLayout(form);
    v->addLayout(buttons);
    v->addWidget(lbWait);
    v->addWidget(new QLabel(QStringLiteral("返回信息："), this));
    v->addWidget(rfk, 1);
    resize(520, 460);
    setTabOrder(tsqm, tddh);
    setTabOrder(tddh, tzje);
    setTabOrder(tzje, btnFk);

    connect(btnFk, &QPushButton::clicked, this, &TF_Wxfk::btnFkClick);
    connect(btnFkcx, &QPushButton::clicked, this, &TF_Wxfk::btnFkcxClick);
    connect(btnCancel, &QPushButton::clicked, this, &TF_Wxfk::btnCancelClick);
    // The session drives the lock on the fields; the button handlers do not call setWaiting
    // themselves.
    connect(m_session, &ScanPaySession::busyChanged, this, &TF_Wxfk::setWaiting);
    connect(m_session, &ScanPaySession::exchangeDone, this, &TF_Wxfk::exchangeDone);
    // The order number of an open payment typed in (a saved sale's, whose
    // cancel or delete waits for its query) offers the query.
    connect(tddh, &QLineEdit::textChanged, this, [this] {
        // The button is left alone during an exchange, and exchangeDone decides about it again
        // afterwards.
        if (!waiting())
            showQuery();
    });
}

void TF_Wxfk::showQuery()
{
    // The books are asked on each change of the number, but the button appears for an exact match
    // only. The test for empty text comes first, so a lookup that finds nothing cannot equal a
    // blank field.
    const QString typed = tddh->text().trimmed();
    btnFkcx->setVisible(m_session->queryVisible()
                        || (!typed.isEmpty() && openPayment(QString(), typed).outTradeNo == typed));
}

bool TF_Wxfk::waiting() const { return m_session->busy(); }

void TF_Wxfk::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous show events come from the window system, for instance when a minimised window is
    // restored. Activating on those would reset the session and wipe what was typed.
    if (!event->spontaneous())
        formActivate();
}

void TF_Wxfk::formActivate()
{
    // The query is offered again when a payment of this sale is still open
    // in the books (left by Esc, a lost reply, a crash, or confirmed but
    // not yet recorded), under that payment's order number.
    m_session->reset(ctx().gPayDjh);
    m_session->setCaller(ctx().gDateCaller);
    rfk->clear();
    tsqm->clear();
    // Needs the reset above, since the open order is read from the session. An open payment's
    // number wins over the sale's own, so that a query goes to the payment still undecided.
    tddh->setText(m_session->openOrder().isEmpty() ? ctx().gPayDjh : m_session->openOrder());
    // Called explicitly because setting a text equal to the old one emits no textChanged.
    showQuery();
    // At this point gHandBack still holds the amount to be paid; btnCancelClick overwrites it with
    // the result.
    tzje->setText(ctx().gHandBack);
    setWaiting(false);
    // Comes after setWaiting(false), as a disabled field cannot take the focus.
    tsqm->setFocus();
}

void TF_Wxfk::setWaiting(bool waiting)
{
    // While the gateway is asked only Esc counts; the window keeps painting.
    for (QWidget *w : {static_cast<QWidget *>(tsqm), static_cast<QWidget *>(tddh), static_cast<QWidget *>(tzje),
                       static_cast<QWidget *>(btnFk), static_cast<QWidget *>(btnFkcx)})
        w->setEnabled(!waiting);
    btnCancel->setText(waiting ? QStringLiteral("取消等待(Esc)") : QStringLiteral("退出(Esc)"));
    // A record being written waits for the books, not for the gateway, and
    // cannot be given up.
    lbWait->setText(m_session->writingRecord() ? kSavingRecordText
                                               : QStringLiteral("正在等待支付网关返回……按 Esc 取消等待"));
    lbWait->setVisible(waiting);
    if (waiting)
        btnCancel->setFocus();
}

void TF_Wxfk::exchangeDone()
{
    // The reply is shown whatever the outcome; only the order number and the query button depend
    // on what the session holds open.
    rfk->setPlainText(m_session->replyText());
    // A payment refused for an open one: the query goes to that one.
    if (m_session->queryVisible() && !m_session->openOrder().isEmpty() && !waiting())
        tddh->setText(m_session->openOrder());
    showQuery();
    tsqm->setFocus();
}

void TF_Wxfk::btnFkClick()
{
    // F5 calls this directly from keyPressEvent, past the disabled button, so the check here is
    // what stops a second payment during an exchange.
    if (waiting())
        return;
    m_session->pay(tsqm->text(), tddh->text(), tzje->text());
}

void TF_Wxfk::btnFkcxClick()
{
    // Guards against F6 or a direct call while the query is not offered.
    if (waiting() || btnFkcx->isHidden())
        return;
    m_session->query(tsqm->text(), tddh->text(), tzje->text());
}

// Leaving takes two steps during an exchange: the first Esc only asks the session to cancel and
// keeps the dialog open, and a later one, when it is no longer busy, writes the result and closes.
void TF_Wxfk::btnCancelClick()
{
    if (waiting()) {
        m_session->cancel();
        return;
    }
    // Only a payment confirmed in this opening hands its amount back.
    ctx().gHandBack = awaitingQuery().isEmpty() ? m_session->paidAmount() : QString();
    // Closes with accept whether or not anything was paid; the caller tells the cases apart by
    // gHandBack, not by the dialog's result.
    accept();
}

// Closing the window by its frame also arrives here through QDialog. Sent through the same path,
// it cannot drop a running exchange or leave the amount to pay in gHandBack as if it had been
// paid.
void TF_Wxfk::reject() { btnCancelClick(); }

void TF_Wxfk::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_F5:
        btnFkClick();
        return;
    case Qt::Key_F6:
        // Without an offered query the key is swallowed.
        if (btnFkcx->isVisible())
            btnFkcxClick();
        return;
    case Qt::Key_Escape:
        btnCancelClick();
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter walks along the tab order from code to number to amount, so a code ended with
        // Enter does not start a payment. During an exchange it is swallowed.
        if (!waiting())
            focusNextChild();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

void openScanPayment(docframe::DocWindow &desk)
{
    LoginContext &c = ctx();
    c.gPayDjh = desk.number();
    c.gHandBack = numberText(desk.paidValue());
    c.gDateCaller = QStringLiteral("spxs");
    {
        // The dialog lives in its own block, so it and its session are gone before the result is
        // read and the context cleared.
        TF_Wxfk dialog(&desk);
        masterdata::runDialog(&dialog);
    }
    // Copied first, because gHandBack is cleared two lines below.
    const QString paid = c.gHandBack;
    c.gPayDjh.clear();
    c.gHandBack.clear();
    c.gDateCaller.clear();
    // Empty means no confirmed payment: a desk that showed 88.5 received keeps it after a plain
    // Esc.
    if (!paid.isEmpty())
        desk.setPaidValue(textNumber(paid));
}

void installScanPayment() { setSpxsPayment(openScanPayment); }

} // namespace jxc::trade
