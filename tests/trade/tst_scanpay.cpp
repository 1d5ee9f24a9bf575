// Scan-code payment: the request's bytes and signature against fixed
// vectors, the fee, the reply check, and the payment dialog against a
// gateway on the loopback through every outcome it must tell apart.
#include "testregistry.h"

#include "fakegateway.h"
#include "testcertificates.h"
#include "fixture.h"
#include "otherdesk.h"
#include "stepaction.h"
#include "tradekit.h"

#include "core/base/context.h"
#include "core/db/db.h"
#include "core/db/engine.h"
#include "core/db/progress.h"
#include "core/base/prompt.h"
#include "core/books/cancel.h"
#include "core/base/request.h"
#include "core/db/transaction.h"
#include "trade/scanpay.h"
#include "trade/wxcxlogic.h"
#include "trade/wxfk.h"

#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTest>
#include <QTextEdit>
#include <QThread>
#include <atomic>

using namespace jxc;
using namespace jxc::trade;
using tradekit::WriteLockHolder;

namespace {

const QString kNonce = QStringLiteral("0123456789abcdefghijABCDEFGHIJkl");

PayRequest sampleRequest()
{
    return PayRequest{QStringLiteral("134567890123456789"), fakegw::kMerchantId, QStringLiteral("测试商店"),
                      QStringLiteral("XS24030110001"), QStringLiteral("1250"), QStringLiteral("127.0.0.1")};
}

int records(const QString &where, const QVariantList &binds = {})
{
    return db::getSqlValue(QStringLiteral("select count(*) from jxc_wxfk where ") + where, binds).toInt();
}

} // namespace

class TestScanPayRequest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void fee_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("fee");
        QTest::newRow("12.5") << "12.5" << "1250";
        QTest::newRow("0.01") << "0.01" << "1";
        QTest::newRow("0.29, not 28.999999999999996") << "0.29" << "29";
        QTest::newRow("19.99") << "19.99" << "1999";
        QTest::newRow("half a fen rounds up") << "0.005" << "1";
        QTest::newRow("just under half") << "0.0049" << "0";
        QTest::newRow("negative, away from zero") << "-1.005" << "-101";
        QTest::newRow("whole yuan") << "8" << "800";
        QTest::newRow("leading dot") << ".5" << "50";
        QTest::newRow("not a number") << "1a" << "";
        QTest::newRow("empty") << "" << "";
    }
    void fee()
    {
        QFETCH(QString, amount);
        QFETCH(QString, fee);
        QCOMPARE(feeFromAmount(amount), fee);
    }

    void signatureVectors()
    {
        const QString pay = signText(paymentFields(sampleRequest(), kNonce), fakegw::kKey);
        QCOMPARE(pay, QStringLiteral("auth_code=134567890123456789&body=测试商店&mch_create_ip=127.0.0.1&mch_id="
                                     "7551000001&nonce_str=0123456789abcdefghijABCDEFGHIJkl&out_trade_no=XS24030110001"
                                     "&service=unified.trade.micropay&total_fee=1250&key=k3yForTestsOnly"));
        QCOMPARE(md5UpperHex(pay), QStringLiteral("C85F7863CAE60827329D0A44298B614F"));
        const QString query = signText(queryFields(sampleRequest(), kNonce), fakegw::kKey);
        QCOMPARE(query, QStringLiteral("mch_id=7551000001&nonce_str=0123456789abcdefghijABCDEFGHIJkl&out_trade_no="
                                       "XS24030110001&service=unified.trade.query&key=k3yForTestsOnly"));
        QCOMPARE(signFields(queryFields(sampleRequest(), kNonce), fakegw::kKey),
                 QStringLiteral("7B9483DB663ABFBFC62E6E65E2740E96"));
    }

    void requestBytes()
    {
        const QByteArray body = requestBody(paymentFields(sampleRequest(), kNonce), fakegw::kKey);
        QVERIFY(body.startsWith("\xEF\xBB\xBF<xml> <auth_code><![CDATA[134567890123456789]]></auth_code>"));
        QVERIFY(body.endsWith("<sign><![CDATA[C85F7863CAE60827329D0A44298B614F]]></sign></xml>"));
        QString problem;
        const QStringList fields = fakegw::readRequest(body, &problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QStringList names;
        for (const QString &f : fields)
            names.append(f.section(u'=', 0, 0));
        QCOMPARE(names, QStringList({"auth_code", "mch_id", "nonce_str", "body", "out_trade_no", "total_fee",
                                     "service", "mch_create_ip", "sign"}));
        QVERIFY(!body.contains("k3yForTestsOnly"));
    }

    void shortNameInBodyAndSignature_data()
    {
        QTest::addColumn<QString>("shortName");
        QTest::newRow("empty: left out") << "";
        QTest::newRow("holding ]]>") << "A]]>B&<店>";
    }
    void shortNameInBodyAndSignature()
    {
        QFETCH(QString, shortName);
        PayRequest r = sampleRequest();
        r.body = shortName;
        const QStringList fields = paymentFields(r, kNonce);
        const QByteArray body = requestBody(fields, fakegw::kKey);
        QString problem;
        const QStringList read = fakegw::readRequest(body, &problem);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(read.mid(0, read.size() - 1), fields);
        if (shortName.isEmpty()) {
            QVERIFY(!body.contains("<body>"));
            QVERIFY(!signText(fields, fakegw::kKey).contains("body="));
        } else {
            QVERIFY(read.contains("body=" + shortName));
        }
        QCOMPARE(read.last(), "sign=" + signFields(fields, fakegw::kKey));
    }

    void replySignature()
    {
        const QByteArray signedReply =
            "<xml><status><![CDATA[0]]></status><result_code><![CDATA[0]]></result_code><err_msg></err_msg>"
            "<out_trade_no><![CDATA[XS1]]></out_trade_no><sign><![CDATA[" +
            signFields({"status=0", "result_code=0", "out_trade_no=XS1"}, fakegw::kKey).toLatin1() +
            "]]></sign></xml>";
        GatewayReply r = parseReply(signedReply);
        QVERIFY(r.readable);
        QVERIFY2(replySignatureValid(r, fakegw::kKey), "empty elements stay out of the signed text");
        QVERIFY(!replySignatureValid(r, "another key"));
        r.values["out_trade_no"] = "XS2";
        QVERIFY(!replySignatureValid(r, fakegw::kKey));
        r.values.remove("sign");
        QVERIFY(!replySignatureValid(r, fakegw::kKey));
        QVERIFY(!parseReply("").readable);
        QVERIFY(!parseReply("<xml><status>0</status>").readable);
    }

    // A reply is read without recursion: any depth or size of hostile reply
    // ends as unreadable, never as a crash; a child element's text still
    // counts as its parent's.
    void replyDepthAndSize_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("readable");
        QTest::addColumn<QString>("errMsg");
        const int deep = 70000;
        QTest::newRow("nested 70,000 deep") << QByteArray("<xml><err_msg>") + QByteArray("<a>").repeated(deep) +
                                                   QByteArray("</a>").repeated(deep) + "</err_msg></xml>"
                                            << false << "";
        QTest::newRow("nested 70,000 deep, never closed") << QByteArray("<xml>") + QByteArray("<a>").repeated(deep)
                                                          << false << "";
        QTest::newRow("over the size cap") << QByteArray("<xml><err_msg>") + QByteArray(2 * 1024 * 1024, 'x') +
                                                  "</err_msg></xml>"
                                           << false << "";
        QTest::newRow("a child's text is the parent's")
            << QByteArray("<xml><status>0</status><err_msg><b>付款</b>中</err_msg></xml>") << true << "付款中";
    }
    void replyDepthAndSize()
    {
        QFETCH(QByteArray, reply);
        QFETCH(bool, readable);
        QFETCH(QString, errMsg);
        const GatewayReply r = parseReply(reply);
        QCOMPARE(r.readable, readable);
        QCOMPARE(r.value("err_msg"), errMsg);
        if (!readable) {
            QVERIFY(!r.parseError.isEmpty());
            QVERIFY(r.values.isEmpty());
        }
    }
};

