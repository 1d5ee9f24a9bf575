// The ledger's kept totals follow every write of the ledger on both engines,
// whatever the statement: rows of many keys in one insert, keys that differ
// only in case, rows moved to another key by an update, deletes that empty
// a key, updates of the running values only; a figure that is not a whole
// number of millionths is counted so no reader takes the totals for it.
#include "fixture.h"
#include "testregistry.h"

#include "ledgerkit.h"
#include "ledgertotalskit.h"

#include "core/books/ledgertotals.h"
#include "core/db/db.h"
#include "core/db/engine.h"
#include "core/db/transaction.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

using namespace jxc;

namespace {

const QString kRows = QStringLiteral(
    "insert into jxc_goodslist (gl_flag,gl_kdrq,g_sn,ck_sn,gl_sl,gl_zje,gl_zcb,gl_kc,gl_kczje) values "
    "('cj','2024-03-01','G1','100001',1.5,15.25,0,1.5,15.25),"
    "('CJ','2024-03-02','g1','100001',2,20.5,0,3.5,35.75),"
    "('xs','2024-03-03','G1','100001',-1,-30,-10.125,2.5,25.625),"
    "('xs','2024-03-04','G1','100001',0.25,7.5,2.5,2.75,28.125),"
    "('pd','2024-03-05','G2',null,null,null,null,0,0),"
    "('db','2024-03-06','G2','100002',-3.000001,-9.000003,0,0,0)");

// The passes over a whole table of the server's set in the open
// transaction so far (sequential scans, the triggers' own counted).
qint64 scansOf(QSqlDatabase database, const QString &table)
{
    return db::getSqlValue(database, QStringLiteral("select coalesce((select seq_scan from pg_stat_xact_user_tables "
                                                    "where relname=?),0)"),
                           {table})
        .toLongLong();
}

const QString kOneRow = QStringLiteral(
    "insert into jxc_goodslist (gl_flag,gl_kdrq,g_sn,ck_sn,gl_sl,gl_zje,gl_zcb) values ('cj','2024-03-01',?,'100001',1,1,0)");

} // namespace

