// A formatted Chinese note as a QTextDocument goes to RTF and back with its
// paragraphs, alignment, line breaks, fonts, sizes, colours and styles; 宋体
// stands for the installed Chinese font on screen and is written as 宋体.
#include "testregistry.h"

#include "admin/rtftext.h"

#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

using namespace jxc::admin;

namespace {

// Every fragment as "text|bold|italic|underline|family|size|colour" and
// every block's alignment.
QStringList describe(const QTextDocument &doc)
{
    // One "block" line comes before the block's fragments, so an empty paragraph still leaves a
    // trace, and comparing two lists shows a paragraph that was lost, merged or split.
    QStringList out;
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        // The mask removes the vertical bits. A block without an alignment of its own reports
        // left, so an unset alignment and an explicit left one compare equal.
        out << QString("block %1").arg(int(b.blockFormat().alignment() & Qt::AlignHorizontal_Mask));
        for (auto it = b.begin(); !it.atEnd(); ++it) {
            const QTextCharFormat f = it.fragment().charFormat();
            // Weights collapse to 0 or 1 at DemiBold. A fragment without a foreground brush gives
            // "auto", which keeps an unset colour apart from an explicit black.
            out << QStringList{it.fragment().text(),
                               QString::number(f.fontWeight() >= QFont::DemiBold),
                               QString::number(f.fontItalic()),
                               QString::number(f.fontUnderline()),
                               f.fontFamilies().toStringList().value(0),
                               QString::number(f.fontPointSize()),
                               f.foreground().style() == Qt::NoBrush ? QString("auto") : f.foreground().color().name()}
                       .join('|');
        }
    }
    return out;
}

QTextCharFormat format(bool bold, bool italic, bool underline, const QString &family, double size,
                       const QColor &color = QColor())
{
    QTextCharFormat f;
    f.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    f.setFontItalic(italic);
    f.setFontUnderline(underline);
    f.setFontFamilies(QStringList{family});
    f.setFontPointSize(size);
    // With the default invalid colour no brush is set at all, and describe() then reports "auto".
    if (color.isValid())
        f.setForeground(color);
    return f;
}

} // namespace

class TestRtfText : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void formattedChineseNoteRoundTrip()
    {
        // The note carries the on-screen family, while the RTF must name 宋体. The comparison at the
        // end therefore passes only if loadRtf maps the name back again.
        const QString song = screenFontFamily(kNoteDefaultFont);
        QTextDocument doc;
        QTextCursor c(&doc);
        c.insertText("三月五日：", format(true, false, false, song, 14, QColor("#000080")));
        c.insertText("给宏达供货商", format(false, true, false, song, 12));
        c.insertText("回电话", format(false, false, true, song, 12, Qt::red));
        QTextBlockFormat centred;
        centred.setAlignment(Qt::AlignHCenter);
        c.insertBlock(centred);
        // The line separator stays inside the block. Read back as a paragraph break, it would add
        // a "block" line to describe(), although toPlainText() would show a newline either way.
        c.insertText(QString("库存盘点") + QChar::LineSeparator + "Stock count 100%", format(false, false, false, "DejaVu Sans", 9));
        QTextBlockFormat right;
        right.setAlignment(Qt::AlignRight);
        c.insertBlock(right);
        // Braces and the backslash are RTF syntax and must be escaped; the emoji lies outside the
        // BMP and takes two UTF-16 units.
        c.insertText("——澄翊 {备注} \\ 😀", format(true, true, true, song, 18, QColor("#008000")));

        const QByteArray rtf = documentToRtf(doc);
        QVERIFY(rtf.contains("\\fcharset134 \\u23435\\'cb\\'ce\\u20307\\'cc\\'e5;"));  // 宋体 in the font table
        QVERIFY(rtf.contains("DejaVu Sans;"));

        QTextDocument back;
        QVERIFY(loadRtf(rtf, &back));
        QCOMPARE(describe(back), describe(doc));
        QCOMPARE(back.toPlainText(), doc.toPlainText());
    }

    void plainTextThatIsNotRtfIsKept()
    {
        QTextDocument doc;
        // The result is false, yet the document is filled: the bytes are taken as UTF-8 text, so
        // callers must not treat false as an empty note.
        QVERIFY(!loadRtf(QString("旧的便签\n第二行").toUtf8(), &doc));
        QCOMPARE(doc.toPlainText(), QString("旧的便签\n第二行"));
    }

    void songTiStandsForTheInstalledChineseFont()
    {
        const QString screen = screenFontFamily("宋体");
        QVERIFY(!screen.isEmpty());
        // The installed family differs between machines, so only the way back to 宋体 is fixed here;
        // other families must pass through both functions unchanged.
        QCOMPARE(fileFontFamily(screen), QString("宋体"));
        QCOMPARE(screenFontFamily("DejaVu Sans"), QString("DejaVu Sans"));
        QCOMPARE(fileFontFamily("DejaVu Sans"), QString("DejaVu Sans"));
    }
};

JXC_TEST_CLASS(TestRtfText)
#include "tst_rtftext.moc"
