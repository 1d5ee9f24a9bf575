// Rounding, number text, display patterns, money and quantity display.
#include "testregistry.h"

#include "core/base/context.h"
#include "core/base/formats.h"
#include "core/db/db.h"

#include <QTest>

using namespace jxc;

// Checks the number rules behind what users see: rounding, plain number text, format patterns, and
// the display of money, footers and quantities. Each test slot is fed by the table of the slot
// named like it plus _data, one run per row. The three display slots check a value twice: first
// with the decimals passed straight to formatNumber, then through the shared context that
// formatAmount, formatAmountFooter and formatQuantity read. Both ways must give the same text, so
// a change to either side shows up here.
class TestFormats : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls init and cleanup around each data row, not once per slot. The display slots
    // write decimals and cs_cs003 into the shared context, so without the reset one row's settings
    // would reach the next.
    void init() { ctx().reset(); }
    // Leaves nothing behind for the next test class, since one process can run several in turn.
    void cleanup() { ctx().reset(); }

    // Columns are fetched by name, but a row streams its values in column order and they must
    // match the column's type: 5.0, not 5, for a double column.
    void roundToDecimals_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("expected");
        // d = 0
        QTest::newRow("0: +tie 2.5") << 2.5 << 0 << 3.0;
        // A tie goes toward positive infinity, not away from zero: 2.5 becomes 3 but -2.5 becomes
        // -2. The +tie and -tie rows repeat this pair at each number of decimals.
        QTest::newRow("0: -tie 2.5") << -2.5 << 0 << -2.0;
        QTest::newRow("0: +tie 1.5") << 1.5 << 0 << 2.0;
        QTest::newRow("0: -tie 1.5") << -1.5 << 0 << -1.0;
        QTest::newRow("0: +tie 0.5") << 0.5 << 0 << 1.0;
        QTest::newRow("0: -tie 0.5") << -0.5 << 0 << 0.0;
        QTest::newRow("0: below") << 2.4 << 0 << 2.0;
        QTest::newRow("0: -above") << -2.6 << 0 << -3.0;
        // Lies 5e-10 under the tie and must still round up as if it were 0.5, so the rounding has
        // to allow for a small shortfall.
        QTest::newRow("0: near tie") << 0.4999999995 << 0 << 1.0;
        // The same 5e-10 on its own must not lift a value near zero to 1.
        QTest::newRow("0: tiny") << 0.0000000005 << 0 << 0.0;
        // d = 1
        QTest::newRow("1: +tie 0.25") << 0.25 << 1 << 0.3;
        QTest::newRow("1: -tie 0.25") << -0.25 << 1 << -0.2;
        QTest::newRow("1: +tie 0.35") << 0.35 << 1 << 0.4;
        QTest::newRow("1: -tie 0.35") << -0.35 << 1 << -0.3;
        QTest::newRow("1: +tie 1.05") << 1.05 << 1 << 1.1;
        QTest::newRow("1: -tie 1.05") << -1.05 << 1 << -1.0;
        QTest::newRow("1: plain") << 7.24 << 1 << 7.2;
        // d = 2
        QTest::newRow("2: +tie 2.675") << 2.675 << 2 << 2.68;
        // 2.675 has no exact double; the stored value is slightly smaller. It must still count as
        // a tie, giving 2.68 above and -2.67 here.
        QTest::newRow("2: -tie 2.675") << -2.675 << 2 << -2.67;
        QTest::newRow("2: +tie 2.345") << 2.345 << 2 << 2.35;
        QTest::newRow("2: -tie 2.345") << -2.345 << 2 << -2.34;
        QTest::newRow("2: +tie 1.005") << 1.005 << 2 << 1.01;
        QTest::newRow("2: -tie 1.005") << -1.005 << 2 << -1.0;
        // Past the tie a negative value rounds to the nearest as usual: -1.006 gives -1.01, while
        // the tie -1.005 gives -1.0.
        QTest::newRow("2: -above") << -1.006 << 2 << -1.01;
        QTest::newRow("2: large") << 1234567.125 << 2 << 1234567.13;
        // d = 3
        QTest::newRow("3: +tie") << 1.0005 << 3 << 1.001;
        QTest::newRow("3: -tie") << -1.0005 << 3 << -1.0;
        QTest::newRow("3: +tie 2.3455") << 2.3455 << 3 << 2.346;
        QTest::newRow("3: -tie 2.3455") << -2.3455 << 3 << -2.345;
        // d = 4
        QTest::newRow("4: +tie small") << 0.00005 << 4 << 0.0001;
        QTest::newRow("4: -tie small") << -0.00005 << 4 << 0.0;
        QTest::newRow("4: +tie") << 1.23445 << 4 << 1.2345;
        QTest::newRow("4: -tie") << -1.23445 << 4 << -1.2344;
        // d = 5
        QTest::newRow("5: +tie small") << 0.000005 << 5 << 0.00001;
        QTest::newRow("5: -tie small") << -0.000005 << 5 << 0.0;
        QTest::newRow("5: +tie") << 3.141595 << 5 << 3.1416;
        QTest::newRow("5: -tie") << -3.141595 << 5 << -3.14159;
        // d = 6
        QTest::newRow("6: +tie small") << 0.0000005 << 6 << 0.000001;
        QTest::newRow("6: -tie small") << -0.0000005 << 6 << 0.0;
        QTest::newRow("6: +tie") << 1.2345675 << 6 << 1.234568;
        QTest::newRow("6: -tie") << -1.2345675 << 6 << -1.234567;
        // Again 5e-10 short of the tie, now with six decimals: the allowance is in the value
        // itself, not in units of the last decimal.
        QTest::newRow("6: near tie up") << 0.0000004995 << 6 << 0.000001;
        QTest::newRow("6: exact") << 0.123456 << 6 << 0.123456;
    }
    void roundToDecimals()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(double, expected);
        const double r = jxc::roundToDecimals(value, decimals);
        // Compares exactly, because QCOMPARE on doubles is fuzzy and would let a last-bit
        // difference pass. 17 significant digits in the message are enough to tell two doubles
        // apart.
        QVERIFY2(r == expected, qPrintable(QString("got %1, expected %2").arg(r, 0, 'g', 17).arg(expected, 0, 'g', 17)));
        // The comparison above cannot see this, as -0.0 == 0.0 holds. Rows such as -0.5 with 0
        // decimals, where a negative tie ends at zero, depend on it.
        QVERIFY(!std::signbit(r) || r != 0);  // never a negative zero
    }

    void numberText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("fraction") << 1234.5 << "1234.5";
        // The sum is 0.30000000000000004 as a double; the text must not show that tail.
        QTest::newRow("sum 0.1+0.2") << 0.1 + 0.2 << "0.3";
        QTest::newRow("rounded price") << jxc::roundToDecimals(2.675, 2) << "2.68";
        QTest::newRow("negative") << -2.25 << "-2.25";
        QTest::newRow("whole") << 100.0 << "100";
        QTest::newRow("no thousands") << 1234567.0 << "1234567";
        QTest::newRow("six decimals") << 0.000001 << "0.000001";
        // Large whole values must stay in plain digits, without an exponent.
        QTest::newRow("15 digits") << 1e15 << "1000000000000000";
        QTest::newRow("rounded zero") << jxc::roundToDecimals(-0.4, 0) << "0";
    }
    void numberText()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(jxc::numberText(value), text);
        // Text read back as a number and written again must come out the same, so a shown value
        // survives being parsed.
        QCOMPARE(jxc::numberText(jxc::textNumber(text)), text);
    }

    // A pattern holds the positive section, then the negative one after the semicolon. Quantities
    // have no 0 before the point in the negative section, and with 0 decimals no 0 at all;
    // quantityDisplay shows the effect of both.
    void patterns_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("amountNoSign");
        QTest::addColumn<QString>("footer");
        QTest::addColumn<QString>("quantity");
        QTest::newRow("0") << 0 << "￥,0;-￥,0" << "#,0;-#,0" << "#,0;-#,0" << "#;-#";
        QTest::newRow("1") << 1 << "￥,0.0;-￥,0.0" << "#,0.0;-#,0.0" << "#,0.0;-#,0.0" << "#0.0;-#.0";
        QTest::newRow("2") << 2 << "￥,0.00;-￥,0.00" << "#,0.00;-#,0.00" << "#,0.00;-#,0.00" << "#0.00;-#.00";
        QTest::newRow("3") << 3 << "￥,0.000;-￥,0.000" << "#,0.000;-#,0.000" << "#,0.000;-#,0.000" << "#0.000;-#.000";
        QTest::newRow("4") << 4 << "￥,0.0000;-￥,0.0000" << "#,0.0000;-#,0.0000" << "#,0.0000;-#,0.0000"
                           << "#0.0000;-#.0000";
        QTest::newRow("5") << 5 << "￥,0.00000;-￥,0.00000" << "#,0.00000;-#,0.00000" << "#,0.00000;-#,0.00000"
                           << "#0.00000;-#.00000";
        QTest::newRow("6") << 6 << "￥,0.000000;-￥,0.000000" << "#,0.000000;-#,0.000000"
                           << "#,0.000000;-#,0.000000" << "#0.000000;-#.000000";
        // Patterns exist for 0 to 6 decimals only; outside that range each kind gives an empty
        // string.
        QTest::newRow("7 out of range") << 7 << "" << "" << "" << "";
        QTest::newRow("-1 out of range") << -1 << "" << "" << "" << "";
    }
    void patterns()
    {
        QFETCH(int, decimals);
        QFETCH(QString, amount);
        QFETCH(QString, amountNoSign);
        QFETCH(QString, footer);
        QFETCH(QString, quantity);
        QCOMPARE(displayPattern(NumberKind::Amount, decimals, false), amount);
        QCOMPARE(displayPattern(NumberKind::Amount, decimals, true), amountNoSign);
        QCOMPARE(displayPattern(NumberKind::AmountFooter, decimals), footer);
        QCOMPARE(displayPattern(NumberKind::Quantity, decimals), quantity);
        // The length has no such range check: 7 decimals give 20 and -1 gives 12.
        QCOMPARE(editMaxLength(decimals), decimals + 13);
    }

    void moneyDisplay_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<bool>("noSign");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("2 pos") << 2 << false << 1234.5 << "￥1,234.50";
        QTest::newRow("2 neg: minus before sign") << 2 << false << -1234.5 << "-￥1,234.50";
        QTest::newRow("2 pos no sign") << 2 << true << 1234.5 << "1,234.50";
        QTest::newRow("2 neg no sign") << 2 << true << -1234.5 << "-1,234.50";
        QTest::newRow("2 zero") << 2 << false << 0.0 << "￥0.00";
        QTest::newRow("2 small") << 2 << false << 0.5 << "￥0.50";
        QTest::newRow("2 carry") << 2 << false << 999.995 << "￥1,000.00";
        // Display rounds ties away from zero, unlike roundToDecimals, which turns the same -2.675
        // into -2.67.
        QTest::newRow("2 tie away") << 2 << false << -2.675 << "-￥2.68";
        QTest::newRow("2 billions") << 2 << false << 1e9 << "￥1,000,000,000.00";
        QTest::newRow("0 pos") << 0 << false << 1234567.0 << "￥1,234,567";
        QTest::newRow("0 zero") << 0 << false << 0.0 << "￥0";
        // The minus depends on the rounded value: -0.4 becomes 0 and is shown without a sign.
        QTest::newRow("0 rounds to zero: no minus") << 0 << false << -0.4 << "￥0";
        QTest::newRow("0 neg") << 0 << false << -12.0 << "-￥12";
        QTest::newRow("1 neg near zero") << 1 << false << -0.04 << "￥0.0";
        QTest::newRow("3 pos") << 3 << false << 0.5 << "￥0.500";
        QTest::newRow("4 no sign") << 4 << true << 12345.6789 << "12,345.6789";
        QTest::newRow("6 neg") << 6 << false << -1234.000001 << "-￥1,234.000001";
        QTest::newRow("3 digits, no group") << 2 << false << 999.0 << "￥999.00";
        // With no pattern for 9 decimals the value falls back to plain text, without currency
        // sign, grouping or padding.
        QTest::newRow("out of range: number text") << 9 << false << 1234.5 << "1234.5";
    }
    void moneyDisplay()
    {
        QFETCH(int, decimals);
        QFETCH(bool, noSign);
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(formatNumber(value, NumberKind::Amount, decimals, noSign), text);
        // Through the login context: cs_xsws and cs_cs003.
        ctx().setXsws(decimals);
        // The parameter is text and works in the negative: "True" leaves the currency sign out.
        ctx().setParam("cs_cs003", noSign ? "True" : "False");
        QCOMPARE(formatAmount(value), text);
    }

    void amountFooter_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("2 pos") << 2 << 1234.5 << "1,234.50";
        QTest::newRow("2 neg") << 2 << -1234.5 << "-1,234.50";
        QTest::newRow("0 zero") << 0 << 0.0 << "0";
        QTest::newRow("0 neg") << 0 << -1234567.0 << "-1,234,567";
        QTest::newRow("3 pos") << 3 << 0.1 << "0.100";
    }
    void amountFooter()
    {
        QFETCH(int, decimals);
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(formatNumber(value, NumberKind::AmountFooter, decimals), text);
        ctx().setXsws(decimals);
        ctx().setParam("cs_cs003", "False");  // the sign is on, footers still carry none
        QCOMPARE(formatAmountFooter(value), text);
    }

    void quantityDisplay_data()
    {
        QTest::addColumn<int>("decimals");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("2 pos, no thousands") << 2 << 1234.5 << "1234.50";
        // The negative section "-#.00" requires no digit before the point, so -0.5 loses its zero
        // while 0.5 keeps it.
        QTest::newRow("2 neg half: no leading 0") << 2 << -0.5 << "-.50";
        QTest::newRow("2 pos half") << 2 << 0.5 << "0.50";
        QTest::newRow("2 zero") << 2 << 0.0 << "0.00";
        QTest::newRow("2 neg") << 2 << -12.0 << "-12.00";
        QTest::newRow("0 zero is empty") << 0 << 0.0 << "";
        // "#" shows no digit for zero, and 0.4 is already 0 after rounding, so the text is empty.
        QTest::newRow("0 rounds to zero is empty") << 0 << 0.4 << "";
        QTest::newRow("0 pos") << 0 << 5.0 << "5";
        QTest::newRow("0 neg") << 0 << -5.0 << "-5";
        QTest::newRow("0 large") << 0 << -1234567.0 << "-1234567";
        QTest::newRow("1: 2 shows 2.0") << 1 << 2.0 << "2.0";
        QTest::newRow("3 neg") << 3 << -12.3456 << "-12.346";
        QTest::newRow("6 pos") << 6 << 1.5 << "1.500000";
    }
    void quantityDisplay()
    {
        QFETCH(int, decimals);
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(formatNumber(value, NumberKind::Quantity, decimals), text);
        // Quantities take their decimals from their own context setting, not from the one money
        // uses.
        ctx().setCbjs(decimals);
        QCOMPARE(formatQuantity(value), text);
    }

    // Covers pattern features that the built-in patterns above do not use.
    void formatFloatOther_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("one section negative") << "0.00" << -1.5 << "-1.50";
        // A third section, when present, replaces the text for zero.
        QTest::newRow("zero section") << "0.00;-0.00;'零'" << 0.0 << "零";
        QTest::newRow("quoted literal") << "0.0\"元\"" << 3.25 << "3.3元";
        QTest::newRow("optional decimals") << "0.##" << 3.5 << "3.5";
        // "#" after the point drops a zero digit, and the point goes too when no decimals remain:
        // 3.0 gives "3".
        QTest::newRow("optional decimals none") << "0.##" << 3.0 << "3";
    }
    void formatFloatOther()
    {
        QFETCH(QString, pattern);
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(formatFloat(pattern, value), text);
    }
};

// Registers the class under the name "TestFormats" before main runs, which is the name to give on
// the command line.
JXC_TEST_CLASS(TestFormats)
#include "tst_formats.moc"
