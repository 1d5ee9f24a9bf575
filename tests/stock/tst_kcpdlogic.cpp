// The stock count's rules beside the frame: the save's refusals and the tool
// that cancels every document posted after the last count.
#include "testregistry.h"

#include "fixturefailure.h"

#include "ledgerkit.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/books/cancel.h"
#include "core/db/progress.h"
#include "stock/kcpdlogic.h"

#include <QTest>

using namespace jxc;
using namespace jxc::stock;
using namespace ledgerkit;

class TestKcpdLogic : public QObject {
    Q_OBJECT

    // After a count on 2024-03-10, twelve documents of nine kinds that cancel
    // in number order: losses and an overflow (not re-averaging) before
    // receipts and returns of the same goods (re-averaging; one overflow in
    // the other warehouse), a transfer into
    // a warehouse without rows of its goods (left empty by its cancel)
    // and one that moves the other warehouse's cost of goods that a
    // production receipt then re-averages, sales on account and a customer return that the operator
    // may not cancel (it stays, and every walk runs past it). Returns the
    // later numbers in number order.
    static QStringList buildLaterBusiness()
    {
        const QString all(32, QLatin1Char('1'));
        QString noCustomerReturnCancel = all;
        noCustomerReturnCancel[12] = QLatin1Char('0');  // xsgl 13
        addOperator(QStringLiteral("wang"), QStringLiteral("100002"), all, noCustomerReturnCancel, all, all);
        loginAs(QStringLiteral("wang"));
        const QString main = QStringLiteral("100001");
        const QString other = QStringLiteral("100002");
        applyHistory({"CJ 2024-03-01 : G1 100x5; G2 100x4; G3 100x3", "CJ 2024-03-02 wh=100002 : G3 20x3.5; G2 10x4.4",
                      "CJ 2024-03-02 : G4 10x2"});
        postCount(QStringLiteral("PD24031010001"), QStringLiteral("2024-03-10"), main, {{"G1", 98}}, 5);
        postLoss(QStringLiteral("BS24031110001"), QStringLiteral("2024-03-11"), main, {{"G2", 3, 4}});
        postOverflow(QStringLiteral("BY24031210001"), QStringLiteral("2024-03-12"), other, {{"G2", 2, 9}});
        postOverflow(QStringLiteral("BY24031310001"), QStringLiteral("2024-03-13"), main, {{"G1", 2, 6}});
        applyHistory({"CJ 2024-03-12 paid=10 : G1 5x7; G2 3x5", "CT 2024-03-14 paid=-2 : G2 1x4.5",
                      "XS 2024-03-11 paid=0 : G1 2x20 cost=5; G2 1x9 cost=4", "XS 2024-03-15 paid=5 : G1 3x21 cost=5",
                      "XT 2024-03-16 : G1 1x20 cost=5"});
        postTransfer(QStringLiteral("DB24031110001"), QStringLiteral("2024-03-11"), main, other, {{"G4", 3, 2}});
        postTransfer(QStringLiteral("DB24031210001"), QStringLiteral("2024-03-12"), main, other, {{"G3", 5, 3}});
        auditProcessing(QStringLiteral("JG24031310001"), QStringLiteral("2024-03-13"), main, {"G4", 2, 8},
                        {{"G3", 2, 3, main}});
        postProduction(QStringLiteral("SC24031410001"), QStringLiteral("2024-03-14"), main, false, {{"G3", 4, 3.2}});
        return documentsAfter(QStringLiteral("2024-03-10"));
    }

