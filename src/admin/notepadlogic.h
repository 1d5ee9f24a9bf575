// The notes pad's logic without widgets: the notes file, the search, the
// time stamp and the style buttons.
#pragma once

#include <QDateTime>
#include <QString>
#include <QTextCharFormat>

class QTextCursor;
class QTextDocument;

namespace jxc::admin {

// shared folder + "/note.rtf"
QString notesFilePath();
// Loads the notes file into the document (RTF; a file of plain text is
// taken as text). A missing file leaves the document as it is. False when
// there was nothing to load.
bool loadNotes(QTextDocument *document, const QString &path);
// Writes the document as RTF, replacing the file. Throws AppError with the
// reason when the file cannot be written.
void saveNotes(const QTextDocument &document, const QString &path);

// True for the characters that make up a Latin word: letters of the Latin
// script and digits.
bool isLatinWordChar(QChar c);
// Where `needle` occurs in `text`, searching from `from` (the caret) to the
// end and then once from the start, letters compared without case; -1 when
// it does not occur. With `wholeWords` a match is refused only where a Latin
// letter or digit of the text adjoins one of the match at its edge, so
// Chinese text matches inside Chinese text and "ab" is not found in "abc".
int findInText(const QString &text, const QString &needle, int from, bool wholeWords = true);

// "yyyy-MM-dd hh:mm" (24-hour clock)
QString noteStamp(const QDateTime &when);
// Inserts the stamp before the first character, in that character's format;
// the rest of the document stays as it was.
void insertStamp(QTextDocument *document, const QDateTime &when);

enum class NoteStyle { Bold, Italic, Underline };
// True when every character of the selection has the style (without a
// selection: the format at the typing position).
bool selectionHasStyle(const QTextCursor &cursor, NoteStyle style);
// The format to merge into the selection (or typing position): the style
// removed when the selection has it, otherwise added.
QTextCharFormat styleToggle(const QTextCursor &cursor, NoteStyle style);

} // namespace jxc::admin
