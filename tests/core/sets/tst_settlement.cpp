// Data settlement: the books after the settlement date stay as they were,
// carried by one opening row per goods and warehouse and one row per
// partner; the summaries count audited documents only; a date on or before
// an earlier settlement is refused; a failure part-way or a failed backup
// leaves the database as it was.
#include "testregistry.h"

#include "fixture.h"
#include "ledgerkit.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/books/ledger.h"
#include "core/books/partnerledger.h"
#include "core/db/db.h"
#include "core/db/progress.h"
#include "core/sets/backup.h"
#include "core/sets/settlement.h"

#include <QDir>
#include <QFile>
#include <QSqlQuery>
#include <QTest>

using namespace jxc;
using namespace ledgerkit;

namespace {

const QString D = QStringLiteral("2023-12-31");

// Purchases, sales, a transfer, returns and a loss on both sides of D, with
// partner balances that move on both sides.
void buildHistory()
{
    applyHistory({
        "CJ 2023-02-01 : G3 2x8",
        "CJ 2023-03-01 paid=0 : G1 10x5; G2 4x10",
        "CJ 2023-05-10 wh=100002 paid=10 : G1 6x6",
        "XS 2023-06-01 paid=0 : G1 4x9 cost=5",
        "XS 2023-07-01 : G3 2x10 cost=8",
        "CJ 2023-12-31 paid=20 : G2 2x12",
        "XS 2023-12-31 paid=5 : G2 1x20 cost=10.67",
    });
    postTransfer("DB23080110001", "2023-08-01", "100001", "100002", {{"G1", 2, 5}});
    applyHistory({
        "CJ 2024-02-01 paid=0 : G1 5x7",
        "XS 2024-03-01 paid=10 : G1 3x9 cost=6.11",
        "CT 2024-04-01 : G2 1x12",
        "XS 2024-05-01 wh=100002 paid=0 : G1 1x9 cost=5.75",
    });
    postLoss("BS24060110001", "2024-06-01", "100001", {{"G1", 1, 6.11}});
    // An unaudited purchase of D's year: deleted, not counted.
    TradeDoc draft = parseDoc("CJ 2023-04-01 : G2 1x10");
    draft.status = 0;
    saveTrade(draft);
    // Registrations and log lines on both sides of D; one on D with a time.
    db::execSql("insert into jxc_ysyfk_dj (gl_djh,k_rq,k_type,k_ghskh) values ('YS23010110001','2023-01-01','kh','100002')");
    db::execSql("insert into jxc_ysyfk_dj (gl_djh,k_rq,k_type,k_ghskh) values ('YS24010110001','2024-01-01','kh','100002')");
    db::execSql("insert into jxc_log (log_time,a_name,log_note) values ('2023-05-01 09:00:00','admin','old')");
    db::execSql("insert into jxc_log (log_time,a_name,log_note) values (?,'admin','on D, with a time')",
                {D + " 10:00:00"});
}

// The state of every goods and warehouse at D: its last row on or before D.
QStringList stateAt(const QString &date)
{
    return dump("select g_sn,ck_sn,gl_kc,gl_pjjj,gl_kczje from jxc_goodslist x where id=(select id from jxc_goodslist "
                "y where y.g_sn=x.g_sn and y.ck_sn=x.ck_sn and y.gl_kdrq<=? order by gl_kdrq desc,id desc limit 1) "
                "order by g_sn,ck_sn",
                {date});
}

QStringList partnerBalancesAt(const QString &date)
{
    QStringList out;
    for (const QString &kind : {QStringLiteral("ghs"), QStringLiteral("kh")})
        out << kind + ":" + getLjjeAtDate("100002", kind, "0", date);
    return out;
}

// Everything the settlement may change, for the all-or-nothing checks.
QStringList everything()
{
    QStringList out;
    for (const char *table : {"jxc_goodslist", "jxc_ysyfk", "jxc_jhd", "jxc_jhsp", "jxc_lsxsd", "jxc_lsxssp",
                              "jxc_thd", "jxc_kcdbd", "jxc_dbsp", "jxc_bsd", "jxc_bssp", "jxc_nj", "jxc_ysyfk_dj",
                              "jxc_log", "jxc_kcsp", "jxc_goods"})
        out << dump(QString("select * from %1 order by id").arg(QLatin1String(table)));
    return out;
}

} // namespace

