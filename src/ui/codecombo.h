// Combo boxes whose items carry a code (the warehouse, staff, department,
// customer, role or account-set code of the item; "-1" for an added "all"
// item), and the fillers that put the item lists of core/lookups.h into a
// combo. The code rides on each item as its Qt::UserRole data.
//
// Every filler clears the list first and leaves no item selected; the window
// selects the item it wants. Reading the code of an empty combo, of no
// selection or of an index outside the list gives an empty code.
#pragma once

#include "core/base/lookups.h"

#include <QComboBox>

namespace jxc {

// Clears `combo` and adds the items (text, code), none selected.
void setComboItems(QComboBox *combo, const ComboItems &items);
// Clears `combo` and adds texts without codes, none selected.
void setComboTexts(QComboBox *combo, const QStringList &texts);

// The fillers, under the names the windows call them by, over the lookups' item lists.
void fillComboItems(QComboBox *combo, const QString &table, const QString &field, const QString &order,
                    bool blank = false, const QString &extra = QString());
void fillCxComboItems(QComboBox *combo, const QString &table, const QString &field, const QString &order,
                      bool blank = false, const QString &extra = QString());
void fillZtCombo(QComboBox *combo, const QString &table, const QString &displayField, const QString &codeField,
                 const QString &order);
void fillCodeCombo(QComboBox *combo, const QString &table, const QString &displayField, const QString &codeField,
                   const QString &order, const QString &allText = QString());
void fillCodeComboWhere(QComboBox *combo, const QString &table, const QString &displayField,
                        const QString &codeField, const QString &order, const QString &filter,
                        const QString &extra = QString(), const QVariantList &binds = {});
void fillCodeComboWhereAll(QComboBox *combo, const QString &table, const QString &displayField,
                           const QString &codeField, const QString &order, const QString &filter,
                           const QString &extra = QString(), const QVariantList &binds = {});
void fillCodeComboBox(QComboBox *combo, const QString &table, const QString &displayField,
                      const QString &codeField, const QString &order);

// The code of the item at `index` ('' for no such item or an item without code).
QString getComboCode(const QComboBox *combo, int index);
QString getComboBoxCode(const QComboBox *combo, int index);

// A combo box of coded items with the readers at hand.
class CodeComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit CodeComboBox(QWidget *parent = nullptr);

    void setItems(const ComboItems &items) { setComboItems(this, items); }
    void addCodedItem(const QString &text, const QString &code);
    QString code(int index) const { return getComboCode(this, index); }
    QString currentCode() const { return code(currentIndex()); }
    int indexOfCode(const QString &code) const;
    // Selects the item with this text (none when it is not listed); true when found.
    bool selectText(const QString &text);
};

} // namespace jxc
