// Salesperson performance and commission: a table of histories with the
// staff row each must give, the listing rules of the staff statement, and
// the customer breakdown against its staff row.
#include "testregistry.h"

#include "accountskit.h"

#include "accounts/commission.h"
#include "core/base/context.h"
#include "core/db/db.h"
#include "core/sets/settlement.h"

#include <QTest>

using namespace jxc;
using namespace jxc::accounts;
using namespace ledgerkit;

namespace {

// The Commission objects in these tests span these two dates, so the opening purchase of
// 2024-02-01 and the vouchers of 2024-02-10 and 2024-04-01 fall outside.
const QDate kFrom(2024, 3, 1);
const QDate kTo(2024, 3, 31);

// Runs one history item:
//   "staff <code> <name> <rate> [disabled]"
//   "class <goods> <g_tclb> <g_tc>"
//   "by <staff> <document spec>"      audited through the real audit
//   "saved <staff> <document spec>"   saved, not audited
//   "SK|YS <staff> <customer> <date> <amount>"   a posted voucher row
//   "rename <staff> <name>"
//   "settle <date>"
//   "bound"   logs in as an operator bound to warehouse 100001 only
void run(const QString &item)
{
    // Fields are split at blanks, so a staff name in an item cannot contain one.
    const QStringList f = item.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const QString op = f.at(0);
    if (op == QLatin1String("staff")) {
        // The staff row has to exist before the update can put the rate on it. A fifth word,
        // whatever it says, sets u_jy to 1.
        addHandler(f.at(1), f.at(2));
        db::execSql(QStringLiteral("update jxc_user set u_tc=?,u_jy=? where u_sn=?"),
                    {f.at(3).toDouble(), f.size() > 4 ? 1 : 0, f.at(1)});
    } else if (op == QLatin1String("class")) {
        db::execSql(QStringLiteral("update jxc_goods set g_tclb=?,g_tc=? where g_sn=?"),
                    {f.at(2).toInt(), f.at(3).toDouble(), f.at(1)});
    } else if (op == QLatin1String("by") || op == QLatin1String("saved")) {
        // The words after the staff code are joined again into the document spec; the handler
        // stands outside that spec and is set on the parsed document.
        TradeDoc d = parseDoc(f.mid(2).join(QLatin1Char(' ')));
        d.handler = f.at(1);
        if (op == QLatin1String("by"))
            auditTrade(d);
        else
            saveTrade(d);
    } else if (op == QLatin1String("SK") || op == QLatin1String("YS")) {
        // The amount fills one of two columns and the other stays 0: the first for YS, the second
        // for SK.
        const double amount = f.at(4).toDouble();
        accountskit::addLedgerRow(QStringLiteral("kh"), f.at(2), f.at(3), op == QLatin1String("YS") ? amount : 0,
                                  op == QLatin1String("SK") ? amount : 0, f.at(1), op);
    } else if (op == QLatin1String("rename")) {
        db::execSql(QStringLiteral("update jxc_user set u_name=? where u_sn=?"), {f.at(2), f.at(1)});
    } else if (op == QLatin1String("settle")) {
        settleBooks(f.at(1), QStringLiteral("2024-07-01"));
    } else if (op == QLatin1String("bound")) {
        accountskit::loginWarehouseKeeper(QStringLiteral("100001"));
    } else {
        // QFAIL returns from run only. The caller's loop goes on with the next item, but the test
        // is already marked as failed.
        QFAIL(qPrintable(QStringLiteral("unknown history item: ") + item));
    }
}

// Gives an empty map when the statement returns no row and also when it returns several, so a
// staff member listed twice fails the caller's check as well.
QVariantMap staffRowOf(const QString &code)
{
    const AccountSql s = Commission(kFrom, kTo).staffSql(code);
    const QList<QVariantMap> rows = db::selectRows(s.sql, s.binds);
    return rows.size() == 1 ? rows.first() : QVariantMap();
}

} // namespace

