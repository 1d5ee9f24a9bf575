// The goods class tree bound to jxc_goodsclass (structure by key and parent,
// rename and move handed to the window, refusals) and the check tree (group
// ticks, partial ticks, flag strings).
#include "fixture.h"
#include "testregistry.h"

#include "core/db/db.h"
#include "ui/checktree.h"
#include "ui/classtree.h"

#include <QSignalSpy>
#include <QTest>

using namespace jxc;

namespace {
QStringList childTexts(const QTreeWidgetItem *item)
{
    QStringList list;
    for (int i = 0; i < item->childCount(); ++i)
        list << item->child(i)->text(0);
    return list;
}
} // namespace

class TestTrees : public QObject {
    Q_OBJECT
    std::unique_ptr<jxctest::TempAccountSet> m_set;

    static void addClass(int key, int pid, const QString &sn, const QString &name)
    {
        db::execSql("insert into jxc_goodsclass (gc_key, gc_pid, gc_cid, gc_sn, gc_name) values (?,?,?,?,?)",
                    {key, pid, key, sn, name});
    }

private Q_SLOTS:
    void init()
    {
        m_set = std::make_unique<jxctest::TempAccountSet>();
        // Seed rows: the root 所有类别 (key 1) and 默认类别 (key 2).
        addClass(5, 1, "1002", "饮料");
        addClass(3, 5, "1002001", "碳酸饮料");  // a child keyed before its parent
        addClass(4, 1, "1001", "食品");
        addClass(6, 3, "1002001001", "可乐");
    }
    void cleanup() { m_set.reset(); }

    void treeFollowsTable()
    {
        GoodsClassTree tree;
        QSignalSpy current(&tree, &GoodsClassTree::currentClassChanged);
        tree.reload();
        QCOMPARE(tree.topLevelItemCount(), 1);
        QTreeWidgetItem *root = tree.rootNode();
        QCOMPARE(root->text(0), QStringLiteral("所有类别"));
        // Siblings in key order; children under their parent whatever their key.
        QCOMPARE(childTexts(root), QStringList({"默认类别", "食品", "饮料"}));
        QCOMPARE(childTexts(tree.nodeOfKey(5)), QStringList({"碳酸饮料"}));
        QCOMPARE(childTexts(tree.nodeOfKey(3)), QStringList({"可乐"}));
        QVERIFY(tree.nodeOfKey(3)->isExpanded());
        // The root is selected; its columns are at hand.
        QCOMPARE(tree.currentKey(), 1);
        QCOMPARE(tree.currentClass().value("gc_sn").toString(), QString());
        QCOMPARE(current.size(), 1);
        QVERIFY(tree.selectKey(6));
        QCOMPARE(tree.currentClass().value("gc_sn").toString(), QStringLiteral("1002001001"));
        QCOMPARE(tree.currentClass().value("gc_cid").toInt(), 6);
        QCOMPARE(current.last().at(0).toInt(), 6);
        QVERIFY(!tree.selectKey(99));
        QCOMPARE(tree.findNodeByText("食品"), tree.nodeOfKey(4));
        QCOMPARE(tree.findNodeByText("食"), nullptr);
        // Leaves and branches carry different images.
        QVERIFY(tree.nodeOfKey(6)->icon(0).cacheKey() != tree.nodeOfKey(3)->icon(0).cacheKey());
    }

    // Rows whose parent is missing, or whose parents form a loop, stay in sight.
    void brokenLinksStayVisible()
    {
        addClass(20, 77, "9999", "孤儿类别");
        addClass(21, 22, "9998", "甲");
        addClass(22, 21, "9997", "乙");
        GoodsClassTree tree;
        tree.reload();
        int shown = 0;
        for (QTreeWidgetItemIterator it(&tree); *it; ++it)
            ++shown;
        QCOMPARE(shown, db::getSqlValue("select count(*) from jxc_goodsclass").toInt());
        QVERIFY(tree.findNodeByText("孤儿类别"));
        QCOMPARE(tree.rootNode()->text(0), QStringLiteral("所有类别"));
    }

