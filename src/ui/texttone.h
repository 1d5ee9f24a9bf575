// Coloured texts written into windows (hints, class captions, warnings,
// document numbers) take their colour from the palette of the current skin,
// so they stay readable on dark skins as on light ones: a hint is the
// window text toned down towards the background, a caption or a warning a
// blue or red light enough or dark enough for the background.
#pragma once

#include <QColor>
#include <QString>

class QPalette;
class QWidget;

namespace jxc {

enum class TextTone {
    Hint,     // explanations and notes: the window text, softened
    Caption,  // captions of classes and chosen items, and other emphasis in blue
    Warning,  // warnings and refusals: red
};

// The colour of a tone on a palette's window background.
QColor toneColor(TextTone tone, const QPalette &palette);

// Sets the widget's text colour to the tone on the current skin, with
// `extraCss` (such as "font-weight:bold;") kept in its style sheet, and
// follows every later change of skin.
void setTextTone(QWidget *widget, TextTone tone, const QString &extraCss = QString());

} // namespace jxc
