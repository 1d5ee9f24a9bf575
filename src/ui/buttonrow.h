// The row of buttons at the foot of a dialog or along a list window: the
// buttons side by side, pushed to the right.
#pragma once

#include <QList>

class QHBoxLayout;
class QWidget;

namespace jxc {

QHBoxLayout *dialogButtonRow(const QList<QWidget *> &buttons);

} // namespace jxc
