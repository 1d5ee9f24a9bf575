// CheckTree: a tree of tick boxes, used for the rights of a role (seven
// groups with their items) and the operators of a warehouse (one group
// holding every operator). Ticking a group ticks its items; a group shows a
// partial tick while only some of its items are ticked.
#pragma once

#include <QTreeWidget>

namespace jxc {

class CheckTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit CheckTree(QWidget *parent = nullptr);

    // A top-level group and an item under it; `data` rides on the item.
    QTreeWidgetItem *addGroup(const QString &text);
    QTreeWidgetItem *addItem(QTreeWidgetItem *group, const QString &text, const QVariant &data = QVariant());

    QTreeWidgetItem *group(int index) const { return topLevelItem(index); }
    int groupCount() const { return topLevelItemCount(); }
    // The items (not the groups) in tree order, and those ticked.
    QList<QTreeWidgetItem *> items() const;
    QList<QTreeWidgetItem *> checkedItems() const;
    QStringList checkedTexts() const;

    static bool isChecked(const QTreeWidgetItem *item);
    static void setChecked(QTreeWidgetItem *item, bool checked);
    void setAllChecked(bool checked);  // "全选"

    // One "1" (ticked) or "0" per item of a group, in order; and back.
    // Characters beyond the group's items are ignored; missing ones untick.
    QString groupFlags(int groupIndex) const;
    void setGroupFlags(int groupIndex, const QString &flags);
};

} // namespace jxc