    void renameHandedToWindow()
    {
        GoodsClassTree tree;
        tree.setRenameEnabled(true);
        tree.reload();
        QVERIFY(!(tree.rootNode()->flags() & Qt::ItemIsEditable));
        QVERIFY(tree.nodeOfKey(4)->flags() & Qt::ItemIsEditable);

        QSignalSpy renamed(&tree, &GoodsClassTree::classRenamed);
        tree.nodeOfKey(4)->setText(0, "  休闲食品 ");
        QCOMPARE(renamed.size(), 1);
        QCOMPARE(renamed.at(0).at(0).toInt(), 4);
        QCOMPARE(renamed.at(0).at(1).toString(), QStringLiteral("休闲食品"));
        QCOMPARE(tree.nodeOfKey(4)->text(0), QStringLiteral("休闲食品"));

        // The same name again, or an emptied one, is no rename.
        tree.nodeOfKey(4)->setText(0, "休闲食品");
        tree.nodeOfKey(4)->setText(0, "  ");
        QCOMPARE(renamed.size(), 1);
        QCOMPARE(tree.nodeOfKey(4)->text(0), QStringLiteral("休闲食品"));
        // The table is the window's business.
        QCOMPARE(db::getSqlValue("select gc_name from jxc_goodsclass where gc_key=4"), QStringLiteral("食品"));
    }

    void moveHandedToWindow_data()
    {
        QTest::addColumn<int>("source");
        QTest::addColumn<int>("target");
        QTest::addColumn<bool>("asked");
        QTest::newRow("to another branch") << 3 << 4 << true;
        QTest::newRow("up to the root") << 6 << 1 << true;
        QTest::newRow("the root itself") << 1 << 4 << false;
        QTest::newRow("onto itself") << 5 << 5 << false;
        QTest::newRow("into its own child") << 5 << 3 << false;
        QTest::newRow("into its own grandchild") << 5 << 6 << false;
        QTest::newRow("unknown class") << 99 << 4 << false;
    }
    void moveHandedToWindow()
    {
        QFETCH(int, source);
        QFETCH(int, target);
        QFETCH(bool, asked);
        GoodsClassTree tree;
        tree.setDragMoveEnabled(true);
        tree.reload();
        QVERIFY(!(tree.rootNode()->flags() & Qt::ItemIsDragEnabled));
        QSignalSpy spy(&tree, &GoodsClassTree::moveRequested);
        QCOMPARE(tree.requestMove(source, target), asked);
        QCOMPARE(spy.size(), asked ? 1 : 0);
        if (asked) {
            QCOMPARE(spy.at(0).at(0).toInt(), source);
            QCOMPARE(spy.at(0).at(1).toInt(), target);
        }
        // Nothing moves until the window reloads the tree.
        QCOMPARE(GoodsClassTree::keyOf(tree.nodeOfKey(3)->parent()), 5);
    }

    void checkTree()
    {
        CheckTree tree;
        QTreeWidgetItem *in = tree.addGroup("入库管理");
        for (const char *t : {"采购入库", "入库审核", "退货"})
            tree.addItem(in, t);
        QTreeWidgetItem *ops = tree.addGroup("选择操作员");
        for (const char *t : {"admin", "张三", "李四"})
            tree.addItem(ops, t);

        // A group ticks its items; some ticked shows a partial tick.
        CheckTree::setChecked(in, true);
        QCOMPARE(tree.groupFlags(0), QStringLiteral("111"));
        CheckTree::setChecked(in->child(1), false);
        QCOMPARE(in->checkState(0), Qt::PartiallyChecked);
        QCOMPARE(tree.groupFlags(0), QStringLiteral("101"));

        tree.setGroupFlags(1, "011");
        QCOMPARE(tree.checkedTexts(), QStringList({"采购入库", "退货", "张三", "李四"}));
        QCOMPARE(ops->checkState(0), Qt::PartiallyChecked);
        tree.setGroupFlags(1, "1");  // missing characters untick
        QCOMPARE(tree.groupFlags(1), QStringLiteral("100"));
        tree.setGroupFlags(7, "111");  // no such group: nothing happens

        tree.setAllChecked(true);
        QCOMPARE(tree.checkedItems().size(), 6);
        QCOMPARE(in->checkState(0), Qt::Checked);
        tree.setAllChecked(false);
        QVERIFY(tree.checkedTexts().isEmpty());
        QCOMPARE(tree.items().size(), 6);
    }
};

JXC_TEST_CLASS(TestTrees)
#include "tst_trees.moc"
