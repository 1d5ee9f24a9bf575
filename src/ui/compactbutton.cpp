#include "ui/compactbutton.h"

#include <QPushButton>

namespace jxc {

void makeCompactButton(QPushButton *button, int width)
{
    button->setMinimumWidth(0);
    button->setFixedWidth(width);
    // The button's own rule outweighs the skin's padding; colours, borders
    // and the rest of the skin stay as they are.
    button->setStyleSheet(button->styleSheet()
                          + QStringLiteral("QPushButton{padding-left:0px;padding-right:0px;}"));
}

void setLeastButtonWidth(QPushButton *button, int least)
{
    button->ensurePolished();
    button->setMinimumWidth(qMax(least, button->sizeHint().width()));
}

} // namespace jxc
