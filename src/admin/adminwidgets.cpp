#include "admin/adminwidgets.h"

#include <QHBoxLayout>
#include <QPushButton>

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

QHBoxLayout *buttonRow(const QList<QWidget *> &buttons)
{
    auto *row = new QHBoxLayout;
    row->addStretch();
    for (QWidget *b : buttons)
        row->addWidget(b);
    return row;
}

} // namespace jxc::admin
