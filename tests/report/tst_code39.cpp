// Code 39: the symbols of the standard table, whole texts framed by '*', the
// refusal of characters outside the set, and the bars as drawn on a page.
#include "testregistry.h"

#include "report/code39.h"
#include "report/reportengine.h"
#include "report/reportrender.h"

#include <QImage>
#include <QPainter>
#include <QTest>

using namespace jxc::report;

namespace {

// The standard table as module strings (narrow = 1 module, wide = 2 modules,
// '1' bar, '0' space), as barcode font tables print it.
const QMap<QChar, QString> &standardModules()
{
    // Built once, on the first call, and shared by the tests. It holds 24 of the 44 symbols, so a
    // test that looks a character up here must keep to these keys.
    static const QMap<QChar, QString> m = {
        {QLatin1Char('0'), QStringLiteral("101001101101")}, {QLatin1Char('1'), QStringLiteral("110100101011")},
        {QLatin1Char('2'), QStringLiteral("101100101011")}, {QLatin1Char('3'), QStringLiteral("110110010101")},
        {QLatin1Char('9'), QStringLiteral("101100101101")}, {QLatin1Char('A'), QStringLiteral("110101001011")},
        {QLatin1Char('C'), QStringLiteral("110110100101")}, {QLatin1Char('D'), QStringLiteral("101011001011")},
        {QLatin1Char('E'), QStringLiteral("110101100101")}, {QLatin1Char('G'), QStringLiteral("101010011011")},
        {QLatin1Char('J'), QStringLiteral("101011001101")}, {QLatin1Char('K'), QStringLiteral("110101010011")},
        {QLatin1Char('O'), QStringLiteral("110101101001")}, {QLatin1Char('T'), QStringLiteral("101011011001")},
        {QLatin1Char('U'), QStringLiteral("110010101011")}, {QLatin1Char('Z'), QStringLiteral("100110110101")},
        {QLatin1Char('-'), QStringLiteral("100101011011")}, {QLatin1Char('.'), QStringLiteral("110010101101")},
        {QLatin1Char(' '), QStringLiteral("100110101101")}, {QLatin1Char('$'), QStringLiteral("100100100101")},
        {QLatin1Char('/'), QStringLiteral("100100101001")}, {QLatin1Char('+'), QStringLiteral("100101001001")},
        {QLatin1Char('%'), QStringLiteral("101001001001")}, {QLatin1Char('*'), QStringLiteral("100101101101")},
    };
    return m;
}

// n/w elements (bar first) as modules with wide = 2.
QString toModules(const QString &pattern)
{
    // Even positions are bars and odd ones spaces. '*' is nwnnwnwnn, which gives 1 00 1 0 11 0 11
    // 0 1, or "100101101101". The parity also holds across a whole text: nine elements plus one
    // gap make ten, so each symbol starts on an even position again.
    QString out;
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar bit = i % 2 == 0 ? QLatin1Char('1') : QLatin1Char('0');
        out += pattern.at(i) == QLatin1Char('w') ? QString(2, bit) : QString(bit);
    }
    return out;
}

// Reads the bars back from a picture: the run lengths of dark and light
// pixels along the middle line, classified narrow or wide.
QString scanPattern(const QImage &image, const QRect &area)
{
    // A single pixel row is read, a third of the way down the area. It has to cross the bars and
    // nothing else dark, or the extra runs end up in the pattern.
    const int y = area.top() + area.height() / 3;
    QList<int> runs;
    bool dark = false;
    int run = 0;
    bool started = false;
    for (int x = area.left(); x <= area.right(); ++x) {
        const bool d = qGray(image.pixel(x, y)) < 128;
        // Light pixels before the first bar are skipped, so the first run is a bar, as in the
        // encoder's patterns.
        if (!started) {
            if (!d)
                continue;
            started = true;
            dark = true;
            run = 1;
            continue;
        }
        if (d == dark) {
            ++run;
        } else {
            runs.append(run);
            dark = d;
            run = 1;
        }
    }
    // The last run counts only if it is dark. The light margin after the final bar is dropped;
    // otherwise it would read as one more wide space.
    if (started && dark)
        runs.append(run);
    if (runs.isEmpty())
        return {};
    // The narrowest run is the unit, so the result does not depend on the resolution. With a
    // narrowest run of 5 pixels the limit is 8: a run of 6 blurred by rounding stays narrow, while
    // 12 (ratio 2.5) or 15 (ratio 3) is wide.
    const int narrow = *std::min_element(runs.begin(), runs.end());
    QString out;
    for (int r : runs)
        out += r > narrow * 1.6 ? QLatin1Char('w') : QLatin1Char('n');
    return out;
}

} // namespace

