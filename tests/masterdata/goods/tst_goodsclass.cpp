// The goods class tree: create, rename, delete and move classes, change the
// class of goods, and the move dialog and class picker offscreen.
#include "fixture.h"
#include "../mdtestutil.h"
#include "testregistry.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/books/numbering.h"
#include "core/db/db.h"
#include "masterdata/goods/goodsclasslogic.h"
#include "masterdata/goods/spxxglclass.h"
#include "masterdata/goods/spxxglmove.h"
#include "ui/classtree.h"

#include <QComboBox>
#include <QLabel>
#include <QTest>

using namespace jxc;
using namespace jxc::masterdata;

namespace {

// All classes: name -> (key, pid, cid, sn).
struct ClassRow {
    // gc_pid holds the gc_key of the parent and is 0 for the root. gc_cid is the class number that
    // goods rows store next to the class code. Looking up an unknown name in the map below yields
    // a row of zeros and an empty code.
    int key, pid, cid;
    QString sn;
};

// Reads the whole table anew on each call, so a result is a snapshot and goes stale after the next
// create, move or delete. The name is the map key: two classes of the same name would collapse
// into one entry, so the trees built here give every class its own name.
QHash<QString, ClassRow> classes()
{
    QHash<QString, ClassRow> map;
    for (const QVariantMap &r : db::selectRows(QStringLiteral("select * from jxc_goodsclass")))
        map.insert(r.value(QStringLiteral("gc_name")).toString(),
                   {r.value(QStringLiteral("gc_key")).toInt(), r.value(QStringLiteral("gc_pid")).toInt(),
                    r.value(QStringLiteral("gc_cid")).toInt(), r.value(QStringLiteral("gc_sn")).toString()});
    return map;
}

// Children of a class, in key order.
QStringList childrenOf(const QString &parentName)
{
    // The order comes from gc_key and not from gc_sn, because placing a class before or after a
    // sibling changes keys while the codes may stay. A parent without children and an unknown
    // parent both give an empty list.
    QStringList names;
    for (const QVariantMap &r :
         db::selectRows(QStringLiteral("select c.gc_name from jxc_goodsclass c, jxc_goodsclass p "
                                       "where c.gc_pid=p.gc_key and p.gc_name=? order by c.gc_key"),
                        {parentName}))
        names << r.value(QStringLiteral("gc_name")).toString();
    return names;
}

// Rows come in id order with all their columns, so comparing two snapshots with QCOMPARE shows a
// change in any column as well as an added or lost row. The refusal tests use this to prove that
// nothing was written.
QList<QVariantMap> snapshot(const QString &table)
{
    return db::selectRows(QStringLiteral("select * from %1 order by id").arg(table));
}

} // namespace

// Each test builds its tree through GoodsClassLogic in a fresh account set, changes it, and reads
// the tables back with the helpers above. Tests that alter a tree with known class numbers end in
// checkTreeInvariants(), which compares the stored rows with m_goodsCid and m_cidOf; both maps
// must therefore be filled before the change under test.
class GoodsClassTest : public QObject {
    Q_OBJECT

    std::unique_ptr<jxctest::TempAccountSet> m_set;
    // Takes the place of the user: it records the messages and questions the logic raises and
    // gives the answers set beforehand with answer(). Its records pile up within a test, so some
    // tests call clear() before they check the next message.
    std::unique_ptr<ScriptedPrompter> m_prompter;
    // Not rebuilt in init(): the same object serves all tests while the account set under it is
    // replaced.
    GoodsClassLogic m_logic;
    // Filled by addGoods() alone. checkTreeInvariants() expects exactly these goods in the table,
    // so goods inserted some other way would fail its count.
    QHash<QString, int> m_goodsCid;   // goods code -> its class number at the start
    QHash<QString, int> m_cidOf;      // class name -> class number at the start

    // Looks the key up by name at the moment of use, since a move can give classes new keys. A key
    // kept from before a move may belong to another class afterwards. An unknown name gives 0.
    int key(const QString &name) const { return classes().value(name).key; }

    // Only warns when the class was not created: QVERIFY returns without a value and so can't
    // stand in a function that returns a GoodsClass. The failure then shows in the caller's own
    // comparisons.
    GoodsClass create(const QString &parent, const QString &name)
    {
        const GoodsClass c = m_logic.createClass(key(parent), name);
        if (!c.exists())
            qWarning("class %s not created", qPrintable(name));
        return c;
    }

