// The loss and overflow audit on the real tables: the signs and the stock
// rules of both kinds, the audit as one transaction that refuses a line
// whose goods, or a header whose warehouse or handler, is gone (naming it,
// nothing written), the duplicate headers of one number each audited with
// their own lines, the count lock, and the cancels returning the books.
#include "testregistry.h"

#include "ledgerkit.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/books/cancel.h"
#include "core/books/stockaudit.h"

#include <QTest>

using namespace jxc;
using namespace ledgerkit;

namespace {

QString day(int offset = 0) { return QDate::currentDate().addDays(offset).toString(QStringLiteral("yyyy-MM-dd")); }

qint64 saveDoc(bool loss, const QString &number, const QString &warehouse, const QList<Move> &moves,
               const QString &writer = QStringLiteral("admin"))
{
    return saveLossOrOverflow(loss, number, day(), warehouse, moves, QString(), writer);
}

} // namespace

class TestBsbyAudit : public QObject {
    Q_OBJECT
    std::unique_ptr<LedgerSet> m_set;
    std::unique_ptr<ScriptedPrompter> m_prompter;

private Q_SLOTS:
    void init()
    {
        m_set = std::make_unique<LedgerSet>();
        m_prompter = std::make_unique<ScriptedPrompter>();
        applyHistory({"CJ 2024-03-01 : G1 10x3; G2 6x4"});
    }
    void cleanup()
    {
        m_prompter.reset();
        m_set.reset();
    }

    void signsAndStock_data()
    {
        QTest::addColumn<bool>("loss");
        QTest::addColumn<QString>("goods");
        QTest::addColumn<QStringList>("ledger");
        QTest::addColumn<QString>("stock");
        QTest::addColumn<QString>("total");
        QTest::newRow("loss") << true << "G1" << QStringList{"gl_flag=bs;gl_sl=-5;gl_zje=-15;gl_sysl=5;ghs_name=商品报损;gl_kc=5"}
                              << "kc_sl=5;kc_cbj=3" << "5";
        // A loss may take the stock below zero: no shortage test.
        QTest::newRow("loss below zero") << true << "G1" << QStringList{"gl_flag=bs;gl_sl=-12;gl_zje=-36;gl_sysl=12;ghs_name=商品报损;gl_kc=-2"}
                                         << "kc_sl=-2;kc_cbj=3" << "-2";
        // An overflow of a goods without a stock row creates it; its cost is
        // the ledger's average there, which an overflow keeps (the price it
        // was booked at, as the first row of that goods and warehouse).
        QTest::newRow("overflow new row") << false << "G3" << QStringList{"gl_flag=by;gl_sl=5;gl_zje=15;gl_sysl=5;ghs_name=商品报溢;gl_kc=5"}
                                          << "kc_sl=5;kc_cbj=3" << "5";
    }
    void signsAndStock()
    {
        QFETCH(bool, loss);
        QFETCH(QString, goods);
        QFETCH(QStringList, ledger);
        QFETCH(QString, stock);
        QFETCH(QString, total);
        const double qty = QTest::currentDataTag() == QByteArray("loss below zero") ? 12 : 5;
        const QString number = loss ? "BS24031510001" : "BY24031510001";
        auto before = snapshotBooks();
        const qint64 id = saveDoc(loss, number, "100001", {{goods, qty, 3}});
        QCOMPARE(int((loss ? auditBsd(id) : auditByd(id)).status), int(AuditStatus::Posted));
        QCOMPARE(dump("select gl_flag,gl_sl,gl_zje,gl_sysl,ghs_name,gl_kc from jxc_goodslist where gl_djh=?", {number}), ledger);
        QCOMPARE(dump("select kc_sl,kc_cbj from jxc_kcsp where g_sn=? and ck_sn='100001'", {goods}), QStringList{stock});
        QCOMPARE(value("select g_kc from jxc_goods where g_sn=?", {goods}), total);
        QCOMPARE(value("select log_note from jxc_log order by id desc limit 1"),
                 QString(loss ? "增加已审核商品报损单" : "增加已审核商品报溢单") + number + "，共1种商品");
        QVERIFY(checkInvariants().isEmpty());
        // The cancel returns the books (an overflow's new stock row stays at 0).
        QVERIFY(loss ? cancelAuditBsd(number) : cancelAuditByd(number));
        QCOMPARE(value("select kc_sl from jxc_kcsp where g_sn=? and ck_sn='100001'", {goods}), QString(goods == "G3" ? "0" : "10"));
        auto after = snapshotBooks();
        if (goods == "G3") {
            // The stock row the overflow created stays (at 0); the rest is as before.
            db::execSql("delete from jxc_kcsp where g_sn='G3'");
            after = snapshotBooks();
            db::execSql("insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj,kc_xssl) values ('G3','100001',0,0,0)");
        }
        QCOMPARE(difference(before, after), QString());
        // An audited document is audited once.
        QCOMPARE(int((loss ? auditBsd(id) : auditByd(id)).status), int(AuditStatus::Posted));
        QCOMPARE(int((loss ? auditBsd(id) : auditByd(id)).status), int(AuditStatus::AlreadyAudited));
    }

