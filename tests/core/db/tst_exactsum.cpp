// Sums that are a function of the values alone: the same rows summed in any
// order (a table's rows inserted one way or the other, a server's parallel
// workers each adding their share) give the same double to the last bit,
// the exact sum of the values as the operator reads them (their shortest
// decimals), rounded once; in SQL (jxc_sum, jxc_total, as a window too) on
// the engine under test and in the program (the grid's figures of the rows
// at hand). Checked against a reference worked here from Qt's shortest
// texts and integer arithmetic.
#include "fixture.h"
#include "testregistry.h"

#include "core/db/db.h"
#include "core/db/exactsum.h"
#include "core/db/groupedtext.h"
#include "core/db/transaction.h"

#include <QRandomGenerator>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace jxc;

namespace {

// A decimal text ("-3.1600000000000072", "1.25e-07") as digits * 10^exponent
// with no trailing zero in the digits.
struct Decimal {
    __int128 digits = 0;
    int exponent = 0;
    bool operator==(const Decimal &) const = default;
};

Decimal parseDecimal(const QString &text)
{
    Decimal d;
    bool negative = false;
    int places = 0;
    bool fraction = false;
    qsizetype i = 0;
    if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+'))
        negative = text.at(i++) == u'-';
    for (; i < text.size() && text.at(i) != u'e' && text.at(i) != u'E'; ++i) {
        if (text.at(i) == u'.') {
            fraction = true;
            continue;
        }
        d.digits = d.digits * 10 + (text.at(i).unicode() - u'0');
        places += fraction ? 1 : 0;
    }
    if (i < text.size())
        d.exponent = text.mid(i + 1).toInt();
    d.exponent -= places;
    if (negative)
        d.digits = -d.digits;
    while (d.digits != 0 && d.digits % 10 == 0) {
        d.digits /= 10;
        ++d.exponent;
    }
    if (d.digits == 0)
        d.exponent = 0;
    return d;
}

QString shortest(double x) { return QString::number(x, 'g', QLocale::FloatingPointShortest); }

QString bits(double x) { return QString::number(x, 'g', 17); }

// The reference sum: each value's shortest text as an integer of 10^-26
// (the cases' values are below 10^12, their last digits not below 10^-26,
// their sums below 10^12), added as integers, read back by strtod.
double referenceSum(const std::vector<double> &values)
{
    __int128 total = 0;
    for (double x : values) {
        Decimal d = parseDecimal(shortest(x));
        __int128 v = d.digits;
        if (d.exponent < -26)
            qFatal("a value beyond the reference's places: %s", qPrintable(shortest(x)));
        for (int e = d.exponent; e > -26; --e)
            v *= 10;
        total += v;
    }
    const bool negative = total < 0;
    unsigned __int128 m = negative ? 0 - (unsigned __int128)total : (unsigned __int128)total;
    std::string digits;
    do {
        digits.insert(digits.begin(), char('0' + int(m % 10)));
        m /= 10;
    } while (m != 0);
    return std::strtod(((negative ? "-" : "") + digits + "e-26").c_str(), nullptr);
}

// Stored figures of the kinds the books hold (six decimals at most), and
// the products of two of them (a quantity of three places times a price of
// four: up to 17 significant digits).
std::vector<double> generated(const QString &kind, int count, quint32 seed)
{
    QRandomGenerator r(seed);
    std::vector<double> out;
    for (int i = 0; i < count; ++i) {
        const double sign = r.bounded(3) == 0 ? -1.0 : 1.0;
        if (kind == u"cents")
            out.push_back(sign * double(r.bounded(1, 100000000)) / 100.0);
        else if (kind == u"six places")
            out.push_back(sign * double(r.bounded(1, 1000000000)) / 1000000.0);
        else if (kind == u"quantities")
            out.push_back(sign * double(r.bounded(1, 100000)) / 1000.0);
        else if (kind == u"prices")
            out.push_back(double(r.bounded(1, 10000000)) / 10000.0);
        else
            out.push_back(1.0);
    }
    return out;
}

} // namespace