    // Writes the goods row straight into the table, with the class code and the class number that
    // belong together at this moment. The class should have its place in the tree already, because
    // the row copies its current code.
    void addGoods(const QString &className)
    {
        const ClassRow c = classes().value(className);
        // The goods code is drawn from the class number and not from the class code. That is why
        // it can stay as it is when the class later moves and its code changes.
        const QString sn = getNewGoodsSn(c.cid);
        mdtest::insertRow(QStringLiteral("jxc_goods"), {{QStringLiteral("g_sn"), sn},
                                                        {QStringLiteral("g_name"), className + QStringLiteral("商品")},
                                                        {QStringLiteral("gc_sn"), c.sn},
                                                        {QStringLiteral("gc_cid"), c.cid},
                                                        {QStringLiteral("g_jy"), 0}});
        m_goodsCid.insert(sn, c.cid);
    }

    // Must run after the last create() of the tree and before the change under test. A class it
    // has not seen is let through by the class number check in checkTreeInvariants().
    void rememberClassNumbers()
    {
        const QHash<QString, ClassRow> all = classes();
        for (auto it = all.cbegin(); it != all.cend(); ++it)
            m_cidOf.insert(it.key(), it.value().cid);
    }

    // root(所有类别) ─ 默认类别 1000
    //               ├ A 1001 ─ A1 1001100 ─ A1a 1001100100 (goods)
    //               │        └ A2 1001101 (goods)
    //               └ B 1002 ─ B1 1002100 (goods)
    // and goods directly in A.
    void buildTree()
    {
        // The order of these calls fixes the codes in the drawing: A comes after 默认类别 1000 and
        // gets 1001, B follows with 1002, and A1 is created before A2 and so gets 100 as its last
        // three digits. The expected codes in the move tests depend on it.
        create(QStringLiteral("所有类别"), QStringLiteral("A"));
        create(QStringLiteral("A"), QStringLiteral("A1"));
        create(QStringLiteral("A1"), QStringLiteral("A1a"));
        create(QStringLiteral("A"), QStringLiteral("A2"));
        create(QStringLiteral("所有类别"), QStringLiteral("B"));
        create(QStringLiteral("B"), QStringLiteral("B1"));
        // A1 and B get no goods of their own, only their subclasses do. The delete test needs this
        // to show that goods further down also block a delete.
        for (const char *c : {"A1a", "A2", "B1", "A"})
            addGoods(QString::fromLatin1(c));
        rememberClassNumbers();
    }

