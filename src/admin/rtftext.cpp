#include "admin/rtftext.h"

#include <QFontDatabase>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace jxc::admin {

namespace {

bool isSongTi(const QString &family)
{
    return family == kNoteDefaultFont || family.compare(QLatin1String("SimSun"), Qt::CaseInsensitive) == 0;
}

// The installed family that stands for 宋体; '' when 宋体 is installed itself.
QString songTiStandIn()
{
    // Kept for the life of the program, so fonts installed later are not noticed. It is also empty
    // when no Chinese family is found, and the file's family name is then used as it is.
    static const QString standIn = [] {
        const QStringList families = QFontDatabase::families();
        if (families.contains(kNoteDefaultFont) || families.contains(QStringLiteral("SimSun")))
            return QString();
        for (const QString &preferred : {QStringLiteral("WenQuanYi Zen Hei"), QStringLiteral("Noto Sans CJK SC"),
                                         QStringLiteral("Noto Serif CJK SC"), QStringLiteral("AR PL UMing CN")})
            if (families.contains(preferred))
                return preferred;
        const QStringList chinese = QFontDatabase::families(QFontDatabase::SimplifiedChinese);
        return chinese.isEmpty() ? QString() : chinese.first();
    }();
    return standIn;
}

rtf::Alignment toRtf(Qt::Alignment a)
{
    // Tested as flags, because the value may carry vertical bits too; whatever has none of the
    // three counts as left.
    if (a & Qt::AlignHCenter)
        return rtf::Alignment::Center;
    if (a & Qt::AlignRight)
        return rtf::Alignment::Right;
    if (a & Qt::AlignJustify)
        return rtf::Alignment::Justify;
    return rtf::Alignment::Left;
}

Qt::Alignment fromRtf(rtf::Alignment a)
{
    switch (a) {
    case rtf::Alignment::Center:
        return Qt::AlignHCenter;
    case rtf::Alignment::Right:
        return Qt::AlignRight;
    case rtf::Alignment::Justify:
        return Qt::AlignJustify;
    case rtf::Alignment::Left:
        break;
    }
    return Qt::AlignLeft;
}

rtf::CharFormat charFormat(const QTextCharFormat &f, const QFont &base)
{
    rtf::CharFormat out;
    // A fragment may set only some font properties; the document's default font supplies the rest.
    const QFont font = f.font().resolve(base);
    // The model knows only bold or not, so DemiBold and everything heavier is stored as bold.
    out.bold = font.weight() >= QFont::DemiBold;
    out.italic = font.italic();
    out.underline = font.underline();
    out.font = fileFontFamily(font.family());
    // pointSizeF() is -1 for a font sized in pixels.
    out.pointSize = font.pointSizeF() > 0 ? font.pointSizeF() : kNoteDefaultSize;
    // Without a foreground brush the colour stays unset, which is stored as the automatic colour
    // and loads as no foreground again.
    if (f.foreground().style() != Qt::NoBrush) {
        const QColor c = f.foreground().color();
        out.color = unsigned(c.rgb() & 0xffffff);
    }
    return out;
}

QTextCharFormat qtFormat(const rtf::CharFormat &f, const QString &defaultFamily)
{
    QTextCharFormat out;
    // Weight, italic, underline, family and size are set even at their plain values, so the text
    // does not take them from the document's default font.
    out.setFontWeight(f.bold ? QFont::Bold : QFont::Normal);
    out.setFontItalic(f.italic);
    out.setFontUnderline(f.underline);
    out.setFontFamilies(QStringList{screenFontFamily(f.font.isEmpty() ? defaultFamily : f.font)});
    out.setFontPointSize(f.pointSize > 0 ? f.pointSize : kNoteDefaultSize);
    if (f.color)
        out.setForeground(QColor::fromRgb(QRgb(0xff000000 | *f.color)));
    return out;
}

} // namespace

QString screenFontFamily(const QString &fileFamily)
{
    if (isSongTi(fileFamily)) {
        const QString standIn = songTiStandIn();
        return standIn.isEmpty() ? fileFamily : standIn;
    }
    return fileFamily;
}

QString fileFontFamily(const QString &screenFamily)
{
    const QString standIn = songTiStandIn();
    if (!standIn.isEmpty() && screenFamily == standIn)
        return kNoteDefaultFont;
    return screenFamily;
}

rtf::Document toRtfDocument(const QTextDocument &document)
{
    rtf::Document out;
    out.defaultFont = kNoteDefaultFont;
    const QFont base = document.defaultFont();
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        rtf::Paragraph p;
        p.alignment = toRtf(block.blockFormat().alignment());
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid())
                continue;
            QString text = fragment.text();
            // Qt marks a line break inside a block with U+2028, the model with '\n'. No-break
            // spaces become plain blanks and do not return on loading.
            text.replace(QChar::LineSeparator, QLatin1Char('\n'));
            text.replace(QChar::Nbsp, QLatin1Char(' '));
            p.runs.append(rtf::Run{text, charFormat(fragment.charFormat(), base)});
        }
        // Empty blocks are kept as paragraphs without runs, so blank lines survive.
        out.paragraphs.append(p);
    }
    return out;
}

void fromRtfDocument(const rtf::Document &rtfDocument, QTextDocument *document)
{
    document->clear();
    QTextCursor cursor(document);
    bool first = true;
    for (const rtf::Paragraph &p : rtfDocument.paragraphs) {
        QTextBlockFormat block;
        block.setAlignment(fromRtf(p.alignment));
        // clear() leaves one empty block, which the first paragraph takes over; inserting a block
        // for it would leave a blank line on top.
        if (first)
            cursor.setBlockFormat(block);
        else
            cursor.insertBlock(block);
        first = false;
        for (const rtf::Run &run : p.runs) {
            QString text = run.text;
            // insertText() would start a new block at each '\n', so breaks inside the paragraph go
            // in as U+2028.
            text.replace(QLatin1Char('\n'), QChar::LineSeparator);
            cursor.insertText(text, qtFormat(run.format, rtfDocument.defaultFont));
        }
    }
}

QByteArray documentToRtf(const QTextDocument &document) { return rtf::write(toRtfDocument(document)); }

// The old content is replaced in both cases; false only tells that the data, empty data included,
// was taken as plain text.
bool loadRtf(const QByteArray &data, QTextDocument *document)
{
    if (const std::optional<rtf::Document> parsed = rtf::read(data)) {
        fromRtfDocument(*parsed, document);
        return true;
    }
    document->setPlainText(QString::fromUtf8(data));
    return false;
}

} // namespace jxc::admin
