// Rounding of stored values: the program's SQL round() on every connection,
// storedSum() and storedNumber() round the decimal value an operator sees
// (the shortest text that reads back as the double), half away from zero,
// and give the double nearest the result. Checked against a reference
// worked here from printf's text and integer arithmetic, over values of the
// kinds the books hold.
#include "testregistry.h"

#include "core/db/db.h"

#include <QRandomGenerator>
#include <QSqlDriver>
#include <QTemporaryDir>
#include <QTest>

#include <sqlite3.h>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <vector>

using namespace jxc;

namespace {

// The reference. The shortest text: printf's correctly rounded %.*e at the
// fewest digits that read back as `x`; its digits as an integer M and the
// power of ten of its last digit; M rounded half away from zero to
// `decimals` places with integer division; the result read by strtod.
double referenceRound(double x, int decimals)
{
    decimals = std::clamp(decimals, 0, 30);  // as SQLite takes the places asked
    if (!std::isfinite(x) || x == 0)
        return x == 0 ? 0.0 : x;
    char text[64];
    int precision = 0;
    for (; precision < 17; ++precision) {
        std::snprintf(text, sizeof text, "%.*e", precision, x);
        if (std::strtod(text, nullptr) == x)
            break;
    }
    std::snprintf(text, sizeof text, "%.*e", precision, std::fabs(x));
    const char *e = std::strchr(text, 'e');
    unsigned long long m = 0;
    for (const char *c = text; c < e; ++c)
        if (*c >= '0' && *c <= '9')
            m = m * 10 + unsigned(*c - '0');
    const int lastDigit = std::atoi(e + 1) - precision;  // x = M * 10^lastDigit
    const int cut = -lastDigit - decimals;               // digits below the place asked
    if (cut <= 0)
        return x;
    unsigned long long q = 0;
    if (cut <= 18) {
        unsigned long long p = 1;
        for (int i = 0; i < cut; ++i)
            p *= 10;
        q = m / p;
        if ((m % p) * 2 >= p)
            ++q;
    }
    if (q == 0)
        return 0.0;
    char out[64];
    std::snprintf(out, sizeof out, "%s%llue-%d", x < 0 ? "-" : "", q, decimals);
    return std::strtod(out, nullptr);
}

QString bits(double x) { return QString::number(x, 'g', 17); }

sqlite3 *handleOf(const QSqlDatabase &database)
{
    return *static_cast<sqlite3 *const *>(database.driver()->handle().constData());
}

// round(?1,?2) on a connection, prepared once.
class SqlRound {
public:
    explicit SqlRound(const QSqlDatabase &database, const QString &sql = QStringLiteral("select round(?1,?2)"))
    {
        sqlite3_prepare_v2(handleOf(database), sql.toUtf8().constData(), -1, &m_statement, nullptr);
    }
    ~SqlRound() { sqlite3_finalize(m_statement); }
    double operator()(double x, int decimals)
    {
        sqlite3_bind_double(m_statement, 1, x);
        if (sqlite3_bind_parameter_count(m_statement) > 1)
            sqlite3_bind_int(m_statement, 2, decimals);
        sqlite3_step(m_statement);
        const double r = sqlite3_column_double(m_statement, 0);
        sqlite3_reset(m_statement);
        return r;
    }

private:
    sqlite3_stmt *m_statement = nullptr;
};

// Values of the kinds the books hold, each with the decimals it is rounded
// to: quantities of three decimals times prices of six, amounts of two
// summed and taken apart, quotients of an amount by a quantity, values
// exactly half way at the place asked, and all of them negative too.
struct Case {
    double x;
    int decimals;
};
std::vector<Case> bookValues(int count)
{
    QRandomGenerator r(20240301);
    std::vector<Case> out;
    out.reserve(size_t(count));
    auto quantity = [&]() { return double(r.bounded(1, 1000000)) / 1000.0; };
    auto price = [&]() { return double(r.bounded(1, 100000000)) / 1000000.0; };
    auto amount = [&]() { return double(r.bounded(1, 10000000)) / 100.0; };
    while (int(out.size()) < count) {
        const double sign = r.bounded(4) == 0 ? -1.0 : 1.0;
        switch (r.bounded(6)) {
        case 0:
            out.push_back({sign * quantity() * price(), 6});
            break;
        case 1:
            out.push_back({sign * quantity() * price(), 2});
            break;
        case 2:
            out.push_back({sign * (amount() + amount() - amount()), 2});
            break;
        case 3:
            out.push_back({sign * (amount() / quantity()), int(r.bounded(0, 9))});
            break;
        case 4: {
            // Half way: d decimals and a 5 after them, read from its text.
            const int d = int(r.bounded(0, 7));
            const QString places =
                d > 0 ? QStringLiteral("%1").arg(r.bounded(0, int(std::pow(10, d))), d, 10, QLatin1Char('0')) : QString();
            const QString text = QString::number(r.bounded(0, 100000)) + QLatin1Char('.') + places + QLatin1Char('5');
            out.push_back({sign * text.toDouble(), d});
            break;
        }
        default:
            out.push_back({sign * (quantity() * price() + price() * quantity()), 6});
            break;
        }
    }
    return out;
}

} // namespace