    // What every change of the tree keeps: each class code is its parent's
    // code plus one level (4 digits under the root, 3 below), keys and codes
    // are unique, class numbers never change, and every goods row keeps its
    // code and class number and carries exactly its class's code.
    void checkTreeInvariants()
    {
        // A failed check returns from this helper only, not from the test that called it, though
        // the test still counts as failed. Callers therefore place the call at or near their end.
        const QHash<QString, ClassRow> all = classes();
        QHash<int, ClassRow> byKey;
        QSet<QString> codes;
        // This pass has to finish before the next one starts: the hash yields classes in no useful
        // order, so a child may well come up before its parent, and byKey must already hold every
        // class by then.
        for (const ClassRow &c : all) {
            QVERIFY2(!byKey.contains(c.key), "duplicate gc_key");
            byKey.insert(c.key, c);
            QVERIFY2(!codes.contains(c.sn), qPrintable(QStringLiteral("duplicate gc_sn ") + c.sn));
            codes.insert(c.sn);
        }
        for (auto it = all.cbegin(); it != all.cend(); ++it) {
            const ClassRow &c = it.value();
            // The second argument of value() is the class's own number, so a class that was never
            // remembered compares equal to itself and passes.
            QCOMPARE(c.cid, m_cidOf.value(it.key(), c.cid));
            // Parent key 0 marks the root, which has no parent code to compare with.
            if (c.pid == 0)
                continue;
            QVERIFY2(byKey.contains(c.pid), qPrintable(it.key() + QStringLiteral(" has no parent")));
            const ClassRow parent = byKey.value(c.pid);
            // The root's code is empty, so a first level class has 4 characters, such as 1001.
            // Below that each level adds 3: A1 is 1001100 with 7 characters, and A1a is 1001100100
            // with 10.
            const int step = parent.pid == 0 ? 4 : 3;
            QVERIFY2(c.sn.startsWith(parent.sn) && c.sn.size() == parent.sn.size() + step,
                     qPrintable(QStringLiteral("%1 %2 under %3").arg(it.key(), c.sn, parent.sn)));
        }
        // Goods are tied to their class by number here, because the number survives a move and the
        // code does not. After A1 moves below B, the goods of A1a still carry the old number but
        // must show the new code 1002101100.
        QHash<int, QString> codeOfCid;
        for (const ClassRow &c : all)
            codeOfCid.insert(c.cid, c.sn);
        // A fresh account set already holds a goods row with the code 00000000. It never went
        // through addGoods(), so it is left out of the comparison.
        const QList<QVariantMap> goods =
            db::selectRows(QStringLiteral("select g_sn,gc_sn,gc_cid from jxc_goods where g_sn<>'00000000'"));
        // Together with the contains() check in the loop this notices both a goods row that got
        // lost and one that appeared.
        QCOMPARE(goods.size(), m_goodsCid.size());
        for (const QVariantMap &g : goods) {
            const QString sn = g.value(QStringLiteral("g_sn")).toString();
            QVERIFY(m_goodsCid.contains(sn));
            QCOMPARE(g.value(QStringLiteral("gc_cid")).toInt(), m_goodsCid.value(sn));
            QCOMPARE(g.value(QStringLiteral("gc_sn")).toString(), codeOfCid.value(m_goodsCid.value(sn)));
        }
    }

private Q_SLOTS:
    // Qt Test runs this before each test function and again before each data row, always on the
    // same test object. The new account set makes keys and codes start from known values; the maps
    // and the global context have to be emptied by hand, or goods and a gSeleKey of the previous
    // test would remain.
    void init()
    {
        m_set = std::make_unique<jxctest::TempAccountSet>();
        m_prompter = std::make_unique<ScriptedPrompter>();
        m_goodsCid.clear();
        m_cidOf.clear();
        ctx().reset();
    }
    void cleanup()
    {
        // Taken down in the reverse order of init(), so the prompter goes while the account set
        // still exists.
        m_prompter.reset();
        m_set.reset();
    }

    // --- create ------------------------------------------------------------------

    void createTakesNextKeySkippingTens_data()
    {
        // Key 10 is given out, but 20, 30 and 100 are passed over: with 19 as the largest key the
        // next one is 21, and with 99 it is 101.
        QTest::addColumn<int>("largestKey");
        QTest::addColumn<int>("newKey");
        QTest::newRow("9 gives 10") << 9 << 10;
        QTest::newRow("10 gives 11") << 10 << 11;
        QTest::newRow("19 gives 21") << 19 << 21;
        QTest::newRow("29 gives 31") << 29 << 31;
        QTest::newRow("99 gives 101") << 99 << 101;
    }
    void createTakesNextKeySkippingTens()
    {
        QFETCH(int, largestKey);
        QFETCH(int, newKey);
        const GoodsClass x = create(QStringLiteral("所有类别"), QStringLiteral("X"));
        // X only serves to hold the largest key. Changing its key directly is harmless here
        // because X has no children whose gc_pid would have to follow.
        db::execSql(QStringLiteral("update jxc_goodsclass set gc_key=?,gc_cid=? where id=?"), {largestKey, largestKey, x.id});

        // Key 1 is the root. Without a name argument the class gets kNewClassName. Its class
        // number starts out equal to its key; later moves may change the key but not the number.
        const GoodsClass c = m_logic.createClass(1);
        QCOMPARE(c.key, newKey);
        QCOMPARE(c.cid, newKey);
        QCOMPARE(c.pid, 1);
        QCOMPARE(c.name, kNewClassName);
        QCOMPARE(c.jm, QStringLiteral("XLB"));
        // The code follows the siblings' codes and is independent of the key: it is 1002 in every
        // data row, even when the key is 101.
        QCOMPARE(c.sn, QStringLiteral("1002"));  // after 默认类别 1000 and X 1001
        QVERIFY(m_prompter->records().isEmpty());
    }

