// Lookups, combo items and defaults, and the amount in capitals.
#include "testregistry.h"

#include "fixture.h"

#include "core/base/context.h"
#include "core/base/lookups.h"
#include "core/db/db.h"

#include <QTest>
#include <memory>

using namespace jxc;

// Checks the amount in capitals on plain text, and the lookup helpers against a real database.
// TestCapitals needs neither rows nor login values: text goes in, text comes out. TestLookups gets
// a new temporary account set and a reset login context before each test and each data row, so
// rows inserted by one test cannot disturb the next. The price tests depend on both: goods and
// customers come from the tables, the pricing mode from parameters in the shared context, which
// must be set before the lookup is called.
Q_DECLARE_METATYPE(jxc::ComboItems)

namespace {
// Flattens the items to "text=code|text=code", so one comparison covers texts, codes and order
// together. An empty list gives an empty string.
QString itemsText(const ComboItems &items)
{
    QStringList parts;
    for (const ComboItem &i : items)
        parts << i.text + "=" + i.code;
    return parts.join("|");
}
} // namespace

class TestCapitals : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs of zeros shrink to one 零 or none: 1010 has one between 仟 and 拾 and nothing for its last
    // zero, while 100.05 keeps one for the empty jiao place. An amount without cents ends in 整,
    // and text that is not a number gives an empty string rather than an error.
    void capitalAmount_data()
    {
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("capitals");
        QTest::newRow("1234.56") << "1234.56" << "壹仟贰佰叁拾肆元伍角陆分";
        QTest::newRow("100.05") << "100.05" << "壹佰元零伍分";
        QTest::newRow("10000") << "10000" << "壹万元整";
        QTest::newRow("1010") << "1010" << "壹仟零壹拾元整";
        QTest::newRow("105000.7") << "105000.7" << "壹拾万伍仟元柒角";
        QTest::newRow("-3.2") << "-3.2" << "负叁元贰角";
        QTest::newRow("0") << "0" << "零元整";
        QTest::newRow("0.00") << "0.00" << "零元整";
        QTest::newRow("letter") << "12a" << "";
        QTest::newRow("comma") << "1,000" << "";
        QTest::newRow("empty") << "" << "";
        // Rounding would give 柒分 here, and 0.999 would become one yuan; digits after the second
        // decimal are simply dropped.
        QTest::newRow("truncated, not rounded") << "1234.5678" << "壹仟贰佰叁拾肆元伍角陆分";
        QTest::newRow("truncated .999") << "0.999" << "玖角玖分";
        QTest::newRow("3 decimals 1.239") << "1.239" << "壹元贰角叁分";
        QTest::newRow("short below 1") << "0.5" << "伍角";
        QTest::newRow("short .29") << ".29" << "贰角玖分";
        QTest::newRow("negative short") << "-0.5" << "负伍角";
        QTest::newRow("point last") << "3." << "叁元整";
        QTest::newRow("one decimal") << "10.1" << "壹拾元壹角";
        QTest::newRow("leading zeros") << "0012.5" << "壹拾贰元伍角";
        QTest::newRow("yi") << "100000000" << "壹亿元整";
        // The digits fall into groups of four: 1, 0001, 0000. The three zeros ahead of the 1 in
        // the middle group become a single 零, and the last group leaves nothing behind.
        QTest::newRow("yi and wan") << "100010000" << "壹亿零壹万元整";
        QTest::newRow("wan group closed by zero") << "20000000.3" << "贰仟万元叁角";
        QTest::newRow("zeros inside wan group") << "1000001" << "壹佰万零壹元整";
        // The result depends on how the amount is written, not just on its value: "0.05" keeps a 零
        // in front, while ".05" in the last row does not. Normalising the text before the
        // conversion would change the output.
        QTest::newRow("designed: 0.05 (four characters)") << "0.05" << "零伍分";
        QTest::newRow("ten thousand and cents") << "10000.01" << "壹万元零壹分";
        QTest::newRow("mended: 00.5 is 5 jiao") << "00.5" << "伍角";
        // A zero amount loses its sign, so 负 does not appear before 零元整.
        QTest::newRow("mended: -0.00") << "-0.00" << "零元整";
        QTest::newRow("mended: -0") << "-0" << "零元整";
        QTest::newRow("short .05") << ".05" << "伍分";
    }
    void capitalAmount()
    {
        QFETCH(QString, amount);
        QFETCH(QString, capitals);
        QCOMPARE(getCapitalAmount(amount), capitals);
    }

    void digitsAndUnits()
    {
        QCOMPARE(getCapitalDigit('0'), QString("零"));
        QCOMPARE(getCapitalDigit('9'), QString("玖"));
        QCOMPARE(getCapitalDigit('.'), QString());
        // Places count from the right, starting at fen. In 1234.56 the 6 is at place 1, the 4 at
        // place 3, whose unit is empty, and the 1 at place 6, which is 仟.
        const QStringList units = {"分", "角", "", "拾", "佰", "仟", "万", "拾", "佰", "仟", "亿", "拾", "佰", "仟", "万亿",
                                   "拾", "佰", "仟", "亿亿", "拾", "佰", "仟", "万亿亿", "拾", "佰", "仟", "亿亿亿", "拾",
                                   "佰", "仟"};
        // Places start at 1 and the list at 0, hence k - 1. Past place 30 there is no unit, and
        // the answer is empty text.
        for (int k = 1; k <= 30; ++k)
            QCOMPARE(getCapitalUnit(k), units.at(k - 1));
        QCOMPARE(getCapitalUnit(31), QString());
    }

    // Positions start at 1, and 0 means not found. Matches may overlap: "aa" starts at 1, 2 and 3
    // in "aaaa", so the second is at 2. Asking for the fifth gives 3, the last one there is, so a
    // result above 0 does not prove that n matches exist.
    void nthPos_data()
    {
        QTest::addColumn<QString>("sub");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("n");
        QTest::addColumn<int>("pos");
        QTest::newRow("overlapping 2nd") << "aa" << "aaaa" << 2 << 2;
        QTest::newRow("fewer: last found") << "aa" << "aaaa" << 5 << 3;
        QTest::newRow("n 0") << "aa" << "aaaa" << 0 << 0;
        QTest::newRow("none") << "x" << "abc" << 1 << 0;
        QTest::newRow("first") << "b" << "abcb" << 1 << 2;
        QTest::newRow("second") << "b" << "abcb" << 2 << 4;
        // Positions count characters, not bytes: the second comma is the fourth character,
        // although in UTF-8 it would start at byte 10.
        QTest::newRow("chinese") << "，" << "甲，乙，丙" << 2 << 4;
    }
    void nthPos()
    {
        QFETCH(QString, sub);
        QFETCH(QString, text);
        QFETCH(int, n);
        QFETCH(int, pos);
        QCOMPARE(getNthPos(sub, text, n), pos);
    }
};

