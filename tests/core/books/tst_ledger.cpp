// The stock ledger's running state and moving-average cost: the walk over
// every movement kind, where a recalculation starts and what it leaves out,
// kc_cbj after a recalculation, the goods average and the cost lookups.
#include "testregistry.h"

#include "ledgerkit.h"

#include "core/base/context.h"
#include "core/base/formats.h"
#include "core/books/ledger.h"
#include "core/books/ledgerbook.h"
#include "core/db/engine.h"

#include <QDate>
#include <QSqlQuery>
#include <QTest>
#include <algorithm>
#include <vector>

using namespace jxc;
using namespace ledgerkit;

namespace {

// "flag date q z p [cbj]"
LedgerRowInput parseRow(const QString &text, const QString &goods = QStringLiteral("G1"),
                        const QString &warehouse = QStringLiteral("100001"))
{
    const QStringList f = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    LedgerRowInput r;
    r.flag = f.at(0);
    r.djh = QStringLiteral("T") + f.at(1);
    r.kdrq = f.at(1);
    r.sl = f.at(2).toDouble();
    r.zje = f.at(3).toDouble();
    r.dj = f.at(4).toDouble();
    if (f.size() > 5)
        r.cbj = f.at(5).toDouble();
    r.gSn = goods;
    r.ckSn = warehouse;
    r.aName = QStringLiteral("admin");
    return r;
}

QList<qint64> insertRows(const QStringList &rows, const QString &goods = QStringLiteral("G1"),
                         const QString &warehouse = QStringLiteral("100001"))
{
    QList<qint64> ids;
    Transaction t;
    LedgerBook book;
    for (const QString &r : rows)
        ids << book.insertRow(parseRow(r, goods, warehouse));
    book.finish();
    t.commit();
    return ids;
}

// "sqsl sqje kc pjjj kczje" of a row, as number texts.
QString running(qint64 id)
{
    const QStringList v = dump(QStringLiteral("select gl_sqsl,gl_sqje,gl_kc,gl_pjjj,gl_kczje from jxc_goodslist where id=?"),
                               {id});
    QStringList out;
    for (const QString &cell : v.value(0).split(QLatin1Char(';')))
        out << cell.section(QLatin1Char('='), 1);
    return out.join(QLatin1Char(' '));
}

// The ledger's sequential and index scans on a server so far in the
// session's transaction (the counts the session has not yet handed on:
// within a transaction none are, so a difference is the transaction's).
std::pair<qint64, qint64> ledgerScans()
{
    QSqlQuery q = db::run(QStringLiteral("select seq_scan,idx_scan from pg_stat_xact_user_tables "
                                         "where relname='jxc_goodslist'"));
    return q.next() ? std::pair(q.value(0).toLongLong(), q.value(1).toLongLong()) : std::pair(qint64(0), qint64(0));
}

void addStockRow(const QString &goods, const QString &warehouse, double qty, double cost)
{
    db::execSql(QStringLiteral("insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj,kc_xssl) values (?,?,?,?,0)"),
                {goods, warehouse, qty, cost});
}

} // namespace

