// The goods class tree (jxc_goodsclass) as stored data and its editing
// routines, shared by the goods list, the goods editors and the quick goods
// editor: create, rename, delete and move a class, and change the class of
// goods.
//
// The tree: gc_key is the node key and the order among siblings, gc_pid the
// parent's key (0 for the root), gc_cid the class number fixed at creation
// (goods codes begin with it), gc_sn the class code: 4 digits under the
// root, the parent's code and 3 digits one level deeper, at most 16
// characters. The goods of a class are the goods whose gc_sn begins with the
// class's code, so every change of parent re-codes the moved class, the
// classes below it and their goods; class numbers and goods codes never
// change.
//
// Each routine is one transaction; refusals and questions go through
// prompt() (refusals after the transaction is rolled back, questions before
// it starts). Database errors are thrown to the caller.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace jxc::masterdata {

inline constexpr int kClassCodeMaxLength = 16;
inline const QString kNewClassName = QStringLiteral("新类别");

inline const QString kClassAtBottomText = QStringLiteral("该类别层数已到底层，不能添加下级类别！");
inline const QString kClassHasGoodsText = QStringLiteral("该类别下有商品信息，不能删除！");
inline const QString kDeleteClassQuestion = QStringLiteral("您确定要删除当前类别吗?");
inline const QString kSelectClassText = QStringLiteral("请选择类别！");
inline const QString kMoveSameClassText = QStringLiteral("移动的类别不能与目标类别相同，请选择其他类别！");
inline const QString kMoveRootSiblingText = QStringLiteral("当前类别是最高级类别，不能出现同级别的类别！");
inline const QString kMoveIntoOwnSubtreeText = QStringLiteral("目标类别是所移动类别的下级类别，不能移动，请选择其他类别！");
inline const QString kMoveDoneText = QStringLiteral("类别移动成功！");
inline const QString kChooseGoodsClassText = QStringLiteral("请选择商品类别！");
// "类别‘<name>’ 层数移动之后超过底层，不能移动到下级类别！" (as a child) or
// "...，不能移动！" (as a sibling).
QString moveTooDeepText(const QString &className, bool asChild);

// The placements of the move dialog, by list position.
enum class MovePlacement { Child = 0, NextSibling = 1, PreviousSibling = 2 };
// "下级类别", "同级下一行", "同级上一行".
QStringList movePlacementTexts();

struct GoodsClass {
    qint64 id = 0;
    int key = -1;
    int pid = -1;
    int cid = 0;
    QString sn;
    QString name;
    QString jm;

    bool exists() const { return id > 0; }
    bool isRoot() const { return exists() && pid == 0; }
};

class GoodsClassLogic {
public:
    static GoodsClass classOfKey(int key);
    static GoodsClass classOfSn(const QString &sn);
    // The search code stored with a class name: getPyjm, cut to the width of gc_jm.
    static QString searchCode(const QString &name);
    // The longest class name (the width of gc_name).
    static int nameLimit();
    // True when `key` is `ancestorKey` or lies below it.
    static bool isWithin(int key, int ancestorKey);

    // Creates a class `name` under `parentKey`. The key is one more than the
    // largest key, skipping keys above 10 that are multiples of 10; the code
    // is the next child code under the parent; the class number is the key.
    // Under a class whose code has 16 or more characters: kClassAtBottomText,
    // and an empty result.
    GoodsClass createClass(int parentKey, const QString &name = kNewClassName) const;

    // Stores a new name (trimmed, cut to the column) and its search code. An
    // empty name is not stored (false).
    bool renameClass(int key, const QString &newName) const;

    // Deletes a class with the classes below it, after asking
    // kDeleteClassQuestion. Refused with kClassHasGoodsText while any goods
    // code lies under its code; the root and the class with class number 2
    // (also as part of a deleted subtree) are refused without a message.
    bool deleteClass(int key) const;

    // Whether the move dialog opens for a class: no class (key < 0) says
    // kSelectClassText; the root does nothing.
    bool canOpenMove(int key) const;

    // Moves the class `sourceKey` to `placement` relative to `targetKey`:
    // as the target's last-keyed child, or as its sibling right after or
    // before it. Where the move changes the order, the keys between the two
    // positions shift by one so that keys stay dense and every parent link
    // follows its parent. On
    // every change of parent (always for Child) the moved class gets the next
    // child code under its new parent and its subtree and goods are re-coded
    // with the new prefix. Refused: the same class, siblings of the root, a
    // target inside the moved subtree, and a move that would give some class
    // of the subtree a code longer than 16 characters. Says kMoveDoneText.
    bool moveClass(int sourceKey, int targetKey, MovePlacement placement) const;

    // Puts the goods rows `goodsIds` into the class with code `classSn`
    // (gc_sn and gc_cid; goods codes stay). Returns the number of rows
    // changed; 0 for an unknown class or the root.
    int changeGoodsClass(const QList<qint64> &goodsIds, const QString &classSn) const;
};

} // namespace jxc::masterdata