    // The books with the documents' headers, the requisition returns and the
    // log's texts.
    static QMap<QString, QStringList> everything()
    {
        QMap<QString, QStringList> s = snapshotBooks();
        s[QStringLiteral("headers")] = dump(QStringLiteral(
            "select gl_djh,j_status,j_checker from jxc_jhd union all select gl_djh,th_status,th_checker from jxc_thd "
            "union all select gl_djh,ls_status,ls_checker from jxc_lsxsd union all select gl_djh,th_status,th_checker "
            "from jxc_xsthd union all select gl_djh,db_status,db_checker from jxc_kcdbd union all select gl_djh,bs_status,"
            "bs_checker from jxc_bsd union all select gl_djh,by_status,by_checker from jxc_byd union all select gl_djh,"
            "jg_status,jg_checker from jxc_scjgd union all select gl_djh,sc_status,sc_checker from jxc_scrkd "
            "union all select gl_djh,pd_status,pd_checker from jxc_kcpd order by 1"));
        s[QStringLiteral("log")] = dump(QStringLiteral("select a_name,log_note from jxc_log order by id"));
        return s;
    }

private Q_SLOTS:
    // The count's save is refused after any later count and after later
    // movements of its goods in any warehouse; the count's own day is not later.
    void saveRefusals_data()
    {
        QTest::addColumn<QString>("situation");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("nothing later") << "" << "";
        QTest::newRow("pending count of another warehouse the next day")
            << "count" << "在【2024-03-10】日期之后已有盘点单，不能再次盘点！";
        QTest::newRow("sale of a counted goods the next day, other warehouse")
            << "XS 2024-03-11 wh=100002 : G1 1x20 cost=5" << "在【2024-03-10】日期之后盘点的商品已发生业务，不能盘点！";
        QTest::newRow("sale the same day") << "XS 2024-03-10 : G1 1x20 cost=5" << "";
        QTest::newRow("other goods the next day") << "XS 2024-03-11 : G2 1x20 cost=5" << "";
    }
    void saveRefusals()
    {
        QFETCH(QString, situation);
        QFETCH(QString, refusal);
        LedgerSet set;
        applyHistory({"CJ 2024-03-01 : G1 10x5; G2 5x5", "CJ 2024-03-01 wh=100002 : G1 10x5"});
        saveCount(QStringLiteral("PD24031010001"), QStringLiteral("2024-03-10"), QStringLiteral("100001"), {{"G1", 8}}, 5);
        db::execSql(QStringLiteral("delete from jxc_kcpd"));  // the unsaved count: lines only
        if (situation == QLatin1String("count"))
            saveCount(QStringLiteral("PD24031110001"), QStringLiteral("2024-03-11"), QStringLiteral("100002"), {{"G2", 1}});
        else if (!situation.isEmpty())
            applyHistory({situation});
        QCOMPARE(kcpdSaveRefusal(QStringLiteral("PD24031010001"), QStringLiteral("2024-03-10")), refusal);
    }

