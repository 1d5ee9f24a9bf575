// "微信收款(F6)" of the sales desk: the desk's number and received amount go
// to the payment dialog with the caller "spxs"; only an amount the dialog
// saw confirmed comes back into the desk, and the hand-over values are
// cleared afterwards.
#include "testregistry.h"

#include "guikit.h"
#include "tradekit.h"

#include "core/context.h"
#include "core/prompt.h"
#include "masterdata/mdcommon.h"
#include "trade/spxs.h"
#include "trade/wxfk.h"

#include <QTest>

using namespace jxc;
using namespace tradekit;

class TestSpxsPayment : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void handsOverAndTakesBackOnlyAConfirmedAmount_data()
    {
        QTest::addColumn<QString>("handBack");  // what the dialog leaves in gHandBack
        QTest::addColumn<double>("paid");       // the desk's received amount afterwards
        QTest::newRow("confirmed payment") << QStringLiteral("12.5") << 12.5;
        QTest::newRow("refused or failed payment") << QString() << 3.0;
    }
    void handsOverAndTakesBackOnlyAConfirmedAmount()
    {
        QFETCH(QString, handBack);
        QFETCH(double, paid);
        TradeSet set;
        ScriptedPrompter prompter;
        trade::TF_Spxs desk;
        ctx().gDocFirstShow = QStringLiteral("0");
        desk.show();
        QVERIFY(QTest::qWaitForWindowExposed(&desk));
        desk.setPaidValue(3);

        bool paymentDialog = false;
        QString number, amount, caller;
        const masterdata::DialogRunner previous = masterdata::setDialogRunner([&](QDialog *d) {
            paymentDialog = qobject_cast<trade::TF_Wxfk *>(d) != nullptr;
            number = ctx().gPayDjh;
            amount = ctx().gHandBack;
            caller = ctx().gDateCaller;
            ctx().gHandBack = handBack;
            return int(QDialog::Accepted);
        });
        trade::openScanPayment(desk);
        masterdata::setDialogRunner(previous);

        QVERIFY(paymentDialog);
        QVERIFY(!number.isEmpty());
        QCOMPARE(number, desk.number());
        QCOMPARE(amount, QStringLiteral("3"));
        QCOMPARE(caller, QStringLiteral("spxs"));
        QCOMPARE(desk.paidValue(), paid);
        QVERIFY(ctx().gPayDjh.isEmpty());
        QVERIFY(ctx().gHandBack.isEmpty());
        QVERIFY(ctx().gDateCaller.isEmpty());
    }
};

JXC_TEST_CLASS(TestSpxsPayment)
#include "tst_spxspayment.moc"