class TestLedgerWalk : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void walk_data()
    {
        QTest::addColumn<QString>("params");       // "column=value,..." set before the walk
        QTest::addColumn<double>("goodsAverage");  // g_pjjj, which no walk starts from
        QTest::addColumn<QStringList>("rows");     // "flag date q z p [cbj]"
        QTest::addColumn<QStringList>("expected"); // "sqsl sqje kc pjjj kczje" per row
        QTest::addColumn<QString>("kcCbj");

        QTest::newRow("purchase, sale, purchase, return that empties the stock")
            << "" << 0.0
            << QStringList{"cj 2024-03-01 10 50 5", "xs 2024-03-02 4 80 20", "cj 2024-03-03 6 42 7",
                           "ct 2024-03-04 -12 -70 6.5"}
            << QStringList{"0 0 10 5 50", "10 50 6 5 30", "6 30 12 6 72", "12 72 0 6.5 0"} << "6.5";
        // A goods and warehouse without earlier rows starts from nothing at
        // the cost its first row was booked at: a sale's cost price (not its
        // selling price), whatever the goods' average (4 here) is.
        QTest::newRow("stock below zero keeps the average positive")
            << "" << 4.0 << QStringList{"xs 2024-03-01 2 30 15 3", "cj 2024-03-02 5 30 6"}
            << QStringList{"0 0 -2 3 -6", "-2 -6 3 8 24"} << "8";
        QTest::newRow("sale booked at no cost starts at 0")
            << "" << 4.0 << QStringList{"xs 2024-03-01 2 30 15 0", "cj 2024-03-02 5 30 6"}
            << QStringList{"0 0 -2 0 0", "-2 0 3 10 30"} << "10";
        QTest::newRow("customer return first starts at its cost price")
            << "" << 4.0 << QStringList{"xt 2024-03-01 -1 -400 400 300", "qc 2024-03-02 10 3000 300"}
            << QStringList{"0 0 1 300 300", "1 300 11 300 3300"} << "300";
        QTest::newRow("material issue first starts at its price")
            << "" << 0.0 << QStringList{"pl 2024-03-01 -6 -48 8", "cj 2024-03-02 10 80 8"}
            << QStringList{"0 0 -6 8 -48", "-6 -48 4 8 32"} << "8";
        QTest::newRow("empty count line on empty stock keeps its price")
            << "" << 4.0 << QStringList{"pd 2024-03-01 0 0 9"} << QStringList{"0 0 0 9 0"} << "9";
        QTest::newRow("count that empties the stock takes its price")
            << "" << 0.0 << QStringList{"cj 2024-03-01 5 20 4", "pd 2024-03-02 -5 -45 9"}
            << QStringList{"0 0 5 4 20", "5 20 0 9 0"} << "9";
        QTest::newRow("opening row back to zero keeps the average")
            << "" << 0.0 << QStringList{"cj 2024-03-01 5 20 4", "qc 2024-03-02 -5 -45 9"}
            << QStringList{"0 0 5 4 20", "5 20 0 4 0"} << "4";
        QTest::newRow("transfer in revalues, transfer out does not")
            << "" << 0.0 << QStringList{"cj 2024-03-01 10 50 5", "db 2024-03-02 4 32 8", "db 2024-03-03 -2 -16 8"}
            << QStringList{"0 0 10 5 50", "10 50 14 5.86 82.04", "14 82.04 12 5.86 70.32"} << "5.86";
        QTest::newRow("loss, overflow, material issue and scrap keep the average")
            << "" << 0.0
            << QStringList{"cj 2024-03-01 10 50 5", "bs 2024-03-02 -3 -30 10", "by 2024-03-03 2 40 20",
                           "pl 2024-03-04 -1 -9 9", "bf 2024-03-05 -1 -9 9"}
            << QStringList{"0 0 10 5 50", "10 50 7 5 35", "7 35 9 5 45", "9 45 8 5 40", "8 40 7 5 35"} << "5";
        QTest::newRow("requisition and the three returns move stock the other way")
            << "" << 0.0
            << QStringList{"cj 2024-03-01 10 50 5", "ly 2024-03-02 3 15 5", "lt 2024-03-03 -1 -5 5",
                           "xt 2024-03-04 -2 -30 15"}
            << QStringList{"0 0 10 5 50", "10 50 7 5 35", "7 35 8 5 40", "8 40 10 5 50"} << "5";
        QTest::newRow("production receipt, rework return and processing revalue")
            << "" << 0.0
            << QStringList{"cj 2024-03-01 10 50 5", "sc 2024-03-02 10 70 7", "st 2024-03-03 -5 -40 8",
                           "jg 2024-03-04 5 45 9"}
            << QStringList{"0 0 10 5 50", "10 50 20 6 120", "20 120 15 5.33 79.95", "15 79.95 20 6.25 125"} << "6.25";
        QTest::newRow("a kind the ledger does not know moves nothing")
            << "" << 0.0 << QStringList{"cj 2024-03-01 10 50 5", "zz 2024-03-02 3 99 9"}
            << QStringList{"0 0 10 5 50", "10 50 10 5 50"} << "5";
        QTest::newRow("values rounded to the totals' decimals first")
            << "cs_zjews=1,cs_jews=0" << 0.0 << QStringList{"cj 2024-03-01 3 10 3.333"}
            << QStringList{"0 0 3 3.33 10"} << "3.33";
        QTest::newRow("quantities rounded to the quantity decimals")
            << "cs_cbjs=0" << 0.0 << QStringList{"cj 2024-03-01 2.4 24 10", "xs 2024-03-02 0.4 8 20"}
            << QStringList{"0 0 2 12 24", "2 24 2 12 24"} << "12";
        QTest::newRow("fixed cost price: kc_cbj is left alone")
            << "cs_cs009=1" << 0.0 << QStringList{"cj 2024-03-01 10 50 5"} << QStringList{"0 0 10 5 50"} << "1.23";
    }
    void walk()
    {
        QFETCH(QString, params);
        QFETCH(double, goodsAverage);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, expected);
        QFETCH(QString, kcCbj);

        LedgerSet set;
        for (const QString &p : params.split(QLatin1Char(','), Qt::SkipEmptyParts))
            setParameter(p.section(QLatin1Char('='), 0, 0), p.section(QLatin1Char('='), 1));
        db::execSql(QStringLiteral("update jxc_goods set g_pjjj=? where g_sn='G1'"), {goodsAverage});
        addStockRow(QStringLiteral("G1"), QStringLiteral("100001"), 0, 1.23);
        const QList<qint64> ids = insertRows(rows);

        recalcGoodslistCost(QString::number(ids.first()), QStringLiteral("0"));

        for (int i = 0; i < ids.size(); ++i)
            QCOMPARE(running(ids.at(i)), expected.at(i));
        QCOMPARE(value(QStringLiteral("select kc_cbj from jxc_kcsp where g_sn='G1'")), kcCbj);
    }

    // Rows of the start date with smaller ids are walked again; rows of
    // earlier dates are the start and are never rewritten.
    void recalculationRestartsAtTheBeginningOfTheDay()
    {
        LedgerSet set;
        const QList<qint64> ids =
            insertRows({"cj 2024-03-04 10 50 5", "cj 2024-03-05 10 70 7", "xs 2024-03-05 5 90 18"});
        recalcGoodslistCost(ids.at(0), RecalcMode::IncludeRow);
        db::execSql(QStringLiteral("update jxc_goodslist set gl_sqsl=999 where id=?"), {ids.at(0)});
        db::execSql(QStringLiteral("update jxc_goodslist set gl_kc=0,gl_pjjj=0,gl_kczje=0 where id=?"), {ids.at(1)});

        recalcGoodslistCost(ids.at(2), RecalcMode::IncludeRow);

        QCOMPARE(running(ids.at(0)), QString("999 0 10 5 50"));
        QCOMPARE(running(ids.at(1)), QString("10 50 20 6 120"));
        QCOMPARE(running(ids.at(2)), QString("20 120 15 6 90"));
    }

    // The full recalculation walks every row of every goods and warehouse
    // from its first one: running values and stock costs written wrong (or
    // not at all) are all put right, none is left as it was.
    void fullRecalculationRewritesEveryRow()
    {
        LedgerSet set;
        addStockRow(QStringLiteral("G1"), QStringLiteral("100001"), 0, 0);
        addStockRow(QStringLiteral("G1"), QStringLiteral("100002"), 0, 0);
        const QList<qint64> main = insertRows({"cj 2024-03-04 10 50 5", "xs 2024-03-05 4 72 18"});
        const QList<qint64> other =
            insertRows({"cj 2024-03-01 2 14 7", "cj 2024-03-02 2 18 9"}, QStringLiteral("G1"), QStringLiteral("100002"));
        db::execSql(QStringLiteral("update jxc_goodslist set gl_sqsl=0,gl_sqje=0,gl_kc=0,gl_pjjj=0,gl_kczje=0"));
        db::execSql(QStringLiteral("update jxc_kcsp set kc_cbj=1"));

        recalcAllGoodslist();

        QCOMPARE(running(main.at(0)), QString("0 0 10 5 50"));
        QCOMPARE(running(main.at(1)), QString("10 50 6 5 30"));
        QCOMPARE(running(other.at(0)), QString("0 0 2 7 14"));
        QCOMPARE(running(other.at(1)), QString("2 14 4 8 32"));
        QCOMPARE(value(QStringLiteral("select kc_cbj from jxc_kcsp where g_sn='G1' and ck_sn='100001'")), QString("5"));
        QCOMPARE(value(QStringLiteral("select kc_cbj from jxc_kcsp where g_sn='G1' and ck_sn='100002'")), QString("8"));
    }

    // The full recalculation puts back what the rows were written with,
    // whether its changed rows are few or more than one statement binds (a
    // server then stages them by COPY and updates from the staged rows): the
    // ledger and stock rows after it are those the walked inserts wrote.
    void fullRecalculationRestoresTheWalkedRows_data()
    {
        QTest::addColumn<int>("rows");
        QTest::newRow("a few rows") << 12;
        QTest::newRow("more rows than one statement binds") << 6200;
    }
    void fullRecalculationRestoresTheWalkedRows()
    {
        QFETCH(int, rows);
        LedgerSet set;
        std::vector<LedgerRowInput> input;
        for (int i = 0; i < rows; ++i) {
            const QString goods = QStringLiteral("G%1").arg(i % 7);
            const QString warehouse = i % 3 == 0 ? QStringLiteral("100002") : QStringLiteral("100001");
            const QString date = QDate(2024, 1, 1).addDays(i / 40).toString(Qt::ISODate);
            const bool sale = i % 4 == 3;
            const double q = 1 + i % 5;
            const double p = sale ? 9.5 : 4 + (i % 11) * 0.37;
            input.push_back(parseRow(QStringLiteral("%1 %2 %3 %4 %5 %6")
                                         .arg(sale ? QStringLiteral("xs") : QStringLiteral("cj"), date)
                                         .arg(q)
                                         .arg(q * p)
                                         .arg(p)
                                         .arg(sale ? 5.0 : p),
                                     goods, warehouse));
        }
        {
            Transaction t;
            LedgerBook book;
            book.insertRowsWalked(input);
            book.finish();
            t.commit();
        }
        const QMap<QString, QStringList> walked = snapshotBooks();
        db::execSql(QStringLiteral("update jxc_goodslist set gl_sqsl=0,gl_sqje=0,gl_kc=0,gl_pjjj=0,gl_kczje=0"));

        recalcAllGoodslist();

        QCOMPARE(difference(walked, snapshotBooks()), QString());
    }

    // On a server each page of the full recalculation is read along the
    // ledger's goods index, not by a scan of the table and a sort of every
    // row the page leaves: the server's own count of the ledger's scans in
    // a recalculation that changes nothing, over 3,000 rows the planner has
    // statistics of (with them it prices a scan and sort of so few rows
    // below the walk of the index).
    void fullRecalculationReadsAlongTheIndexOnServer()
    {
        if (!jxctest::onServer())
            QSKIP("counts the server's scans of the ledger");
        LedgerSet set;
        db::execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,gl_sl,gl_zje,gl_dj) "
                                   "select 'cj','PLANKEY',to_char(date '2020-01-01'+i/7,'YYYY-MM-DD'),'G'||(i%40),"
                                   "'100001',1,5,5 from generate_series(1,3000) i"));
        recalcAllGoodslist();  // the running values written once
        jxctest::asOwner(QStringLiteral("analyze jxc_goodslist"));
        // The counts the session has not yet handed on: within a transaction
        // none are, so the difference is the recalculation's.
        Transaction t;
        const auto before = ledgerScans();
        recalcAllGoodslist();
        const auto after = ledgerScans();
        QCOMPARE(after.first - before.first, 0LL);
        QVERIFY(after.second > before.second);
    }

    // On a server the walks an audit loads for its lines (each goods and
    // warehouse from its date, with the rows of its last earlier date) are
    // read by two seeks of the ledger's goods index a pair: its last earlier
    // date, then its rows from there. Never a scan of the ledger, nor a look
    // for the last earlier date once per ledger row of the pair, whatever
    // the planner guesses: here a ledger it has no statistics of yet (as
    // the day's first audits meet a ledger filled since autovacuum last
    // looked), its pages filled to half as a set's ledger is made.
    void auditWalksSeekEachPairOnServer()
    {
        if (!jxctest::onServer())
            QSKIP("counts the server's scans of the ledger");
        LedgerSet set;
        // 200 goods in two warehouses, 50 rows a pair over 50 days.
        db::execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,gl_sl,gl_zje,gl_dj) "
                                   "select 'cj','PLANKEY',to_char(date '2020-01-01'+i/400,'YYYY-MM-DD'),'G'||(i%200),"
                                   "case when i/200%2=0 then '100001' else '100002' end,1,5,5 "
                                   "from generate_series(0,19999) i"));
        constexpr int kPairs = 100;
        std::vector<LedgerRowInput> lines;
        for (int i = 0; i < kPairs; ++i)
            lines.push_back(parseRow(QStringLiteral("cj 2020-01-26 1 5 5"), QStringLiteral("G%1").arg(i * 2)));
        Transaction t;
        const auto before = ledgerScans();
        LedgerBook book;
        book.preloadRows(lines);
        const auto after = ledgerScans();
        QCOMPARE(after.first - before.first, 0LL);
        QVERIFY2(after.second - before.second <= 2 * kPairs, qPrintable(QString::number(after.second - before.second)));
    }

    // Leaving out the only row from its date walks nothing; kc_cbj goes back
    // to the average the goods had before (the last earlier row, else g_pjjj).
    void leavingOutTheOnlyRowRestoresTheEarlierAverage_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QString>("kcCbj");
        QTest::newRow("earlier row") << QStringList{"cj 2024-03-01 10 50 5", "cj 2024-03-05 10 70 7"} << "5";
        QTest::newRow("no earlier row: the goods average") << QStringList{"cj 2024-03-05 10 60 6"} << "3.5";
    }
    void leavingOutTheOnlyRowRestoresTheEarlierAverage()
    {
        QFETCH(QStringList, rows);
        QFETCH(QString, kcCbj);
        LedgerSet set;
        db::execSql(QStringLiteral("update jxc_goods set g_pjjj=3.5 where g_sn='G1'"));
        addStockRow(QStringLiteral("G1"), QStringLiteral("100001"), 0, 0);
        const QList<qint64> ids = insertRows(rows);
        recalcGoodslistCost(ids.first(), RecalcMode::IncludeRow);
        QCOMPARE(value(QStringLiteral("select kc_cbj from jxc_kcsp where g_sn='G1'")), QString("6"));

        recalcGoodslistCost(QString::number(ids.last()), QStringLiteral("1"));
        QCOMPARE(value(QStringLiteral("select kc_cbj from jxc_kcsp where g_sn='G1'")), kcCbj);
    }

    // A back-dated sale changes the average of the later purchase; kc_cbj
    // follows the last row's average, unless the cost price is fixed.
    void backDatedSaleMovesKcCbjToTheLastAverage_data()
    {
        QTest::addColumn<bool>("fixedCost");
        QTest::addColumn<QString>("kcCbj");
        QTest::newRow("moving average") << false << "6.2";
        QTest::newRow("fixed cost price") << true << "6";
    }
    void backDatedSaleMovesKcCbjToTheLastAverage()
    {
        QFETCH(bool, fixedCost);
        QFETCH(QString, kcCbj);
        LedgerSet set;
        addStockRow(QStringLiteral("G1"), QStringLiteral("100001"), 0, 0);
        const QList<qint64> ids = insertRows({"cj 2024-03-01 10 50 5", "xs 2024-03-03 4 80 20", "cj 2024-03-05 6 42 7"});
        recalcGoodslistCost(ids.first(), RecalcMode::IncludeRow);
        QCOMPARE(value(QStringLiteral("select kc_cbj from jxc_kcsp where g_sn='G1'")), QString("6"));
        setParameter(QStringLiteral("cs_cs009"), fixedCost ? 1 : 0);

        const qint64 sale = insertRows({"xs 2024-03-02 2 40 20"}).first();
        recalcGoodslistCost(sale, RecalcMode::IncludeRow);

        QCOMPARE(running(ids.at(2)), QString("4 20 10 6.2 62"));
        QCOMPARE(value(QStringLiteral("select kc_cbj from jxc_kcsp where g_sn='G1'")), kcCbj);
    }

    // Other goods and other warehouses are not touched by a walk, and a row
    // id that does not exist changes nothing.
    void walkStaysInItsGoodsAndWarehouse()
    {
        LedgerSet set;
        const qint64 other = insertRows({"cj 2024-03-01 10 50 5"}, QStringLiteral("G1"), QStringLiteral("100002")).first();
        const qint64 otherGoods = insertRows({"cj 2024-03-01 10 50 5"}, QStringLiteral("G2")).first();
        const qint64 mine = insertRows({"cj 2024-03-01 4 12 3"}).first();
        recalcGoodslistCost(mine, RecalcMode::IncludeRow);
        QCOMPARE(running(mine), QString("0 0 4 3 12"));
        QCOMPARE(running(other), QString("0 0 0 0 0"));
        QCOMPARE(running(otherGoods), QString("0 0 0 0 0"));
        recalcGoodslistCost(QStringLiteral("987654"), QStringLiteral("0"));
        recalcGoodslistCost(QStringLiteral("x"), QStringLiteral("0"));
        QCOMPARE(running(other), QString("0 0 0 0 0"));
    }

    // The goods average over warehouses: stock-weighted, or the row's price
    // when the stock nets to nothing.
    void goodsAverage_data()
    {
        QTest::addColumn<QList<double>>("stock");  // qty, cost per warehouse
        QTest::addColumn<int>("decimals");         // of prices and amounts
        QTest::addColumn<double>("average");
        QTest::newRow("weighted") << QList<double>{10, 5, 30, 7} << 2 << 6.5;
        QTest::newRow("nets to zero") << QList<double>{10, 5, -10, 7} << 2 << 9.9;
        QTest::newRow("no stock rows") << QList<double>{} << 2 << 9.9;
        QTest::newRow("float remainder counts as zero") << QList<double>{0.1 + 0.2, 5, -0.3, 7} << 2 << 9.9;
        QTest::newRow("rounded to the amount decimals") << QList<double>{1, 1, 2, 1.005} << 2 << 1.0;
        // SQLite's round() gives 0.14838200000000001 and 27.150365999999998
        // here, one unit in the last place off the six-decimal value.
        QTest::newRow("six decimals: the double nearest the value") << QList<double>{1, 0.148382} << 6 << 0.148382;
        QTest::newRow("six decimals, weighted") << QList<double>{1, 27.150366, 1, 27.150366} << 6 << 27.150366;
    }
    void goodsAverage()
    {
        QFETCH(QList<double>, stock);
        QFETCH(int, decimals);
        QFETCH(double, average);
        LedgerSet set;
        setParameter(QStringLiteral("cs_xsws"), decimals);
        setParameter(QStringLiteral("cs_cbjs"), 3);
        for (int i = 0; i + 1 < stock.size(); i += 2)
            addStockRow(QStringLiteral("G1"), QString::number(100001 + i / 2), stock.at(i), stock.at(i + 1));
        LedgerBook book;
        // Compared to the last bit: the value stored is the one compared.
        QCOMPARE(QString::number(book.goodsAverage(QStringLiteral("G1"), 9.9), 'g', 17),
                 QString::number(average, 'g', 17));
    }

    void cbjAtDate_data()
    {
        QTest::addColumn<bool>("fixedCost");
        QTest::addColumn<bool>("ledger");
        QTest::addColumn<QString>("stockCost");  // '' for no stock row
        QTest::addColumn<QString>("date");
        QTest::addColumn<double>("cost");
        QTest::newRow("last row on the date") << false << true << "1" << "2024-03-05" << 6.0;
        QTest::newRow("before the first row: the first row") << false << true << "1" << "2024-01-01" << 5.0;
        QTest::newRow("no ledger: the stock row") << false << false << "4.5" << "2024-03-05" << 4.5;
        QTest::newRow("no ledger, stock cost 0: 0") << false << false << "0" << "2024-03-05" << 0.0;
        QTest::newRow("no ledger, no stock row: the goods average") << false << false << "" << "2024-03-05" << 3.75;
        QTest::newRow("fixed cost: the stock row") << true << true << "4.5" << "2024-03-05" << 4.5;
    }
    void cbjAtDate()
    {
        QFETCH(bool, fixedCost);
        QFETCH(bool, ledger);
        QFETCH(QString, stockCost);
        QFETCH(QString, date);
        QFETCH(double, cost);
        LedgerSet set;
        setParameter(QStringLiteral("cs_cs009"), fixedCost ? 1 : 0);
        db::execSql(QStringLiteral("update jxc_goods set g_pjjj=3.75 where g_sn='G1'"));
        if (!stockCost.isEmpty())
            addStockRow(QStringLiteral("G1"), QStringLiteral("100001"), 0, stockCost.toDouble());
        if (ledger) {
            const QList<qint64> ids = insertRows({"cj 2024-03-01 10 50 5", "cj 2024-03-05 10 70 7"});
            Transaction t;
            LedgerBook book;
            book.recalcRow(ids.first(), RecalcMode::IncludeRow);
            book.finish();
            db::execSql(QStringLiteral("update jxc_kcsp set kc_cbj=? where g_sn='G1'"), {stockCost.toDouble()});
            t.commit();
        }
        QCOMPARE(getCbjAtDate(QStringLiteral("G1"), QStringLiteral("100001"), date), cost);
        if (!fixedCost)
            QCOMPARE(getGoodslistCbjAtDate(QStringLiteral("G1"), QStringLiteral("100001"), date), cost);
        QCOMPARE(getKcsl(QStringLiteral("100002"), QStringLiteral("G1")), QString("0"));
    }
};

