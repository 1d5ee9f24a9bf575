// Code 39 barcodes: the 43-character set (0-9, A-Z, -. space $ / + %),
// framed by the start/stop character '*'. A text with any other character
// (lower-case letters and Chinese included) is refused with an error that
// names the character; nothing is dropped or changed silently.
#pragma once

#include <QList>
#include <QString>

class QPainter;
class QRectF;
class QFont;

namespace jxc::report {

struct Code39Result {
    bool ok = false;
    QString error;         // why the text was refused ('' when ok)
    int errorPosition = -1;  // index of the first refused character in the text
    // Element widths from the first bar to the last: 'n' narrow, 'w' wide,
    // bars and spaces alternating (starting with a bar); one narrow space
    // separates the characters.
    QString pattern;
};

namespace code39 {

// The characters that Code 39 can carry (without the start/stop '*').
const QString &characterSet();
// The nine elements of one character ("nnnwwnwnn" for '0'); '' when the
// character is outside the set. '*' gives the start/stop pattern.
QString characterPattern(QChar c);
// The whole symbol of a text: '*', the characters, '*'. An empty text, or one
// holding '*' or any character outside the set, is refused.
Code39Result encode(const QString &text);
// The width of each element of a pattern in narrow-element units: a narrow
// element is 1, a wide one `ratio` (at least 2).
QList<double> elementWidths(const QString &pattern, double ratio);

// Draws the bars of `text` across `rect` (device units of the painter), with
// the text under them when `showText`. A refused text draws a visible error
// box (red frame, crossed, with the error) instead of bars. Returns the
// encoding result.
Code39Result draw(QPainter &painter, const QRectF &rect, const QString &text, double ratio, bool showText,
                  const QFont &font);

} // namespace code39
} // namespace jxc::report