class TestExactSum : public QObject {
    Q_OBJECT

    std::unique_ptr<jxctest::TempAccountSet> m_set;

private Q_SLOTS:
    // The decimal each double is taken as is its shortest text, whichever
    // way it is found (short decimals of the books by their digits, the
    // others from the text).
    void decimalIsTheShortestText()
    {
        QRandomGenerator r(7);
        std::vector<double> values{0.0, -0.0, 1.0, 0.1, 0.3, 1e15, 1e15 + 1, 999999999999999.9, 123456789.123456,
                                   5e-324, 1.7976931348623157e308, 0.1 + 0.2, 3.1600000000000072, 1e-7, 2.5e22};
        for (int i = 0; i < 20000; ++i) {
            const double scale = std::pow(10.0, r.bounded(0, 10));
            values.push_back(double(r.bounded(1, 2000000000)) / scale);
            values.push_back(double(r.bounded(1, 100000)) / 1000.0 * (double(r.bounded(1, 10000000)) / 10000.0));
            quint64 pattern = r.generate64();
            double any = 0;
            std::memcpy(&any, &pattern, sizeof any);
            if (std::isfinite(any))
                values.push_back(any);
        }
        for (double x : values) {
            for (double v : {x, -x}) {
                std::int64_t digits = 0;
                int exponent = 0;
                db::ExactSum::shortestDecimal(v, digits, exponent);
                const Decimal got = parseDecimal(QStringLiteral("%1e%2").arg(digits).arg(exponent));
                QVERIFY2(got == parseDecimal(shortest(v)), qPrintable(shortest(v)));
            }
        }
    }

    // The exact sum read back to the nearest double, as its decimal text is
    // read: by one multiplication or division where the digits and the power
    // of ten are doubles exactly, by the text otherwise (past 2^53 digits,
    // past 10^22 either way).
    void sumReadsBackAsItsText_data()
    {
        QTest::addColumn<std::vector<double>>("values");
        QTest::addColumn<QString>("exact");
        QTest::newRow("one amount") << std::vector<double>{123.45} << QStringLiteral("12345e-2");
        QTest::newRow("tenths") << std::vector<double>{0.1, 0.2} << QStringLiteral("3e-1");
        QTest::newRow("negative tenths") << std::vector<double>{-0.1, -0.2} << QStringLiteral("-3e-1");
        QTest::newRow("sixteen places") << std::vector<double>{0.1234567890123456} << QStringLiteral("1234567890123456e-16");
        QTest::newRow("digits of 2^53") << std::vector<double>{9007199254740992.0} << QStringLiteral("9007199254740992");
        QTest::newRow("digits past 2^53") << std::vector<double>{9007199254740992.0, 1.0} << QStringLiteral("9007199254740993");
        QTest::newRow("negative digits past 2^53") << std::vector<double>{-9007199254740992.0, -1.0}
                                                   << QStringLiteral("-9007199254740993");
        QTest::newRow("seventeen digits") << std::vector<double>{3.1600000000000072} << QStringLiteral("31600000000000072e-16");
        QTest::newRow("ten to the 22nd") << std::vector<double>{1e22, 1e22} << QStringLiteral("2e22");
        QTest::newRow("ten to the 23rd") << std::vector<double>{1e23} << QStringLiteral("1e23");
        QTest::newRow("22 places") << std::vector<double>{1e-22, 2e-22} << QStringLiteral("3e-22");
        QTest::newRow("23 places") << std::vector<double>{1e-23, 2e-23} << QStringLiteral("3e-23");
        QTest::newRow("a small remainder") << std::vector<double>{1e11, 1e-6, -1e11} << QStringLiteral("1e-6");
    }
    void sumReadsBackAsItsText()
    {
        QFETCH(std::vector<double>, values);
        QFETCH(QString, exact);
        db::ExactSum sum;
        for (double x : values)
            sum.add(x);
        QCOMPARE(bits(sum.value()), bits(std::strtod(exact.toLatin1().constData(), nullptr)));
    }
    // A grouping's sums: a few figures each, read back as the reference reads them.
    void fewFiguresReadBackAsTheReference()
    {
        QRandomGenerator r(11);
        for (const QString &kind : {QStringLiteral("cents"), QStringLiteral("six places"), QStringLiteral("quantities")}) {
            for (int i = 0; i < 3000; ++i) {
                std::vector<double> values = generated(kind, r.bounded(1, 6), r.generate());
                if (i % 3 == 0)
                    values.push_back(values.front() * 1.5);  // a product of up to 17 digits now and then
                db::ExactSum sum;
                for (double x : values)
                    sum.add(x);
                QCOMPARE(bits(sum.value()), bits(referenceSum(values)));
            }
        }
    }

