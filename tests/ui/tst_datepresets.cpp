// The date presets on fixed days: month ends, January (the previous month
// is last year's December), leap years; the month-end variant of "本月(&Y)";
// the menu setting both pickers.
#include "testregistry.h"

#include "ui/dateedit.h"
#include "ui/datepresets.h"

#include <QSignalSpy>
#include <QTest>

using namespace jxc;

// QTest carries DatePreset values through QVariant, so the enum has to be a known metatype before
// addColumn and QFETCH use it. The macro specialises a global template and must stay outside any
// namespace, hence the qualified name.
Q_DECLARE_METATYPE(jxc::DatePreset)

class TestDatePresets : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // QTest runs ranges() once per row listed here. The values streamed into a row must follow the
    // column order and types, and the column names must match the variable names in the QFETCH
    // calls.
    void ranges_data()
    {
        QTest::addColumn<QDate>("today");
        QTest::addColumn<DatePreset>("preset");
        QTest::addColumn<bool>("toMonthEnd");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("to");
        const QDate mid(2024, 5, 15);
        QTest::newRow("today") << mid << DatePreset::Today << false << mid << mid;
        QTest::newRow("yesterday") << mid << DatePreset::Yesterday << false << QDate(2024, 5, 14) << QDate(2024, 5, 14);
        QTest::newRow("day before yesterday")
            << mid << DatePreset::DayBeforeYesterday << false << QDate(2024, 5, 13) << QDate(2024, 5, 13);
        // The bounds are fixed dates and do not depend on 15 May.
        QTest::newRow("all time") << mid << DatePreset::AllTime << false << QDate(2000, 1, 1) << QDate(9999, 12, 31);

        // Across the year's start.
        const QDate newYear(2024, 1, 1);
        QTest::newRow("1 Jan: yesterday") << newYear << DatePreset::Yesterday << false << QDate(2023, 12, 31)
                                          << QDate(2023, 12, 31);
        // The start is today minus seven days, so with both ends counted the range holds eight
        // dates: 26 to 31 December and 1 to 2 January.
        QTest::newRow("2 Jan: seven days") << QDate(2024, 1, 2) << DatePreset::LastSevenDays << false
                                           << QDate(2023, 12, 26) << QDate(2024, 1, 2);
        // LastMonth runs from the first of the previous calendar month up to today, while
        // PreviousMonth in the next row stops at that month's last day.
        QTest::newRow("January: last month") << QDate(2024, 1, 20) << DatePreset::LastMonth << false
                                             << QDate(2023, 12, 1) << QDate(2024, 1, 20);
        QTest::newRow("January: previous month") << QDate(2024, 1, 20) << DatePreset::PreviousMonth << false
                                                 << QDate(2023, 12, 1) << QDate(2023, 12, 31);
        // Without the month-end flag the range stops at today, the 20th, not at the 31st.
        QTest::newRow("January: this month") << QDate(2024, 1, 20) << DatePreset::ThisMonth << false
                                             << QDate(2024, 1, 1) << QDate(2024, 1, 20);

        // Month ends and leap years.
        QTest::newRow("31 Mar: previous month, leap year") << QDate(2024, 3, 31) << DatePreset::PreviousMonth << false
                                                           << QDate(2024, 2, 1) << QDate(2024, 2, 29);
        QTest::newRow("31 Mar: previous month, common year") << QDate(2023, 3, 31) << DatePreset::PreviousMonth << false
                                                             << QDate(2023, 2, 1) << QDate(2023, 2, 28);
        QTest::newRow("1 Mar: yesterday, leap year") << QDate(2024, 3, 1) << DatePreset::Yesterday << false
                                                     << QDate(2024, 2, 29) << QDate(2024, 2, 29);
        // 2100 divides by 100 but not by 400, so February ends on the 28th; 2000 in the next row
        // divides by 400 and keeps the 29th.
        QTest::newRow("century common year") << QDate(2100, 3, 10) << DatePreset::PreviousMonth << false
                                             << QDate(2100, 2, 1) << QDate(2100, 2, 28);
        QTest::newRow("400-year leap year") << QDate(2000, 3, 10) << DatePreset::PreviousMonth << false
                                            << QDate(2000, 2, 1) << QDate(2000, 2, 29);
        // June has no 31st, so the end must come from June's own length and not from today's day
        // number.
        QTest::newRow("31 Jul: previous month has 30 days") << QDate(2024, 7, 31) << DatePreset::PreviousMonth
                                                            << false << QDate(2024, 6, 1) << QDate(2024, 6, 30);
        QTest::newRow("31 May: last month") << QDate(2024, 5, 31) << DatePreset::LastMonth << false
                                            << QDate(2024, 4, 1) << QDate(2024, 5, 31);

        // "本月(&Y)" to the month's end in the variant windows; others unchanged.
        QTest::newRow("variant: February, leap year") << QDate(2024, 2, 10) << DatePreset::ThisMonth << true
                                                      << QDate(2024, 2, 1) << QDate(2024, 2, 29);
        // Today is already the last day of the month, so the end must stay put and not slip into
        // March.
        QTest::newRow("variant: February, common year") << QDate(2023, 2, 28) << DatePreset::ThisMonth << true
                                                        << QDate(2023, 2, 1) << QDate(2023, 2, 28);
        // The month after December is in another year; an end worked out from the next month's
        // first day has to cross into 2024 and come back.
        QTest::newRow("variant: December") << QDate(2023, 12, 1) << DatePreset::ThisMonth << true
                                           << QDate(2023, 12, 1) << QDate(2023, 12, 31);
        QTest::newRow("variant: today unchanged") << mid << DatePreset::Today << true << mid << mid;
    }
    void ranges()
    {
        QFETCH(QDate, today);
        QFETCH(DatePreset, preset);
        QFETCH(bool, toMonthEnd);
        QFETCH(QDate, from);
        QFETCH(QDate, to);
        // Today is passed in, so the rows give the same result on any day the tests run.
        const DateRange r = datePresetRange(preset, today, toMonthEnd);
        QCOMPARE(r.from, from);
        QCOMPARE(r.to, to);
    }

    void periodTexts()
    {
        const DateRange all = datePresetRange(DatePreset::AllTime, QDate(2024, 5, 15));
        QCOMPARE(periodStartText(all.from), QStringLiteral("2000-01-01"));
        // The end carries the last second of its day, so a time such as 9999-12-31 12:00:00 still
        // sorts before it as text; the start needs no time, as a bare date sorts before any time
        // on that day.
        QCOMPARE(periodEndText(all.to), QStringLiteral("9999-12-31 23:59:59"));
    }

    void menuSetsBothPickers()
    {
        // The pickers are declared before the menu, which is given their addresses, so they
        // outlive it when the locals are destroyed in reverse order.
        DateEdit from;
        DateEdit to;
        DatePresetMenu menu(nullptr, true);
        QCOMPARE(menu.objectName(), QStringLiteral("PopupMenu_Date"));
        QStringList captions;
        for (QAction *a : menu.actions())
            captions << a->text();
        QCOMPARE(captions, QStringList({"今天(&T)", "昨天(&U)", "前天(&V)", "最近七天(&W)", "最近一月(&X)", "本月(&Y)",
                                        "上月(&Z)", "所有时间(&A)"}));

        menu.setPickers(&from, &to);
        QSignalSpy chosen(&menu, &DatePresetMenu::presetChosen);
        // The menu was built with the flag true, so 10 February gives an end of 29 February and
        // not the 10th.
        menu.apply(DatePreset::ThisMonth, QDate(2024, 2, 10));
        QCOMPARE(from.date(), QDate(2024, 2, 1));
        QCOMPARE(to.date(), QDate(2024, 2, 29));
        QCOMPARE(chosen.size(), 1);

        // The menu item uses today's date.
        menu.action(DatePreset::AllTime)->trigger();
        QCOMPARE(from.dateText(), QStringLiteral("2000-01-01"));
        QCOMPARE(to.dateText(), QStringLiteral("9999-12-31"));
        menu.action(DatePreset::Today)->trigger();
        QCOMPARE(from.date(), QDate::currentDate());
        QCOMPARE(to.date(), QDate::currentDate());
        // The spy keeps counting from its creation: one signal from apply() and one from each
        // triggered item, not one per picker.
        QCOMPARE(chosen.size(), 3);
    }
};

JXC_TEST_CLASS(TestDatePresets)
#include "tst_datepresets.moc"
