/*
 * Shows the class rows as a tree and turns the operator's edits into signals, writing nothing to
 * the database. reload() reads the rows, makes a node for each, links the nodes by gc_pid and
 * selects the first top-level one. Each node carries its whole row under kRowRole, and keys,
 * parents and stored names are read back from there. While m_building is set, changes made by the
 * tree's own code raise neither currentClassChanged nor classRenamed. A rename updates the node
 * before it is signalled, whereas a move leaves the nodes alone until the tree is reloaded.
 */
#include "ui/classtree.h"

#include "core/db/db.h"

#include <QApplication>
#include <QDropEvent>
#include <QStyle>
#include <QStyledItemDelegate>

namespace jxc {

namespace {

constexpr int kRowRole = Qt::UserRole + 1;

// Draws the current node bold and red when the tree asks for it.
class HighlightDelegate : public QStyledItemDelegate {
public:
    explicit HighlightDelegate(GoodsClassTree *tree) : QStyledItemDelegate(tree), m_tree(tree) {}

protected:
    void initStyleOption(QStyleOptionViewItem *option, const QModelIndex &index) const override
    {
        // The base call fills the option from the index first, so the overrides below have the
        // last word.
        QStyledItemDelegate::initStyleOption(option, index);
        if (m_tree->highlightCurrent() && index == m_tree->currentIndex()) {
            option->font.setBold(true);
            option->palette.setColor(QPalette::Text, QColor(0xd0, 0, 0));
            option->palette.setColor(QPalette::HighlightedText, QColor(0xd0, 0, 0));
            option->palette.setColor(QPalette::Highlight, option->palette.color(QPalette::AlternateBase));
        }
    }

private:
    GoodsClassTree *m_tree;
};

// Walks up the parents starting at the item itself, so an item counts as within itself; this makes
// a row naming itself as parent fail the test in reload().
bool isWithin(const QTreeWidgetItem *item, const QTreeWidgetItem *ancestor)
{
    for (const QTreeWidgetItem *p = item; p; p = p->parent()) {
        if (p == ancestor)
            return true;
    }
    return false;
}

} // namespace

GoodsClassTree::GoodsClassTree(QWidget *parent) : QTreeWidget(parent)
{
    setObjectName(QStringLiteral("DBTreeView"));
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setItemDelegate(new HighlightDelegate(this));
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *current) {
        // The highlight depends on the current index, so the whole viewport is repainted to redraw
        // both the old and the new current node.
        viewport()->update();
        if (!m_building)
            Q_EMIT currentClassChanged(keyOf(current));
    });
    connect(this, &QTreeWidget::itemChanged, this, &GoodsClassTree::nodeEdited);
}

void GoodsClassTree::reload()
{
    // The query runs before the guard is set and the tree cleared, so a DbError leaves the old
    // nodes and m_building untouched.
    const QList<QVariantMap> rows = db::selectRows(QStringLiteral("select * from jxc_goodsclass order by gc_key"));
    m_building = true;
    clear();
    QHash<int, QTreeWidgetItem *> byKey;
    QList<QTreeWidgetItem *> items;
    for (const QVariantMap &row : rows) {
        auto *item = new QTreeWidgetItem(QStringList(row.value(QStringLiteral("gc_name")).toString().trimmed()));
        item->setData(0, kRowRole, row);
        items << item;
        const int key = row.value(QStringLiteral("gc_key")).toInt();
        // If a key occurs twice, the first row read receives the children; the later one still
        // gets a node of its own.
        if (!byKey.contains(key))
            byKey.insert(key, item);
    }
    // Children follow their parents in key order; a class whose parent is
    // missing (or would close a loop) stands at the top so it stays in sight.
    for (QTreeWidgetItem *item : std::as_const(items)) {
        const int pid = classOf(item).value(QStringLiteral("gc_pid")).toInt();
        QTreeWidgetItem *parent = byKey.value(pid, nullptr);
        // With key 5 under 6 and key 6 under 5, node 5 is first put under 6; then 6 finds its
        // parent 5 already within itself and goes to the top level. A gc_pid of 0 normally matches
        // no key and ends there too.
        if (parent && !isWithin(parent, item))
            parent->addChild(item);
        else
            addTopLevelItem(item);
    }
    const QIcon branch = style()->standardIcon(QStyle::SP_DirIcon);
    const QIcon leaf = style()->standardIcon(QStyle::SP_FileIcon);
    // Icons wait until every node is linked, because only then does childCount() tell branches
    // from leaves.
    for (QTreeWidgetItem *item : std::as_const(items)) {
        item->setIcon(0, item->childCount() > 0 ? branch : leaf);
        applyFlags(item);
    }
    expandAll();
    // The guard drops before the selection, so choosing the root is announced by
    // currentClassChanged; an empty table announces -1 instead.
    m_building = false;
    if (QTreeWidgetItem *root = rootNode())
        setCurrentItem(root);
    else
        Q_EMIT currentClassChanged(-1);
}

void GoodsClassTree::applyFlags(QTreeWidgetItem *item)
{
    // The root is known by gc_pid 0, not by its position, so a class standing at the top because
    // its parent is missing can still be renamed and dragged.
    const bool isRoot = classOf(item).value(QStringLiteral("gc_pid")).toInt() == 0;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_rename && !isRoot)
        f |= Qt::ItemIsEditable;
    if (m_dragMove) {
        f |= Qt::ItemIsDropEnabled;
        if (!isRoot)
            f |= Qt::ItemIsDragEnabled;
    }
    // setFlags() raises itemChanged, which would run nodeEdited(). The former value is put back
    // rather than false, since reload() calls this with the guard already on and still needs it
    // afterwards.
    const bool was = m_building;
    m_building = true;
    item->setFlags(f);
    m_building = was;
}

