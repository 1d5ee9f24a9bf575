// The road of a sale paid by scan code, offscreen through the main window:
// the sales desk proposes the XS number and the default customer; a
// customer of level 1003 and a line at that level's price from the browser
// and the line dialog; "微信收款(F6)" pays through the loopback gateway and
// the confirmed amount comes back into the amount received; the save audits
// at once and posts the sale; the payment records window lists the payment.
// Screenshots of the desk, the payment dialog and the list go to /tmp/shots.
#include "testregistry.h"

#include "fakegateway.h"
#include "testcertificates.h"
#include "guikit.h"
#include "roadkit.h"
#include "tradekit.h"

#include "app/mainform.h"
#include "app/productinfo.h"
#include "app/shellhooks.h"
#include "core/base/context.h"
#include "core/base/prompt.h"
#include "trade/scanpay.h"
#include "trade/spxs.h"
#include "trade/wxcx.h"
#include "trade/wxfk.h"
#include "ui/codecombo.h"
#include "ui/currencyedit.h"
#include "ui/datagrid.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>

using namespace jxc;
using namespace guikit;
using namespace tradekit;

class TestScanPayRoad : public QObject, roadkit::Road<TradeSet> {
    Q_OBJECT
    std::unique_ptr<fakegw::Certificates> m_certs;
    std::unique_ptr<fakegw::FakeGateway> m_gateway;

private Q_SLOTS:
    void initTestCase()
    {
        initProductInfo();
        m_certs = std::make_unique<fakegw::Certificates>();
        QVERIFY2(m_certs->ok(), qPrintable(m_certs->error()));
        if (!m_certs->served())
            QSKIP(jxctest::kNoTlsServerText);
    }
    void init()
    {
        startRoad(true);
        m_gateway = std::make_unique<fakegw::FakeGateway>(m_certs->localCert(), m_certs->localKey(), 120000);
        QVERIFY(m_gateway->listening());
        // Audit on save, scan-code payment on with the merchant and the
        // gateway set, trusted through the CA setting only.
        db::execSql("update jxc_xtcs set cs_mryt=0,cs_tx=0,cs_cgyh=0,cs_kc=0,cs_shdj=1,cs_xsje=1,cs_xsdj=0,cs_cs001=1,"
                    "cs_xsjgts=1,cs_zjews=0,cs_activatets=1,cs_wxzf=1,cs_mchid=?,cs_key=?,cs_wxhost=?,cs_wxca=?,"
                    "cs_wxconnto=5000,cs_wxreadto=5000",
                    {fakegw::kMerchantId, fakegw::kKey, m_gateway->host(), m_certs->localCert()});
        db::execSql("update jxc_company set c_jc='华东商贸'");
        db::execSql("update jxc_goods set g_sj=11,g_sj1=10.5,g_sj2=10,g_sj3=9.5,g_sj4=9,g_sj5=8.5");
        db::execSql("insert into jxc_khxx (kh_sn,kh_name,kh_jm,kh_lxr,kh_tele,kh_address,kh_note,kh_lwje,kh_default,"
                    "kh_pl,kh_forbid,kt_name,z_name,kt_sn) values ('200001','三级客户','SJKH','张三','0531-1','济南','',0,0,"
                    "0,0,'三级','','1003')");
        db::execSql("insert into jxc_kcsp (g_sn,ck_sn,kc_sl) values ('G1','100001',50)");
        db::execSql("update jxc_goods set g_kc=50 where g_sn='G1'");
        trade::awaitingQuery().clear();
    }
    void cleanup()
    {
        m_form.reset();
        m_gateway.reset();
        endRoad();
        trade::awaitingQuery().clear();
    }