class TestRounding : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    void init() { db::connectDatabasePath(m_dir.path() + QStringLiteral("/r.db"), true); }
    void cleanup() { db::closeDatabase(); }

    // The figures that showed the fault, ties, a carry into a new digit,
    // values already exact, and what has nothing left to round.
    void knownValues_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("rounded");
        QTest::newRow("a sale's profit") << 92.830959 << 6 << 92.830959;
        QTest::newRow("seven decimals up") << 368.96446080000004 << 6 << 368.964461;
        QTest::newRow("a cashier's half cent") << 2.675 << 2 << 2.68;
        QTest::newRow("negative half cent") << -2.675 << 2 << -2.68;
        QTest::newRow("1.005") << 1.005 << 2 << 1.01;
        QTest::newRow("half a millionth") << 0.0000005 << 6 << 0.000001;
        QTest::newRow("negative half a millionth") << -0.0000005 << 6 << -0.000001;
        QTest::newRow("under half a millionth") << -0.0000004 << 6 << 0.0;
        QTest::newRow("half to a whole") << 2.5 << 0 << 3.0;
        QTest::newRow("negative half to a whole") << -2.5 << 0 << -3.0;
        QTest::newRow("just under a half") << 0.49999999999999994 << 0 << 0.0;
        QTest::newRow("carry into a new digit") << 99999.9999995 << 6 << 100000.0;
        QTest::newRow("carry from nines") << 9.995 << 2 << 10.0;
        QTest::newRow("exact already") << 0.1 << 6 << 0.1;
        QTest::newRow("sum with a remainder") << 0.1 + 0.2 << 6 << 0.3;
        QTest::newRow("large, nothing to round") << 123456789012.34568 << 6 << 123456789012.34568;
        QTest::newRow("largest double") << 1.7976931348623157e308 << 2 << 1.7976931348623157e308;
        QTest::newRow("smallest double") << 5e-324 << 6 << 0.0;
        QTest::newRow("decimals below zero count as none") << 1234.5678 << -2 << 1235.0;
    }
    void knownValues()
    {
        QFETCH(double, x);
        QFETCH(int, decimals);
        QFETCH(double, rounded);
        QCOMPARE(bits(referenceRound(x, decimals)), bits(rounded));
        SqlRound sql(db::conn());
        QCOMPARE(bits(sql(x, decimals)), bits(rounded));
        QVERIFY(!std::signbit(sql(x, decimals)) || rounded < 0);
        if (decimals == kStoredDecimals) {
            QCOMPARE(bits(storedNumber(x)), bits(rounded));
            // A sum built in SQL, with the value bound as it stands.
            SqlRound sum(db::conn(), QStringLiteral("select %1").arg(db::storedSum(QStringLiteral("?1"))));
            QCOMPARE(bits(sum(x, decimals)), bits(rounded));
        }
    }

    // Over many values of the kinds the books hold, the SQL function and
    // storedNumber() give the reference's double to the last bit.
    void agreesWithTheReferenceOverBookValues()
    {
        const std::vector<Case> cases = bookValues(200000);
        SqlRound sql(db::conn());
        int sqlOff = 0;
        int storedOff = 0;
        QStringList first;
        for (const Case &c : cases) {
            const double want = referenceRound(c.x, c.decimals);
            const double got = sql(c.x, c.decimals);
            if (got != want || std::signbit(got) != std::signbit(want)) {
                ++sqlOff;
                if (first.size() < 5)
                    first << QStringLiteral("round(%1,%2)=%3, not %4").arg(bits(c.x)).arg(c.decimals).arg(bits(got), bits(want));
            }
            if (c.decimals == kStoredDecimals && storedNumber(c.x) != want) {
                ++storedOff;
                if (first.size() < 5)
                    first << QStringLiteral("storedNumber(%1)=%2, not %3")
                                 .arg(bits(c.x), bits(storedNumber(c.x)), bits(want));
            }
        }
        QVERIFY2(sqlOff == 0 && storedOff == 0,
                 qPrintable(QStringLiteral("%1 SQL and %2 stored values off; %3").arg(sqlOff).arg(storedOff)
                                .arg(first.join(QStringLiteral("; ")))));
    }

    // NULL stays NULL, whole numbers and number texts are rounded as numbers,
    // one argument rounds to a whole number, and the result is a real, as
    // SQLite's own round() gives it.
    void argumentsAsSqliteTakesThem_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("result");  // typeof:quote
        QTest::newRow("null") << "round(NULL)" << "null:NULL";
        QTest::newRow("null with decimals") << "round(NULL,2)" << "null:NULL";
        QTest::newRow("null decimals") << "round(2.5,NULL)" << "null:NULL";
        QTest::newRow("one argument") << "round(2.675)" << "real:3.0";
        QTest::newRow("integer") << "round(7,2)" << "real:7.0";
        QTest::newRow("negative integer") << "round(-7)" << "real:-7.0";
        QTest::newRow("number text") << "round('2.675',2)" << "real:2.68";
        QTest::newRow("text without a number") << "round('abc',2)" << "real:0.0";
        QTest::newRow("decimals as text") << "round(2.675,'2')" << "real:2.68";
        QTest::newRow("more decimals than a double holds") << "round(0.1,40)" << "real:0.1";
        QTest::newRow("no negative zero") << "round(-0.4)" << "real:0.0";
    }
    void argumentsAsSqliteTakesThem()
    {
        QFETCH(QString, expression);
        QFETCH(QString, result);
        QCOMPARE(db::getSqlValue(QStringLiteral("select typeof(%1)||':'||quote(%1)").arg(expression)), result);
    }

    // Every connection the program opens has the function: the account set,
    // the master database and any other named connection (restore checks,
    // a second desk, the benchmarks).
    void everyConnectionRoundsTheSameWay_data()
    {
        QTest::addColumn<QString>("connection");
        QTest::newRow("account set") << "account";
        QTest::newRow("master database") << "master";
        QTest::newRow("another connection") << "other";
    }
    void everyConnectionRoundsTheSameWay()
    {
        QFETCH(QString, connection);
        db::setProgramFolder(m_dir.path());
        if (connection == QLatin1String("master"))
            db::connectZtDatabase(true);
        else if (connection == QLatin1String("other"))
            db::openConnection(QStringLiteral("another"), db::currentDatabasePath(), false);
        {
            const QSqlDatabase database = connection == QLatin1String("master") ? db::ztConn()
                : connection == QLatin1String("other") ? QSqlDatabase::database(QStringLiteral("another"), false)
                                                        : db::conn();
            SqlRound sql(database);
            QCOMPARE(bits(sql(368.96446080000004, 6)), bits(368.964461));
            QCOMPARE(bits(sql(92.830959, 6)), bits(92.830959));
            QCOMPARE(bits(sql(2.675, 2)), bits(2.68));
        }
        db::setProgramFolder(QString());
        if (connection == QLatin1String("master"))
            db::closeZtDatabase();
        else if (connection == QLatin1String("other"))
            db::closeConnection(QStringLiteral("another"));
    }
};

JXC_TEST_CLASS(TestRounding)
#include "tst_rounding.moc"
