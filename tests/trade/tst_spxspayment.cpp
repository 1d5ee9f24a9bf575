// "微信收款(F6)" of the sales desk: the desk's number and received amount go
// to the payment dialog with the caller "spxs"; only an amount the dialog
// saw confirmed comes back into the desk, and the hand-over values are
// cleared afterwards. An unsaved sale left with a payment (the program
// killed, or the desk closed without saving) comes back with its number to
// its operator, and to nobody else.
#include "testregistry.h"

#include "guikit.h"
#include "tradekit.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "masterdata/mdcommon.h"
#include "trade/scanpay.h"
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

    void unsavedSaleWithAPaymentComesBack_data()
    {
        QTest::addColumn<QString>("left");  // "killed" or "closed without saving"
        QTest::addColumn<int>("state");     // of its payment: 0 open, 1 confirmed
        QTest::newRow("killed, open payment") << "killed" << 0;
        QTest::newRow("killed, confirmed payment") << "killed" << 1;
        QTest::newRow("closed without saving, open payment") << "closed" << 0;
        QTest::newRow("closed without saving, confirmed payment") << "closed" << 1;
    }
    void unsavedSaleWithAPaymentComesBack()
    {
        QFETCH(QString, left);
        QFETCH(int, state);
        TradeSet set;
        addOperator(QStringLiteral("100002"), QStringLiteral("li"), QString());
        ScriptedPrompter prompter;
        ctx().gDocFirstShow = QStringLiteral("0");
        QString number;
        {
            auto desk = std::make_unique<trade::TF_Spxs>();
            desk->show();
            QVERIFY(QTest::qWaitForWindowExposed(desk.get()));
            number = desk->number();
            for (const char *goods : {"G1", "G2"})
                db::execSql(QStringLiteral("insert into jxc_lsxssp (gl_djh,g_sn,ls_sl,ls_dj,ls_zje,ls_dzl,ls_zhje,ls_cbj,"
                                           "ls_zcb,t_zp,t_ph,a_name) values (?,?,1,6.25,6.25,1,6.25,0,0,'','','admin')"),
                            {number, QString::fromLatin1(goods)});
            desk->refreshEntry();
            QCOMPARE(desk->lineCount(), 2);
            // The payment as the dialog writes it before its request.
            db::execSql(QStringLiteral("insert into jxc_wxfkdd (out_trade_no,gl_djh,total_fee,auth_code,dd_state,"
                                       "wx_flag,a_name) values (?,?,1250,'134567890123456789',?,'spxs','admin')"),
                        {number, number, state});
            if (left == QLatin1String("closed")) {
                prompter.answer(PromptAnswer::No);  // "当前单据还未保存，是否保存？"
                desk->reject();
                QVERIFY(desk->isHidden());
            }
        }
        // Meanwhile another desk saved the next sale.
        addSale(QStringLiteral("XS") + QDate::currentDate().toString(QStringLiteral("yyMMdd")) + QStringLiteral("10002"),
                QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")), QStringLiteral("100001"),
                {{QStringLiteral("G3"), 1, 7, 5, QString()}}, 0, QStringLiteral("100001"), QStringLiteral("li"));

        loginAs(QStringLiteral("li"));
        {
            trade::TF_Spxs other;
            other.show();
            QVERIFY(QTest::qWaitForWindowExposed(&other));
            QVERIFY(other.number() != number);
            QCOMPARE(other.lineCount(), 0);
        }
        loginAs(QStringLiteral("admin"));
        trade::TF_Spxs desk;
        desk.show();
        QVERIFY(QTest::qWaitForWindowExposed(&desk));
        QCOMPARE(desk.number(), number);
        QCOMPARE(desk.lineCount(), 2);
        // Its payment dialog offers the open payment's query.
        trade::ScanPaySession session;
        session.reset(desk.number());
        QCOMPARE(session.queryVisible(), state == 0);
        QCOMPARE(session.openOrder(), state == 0 ? number : QString());
    }
};

JXC_TEST_CLASS(TestSpxsPayment)
#include "tst_spxspayment.moc"