class TestLookups : public QObject {
    Q_OBJECT
    std::unique_ptr<jxctest::TempAccountSet> m_set;

private Q_SLOTS:
    void init()
    {
        // The context is one object shared by the whole program, so it is reset before the values
        // below are set; a reset after them would wipe them out.
        m_set = std::make_unique<jxctest::TempAccountSet>(true);
        ctx().reset();
        ctx().gAdminName = "admin";
        // Two decimals for prices; the row that expects 2.68 from 2.675 relies on this.
        ctx().setXsws(2);
        ctx().setParam("cs_cs013", "True");
        ctx().setParam("cs_xsdj", "1");
    }
    // Qt Test calls this after a failed test as well, so neither the account set nor the login
    // values outlive the test that made them.
    void cleanup()
    {
        m_set.reset();
        ctx().reset();
    }

    void fillers()
    {
        // The two fillers differ only in the order of the leading entries: this one puts the blank
        // first, the other puts the extra text first. Code that picks an entry by index has to
        // know which one filled the list.
        QCOMPARE(fillComboItems("jxc_dw", "dw_name", "id", true, "增加新单位..."),
                 (QStringList{"", "增加新单位...", "台", "套"}));
        QCOMPARE(fillCxComboItems("jxc_dw", "dw_name", "id", true, "增加新单位..."),
                 (QStringList{"增加新单位...", "", "台", "套"}));
        // Without the flag and the extra text only the rows come back. The last argument is the
        // sort order and may carry a direction.
        QCOMPARE(fillComboItems("jxc_dw", "dw_name", "id desc"), (QStringList{"套", "台"}));
        db::execSql("update jxc_dw set dw_name='  箱 ' where dw_sn='100002'");
        QCOMPARE(fillCxComboItems("jxc_dw", "dw_name", "id"), (QStringList{"台", "箱"}));  // trimmed

        // The extra entry comes first and has the code -1, which none of the stored rows here
        // uses. If its text is left out, the list starts with the first row.
        QCOMPARE(itemsText(fillCodeCombo("jxc_ckxx", "ck_name", "ck_sn", "id", "所有仓库")),
                 QString("所有仓库=-1|主仓库=100001"));
        QCOMPARE(itemsText(fillCodeCombo("jxc_ckxx", "ck_name", "ck_sn", "id")), QString("主仓库=100001"));
        QCOMPARE(itemsText(fillCodeComboBox("jxc_dept", "de_name", "de_sn", "id")),
                 QString("默认部门=100001|生产部=100002|设备部=100003|工程部=100004|其他部门=100005"));

        // The two rows differ in both flags, so each filter below shows by the names it drops
        // which condition took effect.
        db::execSql("insert into jxc_user (u_sn, u_name, u_jy, u_xs) values ('100002', '李四', 0, 0)");
        db::execSql("insert into jxc_user (u_sn, u_name, u_jy, u_xs) values ('100003', '王五', 1, 1)");
        QCOMPARE(itemsText(fillCodeComboWhereAll("jxc_user", "u_name", "u_sn", "id", "where u_jy=0", "所有员工")),
                 QString("所有员工=-1|默认员工=100001|李四=100002"));
        // Here the extra entry goes last, unlike in fillCodeComboWhereAll. 李四 drops out through
        // u_xs=0 and 王五 through u_jy=1.
        QCOMPARE(itemsText(fillCodeComboWhere("jxc_user", "u_name", "u_sn", "id", "where u_jy=0 and  u_xs<>0",
                                              "所有经办人")),
                 QString("默认员工=100001|所有经办人=-1"));
        // With an empty condition this filler returns the rows alone, even though a text for the
        // extra entry is passed.
        QCOMPARE(itemsText(fillCodeComboWhere("jxc_user", "u_name", "u_sn", "id", "", "所有经办人")),
                 QString("默认员工=100001|李四=100002|王五=100003"));
        // Values for the ? marks in the condition go in the last argument, and a null text asks
        // for no extra entry.
        QCOMPARE(itemsText(fillCodeComboWhere("jxc_user", "u_name", "u_sn", "id", "where u_sn=?", QString(),
                                              {"100003"})),
                 QString("王五=100003"));
        QCOMPARE(itemsText(fillCodeComboWhereAll("jxc_user", "u_name", "u_sn", "id", "", "")),
                 QString("默认员工=100001|李四=100002|王五=100003"));
    }