void GoodsClassTree::setHighlightCurrent(bool on)
{
    m_highlight = on;
    viewport()->update();
}

void GoodsClassTree::setRenameEnabled(bool on)
{
    m_rename = on;
    setEditTriggers(on ? QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed
                       : QAbstractItemView::NoEditTriggers);
    // Flags sit on each node, so the nodes already shown are updated here; reload() applies them
    // to new ones.
    for (QTreeWidgetItemIterator it(this); *it; ++it)
        applyFlags(*it);
}

void GoodsClassTree::setDragMoveEnabled(bool on)
{
    m_dragMove = on;
    setDragEnabled(on);
    setAcceptDrops(on);
    setDropIndicatorShown(on);
    setDragDropMode(on ? QAbstractItemView::DragDrop : QAbstractItemView::NoDragDrop);
    for (QTreeWidgetItemIterator it(this); *it; ++it)
        applyFlags(*it);
}

QVariantMap GoodsClassTree::classOf(const QTreeWidgetItem *item)
{
    return item ? item->data(0, kRowRole).toMap() : QVariantMap();
}

int GoodsClassTree::keyOf(const QTreeWidgetItem *item)
{
    return item ? classOf(item).value(QStringLiteral("gc_key"), -1).toInt() : -1;
}

QTreeWidgetItem *GoodsClassTree::nodeOfKey(int key) const
{
    for (QTreeWidgetItemIterator it(const_cast<GoodsClassTree *>(this)); *it; ++it) {
        if (keyOf(*it) == key)
            return *it;
    }
    return nullptr;
}

QTreeWidgetItem *GoodsClassTree::findNodeByText(const QString &text) const
{
    for (QTreeWidgetItemIterator it(const_cast<GoodsClassTree *>(this)); *it; ++it) {
        if ((*it)->text(0) == text)
            return *it;
    }
    return nullptr;
}

bool GoodsClassTree::selectKey(int key)
{
    QTreeWidgetItem *item = nodeOfKey(key);
    if (!item)
        return false;
    setCurrentItem(item);
    item->setExpanded(true);
    scrollToItem(item);
    return true;
}

int GoodsClassTree::currentKey() const { return keyOf(currentItem()); }

QVariantMap GoodsClassTree::currentClass() const { return classOf(currentItem()); }

// Runs on every itemChanged, whatever caused it. The guard is raised before the texts are
// corrected, because setText() and setData() raise itemChanged again and would re-enter this
// method. Typing " Tea " over "Tea" only trims the text back and emits nothing.
void GoodsClassTree::nodeEdited(QTreeWidgetItem *item, int column)
{
    if (m_building || column != 0 || !item)
        return;
    QVariantMap row = classOf(item);
    const QString oldName = row.value(QStringLiteral("gc_name")).toString().trimmed();
    const QString newName = item->text(0).trimmed();
    m_building = true;
    if (newName.isEmpty()) {
        // A class keeps a name: an emptied text goes back to the stored one.
        item->setText(0, oldName);
        m_building = false;
        return;
    }
    if (newName != item->text(0))
        item->setText(0, newName);
    if (newName == oldName) {
        m_building = false;
        return;
    }
    // The node's row takes the new name before the signal goes out, so a listener calling
    // classOf() sees it; the row's other columns stay as they were read.
    row.insert(QStringLiteral("gc_name"), newName);
    item->setData(0, kRowRole, row);
    m_building = false;
    Q_EMIT classRenamed(keyOf(item), newName);
}

bool GoodsClassTree::canDrop(const QTreeWidgetItem *source, const QTreeWidgetItem *target) const
{
    if (!source || !target || source == target)
        return false;
    if (classOf(source).value(QStringLiteral("gc_pid")).toInt() == 0)
        return false;  // the root stays where it is
    // A target below the source would cut the branch off from the tree. Dropping a class on its
    // present parent passes this test.
    return !isWithin(target, source);
}

bool GoodsClassTree::requestMove(int sourceKey, int targetKey)
{
    const QTreeWidgetItem *source = nodeOfKey(sourceKey);
    const QTreeWidgetItem *target = nodeOfKey(targetKey);
    if (!canDrop(source, target))
        return false;
    // True means only that the request was sent; whether the move succeeded is not known here.
    Q_EMIT moveRequested(sourceKey, targetKey);
    return true;
}

void GoodsClassTree::dragMoveEvent(QDragMoveEvent *event)
{
    if (event->source() != this || !canDrop(currentItem(), itemAt(event->position().toPoint()))) {
        event->ignore();
        return;
    }
    // The base class handles scrolling and the drop indicator but judges acceptance by its own
    // rules, so the event is accepted after it.
    QTreeWidget::dragMoveEvent(event);
    event->acceptProposedAction();
}

void GoodsClassTree::dropEvent(QDropEvent *event)
{
    // The tree itself does not move anything: the window runs the move and
    // reloads, so the tree always shows what the table holds.
    QTreeWidgetItem *target = itemAt(event->position().toPoint());
    if (event->source() == this && canDrop(currentItem(), target))
        requestMove(keyOf(currentItem()), keyOf(target));
    // Reporting a move would make Qt's drag code remove the dragged row from the tree when the
    // drag ends; IgnoreAction prevents that.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
    // The base dropEvent() is not called, so its closing work of ending the auto-scroll and the
    // drag state is done here.
    stopAutoScroll();
    setState(NoState);
    viewport()->update();
}

} // namespace jxc
