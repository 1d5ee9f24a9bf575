// The filter bar of the production windows' own fourth tabs: a period with
// the date-preset menu, the department box ("所有部门" first) and a key.
// The windows are kept between uses, so each activation resets it.
#pragma once

#include <QString>

class QHBoxLayout;
class QLineEdit;
class QWidget;

namespace jxc {
class CodeComboBox;
class DateEdit;
class DatePresetMenu;
}

namespace jxc::production {

struct PeriodFilterBar {
    DateEdit *from = nullptr;        // "dateFrom4"
    DateEdit *to = nullptr;          // "dateTo4"
    DatePresetMenu *presets = nullptr;  // "PopupMenu_Date4", dropped by "btnMenu4"
    CodeComboBox *department = nullptr;  // "comDept4"
    QLineEdit *key = nullptr;        // "tKey4"

    // The department chosen; '' for all.
    QString departmentCode() const;
    // This month, every department (the list read again), no key.
    void reset();
};

// Adds the bar's controls to `bar` under `page`: `dateCaption`, the period
// and its menu button, "领用部门：" and the box, `keyCaption` and the key.
PeriodFilterBar addPeriodFilterBar(QWidget *page, QHBoxLayout *bar, const QString &dateCaption,
                                   const QString &keyCaption);

} // namespace jxc::production
