/*
 * Fills combo boxes from the lists the lookups return and reads the codes back. Each filler passes
 * its arguments to the lookup of the same name and hands the result to setComboItems() or
 * setComboTexts(), which replace the combo's content. The lookup is evaluated as an argument, so
 * it runs before the combo is cleared, and even when the combo is null.
 */
#include "ui/codecombo.h"

namespace jxc {

void setComboItems(QComboBox *combo, const ComboItems &items)
{
    if (!combo)
        return;
    // Listeners hear nothing of the clearing, the filling or the final reset, so a window that
    // depends on currentIndexChanged has to act on its own later selection.
    const QSignalBlocker block(combo);
    combo->clear();
    for (const ComboItem &item : items)
        combo->addItem(item.text, item.code);
    // Adding the first item to an empty combo can make Qt select it, so the reset has to follow
    // the loop.
    combo->setCurrentIndex(-1);
}

void setComboTexts(QComboBox *combo, const QStringList &texts)
{
    if (!combo)
        return;
    const QSignalBlocker block(combo);
    combo->clear();
    combo->addItems(texts);
    combo->setCurrentIndex(-1);
}

void fillComboItems(QComboBox *combo, const QString &table, const QString &field, const QString &order, bool blank,
                    const QString &extra)
{
    // The inner call has no combo argument and so resolves to the lookup, not to this function
    // again.
    setComboTexts(combo, jxc::fillComboItems(table, field, order, blank, extra));
}

void fillCxComboItems(QComboBox *combo, const QString &table, const QString &field, const QString &order, bool blank,
                      const QString &extra)
{
    setComboTexts(combo, jxc::fillCxComboItems(table, field, order, blank, extra));
}

void fillZtCombo(QComboBox *combo, const QString &table, const QString &displayField, const QString &codeField,
                 const QString &order)
{
    setComboItems(combo, jxc::fillZtCombo(table, displayField, codeField, order));
}

void fillCodeCombo(QComboBox *combo, const QString &table, const QString &displayField, const QString &codeField,
                   const QString &order, const QString &allText)
{
    setComboItems(combo, jxc::fillCodeCombo(table, displayField, codeField, order, allText));
}

void fillCodeComboWhere(QComboBox *combo, const QString &table, const QString &displayField, const QString &codeField,
                        const QString &order, const QString &filter, const QString &extra, const QVariantList &binds)
{
    setComboItems(combo, jxc::fillCodeComboWhere(table, displayField, codeField, order, filter, extra, binds));
}

void fillCodeComboWhereAll(QComboBox *combo, const QString &table, const QString &displayField,
                           const QString &codeField, const QString &order, const QString &filter,
                           const QString &extra, const QVariantList &binds)
{
    setComboItems(combo, jxc::fillCodeComboWhereAll(table, displayField, codeField, order, filter, extra, binds));
}

void fillCodeComboBox(QComboBox *combo, const QString &table, const QString &displayField, const QString &codeField,
                      const QString &order)
{
    setComboItems(combo, jxc::fillCodeComboBox(table, displayField, codeField, order));
}

QString getComboCode(const QComboBox *combo, int index)
{
    // A combo of three items accepts 0 to 2; the index -1 of an empty selection falls out here and
    // gives an empty code.
    if (!combo || index < 0 || index >= combo->count())
        return QString();
    return combo->itemData(index, Qt::UserRole).toString();
}

QString getComboBoxCode(const QComboBox *combo, int index) { return getComboCode(combo, index); }

CodeComboBox::CodeComboBox(QWidget *parent) : QComboBox(parent) {}

void CodeComboBox::addCodedItem(const QString &text, const QString &code) { addItem(text, code); }

// Gives the first item with the code when several share it, and -1 when there is none.
int CodeComboBox::indexOfCode(const QString &code) const { return findData(code, Qt::UserRole, Qt::MatchExactly); }

bool CodeComboBox::selectText(const QString &text)
{
    const int i = findText(text, Qt::MatchExactly);
    // An unlisted text gives -1 and so clears the earlier selection. Unlike in the fillers,
    // signals are not blocked here, so a changed index reaches listeners.
    setCurrentIndex(i);
    return i >= 0;
}

} // namespace jxc
