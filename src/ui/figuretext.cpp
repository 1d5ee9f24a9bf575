#include "ui/figuretext.h"

#include <QFontMetrics>

namespace jxc {

QString fitFigure(const QString &text, const QFontMetrics &fm, int width)
{
    if (fm.horizontalAdvance(text) <= width)
        return text;
    const QString mark = QString(QChar(0x2026));
    if (fm.horizontalAdvance(mark) > width)
        return QString();
    // As many of the leading characters as leave room for the mark.
    QString head = text;
    while (!head.isEmpty() && fm.horizontalAdvance(head + mark) > width)
        head.chop(1);
    return head + mark;
}

} // namespace jxc