JXC_TEST_CLASS(TestScanPayRequest)

class TestScanPayDialog : public QObject {
    Q_OBJECT
    std::unique_ptr<fakegw::Certificates> m_certs;
    std::unique_ptr<jxctest::TempAccountSet> m_set;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    std::unique_ptr<fakegw::FakeGateway> m_gateway;
    std::unique_ptr<TF_Wxfk> m_dialog;

    void script(fakegw::FakeGateway &g)
    {
        using fakegw::ok;
        const QStringList paid{"result_code=0", "trade_type=pay.weixin.micropay", "transaction_id=7551000001202403",
                               "out_transaction_id=4200000001", "time_end=20240301120000",
                               "service=unified.trade.micropay"};
        g.onPayment("A1", ok(QStringList{"out_trade_no=XS-A1"} + paid));
        const QStringList askQuery{"result_code=1", "need_query=Y", "err_code=USERPAYING",
                                   "err_msg=需要用户输入支付密码"};
        for (const char *code : {"B1", "C1", "F1", "F2", "F3", "M2"})
            g.onPayment(code, ok(askQuery));
        g.onQuery("XS-C1", ok({"result_code=0", "trade_state=USERPAYING", "out_trade_no=XS-C1"}));
        g.onQuery("XS-C1", ok(QStringList{"trade_state=SUCCESS", "total_fee=1250", "out_trade_no=XS-C1"} + paid));
        g.onQuery("XS-F1", ok({"result_code=0", "trade_state=NOTPAY", "total_fee=1250"}));
        g.onQuery("XS-F2", ok({"result_code=0", "trade_state=CLOSED", "total_fee=1250"}));
        g.onQuery("XS-F3", ok({"result_code=0", "trade_state=PAYERROR", "total_fee=1250"}));
        fakegw::Answer refused;
        refused.fields = {"status=1", "message=系统繁忙"};
        g.onPayment("D1", refused);
        g.onPayment("E1", ok({"result_code=1", "err_code=AUTHCODE_EXPIRE", "err_msg=二维码已过期，请刷新后再试"}));
        fakegw::Answer slow = ok(QStringList{"out_trade_no=XS-I1"} + paid);
        slow.delayMs = 4000;
        g.onPayment("I1", slow);
        g.onPayment("M1", slow);
        g.onQuery("XS-M2", slow);
        fakegw::Answer failing;
        failing.httpStatus = 500;
        failing.raw = "oops";
        g.onPayment("J1", failing);
        fakegw::Answer malformed;
        malformed.raw = "<xml><status>0</status><result_code>0";
        g.onPayment("K1", malformed);
        fakegw::Answer forged = ok(QStringList{"out_trade_no=XS-L1"} + paid);
        forged.wrongSign = true;
        g.onPayment("L1", forged);
        fakegw::Answer dropped;
        dropped.drop = true;
        g.onPayment("DR1", dropped);
        fakegw::Answer deep;
        deep.raw = "<xml><status>0</status><result_code>0</result_code><err_msg>" + QByteArray("<a>").repeated(70000) +
                   QByteArray("</a>").repeated(70000) + "</err_msg></xml>";
        g.onPayment("DP1", deep);
        for (const char *code : {"R1", "CL1"})
            g.onPayment(code, ok(askQuery));
        // The query confirms 1250 fen, whatever amount the dialog shows then.
        for (int i = 0; i < 2; ++i)
            g.onQuery("XS-R1", ok(QStringList{"trade_state=SUCCESS", "total_fee=1250", "out_trade_no=XS-R1"} + paid));
        g.onQuery("XS-CL1", ok({"result_code=0", "trade_state=CLOSED", "total_fee=1250"}));
        g.onQuery("XS-A1", ok(QStringList{"trade_state=SUCCESS", "total_fee=1250", "out_trade_no=XS-A1"} + paid));
        // Replies that do not belong to the payment asked for.
        const QStringList confirmed{"result_code=0", "trade_type=pay.weixin.micropay", "out_transaction_id=4200000009",
                                    "time_end=20240301120000", "service=unified.trade.micropay"};
        g.onPayment("MO1", ok(QStringList{"out_trade_no=XS-OTHER", "transaction_id=7551000001209901"} + confirmed));
        g.onPayment("MA1", ok(QStringList{"out_trade_no=XS-MA1", "total_fee=125000", "transaction_id=7551000001209902"}
                              + confirmed));
        g.onPayment("MT1", ok(QStringList{"out_trade_no=XS-MT1", "total_fee=1250", "transaction_id=7551000001209999"}
                              + confirmed));
        g.onPayment("MQ1", ok(askQuery));
        g.onQuery("XS-MQ1", ok(QStringList{"trade_state=SUCCESS", "out_trade_no=XS-MQ1", "total_fee=99999",
                                           "transaction_id=7551000001209903"} + confirmed));
        // Pages and documents that are not the gateway's answer.
        fakegw::Answer html;
        html.raw = "<html><head><title>维护</title></head><body><p>系统维护中，请稍后再试</p></body></html>";
        g.onPayment("H1", html);
        fakegw::Answer htmlLoose;
        htmlLoose.raw = "<!DOCTYPE html><html><body>502 Bad Gateway<br><hr></body></html>";
        g.onPayment("H2", htmlLoose);
        fakegw::Answer noStatus;
        noStatus.raw = "<xml><result_code>1</result_code><err_msg>系统错误</err_msg></xml>";
        g.onPayment("H3", noStatus);
        // A reply of one byte a second.
        fakegw::Answer drip = ok(QStringList{"out_trade_no=XS-SD1"} + paid);
        drip.dripMs = 1000;
        g.onPayment("SD1", drip);
        // Late: the program is gone before it arrives.
        fakegw::Answer late = ok(QStringList{"out_trade_no=XS-CR1"} + paid);
        late.delayMs = 2500;
        g.onPayment("CR1", late);
        g.onQuery("XS-CR1", ok(QStringList{"trade_state=SUCCESS", "total_fee=1250", "out_trade_no=XS-CR1"} + paid));
        // An order the gateway never took: its query says so, signed.
        g.onPayment("NX1", ok(askQuery));
        g.onQuery("XS-NX1", ok({"result_code=1", "err_code=ORDERNOTEXIST", "err_msg=订单不存在"}));
        // A second charge of a paid sale under another order number.
        g.onPayment("A3", ok({"result_code=0", "out_trade_no=XS-A1-2", "transaction_id=7551000001203333",
                              "trade_type=pay.weixin.micropay"}));
        // A settled order confirmed again by a query, under another transaction id.
        g.onPayment("R2", ok(askQuery));
        g.onQuery("XS-R2", ok({"result_code=0", "trade_state=SUCCESS", "total_fee=1250", "out_trade_no=XS-R2",
                               "transaction_id=7551000001202404", "trade_type=pay.weixin.micropay"}));
        g.onQuery("XS-R2", ok({"result_code=0", "trade_state=SUCCESS", "total_fee=1250", "out_trade_no=XS-R2",
                               "transaction_id=7551000001207777", "trade_type=pay.weixin.micropay"}));
    }