    void initTestCase()
    {
        m_set = std::make_unique<jxctest::TempAccountSet>();
        // Real tables (a server scans a temporary table with no workers).
        for (const char *table : {"t_sum_a", "t_sum_b"})
            jxctest::asOwner(QStringLiteral("create table %1 (id bigint primary key, k integer, x double precision, "
                                            "y double precision)")
                                 .arg(QLatin1String(table)));
        if (jxctest::onServer()) {
            // Every read that may go parallel does, however small.
            for (const char *setting : {"parallel_setup_cost = 0", "parallel_tuple_cost = 0",
                                        "min_parallel_table_scan_size = 0", "max_parallel_workers_per_gather = 4"})
                db::run(QStringLiteral("set %1").arg(QLatin1String(setting)));
        }
    }

    void cleanupTestCase()
    {
        if (jxctest::onServer() && m_set)
            db::run(QStringLiteral("reset all"));
        m_set.reset();
    }

    // The same rows in two tables, inserted in opposite orders, summed by
    // each engine's plans: the whole table, grouped, as a window beside
    // every row (a grid's first page with its footers), and by the program
    // in both orders. The figures summed are x * y: stored values (y = 1)
    // and products of two.
    void sameFigureInAnyOrder_data()
    {
        QTest::addColumn<std::vector<double>>("xs");
        QTest::addColumn<std::vector<double>>("ys");
        const std::vector<double> ones3(3, 1.0);
        QTest::newRow("tenths") << std::vector<double>{0.1, 0.2, 0.3} << ones3;
        QTest::newRow("a small amount, a large one and its reversal") << std::vector<double>{1e-6, 1e11, -1e11} << ones3;
        QTest::newRow("products of a few") << std::vector<double>{3.16, -0.1, 1.7, 2.675, -3.16, 0.001}
                                           << std::vector<double>{1.000001, 0.3, 1.1, 0.0001, 1.000001, 0.0003};
        // Whole hundredths beside figures that only look like them: a
        // double a little off a cent, half a cent, negative zero.
        QTest::newRow("hundredths and figures beside them")
            << std::vector<double>{0.07, -12.34, 99999999999.99, 0.1, 0.005, -0.0, 12.34, 123456.78, 5e10, 1.15}
            << std::vector<double>{1.0, 1.0, 1.0, 3.0, 1.0, 1.0, 3.0, -1.0, -2.000001, 1.1};
        QTest::newRow("cents of many rows") << generated(QStringLiteral("cents"), 3000, 1)
                                            << generated(QStringLiteral("ones"), 3000, 1);
        QTest::newRow("six places of many rows") << generated(QStringLiteral("six places"), 3000, 2)
                                                 << generated(QStringLiteral("ones"), 3000, 2);
        QTest::newRow("quantity times price") << generated(QStringLiteral("quantities"), 3000, 3)
                                              << generated(QStringLiteral("prices"), 3000, 4);
    }
    void sameFigureInAnyOrder()
    {
        QFETCH(std::vector<double>, xs);
        QFETCH(std::vector<double>, ys);
        std::vector<double> values;
        for (size_t i = 0; i < xs.size(); ++i)
            values.push_back(xs[i] * ys[i]);
        const double expected = referenceSum(values);
        {
            Transaction tx;
            db::execSql("delete from t_sum_a");
            db::execSql("delete from t_sum_b");
            const int n = int(values.size());
            for (int i = 0; i < n; ++i) {
                const int j = n - 1 - i;
                db::execSql("insert into t_sum_a (id, k, x, y) values (?, ?, ?, ?)", {i + 1, i % 7, xs[size_t(i)], ys[size_t(i)]});
                db::execSql("insert into t_sum_b (id, k, x, y) values (?, ?, ?, ?)", {i + 1, j % 7, xs[size_t(j)], ys[size_t(j)]});
            }
            tx.commit();
        }
        if (jxctest::onServer()) {
            jxctest::asOwner("analyze t_sum_a");
            jxctest::asOwner("analyze t_sum_b");
            QStringList plan;
            for (QSqlQuery e = db::run("explain select jxc_total(x*y) from t_sum_a"); e.next();)
                plan << e.value(0).toString();
            QVERIFY2(plan.join(' ').contains("Gather"), qPrintable(plan.join('\n')));
        }
        const QStringList statements{
            "select jxc_total(x*y) from %1",
            "select jxc_sum(x*y) from %1",
            "select jxc_total(x*y) over () from %1 limit 1",
            "select jxc_sum(s) from (select k, jxc_sum(x*y) as s from %1 group by k) g",
            // The same figures as a plain column (a server adds the whole
            // hundredths among them as integers, the others through text).
            "select jxc_total(p.z) from (select x*y as z from %1) p",
            "select jxc_sum(z) from (select x*y as z from %1) p",
            "select jxc_total(\"z\") over () from (select x*y as z from %1) p limit 1",
            "select jxc_sum(s) from (select k, jxc_sum(z) as s from (select k, x*y as z from %1) p group by k) g",
            // A grid's figures over its stored result (a server adds the
            // whole millionths as integers, the others through text).
            "select " + db::exactTotalOfMany(db::conn(), QStringLiteral("p.z")) + " from (select x*y as z from %1) p",
        };
        for (const QString &sql : statements) {
            for (const char *table : {"t_sum_a", "t_sum_b"}) {
                const QString statement = sql.arg(QLatin1String(table));
                QSqlQuery q = db::run(statement);
                QVERIFY2(q.next(), qPrintable(statement));
                // The grouped sums are each rounded once, then added again:
                // only the plain sums are the reference itself.
                const double got = q.value(0).toDouble();
                if (statement.contains("group by")) {
                    QSqlQuery other = db::run(sql.arg(QLatin1String(table) == QLatin1String("t_sum_a") ? "t_sum_b" : "t_sum_a"));
                    QVERIFY(other.next());
                    QCOMPARE(bits(got), bits(other.value(0).toDouble()));
                } else {
                    QVERIFY2(bits(got) == bits(expected), qPrintable(statement + ": " + bits(got) + " vs " + bits(expected)));
                }
            }
        }
        // Per group: each group's figure is its own rows' exact sum, also
        // where a group is one row (its value, a negative zero as 0).
        const QString grouping = db::exactSumsGrouping(db::conn(), QStringLiteral("p"), {QStringLiteral("k"), QStringLiteral("z")},
                                                       {QStringLiteral("min(p.k) as k")}, {{QStringLiteral("p.z"), QStringLiteral("s")}},
                                                       QStringLiteral("(select k, x*y as z from %1) p"), {QStringLiteral("p.k")},
                                                       {QString()});
        for (const QString &read : {QStringLiteral("select k, jxc_sum(x*y) from %1 group by k order by k"),
                                    QStringLiteral("select k, jxc_sum(p.z) from (select k, x*y as z from %1) p group by k order by k"),
                                    grouping})
        for (const char *table : {"t_sum_a", "t_sum_b"}) {
            QSqlQuery q = db::run(read.arg(QLatin1String(table)));
            while (q.next()) {
                const int k = q.value(0).toInt();
                std::vector<double> group;
                for (size_t i = 0; i < values.size(); ++i)
                    if (int(i % 7) == k)
                        group.push_back(values[i]);
                QCOMPARE(bits(q.value(1).toDouble()), bits(referenceSum(group)));
            }
        }
        // The program's own figures of the rows at hand, in both orders.
        db::ExactSum forward;
        db::ExactSum backward;
        for (size_t i = 0; i < values.size(); ++i) {
            forward.add(values[i]);
            backward.add(values[values.size() - 1 - i]);
        }
        QCOMPARE(bits(forward.value()), bits(expected));
        QCOMPARE(bits(backward.value()), bits(expected));
    }