    void comboCodes()
    {
        // Five departments plus the extra entry make six items, so valid indexes run from 0 to 5
        // and the first department sits at 1.
        const ComboItems items = fillCodeCombo("jxc_dept", "de_name", "de_sn", "id", "所有部门");
        QCOMPARE(getComboCode(items, 0), QString("-1"));
        QCOMPARE(getComboBoxCode(items, 2), QString("100002"));
        QCOMPARE(comboIndexOfCode(items, "100003"), 3);
        QCOMPARE(comboIndexOfText(items, "工程部"), 4);
        // A search that finds nothing returns -1, whereas reading a code at an index out of range
        // throws. Passing a failed search straight on to getComboCode() therefore ends in an
        // AppError.
        QCOMPARE(comboIndexOfCode(items, "nope"), -1);
        QCOMPARE(comboTexts(items).size(), 6);
        QVERIFY_THROWS_EXCEPTION(AppError, getComboCode(items, 6));
        QVERIFY_THROWS_EXCEPTION(AppError, getComboCode(items, -1));
        // Table and column names cannot be bound as values and become part of the SQL text. A
        // table name with a condition attached, or a sort order with a second statement, is
        // refused with AppError.
        QVERIFY_THROWS_EXCEPTION(AppError, fillCodeCombo("jxc_dept where 1=1", "de_name", "de_sn", "id"));
        QVERIFY_THROWS_EXCEPTION(AppError, fillCodeCombo("jxc_dept", "de_name", "de_sn", "id; drop table x"));
    }