    void missingMasterRecordRefusesAndWritesNothing_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("text");
        QTest::newRow("goods") << "delete from jxc_goods where g_sn='G2'" << "单据BS24031510001第2行的商品【G2】已不存在，不能审核！";
        QTest::newRow("handler") << "delete from jxc_user where u_sn='100001'" << "单据BS24031510001的经办人【100001】已不存在，不能审核！";
        QTest::newRow("warehouse") << "delete from jxc_ckxx where ck_sn='100002'" << "单据BS24031510001的仓库【100002】已不存在，不能审核！";
    }
    void missingMasterRecordRefusesAndWritesNothing()
    {
        QFETCH(QString, sql);
        QFETCH(QString, text);
        const qint64 id = saveDoc(true, "BS24031510001", "100002", {{"G1", 1, 3}, {"G2", 1, 4}});
        db::execSql(sql);
        const auto before = snapshotBooks();
        QCOMPARE(int(auditBsd(id).status), int(AuditStatus::Refused));
        QCOMPARE(m_prompter->lastText(), text);
        QCOMPARE(difference(before, snapshotBooks()), QString());
        QCOMPARE(value("select bs_status from jxc_bsd where id=?", {id}), QString("0"));
    }

    void sharedNumberPostsOnlyItsOwnLines()
    {
        // Two operators saved losses under one number: each is its own document.
        const qint64 a = saveDoc(true, "BS24031510001", "100001", {{"G1", 1, 3}});
        const qint64 b = saveDoc(true, "BS24031510001", "100001", {{"G2", 2, 4}}, "王五");
        QCOMPARE(int(auditBsd(a).status), int(AuditStatus::Posted));
        QCOMPARE(dump("select g_sn,gl_sl from jxc_goodslist where gl_djh='BS24031510001'"), QStringList{"g_sn=G1;gl_sl=-1"});
        // The other header moved with its operator's line and waits.
        const QString other = value("select gl_djh from jxc_bsd where id=?", {b});
        QVERIFY(other != "BS24031510001");
        QCOMPARE(value("select bs_status from jxc_bsd where id=?", {b}), QString("0"));
        QCOMPARE(dump("select g_sn,a_name from jxc_bssp where gl_djh=?", {other}), QStringList{"g_sn=G2;a_name=王五"});
        QCOMPARE(int(auditBsd(b).status), int(AuditStatus::Posted));
        QCOMPARE(dump("select g_sn,gl_sl from jxc_goodslist where gl_djh=?", {other}), QStringList{"g_sn=G2;gl_sl=-2"});
        QVERIFY(checkInvariants().isEmpty());
    }

    void heldByAnUnauditedCount()
    {
        saveCount("PD24031410001", "2024-03-14", "100001", {{"G1", 9}});
        const qint64 id = saveDoc(false, "BY24031510001", "100001", {{"G1", 1, 3}});
        const auto before = snapshotBooks();
        QCOMPARE(int(auditByd(id).status), int(AuditStatus::Refused));
        QVERIFY(m_prompter->lastText().startsWith("还有未审核的库存盘点单"));
        QCOMPARE(difference(before, snapshotBooks()), QString());
    }
};

JXC_TEST_CLASS(TestBsbyAudit)
#include "tst_bsbyaudit.moc"