    // Figures of 10^13 and more (products of stored figures, past what a
    // row may store) are summed as exactly as the others: a subquery's
    // column and the same expression give the same figures.
    void largeFiguresAsAnyOtherSum()
    {
        const std::vector<double> xs{999999999999.99, 999999999999.99, 123456789012.34, 0.07, 999999999999.99, 250000000000.25};
        const std::vector<double> ys{10.0, 12.3456, 100.0, 1.0, -10.0, -40.0};
        {
            Transaction tx;
            db::execSql("delete from t_sum_a");
            for (size_t i = 0; i < xs.size(); ++i)
                db::execSql("insert into t_sum_a (id, k, x, y) values (?, ?, ?, ?)", {int(i) + 1, int(i % 2), xs[i], ys[i]});
            tx.commit();
        }
        const QString column = QStringLiteral("(select k, x*y as z from t_sum_a) p");
        const QList<QPair<QString, QString>> pairs{
            {"select jxc_sum(p.z) from " + column, "select jxc_sum(x*y) from t_sum_a"},
            {"select jxc_total(p.z) from " + column, "select jxc_total(x*y) from t_sum_a"},
            {"select jxc_total(\"z\") over () from " + column + " limit 1", "select jxc_total(x*y) over () from t_sum_a limit 1"},
            {"select jxc_sum(p.z) from " + column + " group by k order by k", "select jxc_sum(x*y) from t_sum_a group by k order by k"},
        };
        for (const auto &[plain, expression] : pairs) {
            QSqlQuery a = db::run(plain);
            QSqlQuery b = db::run(expression);
            int rows = 0;
            while (a.next()) {
                QVERIFY2(b.next(), qPrintable(expression));
                QVERIFY2(bits(a.value(0).toDouble()) == bits(b.value(0).toDouble()),
                         qPrintable(plain + ": " + bits(a.value(0).toDouble()) + " vs " + bits(b.value(0).toDouble())));
                ++rows;
            }
            QVERIFY(!b.next());
            QVERIFY(rows > 0);
        }
        // Not a figure that lost its last digits: 12345599999999.875 and
        // -9999999999999.9 add to 2345599999999.975 exactly (added as
        // doubles, 2345599999999.9746).
        QSqlQuery pair = db::run("select jxc_sum(p.z) from (select x*y as z from t_sum_a where id in (2, 5)) p");
        QVERIFY(pair.next());
        QCOMPARE(bits(pair.value(0).toDouble()), bits(2345599999999.975));
    }

