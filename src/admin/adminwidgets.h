// The widgets the administration windows make alike: their push buttons and
// the body of a small form dialog (its button row is ui's dialogButtonRow).
#pragma once

#include "ui/buttonrow.h"

#include <QList>
#include <QString>

class QDialog;
class QHBoxLayout;
class QLayout;
class QPushButton;
class QWidget;

namespace jxc::admin {

// A push button named `name`, never pressed by Enter, at least `minWidth`
// wide (0: as wide as its text).
QPushButton *adminButton(QWidget *parent, const char *name, const QString &text, int minWidth = 88);

// The body of a small form dialog: `form` above the row `buttons`, the
// dialog fixed at the size they need and at least 380 wide.
void layOutFormDialog(QDialog *dialog, QLayout *form, QLayout *buttons);

} // namespace jxc::admin
