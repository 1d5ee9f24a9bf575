// GoodsClassTree: the goods class tree bound to jxc_goodsclass. Each node is
// a class row: gc_key is its key and its order among siblings, gc_pid the
// key of its parent (0 for the root), gc_name its text. The tree reads the
// whole table, is expanded from its first node (the root) and selects it.
//
// Editing stays with the master-data routines: an in-place rename ends in
// classRenamed (the window stores the name with its search code), and a
// class dragged onto another ends in moveRequested (the window runs the
// move and reloads the tree). The root cannot be renamed or dragged, and a
// class cannot be dropped onto itself or into its own subtree.
#pragma once

#include <QTreeWidget>
#include <QVariantMap>

namespace jxc {

class GoodsClassTree : public QTreeWidget {
    Q_OBJECT
public:
    explicit GoodsClassTree(QWidget *parent = nullptr);

    // Reads "select * from jxc_goodsclass order by gc_key" (DbError on failure).
    void reload();
    // Draws the current class bold and red (the goods list and the pickers).
    void setHighlightCurrent(bool on);
    bool highlightCurrent() const { return m_highlight; }
    void setRenameEnabled(bool on);
    void setDragMoveEnabled(bool on);

    QTreeWidgetItem *rootNode() const { return topLevelItemCount() ? topLevelItem(0) : nullptr; }
    QTreeWidgetItem *nodeOfKey(int key) const;
    // The first node in tree order whose text is exactly `text`.
    QTreeWidgetItem *findNodeByText(const QString &text) const;
    bool selectKey(int key);  // selects and shows the node; false when absent

    int currentKey() const;          // -1 when no node is current
    QVariantMap currentClass() const;  // the current row's columns (id, gc_key, gc_pid, gc_cid, gc_sn, gc_name,...)
    static QVariantMap classOf(const QTreeWidgetItem *item);
    static int keyOf(const QTreeWidgetItem *item);  // -1 for none

    // Asks for a move of `sourceKey` onto `targetKey` as a drop does; false
    // (and no signal) for the root, the same class or a class in its subtree.
    bool requestMove(int sourceKey, int targetKey);

Q_SIGNALS:
    void currentClassChanged(int key);
    void classRenamed(int key, const QString &newName);
    void moveRequested(int sourceKey, int targetKey);

protected:
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    void nodeEdited(QTreeWidgetItem *item, int column);
    bool canDrop(const QTreeWidgetItem *source, const QTreeWidgetItem *target) const;
    void applyFlags(QTreeWidgetItem *item);

    bool m_highlight = false;
    bool m_rename = false;
    bool m_dragMove = false;
    bool m_building = false;
};

} // namespace jxc