    // Rows grouped by their value, each group's value counted as many times
    // as it has rows (jxc_total(x, n)), total what the rows themselves do,
    // to the last bit: tenths that only add up exactly as decimals, a
    // figure repeated past what a double product keeps, zeros of both
    // signs, NULL figures; a NULL count counts none.
    void countedValuesAsTheirRows_data()
    {
        QTest::addColumn<std::vector<double>>("values");
        QTest::addColumn<int>("times");
        QTest::newRow("tenths, three times each") << std::vector<double>{0.1, 0.2, 0.7} << 3;
        QTest::newRow("one figure many times") << std::vector<double>{1234567.891} << 1000;
        QTest::newRow("signs and zeros") << std::vector<double>{-0.3, 0.3, -0.0, 0.0, 2.675, -1e11, 1e-6} << 7;
        QTest::newRow("cents, each twice") << generated(QStringLiteral("cents"), 500, 5) << 2;
    }
    void countedValuesAsTheirRows()
    {
        QFETCH(std::vector<double>, values);
        QFETCH(int, times);
        std::vector<double> rows;
        {
            Transaction tx;
            db::execSql("delete from t_sum_a");
            qint64 id = 0;
            for (int t = 0; t < times; ++t)
                for (double x : values) {
                    db::execSql("insert into t_sum_a (id, k, x, y) values (?, 0, ?, 1)", {++id, x});
                    rows.push_back(x);
                }
            // Rows of no figure: in their group, adding nothing.
            db::execSql("insert into t_sum_a (id, k, x, y) values (?, 0, null, 1), (?, 0, null, 1)", {id + 1, id + 2});
            tx.commit();
        }
        const double expected = referenceSum(rows);
        QSqlQuery plain = db::run("select jxc_total(x) from t_sum_a");
        QVERIFY(plain.next());
        QCOMPARE(bits(plain.value(0).toDouble()), bits(expected));
        QSqlQuery grouped = db::run("select jxc_total(g.x, g.n), count(*) from (select x, count(*) as n from t_sum_a "
                                    "group by x) g");
        QVERIFY(grouped.next());
        QCOMPARE(bits(grouped.value(0).toDouble()), bits(expected));
        QVERIFY(grouped.value(1).toInt() < int(rows.size()));
        // An expression counted, as a column is.
        QSqlQuery negated = db::run("select jxc_total(-g.x*g.y, g.n) from (select x, y, count(*) as n from t_sum_a "
                                    "group by x, y) g");
        QVERIFY(negated.next());
        QCOMPARE(bits(negated.value(0).toDouble()), bits(expected == 0 ? 0.0 : -expected));
        QSqlQuery none = db::run("select jxc_total(x, null), jxc_total(x, 0) from t_sum_a");
        QVERIFY(none.next());
        QCOMPARE(none.value(0).toDouble(), 0.0);
        QCOMPARE(none.value(1).toDouble(), 0.0);
    }