    // After the last count every later document of every kind is cancelled
    // in number order without a question; one refused by a missing right
    // stays while the others go; a sale stamped on the count's day stays.
    void cancelAllAfterTheLastCount()
    {
        LedgerSet set;
        const QString all(32, QLatin1Char('1'));
        QString noCustomerReturnCancel = all;
        noCustomerReturnCancel[12] = QLatin1Char('0');  // xsgl 13
        addOperator(QStringLiteral("wang"), QStringLiteral("100002"), all, noCustomerReturnCancel, all, all);
        loginAs(QStringLiteral("wang"));
        const QString main = QStringLiteral("100001");
        applyHistory({"CJ 2024-03-01 : G1 100x5; G2 100x4; G3 100x3; G4 100x2"});
        postCount(QStringLiteral("PD24030510001"), QStringLiteral("2024-03-05"), main, {{"G3", 90}}, 3);
        postCount(QStringLiteral("PD24031010001"), QStringLiteral("2024-03-10"), main, {{"G1", 100}}, 5);

        const TradeDoc sameDay = parseDoc(QStringLiteral("XS 2024-03-10 : G2 1x9 cost=4"));
        auditTrade(sameDay);
        db::execSql(QStringLiteral("update jxc_goodslist set gl_kdrq='2024-03-10 16:20:00' where gl_djh=?"), {sameDay.number});

        QStringList later;
        for (const char *spec : {"CJ 2024-03-11 : G1 5x5", "CT 2024-03-11 : G2 1x4", "XS 2024-03-11 : G1 2x20 cost=5",
                                 "XT 2024-03-12 : G1 1x20 cost=5"}) {
            const TradeDoc d = parseDoc(QString::fromUtf8(spec));
            auditTrade(d);
            later << d.number;
        }
        const QString d11 = QStringLiteral("2024-03-11");
        postProduction(QStringLiteral("SC24031110001"), d11, main, false, {{"G3", 4, 3}});
        postProduction(QStringLiteral("ST24031110001"), d11, main, true, {{"G3", 1, 3}});
        const QList<qint64> ly = postRequisition(QStringLiteral("LY24031110001"), d11, main, {{"G2", 4, 4}});
        postDeptReturn(QStringLiteral("LT24031210001"), QStringLiteral("2024-03-12"), main, {{ly.first(), Move{"G2", 1, 4}}});
        postTransfer(QStringLiteral("DB24031110001"), d11, main, QStringLiteral("100002"), {{"G1", 3, 5}});
        auditProcessing(QStringLiteral("JG24031110001"), d11, main, {"G4", 2, 8}, {{"G3", 2, 3, main}});
        postLoss(QStringLiteral("BS24031110001"), d11, main, {{"G2", 1, 4}});
        postOverflow(QStringLiteral("BY24031110001"), d11, main, {{"G2", 1, 4}});
        later << QStringLiteral("SC24031110001") << QStringLiteral("ST24031110001") << QStringLiteral("LY24031110001")
              << QStringLiteral("LT24031210001") << QStringLiteral("DB24031110001") << QStringLiteral("JG24031110001")
              << QStringLiteral("BS24031110001") << QStringLiteral("BY24031110001");
        later.sort();

        const LastCount last = lastAuditedCount();
        QVERIFY(last.found);
        QCOMPARE(last.number, QString("PD24031010001"));
        QCOMPARE(last.question(), QString("您的操作将取消审核最后一笔库存盘点单：\r\n\r\n单号：PD24031010001，开单日期：2024-03-10，"
                                          "\r\n\r\n之后的所有其他业务单据，确认吗？"));
        QCOMPARE(documentsAfter(last.date), later);

        ScriptedPrompter prompter;
        const CancelAllResult r = cancelAllAfter(last);
        QString xt;
        for (const QString &n : later)
            if (n.startsWith(QLatin1String("XT")))
                xt = n;
        QStringList expected = later;
        expected.removeOne(xt);
        QCOMPARE(r.cancelledNumbers, expected);  // in number order
        QCOMPARE(r.total, 12);
        QCOMPARE(r.cancelled, 11);
        QCOMPARE(r.summary(), QString("取消审核完成，共12个单据，\r\n\r\n取消审核 11 个单据。"));
        QCOMPARE(prompter.texts(), QStringList{"您没有取消审核顾客退货单的权限！"});
        QCOMPARE(ctx().gSubTag, QString());
        QCOMPARE(documentsAfter(last.date), QStringList{xt});
        QCOMPARE(value(QStringLiteral("select ls_status from jxc_lsxsd where gl_djh=?"), {sameDay.number}), QString("1"));
        QCOMPARE(value(QStringLiteral("select group_concat(pd_status) from jxc_kcpd")), QString("1,1"));
        QVERIFY(checkInvariants().isEmpty());
    }

