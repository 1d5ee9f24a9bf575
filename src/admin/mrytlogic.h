// The tip of the day (jxc_mryt): which hint the window shows and how the
// operator pages through them.
//
// A hint row carries mr_state ('1' for the hint shown last, '0' for the
// others) and mr_rq (the day it was shown last, yyyy-MM-dd). Every hint shown
// becomes the only '1' row, dated today.
//
// The hint of the day at activation: the hint shown last (the '1' row; the
// first hint by id when none is marked) is shown again when it was shown
// today or never; otherwise the hint after it by id, wrapping from the last
// to the first. So an operator sees one hint all day and the next one the
// next day, all hints in turn; with the seeded rows (none marked, all dated
// long ago) the first activation shows the second hint.
#pragma once

#include <QDate>
#include <QString>

namespace jxc::admin {

class MrytLogic {
public:
    // Picks and marks the hint of the day (above); the current hint becomes
    // it. `today` is the date that marks the hint (the current date unless
    // a caller says otherwise).
    void activate(const QDate &today = QDate::currentDate());
    // "下一贴": the hint after the current one by id, the first after the last.
    void next(const QDate &today = QDate::currentDate());
    // "上一贴": the hint before the current one by id, the last before the first.
    void previous(const QDate &today = QDate::currentDate());

    qint64 currentId() const { return m_current; }  // 0: no hint
    QString currentText() const { return m_text; }

    // "启动时显示" when the window opens: on unless cs_mryt reads "0" or
    // "False" (an empty value counts as on).
    static bool showAtStartup(const QString &csMryt);
    // On leaving the window: cs_mryt := 1 or 0. The parameters in force
    // change at the next loadParameters.
    static void storeShowAtStartup(bool show);

private:
    void showRow(qint64 id, const QString &text, const QDate &today);

    qint64 m_current = 0;
    QString m_text;
};

} // namespace jxc::admin