    // A window whose rows leave their frame takes them back exactly: the
    // running figure of the last rows is their own exact sum.
    void rowsLeavingAWindowAreTakenBack()
    {
        const std::vector<double> values{1e11, 0.1, 0.2, -1e11, 0.3, 2.675, 3.000001};
        {
            Transaction tx;
            db::execSql("delete from t_sum_a");
            for (size_t i = 0; i < values.size(); ++i)
                db::execSql("insert into t_sum_a (id, k, x, y) values (?, 0, ?, 1)", {qint64(i + 1), values[i]});
            tx.commit();
        }
        // Frames of one row (a value kept aside taken back before a
        // second came), of two and of three.
        for (size_t preceding : {0, 1, 2}) {
            QSqlQuery q = db::run(QString("select jxc_sum(x) over (order by id rows between %1 preceding and current "
                                          "row) from t_sum_a order by id")
                                      .arg(preceding));
            for (size_t i = 0; i < values.size(); ++i) {
                QVERIFY(q.next());
                std::vector<double> frame(values.begin() + qsizetype(i >= preceding ? i - preceding : 0),
                                          values.begin() + qsizetype(i + 1));
                QCOMPARE(bits(q.value(0).toDouble()), bits(referenceSum(frame)));
            }
        }
        db::ExactSum sum;
        for (double x : values)
            sum.add(x);
        for (size_t i = 0; i + 1 < values.size(); ++i)
            sum.subtract(values[i]);
        QCOMPARE(bits(sum.value()), bits(values.back()));
        QCOMPARE(sum.count(), qint64(1));
    }
};

JXC_TEST_CLASS(TestExactSum)
#include "tst_exactsum.moc"