    void road()
    {
        DialogScript dialogs;
        logIn(QStringLiteral("admin"));

        // The desk, opened from the main window, proposes the number and the
        // default customer and offers the payment.
        auto *w = open<trade::TF_Spxs>("btn_Menu2_Btn1", "TF_Spxs");
        QVERIFY(w && w->isVisible());
        w->resize(1280, 720);
        const QString number = QStringLiteral("XS") + QDate::currentDate().toString("yyMMdd") + QStringLiteral("10001");
        QCOMPARE(child<QLabel>(w, "jsn")->text(), number);
        auto *tghs = child<QLineEdit>(w, "tghs");
        QCOMPARE(tghs->text(), QString("普通客户"));
        child<CodeComboBox>(w, "comUser")->setCurrentText("王销售");
        auto *payButton = child<QPushButton>(w, "btnWxsk");
        QVERIFY(payButton->isVisible());
        QCOMPARE(payButton->text(), QString("微信收款(F6)"));

        // A customer of level 1003; G1 at that level's price, quantity 2.
        w->btnSeleGhsClick();
        auto *customers = child<DataGrid>(w, "cxGridGhsView");
        customers->setCurrentRow(rowOf(customers, "kh_sn", "200001"));
        w->btnGhsOKClick();
        QCOMPARE(tghs->text(), QString("三级客户"));
        dialogs.on("TF_Spxs_Add", [](QDialog *d) {
            auto *grid = child<DataGrid>(d, "cxGridView");
            grid->setCurrentRow(rowOf(grid, "g_sn", "G1"));
            click(d, "btnSele");
            click(d, "btnOK");
        });
        dialogs.on("TF_Spxs_Sele", [](QDialog *d) {
            QCOMPARE(child<CurrencyEdit>(d, "tgpjjj")->value(), 9.5);
            child<CurrencyEdit>(d, "tsl")->setValue(2);
            click(d, "btnOK");
        });
        click(w, "btnAddOld");
        QCOMPARE(rows("select g_sn,ls_dj,ls_sl,ls_zje from jxc_lsxssp where gl_djh=?", {number}),
                 QStringList{"G1|9.5|2|19"});
        QCOMPARE(child<CurrencyEdit>(w, "tyfje")->value(), 19.0);
        child<CodeComboBox>(w, "comJsfs")->setCurrentIndex(0);
        // The customer pays the whole sale by wallet; the desk holds nothing yet.
        w->setPaidValue(0);
        shot(w, "scanpay_desk");

        // F6: the payment dialog gets the number and the desk's amount,
        // the operator types the amount and scans the code; the gateway
        // confirms.
        m_gateway->onPayment("134567890123456789",
                             fakegw::ok({"result_code=0", "out_trade_no=" + number, "trade_type=pay.weixin.micropay",
                                         "transaction_id=755100000120240301", "out_transaction_id=4200000001",
                                         "time_end=20240301120000", "service=unified.trade.micropay"}));
        QString handedNumber, handedAmount, caller;
        dialogs.on("TF_Wxfk", [&](QDialog *d) {
            auto *pay = qobject_cast<trade::TF_Wxfk *>(d);
            QVERIFY(pay);
            handedNumber = child<QLineEdit>(d, "tddh")->text();
            handedAmount = child<QLineEdit>(d, "tzje")->text();
            caller = ctx().gDateCaller;
            d->activateWindow();  // as exec() would: the desk's keys stay with the desk
            QTRY_COMPARE(QApplication::activeWindow(), d);
            child<QLineEdit>(d, "tzje")->setText("19");
            child<QLineEdit>(d, "tsqm")->setText("134567890123456789");
            QTest::keyClick(d, Qt::Key_F5);
            QTRY_VERIFY_WITH_TIMEOUT(!pay->waiting(), 8000);
            QCOMPARE(m_prompter->lastText(), QString("支付成功"));
            QVERIFY(child<QTextEdit>(d, "rfk")->toPlainText().contains("755100000120240301"));
            shot(d, "scanpay_dialog");
            QTest::keyClick(d, Qt::Key_Escape);
        });
        w->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), w);
        QTest::keyClick(w, Qt::Key_F6);
        QCOMPARE(dialogs.shown.last(), QString("TF_Wxfk"));
        QCOMPARE(handedNumber, number);
        QCOMPARE(handedAmount, QString("0"));
        QCOMPARE(caller, QString("spxs"));
        QVERIFY2(m_gateway->problems.isEmpty(), qPrintable(m_gateway->problems.join('\n')));
        QCOMPARE(m_gateway->requests.size(), 1);
        QVERIFY(m_gateway->requests.first().contains("out_trade_no=" + number));
        QVERIFY(m_gateway->requests.first().contains("total_fee=1900"));
        QVERIFY(m_gateway->requests.first().contains("body=华东商贸"));
        QCOMPARE(w->paidValue(), 19.0);
        QVERIFY(ctx().gPayDjh.isEmpty());
        QVERIFY(ctx().gDateCaller.isEmpty());
        QCOMPARE(rows("select gl_djh,out_trade_no,total_fee,wx_flag,a_name,transaction_id from jxc_wxfk"),
                 QStringList{number + "|" + number + "|1900|spxs|admin|755100000120240301"});

        // The save audits at once and posts the sale as paid.
        m_prompter->setDefaultAnswer(PromptAnswer::Yes);
        m_prompter->clear();
        w->activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), w);
        QTest::keyClick(w, Qt::Key_F5);
        QVERIFY2(m_prompter->texts().value(0).startsWith("单据保存后将直接审核"), qPrintable(m_prompter->texts().join("/")));
        QCOMPARE(rows("select kh_sn,u_sn,ls_yfje,ls_sfje,ls_jsfs,ls_status,ls_checker from jxc_lsxsd where gl_djh=?",
                      {number}),
                 QStringList{"200001|100003|19|19|0|1|admin"});
        QCOMPARE(rows("select g_sn,gl_sl,gl_zje from jxc_goodslist where gl_djh=? and gl_flag='xs'", {number}),
                 QStringList{"G1|2|19"});
        QCOMPARE(value("select kc_sl from jxc_kcsp where g_sn='G1' and ck_sn='100001'"), QString("48"));
        QCOMPARE(value("select kh_lwje from jxc_khxx where kh_sn='200001'"), QString("0"));
        // The desk is ready for the next sale.
        QCOMPARE(child<QLabel>(w, "jsn")->text(),
                 QStringLiteral("XS") + QDate::currentDate().toString("yyMMdd") + QStringLiteral("10002"));

        // The records window lists the payment.
        auto *records = open<trade::TF_Wxcx>("btn_Menu4_Btn8", "TF_Wxcx");
        QVERIFY(records && records->isVisible());
        DataGrid *list = records->grid();
        QCOMPARE(list->rowCount(), 1);
        QCOMPARE(list->text(0, "gl_djh"), number);
        QCOMPARE(list->displayText(0, "xsje"), QString("19.00"));
        QCOMPARE(list->text(0, "trade_type"), QString("pay.weixin.micropay"));
        QCOMPARE(list->text(0, "a_name"), QString("admin"));
        shot(records, "scanpay_records");
    }
};

JXC_TEST_CLASS(TestScanPayRoad)
#include "tst_scanpayroad.moc"