class TestSettlement : public QObject {
    Q_OBJECT
    std::unique_ptr<LedgerSet> m_set;
    // The program folder, where the settlement's backup goes.
    QString settlementFolder() const { return m_set->path().section('/', 0, -3); }
    std::unique_ptr<ScriptedPrompter> m_prompter;

private Q_SLOTS:
    void init()
    {
        m_set = std::make_unique<LedgerSet>();
        m_prompter = std::make_unique<ScriptedPrompter>();
        ctx().gZtName = "测试帐套";
        setSettlementFailureForTest(QString());
        buildHistory();
        QVERIFY2(checkInvariants().isEmpty(), qPrintable(checkInvariants().join('\n')));
    }
    void cleanup()
    {
        setSettlementFailureForTest(QString());
        m_prompter.reset();
        m_set.reset();
    }

    void defaultsAndTexts()
    {
        QCOMPARE(defaultSettlementDate(QDate(2020, 1, 1)), QDate(2019, 12, 31));
        QCOMPARE(defaultSettlementDate(QDate(2020, 12, 31)), QDate(2019, 12, 31));
        QCOMPARE(settlementHint("2019-12-31"), QString("将删除： 2019-12-31 及该日期之前的全部数据！"));
        QCOMPARE(settlementBackupFileName("A", QDateTime(QDate(2019, 4, 5), QTime(14, 3, 9))),
                 QString("A(数据结算)19_04_05_14_03_09.DAT"));
    }