    void createStopsAtTheBottomLevel()
    {
        QStringList codes;
        QString parent = QStringLiteral("所有类别");
        // Each round creates a class below the previous one, so the codes grow to 4, 7, 10, 13 and
        // 16 characters.
        for (int level = 1; level <= 5; ++level) {
            const QString name = QStringLiteral("L%1").arg(level);
            codes << create(parent, name).sn;
            parent = name;
        }
        // Under a 13-character code a class still gets its 16-character code.
        QCOMPARE(codes, (QStringList{QStringLiteral("1001"), QStringLiteral("1001100"), QStringLiteral("1001100100"),
                                     QStringLiteral("1001100100100"), QStringLiteral("1001100100100100")}));
        const int rows = mdtest::count(QStringLiteral("select count(*) from jxc_goodsclass"));
        // L5 already has 16 characters, and a child would need 19. The refusal must come before
        // anything is written, hence the row count on either side.
        QVERIFY(!m_logic.createClass(key(QStringLiteral("L5"))).exists());
        QCOMPARE(m_prompter->lastText(), kClassAtBottomText);
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_goodsclass")), rows);
    }

    // --- rename ----------------------------------------------------------------------

    void renameStoresNameAndSearchCodeWithinColumns()
    {
        const GoodsClass c = create(QStringLiteral("所有类别"), kNewClassName);
        // The blanks around the name are removed before storing. The search code is made anew from
        // the pinyin initials: 电脑配件 gives DNPJ.
        QVERIFY(m_logic.renameClass(c.key, QStringLiteral("  电脑配件  ")));
        GoodsClass r = GoodsClassLogic::classOfKey(c.key);
        QCOMPARE(r.name, QStringLiteral("电脑配件"));
        QCOMPARE(r.jm, QStringLiteral("DNPJ"));

        // A long name keeps its search code within the 32 characters of gc_jm
        // and the name within the 64 of gc_name.
        const QString longName = QString(70, QChar(0x7C7B));  // 类 x 70
        // The rename succeeds although 70 characters don't fit: the name is cut to 64. Each 类
        // contributes one L, and the search code is cut separately to 32.
        QVERIFY(m_logic.renameClass(c.key, longName));
        r = GoodsClassLogic::classOfKey(c.key);
        QCOMPARE(r.name.size(), 64);
        QCOMPARE(r.jm, QString(32, QLatin1Char('L')));

        // A name of blanks alone is empty after trimming and is refused, so the 64-character name
        // from the step before must still be there.
        QVERIFY(!m_logic.renameClass(c.key, QStringLiteral("   ")));
        QCOMPARE(GoodsClassLogic::classOfKey(c.key).name.size(), 64);
    }

    // --- delete ---------------------------------------------------------------------------

    void deleteRefusedWhileGoodsLieBelow()
    {
        buildTree();
        const auto before = snapshot(QStringLiteral("jxc_goodsclass"));
        // A's goods sit in A and in its subclasses; A1's only in A1a.
        QVERIFY(!m_logic.deleteClass(key(QStringLiteral("A1"))));
        // A single text also shows that the refusal comes before the delete question: the user is
        // not asked about a delete that can't happen.
        QCOMPARE(m_prompter->texts(), QStringList{kClassHasGoodsText});
        QCOMPARE(snapshot(QStringLiteral("jxc_goodsclass")), before);
    }

    void deleteNeverTakesRootOrDefaultClass()
    {
        // The default class, also as part of a deleted subtree.
        create(QStringLiteral("所有类别"), QStringLiteral("E"));
        // Moving the default class is allowed, only deleting it is not. With it below E, deleting
        // E would take it along.
        QVERIFY(m_logic.moveClass(key(QStringLiteral("默认类别")), key(QStringLiteral("E")), MovePlacement::Child));
        // The successful move has left its own message. It has to go, since the check at the end
        // expects no records at all.
        m_prompter->clear();
        const auto before = snapshot(QStringLiteral("jxc_goodsclass"));
        QVERIFY(!m_logic.deleteClass(key(QStringLiteral("默认类别"))));
        QVERIFY(!m_logic.deleteClass(key(QStringLiteral("E"))));
        // With the goods gone, they can't be the reason why the root is refused. What remains is
        // the rule about the root itself.
        db::execSql(QStringLiteral("delete from jxc_goods"));
        QVERIFY(!m_logic.deleteClass(key(QStringLiteral("所有类别"))));
        // These refusals are silent, unlike the one for a class that has goods.
        QVERIFY(m_prompter->records().isEmpty());
        QCOMPARE(snapshot(QStringLiteral("jxc_goodsclass")), before);
    }