// Checks the statements of Commission against figures worked out by hand. Qt Test calls init and
// cleanup around each data row too, so a goods class, a rename or a settlement from one history
// cannot reach the next.
class TestCommission : public QObject {
    Q_OBJECT

private slots:
    void init()
    {
        m_set = std::make_unique<accountskit::AccountsSet>();
        // Stock in both warehouses before the period, so sales never run short.
        for (const QString &wh : {QStringLiteral("100001"), QStringLiteral("100002")})
            auditTrade(parseDoc(QStringLiteral("CJ 2024-02-01 wh=%1 : G1 100x10; G2 100x10; G3 100x10; G4 100x10").arg(wh)));
        // The 3 is a percentage: 1000 collected earns 30. The histories below rely on this staff
        // member and rate.
        run(QStringLiteral("staff 100003 王五 3"));
    }
    void cleanup() { m_set.reset(); }

    // The expected totals follow one sum: 3 % of sfje less the amounts of the classed lines, plus
    // the class commissions xstca, xstcb and xstcc, less the gift parts zptca and zptcb. The base
    // may fall below zero and then lowers the total.
    void staffRow_data()
    {
        QTest::addColumn<QStringList>("history");
        QTest::addColumn<QString>("expected");  // "field=value ..." of staff 100003

        QTest::newRow("no business lists zeros")
            << QStringList{} << "yfje=0 thje=0 hjje=0 sfje=0 wfje=0 tcje=0 u_tc=3";
        QTest::newRow("staff rate on collected class-0 sales")
            << QStringList{"by 100003 XS 2024-03-05 : G1 10x100"} << "yfje=1000 hjje=1000 sfje=1000 wfje=0 tcje=30";
        QTest::newRow("unpaid class-0 sale earns nothing yet")
            << QStringList{"by 100003 XS 2024-03-05 paid=0 : G1 10x100"} << "yfje=1000 sfje=0 wfje=1000 tcje=0";
        // 5 % of 200 is 10, and the base is 200 - 200 = 0, so nothing is added at the staff rate.
        QTest::newRow("class 2 paid: the line leaves the base")
            << QStringList{"class G2 2 5", "by 100003 XS 2024-03-05 : G2 2x100"}
            << "yfje=200 sfje=200 xstcjeb=200 xstcb=10 tcje=10";
        // With nothing collected the base is 0 - 200, which costs 6 at 3 %; 10 - 6 leaves 4.
        QTest::newRow("class 2 unpaid: the line leaves the base all the same")
            << QStringList{"class G2 2 5", "by 100003 XS 2024-03-05 paid=0 : G2 2x100"}
            << "sfje=0 xstcjeb=200 xstcb=10 tcje=4";
        // 4 units at 2.5 earn 10, and the base of -200 takes 6 off again.
        QTest::newRow("class 1 per unit")
            << QStringList{"class G3 1 2.5", "by 100003 XS 2024-03-05 paid=0 : G3 4x50"} << "xstca=10 xstcjea=200 tcje=4";
        // The profit is 200 - 2 x 60 = 80, of which 10 % is 8; less 6 for the base of -200 that
        // makes 2.
        QTest::newRow("class 3 on gross profit")
            << QStringList{"class G4 3 10", "by 100003 XS 2024-03-05 paid=0 : G4 2x100 cost=60"}
            << "xstcjec=200 xstcc=8 tcje=2";
        QTest::newRow("collection raises, registration lowers")
            << QStringList{"SK 100003 100002 2024-03-10 500", "YS 100003 100002 2024-03-12 200"}
            << "skje=500 yskje=200 sfje=300 tcje=9";
        QTest::newRow("vouchers outside the period do not count")
            << QStringList{"SK 100003 100002 2024-02-10 500", "YS 100003 100002 2024-04-01 200"} << "sfje=0";
        // The return counts against both sides: 1000 - 200 = 800 sold and collected, and 3 % of
        // 800 is 24.
        QTest::newRow("customer return lowers the amounts")
            << QStringList{"by 100003 XS 2024-03-05 : G1 10x100", "by 100003 XT 2024-03-08 : G1 2x100"}
            << "yfje=1000 thje=200 thsfje=-200 hjje=800 sfje=800 tcje=24";
        QTest::newRow("returns lower the class commission")
            << QStringList{"class G2 2 5", "by 100003 XS 2024-03-05 paid=0 : G2 2x100",
                           "by 100003 XT 2024-03-08 paid=0 : G2 1x100"}
            << "xstcjeb=100 xstcb=5 thje=100";
        // The 5 gift units earn 5 x 2 = 10 in xstca, and zptca takes the same 10 off. What remains
        // is 3 % of the 100 paid for G1.
        QTest::newRow("gift on an audited sale nets nothing")
            << QStringList{"class G3 1 2", "by 100003 XS 2024-03-05 : G1 1x100; G3 5x0 gift"}
            << "xstca=10 zptca=10 tcje=3";
        QTest::newRow("gift on a sale not audited changes nothing")
            << QStringList{"class G3 1 2", "saved 100003 XS 2024-03-05 : G1 1x100; G3 5x0 gift"}
            << "yfje=0 xstca=0 zptca=0 tcje=0";
        // A gift has cost but no amount, so its profit is -60 and 10 % of it is -6. Subtracting
        // the equal zptcb brings the total back to 0.
        QTest::newRow("class-3 gift nets nothing")
            << QStringList{"class G4 3 10", "by 100003 XS 2024-03-05 paid=0 : G4 1x0 cost=60 gift"}
            << "zptcb=-6 xstcc=-6 tcje=0";
        // The amounts stay with the staff code while the class columns drop to 0. The 200
        // collected then earns the plain 3 %, which is 6 instead of 10.
        QTest::newRow("renamed staff: old ledger rows leave the classes")
            << QStringList{"class G2 2 5", "by 100003 XS 2024-03-05 : G2 2x100", "rename 100003 王五一"}
            << "yfje=200 sfje=200 xstcjeb=0 xstcb=0 tcje=6";
        // The sale is in warehouse 100002 and the operator is bound to 100001, yet the figures
        // must equal those of the gift case above.
        QTest::newRow("bound operator sees the administrator's figure")
            << QStringList{"class G3 1 2", "by 100003 XS 2024-03-05 wh=100002 : G1 1x100; G3 5x0 gift", "bound"}
            << "xstca=10 zptca=10 tcje=3";
        // If the 300 were counted, sfje would be -300 and tcje -9.
        QTest::newRow("settlement's carried registration is not counted")
            << QStringList{"YS 100003 100002 2024-03-02 300", "settle 2024-03-10"} << "yskje=0 sfje=0 tcje=0";
        QTest::newRow("other staff's business stays theirs")
            << QStringList{"staff 100004 赵六 5", "by 100004 XS 2024-03-05 : G1 10x100", "SK 100004 100002 2024-03-06 50"}
            << "yfje=0 sfje=0 skje=0 tcje=0";
    }
    void staffRow()
    {
        QFETCH(QStringList, history);
        QFETCH(QString, expected);
        for (const QString &item : history)
            run(item);
        const QVariantMap row = staffRowOf(QStringLiteral("100003"));
        QVERIFY2(!row.isEmpty(), "staff 100003 not listed");
        // Only the fields named in the expectation are compared; a row of the table leaves out
        // figures it does not pin down.
        for (const QString &pair : expected.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
            const QString field = pair.section(QLatin1Char('='), 0, 0);
            const double want = pair.section(QLatin1Char('='), 1).toDouble();
            // A missing field would read as 0 and pass wherever 0 is expected, so its presence is
            // checked first.
            QVERIFY2(row.contains(field), qPrintable(field));
            const double got = row.value(field).toDouble();
            QVERIFY2(qAbs(got - want) < 1e-6, qPrintable(QStringLiteral("%1: %2, expected %3").arg(field).arg(got).arg(want)));
        }
    }