class TestLedgerTotals : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void totalsFollowEveryWrite_data()
    {
        QTest::addColumn<QStringList>("writes");
        QTest::addColumn<QString>("g1Purchases");  // hz_n|hz_sl|hz_zje of G1, 100001, cj, + ('' when none)
        QTest::addColumn<int>("totalRows");
        QTest::newRow("many keys in one insert, case apart") << QStringList{kRows} << "2|3500000|35750000" << 5;
        QTest::newRow("the rows again by insert from select")
            << QStringList{kRows, "insert into jxc_goodslist (gl_flag,gl_kdrq,g_sn,ck_sn,gl_sl,gl_zje,gl_zcb) "
                                  "select gl_flag,gl_kdrq,g_sn,ck_sn,gl_sl,gl_zje,gl_zcb from jxc_goodslist"}
            << "4|7000000|71500000" << 5;
        QTest::newRow("some deleted") << QStringList{kRows, "delete from jxc_goodslist where gl_kdrq>='2024-03-02'"}
                                      << "1|1500000|15250000" << 1;
        QTest::newRow("every row deleted") << QStringList{kRows, "delete from jxc_goodslist"} << QString() << 0;
        QTest::newRow("quantity's sign turned, warehouse and goods changed")
            << QStringList{kRows, "update jxc_goodslist set gl_sl=-gl_sl where gl_kdrq='2024-03-02'",
                           "update jxc_goodslist set ck_sn='100002',g_sn='G3' where gl_kdrq='2024-03-04'"}
            << "1|1500000|15250000" << 6;
        QTest::newRow("kind and figures changed")
            << QStringList{kRows, "update jxc_goodslist set gl_flag='XT',gl_zje=gl_zje*2,gl_zcb=1 where gl_flag='xs'"}
            << "2|3500000|35750000" << 5;
        QTest::newRow("running values only")
            << QStringList{kRows, "update jxc_goodslist set gl_kc=gl_kc+1,gl_kczje=0,gl_sqsl=1,gl_pjjj=2"}
            << "2|3500000|35750000" << 5;
        QTest::newRow("a value written over with itself")
            << QStringList{kRows, "update jxc_goodslist set gl_sl=gl_sl,g_sn=g_sn"} << "2|3500000|35750000" << 5;
    }
    void totalsFollowEveryWrite()
    {
        QFETCH(QStringList, writes);
        QFETCH(QString, g1Purchases);
        QFETCH(int, totalRows);
        ledgerkit::LedgerSet set;
        db::execSql(QStringLiteral("delete from jxc_goodslist"));
        for (const QString &sql : writes)
            db::execSql(sql);
        QCOMPARE(jxctest::keptTotalsBehind(db::conn()), QString());
        QCOMPARE(db::getSqlValue(QStringLiteral("select count(*) from jxc_glhz")).toInt(), totalRows);
        QCOMPARE(db::getSqlValue(QStringLiteral("select hz_n||'|'||hz_sl||'|'||hz_zje from jxc_glhz where g_sn='G1' "
                                                "and ck_sn='100001' and gl_flag='cj' and hz_sign=1")),
                 g1Purchases);
        QVERIFY(ledgerTotalsUsable(db::conn()));
    }

    // The last row of each goods × warehouse (by date, then id) is kept
    // with its balance whatever the write: a cancel of the last row (its
    // pair's row before it found again), rows deleted together, a row
    // back-dated or moved later, a row moved to another goods or
    // warehouse, a code spelled in another case, balances set in place;
    // rows without a date or warehouse are never a pair's last row.
    void lastRowsFollowEveryWrite_data()
    {
        QTest::addColumn<QStringList>("writes");
        QTest::addColumn<QString>("g1Last");  // g_sn|gl_kdrq|gl_kc of G1 in 100001 ('' when none)
        QTest::newRow("as written") << QStringList{kRows} << "G1|2024-03-04|2.75";
        QTest::newRow("the last row cancelled")
            << QStringList{kRows, "delete from jxc_goodslist where gl_kdrq='2024-03-04'"} << "G1|2024-03-03|2.5";
        QTest::newRow("the last rows deleted together")
            << QStringList{kRows, "delete from jxc_goodslist where g_sn='G1' and gl_kdrq>='2024-03-02'"}
            << "G1|2024-03-01|1.5";
        QTest::newRow("every row of the pair deleted")
            << QStringList{kRows, "delete from jxc_goodslist where g_sn='g1'"} << QString();
        QTest::newRow("a back-dated row")
            << QStringList{kRows, "insert into jxc_goodslist (gl_flag,gl_kdrq,g_sn,ck_sn,gl_sl,gl_kc,gl_kczje) values "
                                  "('cj','2024-02-01','G1','100001',1,9,9)"}
            << "G1|2024-03-04|2.75";
        QTest::newRow("a row of the same date, written later")
            << QStringList{kRows, "insert into jxc_goodslist (gl_flag,gl_kdrq,g_sn,ck_sn,gl_sl,gl_kc,gl_kczje) values "
                                  "('cj','2024-03-04','g1','100001',1,3.75,30),('cj',null,'G1','100001',1,7,7),"
                                  "('cj','2024-12-01','G1',null,1,8,8)"}
            << "g1|2024-03-04|3.75";
        QTest::newRow("the last row back-dated")
            << QStringList{kRows, "update jxc_goodslist set gl_kdrq='2024-02-01' where gl_kdrq='2024-03-04'"}
            << "G1|2024-03-03|2.5";
        QTest::newRow("an earlier row dated later")
            << QStringList{kRows, "update jxc_goodslist set gl_kdrq='2024-04-01' where gl_kdrq='2024-03-01'"}
            << "G1|2024-04-01|1.5";
        QTest::newRow("the last row's date taken away")
            << QStringList{kRows, "update jxc_goodslist set gl_kdrq=null where gl_kdrq='2024-03-04'"} << "G1|2024-03-03|2.5";
        QTest::newRow("the last row moved to another goods and warehouse")
            << QStringList{kRows, "update jxc_goodslist set g_sn='G3',ck_sn='100002' where gl_kdrq='2024-03-04'"}
            << "G1|2024-03-03|2.5";
        QTest::newRow("a row moved in from another goods")
            << QStringList{kRows, "update jxc_goodslist set g_sn='G1',ck_sn='100001',gl_kc=4 where gl_kdrq='2024-03-06'"}
            << "G1|2024-03-06|4";
        QTest::newRow("the last row's code spelled in capitals")
            << QStringList{kRows, "update jxc_goodslist set g_sn='g1' where gl_kdrq='2024-03-04'"} << "g1|2024-03-04|2.75";
        QTest::newRow("balances set in place")
            << QStringList{kRows, "update jxc_goodslist set gl_kc=gl_kc+1,gl_kczje=gl_kczje*2"} << "G1|2024-03-04|3.75";
        QTest::newRow("the full recalculation") << QStringList{kRows, "recalculate"} << "G1|2024-03-04|4.25";
        QTest::newRow("the ledger emptied") << QStringList{kRows, "delete from jxc_goodslist"} << QString();
    }
    void lastRowsFollowEveryWrite()
    {
        QFETCH(QStringList, writes);
        QFETCH(QString, g1Last);
        ledgerkit::LedgerSet set;
        db::execSql(QStringLiteral("delete from jxc_goodslist"));
        for (const QString &sql : writes) {
            if (sql == QLatin1String("recalculate"))
                recalcAllGoodslist();
            else
                db::execSql(sql);
        }
        QCOMPARE(jxctest::keptLastRowsBehind(db::conn()), QString());
        QVERIFY(ledgerTotalsAgree(db::conn()));
        QCOMPARE(db::getSqlValue(QStringLiteral("select g_sn||'|'||gl_kdrq||'|'||%1 from jxc_gllast where g_sn='G1' and "
                                                "ck_sn='100001'")
                                     .arg(db::shownTextSql(db::conn(), QStringLiteral("gl_kc")))),
                 g1Last);
        // The kept row is its ledger row, whose balance it copies.
        QCOMPARE(db::getSqlValue(QStringLiteral("select count(*) from jxc_gllast k join jxc_goodslist x on "
                                                "x.id=k.gl_id where x.gl_kc=k.gl_kc and x.g_sn=k.g_sn")),
                 db::getSqlValue(QStringLiteral("select count(*) from jxc_gllast")));
    }

    // A figure that is not a whole number of millionths below 10^9 makes
    // the totals unusable for as long as its row is there.
    void oddFiguresAreCounted_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::newRow("quantity below a millionth") << "gl_sl" << "0.0000001";
        QTest::newRow("amount of 10^9") << "gl_zje" << "1000000000";
        QTest::newRow("cost of seven places") << "gl_zcb" << "1.2345678";
        // Whole millionths and a half exactly: rounded away from zero, as
        // the engine's round() rounds them, not to the even neighbour.
        QTest::newRow("quantity of two and a half millionths") << "gl_sl" << "0.0000025";
        QTest::newRow("amount of minus two and a half millionths") << "gl_zje" << "-0.0000025";
        QTest::newRow("cost of two and half a millionth") << "gl_zcb" << "2.0000005";
    }
    void oddFiguresAreCounted()
    {
        QFETCH(QString, column);
        QFETCH(QString, value);
        ledgerkit::LedgerSet set;
        db::execSql(QStringLiteral("delete from jxc_goodslist"));
        db::execSql(kRows);
        QVERIFY(ledgerTotalsUsable(db::conn()));
        db::execSql(QStringLiteral("update jxc_goodslist set %1=%2 where gl_kdrq='2024-03-03'").arg(column, value));
        QCOMPARE(jxctest::keptTotalsBehind(db::conn()), QString());
        QVERIFY(!ledgerTotalsUsable(db::conn()));
        db::execSql(QStringLiteral("delete from jxc_goodslist where gl_kdrq='2024-03-03'"));
        QVERIFY(ledgerTotalsUsable(db::conn()));
    }

    // Totals written around the program are built again from the rows: the
    // same totals as the writes of the rows kept, whatever was wrong.
    void rebuildGivesTheTotalsTheWritesKept_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("a total changed") << "update jxc_glhz set hz_zje=hz_zje+1,hz_odd=1 where g_sn='G1'";
        QTest::newRow("a total row gone") << "delete from jxc_glhz where gl_flag='xs'";
        QTest::newRow("every total row gone") << "delete from jxc_glhz";
        QTest::newRow("a row of no sign")
            << "insert into jxc_glhz (id,g_sn,ck_sn,gl_flag,hz_sign,hz_n,hz_sl,hz_zje,hz_azje,hz_azcb,hz_odd) values "
               "(9001,'G1','100001','cj',null,1,1,1,1,1,0)";
        QTest::newRow("a key of no ledger row")
            << "insert into jxc_glhz (id,g_sn,ck_sn,gl_flag,hz_sign,hz_n,hz_sl,hz_zje,hz_azje,hz_azcb,hz_odd) values "
               "(9002,'G9','100001','cj',1,1,1000000,1000000,1000000,0,0)";
        QTest::newRow("a kind in capitals") << "update jxc_glhz set gl_flag='XS' where gl_flag='xs' and hz_sign=-1";
    }
    void rebuildGivesTheTotalsTheWritesKept()
    {
        QFETCH(QString, damage);
        ledgerkit::LedgerSet set;
        db::execSql(QStringLiteral("delete from jxc_goodslist"));
        db::execSql(kRows);
        const QStringList kept = jxctest::keptTotals(db::conn());
        db::execSql(damage);
        QVERIFY(jxctest::keptTotals(db::conn()) != kept);
        {
            Transaction t;
            rebuildLedgerTotals(db::conn());
            t.commit();
        }
        QCOMPARE(jxctest::keptTotals(db::conn()), kept);
        QVERIFY(ledgerTotalsUsable(db::conn()));
    }

    // A write taken back leaves the totals and their tally as they were.
    void aRollbackTakesTheTallyBack()
    {
        ledgerkit::LedgerSet set;
        db::execSql(QStringLiteral("delete from jxc_goodslist"));
        db::execSql(kRows);
        const QStringList tally = jxctest::keptTally(db::conn());
        QCOMPARE(tally, QStringList{QStringLiteral("6|0")});
        {
            Transaction t;
            db::execSql(kRows);
            db::execSql(QStringLiteral("update jxc_goodslist set gl_zje=0.0000001 where gl_flag='pd'"));
            db::execSql(QStringLiteral("delete from jxc_goodslist where gl_flag='db'"));
            QCOMPARE(jxctest::keptTally(db::conn()), QStringList{QStringLiteral("10|1")});
            t.rollback();
        }
        QCOMPARE(jxctest::keptTally(db::conn()), tally);
        QCOMPARE(jxctest::keptTotalsBehind(db::conn()), QString());
    }

    // Re-pricing rows in place, a statement each (the outbound cost sync),
    // moves sums of totals that stay counted and exact: their totals follow
    // and the tally is not written. On a server every version of its one
    // row written again in a transaction stays in the row's chain until the
    // commit, so writing it twice for each re-priced row made each further
    // write step over all the earlier ones. A row moved to another key, or
    // one gone, still moves the tally's count.
    void rePricingLeavesTheTallyUnwritten()
    {
        ledgerkit::LedgerSet set;
        if (db::engineOf(db::conn()) != db::Engine::Postgres)
            QSKIP("a row's versions are the server's");
        db::execSql(QStringLiteral("delete from jxc_goodslist"));
        db::execSql(kRows);
        const auto version = [] { return db::getSqlValue(QStringLiteral("select xmin::text from jxc_glhzn")); };
        const QString before = version();
        {
            Transaction t;
            for (const char *date : {"2024-03-03", "2024-03-04", "2024-03-03"})
                db::execSql(QStringLiteral("update jxc_goodslist set gl_zcb=gl_zcb+1,gl_lr=1 where gl_kdrq=?"),
                            {QString::fromLatin1(date)});
            t.commit();
        }
        QCOMPARE(version(), before);
        QCOMPARE(jxctest::keptTally(db::conn()), QStringList{QStringLiteral("6|0")});
        QCOMPARE(jxctest::keptTotalsBehind(db::conn()), QString());
        db::execSql(QStringLiteral("update jxc_goodslist set ck_sn='100002' where gl_kdrq='2024-03-04'"));
        QCOMPARE(jxctest::keptTotalsBehind(db::conn()), QString());
        db::execSql(QStringLiteral("delete from jxc_goodslist where gl_kdrq='2024-03-04'"));
        QVERIFY(version() != before);
        QCOMPARE(jxctest::keptTally(db::conn()), QStringList{QStringLiteral("5|0")});
        QCOMPARE(jxctest::keptTotalsBehind(db::conn()), QString());
    }

    // The check before a read asks the tally only: a tally that finds a
    // total inexact, or is not one row, sends the readers to the rows; a
    // total written around the program is counted by the tally as any
    // other write of the totals, and what no longer counts the ledger's
    // rows is the consistency check's to find. A rebuild sets all right.
    void writesAroundTheTotals_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::addColumn<bool>("usable");
        QTest::addColumn<bool>("agree");
        QTest::newRow("a total made inexact") << "update jxc_glhz set hz_odd=1 where g_sn='G2'" << false << true;
        QTest::newRow("a total of 2^53 millionths")
            << "update jxc_glhz set hz_zje=9007199254740992 where g_sn='G2'" << false << true;
        QTest::newRow("a total of no count") << "update jxc_glhz set hz_n=null where g_sn='G2'" << false << false;
        QTest::newRow("a total counting a row too many")
            << "update jxc_glhz set hz_n=hz_n+1 where gl_flag='cj'" << true << false;
        QTest::newRow("a total row gone") << "delete from jxc_glhz where gl_flag='db'" << true << false;
        QTest::newRow("every total row gone") << "delete from jxc_glhz" << false << false;
        QTest::newRow("the tally's count changed") << "update jxc_glhzn set hz_n=hz_n-1" << true << false;
        QTest::newRow("the tally's inexact rows changed") << "update jxc_glhzn set hz_odd=1" << false << false;
        QTest::newRow("the tally's inexact rows made negative") << "update jxc_glhzn set hz_odd=-1" << false << false;
        QTest::newRow("the tally gone") << "delete from jxc_glhzn" << false << false;
        QTest::newRow("a second tally row") << "insert into jxc_glhzn (id,hz_n,hz_odd) values (2,0,0)" << false << false;
        // The kept last rows: the check before a read does not look at them
        // (a full check does).
        QTest::newRow("a last row gone") << "delete from jxc_gllast where g_sn='G1'" << true << false;
        QTest::newRow("a last row's balance changed") << "update jxc_gllast set gl_kc=gl_kc+1 where g_sn='G1'" << true
                                                       << false;
        QTest::newRow("a last row pointing to an earlier row")
            << "update jxc_gllast set gl_id=(select min(id) from jxc_goodslist where g_sn='G1'),gl_kdrq='2024-03-01',"
               "gl_kc=1.5,gl_kczje=15.25 where g_sn='G1'"
            << true << false;
        // A later row of the same day (written through the program), then
        // the kept row set back to the day's earlier row with its figures.
        QTest::newRow("a last row pointing to an earlier row of its day")
            << "insert into jxc_goodslist (gl_flag,gl_kdrq,g_sn,ck_sn,gl_sl,gl_zje,gl_zcb,gl_kc,gl_kczje) values "
               "('xs','2024-03-04','G1','100001',0,0,0,2.75,28.125);"
               "update jxc_gllast set gl_id=(select min(id) from jxc_goodslist where gl_kdrq='2024-03-04') where g_sn='G1'"
            << true << false;
        QTest::newRow("a last row of no ledger row")
            << "insert into jxc_gllast (id,g_sn,ck_sn,gl_id,gl_kdrq,gl_kc,gl_kczje) values (9003,'G9','100001',"
               "(select max(id) from jxc_goodslist),'2024-03-06',0,0)"
            << true << false;
    }
    void writesAroundTheTotals()
    {
        QFETCH(QString, damage);
        QFETCH(bool, usable);
        QFETCH(bool, agree);
        ledgerkit::LedgerSet set;
        db::execSql(QStringLiteral("delete from jxc_goodslist"));
        db::execSql(kRows);
        QVERIFY(ledgerTotalsUsable(db::conn()));
        QVERIFY(ledgerTotalsAgree(db::conn()));
        for (const QString &statement : damage.split(QLatin1Char(';')))
            db::execSql(statement);
        QCOMPARE(ledgerTotalsUsable(db::conn()), usable);
        QCOMPARE(ledgerTotalsAgree(db::conn()), agree);
        {
            Transaction t;
            rebuildLedgerTotals(db::conn());
            t.commit();
        }
        QVERIFY(ledgerTotalsUsable(db::conn()));
        QVERIFY(ledgerTotalsAgree(db::conn()));
        QCOMPARE(jxctest::keptTotalsBehind(db::conn()), QString());
    }

    // A transaction of many ledger statements leaves a server's tally
    // table many pages long behind its one row for good (the row's
    // versions of that transaction; with the live one last, VACUUM cannot
    // cut the table short). A later write of the ledger and the check
    // before a read find the row by its key, not by reading those pages.
    void theTallyRowIsFoundByItsKey()
    {
        if (!jxctest::onServer())
            QSKIP("a row's versions are the server's");
        jxctest::FreshSet set(QStringLiteral("tally_pages"), jxctest::SetRole::Owner);
        QSqlDatabase d = set.db();
        {
            Transaction t(d);
            for (int i = 0; i < 4000; ++i)
                db::execSql(d, kOneRow, {QStringLiteral("G%1").arg(i)});
            t.commit();
        }
        // VACUUM alone, outside any transaction (not through the program's
        // statements).
        QSqlQuery vacuum(d);
        QVERIFY2(vacuum.exec(QStringLiteral("vacuum analyze jxc_glhzn")), qPrintable(vacuum.lastError().text()));
        QVERIFY(db::getSqlValue(d, QStringLiteral("select relpages from pg_class where relname='jxc_glhzn'")).toInt() > 10);
        {
            Transaction t(d);
            const qint64 before = scansOf(d, QStringLiteral("jxc_glhzn"));
            db::execSql(d, kOneRow, {QStringLiteral("H1")});
            QVERIFY(ledgerTotalsUsable(d));
            db::execSql(d, QStringLiteral("delete from jxc_goodslist where g_sn=?"), {QStringLiteral("G7")});
            QCOMPARE(scansOf(d, QStringLiteral("jxc_glhzn")), before);
            t.commit();
        }
        QCOMPARE(jxctest::keptTally(d), QStringList{QStringLiteral("4000|0")});
        QCOMPARE(jxctest::keptTotalsBehind(d), QString());
    }

    // A delete that empties total rows takes them away without a pass over
    // the totals, however few pages they fill: the planner expects no
    // total to count no row, and a scan with the emptied keys compared
    // one by one cost a cancel milliseconds.
    void emptiedTotalsGoWithoutAPassOverTheTotals()
    {
        if (!jxctest::onServer())
            QSKIP("the plans are the server's");
        jxctest::FreshSet set(QStringLiteral("emptied_totals"), jxctest::SetRole::Owner);
        QSqlDatabase d = set.db();
        db::execSql(d, QStringLiteral("insert into jxc_goodslist (gl_flag,gl_kdrq,g_sn,ck_sn,gl_sl,gl_zje,gl_zcb) "
                                      "select 'cj','2024-03-01','G'||i,'100001',1,1,0 from generate_series(1,7000) i"));
        db::execSql(d, QStringLiteral("analyze jxc_glhz"));
        {
            Transaction t(d);
            const qint64 before = scansOf(d, QStringLiteral("jxc_glhz"));
            db::execSql(d, QStringLiteral("delete from jxc_goodslist where g_sn in (select 'G'||i from "
                                          "generate_series(1,100) i)"));
            db::execSql(d, QStringLiteral("delete from jxc_goodslist where g_sn=?"), {QStringLiteral("G200")});
            QCOMPARE(scansOf(d, QStringLiteral("jxc_glhz")), before);
            t.commit();
        }
        QCOMPARE(db::getSqlValue(d, QStringLiteral("select count(*) from jxc_glhz")).toInt(), 6899);
        QCOMPARE(jxctest::keptTotalsBehind(d), QString());
    }

    // The full recalculation rewrites the running values of every row and
    // none of the figures the totals sum: the totals still stand for the
    // rows, as they were.
    void theFullRecalculationLeavesThemFollowing()
    {
        ledgerkit::LedgerSet set;
        db::execSql(QStringLiteral("delete from jxc_goodslist"));
        db::execSql(kRows);
        db::execSql(QStringLiteral("update jxc_goodslist set gl_kc=gl_kc+5,gl_kczje=gl_kczje-1"));
        const QStringList before = jxctest::keptTotals(db::conn());
        recalcAllGoodslist();
        QCOMPARE(jxctest::keptTotals(db::conn()), before);
        QCOMPARE(jxctest::keptTotalsBehind(db::conn()), QString());
    }
};

JXC_TEST_CLASS(TestLedgerTotals)
#include "tst_ledgertotals.moc"