// Ledger rows written with their running values are the rows written one at
// a time and walked afterwards: the same columns (descriptive copies, NULLs
// and lookups of missing master records included), in the order given.
class TestLedgerInsertRows : public QObject {
    Q_OBJECT

    static std::vector<LedgerRowInput> sampleRows(int count)
    {
        const QStringList goods{"G1", "G2", "G3", "G4", "GX"};  // GX has no goods row
        const QStringList warehouses{"100001", "100002", "999"};  // 999 has no warehouse row
        std::vector<LedgerRowInput> rows;
        for (int i = 0; i < count; ++i) {
            LedgerRowInput r;
            r.flag = i % 3 == 0 ? QStringLiteral("db") : QStringLiteral("bs");
            r.djh = QStringLiteral("DB2403010000%1").arg(i % 2);
            r.kdrq = QStringLiteral("2024-03-0%1").arg(1 + i % 9);
            r.gSn = goods.at(i % goods.size());
            r.ckSn = warehouses.at(i % warehouses.size());
            r.dj = 0.1 * i;
            r.sl = i % 2 ? -0.3 * i : 0.7 * i;
            r.zje = r.dj * r.sl;
            r.lr = i % 4 ? 0 : 1.5;
            if (i % 5 == 0)
                r.cbj = 2.25;
            if (i % 7 == 0)
                r.zcb = 9.125;
            if (i % 2)
                r.sysl = 3;
            r.aName = QStringLiteral("admin");
            r.partnerSn = i % 2 ? QStringLiteral("100002") : QString();
            r.partnerName = QStringLiteral("调拨入库");
            r.uSn = i % 4 == 1 ? QStringLiteral("NOBODY") : QStringLiteral("100001");
            r.note = i % 3 ? QStringLiteral("备注%1").arg(i) : QString();
            r.tPh = i % 6 ? QString() : QStringLiteral("P1");
            if (i % 3 == 1)
                r.id2 = 1000 + i;
            if (i % 4 == 2)
                r.provisionalAverage = 4.5;
            if (i % 3 == 2)
                r.dzl = 1;
            if (i % 8 == 3) {
                r.checker = QStringLiteral("审核员");
                r.chkrq = QStringLiteral("2024-03-09");
            }
            r.djh2 = i % 9 ? QString() : QStringLiteral("CJ1");
            rows.push_back(r);
        }
        return rows;
    }

