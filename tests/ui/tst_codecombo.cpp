// Coded combo boxes: the fillers put the lookups' items (with their codes)
// into a combo, leaving no selection; the readers give the code of an item,
// and an empty code for an empty combo, no selection or a bad index.
#include "fixture.h"
#include "testregistry.h"

#include "core/db/db.h"
#include "ui/codecombo.h"

#include <QSignalSpy>
#include <QTest>

using namespace jxc;

// Each test function gets its own account set and the same three users, so the expected lists can
// be traced by hand from the rows in init().
class TestCodeCombo : public QObject {
    Q_OBJECT
    std::unique_ptr<jxctest::TempAccountSet> m_set;

    static QStringList texts(const QComboBox &combo)
    {
        QStringList list;
        for (int i = 0; i < combo.count(); ++i)
            list << combo.itemText(i);
        return list;
    }
    // Reads through getComboCode, so a comparison fails if either the filler stores a wrong code
    // or the reader returns one.
    static QStringList codes(const QComboBox &combo)
    {
        QStringList list;
        for (int i = 0; i < combo.count(); ++i)
            list << getComboCode(&combo, i);
        return list;
    }

private Q_SLOTS:
    void init()
    {
        m_set = std::make_unique<jxctest::TempAccountSet>();
        // Empties the table first, because the expected lists hold these three people and nobody
        // else.
        db::execSql("delete from jxc_user");
        // The columns are u_sn, u_name, u_jy, u_cg. Each person differs in one flag: u_jy=0 drops
        // 李四, and u_cg<>0 drops 王五.
        const QList<QVariantList> staff{
            {"100001", "张三", 0, 1}, {"100002", "李四", 1, 1}, {"100003", "王五", 0, 0}};
        for (const QVariantList &s : staff)
            db::execSql("insert into jxc_user (u_sn, u_name, u_jy, u_cg) values (?,?,?,?)", s);
    }
    void cleanup() { m_set.reset(); }

    void fillersCarryCodes()
    {
        CodeComboBox combo;
        // A selected leftover item, so the first filler has to remove both the old entry and the
        // old selection.
        combo.addCodedItem("旧的", "9");
        combo.setCurrentIndex(0);

        fillCodeComboWhereAll(&combo, "jxc_user", "u_name", "u_sn", "id", "where u_jy=0", "所有员工");
        QCOMPARE(texts(combo), QStringList({"所有员工", "张三", "王五"}));
        QCOMPARE(codes(combo), QStringList({"-1", "100001", "100003"}));
        QCOMPARE(combo.currentIndex(), -1);  // the window selects

        // Only 张三 passes both conditions. This filler puts the "-1" item after the rows, while
        // fillCodeComboWhereAll puts it before them.
        fillCodeComboWhere(&combo, "jxc_user", "u_name", "u_sn", "id", "where u_jy=0 and u_cg<>0", "所有经办人");
        QCOMPARE(texts(combo), QStringList({"张三", "所有经办人"}));
        QCOMPARE(codes(combo), QStringList({"100001", "-1"}));

        fillCodeCombo(&combo, "jxc_user", "u_name", "u_sn", "id");
        QCOMPARE(codes(combo), QStringList({"100001", "100002", "100003"}));
        QCOMPARE(combo.indexOfCode("100002"), 1);
        QVERIFY(combo.selectText("王五"));
        QCOMPARE(combo.currentCode(), QStringLiteral("100003"));
        // A failed selectText also drops the selection: index 2 (王五) becomes -1, so currentCode()
        // cannot go on giving the earlier person's code.
        QVERIFY(!combo.selectText("赵六"));
        QCOMPARE(combo.currentIndex(), -1);

        QComboBox plain;
        fillCodeComboBox(&plain, "jxc_user", "u_name", "u_sn", "id");
        QCOMPARE(getComboBoxCode(&plain, 2), QStringLiteral("100003"));

        // Text-only fillers: no codes.
        fillComboItems(&plain, "jxc_user", "u_name", "id", true, "增加新员工...");
        // The blank item comes before the extra one here; fillCxComboItems below gives them the
        // other way round.
        QCOMPARE(texts(plain), QStringList({"", "增加新员工...", "张三", "李四", "王五"}));
        // Index 2 is now 张三, whose row has a code. The empty result shows that no code of the
        // earlier coded fill survives either.
        QCOMPARE(getComboBoxCode(&plain, 2), QString());
        fillCxComboItems(&plain, "jxc_user", "u_name", "id", true, "增加新员工...");
        QCOMPARE(texts(plain).mid(0, 2), QStringList({"增加新员工...", ""}));
    }

    void readingNothingGivesEmptyCode()
    {
        CodeComboBox combo;
        QCOMPARE(combo.currentCode(), QString());           // empty combo
        QCOMPARE(getComboCode(&combo, 0), QString());
        QCOMPARE(getComboBoxCode(nullptr, 0), QString());

        setComboItems(&combo, {{"所有仓库", "-1"}, {"总仓", "100001"}});
        QCOMPARE(combo.currentIndex(), -1);
        QCOMPARE(combo.currentCode(), QString());           // no selection
        // Two items have indexes 0 and 1, so 2 is the first bad one.
        QCOMPARE(getComboCode(&combo, 2), QString());       // past the end
        QCOMPARE(getComboCode(&combo, -5), QString());
        combo.setCurrentIndex(0);
        QCOMPARE(combo.currentCode(), QStringLiteral("-1"));

        // Refilling is silent and clears the old items.
        QSignalSpy changed(&combo, &QComboBox::currentIndexChanged);
        // Item 0 is selected at this point, so emptying the combo moves the index to -1, which Qt
        // would normally signal; the spy must still count nothing.
        setComboItems(&combo, {});
        QCOMPARE(combo.count(), 0);
        QCOMPARE(changed.size(), 0);
        QCOMPARE(combo.currentCode(), QString());
    }
};

JXC_TEST_CLASS(TestCodeCombo)
#include "tst_codecombo.moc"
