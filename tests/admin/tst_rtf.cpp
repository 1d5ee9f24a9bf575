// The RTF of the notes pad: formatted Chinese notes survive writing and
// reading; what is written is 7-bit RTF with \uN escapes and GBK fallbacks
// that word processors read; files of other writers (GBK bytes, Big5, \uc1,
// destinations to skip, nested groups) are read.
#include "testregistry.h"

#include "admin/rtf.h"

#include <QTest>

using namespace jxc::rtf;

namespace {

CharFormat fmt(bool b, bool i, bool u, const QString &font, double size, std::optional<unsigned> color = std::nullopt)
{
    CharFormat f;
    f.bold = b;
    f.italic = i;
    f.underline = u;
    f.font = font;
    f.pointSize = size;
    f.color = color;
    return f;
}

Paragraph para(Alignment a, QList<Run> runs)
{
    Paragraph p;
    p.alignment = a;
    p.runs = std::move(runs);
    return p;
}

QString describe(const Document &d)
{
    QStringList out;
    out << "default=" + d.defaultFont;
    for (const Paragraph &p : d.paragraphs) {
        out << QString("P%1").arg(int(p.alignment));
        for (const Run &r : p.runs)
            out << QString("  [%1] b%2 i%3 u%4 %5 %6 %7")
                       .arg(r.text)
                       .arg(r.format.bold)
                       .arg(r.format.italic)
                       .arg(r.format.underline)
                       .arg(r.format.font)
                       .arg(r.format.pointSize)
                       .arg(r.format.color ? QString::number(*r.format.color, 16) : QString("auto"));
    }
    return out.join('\n');
}

// A document as the notes pad writes it: every run with its font.
Document note()
{
    Document d;
    d.paragraphs = {
        para(Alignment::Left, {{"今天 10:30 ", fmt(false, false, false, "宋体", 12)},
                               {"联系供货商", fmt(true, false, false, "宋体", 12)},
                               {"（宏达）", fmt(false, true, true, "黑体", 14, 0xff0000)}}),
        para(Alignment::Center, {{"Total: 1,234.50 元", fmt(false, false, false, "DejaVu Sans", 10.5, 0x000080)}}),
        para(Alignment::Left, {}),
        para(Alignment::Right, {{"第一行\n第二行\t制表", fmt(true, true, false, "宋体", 18)}}),
        para(Alignment::Justify, {{"{braces} \\slash 😀 𠀀 ½", fmt(false, false, true, "宋体", 8)}}),
    };
    return d;
}

} // namespace

class TestRtf : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void formattedChineseNotesRoundTrip()
    {
        const Document d = note();
        const QByteArray rtf = write(d);
        const std::optional<Document> back = read(rtf);
        QVERIFY(back);
        QCOMPARE(describe(*back), describe(d));
        // And once more: writing what was read gives the same file.
        QCOMPARE(write(*back), rtf);
    }

    void writesSevenBitRtfThatOtherReadersUnderstand()
    {
        const QByteArray rtf = write(note());
        QVERIFY(rtf.startsWith("{\\rtf1\\ansi\\ansicpg936"));
        for (char c : rtf)
            QVERIFY2(uchar(c) < 0x80, "only 7-bit characters");
        // 中 is U+4E2D, GBK D6 D0; 宋体 in the font table likewise.
        QVERIFY(rtf.contains("\\uc2"));
        QVERIFY(rtf.contains("\\u20170\\'bd\\'f1"));  // 今
        QVERIFY(rtf.contains("{\\f0\\fnil\\fcharset134 \\u23435\\'cb\\'ce\\u20307\\'cc\\'e5;}"));
        // A character outside the code page falls back to question marks;
        // one outside the BMP is a surrogate pair of \u escapes.
        QVERIFY(rtf.contains("\\u-10179??\\u-8704??"));
        // Colours in a table, styles as control words.
        QVERIFY(rtf.contains("\\red255\\green0\\blue0;"));
        QVERIFY(rtf.contains("{\\f1\\fs28\\cf1\\i\\ul \\u-248\\'a3\\'a8"));  // （ above 32767: negative
        QVERIFY(rtf.contains("\\{braces\\} \\\\slash"));
    }

    void readsOtherWriters_data()
    {
        QTest::addColumn<QByteArray>("rtf");
        QTest::addColumn<QString>("expected");
        QTest::newRow("GBK bytes, no Unicode")
            << QByteArray("{\\rtf1\\ansi\\ansicpg936\\deff0{\\fonttbl{\\f0\\fnil\\fcharset134 \\'cb\\'ce\\'cc\\'e5;}}"
                          "\\viewkind4\\uc1\\pard\\lang2052\\f0\\fs24 \\'d6\\'d0\\'ce\\'c4\\b \\'b4\\'d6\\b0 ok\\par\r\n}")
            << "default=宋体\nP0\n  [中文] b0 i0 u0 宋体 12 auto\n  [粗] b1 i0 u0 宋体 12 auto\n  [ok] b0 i0 u0 宋体 12 auto";
        QTest::newRow("Unicode with one fallback byte")
            << QByteArray("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}\\uc1\\pard\\f0\\fs20 \\u20013?\\u25991?\\par}")
            << "default=Arial\nP0\n  [中文] b0 i0 u0 Arial 10 auto";
        QTest::newRow("Big5 font")
            << QByteArray("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0 Arial;}{\\f1\\fcharset136 MingLiU;}}"
                          "\\pard\\f1 \\'a4\\'a4\\'a4\\'e5\\par}")
            << "default=Arial\nP0\n  [中文] b0 i0 u0 MingLiU 12 auto";
        QTest::newRow("destinations skipped, groups restore styles")
            << QByteArray("{\\rtf1\\ansi{\\fonttbl{\\f0\\froman{\\*\\panose 02020603050405020304}Times;}}"
                          "{\\colortbl;\\red0\\green128\\blue0;}{\\*\\generator Writer;}{\\info{\\title x}}"
                          "{\\stylesheet{\\s0 Normal;}}\\pard\\qc a{\\b\\cf1 b{\\i c}}d{\\pict\\pngblip 89504e47}"
                          "\\par\\pard e\\line f\\tab g\\par}")
            << "default=Times\nP1\n  [a] b0 i0 u0 Times 12 auto\n  [b] b1 i0 u0 Times 12 8000"
               "\n  [c] b1 i1 u0 Times 12 8000\n  [d] b0 i0 u0 Times 12 auto\nP0\n  [e\nf\tg] b0 i0 u0 Times 12 auto";
        QTest::newRow("plain resets, ulnone, control symbols")
            << QByteArray("{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 A;}{\\f1 B;}}\\f1\\fs32\\b\\ul x\\ulnone y\\plain z"
                          "\\~\\{\\}\\\\\\par}")
            << QString("default=A\nP0\n  [x] b1 i0 u1 B 16 auto\n  [y] b1 i0 u0 B 16 auto\n  [z") + QChar(0xa0)
                   + "{}\\] b0 i0 u0 A 12 auto";
    }
    void readsOtherWriters()
    {
        QFETCH(QByteArray, rtf);
        QFETCH(QString, expected);
        const std::optional<Document> d = read(rtf);
        QVERIFY(d);
        QCOMPARE(describe(*d), expected);
    }

    void refusesTextThatIsNotRtf()
    {
        QVERIFY(!read("便签内容").has_value());
        QVERIFY(!read("").has_value());
        QVERIFY(isRtf("\xEF\xBB\xBF {\\rtf1 x}"));
    }
};

JXC_TEST_CLASS(TestRtf)
#include "tst_rtf.moc"
