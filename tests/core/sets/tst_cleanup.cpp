// Data clean-up: each choice re-creates exactly its tables with their seed
// rows and leaves every other table alone; goods and partners that stay lose
// their stock and balances; a failure part-way leaves the database as it
// was; the window's sequence stops when its backup fails.
#include "testregistry.h"

#include "fixture.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/db/db.h"
#include "core/db/progress.h"
#include "core/sets/backup.h"
#include "core/sets/cleanup.h"
#include "core/sets/schema.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTest>

using namespace jxc;

namespace {

// No seed row may use this id: a table counts as emptied only when no row with this id is left in
// it.
constexpr int kMarkerId = 900000;

// A row of our own in every table of the account set.
void markEveryTable()
{
    // Only the id is given, so the helper works for a table only while its other columns accept
    // being left out. The name goes in with arg() because a bound placeholder cannot stand for a
    // table name.
    for (const QString &table : schema::allTableNames())
        db::execSql(QString("insert into %1 (id) values (?)").arg(table), {kMarkerId});
}

// Gives the tables that lost their marker, whether they were dropped and re-created or just
// emptied. It means something only after markEveryTable(); without it every table would be listed.
QSet<QString> tablesWithoutMarker()
{
    QSet<QString> emptied;
    for (const QString &table : schema::allTableNames())
        if (db::getSqlValue(QString("select count(*) from %1 where id=?").arg(table), {kMarkerId}) == "0")
            emptied.insert(table);
    return emptied;
}

// Every row of every table, as text.
QStringList dumpAll()
{
    QStringList out;
    for (const QString &table : schema::allTableNames()) {
        // The fixed order makes two dumps of the same content compare equal, whatever order the
        // engine would return rows in.
        QSqlQuery q = db::run(QString("select * from %1 order by id").arg(table));
        while (q.next()) {
            QStringList values;
            for (int i = 0; i < q.record().count(); ++i)
                values << db::fieldText(q, i);
            out << table + ":" + values.join('|');
        }
    }
    return out;
}

void addBusiness()
{
    db::execSql("insert into jxc_goods (g_sn,g_name,g_kc,ghs_sn,g_pjjj) values ('G1','商品',15,'100005',3.5)");
    db::execSql("insert into jxc_ghsxx (ghs_sn,ghs_name,ghs_lwje) values ('100002','供货商',120)");
    db::execSql("insert into jxc_khxx (kh_sn,kh_name,kh_lwje) values ('100002','客户',-30)");
    db::execSql("insert into jxc_ysyfk (k_type,k_ghskh,k_rq,k_yfje,k_ljje) values ('ghs','100002','2024-01-01',120,120)");
    db::execSql("insert into jxc_nj (nj_jsrq,nj_year,nj_xm,nj_ds) values ('2024-01-02','2023-12-31','采购进货单',3)");
}

} // namespace

// Qt Test gives some slot names a meaning: init() and cleanup() run around each test function and
// each of its data rows, and a slot ending in _data supplies the rows. The slot cleanup() is
// therefore the tear-down, not the clean-up being tested, which is runCleanup().
class TestCleanup : public QObject {
    Q_OBJECT
    std::unique_ptr<jxctest::TempAccountSet> m_set;
    std::unique_ptr<ScriptedPrompter> m_prompter;

private Q_SLOTS:
    // Each data row starts with a fresh account set, so markers and deletions from one row cannot
    // reach the next. The context is reset first, because the names set further down would
    // otherwise be lost again.
    void init()
    {
        ctx().reset();
        m_set = std::make_unique<jxctest::TempAccountSet>();
        m_prompter = std::make_unique<ScriptedPrompter>();
        ctx().gAdminName = "admin";
        ctx().gZtName = "测试帐套";
        setCleanupFailureForTest(QString());
    }
    void cleanup()
    {
        // The forced failure is kept outside this object. Qt Test runs this slot after a failed
        // check as well, so a test that stops early does not leave the failure armed for the next
        // one.
        setCleanupFailureForTest(QString());
        m_prompter.reset();
        m_set.reset();
        ctx().reset();
    }