    // Covers who is listed and in which order, the choice of a single code, and the printed
    // report. The sale is posted after the listing checks, just before the report that needs it.
    void listing()
    {
        run(QStringLiteral("staff 100004 停用员工 1 disabled"));
        addHandler(QStringLiteral("100005"), QString());
        const AccountSql all = Commission(kFrom, kTo).staffSql();
        QStringList codes;
        for (const QVariantMap &r : db::selectRows(all.sql, all.binds))
            codes << r.value(QStringLiteral("u_sn")).toString();
        // Disabled staff are listed, a staff member without a name never.
        QCOMPARE(codes, (QStringList{"100001", "100002", "100003", "100004"}));
        // The chosen code is bound, never spliced into the statement.
        const AccountSql one = Commission(kFrom, kTo).staffSql(QStringLiteral("100003' or '1'='1"));
        QVERIFY(db::selectRows(one.sql, one.binds).isEmpty());
        // The commission report prints the staff rows with their sums.
        run(QStringLiteral("by 100003 XS 2024-03-05 : G1 10x100"));
        // 1000 collected at 3 % must print as 30.00.
        const QString pdf = accountskit::pdfText(Commission(kFrom, kTo).report());
        QVERIFY2(pdf.contains(QStringLiteral("业务员提成")) && pdf.contains(QStringLiteral("王五"))
                     && pdf.contains(QStringLiteral("提成金额：30.00")),
                 qPrintable(pdf));
    }