    void deleteAsksThenTakesTheSubtree()
    {
        buildTree();
        create(QStringLiteral("所有类别"), QStringLiteral("F"));
        create(QStringLiteral("F"), QStringLiteral("F1"));
        create(QStringLiteral("F1"), QStringLiteral("F2"));
        // The answer must be set before the call, as deleteClass() asks while it runs. No leaves
        // the whole subtree in place, which F2, the deepest class, stands for.
        m_prompter->answer(PromptAnswer::No);
        QVERIFY(!m_logic.deleteClass(key(QStringLiteral("F"))));
        QVERIFY(classes().contains(QStringLiteral("F2")));
        QCOMPARE(m_prompter->records().last().kind, QStringLiteral("question"));
        QCOMPARE(m_prompter->records().last().title, kTitleQuestion);
        QCOMPARE(m_prompter->lastText(), kDeleteClassQuestion);

        m_prompter->answer(PromptAnswer::Yes);
        QVERIFY(m_logic.deleteClass(key(QStringLiteral("F"))));
        const QHash<QString, ClassRow> left = classes();
        for (const char *gone : {"F", "F1", "F2"})
            QVERIFY(!left.contains(QString::fromLatin1(gone)));
        // What remains is the root, 默认类别 and the six classes of buildTree().
        QCOMPARE(left.size(), 8);
        checkTreeInvariants();
    }

    // --- move -------------------------------------------------------------------------------

    void moveKeepsCodesUnderTheirParents_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("placement");
        QTest::addColumn<QStringList>("codes");        // name=code after the move
        QTest::addColumn<QString>("parent");          // the moved class's new parent
        QTest::addColumn<QStringList>("siblings");    // its children in key order