    void carriesStockAndPartnerBalancesForward()
    {
        const QStringList stateAtD = stateAt(D);
        const QStringList balancesAtD = partnerBalancesAt(D);
        const QStringList laterStock = dump("select * from jxc_goodslist where gl_kdrq>? order by id", {D});
        const QStringList laterPartner = dump("select * from jxc_ysyfk where k_rq>? order by id", {D});
        const QMap<QString, QStringList> books = snapshotBooks({"jxc_goodslist.id"});
        const QString currentSupplier = getCurrentLjje("100002", "ghs");
        const QString currentCustomer = getCurrentLjje("100002", "kh");

        settleBooks(D, "2024-07-01");

        // Every later row is untouched.
        QCOMPARE(dump("select * from jxc_goodslist where gl_kdrq>? order by id", {D}), laterStock);
        QCOMPARE(dump("select * from jxc_ysyfk where k_rq>? order by id", {D}), laterPartner);
        // One opening row per goods and warehouse, carrying its state at D.
        QCOMPARE(stateAt(D), stateAtD);
        QCOMPARE(dump("select g_sn,ck_sn,gl_flag,gl_kdrq,gl_djh,ghs_name,gl_note,gl_sqsl,gl_sqje from jxc_goodslist "
                      "where gl_kdrq<=? order by g_sn,ck_sn",
                      {D}),
                 QStringList({"g_sn=G1;ck_sn=100001;gl_flag=qc;gl_kdrq=2023-12-31;gl_djh=;ghs_name=数据结算结转;"
                              "gl_note=数据结算结转;gl_sqsl=0;gl_sqje=0",
                              "g_sn=G1;ck_sn=100002;gl_flag=qc;gl_kdrq=2023-12-31;gl_djh=;ghs_name=数据结算结转;"
                              "gl_note=数据结算结转;gl_sqsl=0;gl_sqje=0",
                              "g_sn=G2;ck_sn=100001;gl_flag=qc;gl_kdrq=2023-12-31;gl_djh=;ghs_name=数据结算结转;"
                              "gl_note=数据结算结转;gl_sqsl=0;gl_sqje=0",
                              "g_sn=G3;ck_sn=100001;gl_flag=qc;gl_kdrq=2023-12-31;gl_djh=;ghs_name=数据结算结转;"
                              "gl_note=数据结算结转;gl_sqsl=0;gl_sqje=0"}));
        {
            // Read as numbers: the text of a double differs between engines.
            QSqlQuery carried = db::run(QStringLiteral("select gl_sl,gl_dj,gl_zje from jxc_goodslist where g_sn='G1' "
                                                       "and ck_sn='100002' and gl_kdrq<=?"),
                                        {D});
            QVERIFY(carried.next());
            QCOMPARE(carried.value(0).toDouble(), 8.0);
            QCOMPARE(carried.value(1).toDouble(), 5.75);
            QCOMPARE(carried.value(2).toDouble(), 46.0);
            QVERIFY(!carried.next());
        }
        // One carried row per partner, adding its balance at D.
        QCOMPARE(partnerBalancesAt(D), balancesAtD);
        QCOMPARE(value("select count(*) from jxc_ysyfk where k_rq<=?", {D}), QString("2"));
        QCOMPARE(value("select count(*) from jxc_ysyfk where k_rq<=? and k_yfje=k_ljje and k_sfje=0 and k_qcje=0 "
                       "and k_djtxt='数据结算结转' and gl_djh=''",
                       {D}),
                 QString("2"));
        // Stock rows, goods and partner balances are as they were, and the
        // books hold together.
        QMap<QString, QStringList> after = snapshotBooks({"jxc_goodslist.id"});
        after.remove("jxc_goodslist");
        after.remove("jxc_ysyfk");
        QMap<QString, QStringList> before = books;
        before.remove("jxc_goodslist");
        before.remove("jxc_ysyfk");
        QCOMPARE(difference(before, after), QString());
        QCOMPARE(getCurrentLjje("100002", "ghs"), currentSupplier);
        QCOMPARE(getCurrentLjje("100002", "kh"), currentCustomer);
        QVERIFY2(checkInvariants().isEmpty(), qPrintable(checkInvariants().join('\n')));

        // Recalculating the carried goods and the partners from D changes nothing.
        const QMap<QString, QStringList> settled = snapshotBooks();
        for (const QString &pair : dump("select distinct g_sn||'|'||ck_sn from jxc_goodslist where gl_kdrq>?", {D})) {
            const QString key = pair.section('=', 1);
            recalcGoodslistFrom(key.section('|', 0, 0), key.section('|', 1), D);
        }
        recalcYsyfkLjje("100002", "ghs", D);
        recalcYsyfkLjje("100002", "kh", D);
        QCOMPARE(difference(settled, snapshotBooks()), QString());

        // Documents, registrations and log lines on or before D are gone.
        QCOMPARE(value("select count(*) from jxc_jhd where j_jhrq<=?", {D}), QString("0"));
        QCOMPARE(value("select count(*) from jxc_jhsp where gl_djh like 'CJ23%'"), QString("0"));
        QCOMPARE(value("select count(*) from jxc_lsxsd where ls_xsrq<=?", {D}), QString("0"));
        QCOMPARE(value("select count(*) from jxc_kcdbd"), QString("0"));
        QCOMPARE(value("select count(*) from jxc_jhd"), QString("1"));
        QCOMPARE(value("select count(*) from jxc_bsd"), QString("1"));
        QCOMPARE(value("select group_concat(gl_djh) from jxc_ysyfk_dj"), QString("YS24010110001"));
        QCOMPARE(value("select group_concat(log_note) from jxc_log where log_time<'2024'"), QString("on D, with a time"));
    }

