/*
 * Turns a text into the bars and spaces of a Code 39 symbol and paints them. encode looks up the
 * characters with characterPattern, which combines shared bar and space tables, and joins the
 * symbols with narrow gaps between two '*'. draw runs encode, gets numeric widths from
 * elementWidths and scales them to the rectangle. Throughout, bars sit at even indexes of the
 * pattern and spaces at odd ones.
 */
#include "report/code39.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPen>
#include <QRectF>

namespace jxc::report::code39 {

namespace {

// Each symbol has five bars and four spaces, three of the nine wide. The
// 40 "ordinary" symbols combine one of ten bar patterns (two wide bars) with
// one of four space patterns (one wide space); the last four symbols have no
// wide bar and three wide spaces.
const char *const kBars[10] = {
    "wnnnw",  // 1
    "nwnnw",  // 2
    "wwnnn",  // 3
    "nnwnw",  // 4
    "wnwnn",  // 5
    "nwwnn",  // 6
    "nnnww",  // 7
    "wnnwn",  // 8
    "nwnwn",  // 9
    "nnwwn",  // 0 (tenth)
};

// A character's position in `chars` is also its index into kBars, so reordering a row changes its
// patterns.
struct Row {
    const char *chars;  // ten symbols sharing one space pattern
    const char *spaces;
};
const Row kRows[4] = {
    {"1234567890", "nwnn"},
    {"ABCDEFGHIJ", "nnwn"},
    {"KLMNOPQRST", "nnnw"},
    {"UVWXYZ-. *", "wnnn"},
};

// These patterns already have bars and spaces interleaved, so they bypass interleave().
const struct {
    char c;
    const char *pattern;
} kSpecial[4] = {
    {'$', "nwnwnwnnn"},
    {'/', "nwnwnnnwn"},
    {'+', "nwnnnwnwn"},
    {'%', "nnnwnwnwn"},
};

QString interleave(const char *bars, const char *spaces)
{
    QString p;
    for (int i = 0; i < 5; ++i) {
        p += QLatin1Char(bars[i]);
        if (i < 4)
            p += QLatin1Char(spaces[i]);
    }
    return p;
}

} // namespace

const QString &characterSet()
{
    static const QString set = QStringLiteral("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ-. $/+%");
    return set;
}

// '0' is index 9 of the first row: bars "nnwwn" and spaces "nwnn" interleave to "nnnwwnwnn".
QString characterPattern(QChar c)
{
    // Stops here because narrowing to char could turn a character beyond ASCII into a listed one.
    if (c.unicode() > 0x7f)
        return {};
    const char ch = char(c.unicode());
    for (const Row &row : kRows)
        for (int i = 0; i < 10; ++i)
            if (row.chars[i] == ch)
                return interleave(kBars[i], row.spaces);
    for (const auto &s : kSpecial)
        if (s.c == ch)
            return QString::fromLatin1(s.pattern);
    return {};
}

Code39Result encode(const QString &text)
{
    Code39Result r;
    if (text.isEmpty()) {
        r.error = QStringLiteral("条码内容为空");
        return r;
    }
    QString pattern = characterPattern(QLatin1Char('*'));
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // '*' has a pattern, but inside the text it would read as the stop character, so it is
        // refused like an unknown one.
        const QString p = c == QLatin1Char('*') ? QString() : characterPattern(c);
        if (p.isEmpty()) {
            r.errorPosition = i;
            r.error = QStringLiteral("条码中有 Code 39 不能表示的字符“%1”（第 %2 位）").arg(c).arg(i + 1);
            return r;
        }
        // Nine elements and this gap make ten, so the next symbol again starts with a bar at an
        // even index. A text of n characters gives 10n + 19 elements, 29 for "A".
        pattern += QLatin1Char('n');
        pattern += p;
    }
    pattern += QLatin1Char('n');
    pattern += characterPattern(QLatin1Char('*'));
    r.ok = true;
    r.pattern = pattern;
    return r;
}

QList<double> elementWidths(const QString &pattern, double ratio)
{
    QList<double> out;
    out.reserve(pattern.size());
    const double wide = ratio < 2 ? 2 : ratio;
    for (QChar c : pattern)
        out.append(c == QLatin1Char('w') ? wide : 1.0);
    return out;
}

Code39Result draw(QPainter &painter, const QRectF &rect, const QString &text, double ratio, bool showText,
                  const QFont &font)
{
    const Code39Result r = encode(text);
    painter.save();
    if (!r.ok) {
        // A visible refusal: red frame, crossed, with the reason.
        QPen pen(QColor(0xcc, 0, 0));
        pen.setWidthF(qMax(1.0, rect.height() / 60));
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(rect);
        painter.drawLine(rect.topLeft(), rect.bottomRight());
        painter.drawLine(rect.bottomLeft(), rect.topRight());
        painter.setFont(font);
        painter.setBackgroundMode(Qt::OpaqueMode);
        painter.setBackground(Qt::white);
        painter.drawText(rect, Qt::AlignCenter | Qt::TextWordWrap, QStringLiteral("条码错误：") + r.error);
        painter.restore();
        return r;
    }
    const QList<double> widths = elementWidths(r.pattern, ratio);
    // The total is in narrow units: "A" at ratio 3 has three symbols of 15 and two gaps, 47 in
    // all, so a 94-wide rectangle gives a module of 2.
    double total = 0;
    for (double w : widths)
        total += w;
    QRectF barRect = rect;
    if (showText) {
        const QFontMetricsF fm(font, painter.device());
        const double textHeight = fm.height();
        // Text that would take 60% of the height or more is left out, and the bars keep the full
        // rectangle.
        if (textHeight < rect.height() * 0.6) {
            barRect.setHeight(rect.height() - textHeight);
            painter.setFont(font);
            painter.setPen(Qt::black);
            painter.drawText(QRectF(rect.left(), barRect.bottom(), rect.width(), textHeight),
                             Qt::AlignHCenter | Qt::AlignTop, text);
        }
    }
    const double module = barRect.width() / total;
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::black);
    double x = barRect.left();
    for (int i = 0; i < widths.size(); ++i) {
        const double w = widths.at(i) * module;
        if (i % 2 == 0)
            painter.drawRect(QRectF(x, barRect.top(), w, barRect.height()));
        x += w;
    }
    painter.restore();
    return r;
}

} // namespace jxc::report::code39
