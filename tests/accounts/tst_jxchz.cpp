// The purchase-sales-stock summary TF_Jxchz over a month of every kind posted
// by the real audits: opening + in - out = closing per goods, "统计本期", the
// transfer's two sides, counts, returns by price and by cost, the
// placeholder goods' payment differences, rights, two workstations of one
// operator at once, settlement, warehouse binding and the statements' plans.
#include "testregistry.h"

#include "accountskit.h"
#include "fixture.h"
#include "guikit.h"
#include "stepaction.h"
#include "stockbooks.h"

#include "accounts/goodsfilter.h"
#include "accounts/jxchz.h"
#include "core/base/context.h"
#include "core/books/ledgertotals.h"
#include "core/db/keptsums.h"
#include "core/db/db.h"
#include "core/db/engine.h"
#include "core/db/progress.h"
#include "core/sets/settlement.h"
#include "ui/codecombo.h"
#include "ui/datagrid.h"
#include "ui/dateedit.h"
#include "ui/keywordedit.h"

#include <algorithm>

#include <QCheckBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTest>

using namespace jxc;
using namespace jxc::accounts;
using namespace accountskit;
using namespace stockbooks;
using namespace ledgerkit;
using guikit::child;
using guikit::click;

namespace {

// Whether this connection has a temporary table of that name.
bool temporaryTableExists(const QString &name)
{
    const QString sql = db::isPostgres(db::conn())
                            ? QStringLiteral("select count(*) from pg_class where relname=? and relpersistence='t' "
                                             "and pg_table_is_visible(oid)")
                            : QStringLiteral("select count(*) from sqlite_temp_master where name=?");
    return db::getSqlValue(db::conn(), sql, {name}).toInt() > 0;
}

JxchzCriteria period(const QDate &from, const QDate &to, const QString &ck = QStringLiteral("-1"), bool periodOnly = false,
                     bool byCost = false)
{
    JxchzCriteria c;
    c.from = from;
    c.to = to;
    c.ckSn = ck;
    c.periodOnly = periodOnly;
    c.byCost = byCost;
    return c;
}

// "g_sn: opening/in/out/closing" quantities and amounts of a summary read on
// `database`, one line per goods.
QStringList figures(QSqlDatabase database, const SqlText &q)
{
    QStringList out;
    QSqlQuery r = db::run(database, q.sql, q.binds);
    while (r.next()) {
        QStringList cells;
        for (const char *f : {"gl_kc", "gl_kczje", "rksl", "rkzje", "cksl", "ckzje", "glkc", "glkczje"})
            cells << db::fieldText(r, QString::fromLatin1(f));
        out << db::fieldText(r, QStringLiteral("g_sn")) + QStringLiteral(": ") + cells.join(QLatin1Char('/'));
    }
    return out;
}

QStringList figures(const JxchzCriteria &c) { return figures(db::conn(), JxchzLogic().summarize(c)); }

// Goods whose opening + in - out differs from the closing quantity.
QStringList unbalanced(const JxchzCriteria &c)
{
    QStringList out;
    const SqlText q = JxchzLogic().summarize(c);
    QSqlQuery r = db::run(q.sql, q.binds);
    while (r.next()) {
        const double open = r.value(QStringLiteral("gl_kc")).toDouble();
        const double in = r.value(QStringLiteral("rksl")).toDouble();
        const double outQ = r.value(QStringLiteral("cksl")).toDouble();
        const double close = r.value(QStringLiteral("glkc")).toDouble();
        if (qAbs(open + in - outQ - close) > 1e-9)
            out << r.value(QStringLiteral("g_sn")).toString();
    }
    return out;
}

} // namespace