    void accountSets()
    {
        db::connectZtDatabase();
        // Clears the flag on the existing set, so that 100004 below is the only default.
        db::execSql(db::ztConn(), "update jxc_xtzt set zt_default=0");
        // The default set has the highest code, so sorting by code alone would put it last, and
        // the forbidden 100003 has to be missing from the list.
        db::execSql(db::ztConn(),
                    "insert into jxc_xtzt (zt_sn, zt_name, zt_default, zt_forbid, zt_dbname) values "
                    "('100002', '分店', 0, 0, 'jxc_100002.db'), ('100003', '停用', 0, 1, 'jxc_100003.db'), "
                    "('100004', '总店', 1, 0, 'jxc_100004.db')");
        // The fixture decides the name and file of the first set, so they are read back instead of
        // being written out here.
        const QString first = db::getZtSqlValue("select zt_name||'='||zt_dbname from jxc_xtzt where zt_sn='100001'");
        // Not forbidden, the default set first, then by code.
        QCOMPARE(itemsText(fillZtCombo("jxc_xtzt", "zt_name", "zt_dbname", "zt_sn")),
                 "总店=jxc_100004.db|" + first + "|分店=jxc_100002.db");
    }

    void defaults()
    {
        QCOMPARE(getDefaultGhsSn(), QString("100001"));
        QCOMPARE(getDefaultGhsName(), QString("普通供货商"));
        QCOMPARE(getDefaultKhSn(), QString("100001"));
        QCOMPARE(getDefaultKhName(), QString("普通客户"));
        QCOMPARE(getDefaultUserSn(), QString("100001"));
        QCOMPARE(getDefaultUserName(), QString("默认员工"));
        QCOMPARE(getDefaultCkName(), QString("主仓库"));

        // No default: the first not forbidden by id.
        db::execSql("insert into jxc_ghsxx (ghs_sn, ghs_name, ghs_default, ghs_forbid) values ('100002', '甲', 0, 0)");
        // 100001 has the lower id but is now forbidden, so the choice falls on 100002 although it
        // does not carry the default flag.
        db::execSql("update jxc_ghsxx set ghs_default=0, ghs_forbid=1 where ghs_sn='100001'");
        QCOMPARE(getDefaultGhsSn(), QString("100002"));
        QCOMPARE(getDefaultGhsName(), QString("甲"));
        // With no where clause this forbids both suppliers, and the lookup answers with empty text
        // instead of throwing.
        db::execSql("update jxc_ghsxx set ghs_forbid=1");
        QCOMPARE(getDefaultGhsSn(), QString());

        db::execSql("insert into jxc_khxx (kh_sn, kh_name, kh_default, kh_forbid) values ('100002', '乙', 1, 0)");
        // Takes 100001 out of the choice, leaving the new default customer as the only candidate.
        db::execSql("update jxc_khxx set kh_forbid=1 where kh_sn='100001'");
        QCOMPARE(getDefaultKhSn(), QString("100002"));

        // A staff row without a name is preferred by the code, not by the name.
        db::execSql("insert into jxc_user (u_sn, u_name) values ('100002', '')");
        // Code and name are looked up separately and may come from different rows: here the code
        // belongs to the nameless 100002 and the name to 100001. Do not treat the two results as
        // one person.
        QCOMPARE(getDefaultUserSn(), QString("100002"));
        QCOMPARE(getDefaultUserName(), QString("默认员工"));

        db::execSql("insert into jxc_ckxx (ck_sn, ck_name, ck_default) values ('100002', '副仓库', 0)");
        // With no flag set at all the first warehouse is used; once 100002 is flagged, the flag
        // outweighs the row order.
        db::execSql("update jxc_ckxx set ck_default=0");
        QCOMPARE(getDefaultCkName(), QString("主仓库"));
        db::execSql("update jxc_ckxx set ck_default=1 where ck_sn='100002'");
        QCOMPARE(getDefaultCkName(), QString("副仓库"));
    }

    void smallLookups()
    {
        // The same heading can stand for different fields, so the table has to be given too. An
        // unknown heading gives empty text.
        QCOMPARE(getImportFieldId("商品编号", "jxc_goods"), QString("g_sn"));
        QCOMPARE(getImportFieldId("备注", "jxc_khxx"), QString("kh_note"));
        QCOMPARE(getImportFieldId("没有", "jxc_goods"), QString());
        QVERIFY(hasRow("jxc_goods", "g_sn", "where g_sn=?", {"00000000"}));
        QVERIFY(!hasRow("jxc_goods", "g_sn", "where g_sn=?", {"1"}));
        QVERIFY(!hasRow("jxc_ckxx", "ck_tele"));  // a NULL field counts as none
        QVERIFY(hasRow("jxc_ckxx", "ck_name"));
    }