        const int child = int(MovePlacement::Child);
        const int next = int(MovePlacement::NextSibling);
        const int previous = int(MovePlacement::PreviousSibling);
        // B1 already holds 1002100, so A1 gets the next code 1002101. A1a keeps its last three
        // digits and becomes 1002101100. The gap that A1 leaves below A is not closed: A2 stays
        // 1001101.
        QTest::newRow("child under another parent")
            << "A1" << "B" << child << QStringList{"A1=1002101", "A1a=1002101100", "A2=1001101", "B1=1002100"} << "B"
            << QStringList{"B1", "A1"};
        QTest::newRow("next to a class of equal level under another parent")
            << "A1" << "B1" << next << QStringList{"A1=1002101", "A1a=1002101100", "B1=1002100"} << "B"
            << QStringList{"B1", "A1"};
        // Codes and order are separate matters. A2 still gets the next code after B1, 1002101, but
        // a key smaller than that of B1, so it is listed first.
        QTest::newRow("before a class of equal level under another parent")
            << "A2" << "B1" << previous << QStringList{"A2=1002101", "A1=1001100", "B1=1002100"} << "B"
            << QStringList{"A2", "B1"};
        // Beside a first level class the new parent is the root, so the code shrinks to 4 digits.
        // 1000, 1001 and 1002 are in use, which makes it 1003, and A1a follows as 1003100.
        QTest::newRow("second level next to a first level class")
            << "A1" << "A" << next << QStringList{"A1=1003", "A1a=1003100", "A=1001", "A2=1001101"} << "所有类别"
            << QStringList{"默认类别", "A", "A1", "B"};
        QTest::newRow("second level before a first level class")
            << "A1" << "A" << previous << QStringList{"A1=1003", "A1a=1003100"} << "所有类别"
            << QStringList{"默认类别", "A1", "A", "B"};
        // A move as a child always hands out a new code, even under the same parent: after
        // 1001101, A2's own old code, comes 1001102.
        QTest::newRow("child of the class it already hangs under")
            << "A2" << "A" << child << QStringList{"A2=1001102", "A1=1001100"} << "A" << QStringList{"A1", "A2"};
        // Beside a sibling under the same parent only the key order changes, and neither the codes
        // nor the subclass A1a are touched.
        QTest::newRow("reorder under the same parent keeps codes")
            << "A2" << "A1" << previous << QStringList{"A1=1001100", "A2=1001101", "A1a=1001100100"} << "A"
            << QStringList{"A2", "A1"};
        QTest::newRow("child of the root")
            << "B1" << "所有类别" << child << QStringList{"B1=1003", "B=1002"} << "所有类别"
            << QStringList{"默认类别", "A", "B", "B1"};
        // The codes can also grow. B goes from 4 to 10 characters as the first child of A2, and B1
        // goes from 7 to 13.
        QTest::newRow("first level under a second level class")
            << "B" << "A2" << child << QStringList{"B=1001101100", "B1=1001101100100"} << "A2" << QStringList{"B"};
        QTest::newRow("first level moves down among first level")
            << "A" << "B" << next << QStringList{"A=1001", "A1=1001100", "B=1002"} << "所有类别"
            << QStringList{"默认类别", "B", "A"};
        // A gets 10 characters below B1, and A1a two levels further down gets 16, just within the
        // limit that moveDepthLimit() tests.
        QTest::newRow("subtree under a sibling's child")
            << "A" << "B1" << child
            << QStringList{"A=1002100100", "A1=1002100100100", "A1a=1002100100100100", "A2=1002100100101"} << "B1"
            << QStringList{"A"};
    }
    void moveKeepsCodesUnderTheirParents()
    {
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(int, placement);
        QFETCH(QStringList, codes);
        QFETCH(QString, parent);
        QFETCH(QStringList, siblings);
        buildTree();
        // Taken before the move. It is needed for the rows that move A, whose children must keep
        // their order when A's key changes.
        const QStringList aChildren = childrenOf(QStringLiteral("A"));

        QVERIFY(m_logic.moveClass(key(source), key(target), MovePlacement(placement)));
        QCOMPARE(m_prompter->texts(), QStringList{kMoveDoneText});

        const QHash<QString, ClassRow> after = classes();
        for (const QString &pair : codes) {
            const QString name = pair.section(QLatin1Char('='), 0, 0);
            // Compares name and code as one string, so a failure message also tells which class is
            // wrong.
            QCOMPARE(name + QLatin1Char('=') + after.value(name).sn, pair);
        }
        // Both keys are read from the state after the move, because moving can renumber the parent
        // as well as the moved class.
        QCOMPARE(after.value(source).pid, after.value(parent).key);
        QCOMPARE(childrenOf(parent), siblings);
        if (source == QLatin1String("A"))
            QCOMPARE(childrenOf(QStringLiteral("A")), aChildren);  // children follow their parent's key
        checkTreeInvariants();
    }

    void moveRefusals_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("placement");
        QTest::addColumn<QString>("text");
        QTest::newRow("onto itself") << "A" << "A" << int(MovePlacement::Child) << kMoveSameClassText;
        QTest::newRow("beside the root") << "A" << "所有类别" << int(MovePlacement::NextSibling) << kMoveRootSiblingText;
        QTest::newRow("under its own grandchild") << "A" << "A1a" << int(MovePlacement::Child) << kMoveIntoOwnSubtreeText;
        QTest::newRow("beside its own grandchild") << "A" << "A1a" << int(MovePlacement::NextSibling)
                                                   << kMoveIntoOwnSubtreeText;
        // A place beside A1 means A as the parent, so A would hang below itself. The refusal
        // depends on the parent that results and not just on the chosen target.
        QTest::newRow("beside its own child") << "A" << "A1" << int(MovePlacement::PreviousSibling)
                                              << kMoveIntoOwnSubtreeText;
    }
    void moveRefusals()
    {
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(int, placement);
        QFETCH(QString, text);
        buildTree();
        const auto classesBefore = snapshot(QStringLiteral("jxc_goodsclass"));
        // A move also rewrites the class codes in the goods rows, so a refused one must leave both
        // tables alone.
        const auto goodsBefore = snapshot(QStringLiteral("jxc_goods"));
        QVERIFY(!m_logic.moveClass(key(source), key(target), MovePlacement(placement)));
        QCOMPARE(m_prompter->texts(), QStringList{text});
        QCOMPARE(snapshot(QStringLiteral("jxc_goodsclass")), classesBefore);
        QCOMPARE(snapshot(QStringLiteral("jxc_goods")), goodsBefore);
    }

    // A moved subtree keeps its depth below the moved class; no class may
    // end up with more than 16 characters.
    void moveDepthLimit_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("placement");
        QTest::addColumn<QString>("refusal");  // '' when the move goes through
        QTest::addColumn<QString>("deepest");  // C3's code afterwards
        // C has three levels below it, C3 being 1001100100100 with 13 characters. Under D, C
        // becomes 1002101 with 7, and C3 gets 7 + 9 = 16, which is still allowed.
        QTest::newRow("13 deep under a 4-character class reaches 16")
            << "C" << "D" << int(MovePlacement::Child) << QString() << "1002101100100100";
        // Under D1, C would have 10 characters and C3 would have 19. The message names C3, the
        // class that goes past the limit, and not the moved one.
        QTest::newRow("13 deep under a 7-character class is refused")
            << "C" << "D1" << int(MovePlacement::Child) << moveTooDeepText(QStringLiteral("C3"), true) << "1001100100100";
        QTest::newRow("beside a 10-character class is refused")
            << "C" << "D2" << int(MovePlacement::NextSibling) << moveTooDeepText(QStringLiteral("C3"), false)
            << "1001100100100";
        // Only the moved class's own subtree counts. C3 has no children, so its old depth does not
        // matter.
        QTest::newRow("a deep leaf moves up under a 4-character class")
            << "C3" << "D" << int(MovePlacement::Child) << QString() << "1002101";
    }
    void moveDepthLimit()
    {
        QFETCH(QString, source);
        QFETCH(QString, target);
        QFETCH(int, placement);
        QFETCH(QString, refusal);
        QFETCH(QString, deepest);
        create(QStringLiteral("所有类别"), QStringLiteral("C"));
        create(QStringLiteral("C"), QStringLiteral("C1"));
        create(QStringLiteral("C1"), QStringLiteral("C2"));
        create(QStringLiteral("C2"), QStringLiteral("C3"));
        create(QStringLiteral("所有类别"), QStringLiteral("D"));
        create(QStringLiteral("D"), QStringLiteral("D1"));
        create(QStringLiteral("D1"), QStringLiteral("D2"));
        // This tree has no goods, so the goods part of checkTreeInvariants() compares two empty
        // sets; the class numbers still have to be remembered.
        rememberClassNumbers();

        QCOMPARE(m_logic.moveClass(key(source), key(target), MovePlacement(placement)), refusal.isEmpty());
        QCOMPARE(m_prompter->lastText(), refusal.isEmpty() ? kMoveDoneText : refusal);
        QCOMPARE(classes().value(QStringLiteral("C3")).sn, deepest);
        checkTreeInvariants();
    }

    void moveOpensOnlyForAClass()
    {
        // -1 stands for no selected class and brings up a message, whereas the root is refused
        // without one.
        QVERIFY(!m_logic.canOpenMove(-1));
        QCOMPARE(m_prompter->texts(), QStringList{kSelectClassText});
        m_prompter->clear();
        QVERIFY(!m_logic.canOpenMove(1));  // the root: nothing happens
        QVERIFY(m_prompter->records().isEmpty());
        QVERIFY(m_logic.canOpenMove(2));
    }

    // --- goods' class ----------------------------------------------------------------------

    void changeGoodsClassKeepsGoodsCodes()
    {
        buildTree();
        const QList<QVariantMap> a2Goods =
            db::selectRows(QStringLiteral("select id,g_sn from jxc_goods where gc_sn='1001101'"));
        QCOMPARE(a2Goods.size(), 1);
        const qint64 id = a2Goods.first().value(QStringLiteral("id")).toLongLong();
        // The return value is the count of goods changed. An unknown class code changes none.
        QCOMPARE(m_logic.changeGoodsClass({id}, QStringLiteral("1002100")), 1);
        const QVariantMap g = db::selectRows(QStringLiteral("select * from jxc_goods where id=?"), {id}).first();
        QCOMPARE(g.value(QStringLiteral("gc_sn")).toString(), QStringLiteral("1002100"));
        // Class number and key agree here because B1 has not moved since it was created.
        QCOMPARE(g.value(QStringLiteral("gc_cid")).toInt(), key(QStringLiteral("B1")));
        // The goods code was drawn from A2's class number, and it stays even though the goods now
        // belong to B1.
        QCOMPARE(g.value(QStringLiteral("g_sn")).toString(), a2Goods.first().value(QStringLiteral("g_sn")).toString());
        QCOMPARE(m_logic.changeGoodsClass({id}, QStringLiteral("9999")), 0);
        QCOMPARE(m_logic.changeGoodsClass({id}, QString()), 0);  // the root's empty code
    }

    // --- windows -------------------------------------------------------------------------------

    void moveDialogMovesToTheChosenPlace()
    {
        buildTree();
        TF_Spxxgl_Move dlg;
        // The source has to be set before show(), where the dialog displays it and picks its
        // target.
        dlg.setSourceKey(key(QStringLiteral("A1")));
        dlg.show();
        QCOMPARE(mdtest::find<QLabel>(&dlg, "lblSource")->text(), QStringLiteral("A1"));
        // The root is taken as the target as if clicked.
        QCOMPARE(dlg.targetKey(), 1);
        QCOMPARE(mdtest::find<QLabel>(&dlg, "lblTarget")->text(), QStringLiteral("所有类别"));
        QCOMPARE(mdtest::find<QComboBox>(&dlg, "comPlacement")->currentText(), QStringLiteral("下级类别"));

        // Selecting in the tree has the same effect as a click: the target label follows at once.
        QVERIFY(dlg.targetTree()->selectKey(key(QStringLiteral("B1"))));
        QCOMPARE(mdtest::find<QLabel>(&dlg, "lblTarget")->text(), QStringLiteral("B1"));
        // The entries of the combo box stand in the order of the MovePlacement values, so the
        // value serves as the index.
        mdtest::find<QComboBox>(&dlg, "comPlacement")->setCurrentIndex(int(MovePlacement::NextSibling));
        dlg.resize(dlg.sizeHint().expandedTo(QSize(420, 520)));
        mdtest::saveShot(&dlg, QStringLiteral("class_move"));

        mdtest::click(&dlg, "btnOK");
        QCOMPARE(m_prompter->texts(), QStringList{kMoveDoneText});
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QCOMPARE(classes().value(QStringLiteral("A1")).sn, QStringLiteral("1002101"));
        checkTreeInvariants();

        // Shown again, the dialog keeps its placement and targets the root.
        dlg.setSourceKey(key(QStringLiteral("A2")));
        dlg.show();
        // The kept placement and the new target don't go together, as nothing can stand beside the
        // root. OK is therefore refused and the dialog stays open for another choice.
        QCOMPARE(dlg.placement(), MovePlacement::NextSibling);
        QCOMPARE(dlg.targetKey(), 1);
        m_prompter->clear();
        mdtest::click(&dlg, "btnOK");
        QCOMPARE(m_prompter->texts(), QStringList{kMoveRootSiblingText});
        QVERIFY(dlg.isVisible());
    }

    void classPickerHandsBackTheChosenCode()
    {
        buildTree();
        TF_Spxxgl_Class picker;
        // gSeleKey carries values both ways: on opening it brings the number shown in lblCount,
        // and on OK it takes the chosen class code away. show() empties it in between, so the
        // incoming 3 can't be mistaken for a chosen code.
        ctx().gSeleKey = QStringLiteral("3");
        picker.show();
        QCOMPARE(mdtest::find<QLabel>(&picker, "lblCount")->text(), QStringLiteral("3"));
        QVERIFY(ctx().gSeleKey.isEmpty());

        // Nothing clicked yet (or the root clicked): nothing to hand back.
        mdtest::click(&picker, "btnOK");
        QCOMPARE(m_prompter->texts(), QStringList{kChooseGoodsClassText});
        QCOMPARE(m_prompter->records().first().title, kTitleSystem);
        QVERIFY(picker.isVisible());

        QVERIFY(picker.classTree()->selectKey(key(QStringLiteral("B1"))));
        QCOMPARE(mdtest::find<QLabel>(&picker, "lblClass")->text(), QStringLiteral("B1"));
        mdtest::click(&picker, "btnOK");
        // What comes back is the class code, not the key or the class number.
        QCOMPARE(ctx().gSeleKey, QStringLiteral("1002100"));
        QCOMPARE(picker.result(), int(QDialog::Accepted));

        // Esc hands nothing back.
        picker.show();
        QVERIFY(picker.classTree()->selectKey(key(QStringLiteral("A"))));
        // A is selected at this point and the previous round left 1002100 in gSeleKey. Neither may
        // reach the caller after Esc.
        QTest::keyClick(&picker, Qt::Key_Escape);
        QVERIFY(ctx().gSeleKey.isEmpty());
        QVERIFY(!picker.isVisible());
    }
};

// The .moc file below holds moc's output for the Q_OBJECT class. As the class is defined in this
// source file and not in a header, the include has to come after it.
JXC_TEST_CLASS(GoodsClassTest)
#include "tst_goodsclass.moc"
