// A small RTF reader and writer for the notes pad: paragraphs (alignment)
// of text runs with bold, italic, underline, font, size and colour.
//
// Written files open in word processors: "{\rtf1\ansi\ansicpg936..." with a
// font table and a colour table; every character outside ASCII is a \uN
// escape followed by its code-page 936 (GBK) bytes as the fallback for
// readers without Unicode (\uc2). The reader takes files of other writers
// too: \uN with any \ucN, \'hh bytes decoded by the font's character set or
// the document's code page (GBK for 936 and charset 134, Big5, Shift-JIS,
// Windows-1252), \par, \line, \tab, \plain, \pard, group nesting, and skips
// destinations it does not know (pictures, style sheets, document info,
// everything marked \*).
//
// The model is plain data; the conversion to and from a QTextDocument is in
// the window layer (admin/rtftext.h).
#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace jxc::rtf {

struct CharFormat {
    bool bold = false;
    bool italic = false;
    bool underline = false;
    QString font;                  // family name; '' for the document's default
    double pointSize = 12;
    std::optional<unsigned> color; // 0xRRGGBB; none: the automatic colour

    bool operator==(const CharFormat &o) const = default;
};

struct Run {
    QString text;  // '\n' a line break inside the paragraph, '\t' a tab
    CharFormat format;
};

enum class Alignment { Left, Center, Right, Justify };

struct Paragraph {
    Alignment alignment = Alignment::Left;
    QList<Run> runs;
    QString text() const;
};

struct Document {
    QString defaultFont = QStringLiteral("宋体");
    QList<Paragraph> paragraphs;
    QString plainText() const;  // paragraphs joined by '\n'
};

// True when the bytes start as an RTF document ("{\rtf").
bool isRtf(const QByteArray &data);

QByteArray write(const Document &document);
// Parses RTF; std::nullopt when the data is not RTF.
std::optional<Document> read(const QByteArray &data);

} // namespace jxc::rtf
