/*
 * Reads and changes the tree of goods classes in jxc_goodsclass. The tree is held twice: gc_key
 * and gc_pid link each class to its parent, and gc_sn is a code that begins with the parent's
 * code, the root aside, so goods below a class are found by code prefix. Creating, moving and
 * deleting must keep both in step, and they run in a transaction because keys are assigned,
 * shifted or removed across rows. A move first changes keys and parent links, then rewrites the
 * codes of the subtree and its goods when the parent changes.
 */
#include "masterdata/goods/goodsclasslogic.h"

#include "core/base/prompt.h"
#include "core/base/searchcode.h"
#include "core/books/numbering.h"
#include "core/db/db.h"
#include "masterdata/mdcommon.h"

#include <QHash>
#include <QSet>

namespace jxc::masterdata {

namespace {

const QString kClassTable = QStringLiteral("jxc_goodsclass");

GoodsClass classFromRow(const QVariantMap &row)
{
    GoodsClass c;
    c.id = row.value(QStringLiteral("id")).toLongLong();
    c.key = row.value(QStringLiteral("gc_key")).toInt();
    c.pid = row.value(QStringLiteral("gc_pid")).toInt();
    c.cid = row.value(QStringLiteral("gc_cid")).toInt();
    c.sn = row.value(QStringLiteral("gc_sn")).toString();
    c.name = row.value(QStringLiteral("gc_name")).toString();
    c.jm = row.value(QStringLiteral("gc_jm")).toString();
    return c;
}

GoodsClass selectClass(const QString &where, const QVariant &value)
{
    const QList<QVariantMap> rows =
        db::selectRows(QStringLiteral("select * from jxc_goodsclass where %1 order by id limit 1").arg(where), {value});
    return rows.isEmpty() ? GoodsClass() : classFromRow(rows.first());
}

// key -> parent key of every class.
QHash<int, int> parentLinks()
{
    QHash<int, int> links;
    QSqlQuery q = db::run(QStringLiteral("select gc_key,gc_pid from jxc_goodsclass"));
    while (q.next())
        links.insert(q.value(0).toInt(), q.value(1).toInt());
    return links;
}

// The keys of `key` and of every class below it, following the parent links.
QList<int> subtreeKeys(int key)
{
    // Walks level by level: the list grows while the index runs over it, so a child appended now
    // has its own children visited later. A parent thus comes before its children, and the seen
    // set ends the walk on circular links.
    QHash<int, QList<int>> children;
    const QHash<int, int> links = parentLinks();
    for (auto it = links.constBegin(); it != links.constEnd(); ++it)
        children[it.value()].append(it.key());
    QList<int> keys{key};
    QSet<int> seen{key};
    for (int i = 0; i < keys.size(); ++i) {
        for (int c : children.value(keys.at(i))) {
            if (!seen.contains(c)) {
                seen.insert(c);
                keys.append(c);
            }
        }
    }
    return keys;
}

// Goods under a class code (every goods code when the code is empty).
bool hasGoodsUnder(const QString &sn)
{
    // The prefix test also matches goods of lower classes: for code 0005 it finds goods with 0005
    // and with 0005003.
    return !db::getSqlValue(QStringLiteral("select g_sn from jxc_goods where substr(gc_sn,1,?)=? limit 1"),
                            {sn.size(), sn})
                .isEmpty();
}

// Replaces the prefix `oldSn` by `newSn` in the codes of the classes and of
// the goods under it.
void recodeSubtree(const QString &oldSn, const QString &newSn)
{
    // The part after the old prefix is kept. Moving 0005 to 0003007 turns 0005004 into 0003007004.
    // The goods rows carry the same code, so both tables are rewritten with the same binds.
    const QVariantList binds{newSn, oldSn.size() + 1, oldSn.size(), oldSn};
    db::execSql(QStringLiteral("update jxc_goodsclass set gc_sn=?||substr(gc_sn,?) where substr(gc_sn,1,?)=?"), binds);
    db::execSql(QStringLiteral("update jxc_goods set gc_sn=?||substr(gc_sn,?) where substr(gc_sn,1,?)=?"), binds);
}

// Sibling move: the keys between the two positions shift by one towards the
// place the source leaves, the source takes the freed key next to the target,
// and every parent link moves with the key it points at. Returns the source's
// new key; its parent becomes the target's parent.
int renumberForSibling(const GoodsClass &s, const GoodsClass &t, MovePlacement placement)
{
    // With source 5 and target 8, NextSibling moves keys 6, 7 and 8 to 5, 6 and 7 and gives the
    // source 8; the other placement moves only 6 and 7 and gives it 7. With source 8 and target 5,
    // NextSibling moves 6 and 7 to 7 and 8 and gives 6.
    const bool next = placement == MovePlacement::NextSibling;
    const int kS = s.key;
    const int kT = t.key;
    int lo, hi, shift, newKey;
    if (kS < kT) {
        lo = kS + 1;
        hi = next ? kT : kT - 1;
        shift = -1;
        newKey = next ? kT : kT - 1;
    } else {
        lo = next ? kT + 1 : kT;
        hi = kS - 1;
        shift = 1;
        newKey = next ? kT + 1 : kT;
    }
    auto mapKey = [&](int k) { return k >= lo && k <= hi ? k + shift : k; };
    // A link to the source follows it to its new key; other links shift like the keys they point
    // at, so children stay with their parents.
    auto mapLink = [&](int k) { return k == kS ? newKey : mapKey(k); };

    QSqlQuery q = db::run(QStringLiteral("select id,gc_key,gc_pid from jxc_goodsclass"));
    struct Change {
        qint64 id;
        int key;
        int pid;
    };
    // The changes are all computed from the old keys before the first update; reading rows already
    // shifted would move them twice. The source row is left out and written last.
    QList<Change> changes;
    while (q.next()) {
        const qint64 id = q.value(0).toLongLong();
        if (id == s.id)
            continue;
        const int key = q.value(1).toInt();
        const int pid = q.value(2).toInt();
        if (mapKey(key) != key || mapLink(pid) != pid)
            changes.append({id, mapKey(key), mapLink(pid)});
    }
    q.finish();
    for (const Change &c : std::as_const(changes))
        db::execSql(QStringLiteral("update jxc_goodsclass set gc_key=?,gc_pid=? where id=?"), {c.key, c.pid, c.id});
    db::execSql(QStringLiteral("update jxc_goodsclass set gc_key=?,gc_pid=? where id=?"),
                {newKey, mapLink(t.pid), s.id});
    return newKey;
}

} // namespace

QString moveTooDeepText(const QString &className, bool asChild)
{
    return asChild ? QStringLiteral("类别‘%1’ 层数移动之后超过底层，不能移动到下级类别！").arg(className)
                   : QStringLiteral("类别‘%1’ 层数移动之后超过底层，不能移动！").arg(className);
}

QStringList movePlacementTexts()
{
    return {QStringLiteral("下级类别"), QStringLiteral("同级下一行"), QStringLiteral("同级上一行")};
}

GoodsClass GoodsClassLogic::classOfKey(int key) { return selectClass(QStringLiteral("gc_key=?"), key); }

GoodsClass GoodsClassLogic::classOfSn(const QString &sn) { return selectClass(QStringLiteral("gc_sn=?"), sn); }

QString GoodsClassLogic::searchCode(const QString &name)
{
    return fitColumn(getPyjm(name), kClassTable, QStringLiteral("gc_jm"));
}

int GoodsClassLogic::nameLimit() { return columnWidth(kClassTable, QStringLiteral("gc_name")); }

// Climbs the parent links from the class. A class counts as within itself, and the climb ends at a
// key without a row or one already visited.
bool GoodsClassLogic::isWithin(int key, int ancestorKey)
{
    const QHash<int, int> links = parentLinks();
    QSet<int> seen;
    for (int k = key; links.contains(k) && !seen.contains(k); k = links.value(k)) {
        if (k == ancestorKey)
            return true;
        seen.insert(k);
    }
    return false;
}

GoodsClass GoodsClassLogic::createClass(int parentKey, const QString &name) const
{
    const QString className = fitColumn(name.trimmed(), kClassTable, QStringLiteral("gc_name"));
    Transaction tx;
    const GoodsClass parent = classOfKey(parentKey);
    if (!parent.exists())
        return {};
    if (parent.sn.size() >= kClassCodeMaxLength) {
        tx.rollback();
        prompt().information(kClassAtBottomText);
        return {};
    }
    // The key is taken inside the transaction, so two operators never get the same one.
    int key = db::getSqlValue(QStringLiteral("select max(gc_key) from jxc_goodsclass")).toInt() + 1;
    // Above 10, keys ending in 0 are passed over: after 19 comes 21, while after 9 comes 10.
    if (key > 10 && key % 10 == 0)
        ++key;
    // The row goes in with only parent, name and key; its code, search code and gc_cid are added
    // by id afterwards, as getNewGoodsClassSn is given just the key.
    const QSqlQuery ins = db::run(QStringLiteral("insert into jxc_goodsclass (gc_pid,gc_name,gc_key) values (?,?,?)"),
                                  {parent.key, className, key});
    const qint64 id = db::lastInsertId(ins);
    const QString sn = getNewGoodsClassSn(key);
    db::execSql(QStringLiteral("update jxc_goodsclass set gc_sn=?,gc_jm=?,gc_cid=? where id=?"),
                {sn, searchCode(className), key, id});
    tx.commit();
    return classOfKey(key);
}

bool GoodsClassLogic::renameClass(int key, const QString &newName) const
{
    const QString name = fitColumn(newName.trimmed(), kClassTable, QStringLiteral("gc_name"));
    const GoodsClass c = classOfKey(key);
    if (name.isEmpty() || !c.exists())
        return false;
    db::execSql(QStringLiteral("update jxc_goodsclass set gc_name=?,gc_jm=? where id=?"), {name, searchCode(name), c.id});
    return true;
}

bool GoodsClassLogic::deleteClass(int key) const
{
    const GoodsClass c = classOfKey(key);
    if (!c.exists())
        return false;
    if (hasGoodsUnder(c.sn)) {
        prompt().information(kClassHasGoodsText);
        return false;
    }
    // The root and the default class stay, also when they would go with a subtree.
    auto protectedInside = [](const QList<int> &keys) {
        for (int k : keys) {
            const GoodsClass sub = classOfKey(k);
            if (sub.pid == 0 || sub.cid == 2)
                return true;
        }
        return false;
    };
    if (c.isRoot() || c.cid == 2 || protectedInside(subtreeKeys(c.key)))
        return false;
    if (!prompt().question(kDeleteClassQuestion))
        return false;

    Transaction tx;
    // Tested again inside the transaction, since goods may have been filed under the class while
    // the question was open; the subtree is read anew for the same reason.
    if (hasGoodsUnder(c.sn)) {
        tx.rollback();
        prompt().information(kClassHasGoodsText);
        return false;
    }
    const QList<int> keys = subtreeKeys(c.key);
    if (protectedInside(keys))
        return false;
    for (int k : keys)
        db::execSql(QStringLiteral("delete from jxc_goodsclass where gc_key=?"), {k});
    tx.commit();
    return true;
}

bool GoodsClassLogic::canOpenMove(int key) const
{
    if (key < 0) {
        prompt().information(kSelectClassText);
        return false;
    }
    const GoodsClass c = classOfKey(key);
    return c.exists() && !c.isRoot() && !c.sn.isEmpty();
}

bool GoodsClassLogic::moveClass(int sourceKey, int targetKey, MovePlacement placement) const
{
    const bool asChild = placement == MovePlacement::Child;
    Transaction tx;
    auto refuse = [&tx](const QString &text) {
        tx.rollback();
        prompt().information(text);
        return false;
    };
    const GoodsClass s = classOfKey(sourceKey);
    const GoodsClass t = classOfKey(targetKey);
    if (!s.exists() || !t.exists() || s.isRoot() || s.sn.isEmpty())
        return false;
    // Tested before isWithin, which also counts a class as within itself and would give the other
    // message.
    if (s.key == t.key)
        return refuse(kMoveSameClassText);
    if (t.isRoot() && !asChild)
        return refuse(kMoveRootSiblingText);
    if (isWithin(t.key, s.key))
        return refuse(kMoveIntoOwnSubtreeText);

    const int newParentKey = asChild ? t.key : t.pid;
    // Codes change only with the parent; a reordering among the same siblings alters keys and
    // links alone.
    const bool recode = asChild || newParentKey != s.pid;
    if (recode) {
        const GoodsClass newParent = classOfKey(newParentKey);
        // A code has 4 characters right under the root and 3 more per level. If the moved code
        // goes from 4 to 7 characters, a lower class with 7 ends at 10, and that is compared with
        // kClassCodeMaxLength.
        const int newLength = newParent.isRoot() ? 4 : int(newParent.sn.size()) + 3;
        // A class of the subtree keeps its depth below the moved class.
        const QList<QVariantMap> tooDeep = db::selectRows(
            QStringLiteral("select gc_name from jxc_goodsclass where substr(gc_sn,1,?)=? and length(gc_sn)-?+?>? "
                           "order by length(gc_sn) desc,id limit 1"),
            {s.sn.size(), s.sn, s.sn.size(), newLength, kClassCodeMaxLength});
        if (!tooDeep.isEmpty())
            return refuse(moveTooDeepText(tooDeep.first().value(QStringLiteral("gc_name")).toString(), asChild));
    }

    int newKey = s.key;
    if (asChild) {
        // The moved class becomes the target's last-keyed child: when a child
        // of the target has a larger key, it goes right after that child.
        const QString lastKey = db::getSqlValue(
            QStringLiteral("select max(gc_key) from jxc_goodsclass where gc_pid=? and id<>?"), {t.key, s.id});
        // The last child found here is the target of a NextSibling move, which also gives the
        // source that child's parent, the target class. When no child has a larger key, the parent
        // link alone changes.
        if (!lastKey.isEmpty() && lastKey.toInt() > s.key)
            newKey = renumberForSibling(s, classOfKey(lastKey.toInt()), MovePlacement::NextSibling);
        else
            db::execSql(QStringLiteral("update jxc_goodsclass set gc_pid=? where id=?"), {t.key, s.id});
    } else {
        newKey = renumberForSibling(s, t, placement);
    }
    // Comes after the renumbering, since the new code is derived from the new key; s still holds
    // the old prefix, as it was read before.
    if (recode)
        recodeSubtree(s.sn, getNewGoodsClassSn(newKey));
    tx.commit();
    prompt().information(kMoveDoneText);
    return true;
}

int GoodsClassLogic::changeGoodsClass(const QList<qint64> &goodsIds, const QString &classSn) const
{
    const GoodsClass c = classOfSn(classSn);
    if (!c.exists() || c.isRoot() || classSn.isEmpty())
        return 0;
    Transaction tx;
    int changed = 0;
    // gc_sn and gc_cid are written together so both name the same class; ids without a row add
    // nothing to the result.
    for (qint64 id : goodsIds)
        changed += db::execSql(QStringLiteral("update jxc_goods set gc_sn=?,gc_cid=? where id=?"), {c.sn, c.cid, id});
    tx.commit();
    return changed;
}

} // namespace jxc::masterdata