    void choicesRecreateExactlyTheirTables_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<QStringList>("recreated");
        const QStringList business = businessDataTables();
        QTest::newRow("保留基本信息") << int(CleanupChoice::KeepBasicInfo) << business;
        // The choices build on each other: this one empties what the first one does and the
        // partner tables as well.
        QTest::newRow("保留商品和操作员") << int(CleanupChoice::KeepGoodsAndOperators)
                                          << business + partnerDataTables();
        // Every table: jxc_lsxssptemp is not rebuilt but emptied.
        const QStringList all = schema::allTableNames();
        QTest::newRow("删除所有数据") << int(CleanupChoice::DeleteAll) << all;
    }
    void choicesRecreateExactlyTheirTables()
    {
        QFETCH(int, choice);
        QFETCH(QStringList, recreated);
        // The expected tables come from the program's own lists, so a table dropped from a list by
        // mistake would also vanish from the expectation. The fixed number catches that, and has
        // to be changed along with the list.
        QCOMPARE(businessDataTables().size(), 50);
        // Counted before the markers go in, since the marker row would raise the count by one.
        const QString seededWarehouses = db::getSqlValue("select count(*) from jxc_ckxx");
        markEveryTable();
        runCleanup(CleanupChoice(choice));
        // Comparing sets checks both directions: a table that should have been emptied but was
        // not, and one that was emptied but should have been kept.
        QCOMPARE(tablesWithoutMarker(), QSet<QString>(recreated.begin(), recreated.end()));
        // Re-created tables hold their seed rows again.
        QCOMPARE(db::getSqlValue("select count(*) from jxc_ckxx"), seededWarehouses);
        QCOMPARE(db::getSqlValue("select count(*) from jxc_admin where a_name='admin'"), QString("1"));
    }

    void keptGoodsAndPartnersLoseStockAndBalances()
    {
        addBusiness();
        runCleanup(CleanupChoice::KeepBasicInfo);
        QCOMPARE(db::getSqlValue("select g_kc from jxc_goods where g_sn='G1'"), QString("0"));
        QCOMPARE(db::getSqlValue("select ghs_sn from jxc_goods where g_sn='G1'"), QString("100001"));
        QCOMPARE(db::getSqlValue("select g_pjjj from jxc_goods where g_sn='G1'"), QString("3.5"));
        // The partner ledger is empty, so no balance is left standing.
        QCOMPARE(db::getSqlValue("select count(*) from jxc_ysyfk"), QString("0"));
        QCOMPARE(db::getSqlValue("select ghs_lwje from jxc_ghsxx where ghs_sn='100002'"), QString("0"));
        QCOMPARE(db::getSqlValue("select kh_lwje from jxc_khxx where kh_sn='100002'"), QString("0"));
        QCOMPARE(db::getSqlValue("select count(*) from jxc_nj"), QString("1"));
    }

    void aFailurePartWayLeavesTheDatabaseAsItWas_data()
    {
        // Names the table at which the forced failure strikes. The rows place it part-way, at the
        // end, and in the partner tables that only the wider choices reach.
        QTest::addColumn<int>("choice");
        QTest::addColumn<QString>("failAfter");
        QTest::newRow("保留基本信息, after the ledger") << int(CleanupChoice::KeepBasicInfo) << "jxc_ysyfk";
        QTest::newRow("保留基本信息, at the last table") << int(CleanupChoice::KeepBasicInfo) << "jxc_scjgdpltmp";
        QTest::newRow("保留商品和操作员, among the partners") << int(CleanupChoice::KeepGoodsAndOperators)
                                                              << "jxc_zone";
    }
    void aFailurePartWayLeavesTheDatabaseAsItWas()
    {
        QFETCH(int, choice);
        QFETCH(QString, failAfter);
        addBusiness();
        markEveryTable();
        // Taken after marking, so every table holds at least one row and a table emptied without
        // being rolled back would show up in the comparison.
        const QStringList before = dumpAll();
        setCleanupFailureForTest(failAfter);
        QVERIFY_THROWS_EXCEPTION(DbError, runCleanup(CleanupChoice(choice)));
        // A transaction left open would let this connection see its own uncommitted state in the
        // dump that follows, and would swallow later work.
        QCOMPARE(Transaction::depth(db::conn()), 0);
        QCOMPARE(dumpAll(), before);
        // And it goes through when nothing fails.
        setCleanupFailureForTest(QString());
        runCleanup(CleanupChoice(choice));
        // Shows that the clean-up does change the dump, so the equality checked after the failure
        // was not met by a run that did nothing.
        QVERIFY(dumpAll() != before);
    }

    // Each clean-up reports the tables it re-creates; cancelled at its first
    // or last step it leaves every table as it was, and the window's
    // sequence says so.
    void progressAndCancel_data()
    {
        QTest::addColumn<int>("choice");
        QTest::addColumn<qint64>("tables");
        QTest::newRow("保留基本信息") << int(CleanupChoice::KeepBasicInfo) << qint64(businessDataTables().size());
        QTest::newRow("保留商品和操作员") << int(CleanupChoice::KeepGoodsAndOperators)
                                          << qint64(businessDataTables().size() + partnerDataTables().size());
        // This choice reports a total of 2 steps, not a number of tables, so its last step to
        // cancel at is 2.
        QTest::newRow("删除所有数据") << int(CleanupChoice::DeleteAll) << qint64(2);
    }
    void progressAndCancel()
    {
        QFETCH(int, choice);
        QFETCH(qint64, tables);
        addBusiness();
        markEveryTable();
        const QStringList before = dumpAll();
        ScriptedProgress progress;
        // Cancels at the first and at the last step, for example 1 and 50 for the 50 business
        // tables. std::max keeps the step at 1 or above should a list ever be empty.
        for (const qint64 at : {qint64(1), std::max<qint64>(tables, 1)}) {
            progress.cancelAt(at, kCleanupProgressText);
            QVERIFY_THROWS_EXCEPTION(OperationCancelled, runCleanup(CleanupChoice(choice)));
            QCOMPARE(Transaction::depth(db::conn()), 0);
            QCOMPARE(dumpAll(), before);
            QCOMPARE(progress.records().last().label, kCleanupProgressText);
            QCOMPARE(progress.records().last().total, tables);
            // The progress must be closed even when the clean-up is left by an exception.
            QVERIFY(progress.records().last().ended);
        }

        m_prompter->clear();
        // Declines only the backup. The confirming question has no scripted answer and is passed,
        // so the run gets as far as the cancelled step.
        m_prompter->answer(PromptAnswer::No);
        progress.cancelAt(1, kCleanupProgressText);
        QCOMPARE(cleanupWithPrompts(CleanupChoice(choice), m_set->folder()), CleanupResult::Cancelled);
        QCOMPARE(m_prompter->lastText(), kOperationCancelledText);
        QCOMPARE(dumpAll(), before);

        // The cancel is not armed again: the one set above was used up by its run, so this run
        // reaches its last step.
        runCleanup(CleanupChoice(choice));
        QCOMPARE(progress.records().last().lastDone, std::max<qint64>(tables, 1));
        QVERIFY(dumpAll() != before);
    }

    // Every clean-up deletes the sales and their scan-code payments: a sale
    // whose payment's outcome is unknown stops it, named with its order, as
    // it stops the sale's cancel; a settled payment does not.
    void anOpenScanPaymentRefusesEveryCleanup_data()
    {
        QTest::addColumn<int>("choice");
        QTest::newRow("保留基本信息") << int(CleanupChoice::KeepBasicInfo);
        QTest::newRow("保留商品和操作员") << int(CleanupChoice::KeepGoodsAndOperators);
        QTest::newRow("删除所有数据") << int(CleanupChoice::DeleteAll);
    }
    void anOpenScanPaymentRefusesEveryCleanup()
    {
        QFETCH(int, choice);
        addBusiness();
        db::execSql("insert into jxc_lsxsd (gl_djh,ls_xsrq,ls_status) values ('XS2024010100001','2024-01-01',1)");
        // The first payment, in state 1, does not block; the second, in state 0, does. Moving only
        // the second to state 2 further down is enough to let the clean-up through.
        db::execSql("insert into jxc_wxfkdd (out_trade_no,gl_djh,total_fee,dd_state) values "
                    "('XS2024010100001','XS2024010100001',1000,1),('XS2024010100009','XS2024010100001',500,0)");
        const QStringList before = dumpAll();
        try {
            runCleanup(CleanupChoice(choice));
            QFAIL("cleaned up over an open payment");
        } catch (const AppError &e) {
            // The message has to name both the sale's order and the blocking payment, whose
            // numbers differ in the last digit.
            QVERIFY2(e.text().contains("XS2024010100001") && e.text().contains("XS2024010100009"), qPrintable(e.text()));
        }
        QCOMPARE(Transaction::depth(db::conn()), 0);
        QCOMPARE(dumpAll(), before);

        m_prompter->clear();
        QCOMPARE(cleanupWithPrompts(CleanupChoice(choice), m_set->folder()), CleanupResult::OpenPayment);
        // A single text means the refusal comes before the backup and confirming questions, so no
        // backup is made for a clean-up that cannot run.
        QCOMPARE(m_prompter->texts().size(), 1);
        QVERIFY(m_prompter->lastText().contains("不能清理数据"));
        QCOMPARE(dumpAll(), before);

        // Settled by its query, the payment no longer stops it, and goes
        // with the sale.
        db::execSql("update jxc_wxfkdd set dd_state=2 where dd_state=0");
        runCleanup(CleanupChoice(choice));
        QCOMPARE(db::getSqlValue("select count(*) from jxc_wxfkdd"), QString("0"));
        QCOMPARE(db::getSqlValue("select count(*) from jxc_lsxsd"), QString("0"));
    }

    void windowSequence()
    {
        addBusiness();
        const QStringList before = dumpAll();

        // A backup that cannot be written stops the clean-up.
        QFile blocker(m_set->folder() + "/blocker");
        // A plain file stands where the backup path needs a folder, so no folder can exist below
        // it and the backup fails whatever rights the user has.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        m_prompter->answer(PromptAnswer::Yes);
        QCOMPARE(cleanupWithPrompts(CleanupChoice::KeepBasicInfo, blocker.fileName() + "/sub"),
                 CleanupResult::BackupFailed);
        QVERIFY(m_prompter->lastText().startsWith("数据库备份失败"));
        QCOMPARE(dumpAll(), before);

        // No backup, then "no": nothing happens.
        m_prompter->clear();
        m_prompter->answer(PromptAnswer::No);
        m_prompter->answer(PromptAnswer::No);
        QCOMPARE(cleanupWithPrompts(CleanupChoice::KeepBasicInfo, m_set->folder()), CleanupResult::Declined);
        // Declining the backup does not skip the confirming question; both are asked, in this
        // order.
        QCOMPARE(m_prompter->texts(), (QStringList{kCleanupBackupQuestion, kCleanupConfirmQuestion}));
        QCOMPARE(dumpAll(), before);

        // Backup and clean-up.
        m_prompter->clear();
        // Nothing is scripted here, and unanswered questions are passed, so both the backup and
        // the clean-up run.
        QCOMPARE(cleanupWithPrompts(CleanupChoice::KeepBasicInfo, m_set->folder()), CleanupResult::Done);
        const QStringList backups = QDir(m_set->folder()).entryList({"测试帐套*.DAT"}, QDir::Files);
        // Also shows that the failed and the declined attempts above left no backup in this
        // folder.
        QCOMPARE(backups.size(), 1);
        const QStringList texts = m_prompter->texts();
        // The questions and notices alternate: backup question, backup notice with the path,
        // confirming question, closing notice. Hence the notices are at 1 and 3.
        QCOMPARE(texts.size(), 4);
        QCOMPARE(texts.at(1), kCleanupBackupDoneText + QDir::toNativeSeparators(m_set->folder() + "/" + backups.first()));
        QCOMPARE(texts.at(3), kCleanupDoneText);
        QCOMPARE(db::getSqlValue("select count(*) from jxc_ysyfk"), QString("0"));
    }
};

JXC_TEST_CLASS(TestCleanup)
#include "tst_cleanup.moc"
