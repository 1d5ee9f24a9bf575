/*
 * Creates the filter widgets of a period list, lays them out in one row and puts them back to
 * their defaults. addPeriodFilterBar ends with reset, so a new bar and a reactivated one start
 * from the same values. The struct holds plain pointers, so a copy of it works on the same
 * widgets.
 */
#include "production/periodbar.h"

#include "docframe/docgrid.h"
#include "ui/codecombo.h"
#include "ui/dateedit.h"
#include "ui/datepresets.h"

#include <QDate>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

namespace jxc::production {

QString PeriodFilterBar::departmentCode() const
{
    // Row 0 is the entry for all departments and -1 means no row; both give an empty code.
    return department->currentIndex() <= 0 ? QString() : department->currentCode();
}

void PeriodFilterBar::reset()
{
    const QDate today = QDate::currentDate();
    // On 17 May the period becomes 1 May to 17 May, ending today and not at the month's end.
    from->setDate(QDate(today.year(), today.month(), 1));
    to->setDate(today);
    fillCodeCombo(department, QStringLiteral("jxc_dept"), QStringLiteral("de_name"), QStringLiteral("de_sn"),
                  QStringLiteral("id"), QStringLiteral("所有部门"));
    department->setCurrentIndex(0);
    key->clear();
}

PeriodFilterBar addPeriodFilterBar(QWidget *page, QHBoxLayout *bar, const QString &dateCaption,
                                   const QString &keyCaption)
{
    PeriodFilterBar b;
    const QDate today = QDate::currentDate();
    b.from = new DateEdit(QDate(today.year(), today.month(), 1), page);
    b.from->setObjectName(QStringLiteral("dateFrom4"));
    b.to = new DateEdit(today, page);
    b.to->setObjectName(QStringLiteral("dateTo4"));
    b.presets = new DatePresetMenu(page);
    b.presets->setObjectName(QStringLiteral("PopupMenu_Date4"));
    b.presets->setPickers(b.from, b.to);
    QToolButton *presetButton = makeDatePresetButton(page, QStringLiteral("btnMenu4"));
    // The lambda copies the two pointers because `b` is a local that is gone by the time of a
    // click.
    QObject::connect(presetButton, &QToolButton::clicked, b.presets,
                     [menu = b.presets, presetButton] { menu->popupBelow(presetButton); });
    b.department = new CodeComboBox(page);
    b.department->setObjectName(QStringLiteral("comDept4"));
    b.key = new QLineEdit(page);
    b.key->setObjectName(QStringLiteral("tKey4"));
    b.key->setMinimumWidth(120);

    bar->addWidget(docframe::makeLabel(page, dateCaption));
    bar->addWidget(b.from);
    bar->addWidget(docframe::makeLabel(page, QStringLiteral("至")));
    bar->addWidget(b.to);
    bar->addWidget(presetButton);
    bar->addWidget(docframe::makeLabel(page, QStringLiteral("领用部门：")));
    bar->addWidget(b.department);
    bar->addWidget(docframe::makeLabel(page, keyCaption));
    bar->addWidget(b.key, 1);
    // Comes last, since reset uses the two dates, the department box and the key created above.
    b.reset();
    return b;
}

} // namespace jxc::production
