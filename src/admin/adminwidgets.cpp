/*
 * Builds the push buttons and the fixed-size form layout that the administration dialogs share.
 */
#include "admin/adminwidgets.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace jxc::admin {

QPushButton *adminButton(QWidget *parent, const char *name, const QString &text, int minWidth)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    if (minWidth > 0)
        b->setMinimumWidth(minWidth);
    return b;
}

void layOutFormDialog(QDialog *dialog, QLayout *form, QLayout *buttons)
{
    auto *v = new QVBoxLayout(dialog);
    v->setContentsMargins(24, 20, 24, 16);
    v->addLayout(form);
    v->addSpacing(8);
    v->addLayout(buttons);
    // The size hint is read last, when the layout holds everything. expandedTo takes the larger
    // value per direction: a hint of 300 by 200 becomes 380 by 200.
    dialog->setFixedSize(dialog->sizeHint().expandedTo(QSize(380, 0)));
}

} // namespace jxc::admin