    void khTypeAndPrice_data()
    {
        QTest::addColumn<QString>("xsdj");
        QTest::addColumn<bool>("graded");
        QTest::addColumn<QString>("kh");
        QTest::addColumn<QString>("goods");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("price");
        // With cs_xsdj "1", a customer of type 1000 gets the price kept for him in jxc_khbj: 9.5
        // instead of the list price 10. G2 has no such row, so its g_sj of 20 applies.
        QTest::newRow("last price: retail with khbj") << "1" << true << "100001" << "G1" << "1000" << "9.5";
        QTest::newRow("last price: retail, no khbj") << "1" << true << "100001" << "G2" << "1000" << "20";
        // A customer with a level takes the price column of that level, here g_sj3 = 13, and his
        // own jxc_khbj price of 8 is passed over. If the column is NULL, as for G2, g_sj is used.
        QTest::newRow("last price: level 3") << "1" << true << "K3" << "G1" << "1003" << "13";
        QTest::newRow("last price: level 3, NULL g_sj3") << "1" << true << "K3" << "G2" << "1003" << "20";
        QTest::newRow("last price: level 1 NULL") << "1" << true << "K1" << "G1" << "1001" << "10";
        QTest::newRow("preset: retail ignores khbj") << "0" << true << "100001" << "G1" << "1000" << "10";
        QTest::newRow("preset: level 3") << "0" << true << "K3" << "G1" << "1003" << "13";
        // With grading off, K3 counts as type 1000 despite his stored level. He then pays g_sj =
        // 10, or his jxc_khbj price of 8 when cs_xsdj is "1" as in the next row.
        QTest::newRow("graded off: level ignored") << "0" << false << "K3" << "G1" << "1000" << "10";
        QTest::newRow("graded off, last price: khbj") << "1" << false << "K3" << "G1" << "1000" << "8";
        // Unknown goods cost "0" rather than raising an error, and the customer's type is still
        // found.
        QTest::newRow("missing goods") << "1" << true << "K3" << "NOPE" << "1003" << "0";
        // 2.675 has no exact binary form and is held as slightly less, so plain rounding of the
        // double could give 2.67. The expected text is 2.68.
        QTest::newRow("rounded to xsws") << "0" << true << "100001" << "G3" << "1000" << "2.68";
        QTest::newRow("customer without level") << "0" << true << "K0" << "G1" << "1000" << "10";
    }
    void khTypeAndPrice()
    {
        QFETCH(QString, xsdj);
        QFETCH(bool, graded);
        QFETCH(QString, kh);
        QFETCH(QString, goods);
        QFETCH(QString, type);
        QFETCH(QString, price);
        // These inserts run again for every data row, which works only because init() has built a
        // new account set each time.
        db::execSql("insert into jxc_goods (g_sn, g_name, g_sj, g_sj1, g_sj3) values ('G1', '甲', 10, NULL, 13)");
        db::execSql("insert into jxc_goods (g_sn, g_name, g_sj) values ('G2', '乙', 20)");
        db::execSql("insert into jxc_goods (g_sn, g_name, g_sj) values ('G3', '丙', 2.675)");
        db::execSql("insert into jxc_khxx (kh_sn, kh_name, kt_sn) values ('K3', '三级', '1003'), "
                    "('K1', '一级', '1001'), ('K0', '无级', NULL)");
        db::execSql("insert into jxc_khbj (g_sn, kh_sn, kb_dj) values ('G1', '100001', 9.5), ('G1', 'K3', 8)");
        // Replaces the values from init(), and must come before the two lookups, whose results
        // depend on them.
        ctx().setParam("cs_xsdj", xsdj);
        ctx().setParam("cs_cs013", graded ? "True" : "False");
        QCOMPARE(getKhType(kh), type);
        QCOMPARE(getKhPrice(kh, goods), price);
    }

    // Only rows of the operator named in the context go, and init() made that "admin". The rows of
    // "zhang" must survive, as operators share these tables; group_concat would show a leftover as
    // "admin,zhang".
    void scratchRows()
    {
        db::execSql("insert into jxc_tempspxf (g_sn, a_name) values ('G1', 'admin'), ('G2', 'zhang')");
        db::execSql("insert into jxc_scjgdpltmp (g_sn, a_name) values ('G1', 'admin'), ('G2', 'zhang')");
        clearTempData();
        QCOMPARE(db::getSqlValue("select group_concat(a_name) from jxc_tempspxf"), QString("zhang"));
        QCOMPARE(db::getSqlValue("select group_concat(a_name) from jxc_scjgdpltmp"), QString("zhang"));
    }
};

JXC_TEST_CLASS(TestCapitals)
JXC_TEST_CLASS(TestLookups)
#include "tst_lookups.moc"
