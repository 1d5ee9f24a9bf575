// Rich text of the notes pad: a QTextDocument to and from the RTF model of
// core/rtf.h, and the fonts between the file and the screen.
#pragma once

#include "admin/rtf.h"

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace jxc::admin {

// The font that the notes' default "宋体" means.
inline const QString kNoteDefaultFont = QStringLiteral("宋体");
inline constexpr int kNoteDefaultSize = 12;

// The family shown for a family named in a file: "宋体" (and SimSun) stand for
// the installed CJK font (WenQuanYi Zen Hei) when 宋体 itself is not
// installed; any other family is kept.
QString screenFontFamily(const QString &fileFamily);
// The family written to a file: the installed CJK font that stands for 宋体
// is written as "宋体", so word processors elsewhere show 宋体.
QString fileFontFamily(const QString &screenFamily);

rtf::Document toRtfDocument(const QTextDocument &document);
// Replaces the document's content.
void fromRtfDocument(const rtf::Document &rtfDocument, QTextDocument *document);

QByteArray documentToRtf(const QTextDocument &document);
// Loads RTF into the document; data that is not RTF is taken as plain text
// (UTF-8). Returns false for data that is not RTF.
bool loadRtf(const QByteArray &data, QTextDocument *document);

} // namespace jxc::admin