    static QStringList ledgerWithoutIds()
    {
        QStringList cols;
        // Each value with its storage class on SQLite (an integer where a
        // double belongs reads back the same but is not the same value); a
        // server column holds one type whatever is written into it.
        const bool storageClasses = !db::isPostgres(db::conn());
        for (const db::ColumnInfo &column : db::tableColumns(db::conn(), QStringLiteral("jxc_goodslist"))) {
            if (column.name == QLatin1String("id"))
                continue;
            cols << column.name;
            if (storageClasses)
                cols << QStringLiteral("typeof(") + column.name + QLatin1Char(')');
        }
        return dump(QStringLiteral("select %1 from jxc_goodslist order by id").arg(cols.join(QLatin1Char(','))));
    }

    // Rows already in the ledger around the new rows' dates (the new rows
    // land between them), walked as stored.
    static void seed()
    {
        Transaction t;
        LedgerBook book;
        for (int i = 0; i < 12; ++i) {
            LedgerRowInput r;
            r.flag = i == 0 ? QStringLiteral("qc") : (i % 2 ? QStringLiteral("cj") : QStringLiteral("xs"));
            r.djh = QStringLiteral("SEED%1").arg(i);
            r.kdrq = QStringLiteral("2024-0%1-05").arg(2 + i % 2);  // before and inside the new rows' dates
            r.gSn = QStringList{"G1", "G2", "G3"}.at(i % 3);
            r.ckSn = i % 2 ? QStringLiteral("100002") : QStringLiteral("100001");  // some on a new row's date
            r.dj = 2 + i;
            r.sl = i % 2 ? 10 + i : -(1 + i);
            r.zje = r.dj * r.sl;
            r.aName = QStringLiteral("admin");
            const qint64 id = book.insertRow(r);
            book.recalcRow(id, RecalcMode::IncludeRow);
        }
        book.finish();
        t.commit();
    }

