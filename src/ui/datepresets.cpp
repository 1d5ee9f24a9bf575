/*
 * Turns a preset into a pair of dates and hands it to a window. The date logic is pure: the day
 * comes in as an argument, so a given day always yields the same range. The menu builds its items
 * from the preset list; a triggered item goes through apply(), which computes the range, fills the
 * pickers and then emits the signal. setPickers() has to run first if the pickers are to follow.
 */
#include "ui/datepresets.h"

#include "ui/dateedit.h"

#include <QAction>
#include <QToolButton>

namespace jxc {

DateRange datePresetRange(DatePreset preset, const QDate &today, bool thisMonthToMonthEnd)
{
    // Month ranges are built from first days, so month lengths and year ends need no special
    // cases: for 2024-01-15 the previous month starts on 2023-12-01 and ends the day before
    // 2024-01-01.
    const QDate monthStart(today.year(), today.month(), 1);
    const QDate previousMonthStart = monthStart.addMonths(-1);
    switch (preset) {
    case DatePreset::Today:
        return {today, today};
    case DatePreset::Yesterday:
        return {today.addDays(-1), today.addDays(-1)};
    case DatePreset::DayBeforeYesterday:
        return {today.addDays(-2), today.addDays(-2)};
    case DatePreset::LastSevenDays:
        return {today.addDays(-7), today};
    case DatePreset::LastMonth:
        return {previousMonthStart, today};
    case DatePreset::ThisMonth:
        // The month's last day is the day before the next month's first: for 2024-02-10,
        // 2024-03-01 less one day gives 2024-02-29.
        return {monthStart, thisMonthToMonthEnd ? monthStart.addMonths(1).addDays(-1) : today};
    case DatePreset::PreviousMonth:
        return {previousMonthStart, monthStart.addDays(-1)};
    case DatePreset::AllTime:
        return {QDate(2000, 1, 1), QDate(9999, 12, 31)};
    }
    return {today, today};
}

QString datePresetCaption(DatePreset preset)
{
    switch (preset) {
    case DatePreset::Today: return QStringLiteral("今天(&T)");
    case DatePreset::Yesterday: return QStringLiteral("昨天(&U)");
    case DatePreset::DayBeforeYesterday: return QStringLiteral("前天(&V)");
    case DatePreset::LastSevenDays: return QStringLiteral("最近七天(&W)");
    case DatePreset::LastMonth: return QStringLiteral("最近一月(&X)");
    case DatePreset::ThisMonth: return QStringLiteral("本月(&Y)");
    case DatePreset::PreviousMonth: return QStringLiteral("上月(&Z)");
    case DatePreset::AllTime: return QStringLiteral("所有时间(&A)");
    }
    return QString();
}

QList<DatePreset> allDatePresets()
{
    return {DatePreset::Today,     DatePreset::Yesterday, DatePreset::DayBeforeYesterday, DatePreset::LastSevenDays,
            DatePreset::LastMonth, DatePreset::ThisMonth, DatePreset::PreviousMonth,      DatePreset::AllTime};
}

QString periodStartText(const QDate &from) { return from.toString(QStringLiteral("yyyy-MM-dd")); }

// The time suffix makes the end day count whole in a text comparison: "2024-03-10 14:30:00" sorts
// after the bare "2024-03-10" but before "2024-03-10 23:59:59".
QString periodEndText(const QDate &to) { return to.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59"); }

DatePresetMenu::DatePresetMenu(QWidget *parent, bool thisMonthToMonthEnd)
    : QMenu(parent), m_toMonthEnd(thisMonthToMonthEnd)
{
    setObjectName(QStringLiteral("PopupMenu_Date"));
    for (DatePreset preset : allDatePresets()) {
        QAction *a = addAction(datePresetCaption(preset));
        // action() finds the item again by this number.
        a->setData(int(preset));
        // `today` is left to its default argument, which is evaluated at each trigger, so a menu
        // kept past midnight uses the new day.
        connect(a, &QAction::triggered, this, [this, preset] { apply(preset); });
    }
}

void DatePresetMenu::setPickers(DateEdit *from, DateEdit *to)
{
    // Held without ownership: the pickers must outlive the menu or be replaced here first.
    m_from = from;
    m_to = to;
}

void DatePresetMenu::apply(DatePreset preset, const QDate &today)
{
    const DateRange range = datePresetRange(preset, today, m_toMonthEnd);
    if (m_from)
        m_from->setDate(range.from);
    if (m_to)
        m_to->setDate(range.to);
    // Emitted after both pickers are set, so a receiver may read either them or the range; it is
    // emitted without pickers too.
    Q_EMIT presetChosen(range);
}

void DatePresetMenu::popupBelow(QWidget *button)
{
    if (button)
        popup(button->mapToGlobal(QPoint(0, 26)));
}

QAction *DatePresetMenu::action(DatePreset preset) const
{
    for (QAction *a : actions()) {
        if (a->data().toInt() == int(preset))
            return a;
    }
    return nullptr;
}

QToolButton *makeDatePresetButton(QWidget *parent, const QString &name)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(name);
    b->setText(QStringLiteral("▼"));
    b->setAutoRaise(false);
    return b;
}

} // namespace jxc
