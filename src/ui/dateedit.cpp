#include "ui/dateedit.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QFocusEvent>

namespace jxc {

DateEdit::DateEdit(QWidget *parent) : QDateEdit(QDate::currentDate(), parent) { setUp(); }

DateEdit::DateEdit(const QDate &date, QWidget *parent) : QDateEdit(date, parent) { setUp(); }

void DateEdit::setUp()
{
    setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    setCalendarPopup(true);
    // Up to the last day that the "all time" period names.
    setMaximumDate(QDate(9999, 12, 31));
    // The calendar's popup window is made with the calendar widget; its
    // hiding is the calendar's closing.
    if (QCalendarWidget *calendar = calendarWidget()) {
        m_watchedPopup = calendar->window();
        if (m_watchedPopup && m_watchedPopup != window())
            m_watchedPopup->installEventFilter(this);
        else
            m_watchedPopup = nullptr;
    }
}

QString DateEdit::dateText() const { return date().toString(QStringLiteral("yyyy-MM-dd")); }

void DateEdit::focusOutEvent(QFocusEvent *event)
{
    QDateEdit::focusOutEvent(event);
    // Opening the calendar is not leaving the editor.
    if (event->reason() != Qt::PopupFocusReason)
        Q_EMIT left();
}

bool DateEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_watchedPopup && event->type() == QEvent::Hide)
        Q_EMIT calendarClosed();
    return QDateEdit::eventFilter(watched, event);
}

} // namespace jxc