class TestCode39 : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void standardSymbols()
    {
        for (auto it = standardModules().cbegin(); it != standardModules().cend(); ++it) {
            const QString p = code39::characterPattern(it.key());
            // Nine elements with exactly three wide ones is the rule that gives Code 39 its name.
            QCOMPARE(p.size(), 9);
            QCOMPARE(p.count(QLatin1Char('w')), 3);
            QVERIFY2(toModules(p) == it.value(), qPrintable(QStringLiteral("symbol '%1'").arg(it.key())));
        }
        // Every character of the set has its own symbol.
        QSet<QString> seen;
        for (QChar c : code39::characterSet())
            seen.insert(code39::characterPattern(c));
        // '*' is added by hand because the character set leaves it out: 43 characters plus the
        // start/stop sign give 44. Two characters sharing a pattern would make the set smaller.
        seen.insert(code39::characterPattern(QLatin1Char('*')));
        QCOMPARE(seen.size(), 44);
        QCOMPARE(code39::characterSet().size(), 43);
    }

    void encodeTexts_data()
    {
        // The texts use only characters found in standardModules(), from which the expected bars
        // are built.
        QTest::addColumn<QString>("text");
        QTest::newRow("one letter") << QStringLiteral("A");
        QTest::newRow("digits") << QStringLiteral("0123");
        QTest::newRow("word with dash") << QStringLiteral("CODE-39");
        QTest::newRow("specials") << QStringLiteral("$/+%");
        QTest::newRow("space and dot") << QStringLiteral("9. Z");
        QTest::newRow("mixed row ends") << QStringLiteral("JKTU");
    }
    void encodeTexts()
    {
        QFETCH(QString, text);
        const Code39Result r = code39::encode(text);
        QVERIFY2(r.ok, qPrintable(r.error));
        QVERIFY(r.error.isEmpty());
        // '*', the characters, '*', each followed by a narrow gap but the last.
        QString expected = standardModules().value(QLatin1Char('*'));
        for (QChar c : text) {
            // QMap::value() returns an empty string for a missing key, which would show up as a
            // wrong pattern; this check names the real cause.
            QVERIFY2(standardModules().contains(c), "test table lacks the character");
            expected += QLatin1Char('0') + standardModules().value(c);
        }
        expected += QLatin1Char('0') + standardModules().value(QLatin1Char('*'));
        // For "A" both sides are 38 modules: three symbols of 12 and two gaps of 1.
        QCOMPARE(toModules(r.pattern), expected);
    }

    void refusesOutsideTheSet_data()
    {
        QTest::addColumn<QString>("text");
        // The position is the zero-based index of the first refused character: "12货号" gives 2
        // although two characters are outside the set. An empty text has no such character and
        // gives -1.
        QTest::addColumn<int>("position");
        QTest::newRow("lower case") << QStringLiteral("abc") << 0;
        QTest::newRow("lower case later") << QStringLiteral("AB9x") << 3;
        QTest::newRow("start/stop inside") << QStringLiteral("AB*C") << 2;
        QTest::newRow("chinese") << QStringLiteral("12货号") << 2;
        QTest::newRow("underscore") << QStringLiteral("A_B") << 1;
        QTest::newRow("empty") << QString() << -1;
    }
    void refusesOutsideTheSet()
    {
        QFETCH(QString, text);
        QFETCH(int, position);
        const Code39Result r = code39::encode(text);
        QVERIFY(!r.ok);
        QVERIFY(r.pattern.isEmpty());
        QVERIFY(!r.error.isEmpty());
        QCOMPARE(r.errorPosition, position);
        // With position -1 there is no character to look for, and text.at(-1) would be out of
        // range.
        if (position >= 0)
            QVERIFY2(r.error.contains(text.at(position)), qPrintable(r.error));
    }

    // The bars on a rendered page read back as the symbol's pattern.
    void drawnBarsReadBack_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("ratio");
        QTest::newRow("ratio 3") << QStringLiteral("G0001") << 3.0;
        QTest::newRow("ratio 2.5") << QStringLiteral("6901234-X") << 2.5;
    }
    void drawnBarsReadBack()
    {
        QFETCH(QString, text);
        QFETCH(double, ratio);
        Report r;
        ReportBand &band = r.page.addBand(BandType::ReportTitle, 30);
        auto bar = std::make_unique<BarcodeObject>();
        bar->geometry = QRectF(0, 0, 120, 20);
        bar->text = text;
        bar->ratio = ratio;
        // The band takes ownership and `bar` is null afterwards, so its properties are set before
        // this line.
        band.add(std::move(bar));
        const PreparedReport p = r.prepare();
        QVERIFY(p.warnings.isEmpty());
        const double dpi = 600;
        const QImage image = renderPageImage(p.pages.first(), dpi);
        const double k = dpi / 25.4;
        // In millimetres: 8 to 132 across, which leaves 2 mm of margin on both sides of a 120 mm
        // barcode starting at 10, and 15 down from 10. scanPattern() then reads at about 15 mm, a
        // quarter of the way down the 20 mm object.
        const QRect area(int((10 - 2) * k), int(10 * k), int((120 + 4) * k), int(15 * k));
        // The expected value comes from the encoder itself, so this checks the drawing only, and
        // characters missing from standardModules(), such as 'X', may be used.
        QCOMPARE(scanPattern(image, area), code39::encode(text).pattern);
    }

    void refusalIsVisible()
    {
        Report r;
        ReportDataset data({QStringLiteral("tm_code")}, {});
        data.appendRow({QStringLiteral("ab12")});
        r.setDataset(QStringLiteral("frxDBDataset1"), data);
        ReportBand &band = r.page.addBand(BandType::MasterData, 30);
        band.dataset = QStringLiteral("frxDBDataset1");
        auto bar = std::make_unique<BarcodeObject>();
        bar->geometry = QRectF(0, 0, 80, 20);
        // The object's text is an expression, so the lower-case letters arrive only with the data
        // row, and the refusal has to happen in prepare().
        bar->text = QStringLiteral("[frxDBDataset1.\"tm_code\"]");
        band.add(std::move(bar));
        const PreparedReport p = r.prepare();
        QCOMPARE(p.warnings.size(), 1);
        QVERIFY2(p.warnings.first().contains(QStringLiteral("条码错误")) && p.warnings.first().contains(QStringLiteral("ab12")),
                 qPrintable(p.warnings.first()));
        const PreparedItem &item = p.pages.first().items.first();
        QVERIFY(!item.barcodeOk);
        // The refused text stays in the item, already resolved from the expression.
        QCOMPARE(item.text, QStringLiteral("ab12"));

        // Drawn as a red crossed box, not as bars.
        const QImage image = renderPageImage(p.pages.first(), 100);
        const double k = 100 / 25.4;
        // The loops cover the object's 80 x 20 mm, about 315 x 79 pixels at 100 dpi. The colour
        // limits are loose so that softened line edges still count.
        int red = 0, black = 0;
        for (int y = int(10 * k); y < int(30 * k); ++y)
            for (int x = int(10 * k); x < int(90 * k); ++x) {
                const QColor c = image.pixelColor(x, y);
                if (c.red() > 150 && c.green() < 90 && c.blue() < 90)
                    ++red;
                else if (qGray(c.rgb()) < 60)
                    ++black;
            }
        // A one-pixel outline of that region alone has over 700 pixels, so 200 leaves room for
        // blurred edges.
        QVERIFY2(red > 200, qPrintable(QString::number(red)));
        QVERIFY2(black < red, "no bars where the text was refused");
    }
};

JXC_TEST_CLASS(TestCode39)
#include "tst_code39.moc"
