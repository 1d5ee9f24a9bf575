/*
 * Works on a QTextDocument and plain strings, keeping no state between calls. The search makes at
 * most two bounded passes over the text, with a separate test of each match's edges. The style
 * functions form a pair: one inspects the selection, the other turns its answer into a format
 * holding just the property to change.
 */
#include "admin/notepadlogic.h"

#include "admin/rtftext.h"
#include "core/db/db.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextCursor>
#include <QTextDocument>

namespace jxc::admin {

QString notesFilePath() { return db::sharedFolder() + QStringLiteral("/note.rtf"); }

bool loadNotes(QTextDocument *document, const QString &path)
{
    QFile file(path);
    if (!file.exists() || !file.open(QIODevice::ReadOnly))
        return false;
    loadRtf(file.readAll(), document);
    return true;
}

void saveNotes(const QTextDocument &document, const QString &path)
{
    // QSaveFile writes to a temporary file and replaces the target in commit(), so a failure on
    // the way leaves the previous note intact. A failed write() also makes commit() return false.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw AppError(QStringLiteral("无法保存便签文件：%1（%2）").arg(QDir::toNativeSeparators(path), file.errorString()));
    file.write(documentToRtf(document));
    if (!file.commit())
        throw AppError(QStringLiteral("无法保存便签文件：%1（%2）").arg(QDir::toNativeSeparators(path), file.errorString()));
}

bool isLatinWordChar(QChar c)
{
    if (c.unicode() < 0x80)
        return c.isLetterOrNumber();
    if (c.isDigit())
        return true;
    // Chinese characters are letters too, so the script test is what keeps them out; an accented
    // letter such as é passes.
    return c.isLetter() && c.script() == QChar::Script_Latin;
}

namespace {

// For "ab" in "abc ab", the match at 0 is refused because b meets c, while the one at 4 follows a
// space and ends the text.
bool acceptedAt(const QString &text, int at, int length)
{
    const int end = at + length;
    if (at > 0 && isLatinWordChar(text.at(at - 1)) && isLatinWordChar(text.at(at)))
        return false;
    if (end < text.size() && isLatinWordChar(text.at(end)) && isLatinWordChar(text.at(end - 1)))
        return false;
    return true;
}

// `last` limits where a match may start, not where it ends, so a wrapped match may run across the
// caret. With `last` -1 nothing is found.
int findBetween(const QString &text, const QString &needle, int from, int last, bool wholeWords)
{
    for (int at = text.indexOf(needle, from, Qt::CaseInsensitive); at >= 0 && at <= last;
         at = text.indexOf(needle, at + 1, Qt::CaseInsensitive)) {
        if (!wholeWords || acceptedAt(text, at, int(needle.size())))
            return at;
    }
    return -1;
}

} // namespace

int findInText(const QString &text, const QString &needle, int from, bool wholeWords)
{
    if (needle.isEmpty() || needle.size() > text.size())
        return -1;
    from = qBound(0, from, int(text.size()));
    const int found = findBetween(text, needle, from, int(text.size()), wholeWords);
    if (found >= 0)
        return found;
    // Wrap: the part before the caret.
    return findBetween(text, needle, 0, from - 1, wholeWords);
}

QString noteStamp(const QDateTime &when) { return when.toString(QStringLiteral("yyyy-MM-dd HH:mm")); }

void insertStamp(QTextDocument *document, const QDateTime &when)
{
    QTextCursor cursor(document);
    cursor.movePosition(QTextCursor::Start);
    QTextCharFormat format = cursor.charFormat();
    // The format is read before the insertion; afterwards the first character would belong to the
    // stamp.
    if (!document->isEmpty()) {
        QTextCursor first(document);
        first.movePosition(QTextCursor::Start);
        first.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
        format = first.charFormat();
    }
    cursor.insertText(noteStamp(when), format);
}

namespace {

bool hasStyle(const QTextCharFormat &f, NoteStyle style)
{
    switch (style) {
    case NoteStyle::Bold:
        return f.fontWeight() >= QFont::DemiBold;
    case NoteStyle::Italic:
        return f.fontItalic();
    case NoteStyle::Underline:
        return f.fontUnderline();
    }
    return false;
}

} // namespace

bool selectionHasStyle(const QTextCursor &cursor, NoteStyle style)
{
    if (!cursor.hasSelection())
        return hasStyle(cursor.charFormat(), style);
    QTextCursor probe(cursor.document());
    // charFormat() reports the character before the cursor, hence the shift by one: a selection
    // from 3 to 6 is probed at 4, 5 and 6.
    for (int pos = cursor.selectionStart() + 1; pos <= cursor.selectionEnd(); ++pos) {
        probe.setPosition(pos);
        // A paragraph break carries no character format of its own.
        if (cursor.document()->characterAt(pos - 1) == QChar::ParagraphSeparator)
            continue;
        if (!hasStyle(probe.charFormat(), style))
            return false;
    }
    return true;
}

QTextCharFormat styleToggle(const QTextCursor &cursor, NoteStyle style)
{
    const bool on = !selectionHasStyle(cursor, style);
    // A partly styled selection counts as not having the style, so the first toggle adds it
    // throughout and the next removes it.
    QTextCharFormat f;
    switch (style) {
    case NoteStyle::Bold:
        f.setFontWeight(on ? QFont::Bold : QFont::Normal);
        break;
    case NoteStyle::Italic:
        f.setFontItalic(on);
        break;
    case NoteStyle::Underline:
        f.setFontUnderline(on);
        break;
    }
    return f;
}

} // namespace jxc::admin