    TF_Wxfk *open(const QString &order, const QString &amount = QStringLiteral("12.5"))
    {
        if (!m_dialog)
            m_dialog = std::make_unique<TF_Wxfk>();
        ctx().gPayDjh = order;
        ctx().gHandBack = amount;
        ctx().gDateCaller = QStringLiteral("spxs");
        m_dialog->show();
        return m_dialog.get();
    }
    template <typename T> T *child(const char *name) { return m_dialog->findChild<T *>(QLatin1String(name)); }
    // One exchange, waited for (bounded; the client's own time-outs end it first).
    void run(Qt::Key key, bool escape = false)
    {
        const int seen = m_gateway ? int(m_gateway->requests.size()) : 0;
        QTest::keyClick(m_dialog.get(), key);
        if (escape) {
            QTRY_VERIFY_WITH_TIMEOUT(m_gateway->requests.size() > seen, 5000);
            QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
        }
        QTRY_VERIFY_WITH_TIMEOUT(!m_dialog->waiting(), 8000);
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_certs = std::make_unique<fakegw::Certificates>();
        QVERIFY2(m_certs->ok(), qPrintable(m_certs->error()));
        if (!m_certs->served())
            QSKIP(jxctest::kNoTlsServerText);
    }
    void init()
    {
        m_set = std::make_unique<jxctest::TempAccountSet>();
        m_prompter = std::make_unique<ScriptedPrompter>();
        ctx().reset();
        ctx().gAdminName = QStringLiteral("admin");
        ctx().gLocalIp = QStringLiteral("127.0.0.1");
        ctx().gCompanyJc = QStringLiteral("测试商店");
        ctx().setParam(QStringLiteral("cs_mchid"), fakegw::kMerchantId);
        ctx().setParam(QStringLiteral("cs_key"), fakegw::kKey);
        ctx().setParam(QStringLiteral("cs_wxconnto"), QStringLiteral("3000"));
        ctx().setParam(QStringLiteral("cs_wxreadto"), QStringLiteral("3000"));
        ctx().setParam(QStringLiteral("cs_wxca"), m_certs->localCert());
        m_gateway = std::make_unique<fakegw::FakeGateway>(m_certs->localCert(), m_certs->localKey());
        QVERIFY(m_gateway->listening());
        script(*m_gateway);
        ctx().setParam(QStringLiteral("cs_wxhost"), m_gateway->host());
        awaitingQuery().clear();
    }
    void cleanup()
    {
        m_dialog.reset();
        m_gateway.reset();
        m_prompter.reset();
        m_set.reset();
        ctx().reset();
        awaitingQuery().clear();
    }

    // Every outcome the dialog tells apart, each as the operator meets it.
    void outcomes_data()
    {
        QTest::addColumn<QString>("code");     // the scanned code; the order is "XS-" + code
        QTest::addColumn<QString>("setup");    // a change of the settings before paying
        QTest::addColumn<QStringList>("steps");  // "pay" / "query", "…Esc" pressing Esc in the wait
        QTest::addColumn<QString>("message");  // the last message (its start)
        QTest::addColumn<QString>("reply");    // held by "返回信息："
        QTest::addColumn<int>("paid");         // success records
        QTest::addColumn<int>("pending");      // "需要查询" records
        QTest::addColumn<QString>("awaiting");
        QTest::addColumn<bool>("queryButton");
        QTest::addColumn<QString>("handBack");
        const QStringList pay{"pay"};
        const QString ask = "需要用户输入支付密码";
        QTest::newRow("a success") << "A1" << "" << pay << "支付成功" << "transaction_id" << 1 << 0 << "" << false
                                   << "12.5";
        QTest::newRow("b need query") << "B1" << "" << pay << ask << ask << 0 << 1 << "1" << true << "";
        QTest::newRow("c paying, then paid") << "C1" << "" << QStringList{"pay", "query", "query"}
                                             << "SUCCESS—支付成功 付款金额：1250 分" << "SUCCESS" << 1 << 0 << ""
                                             << false << "12.5";
        QTest::newRow("d status not 0") << "D1" << "" << pay << "支付失败" << "系统繁忙" << 0 << 0 << "" << false
                                        << "";
        // Signed with another key than the merchant's, the refusal proves
        // nothing: the payment stays open for the query.
        QTest::newRow("d request signature refused") << "A1" << "wrongKey" << pay
                                                     << "付款结果未知：返回数据没有有效的签名" << "签名错误"
                                                     << 0 << 1 << "1" << true << "";
        QTest::newRow("e refused without query") << "E1" << "" << pay << "二维码已过期，请刷新后再试" << "AUTHCODE"
                                                 << 0 << 0 << "" << false << "";
        QTest::newRow("f NOTPAY") << "F1" << "" << QStringList{"pay", "query"} << "NOTPAY—未支付 付款金额：1250 分"
                                  << "NOTPAY" << 0 << 1 << "1" << true << "";
        QTest::newRow("f CLOSED") << "F2" << "" << QStringList{"pay", "query"} << "CLOSED—已关闭 付款金额：1250 分"
                                  << "CLOSED" << 0 << 1 << "1" << true << "";
        QTest::newRow("f PAYERROR") << "F3" << "" << QStringList{"pay", "query"}
                                    << "PAYERROR—支付失败(其他原因，如银行返回失败) 付款金额：1250 分" << "PAYERROR"
                                    << 0 << 1 << "1" << true << "";
        QTest::newRow("g no server") << "A1" << "noServer" << pay << kErrorPrefix << "" << 0 << 0 << "" << false
                                     << "";
        QTest::newRow("h untrusted certificate") << "A1" << "untrusted" << pay << kErrorPrefix << "" << 0 << 0 << ""
                                                 << false << "";
        QTest::newRow("h certificate of another host") << "A1" << "otherHost" << pay << kErrorPrefix << "" << 0 << 0
                                                       << "" << false << "";
        QTest::newRow("i read time-out") << "I1" << "readTimeout" << pay << kErrorPrefix + "读取超时" << "" << 0 << 1
                                         << "1" << true << "";
        QTest::newRow("j HTTP 500") << "J1" << "" << pay << kErrorPrefix + "HTTP 500" << "" << 0 << 1 << "1" << true
                                    << "";
        QTest::newRow("k malformed XML") << "K1" << "" << pay << kUnreadableReply << "<result_code>0" << 0 << 1 << "1"
                                         << true << "";
        QTest::newRow("l forged reply") << "L1" << "" << pay << kBadReplySign << "transaction_id" << 0 << 1 << "1"
                                        << true << "";
        QTest::newRow("m Esc in a payment") << "M1" << "" << QStringList{"payEsc"} << kErrorPrefix + kCancelledText
                                            << "" << 0 << 1 << "1" << true << "";
        QTest::newRow("m Esc in a query") << "M2" << "" << QStringList{"pay", "queryEsc"}
                                          << kErrorPrefix + kCancelledText << "" << 0 << 1 << "1" << true << "";
    }
    void outcomes()
    {
        QFETCH(QString, code);
        QFETCH(QString, setup);
        QFETCH(QStringList, steps);
        QFETCH(QString, message);
        QFETCH(QString, reply);
        QFETCH(int, paid);
        QFETCH(int, pending);
        QFETCH(QString, awaiting);
        QFETCH(bool, queryButton);
        QFETCH(QString, handBack);

        std::unique_ptr<fakegw::FakeGateway> other;
        if (setup == "wrongKey") {
            ctx().setParam("cs_key", "not the merchant's key");
        } else if (setup == "noServer") {
            QTcpServer probe;  // a port nobody listens on once it is closed
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            const quint16 port = probe.serverPort();
            probe.close();
            ctx().setParam("cs_wxhost", QStringLiteral("127.0.0.1:%1").arg(port));
        } else if (setup == "untrusted") {
            ctx().setParam("cs_wxca", "");
        } else if (setup == "otherHost") {
            other = std::make_unique<fakegw::FakeGateway>(m_certs->otherCert(), m_certs->otherKey());
            script(*other);
            ctx().setParam("cs_wxca", m_certs->otherCert());
            ctx().setParam("cs_wxhost", other->host());
        } else if (setup == "readTimeout") {
            ctx().setParam("cs_wxreadto", "300");
        }

        open("XS-" + code);
        child<QLineEdit>("tsqm")->setText(code);
        for (const QString &step : steps) {
            m_prompter->clear();
            const bool esc = step.endsWith("Esc");
            run(step.startsWith("pay") ? Qt::Key_F5 : Qt::Key_F6, esc);
            QCOMPARE(m_prompter->records().size(), 1);
        }
        QVERIFY2(m_prompter->lastText().startsWith(message), qPrintable(m_prompter->lastText()));
        QVERIFY2(child<QTextEdit>("rfk")->toPlainText().contains(reply),
                 qPrintable(child<QTextEdit>("rfk")->toPlainText()));
        QCOMPARE(records("ifnull(err_msg,'')<>?", {kPendingText}), paid);
        QCOMPARE(records("err_msg=?", {kPendingText}), pending);
        QCOMPARE(awaitingQuery(), awaiting);
        QCOMPARE(child<QPushButton>("btnFkcx")->isVisible(), queryButton);
        if (pending > 0) {
            QCOMPARE(records("out_trade_no=? and gl_djh=? and auth_code=? and total_fee=1250 and wx_flag='spxs' and "
                             "a_name='admin' and mch_id=?",
                             {"XS-" + code, "XS-" + code, code, fakegw::kMerchantId}),
                     1);
        }
        if (paid > 0) {
            QCOMPARE(records("gl_djh=? and total_fee=1250 and trade_type='pay.weixin.micropay' and "
                             "transaction_id='7551000001202403' and time_end='20240301120000' and "
                             "service='unified.trade.micropay' and mch_create_ip='127.0.0.1'",
                             {"XS-" + code}),
                     1);
        }
        // JXC_SHOTS=<folder>: a picture of the dialog with its reply, to look at.
        if (qEnvironmentVariableIsSet("JXC_SHOTS") && QTest::currentDataTag() == QLatin1String("b need query"))
            m_dialog->grab().save(qEnvironmentVariable("JXC_SHOTS") + "/wxfk.png");
        if (setup.isEmpty())
            QVERIFY2(m_gateway->problems.isEmpty(), qPrintable(m_gateway->problems.join('\n')));

        // The amount edited in the dialog reaches the sale only when paid.
        child<QLineEdit>("tzje")->setText("99");
        QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
        QVERIFY(m_dialog->isHidden());
        QCOMPARE(ctx().gHandBack, handBack);
    }