    // Customer 100002 has 1000 - 100 = 900 sold and 300 - 100 + 500 = 700 collected. Customer
    // 100003 has 200 sold and 200 - 40 = 160 collected. The sale and the SK of staff 100001 for
    // customer 100003 are there to show that another handler's business stays out.
    void customerBreakdownAgreesWithStaffRow()
    {
        addCustomer(QStringLiteral("100003"), QStringLiteral("三号客户"));
        addCustomer(QStringLiteral("100004"), QStringLiteral("无业务客户"));
        for (const QString &item : {QStringLiteral("class G2 2 5"), QStringLiteral("by 100003 XS 2024-03-05 paid=300 : G1 10x100"),
                                    QStringLiteral("by 100003 XS 2024-03-06 partner=100003 : G2 2x100"),
                                    QStringLiteral("by 100003 XT 2024-03-08 : G1 1x100"),
                                    QStringLiteral("by 100001 XS 2024-03-06 partner=100003 : G1 1x100"),
                                    QStringLiteral("SK 100003 100002 2024-03-10 500"),
                                    QStringLiteral("YS 100003 100003 2024-03-12 40"),
                                    QStringLiteral("SK 100001 100003 2024-03-12 70")})
            run(item);
        const AccountSql s = Commission(kFrom, kTo).customerSql(QStringLiteral("100003"));
        const QList<QVariantMap> rows = db::selectRows(s.sql, s.binds);
        QStringList listed;
        double hjje = 0, sfje = 0, wfje = 0;
        for (const QVariantMap &r : rows) {
            // Code, sales and collections go into one text, so a single comparison also checks the
            // order of the customers and that none is missing.
            listed << r.value(QStringLiteral("kh_sn")).toString() + QLatin1Char('=')
                          + numberText(r.value(QStringLiteral("hjje")).toDouble()) + QLatin1Char('/')
                          + numberText(r.value(QStringLiteral("sfje")).toDouble());
            hjje += r.value(QStringLiteral("hjje")).toDouble();
            sfje += r.value(QStringLiteral("sfje")).toDouble();
            wfje += r.value(QStringLiteral("wfje")).toDouble();
        }
        // Every customer, those without business at zero.
        QCOMPARE(listed, (QStringList{"100001=0/0", "100002=900/700", "100003=200/160", "100004=0/0"}));
        // The customers' sums, 1100 for hjje and 860 for sfje, must meet the staff row, which
        // comes from a separate statement.
        const QVariantMap staff = staffRowOf(QStringLiteral("100003"));
        QCOMPARE(hjje, staff.value(QStringLiteral("hjje")).toDouble());
        QCOMPARE(sfje, staff.value(QStringLiteral("sfje")).toDouble());
        QCOMPARE(wfje, staff.value(QStringLiteral("wfje")).toDouble());
    }

    // The row the settlement carries forward keeps its type and handler, so a sum that went by
    // those two alone could take in the 300. The last check proves that such a row exists;
    // otherwise the zeros would show nothing.
    void customerBreakdownSkipsCarriedRegistration()
    {
        run(QStringLiteral("YS 100003 100002 2024-03-02 300"));
        run(QStringLiteral("settle 2024-03-10"));
        const AccountSql s = Commission(kFrom, kTo).customerSql(QStringLiteral("100003"));
        for (const QVariantMap &r : db::selectRows(s.sql, s.binds))
            QCOMPARE(r.value(QStringLiteral("yskje")).toDouble(), 0.0);
        // The carried row is there, with the type and handler of the YS.
        QCOMPARE(value("select k_djlx||'|'||u_sn||'|'||cast(k_yfje as integer) from jxc_ysyfk where gl_djh='' and k_type='kh' and k_ghskh='100002'"),
                 QString("YS|100003|300"));
    }

private:
    // Holds the books of the running test. init creates it before anything touches the database,
    // and cleanup drops it.
    std::unique_ptr<accountskit::AccountsSet> m_set;
};

// The .moc include that follows is needed because a class with Q_OBJECT is defined in this source
// file and not in a header.
JXC_TEST_CLASS(TestCommission)
#include "tst_commission.moc"
