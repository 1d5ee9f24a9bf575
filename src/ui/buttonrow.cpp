/*
 * Puts a leading stretch before the buttons; the returned row has no parent until the caller
 * installs it.
 */
#include "ui/buttonrow.h"

#include <QHBoxLayout>
#include <QWidget>

namespace jxc {

QHBoxLayout *dialogButtonRow(const QList<QWidget *> &buttons)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (QWidget *b : buttons)
        row->addWidget(b);
    return row;
}

} // namespace jxc
