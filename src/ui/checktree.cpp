/*
 * Keeps a tree of ticks in which Qt carries them between groups and items: groups are
 * auto-tristate, so ticking one reaches its children and a child's tick recomputes its group.
 * Items are told from groups by the ItemNeverHasChildren flag, which items() filters on and
 * checkedItems() and checkedTexts() build on. The flag strings go by child position, so the order
 * of the addItem() calls fixes what each character means.
 */
#include "ui/checktree.h"

namespace jxc {

CheckTree::CheckTree(QWidget *parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("chkTree"));
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

QTreeWidgetItem *CheckTree::addGroup(const QString &text)
{
    auto *g = new QTreeWidgetItem(this, QStringList(text));
    g->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
    g->setCheckState(0, Qt::Unchecked);
    g->setExpanded(true);
    return g;
}

// Without a group the item stands at the top level, yet items() still lists it, since the flag and
// not the depth marks an item.
QTreeWidgetItem *CheckTree::addItem(QTreeWidgetItem *group, const QString &text, const QVariant &data)
{
    auto *item = group ? new QTreeWidgetItem(group, QStringList(text)) : new QTreeWidgetItem(this, QStringList(text));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemNeverHasChildren);
    item->setData(0, Qt::UserRole, data);
    item->setCheckState(0, Qt::Unchecked);
    if (group)
        group->setExpanded(true);
    return item;
}

QList<QTreeWidgetItem *> CheckTree::items() const
{
    QList<QTreeWidgetItem *> list;
    for (QTreeWidgetItemIterator it(const_cast<CheckTree *>(this)); *it; ++it) {
        if ((*it)->flags() & Qt::ItemNeverHasChildren)
            list << *it;
    }
    return list;
}

QList<QTreeWidgetItem *> CheckTree::checkedItems() const
{
    QList<QTreeWidgetItem *> list;
    for (QTreeWidgetItem *item : items()) {
        if (isChecked(item))
            list << item;
    }
    return list;
}

QStringList CheckTree::checkedTexts() const
{
    QStringList texts;
    for (const QTreeWidgetItem *item : checkedItems())
        texts << item->text(0);
    return texts;
}

bool CheckTree::isChecked(const QTreeWidgetItem *item) { return item && item->checkState(0) == Qt::Checked; }

void CheckTree::setChecked(QTreeWidgetItem *item, bool checked)
{
    if (item)
        item->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

void CheckTree::setAllChecked(bool checked)
{
    // Setting the top level is enough: a group's auto-tristate flag passes the tick on to its
    // children.
    for (int i = 0; i < topLevelItemCount(); ++i)
        setChecked(topLevelItem(i), checked);
}

// An unknown group gives an empty string, just as a group without items does.
QString CheckTree::groupFlags(int groupIndex) const
{
    const QTreeWidgetItem *g = group(groupIndex);
    QString flags;
    if (!g)
        return flags;
    for (int i = 0; i < g->childCount(); ++i)
        flags += isChecked(g->child(i)) ? QLatin1Char('1') : QLatin1Char('0');
    return flags;
}

void CheckTree::setGroupFlags(int groupIndex, const QString &flags)
{
    QTreeWidgetItem *g = group(groupIndex);
    if (!g)
        return;
    // With three items, "01" unticks the first, ticks the second and, having no third character,
    // unticks the third.
    for (int i = 0; i < g->childCount(); ++i)
        setChecked(g->child(i), i < flags.size() && flags.at(i) == QLatin1Char('1'));
}

} // namespace jxc