class TestJxchz : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every goods balances in quantity, over all warehouses and each one, for
    // periods that cut the month anywhere.
    void openingPlusInMinusOutIsClosing_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("warehouse");
        for (const char *ck : {"-1", "100001", "100002"}) {
            QTest::addRow("whole month %s", ck) << QDate(2024, 3, 1) << QDate(2024, 3, 31) << QString::fromLatin1(ck);
            QTest::addRow("middle %s", ck) << QDate(2024, 3, 5) << QDate(2024, 3, 10) << QString::fromLatin1(ck);
            QTest::addRow("one day %s", ck) << QDate(2024, 3, 7) << QDate(2024, 3, 7) << QString::fromLatin1(ck);
            QTest::addRow("after %s", ck) << QDate(2024, 4, 1) << QDate(2024, 4, 30) << QString::fromLatin1(ck);
        }
    }
    void openingPlusInMinusOutIsClosing()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, warehouse);
        AccountsSet set;
        postMarch();
        QCOMPARE(unbalanced(period(from, to, warehouse)), QStringList());
    }

    // The figures of 03-05..03-10 over all warehouses, "统计本期" off and on.
    void goldenPeriod()
    {
        AccountsSet set;
        postMarch();
        QCOMPARE(figures(period(QDate(2024, 3, 5), QDate(2024, 3, 10))),
                 (QStringList{// G1: return 1, overflow 2, transfer in 3 / transfer out 3, loss 1
                              "G1: 66/330/6/45/4/20/68/340",
                              // G2: the count's shortage lowers the in figures
                              "G2: 20/80/-3/-12/4/16/13/52",
                              "G3: 0/0/5/40/1/8/4/32",
                              // G4: no movement, listed with its balance
                              "G4: 10/20/0/0/0/0/10/20"}));
        QCOMPARE(figures(period(QDate(2024, 3, 5), QDate(2024, 3, 10), QStringLiteral("-1"), true)),
                 (QStringList{"G1: 66/330/6/45/4/20/68/340", "G2: 20/80/-3/-12/4/16/13/52", "G3: 0/0/5/40/1/8/4/32"}));
    }

    // A transfer counts in and out over all warehouses; its source warehouse
    // sees only the out side, its target only the in side; opening and
    // closing come from the chosen warehouse's rows.
    void transferSides()
    {
        AccountsSet set;
        postMarch();
        const QDate from(2024, 3, 7), to(2024, 3, 7);
        QCOMPARE(figures(period(from, to, QStringLiteral("-1"), true)), QStringList{"G1: 67/335/3/15/3/15/67/335"});
        QCOMPARE(figures(period(from, to, QStringLiteral("100001"), true)), QStringList{"G1: 67/335/0/0/3/15/64/320"});
        QCOMPARE(figures(period(from, to, QStringLiteral("100002"), true)), QStringList{"G1: 0/0/3/15/0/0/3/15"});
    }

    // Customer returns count as in at their sale amount, at their cost
    // amount by cost; sales as out likewise.
    void returnsAndSalesByCost()
    {
        AccountsSet set;
        postMarch();
        const QDate from(2024, 3, 4), to(2024, 3, 5);
        QCOMPARE(figures(period(from, to, QStringLiteral("100001"), true)), QStringList{"G1: 68/340/2/40/3/60/67/335"});
        QCOMPARE(figures(period(from, to, QStringLiteral("100001"), true, true)),
                 QStringList{"G1: 68/340/2/10/3/15/67/335"});
    }

    // The placeholder goods "优惠商品" carries the period's payment
    // differences: of purchases as in, of sales as out, under the root class.
    void placeholderCarriesPaymentDifferences()
    {
        AccountsSet set;
        postMarch();
        const SqlText q = JxchzLogic().summarize(period(QDate(2024, 3, 1), QDate(2024, 3, 31)));
        const QList<QVariantMap> rows = db::selectRows(q.sql + QString(), q.binds);
        QVariantMap pseudo;
        for (const QVariantMap &r : rows)
            if (r.value(QStringLiteral("g_sn")).toString() == QLatin1String("00000000"))
                pseudo = r;
        QCOMPARE(pseudo.value(QStringLiteral("g_name")).toString(), QStringLiteral("优惠商品"));
        QCOMPARE(pseudo.value(QStringLiteral("gc_name")).toString(), QStringLiteral("所有类别"));
        QCOMPARE(pseudo.value(QStringLiteral("rkzje")).toDouble(), -5.0);
        QCOMPARE(pseudo.value(QStringLiteral("ckzje")).toDouble(), -3.0);
        QCOMPARE(pseudo.value(QStringLiteral("rksl")).toDouble(), 0.0);
        QCOMPARE(pseudo.value(QStringLiteral("glkc")).toDouble(), 0.0);
        // Outside the payment differences' days it is not listed with "统计本期".
        QVERIFY(!figures(period(QDate(2024, 3, 5), QDate(2024, 3, 10), QStringLiteral("-1"), true))
                     .join(QLatin1Char(',')).contains(QStringLiteral("00000000")));
    }

    // Two workstations of one operator summing different periods at once:
    // each reads its own figures (work rows per connection).
    void twoConnectionsOfOneOperator()
    {
        AccountsSet set;
        postMarch();
        const JxchzCriteria a = period(QDate(2024, 3, 1), QDate(2024, 3, 5));
        const JxchzCriteria b = period(QDate(2024, 3, 6), QDate(2024, 3, 31), QStringLiteral("100001"));
        const QStringList aAlone = figures(a);
        const QStringList bAlone = figures(b);
        QVERIFY(aAlone != bAlone);
        QSqlDatabase second = set.openAnother(QStringLiteral("second workstation"));
        {
            const SqlText qa = JxchzLogic().summarize(a);
            const SqlText qb = JxchzLogic(second).summarize(b);
            QCOMPARE(figures(db::conn(), qa), aAlone);
            QCOMPARE(figures(second, qb), bAlone);
            // The shared work table of the stock query is untouched.
            QCOMPARE(value(QStringLiteral("select count(*) from jxc_jxchz")), QStringLiteral("0"));
        }
        second = QSqlDatabase();
        db::closeConnection(QStringLiteral("second workstation"));
    }

    // Another desk audits a receipt of the period while this desk's summary
    // is between two of its stages: the summary reads the books as they were
    // when it began (every stage the same state), and the next summary
    // counts the receipt.
    void stagesReadOneStateWhileAnotherDeskAudits()
    {
        AccountsSet set;
        postMarch();
        QSqlDatabase second = set.openAnother(QStringLiteral("summing desk"));
        const auto closeSecond = qScopeGuard([&second] {
            second = QSqlDatabase();
            db::closeConnection(QStringLiteral("summing desk"));
        });
        const JxchzCriteria c = period(QDate(2024, 3, 1), QDate(2024, 3, 31));
        const qsizetype stages = JxchzLogic(second).stageStatements(c).size();
        for (int at = 1; at < stages; ++at) {
            const QStringList before = figures(second, JxchzLogic(second).summarize(c));
            QStringList during;
            {
                jxctest::StepAction audit(at, [at] {
                    auditTrade(parseDoc(QStringLiteral("CJ 2024-03-20 partner=100001 : G1 %1x4").arg(10 + at)));
                });
                during = figures(second, JxchzLogic(second).summarize(c));
            }
            QVERIFY2(during == before, qPrintable(QStringLiteral("audit after stage %1: %2 against %3")
                                                      .arg(at)
                                                      .arg(during.join(QLatin1String(" | ")),
                                                           before.join(QLatin1String(" | ")))));
            const QStringList after = figures(second, JxchzLogic(second).summarize(c));
            QVERIFY2(after != before, qPrintable(QStringLiteral("the receipt after stage %1 is not counted").arg(at)));
        }
    }

    // Settlement at D: a period after D sums as before; a period holding D
    // has no opening and counts the carried stock as in.
    void settlement()
    {
        AccountsSet set;
        postMarch();
        const JxchzCriteria after = period(QDate(2024, 3, 9), QDate(2024, 3, 31));
        const JxchzCriteria holding = period(QDate(2024, 3, 1), QDate(2024, 3, 31));
        const QStringList before = figures(after);
        settleBooks(QStringLiteral("2024-03-08"), QStringLiteral("2024-04-01"));
        QCOMPARE(figures(after), before);
        QCOMPARE(unbalanced(holding), QStringList());
        const SqlText q = JxchzLogic().summarize(holding);
        for (const QVariantMap &r : db::selectRows(q.sql, q.binds)) {
            QCOMPARE(r.value(QStringLiteral("gl_kc")).toDouble(), 0.0);
            if (r.value(QStringLiteral("g_sn")).toString() == QLatin1String("G1")) {
                QCOMPARE(r.value(QStringLiteral("rksl")).toDouble(), 68.0);  // carried 65 + 3
                QCOMPARE(r.value(QStringLiteral("cksl")).toDouble(), 2.0);
                QCOMPARE(r.value(QStringLiteral("glkc")).toDouble(), 66.0);
            }
        }
    }

    // The window: activation defaults, "统计本期" and the by-cost box re-run
    // the summary, the class limits it, the footer counts; rights hide
    // columns and the print.
    void windowAndRights()
    {
        AccountsSet set;
        postMarch();
        guikit::ReportCapture capture;
        {
            TF_Jxchz w;
            w.show();
            QVERIFY(child<QCheckBox>(&w, "chkBq")->isChecked());
            QCOMPARE(child<QPushButton>(&w, "btnSearch1")->text(), QStringLiteral("汇总(F2)"));
            w.filter()->tdate1->setDate(QDate(2024, 3, 5));
            w.filter()->tdate2->setDate(QDate(2024, 3, 10));
            w.btnSearch1Click();
            DataGrid *g = w.grid();
            QCOMPARE(g->rowCount(), 3);
            QCOMPARE(g->footerText(QStringLiteral("g_sn")), QStringLiteral("记录数：3"));
            child<QCheckBox>(&w, "chkBq")->click();
            QCOMPARE(g->rowCount(), 4);
            w.filter()->tkey->setText(QStringLiteral("商品4"));
            w.btnSearch1Click();
            QCOMPARE(rows(g, {QStringLiteral("g_sn")}), QStringList{QStringLiteral("g_sn=G4")});
            click(&w, "btn_Prin");
            QCOMPARE(capture.runs.size(), 1);
            QCOMPARE(capture.runs.first().templateName(), QStringLiteral("jxchzb.fr3"));
            QCOMPARE(capture.runs.first().report.variable(QStringLiteral("date2")), QStringLiteral("2024-03-10"));
            const QString printed = pdfText(capture.runs.first().report);
            for (const char *t : {"进销存汇总表", "上期结存", "本期入库", "本期出库", "期末存量", "商品4", "2024-03-10"})
                QVERIFY2(printed.contains(QString::fromUtf8(t)), t);
        }
        ctx().gShowCostPrice = false;
        ctx().gShowSalePrice = false;
        TF_Jxchz w;
        w.show();
        for (const char *f : {"gl_kczje", "rkzje", "glkczje", "ckzje"})
            QVERIFY2(!w.grid()->column(QString::fromLatin1(f))->isVisible(), f);
        QVERIFY(w.grid()->column(QStringLiteral("rksl"))->isVisible());
        QVERIFY(child<QCheckBox>(&w, "chkCbj")->isHidden());
        QVERIFY(!child<QPushButton>(&w, "btn_Prin")->isEnabled());
    }

    // An operator bound to warehouses but named in none: an empty combo, an
    // empty summary, no statement, no error.
    void boundToNoWarehouse()
    {
        AccountsSet set;
        postMarch();
        bindToNoWarehouse();
        TF_Jxchz w;
        w.show();
        QCOMPARE(child<CodeComboBox>(&w, "comCk")->count(), 0);
        QVERIFY(w.grid()->isEmpty());
        QVERIFY(JxchzLogic().summarize(w.criteria()).isEmpty());
        QVERIFY(!temporaryTableExists(QStringLiteral("jxchz_work")));
    }

    // Opening and closing come from the last row of every goods and
    // warehouse the ledger names, a warehouse deleted since included, as the
    // movements count its rows; and the key finds a goods renamed after its
    // rows were posted by its new name for all four figures.
    void balancesFromTheSameRowsAsMovements_data()
    {
        QTest::addColumn<QString>("change");  // run after the March postings
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<bool>("periodOnly");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("expected");
        const QString dropOther = QStringLiteral("delete from jxc_ckxx where ck_sn='100002'");
        // 100002 received 3 of G1 on 03-07 and then was deleted: 66 + 6 - 4 = 68.
        QTest::newRow("deleted warehouse, closing")
            << dropOther << QDate(2024, 3, 5) << QDate(2024, 3, 10) << false << QString()
            << QStringList{"G1: 66/330/6/45/4/20/68/340", "G2: 20/80/-3/-12/4/16/13/52", "G3: 0/0/5/40/1/8/4/32",
                           "G4: 10/20/0/0/0/0/10/20"};
        QTest::newRow("deleted warehouse, opening")
            << dropOther << QDate(2024, 4, 1) << QDate(2024, 4, 30) << false << QStringLiteral("G1")
            << QStringList{"G1: 66/330/0/0/0/0/66/330"};
        QTest::newRow("deleted warehouse, this period only")
            << dropOther << QDate(2024, 3, 5) << QDate(2024, 3, 10) << true << QStringLiteral("G1")
            << QStringList{"G1: 66/330/6/45/4/20/68/340"};
        const QString rename = QStringLiteral("update jxc_goods set g_name='四号新品' where g_sn='G4'");
        // G4: bought 10 @2 and made 2 @17 in March, 1 scrapped at the average 4.5.
        QTest::newRow("renamed goods")
            << rename << QDate(2024, 3, 1) << QDate(2024, 3, 31) << true << QStringLiteral("新品")
            << QStringList{"G4: 0/0/12/54/1/2/11/49.5"};
        QTest::newRow("renamed goods, balances")
            << rename << QDate(2024, 3, 1) << QDate(2024, 3, 31) << false << QStringLiteral("新品")
            << QStringList{"G4: 0/0/12/54/1/2/11/49.5"};
    }
    void balancesFromTheSameRowsAsMovements()
    {
        QFETCH(QString, change);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(bool, periodOnly);
        QFETCH(QString, key);
        QFETCH(QStringList, expected);
        AccountsSet set;
        postMarch();
        db::execSql(change);
        JxchzCriteria c = period(from, to, QStringLiteral("-1"), periodOnly);
        c.key = key;
        QCOMPARE(figures(c), expected);
    }

    // Opening and closing agree with the last row of every goods and
    // warehouse read plainly (ranked over the whole ledger), on every path
    // the statements take: a short period or one over most of the ledger,
    // "统计本期" on and off, one warehouse or all, goods with few ledger rows
    // each (one pass over the index) or many (the warehouses walked by
    // seeks), a warehouse deleted since, rows without warehouse or goods.
    void balancesAsTheLastRowsRead_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<bool>("periodOnly");
        QTest::addColumn<bool>("manyRowsPerGoods");
        for (bool many : {false, true}) {
            for (bool periodOnly : {false, true}) {
                for (const char *ck : {"-1", "100002"}) {
                    const char *how = many ? "many rows" : "few rows";
                    const char *bq = periodOnly ? "this period" : "balances";
                    QTest::addRow("middle %s %s %s", ck, bq, how)
                        << QDate(2024, 3, 5) << QDate(2024, 3, 10) << QString::fromLatin1(ck) << periodOnly << many;
                    QTest::addRow("after %s %s %s", ck, bq, how)
                        << QDate(2024, 4, 1) << QDate(2024, 4, 30) << QString::fromLatin1(ck) << periodOnly << many;
                    QTest::addRow("all time %s %s %s", ck, bq, how)
                        << QDate(2000, 1, 1) << QDate(9999, 12, 31) << QString::fromLatin1(ck) << periodOnly << many;
                    QTest::addRow("from the 7th on %s %s %s", ck, bq, how)
                        << QDate(2024, 3, 7) << QDate(2099, 12, 31) << QString::fromLatin1(ck) << periodOnly << many;
                }
            }
        }
    }
    void balancesAsTheLastRowsRead()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, warehouse);
        QFETCH(bool, periodOnly);
        QFETCH(bool, manyRowsPerGoods);
        AccountsSet set;
        postMarch();
        // 100002 deleted with its rows kept; a row without warehouse and one
        // without goods count for no balance. A row of G2 with its code in
        // lower case is one of G2's rows in its warehouse (the codes compare
        // without regard to case), also where a server reads the goods in
        // ranges of their codes, G2 the first of a range: one pair, one
        // last row, never a pair of its own.
        db::execSql(QStringLiteral("delete from jxc_ckxx where ck_sn='100002'"));
        db::execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_kdrq,g_sn,ck_sn,gl_sl,gl_zje,gl_kc,gl_kczje) "
                                   "values ('cj','2024-03-06','G3',null,1,1,500,500),('cj','2024-03-06',null,'100001',1,1,"
                                   "700,700),('cj','2024-03-08','g2','100001',1,3,41,123)"));
        if (manyRowsPerGoods)  // a late row with a high id: the ledger looks long per goods
            db::execSql(QStringLiteral("insert into jxc_goodslist (id,gl_flag,gl_kdrq,g_sn,ck_sn,gl_sl,gl_zje,gl_kc,gl_kczje) "
                                       "values (100000000,'pd','2099-06-01','G2','100001',0,0,7,21)"));
        const JxchzCriteria c = period(from, to, warehouse, periodOnly);
        // Per goods: the opening and closing quantity and value of the last
        // rows, ranked plainly; with "统计本期" only goods that moved, and
        // closing only from warehouses that moved.
        const QString ck = warehouse == QLatin1String("-1") ? QString() : QStringLiteral(" and ck_sn='%1'").arg(warehouse);
        const QString ranked = QStringLiteral(
            "select g_sn,ck_sn,gl_kc,gl_kczje,gl_kdrq,row_number() over (partition by g_sn,ck_sn order by gl_kdrq desc,"
            "id desc) as n from jxc_goodslist where g_sn in (select g_sn from jxc_goods where g_sn<>'00000000') and ck_sn "
            "is not null%1 and gl_kdrq%2?");
        QMap<QString, QStringList> expected;
        QMap<QString, double> sums[4];
        const QString start = c.from.toString(Qt::ISODate);
        const QString end = c.to.toString(Qt::ISODate) + QStringLiteral(" 23:59:59");
        {
            QSqlQuery q = db::run(QStringLiteral("select * from (%1) where n=1").arg(ranked.arg(ck, QStringLiteral("<="))), {end});
            while (q.next())
                if (!periodOnly || q.value(4).toString() >= start) {
                    sums[2][q.value(0).toString().toUpper()] += q.value(2).toDouble();
                    sums[3][q.value(0).toString().toUpper()] += q.value(3).toDouble();
                }
        }
        {
            QSqlQuery q = db::run(QStringLiteral("select * from (%1) where n=1").arg(ranked.arg(ck, QStringLiteral("<"))), {start});
            while (q.next()) {
                sums[0][q.value(0).toString().toUpper()] += q.value(2).toDouble();
                sums[1][q.value(0).toString().toUpper()] += q.value(3).toDouble();
            }
        }
        QStringList moved;
        if (periodOnly) {
            QSqlQuery q = db::run(QStringLiteral("select distinct g_sn from jxc_goodslist where gl_kdrq>=? and gl_kdrq<=?%1")
                                      .arg(ck),
                                  {start, end});
            while (q.next())
                moved << q.value(0).toString().toUpper();
        }
        QStringList want;
        QStringList goods = sums[2].keys() + sums[0].keys();
        goods.removeDuplicates();
        goods.sort();
        for (const QString &g : std::as_const(goods)) {
            if (periodOnly && !moved.contains(g))
                continue;
            want << QStringLiteral("%1: %2/%3/%4/%5").arg(g).arg(sums[0].value(g)).arg(sums[1].value(g)).arg(sums[2].value(g)).arg(sums[3].value(g));
        }
        QStringList got;
        const SqlText q = JxchzLogic().summarize(c);
        QSqlQuery r = db::run(q.sql, q.binds);
        while (r.next()) {
            const QString g = r.value(QStringLiteral("g_sn")).toString();
            if (g == kPseudoGoods)
                continue;
            got << QStringLiteral("%1: %2/%3/%4/%5")
                       .arg(g)
                       .arg(r.value(QStringLiteral("gl_kc")).toDouble())
                       .arg(r.value(QStringLiteral("gl_kczje")).toDouble())
                       .arg(r.value(QStringLiteral("glkc")).toDouble())
                       .arg(r.value(QStringLiteral("glkczje")).toDouble());
        }
        QCOMPARE(got, want);
        QVERIFY(periodOnly || !got.isEmpty());
    }

    // A goods that moved without a balance row (its rows name no
    // warehouse) stands among the others in the order of the goods' codes,
    // with its movements, on every path of the balances.
    void movedWithoutBalanceInCodeOrder_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<bool>("periodOnly");
        for (bool periodOnly : {false, true}) {
            const char *bq = periodOnly ? "this period" : "balances";
            QTest::addRow("middle %s", bq) << QDate(2024, 3, 5) << QDate(2024, 3, 10) << periodOnly;
            QTest::addRow("all time %s", bq) << QDate(2000, 1, 1) << QDate(9999, 12, 31) << periodOnly;
            QTest::addRow("from the 3rd on %s", bq) << QDate(2024, 3, 3) << QDate(2099, 12, 31) << periodOnly;
        }
    }
    void movedWithoutBalanceInCodeOrder()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(bool, periodOnly);
        AccountsSet set;
        postMarch();
        db::execSql(QStringLiteral("insert into jxc_goods (g_sn,g_name,gc_sn) select 'g15','无仓商品',gc_sn from jxc_goods "
                                   "where g_sn='G1'"));
        db::execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_kdrq,g_sn,ck_sn,gl_sl,gl_zje,gl_kc,gl_kczje) "
                                   "values ('cj','2024-03-06','g15',null,2,6,2,6)"));
        QStringList codes;
        QString moved;
        const SqlText q = JxchzLogic().summarize(period(from, to, QStringLiteral("-1"), periodOnly));
        QSqlQuery r = db::run(q.sql, q.binds);
        while (r.next()) {
            codes << r.value(QStringLiteral("g_sn")).toString();
            if (codes.last() == QLatin1String("g15"))
                moved = QStringLiteral("%1/%2/%3").arg(r.value(QStringLiteral("rksl")).toDouble())
                            .arg(r.value(QStringLiteral("rkzje")).toDouble()).arg(r.value(QStringLiteral("glkc")).toDouble());
        }
        QCOMPARE(moved, QStringLiteral("2/6/0"));
        QStringList sorted = codes;
        std::sort(sorted.begin(), sorted.end(),
                  [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        QCOMPARE(codes, sorted);
        QVERIFY(codes.contains(QStringLiteral("G2")));
    }

    // A goods whose last row left no stock figures (NULL): listed with
    // empty balances where nothing else lists it, with 0 where a stage of
    // movements or of the other balance lists it too (the sum of NULL and
    // that stage's 0); once, whatever case its rows spell its code in.
    void emptyStockFiguresSummedWithTheOtherStages_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<bool>("periodOnly");
        QTest::addColumn<QString>("expected");
        // opening / in / out / closing, quantity and amount each
        QTest::addRow("moved in the period") << QDate(2024, 3, 5) << QDate(2024, 3, 10) << false
                                             << QStringLiteral("G9: 2/6/1/3/0/0/0/0");
        QTest::addRow("moved in the period, this period only") << QDate(2024, 3, 5) << QDate(2024, 3, 10) << true
                                                               << QStringLiteral("G9: 2/6/1/3/0/0/0/0");
        QTest::addRow("still after it") << QDate(2024, 4, 1) << QDate(2024, 4, 30) << false
                                        << QStringLiteral("G9: //0/0/0/0//");
        QTest::addRow("all time") << QDate(2000, 1, 1) << QDate(9999, 12, 31) << false
                                  << QStringLiteral("G9: 0/0/3/9/0/0/0/0");
        QTest::addRow("from the 5th on") << QDate(2024, 3, 5) << QDate(2099, 12, 31) << false
                                         << QStringLiteral("G9: 2/6/1/3/0/0/0/0");
    }
    void emptyStockFiguresSummedWithTheOtherStages()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(bool, periodOnly);
        QFETCH(QString, expected);
        AccountsSet set;
        postMarch();
        db::execSql(QStringLiteral("insert into jxc_goods (g_sn,g_name,gc_sn) select 'G9','空结存商品',gc_sn from jxc_goods "
                                   "where g_sn='G1'"));
        db::execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_kdrq,g_sn,ck_sn,gl_sl,gl_zje,gl_kc,gl_kczje) "
                                   "values ('cj','2024-03-02','g9','100001',2,6,2,6),('cj','2024-03-06','G9','100001',1,3,"
                                   "null,null)"));
        const QStringList lines = figures(period(from, to, QStringLiteral("-1"), periodOnly));
        const QStringList listed = lines.filter(QRegularExpression(QStringLiteral("^g9:"), QRegularExpression::CaseInsensitiveOption));
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.first().mid(2), expected.mid(2));  // the code's spelling is either
    }

    // A period over most of the ledger takes the movements from the
    // ledger's kept totals less the rows outside it: every figure equals
    // the one read from the rows, to the last digit, for every kind, both
    // signs, by price and by cost, one warehouse or all, a key. Totals
    // that do not stand for the rows (a row not counted, a figure that is
    // not a whole number of millionths) are never read: the rows are.
    void keptTotalsGiveTheRowsFigures_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<bool>("periodOnly");
        QTest::addColumn<bool>("byCost");
        QTest::addColumn<QString>("key");
        for (bool byCost : {false, true}) {
            for (bool periodOnly : {false, true}) {
                const char *how = byCost ? "by cost" : "by price";
                const char *bq = periodOnly ? "this period" : "balances";
                QTest::addRow("all time %s %s", bq, how)
                    << QDate(2000, 1, 1) << QDate(2099, 12, 31) << QStringLiteral("-1") << periodOnly << byCost << QString();
                QTest::addRow("all time one warehouse %s %s", bq, how)
                    << QDate(2000, 1, 1) << QDate(2099, 12, 31) << QStringLiteral("100002") << periodOnly << byCost
                    << QString();
                QTest::addRow("from the 3rd on %s %s", bq, how)
                    << QDate(2024, 3, 3) << QDate(2099, 12, 31) << QStringLiteral("-1") << periodOnly << byCost << QString();
                QTest::addRow("up to the year's last day but one, a key %s %s", bq, how)
                    << QDate(2000, 1, 1) << QDate(2099, 12, 30) << QStringLiteral("-1") << periodOnly << byCost
                    << QStringLiteral("G");
            }
        }
    }
    void keptTotalsGiveTheRowsFigures()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, warehouse);
        QFETCH(bool, periodOnly);
        QFETCH(bool, byCost);
        QFETCH(QString, key);
        AccountsSet set;
        if (!db::keepsTotals(db::conn()))
            QSKIP("this engine does not keep the ledger's totals");
        postMarch();
        // A row dated after the period and one without a date: outside it.
        // Rows of two more warehouses, one of them spelled in two cases (the
        // same warehouse, its balance counted once).
        db::execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_kdrq,g_sn,ck_sn,gl_sl,gl_zje,gl_zcb,gl_kc,gl_kczje) "
                                   "values ('xs','2099-12-31 23:59:59.5','G1','100001',2,30.25,12.5,0,0),"
                                   "('xt',null,'G2','100002',-1.5,-7.125,-3,0,0),"
                                   "('cj','2024-03-04','G1','100003',4,20,0,4,20),"
                                   "('cj','2024-03-05','G2','10000b',1,3,0,1,3),"
                                   "('cj','2024-03-06','G2','10000B',2,6,0,3,9)"));
        JxchzCriteria c = period(from, to, warehouse, periodOnly, byCost);
        c.key = key;
        QVERIFY(ledgerTotalsUsable(db::conn()));
        const auto readsTotals = [&] {
            for (const SqlText &s : JxchzLogic().stageStatements(c))
                if (s.sql.contains(QLatin1String("jxc_glhz")))
                    return true;
            return false;
        };
        QVERIFY(readsTotals());
        const QStringList kept = figures(c);
        QVERIFY(!kept.isEmpty());
        // A tally that finds an inexact total.
        const QString counted = QStringLiteral("update jxc_glhzn set hz_odd=hz_odd+?");
        db::execSql(counted, {1});
        QVERIFY(!ledgerTotalsUsable(db::conn()));
        QVERIFY(!readsTotals());
        QCOMPARE(figures(c), kept);
        db::execSql(counted, {-1});
        // A figure that is not a whole number of millionths (the totals
        // keep count of such rows as the ledger is written).
        const QVariant cj = db::getSqlValue(db::conn(), QStringLiteral("select max(id) from jxc_goodslist where gl_flag='cj'"));
        const QVariant was = db::getSqlValue(db::conn(), QStringLiteral("select gl_zje from jxc_goodslist where id=?"), {cj});
        db::execSql(QStringLiteral("update jxc_goodslist set gl_zje=12.0000001 where id=?"), {cj});
        QVERIFY(!ledgerTotalsUsable(db::conn()));
        QVERIFY(!readsTotals());
        db::execSql(QStringLiteral("update jxc_goodslist set gl_zje=? where id=?"), {was, cj});
        QVERIFY(ledgerTotalsUsable(db::conn()));
        // The rows read plainly give the same figures.
        db::execSql(QStringLiteral("delete from jxc_glhz"));
        QVERIFY(!readsTotals());
        QCOMPARE(figures(c), kept);
    }

    // The balances read from the ledger's kept last rows equal those every
    // pair's seek finds, to the last digit: a kept row spelled in another
    // case than its goods (the goods' spelling listed, each goods once), a
    // kept row dated after the period's end (its pair seeks the last row up
    // to the end, or drops out where it has none), a warehouse coded '',
    // one warehouse, a key, and "统计本期" over a long period. By default the
    // kept rows are read only where few of them lie after the end.
    void keptLastRowsGiveTheSeeksFigures_data()
    {
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<bool>("periodOnly");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("keptRead");     // a balance stage can read the kept rows
        QTest::addColumn<bool>("keptDefault");  // ... and reads them by default
        const QString all = QStringLiteral("-1");
        const QDate first(2000, 1, 1), last(2099, 12, 31), april(2024, 4, 1), may2(2024, 5, 2);
        QTest::newRow("one kept row after the end, in lower case") << april << may2 << all << false << QString() << true << true;
        QTest::newRow("three of nine kept rows after the end")
            << april << QDate(2024, 4, 30) << all << false << QString() << true << false;
        QTest::newRow("the month's first days") << QDate(2024, 3, 5) << QDate(2024, 3, 10) << all << false << QString() << true
                                                << false;
        QTest::newRow("all time") << first << last << all << false << QString() << true << true;
        QTest::newRow("all time, this period") << first << last << all << true << QString() << true << true;
        QTest::newRow("from the 15th on, this period") << QDate(2024, 3, 15) << last << all << true << QString() << true << true;
        QTest::newRow("one warehouse") << april << may2 << QStringLiteral("100002") << false << QString() << true << true;
        QTest::newRow("one warehouse, all time, this period")
            << first << last << QStringLiteral("100001") << true << QString() << true << true;
        QTest::newRow("a key") << april << may2 << all << false << QStringLiteral("G") << true << true;
        QTest::newRow("a key, all time") << first << last << all << false << QStringLiteral("g") << true << true;
        QTest::newRow("a month, this period") << QDate(2024, 3, 1) << QDate(2024, 3, 31) << all << true << QString() << false
                                              << false;
    }
    void keptLastRowsGiveTheSeeksFigures()
    {
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        QFETCH(QString, warehouse);
        QFETCH(bool, periodOnly);
        QFETCH(QString, key);
        QFETCH(bool, keptRead);
        QFETCH(bool, keptDefault);
        AccountsSet set;
        if (!db::keepsTotals(db::conn()))
            QSKIP("this engine does not keep the ledger's totals");
        postMarch();
        // G2's last row in 100001 and G4's only row in 100002 spelled in
        // lower case; G1 in a warehouse coded ''; G3's last rows in both
        // warehouses after April (none before it in 100002), G1's in 100002
        // after May 2nd, in lower case. Nine pairs.
        db::execSql(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_kdrq,g_sn,ck_sn,gl_sl,gl_zje,gl_kc,gl_kczje) values "
                                   "('cj','2024-03-25','g2','100001',1,4,14,56),('cj','2024-03-26','g4','100002',2,4,2,4),"
                                   "('cj','2024-03-27','G1','',1,5,1,5),('cj','2024-05-02','G3','100001',1,8,5,40),"
                                   "('cj','2024-05-02','G3','100002',1,8,1,8),('cj','2024-05-03','g1','100002',1,5,3,15)"));
        QVERIFY(ledgerTotalsUsable(db::conn()));
        JxchzCriteria c = period(from, to, warehouse, periodOnly);
        c.key = key;
        const auto readsKept = [&](const JxchzLogic &logic) {
            for (const SqlText &s : logic.stageStatements(c))
                if (s.sql.contains(QLatin1String("jxc_gllast")))
                    return true;
            return false;
        };
        JxchzLogic seeks;
        seeks.setKeptRowsShare(0);
        JxchzLogic kept;
        kept.setKeptRowsShare(1);
        QVERIFY(!readsKept(seeks));
        QCOMPARE(readsKept(kept), keptRead);
        QCOMPARE(readsKept(JxchzLogic()), keptDefault);
        const QStringList want = figures(db::conn(), seeks.summarize(c));
        QVERIFY(!want.isEmpty());
        QCOMPARE(figures(db::conn(), kept.summarize(c)), want);
        QCOMPARE(figures(c), want);
        // The codes spelled as the goods spell them.
        for (const QString &line : want)
            QVERIFY2(line.front().isUpper() || line.front().isDigit(), qPrintable(line));
    }

    // The stages report their progress, and 取消 leaves the window's list
    // empty rather than showing a part of the figures.
    void progressAndCancel()
    {
        AccountsSet set;
        postMarch();
        const JxchzCriteria c = period(QDate(2024, 3, 1), QDate(2024, 3, 31));
        const qsizetype stages = JxchzLogic().stageStatements(c).size();
        {
            ScriptedProgress reported;
            QCOMPARE(figures(c).size(), 5);  // G1 to G4 and the placeholder goods
            QCOMPARE(reported.records().size(), 1);
            QCOMPARE(reported.records().first().label, kJxchzProgressText);
            QCOMPARE(reported.records().first().total, stages);
            QCOMPARE(reported.records().first().lastDone, stages);
            QVERIFY(reported.records().first().ended);
        }
        TF_Jxchz w;
        w.show();
        w.filter()->tdate1->setDate(c.from);
        w.filter()->tdate2->setDate(c.to);
        w.btnSearch1Click();
        QCOMPARE(w.grid()->rowCount(), 5);
        ScriptedProgress cancelling;
        cancelling.cancelAt(1, kJxchzProgressText);
        QVERIFY_THROWS_EXCEPTION(OperationCancelled, JxchzLogic().summarize(c));
        cancelling.cancelAt(1, kJxchzProgressText);
        w.btnSearch1Click();
        QCOMPARE(w.grid()->rowCount(), 0);
        QVERIFY(cancelling.records().last().ended);
    }

    // Each statement of a one-month summary reads the ledger through one of
    // its two indexes, never by a bare scan.
    void planUsesTheLedgerIndexes_data()
    {
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<QString>("key");
        QTest::addColumn<bool>("periodOnly");
        QTest::newRow("all") << "-1" << "" << true;
        QTest::newRow("all, balances") << "-1" << "" << false;
        QTest::newRow("warehouse and key") << "100001" << "G1" << false;
    }
    void planUsesTheLedgerIndexes()
    {
        if (jxctest::onServer())
            QSKIP("reads the query plan of the embedded SQLite engine");
        QFETCH(QString, warehouse);
        QFETCH(QString, key);
        QFETCH(bool, periodOnly);
        AccountsSet set;
        postMarch();
        JxchzCriteria c = period(QDate(2024, 3, 1), QDate(2024, 3, 31), warehouse, periodOnly);
        c.key = key;
        JxchzLogic logic;
        logic.summarize(c);  // the work table exists for the plans
        for (const SqlText &s : logic.stageStatements(c)) {
            if (!s.sql.contains(QStringLiteral("jxc_goodslist")))
                continue;
            QStringList indexes;
            const QStringList scans = ledgerScans(s.sql, s.binds, &indexes);
            QVERIFY2(scans.isEmpty(), qPrintable(scans.join(QLatin1Char('\n'))));
            QVERIFY2(!indexes.isEmpty(), qPrintable(s.sql));
        }
    }
};

JXC_TEST_CLASS(TestJxchz)

#include "tst_jxchz.moc"
