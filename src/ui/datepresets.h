// The date-preset menu of the query and report windows: eight periods that
// set a window's two date pickers at once, and the pure date logic behind it.
//
// "今天(&T)" today.. today
// "昨天(&U)" today-1.. today-1
// "前天(&V)" today-2.. today-2
// "最近七天(&W)" today-7.. today
// "最近一月(&X)" first day of the previous month.. today
// "本月(&Y)" first day of this month.. today (or, in the variant of
// some windows,.. the last day of this month)
// "上月(&Z)" first.. last day of the previous month
// "所有时间(&A)" 2000-01-01.. 9999-12-31
#pragma once

#include <QDate>
#include <QList>
#include <QMenu>
#include <QString>

class QToolButton;

namespace jxc {

class DateEdit;

enum class DatePreset { Today, Yesterday, DayBeforeYesterday, LastSevenDays, LastMonth, ThisMonth, PreviousMonth, AllTime };

struct DateRange {
    QDate from;
    QDate to;
    bool operator==(const DateRange &o) const { return from == o.from && to == o.to; }
};

// The period of a preset on `today`. With `thisMonthToMonthEnd`, "本月(&Y)"
// ends at the month's last day instead of today.
DateRange datePresetRange(DatePreset preset, const QDate &today, bool thisMonthToMonthEnd = false);
QString datePresetCaption(DatePreset preset);
QList<DatePreset> allDatePresets();

// The bounds of a query period as compared with the stored date texts:
// "yyyy-MM-dd" and "yyyy-MM-dd 23:59:59".
QString periodStartText(const QDate &from);
QString periodEndText(const QDate &to);

// The popup menu with the eight items. Picking one sets the two pickers (when
// given) and emits presetChosen, on which the window runs its query.
class DatePresetMenu : public QMenu {
    Q_OBJECT
public:
    explicit DatePresetMenu(QWidget *parent = nullptr, bool thisMonthToMonthEnd = false);

    // The pickers the items set; they may change with the tab shown.
    void setPickers(DateEdit *from, DateEdit *to);
    // Applies a preset on `today` as the menu item does.
    void apply(DatePreset preset, const QDate &today = QDate::currentDate());
    // Opens below a button: 26 pixels down from its top-left corner.
    void popupBelow(QWidget *button);
    QAction *action(DatePreset preset) const;

Q_SIGNALS:
    void presetChosen(const jxc::DateRange &range);

private:
    DateEdit *m_from = nullptr;
    DateEdit *m_to = nullptr;
    bool m_toMonthEnd;
};

// The button beside the two date pickers that opens the presets ("▼"): one
// look in the documents, the queries and the statistics.
QToolButton *makeDatePresetButton(QWidget *parent, const QString &name);

} // namespace jxc