    void summariesCountAuditedDocuments()
    {
        settleBooks(D, "2024-07-01");
        const QStringList rows = dump("select nj_jsrq,nj_year,nj_xm,nj_ds,nj_sl,nj_je from jxc_nj order by id");
        QCOMPARE(rows.size(), 14);
        auto row = [&](const QString &item) {
            for (const QString &r : rows)
                if (r.contains("nj_xm=" + item + ";"))
                    return r;
            return QString();
        };
        // The draft purchase of 2023-04-01 is not counted.
        QCOMPARE(row("采购进货单"),
                 QString("nj_jsrq=2024-07-01;nj_year=2023-12-31;nj_xm=采购进货单;nj_ds=4;nj_sl=24;nj_je=166"));
        QCOMPARE(row("商品销售单"),
                 QString("nj_jsrq=2024-07-01;nj_year=2023-12-31;nj_xm=商品销售单;nj_ds=3;nj_sl=7;nj_je=76"));
        QCOMPARE(row("库存调拨单"),
                 QString("nj_jsrq=2024-07-01;nj_year=2023-12-31;nj_xm=库存调拨单;nj_ds=1;nj_sl=2;nj_je=0"));
        QCOMPARE(row("采购退货单"),
                 QString("nj_jsrq=2024-07-01;nj_year=2023-12-31;nj_xm=采购退货单;nj_ds=0;nj_sl=0;nj_je=0"));
        QCOMPARE(row("生产计划单"),
                 QString("nj_jsrq=2024-07-01;nj_year=2023-12-31;nj_xm=生产计划单;nj_ds=0;nj_sl=0;nj_je=0"));
    }

    void aSettledDateIsRefused_data()
    {
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("the same date") << D << false;
        QTest::newRow("an earlier date") << "2023-06-30" << false;
        QTest::newRow("a later date") << "2024-01-31" << true;
    }
    void aSettledDateIsRefused()
    {
        QFETCH(QString, second);
        QFETCH(bool, accepted);
        QCOMPARE(settleWithPrompts(D, settlementFolder()), SettlementResult::Done);
        m_prompter->clear();
        const QString njRows = value("select count(*) from jxc_nj");
        const SettlementResult r = settleWithPrompts(second, settlementFolder());
        if (accepted) {
            QCOMPARE(r, SettlementResult::Done);
            QCOMPARE(m_prompter->texts().last(), kSettleDoneText);
        } else {
            QCOMPARE(r, SettlementResult::AlreadySettled);
            QCOMPARE(m_prompter->texts(), QStringList{second + "日期已经结算过了，不能重复结算！"});
            QCOMPARE(value("select count(*) from jxc_nj"), njRows);
        }
    }

    void aFailurePartWayLeavesTheDatabaseAsItWas_data()
    {
        QTest::addColumn<QString>("stage");
        QTest::newRow("after the summaries") << "summaries";
        QTest::newRow("after the documents") << "documents";
        QTest::newRow("after the stock ledger") << "goodslist";
        QTest::newRow("after the partner ledger") << "ysyfk";
    }
    void aFailurePartWayLeavesTheDatabaseAsItWas()
    {
        QFETCH(QString, stage);
        const QStringList before = everything();
        setSettlementFailureForTest(stage);
        QVERIFY_THROWS_EXCEPTION(DbError, settleBooks(D, "2024-07-01"));
        QCOMPARE(Transaction::depth(db::conn()), 0);
        QCOMPARE(everything(), before);
    }

    // The settlement reports its statements; cancelled at the first or the
    // last of them it leaves the database as it was, and the window's
    // sequence says so; not cancelled it reports every step.
    void progressAndCancel()
    {
        const QStringList before = everything();
        ScriptedProgress progress;
        progress.cancelAt(1, kSettleProgressText);
        QVERIFY_THROWS_EXCEPTION(OperationCancelled, settleBooks(D, "2024-07-01"));
        QCOMPARE(Transaction::depth(db::conn()), 0);
        QCOMPARE(everything(), before);
        QCOMPARE(progress.records().size(), 1);
        const qint64 total = progress.records().last().total;
        QCOMPARE(progress.records().last().label, kSettleProgressText);
        QVERIFY(progress.records().last().ended);
        QVERIFY(total > 3);

        const QString program = m_set->path().section('/', 0, -3);
        progress.cancelAt(total, kSettleProgressText);
        QCOMPARE(settleWithPrompts(D, program), SettlementResult::Cancelled);
        QCOMPARE(m_prompter->texts().last(), kOperationCancelledText);
        QCOMPARE(Transaction::depth(db::conn()), 0);
        QCOMPARE(everything(), before);

        settleBooks(D, "2024-07-01");
        QCOMPARE(progress.records().last().lastDone, total);
        QVERIFY(everything() != before);
    }