    // The ledger after `rows` are written one by one, then every goods and
    // warehouse walked from the earliest date of its new rows.
    static QStringList insertedThenWalked(const std::vector<LedgerRowInput> &rows)
    {
        Transaction t;
        LedgerBook book;
        QMap<QPair<QString, QString>, QString> from;
        for (const LedgerRowInput &r : rows) {
            const qint64 id = book.insertRow(r);
            if (r.dzl)
                book.write(QStringLiteral("update jxc_goodslist set gl_dzl=? where id=?"), {*r.dzl, id});
            if (r.gSn == kPseudoGoods)
                continue;
            QString &date = from[{r.gSn.toLower(), r.ckSn.toLower()}];
            if (date.isEmpty() || r.kdrq < date)
                date = r.kdrq;
        }
        for (const LedgerRowInput &r : rows)
            if (r.gSn != kPseudoGoods)
                book.recalc(r.gSn, r.ckSn, from.value({r.gSn.toLower(), r.ckSn.toLower()}));
        book.finish();
        t.commit();
        return ledgerWithoutIds();
    }

private slots:
    void sameAsInsertedThenWalked_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("seeded");
        QTest::newRow("one") << 1 << false;
        QTest::newRow("one among stored rows") << 1 << true;
        QTest::newRow("many") << 230 << false;
        QTest::newRow("many among stored rows") << 601 << true;
    }

    // Each row written once with its running values gives the ledger that
    // writing the rows and walking them afterwards gives: every column and
    // its type, the rows' order, the stored rows the walk rewrites, the rows
    // no walk takes (the pseudo goods) as given.
    void sameAsInsertedThenWalked()
    {
        QFETCH(int, count);
        QFETCH(bool, seeded);
        std::vector<LedgerRowInput> rows = sampleRows(count);
        if (count > 1)
            rows[1].gSn = kPseudoGoods;
        QStringList expected;
        {
            LedgerSet set;
            db::execSql(QStringLiteral("update jxc_goods set g_pjjj=3.5 where g_sn='G2'"));
            if (seeded)
                seed();
            expected = insertedThenWalked(rows);
        }
        LedgerSet set;
        db::execSql(QStringLiteral("update jxc_goods set g_pjjj=3.5 where g_sn='G2'"));
        if (seeded)
            seed();
        std::vector<qint64> ids;
        {
            Transaction t;
            LedgerBook book;
            ids = book.insertRowsWalked(rows);
            book.finish();
            t.commit();
        }
        QCOMPARE(ledgerWithoutIds(), expected);
        QCOMPARE(int(ids.size()), count);
        for (int i = 0; i < count; ++i)
            QCOMPARE(number(QStringLiteral("select gl_dj from jxc_goodslist where id=?"), {ids[size_t(i)]}),
                     storedNumber(rows[size_t(i)].dj));
        QVERIFY(std::is_sorted(ids.begin(), ids.end()));
    }

    // Rows that one insert statement writes from a select, their running
    // values taken from the walks, are the rows the plain insert of that
    // select writes and a walk from their dates then rewrites.
    void selectedSameAsInsertedThenWalked()
    {
        const QString columns = QStringLiteral(
            "gl_flag,gl_djh,gl_kdrq,g_sn,g_name,gl_sl,gl_dj,gl_zje,gl_kc,gl_pjjj,gl_kczje,gl_sqsl,gl_sqje,gl_note,ck_sn");
        // Commas and brackets inside an expression and a quoted text.
        const QString exprs = QStringLiteral("'cj',?1,b.d,b.g,d.g_name,b.sl,b.dj,round(b.sl*b.dj,2),0,d.g_pjjj,0,0,0,"
                                             "coalesce(b.note,'x,(y'),b.ck");
        const QString from = QStringLiteral("from t_lines b left join jxc_goods d on d.g_sn=b.g where b.id>?2");
        const QVariantList binds{QStringLiteral("DOC1"), 0};
        auto lines = [] {
            // Quantities without a type on SQLite, so that some stay
            // integers; a server column needs one.
            const bool server = db::isPostgres(db::conn());
            db::execSql(QStringLiteral("create temp table t_lines (%1,g text,ck text,d text,sl %2,dj %2,note text)")
                            .arg(server ? db::idColumnDefinition(db::Engine::Postgres)
                                        : QStringLiteral("id integer primary key"),
                                 server ? QStringLiteral("double precision") : QString()));
            const QStringList goods{"G1", "G2", "00000000", "G3", "GX", "G1", "g2"};
            for (int i = 0; i < 40; ++i)
                db::execSql(QStringLiteral("insert into t_lines (g,ck,d,sl,dj,note) values (?,?,?,?,?,?)"),
                            {goods.at(i % goods.size()), i % 3 ? QStringLiteral("100001") : QStringLiteral("100002"),
                             QStringLiteral("2024-03-0%1").arg(3 + i % 4), i % 5 ? QVariant(2.5 * i) : QVariant(i),
                             0.1 * i + 1, i % 6 ? QVariant(QStringLiteral("n%1").arg(i)) : QVariant()});
        };
        QStringList expected;
        {
            LedgerSet set;
            seed();
            lines();
            Transaction t;
            LedgerBook book;
            book.write(QStringLiteral("insert into jxc_goodslist (%1) select %2 %3 order by b.id").arg(columns, exprs, from),
                       binds);
            for (auto q = book.read(QStringLiteral("select g_sn,ck_sn,min(gl_kdrq) from jxc_goodslist where gl_djh='DOC1' "
                                                   "and g_sn<>'00000000' group by g_sn,ck_sn"));
                 q.next();)
                book.recalc(q.text(0), q.text(1), q.text(2));
            book.finish();
            t.commit();
            expected = ledgerWithoutIds();
        }
        LedgerSet set;
        seed();
        lines();
        std::vector<LedgerBook::SelectedRow> rows;
        {
            Transaction t;
            LedgerBook book;
            rows = book.insertSelectedWalked(columns, exprs, from, QStringLiteral("b.id"), binds,
                                             {QStringLiteral("gl_note")});
            book.finish();
            t.commit();
        }
        QCOMPARE(ledgerWithoutIds(), expected);
        QCOMPARE(int(rows.size()), 40);
        QCOMPARE(rows[2].gSn, QStringLiteral("00000000"));
        QCOMPARE(rows[7].also.value(0).toString(), QStringLiteral("n7"));
        QCOMPARE(rows[6].also.value(0).toString(), QStringLiteral("x,(y"));
    }
};

JXC_TEST_CLASS(TestLedgerWalk)
JXC_TEST_CLASS(TestLedgerInsertRows)
#include "tst_ledger.moc"
