// Keyboard entry in forms: the order in which Tab and Enter walk a form's
// fields, and Enter as a key that acts or confirms.
//
// Record editors move on with Enter: Return or Enter in a field goes to the
// next field in the tab order. The tab order follows the form as it is read,
// row by row and left to right within a row, or an order the form sets.
#pragma once

#include <QList>
#include <functional>

class QAbstractButton;
class QWidget;

namespace jxc {

// On the form's first showing (when its layout has placed the fields), the
// tab order becomes the fields' reading order: top to bottom by rows, left
// to right within a row. A field is a widget that takes the focus by Tab
// and is not part of another field (the line edit of a combo box, the
// table of a grid).
void orderTabsByPosition(QWidget *form);
// The fields of `form` in that reading order (for the form and tests).
QList<QWidget *> fieldsInReadingOrder(QWidget *form);

// Tab walks `fields` in this order.
void setTabChain(const QList<QWidget *> &fields);

// Return and Enter in each of `fields` move the focus to the next of them
// that is visible and enabled; in the last one they click `confirm` (when
// given and enabled) or move on along the tab order. The key goes no
// further, so no default button is pressed on the way.
void setEnterOrder(const QList<QWidget *> &fields, QAbstractButton *confirm = nullptr);

// Return and Enter in the line edits and check boxes of `form` move the
// focus to the next field of the tab order that is visible and enabled,
// instead of pressing a default button.
void enterMovesToNextField(QWidget *form);

// Return and Enter in `widget` run `action` instead of reaching the
// widget's window (where they would press its default button).
void onEnter(QWidget *widget, std::function<void()> action);

} // namespace jxc