    // A sale the settlement would delete whose scan-code payment is open
    // stops it, named with its order, as it stops the sale's cancel; an
    // open payment of a later sale, or a settled one, does not.
    void anOpenScanPaymentOfASettledSaleRefusesTheSettlement_data()
    {
        QTest::addColumn<QString>("saleDate");
        QTest::addColumn<int>("state");
        QTest::addColumn<bool>("refused");
        QTest::newRow("open, on D") << D << 0 << true;
        QTest::newRow("open, before D") << "2023-06-01" << 0 << true;
        QTest::newRow("open, after D") << "2024-03-01" << 0 << false;
        QTest::newRow("paid, on D") << D << 1 << false;
    }
    void anOpenScanPaymentOfASettledSaleRefusesTheSettlement()
    {
        QFETCH(QString, saleDate);
        QFETCH(int, state);
        QFETCH(bool, refused);
        const QString sale = value("select gl_djh from jxc_lsxsd where ls_xsrq=? order by id limit 1", {saleDate});
        QVERIFY(!sale.isEmpty());
        db::execSql("insert into jxc_wxfkdd (out_trade_no,gl_djh,total_fee,dd_state) values (?,?,500,?)",
                    {sale + "9", sale, state});
        const QStringList before = everything();
        if (!refused) {
            QCOMPARE(settleWithPrompts(D, settlementFolder()), SettlementResult::Done);
            return;
        }
        try {
            settleBooks(D, "2024-07-01");
            QFAIL("settled over an open payment");
        } catch (const AppError &e) {
            QVERIFY2(e.text().contains(sale) && e.text().contains(sale + "9"), qPrintable(e.text()));
        }
        QCOMPARE(Transaction::depth(db::conn()), 0);
        QCOMPARE(everything(), before);
        QCOMPARE(settleWithPrompts(D, settlementFolder()), SettlementResult::OpenPayment);
        QCOMPARE(m_prompter->texts().size(), 1);
        QVERIFY(m_prompter->lastText().contains("不能结算"));
        QCOMPARE(everything(), before);
    }

    void aFailedBackupStopsTheSettlement()
    {
        const QString program = m_set->path().section('/', 0, -3);
        const QStringList before = everything();
        // The backup cannot be written: its folder lies under a plain file.
        QFile blocker(program + "/blocker");
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QCOMPARE(settleWithPrompts(D, blocker.fileName() + "/sub"), SettlementResult::BackupFailed);
        QCOMPARE(m_prompter->texts().size(), 2);
        QCOMPARE(m_prompter->texts().first(), settlementQuestion(D));
        QVERIFY(m_prompter->texts().last().startsWith("数据库备份失败"));
        QCOMPARE(everything(), before);

        // "No" to the question: no backup, no change.
        m_prompter->clear();
        m_prompter->answer(PromptAnswer::No);
        QCOMPARE(settleWithPrompts(D, program), SettlementResult::Declined);
        QVERIFY(QDir(program).entryList({"*.DAT"}, QDir::Files).isEmpty());
        QCOMPARE(everything(), before);

        // With a backup: it is written first, under the settlement's name.
        m_prompter->clear();
        QCOMPARE(settleWithPrompts(D, program), SettlementResult::Done);
        const QStringList backups = QDir(program).entryList({"测试帐套(数据结算)*.DAT"}, QDir::Files);
        QCOMPARE(backups.size(), 1);
        QCOMPARE(m_prompter->texts().at(1), kSettleBackupDoneText + QDir::toNativeSeparators(program + "/" + backups.first()));
        QCOMPARE(m_prompter->texts().last(), kSettleDoneText);
    }
};

JXC_TEST_CLASS(TestSettlement)
#include "tst_settlement.moc"