    // The run reports one step per document; it is one transaction, so a
    // run stopped at any step, or failing on a later document, leaves the
    // books, the headers and the log as they were.
    void stopOrFailureLeavesTheBooks_data()
    {
        QTest::addColumn<int>("stopAt");     // progress step that stops the run (-1: none)
        QTest::addColumn<int>("failingDoc"); // index of the document whose cancel fails (-1: none)
        QTest::newRow("stopped before the first document") << 0 << -1;
        QTest::newRow("stopped midway") << 5 << -1;
        QTest::newRow("stopped after the last document") << 12 << -1;
        QTest::newRow("a later document fails") << -1 << 7;
    }
    void stopOrFailureLeavesTheBooks()
    {
        QFETCH(int, stopAt);
        QFETCH(int, failingDoc);
        LedgerSet set;
        const QStringList later = buildLaterBusiness();
        QCOMPARE(later.size(), 12);
        const QMap<QString, QStringList> before = everything();
        ScriptedPrompter prompter;
        ScriptedProgress progress;
        if (stopAt >= 0) {
            progress.cancelAt(stopAt, kCancelAllProgressText);
            QVERIFY_THROWS_EXCEPTION(OperationCancelled, cancelAllAfter(lastAuditedCount()));
        } else {
            jxctest::failWrites(QStringLiteral("fail_cancel"),
                                QStringLiteral("before delete on jxc_goodslist when old.gl_djh='%1'").arg(later.at(failingDoc)),
                                QStringLiteral("磁盘已满"));
            QVERIFY_THROWS_EXCEPTION(DbError, cancelAllAfter(lastAuditedCount()));
        }
        QCOMPARE(difference(everything(), before), QString());
        QCOMPARE(ctx().gSubTag, QString());
        QVERIFY(progress.records().last().ended);
        if (stopAt < 0)
            return;
        // The same run let through goes whole, reporting every document.
        ScriptedProgress through;
        const CancelAllResult r = cancelAllAfter(lastAuditedCount());
        QCOMPARE(r.total, 12);
        QCOMPARE(through.records().last().total, 12);
        QCOMPARE(through.records().last().lastDone, 12);
        QVERIFY(checkInvariants().isEmpty());
    }

    // The run owes the walks and partner balances of the documents it
    // cancels and makes each once at its end, walking at once only where a
    // later cancel reads a cost (a re-averaging cancel of the same goods, a
    // goods and warehouse left without rows). Its books are exactly those of
    // the same cancels one by one in number order: every ledger row with its
    // running values, stock rows and costs, goods totals and averages,
    // partner ledger and balances, headers, requisition returns and log.
    void sameBooksAsOneByOne()
    {
        QMap<QString, QStringList> oneByOne;
        QStringList oneByOneTexts;
        {
            LedgerSet set;
            const QStringList later = buildLaterBusiness();
            ScriptedPrompter prompter;
            ctx().gSubTag = QStringLiteral("kcpd");
            for (const QString &number : later) {
                ctx().gUnChkResult.clear();
                cancelAuditByNumber(number);
            }
            ctx().gSubTag.clear();
            oneByOne = everything();
            oneByOneTexts = prompter.texts();
        }
        LedgerSet set;
        const QStringList later = buildLaterBusiness();
        ScriptedPrompter prompter;
        const CancelAllResult r = cancelAllAfter(lastAuditedCount());
        QCOMPARE(r.cancelled, 11);  // the customer return is refused
        QCOMPARE(prompter.texts(), oneByOneTexts);
        QCOMPARE(oneByOneTexts, QStringList{"您没有取消审核顾客退货单的权限！"});
        QCOMPARE(difference(everything(), oneByOne), QString());
        QCOMPARE(difference(oneByOne, everything()), QString());
        QVERIFY(checkInvariants().isEmpty());
    }

    // A routine that fails part way still leaves gSubTag cleared.
    void subTagClearedOnError()
    {
        LedgerSet set;
        applyHistory({"CJ 2024-03-01 : G1 10x5"});
        postCount(QStringLiteral("PD24031010001"), QStringLiteral("2024-03-10"), QStringLiteral("100001"), {{"G1", 10}}, 5);
        applyHistory({"CJ 2024-03-11 : G1 1x5"});
        jxctest::failWrites(QStringLiteral("fail_cancel"), QStringLiteral("before delete on jxc_goodslist"),
                            QStringLiteral("磁盘已满"));
        ScriptedPrompter prompter;
        QVERIFY_THROWS_EXCEPTION(DbError, cancelAllAfter(lastAuditedCount()));
        QCOMPARE(ctx().gSubTag, QString());
    }
};

JXC_TEST_CLASS(TestKcpdLogic)
#include "tst_kcpdlogic.moc"