    void checksSendNothing_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("message");
        QTest::newRow("no code") << "" << "12.5" << "gw" << kAuthCodeRequired;
        QTest::newRow("spaces only") << "   " << "12.5" << "gw" << kAuthCodeRequired;
        QTest::newRow("zero amount") << "A1" << "0" << "gw" << kAmountRequired;
        QTest::newRow("under half a fen") << "A1" << "0.004" << "gw" << kAmountRequired;
        QTest::newRow("no amount") << "A1" << "" << "gw" << kAmountRequired;
        QTest::newRow("no gateway host") << "A1" << "12.5" << "" << kNoGatewayHost;
    }
    void checksSendNothing()
    {
        QFETCH(QString, code);
        QFETCH(QString, amount);
        QFETCH(QString, host);
        QFETCH(QString, message);
        if (host.isEmpty())
            ctx().setParam("cs_wxhost", "");
        awaitingQuery() = "1";
        open("XS-A1", amount);
        child<QLineEdit>("tsqm")->setText(code);
        QTest::keyClick(m_dialog.get(), Qt::Key_F5);
        QVERIFY(!m_dialog->waiting());
        QCOMPARE(m_prompter->texts(), QStringList{message});
        QCOMPARE(awaitingQuery(), QString());  // a new payment attempt forgets the old one
        QCOMPARE(records("1=1"), 0);
        QVERIFY(m_gateway->requests.isEmpty());
    }

    // The payment sent: the order number as edited, the fee from the text,
    // and nothing written under tmp.
    void sentAsShown()
    {
        ctx().gCompanyJc = "";
        m_gateway->onPayment("A2", fakegw::ok({"result_code=0", "out_trade_no=../x"}));
        open("XS-A1", "0.29");
        child<QLineEdit>("tsqm")->setText("  A2 ");
        child<QLineEdit>("tddh")->setText("../x");
        run(Qt::Key_F5);
        QCOMPARE(m_prompter->lastText(), QString("支付成功"));
        QVERIFY2(m_gateway->problems.isEmpty(), qPrintable(m_gateway->problems.join('\n')));
        const QStringList fields = m_gateway->requests.value(0);
        QVERIFY(fields.contains("auth_code=A2"));
        QVERIFY(fields.contains("out_trade_no=../x"));
        QVERIFY(fields.contains("total_fee=29"));
        QVERIFY(!fields.join('&').contains("body="));
        QCOMPARE(records("gl_djh='../x' and total_fee=29"), 1);
        const QDir tmp(tmpFolder());
        QVERIFY2(!tmp.exists() || tmp.entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty(),
                 qPrintable(tmp.entryList().join(',')));
        QVERIFY(!QFileInfo::exists(QFileInfo(tmpFolder()).dir().filePath("x.xml")));
    }

    // A payment left open is remembered across openings: the desk keeps its
    // amount until a query confirms it, in a later opening too.
    void awaitingSurvivesReopening()
    {
        open("XS-C1");
        child<QLineEdit>("tsqm")->setText("C1");
        run(Qt::Key_F5);
        QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
        QCOMPARE(ctx().gHandBack, QString());
        QCOMPARE(awaitingQuery(), QString("1"));

        // Another sale: nothing of it is pending, no query offered.
        open("XS-Z9");
        QVERIFY(!child<QPushButton>("btnFkcx")->isVisible());
        QTest::keyClick(m_dialog.get(), Qt::Key_F6);  // not offered: nothing sent
        QCOMPARE(m_gateway->requests.size(), 1);
        QTest::keyClick(m_dialog.get(), Qt::Key_Escape);

        // The same sale again: its open payment keeps the query offered.
        open("XS-C1");
        QCOMPARE(child<QTextEdit>("rfk")->toPlainText(), QString());
        QVERIFY(child<QPushButton>("btnFkcx")->isVisible());
        run(Qt::Key_F6);
        QCOMPARE(m_gateway->requests.size(), 2);
        QCOMPARE(m_prompter->lastText(), QString("USERPAYING—用户支付中 付款金额： 分"));
        QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
        QCOMPARE(awaitingQuery(), QString("1"));
        QCOMPARE(ctx().gHandBack, QString());
    }

    // Esc while the payment is under way, the dialog closed and opened again
    // for the sale: the query is offered, so the way on is not a second charge.
    void reopeningAfterEscOffersTheQuery()
    {
        open("XS-M1");
        child<QLineEdit>("tsqm")->setText("M1");
        run(Qt::Key_F5, true);
        QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
        QVERIFY(m_dialog->isHidden());
        open("XS-M1");
        QVERIFY(child<QPushButton>("btnFkcx")->isVisible());
        run(Qt::Key_F6);
        QCOMPARE(m_gateway->requests.size(), 2);
        QVERIFY(m_gateway->requests.last().contains("service=" + kQueryService));
    }

    // One press of "付款(F5)" sends one request, whatever the gateway does
    // with the connection or the reply; the outcome then is unknown: a
    // pending record and the query offered.
    void onePressOneRequest_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("connection dropped after the request") << "DR1";
        QTest::newRow("reply nested 70,000 deep") << "DP1";
    }
    void onePressOneRequest()
    {
        QFETCH(QString, code);
        open("XS-" + code);
        child<QLineEdit>("tsqm")->setText(code);
        run(Qt::Key_F5);
        QTest::qWait(1000);  // a request sent again would have arrived by now
        QCOMPARE(m_gateway->requests.size(), 1);
        QCOMPARE(records("err_msg=?", {kPendingText}), 1);
        QCOMPARE(records("ifnull(err_msg,'')<>?", {kPendingText}), 0);
        QCOMPARE(awaitingQuery(), QString("1"));
        QVERIFY(child<QPushButton>("btnFkcx")->isVisible());
        QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
        QCOMPARE(ctx().gHandBack, QString());
    }

    // One charge per sale: a sale whose payment is confirmed is not charged
    // again; while one is open the operator is sent to the query first; a
    // query that finds the payment closed lets the sale be paid again.
    void oneChargePerSale_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("steps");  // "pay", "query", "reopen"
        QTest::addColumn<int>("requests");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("queryButton");
        const QString paid = "该单已付款成功，不能重复付款！";
        const QString queryFirst = "该单有一笔付款结果未知，请先按“付款查询(F6)”查询付款结果！";
        QTest::newRow("confirmed, paid again") << "A1" << QStringList{"pay", "pay"} << 1 << paid << false;
        QTest::newRow("confirmed, paid again in a new opening")
            << "A1" << QStringList{"pay", "reopen", "pay"} << 1 << paid << false;
        QTest::newRow("pending, paid again") << "B1" << QStringList{"pay", "pay"} << 1 << queryFirst << true;
        QTest::newRow("pending, paid again in a new opening")
            << "B1" << QStringList{"pay", "reopen", "pay"} << 1 << queryFirst << true;
        QTest::newRow("confirmed by the query, paid again")
            << "R1" << QStringList{"pay", "query", "pay"} << 2 << paid << false;
        QTest::newRow("closed by the query, paid again")
            << "CL1" << QStringList{"pay", "query", "pay"} << 3 << "需要用户输入支付密码" << true;
        QTest::newRow("unknown to the gateway, paid again")
            << "NX1" << QStringList{"pay", "query", "pay"} << 3 << "需要用户输入支付密码" << true;
    }
    void oneChargePerSale()
    {
        QFETCH(QString, code);
        QFETCH(QStringList, steps);
        QFETCH(int, requests);
        QFETCH(QString, message);
        QFETCH(bool, queryButton);
        open("XS-" + code);
        child<QLineEdit>("tsqm")->setText(code);
        for (const QString &step : steps) {
            if (step == "reopen") {
                QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
                open("XS-" + code);
                child<QLineEdit>("tsqm")->setText(code);
                continue;
            }
            if (step == "query")
                QVERIFY(child<QPushButton>("btnFkcx")->isVisible());
            run(step == "pay" ? Qt::Key_F5 : Qt::Key_F6);
        }
        QCOMPARE(m_gateway->requests.size(), requests);
        QVERIFY2(m_prompter->lastText().startsWith(message), qPrintable(m_prompter->lastText()));
        QCOMPARE(child<QPushButton>("btnFkcx")->isVisible(), queryButton);
        QVERIFY(records("ifnull(err_msg,'')<>?", {kPendingText}) <= 1);
    }

    // Two desks pay one sale: the other desk's payment is written (still
    // open, or already confirmed) while this desk waits for the write lock
    // to write its own. This desk sends nothing and says why; the books keep
    // the other desk's payment only.
    void twoDesksPayingOneSaleGiveOneCharge_data()
    {
        QTest::addColumn<int>("state");  // of the other desk's payment
        QTest::addColumn<QString>("message");
        QTest::newRow("other desk's payment open") << int(PaymentState::Open) << kQueryFirstText;
        QTest::newRow("other desk's payment confirmed") << int(PaymentState::Paid) << kAlreadyPaidText;
    }
    void twoDesksPayingOneSaleGiveOneCharge()
    {
        QFETCH(int, state);
        QFETCH(QString, message);
        open("XS-A1");
        child<QLineEdit>("tsqm")->setText("A1");
        QSqlDatabase other = jxctest::openOtherDeskConnection("scanpay_otherdesk");
        {
            std::optional<Transaction> otherTx(std::in_place, other);
            db::execSql(other,
                        "insert into jxc_wxfkdd (out_trade_no,gl_djh,total_fee,auth_code,dd_time,dd_state,dd_note,"
                        "wx_flag,a_name) values ('XS-A1','XS-A1',1250,'A9','2024-03-01 12:00:00',?,?,'spxs','收银二')",
                        {state, state == int(PaymentState::Paid) ? kPaidNote + "7551000001208888" : QString()});
            if (state == int(PaymentState::Paid))
                db::execSql(other,
                            "insert into jxc_wxfk (gl_djh,out_trade_no,auth_code,total_fee,transaction_id,err_msg,"
                            "wx_flag,a_name) values ('XS-A1','XS-A1','A9',1250,'7551000001208888','','spxs','收银二')");
            jxctest::StepAction waiting(1, [&] {
                if (otherTx)
                    otherTx->commit();
            });
            run(Qt::Key_F5);
            QVERIFY(!waiting.records().isEmpty());
        }
        QCOMPARE(m_gateway->requests.size(), 0);
        QCOMPARE(m_prompter->lastText(), message);
        QCOMPARE(db::getSqlValue("select count(*) from jxc_wxfkdd where gl_djh='XS-A1'"), QString("1"));
        QCOMPARE(db::getSqlValue("select a_name from jxc_wxfkdd where gl_djh='XS-A1'"), QString("收银二"));
        other = QSqlDatabase();
        db::closeConnection("scanpay_otherdesk");
    }

    // The one open payment of an order and of a sale is the engine's own
    // rule too: a second desk's open payment of either is refused.
    void oneOpenPaymentHeldByTheIndexes_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("sale");
        QTest::newRow("same order") << "XS-U1" << "XS-U2";
        QTest::newRow("same sale") << "XS-U3" << "XS-U0";
    }
    void oneOpenPaymentHeldByTheIndexes()
    {
        QFETCH(QString, order);
        QFETCH(QString, sale);
        const QString insert = "insert into jxc_wxfkdd (out_trade_no,gl_djh,total_fee,dd_state,a_name) "
                               "values (?,?,1250,0,?)";
        QSqlDatabase other = jxctest::openOtherDeskConnection("scanpay_otherdesk");
        db::execSql(other, insert, {"XS-U1", "XS-U0", "收银二"});
        QVERIFY_THROWS_EXCEPTION(DbError, db::execSql(insert, {order, sale, "admin"}));
        QCOMPARE(db::getSqlValue("select count(*) from jxc_wxfkdd"), QString("1"));
        // A settled payment no longer stands in the way.
        db::execSql(other, "update jxc_wxfkdd set dd_state=2");
        db::execSql(insert, {order, sale, "admin"});
        other = QSqlDatabase();
        db::closeConnection("scanpay_otherdesk");
    }

    // A query that confirms a payment settles it: the query is no longer
    // offered, and a further confirmation writes no second record. The desk
    // gets the confirmed fee, not the amount edited in the meantime.
    void confirmedOnceRecordedOnce()
    {
        open("XS-R1");
        child<QLineEdit>("tsqm")->setText("R1");
        run(Qt::Key_F5);
        QCOMPARE(records("1=1"), 1);
        child<QLineEdit>("tzje")->setText("125.00");
        run(Qt::Key_F6);
        QCOMPARE(m_prompter->lastText(), QString("SUCCESS—支付成功 付款金额：1250 分"));
        QVERIFY(!child<QPushButton>("btnFkcx")->isVisible());
        QCOMPARE(awaitingQuery(), QString());
        // The same confirmation once more (a second desk, a replayed reply).
        QVERIFY(m_dialog->session()->query("R1", "XS-R1", "125.00"));
        QTRY_VERIFY_WITH_TIMEOUT(!m_dialog->waiting(), 8000);
        QCOMPARE(m_gateway->requests.size(), 3);
        QCOMPARE(records("1=1"), 1);
        QCOMPARE(records("transaction_id='7551000001202403' and total_fee=1250"), 1);
        QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
        QCOMPARE(ctx().gHandBack, QString("12.5"));
    }

    // Another desk holds the write lock for 15 s: the payment waits for it
    // (it is written before its request), is sent, confirmed and recorded;
    // the desk is credited.
    void confirmationKeptThroughAWriteLock()
    {
        WriteLockHolder otherDesk(m_set->dbPath(), 15000);
        otherDesk.start();
        QTRY_VERIFY_WITH_TIMEOUT(otherDesk.locked, 5000);
        QElapsedTimer clock;
        clock.start();
        open("XS-A1");
        child<QLineEdit>("tsqm")->setText("A1");
        QTest::keyClick(m_dialog.get(), Qt::Key_F5);
        QTRY_VERIFY_WITH_TIMEOUT(!m_dialog->waiting(), 60000);
        QVERIFY2(clock.elapsed() > 10000, "the lock was not in the way");
        QVERIFY(otherDesk.wait(10000));
        QCOMPARE(m_gateway->requests.size(), 1);
        QCOMPARE(m_prompter->lastText(), QString("支付成功"));
        QCOMPARE(records("gl_djh='XS-A1' and transaction_id='7551000001202403' and total_fee=1250"), 1);
        QCOMPARE(records("1=1"), 1);
        QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
        QCOMPARE(ctx().gHandBack, QString("12.5"));
    }

    // A confirmation that cannot be written in the time given is not
    // dropped: the operator is told, with the order number, the query stays
    // offered, and the query writes the record once the books are free.
    void unwritableConfirmationKeepsTheQuery()
    {
        m_gateway->onQuery("XS-I1", fakegw::ok({"result_code=0", "trade_state=SUCCESS", "total_fee=1250",
                                                "out_trade_no=XS-I1", "transaction_id=7551000001202403",
                                                "trade_type=pay.weixin.micropay"}));
        if (!db::isPostgres(db::conn()))
            db::execSql("PRAGMA busy_timeout=100");
        // The operator stops waiting for the other desk's lock.
        ScriptedProgress stopWaiting;
        stopWaiting.cancelAt(3, kWaitingForWriteText);
        m_dialog = std::make_unique<TF_Wxfk>();
        m_dialog->session()->setRecordRetry(1500, 100);
        open("XS-I1");
        child<QLineEdit>("tsqm")->setText("I1");
        QTest::keyClick(m_dialog.get(), Qt::Key_F5);
        // The payment is in the books and sent; then another desk takes the
        // write lock before the (late) confirmation arrives.
        QTRY_COMPARE_WITH_TIMEOUT(m_gateway->requests.size(), 1, 5000);
        WriteLockHolder otherDesk(m_set->dbPath(), 7000);
        otherDesk.start();
        QTRY_VERIFY_WITH_TIMEOUT(otherDesk.locked, 5000);
        QTRY_VERIFY_WITH_TIMEOUT(!m_dialog->waiting(), 12000);
        QVERIFY2(m_prompter->lastText().contains("XS-I1") && m_prompter->lastText().contains("付款查询(F6)"),
                 qPrintable(m_prompter->lastText()));
        QVERIFY(child<QPushButton>("btnFkcx")->isVisible());
        QCOMPARE(awaitingQuery(), QString("1"));
        QVERIFY(otherDesk.wait(10000));
        QCOMPARE(records("1=1"), 0);
        // Closed and opened again: the sale's payment is still to be queried.
        QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
        QCOMPARE(ctx().gHandBack, QString());
        open("XS-I1");
        QVERIFY(child<QPushButton>("btnFkcx")->isVisible());
        run(Qt::Key_F5);
        QVERIFY2(m_prompter->lastText().contains("付款查询(F6)"), qPrintable(m_prompter->lastText()));
        run(Qt::Key_F6);
        QCOMPARE(m_gateway->requests.size(), 2);
        QCOMPARE(records("gl_djh='XS-I1' and transaction_id='7551000001202403' and total_fee=1250"), 1);
        QVERIFY(!child<QPushButton>("btnFkcx")->isVisible());
        QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
        QCOMPARE(ctx().gHandBack, QString("12.5"));
    }

    // The gateway address as pasted from the provider's papers: the host
    // and port are taken from it.
    void pastedGatewayAddress_data()
    {
        QTest::addColumn<QString>("form");  // %1 = host:port
        QTest::newRow("URL with the path") << "https://%1/pay/gateway";
        QTest::newRow("URL without a path") << "https://%1/";
        QTest::newRow("host and port") << " %1 ";
    }
    void pastedGatewayAddress()
    {
        QFETCH(QString, form);
        ctx().setParam("cs_wxhost", form.arg(m_gateway->host()));
        open("XS-A1");
        child<QLineEdit>("tsqm")->setText("A1");
        run(Qt::Key_F5);
        QCOMPARE(m_prompter->lastText(), QString("支付成功"));
        QCOMPARE(m_gateway->requests.size(), 1);
    }

    void keys()
    {
        open("XS-A1");
        QCOMPARE(m_dialog->focusWidget()->objectName(), QString("tsqm"));
        QTest::keyClick(m_dialog->focusWidget(), Qt::Key_Return);
        QCOMPARE(m_dialog->focusWidget()->objectName(), QString("tddh"));
        QTest::keyClick(m_dialog->focusWidget(), Qt::Key_Return);
        QCOMPARE(m_dialog->focusWidget()->objectName(), QString("tzje"));
        QVERIFY(m_dialog->isVisible());
    }

    // The program is gone between the request and its reply (a crash, a
    // kill): the dialog and everything it held are torn down, the books are
    // opened again on a fresh connection and the sale is opened again. The
    // payment written before the request is offered for query, a new charge
    // is refused, and the query gives the one charge its one record.
    void crashBetweenSendAndRecord()
    {
        open("XS-CR1");
        child<QLineEdit>("tsqm")->setText("CR1");
        QTest::keyClick(m_dialog.get(), Qt::Key_F5);
        QTRY_COMPARE_WITH_TIMEOUT(m_gateway->requests.size(), 1, 5000);
        m_dialog.reset();
        awaitingQuery().clear();
        const bool onServer = db::isPostgres(db::conn());
        db::ServerAddress server = db::serverAddressFromEnvironment();
        server.database = db::conn().databaseName();
        db::closeDatabase();
        if (onServer)
            db::connectServerDatabase(server);
        else
            db::connectDatabasePath(m_set->dbPath());
        QTest::qWait(3000);  // the reply goes nowhere
        QCOMPARE(records("1=1"), 0);

        open("XS-CR1");
        QVERIFY(child<QPushButton>("btnFkcx")->isVisible());
        QCOMPARE(child<QLineEdit>("tddh")->text(), QString("XS-CR1"));
        child<QLineEdit>("tsqm")->setText("CR1");
        m_prompter->clear();
        run(Qt::Key_F5);
        QCOMPARE(m_prompter->lastText(), kQueryFirstText);
        QCOMPARE(m_gateway->requests.size(), 1);
        run(Qt::Key_F6);
        QCOMPARE(m_prompter->lastText(), QString("SUCCESS—支付成功 付款金额：1250 分"));
        QCOMPARE(m_gateway->requests.size(), 2);
        QVERIFY(m_gateway->requests.last().contains("service=" + kQueryService));
        QCOMPARE(records("1=1"), 1);
        QCOMPARE(records("gl_djh='XS-CR1' and auth_code='CR1' and total_fee=1250 and "
                         "transaction_id='7551000001202403'"),
                 1);
        QVERIFY(!ScanPaySession::orderOpen("XS-CR1"));
        QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
        QCOMPARE(ctx().gHandBack, QString("12.5"));
    }

    // A confirmation that is not of the payment asked for credits nothing:
    // not this sale, not the other one; the message says what differed and
    // the payment stays open for its query.
    void confirmationOfAnotherPayment_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QString>("differs");
        QTest::newRow("another order number") << "MO1" << QStringList{"pay"} << "订单号不符（本单 XS-MO1，回复 XS-OTHER）";
        QTest::newRow("a hundred times the amount") << "MA1" << QStringList{"pay"}
                                                    << "金额不符（本单 1250 分，回复 125000 分）";
        QTest::newRow("a transaction id of another sale")
            << "MT1" << QStringList{"pay"} << "机器订单号 7551000001209999 已记入单据 XS-PAID 的付款";
        QTest::newRow("another amount through a query") << "MQ1" << QStringList{"pay", "query"}
                                                        << "金额不符（本单 1250 分，回复 99999 分）";
    }
    void confirmationOfAnotherPayment()
    {
        QFETCH(QString, code);
        QFETCH(QStringList, steps);
        QFETCH(QString, differs);
        db::execSql("insert into jxc_wxfk (gl_djh,out_trade_no,total_fee,err_msg,transaction_id,wx_time) values "
                    "('XS-PAID','XS-PAID',800,'','7551000001209999','2024-03-01 10:00:00')");
        const QString order = "XS-" + code;
        open(order);
        child<QLineEdit>("tsqm")->setText(code);
        for (const QString &step : steps)
            run(step == "pay" ? Qt::Key_F5 : Qt::Key_F6);
        QVERIFY2(m_prompter->lastText().contains(differs), qPrintable(m_prompter->lastText()));
        QVERIFY(m_prompter->lastText().contains("付款查询(F6)"));
        QCOMPARE(records("ifnull(err_msg,'')<>? and transaction_id<>'7551000001209999'", {kPendingText}), 0);
        QCOMPARE(records("out_trade_no='XS-OTHER'"), 0);
        QCOMPARE(records("1=1"), 2);  // the other sale's and this one's pending record
        QVERIFY(ScanPaySession::orderOpen(order));
        QVERIFY(!ScanPaySession::orderPaid(order));
        QVERIFY(child<QPushButton>("btnFkcx")->isVisible());
        QCOMPARE(awaitingQuery(), QString("1"));
        // Not paid, so not charged again either.
        const qsizetype sent = m_gateway->requests.size();
        run(Qt::Key_F5);
        QCOMPARE(m_prompter->lastText(), kQueryFirstText);
        QCOMPARE(m_gateway->requests.size(), sent);
        QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
        QCOMPARE(ctx().gHandBack, QString());
    }

    // What a sale received is kept by its settled payments, not by the
    // records window's rows: a record deleted there (one this program wrote,
    // or one of an older version) does not let the sale be charged again.
    void deletedRecordDoesNotUnpayTheSale_data()
    {
        QTest::addColumn<bool>("older");
        QTest::newRow("record written by the dialog") << false;
        QTest::newRow("record of an older version") << true;
    }
    void deletedRecordDoesNotUnpayTheSale()
    {
        QFETCH(bool, older);
        if (older) {
            db::execSql("insert into jxc_wxfk (gl_djh,out_trade_no,auth_code,total_fee,err_msg,transaction_id,wx_flag,"
                        "wx_time,a_name) values ('XS-A1','XS-A1','A0',1250,'','7551000001200001','spxs',"
                        "'2024-03-01 10:00:00','admin')");
        } else {
            open("XS-A1");
            child<QLineEdit>("tsqm")->setText("A1");
            run(Qt::Key_F5);
            QCOMPARE(m_prompter->lastText(), QString("支付成功"));
            QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
        }
        const qsizetype sent = m_gateway->requests.size();
        QVERIFY(deletePaymentRecord(db::getSqlValue("select id from jxc_wxfk").toLongLong()));
        QCOMPARE(records("1=1"), 0);
        QVERIFY(ScanPaySession::orderPaid("XS-A1"));
        QCOMPARE(saleScanPayments("XS-A1").receivedFen, qint64(1250));
        open("XS-A1");
        child<QLineEdit>("tsqm")->setText("A1");
        m_prompter->clear();
        run(Qt::Key_F5);
        QCOMPARE(m_prompter->lastText(), kAlreadyPaidText);
        QCOMPARE(m_gateway->requests.size(), sent);
        QCOMPARE(records("1=1"), 0);
    }

    // Another order number typed in the dialog of a paid sale: the operator
    // is asked first, with what the sale received; no sends nothing.
    void anotherOrderNumberOfAPaidSaleAsksFirst_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("no") << false;
        QTest::newRow("yes") << true;
    }
    void anotherOrderNumberOfAPaidSaleAsksFirst()
    {
        QFETCH(bool, yes);
        open("XS-A1");
        child<QLineEdit>("tsqm")->setText("A1");
        run(Qt::Key_F5);
        QCOMPARE(m_prompter->lastText(), QString("支付成功"));
        child<QLineEdit>("tddh")->setText("XS-A1-2");
        child<QLineEdit>("tsqm")->setText("A3");
        child<QLineEdit>("tzje")->setText("3");
        m_prompter->clear();
        m_prompter->answer(yes ? PromptAnswer::Yes : PromptAnswer::No);
        run(Qt::Key_F5);
        QCOMPARE(m_prompter->records().value(0).kind, QString("question"));
        const QString asked = m_prompter->records().value(0).text;
        QVERIFY2(asked.contains("12.50 元") && asked.contains("3.00 元"), qPrintable(asked));
        QCOMPARE(m_gateway->requests.size(), yes ? 2 : 1);
        QCOMPARE(records("ifnull(err_msg,'')<>?", {kPendingText}), yes ? 2 : 1);
        QCOMPARE(saleScanPayments("XS-A1").receivedFen, qint64(yes ? 1550 : 1250));
    }

    // Nothing of a reply whose signature does not verify is kept as the
    // gateway's: its transaction id, written with the open payment, would
    // keep a genuine confirmation of that id for another sale out.
    void unverifiedReplyKeepsNoGatewayField()
    {
        open("XS-L1");
        child<QLineEdit>("tsqm")->setText("L1");
        run(Qt::Key_F5);
        QCOMPARE(records("out_trade_no='XS-L1' and err_msg=? and ifnull(transaction_id,'')='' and "
                         "ifnull(trade_type,'')='' and ifnull(out_transaction_id,'')='' and ifnull(time_end,'')=''",
                         {kPendingText}),
                 1);
        QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
        open("XS-A1");
        child<QLineEdit>("tsqm")->setText("A1");
        run(Qt::Key_F5);
        QCOMPARE(m_prompter->lastText(), QString("支付成功"));
        QCOMPARE(records("out_trade_no='XS-A1' and transaction_id='7551000001202403'"), 1);
    }

    // A query of an order settled as paid that confirms it under another
    // transaction id credits nothing: the operator is shown the two ids to
    // look into, and the records stay as they were.
    void secondConfirmationUnderAnotherIdIsNotCredited()
    {
        open("XS-R2");
        child<QLineEdit>("tsqm")->setText("R2");
        run(Qt::Key_F5);
        run(Qt::Key_F6);
        QCOMPARE(m_prompter->lastText(), QString("SUCCESS—支付成功 付款金额：1250 分"));
        const QStringList before = {db::getSqlValue("select group_concat(id||'|'||total_fee||'|'||transaction_id||'|'||"
                                                    "ifnull(err_msg,'')) from jxc_wxfk")};
        QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
        open("XS-R2");
        m_prompter->clear();
        QVERIFY(m_dialog->session()->query("R2", "XS-R2", "12.5"));
        QTRY_VERIFY_WITH_TIMEOUT(!m_dialog->waiting(), 8000);
        QCOMPARE(m_gateway->requests.size(), 3);
        const QString said = m_prompter->lastText();
        QVERIFY2(said.contains("7551000001202404") && said.contains("7551000001207777"), qPrintable(said));
        QVERIFY2(!said.startsWith("SUCCESS"), qPrintable(said));
        QCOMPARE(QStringList{db::getSqlValue("select group_concat(id||'|'||total_fee||'|'||transaction_id||'|'||"
                                             "ifnull(err_msg,'')) from jxc_wxfk")},
                 before);
        QCOMPARE(saleScanPayments("XS-R2").receivedFen, qint64(1250));
        QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
        QCOMPARE(ctx().gHandBack, QString());
    }

    // The order number of an open payment typed into the dialog (a saved
    // sale's, whose cancel or delete waits for the query) offers its query;
    // what the query confirms is that sale's, not handed to the sale the
    // dialog was opened for.
    void typedOrderOfAnOpenPaymentOffersItsQuery()
    {
        m_gateway->onQuery("XS-B1", fakegw::ok({"result_code=0", "trade_state=SUCCESS", "total_fee=1250",
                                                "out_trade_no=XS-B1", "transaction_id=7551000001205555"}));
        open("XS-B1");
        child<QLineEdit>("tsqm")->setText("B1");
        run(Qt::Key_F5);
        QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
        open("XS-Z9", "30");
        QVERIFY(!child<QPushButton>("btnFkcx")->isVisible());
        QTest::keyClicks(child<QLineEdit>("tddh"), "-");
        QVERIFY(!child<QPushButton>("btnFkcx")->isVisible());
        child<QLineEdit>("tddh")->setText("XS-B1");
        QVERIFY(child<QPushButton>("btnFkcx")->isVisible());
        run(Qt::Key_F6);
        QCOMPARE(m_gateway->requests.size(), 2);
        QVERIFY(m_gateway->requests.last().contains("out_trade_no=XS-B1"));
        QVERIFY(m_gateway->requests.last().contains("service=" + kQueryService));
        QCOMPARE(m_prompter->lastText(), QString("SUCCESS—支付成功 付款金额：1250 分"));
        QCOMPARE(saleScanPayments("XS-B1").receivedFen, qint64(1250));
        QCOMPARE(saleScanPayments("XS-Z9").receivedFen, qint64(0));
        child<QLineEdit>("tddh")->setText("XS-Z9");
        QVERIFY(!child<QPushButton>("btnFkcx")->isVisible());
        QTest::keyClick(m_dialog.get(), Qt::Key_Escape);
        QCOMPARE(ctx().gHandBack, QString());
    }

    // Only the gateway's well-formed, signed answer settles a payment: a
    // page or a document without a status leaves it open for the query.
    void notTheGatewaysAnswer_data()
    {
        QTest::addColumn<QString>("code");
        QTest::newRow("an HTML page, well-formed") << "H1";
        QTest::newRow("an HTML page") << "H2";
        QTest::newRow("XML without status") << "H3";
    }
    void notTheGatewaysAnswer()
    {
        QFETCH(QString, code);
        open("XS-" + code);
        child<QLineEdit>("tsqm")->setText(code);
        run(Qt::Key_F5);
        QVERIFY2(m_prompter->lastText().startsWith(kUnreadableReply), qPrintable(m_prompter->lastText()));
        QVERIFY(m_prompter->lastText().contains("付款查询(F6)"));
        QCOMPARE(records("err_msg=?", {kPendingText}), 1);
        QVERIFY(ScanPaySession::orderOpen("XS-" + code));
        QVERIFY(child<QPushButton>("btnFkcx")->isVisible());
        run(Qt::Key_F5);
        QCOMPARE(m_prompter->lastText(), kQueryFirstText);
        QCOMPARE(m_gateway->requests.size(), 1);
    }

    // A reply of one byte a second ends at the exchange's deadline, as a
    // payment whose outcome is unknown.
    void slowReplyEndsAtTheDeadline()
    {
        ctx().setParam("cs_wxreadto", "2000");
        open("XS-SD1");
        child<QLineEdit>("tsqm")->setText("SD1");
        QElapsedTimer clock;
        clock.start();
        QTest::keyClick(m_dialog.get(), Qt::Key_F5);
        QTRY_VERIFY_WITH_TIMEOUT(!m_dialog->waiting(), 8000);
        QVERIFY2(clock.elapsed() < 5000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY2(m_prompter->lastText().startsWith(kErrorPrefix + "读取超时"), qPrintable(m_prompter->lastText()));
        QCOMPARE(m_prompter->records().size(), 1);
        QCOMPARE(records("err_msg=?", {kPendingText}), 1);
        QCOMPARE(records("ifnull(err_msg,'')<>?", {kPendingText}), 0);
        QVERIFY(ScanPaySession::orderOpen("XS-SD1"));
        QVERIFY(child<QPushButton>("btnFkcx")->isVisible());
    }

    // A connection that fails before the request leaves: one message, in
    // Chinese, with its reason; nothing was charged, so the sale may be
    // paid again.
    void failureBeforeTheRequest_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("reason");
        QTest::newRow("untrusted certificate") << "untrusted" << "证书不是受信任的机构签发的";
        QTest::newRow("certificate of another host") << "otherHost" << "主机名不符";
        QTest::newRow("nobody listening") << "noServer" << "拒绝连接";
    }
    void failureBeforeTheRequest()
    {
        QFETCH(QString, setup);
        QFETCH(QString, reason);
        std::unique_ptr<fakegw::FakeGateway> other;
        if (setup == "untrusted") {
            ctx().setParam("cs_wxca", "");
        } else if (setup == "otherHost") {
            other = std::make_unique<fakegw::FakeGateway>(m_certs->otherCert(), m_certs->otherKey());
            ctx().setParam("cs_wxca", m_certs->otherCert());
            ctx().setParam("cs_wxhost", other->host());
        } else {
            QTcpServer probe;
            QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
            const quint16 port = probe.serverPort();
            probe.close();
            ctx().setParam("cs_wxhost", QStringLiteral("127.0.0.1:%1").arg(port));
        }
        open("XS-A1");
        child<QLineEdit>("tsqm")->setText("A1");
        run(Qt::Key_F5);
        QCOMPARE(m_prompter->records().size(), 1);
        const QString text = m_prompter->lastText();
        QVERIFY2(text.startsWith(kErrorPrefix), qPrintable(text));
        QCOMPARE(text.count(reason), 1);
        QVERIFY2(!text.contains(QRegularExpression("[A-Za-z]{4,}")), qPrintable(text));  // "TLS" at most
        QCOMPARE(records("1=1"), 0);
        QVERIFY(!ScanPaySession::orderOpen("XS-A1"));
        QVERIFY(!child<QPushButton>("btnFkcx")->isVisible());
    }
};

JXC_TEST_CLASS(TestScanPayDialog)

#include "tst_scanpay.moc"
