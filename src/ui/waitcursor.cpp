#include "ui/waitcursor.h"

#include <QApplication>
#include <QCursor>

namespace jxc {

WaitCursor::WaitCursor()
{
    // Without a window application (the logic run on its own) there is no
    // cursor to change.
    if (qobject_cast<QApplication *>(QCoreApplication::instance())) {
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        m_set = true;
    }
}

WaitCursor::~WaitCursor()
{
    if (m_set)
        QApplication::restoreOverrideCursor();
}

} // namespace jxc
