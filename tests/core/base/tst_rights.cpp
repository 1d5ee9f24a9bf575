// Rights (every group and position, with the refusal text) and the
// operation log.
#include "testregistry.h"

#include "fixture.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/base/rights.h"
#include "core/db/db.h"

#include <QRegularExpression>
#include <QTest>
#include <memory>

using namespace jxc;

namespace {
// The items of the role editor per group; tjgl 9 has no item in
// the editor, its button text is used.
const QList<QPair<QString, QStringList>> kGroups = {
    {"cggl", {"采购入库录入", "采购入库审核", "采购退货录入", "采购退货审核", "生产入库录入", "生产入库审核",
              "次品返工录入", "次品返工审核", "入库统计", "退货统计", "商品库存查询", "采购入库取消审核",
              "采购退货取消审核", "生产入库取消审核", "次品返工取消审核", "允许在采购进货待审核界面添加商品",
              "允许删除采购进货待审核单据"}},
    {"xsgl", {"商品销售录入", "商品销售审核", "顾客退货录入", "顾客退货审核", "部门领用录入", "部门领用审核",
              "部门退回录入", "部门退回审核", "出库统计", "退库统计", "商品库存查询", "商品销售取消审核",
              "顾客退货取消审核", "部门领用取消审核", "部门退回取消审核", "允许修改销售成本价",
              "允许在商品销售待审核界面添加商品", "允许删除商品销售待审核单据"}},
    {"kcgl", {"库存盘点录入", "库存盘点审核", "商品库存查询", "库存报警", "库存调拨", "库存调拨审核", "库存报损报溢",
              "报损报溢审核", "库存调拨取消审核", "库存盘点取消审核", "报损报溢取消审核", "库存核对", "修改商品均价"}},
    {"tjgl", {"进销存明细表", "进销存汇总表", "收货对帐单", "发货对帐单", "发货成本统计", "销售毛利统计",
              "商品库存查询", "业务员销售统计", "微信支付宝查询"}},
    {"wlzk", {"应收登记", "收款登记", "应收帐表", "应付登记", "付款登记", "应付帐表", "应收登记审核", "收款登记审核",
              "应付登记审核", "付款登记审核", "商品库存查询"}},
    {"rcgl", {"产品加工", "产品查询", "生产计划", "计划查询"}},
    {"qtcz", {"商品管理", "供货商设置", "客户设置", "部门管理", "系统设置", "操作员设置", "角色管理", "帐套管理",
              "报表设计", "备份/恢复数据库", "数据清理", "期初建账", "显示商品成本价", "显示商品销售价", "仓库设置",
              "员工设置", "数据结算"}},
};
} // namespace

// Checks that a role's rights string in the database decides what an operator may do, and that
// refusals and log rows come out as designed. The tests share one temporary account set with one
// extra role, 100002, and one operator, zhang. init() puts the context and that role's columns
// back before each test, so a test states just the rights it needs through setRole() and then asks
// the rights functions, which find the role through the context or the operator's name.
class TestRights : public QObject {
    Q_OBJECT
    std::unique_ptr<jxctest::TempAccountSet> m_set;

    // Stores one group's rights string for the test role. The group is a column name, which SQL
    // cannot take as a bound value, so it is spliced into the text, while the rights are bound.
    // That lets init() pass an empty QVariant to store NULL, which is a different case from a
    // string of zeros.
    void setRole(const QString &group, const QVariant &rights)
    {
        db::execSql(QString("update jxc_role set %1=? where r_sn='100002'").arg(group), {rights});
    }

private Q_SLOTS:
    void initTestCase()
    {
        m_set = std::make_unique<jxctest::TempAccountSet>();
        // The role starts with no rights given, and the operator below is tied to it through r_sn.
        // Both rows are needed: hasRight() is asked with the role number in the context,
        // hasAdminRight() with the operator's name.
        db::execSql("insert into jxc_role (r_sn, r_name) values ('100002', '测试角色')");
        db::execSql("insert into jxc_admin (a_sn, a_name, r_sn, a_pwd) values ('100002', 'zhang', '100002', '')");
    }
    void cleanupTestCase()
    {
        m_set.reset();
        ctx().reset();
    }
    // Qt Test calls this before every test function and again before every data row. Without the
    // reset to NULL a string left by one row could grant or refuse something in the next, and a
    // gRoleSn changed by notGranted() or builtInRole() would carry over.
    void init()
    {
        ctx().reset();
        ctx().gAdminName = "zhang";
        ctx().gRoleSn = "100002";
        for (const auto &g : kGroups)
            setRole(g.first, QVariant());
    }

    // Builds one row per item of kGroups. Positions count from 1 as the rights functions do, while
    // the list counts from 0, hence at(p - 1).
    void eachGroupAndPosition_data()
    {
        QTest::addColumn<QString>("group");
        QTest::addColumn<int>("position");
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("item");
        for (const auto &g : kGroups)
            for (int p = 1; p <= g.second.size(); ++p)
                QTest::addRow("%s %d", qPrintable(g.first), p)
                    << g.first << p << int(g.second.size()) << g.second.at(p - 1);
    }
    // Tests each position from both sides: first it is the one position granted, then the one
    // position missing. Together the two strings show that the answer depends on this character
    // and on no neighbour.
    void eachGroupAndPosition()
    {
        QFETCH(QString, group);
        QFETCH(int, position);
        QFETCH(int, length);
        QFETCH(QString, item);
        ScriptedPrompter prompter;

        // Only this position granted.
        QString rights(length, QLatin1Char('0'));
        // Position 3 of rcgl, a group of four, gives "0010".
        rights[position - 1] = QLatin1Char('1');
        setRole(group, rights);
        QVERIFY(hasRight(group, position));
        // At the ends these two ask for positions outside the string: 0 for the first item, length
        // + 1 for the last. Both must be plain refusals and not errors.
        QVERIFY(!hasRight(group, position - 1));
        QVERIFY(!hasRight(group, position + 1));
        QVERIFY(hasAdminRight(group, position, "zhang"));
        // The context still names zhang with his role, so this refusal shows that the answer
        // follows the name passed in and not the operator logged in.
        QVERIFY(!hasAdminRight(group, position, "nobody"));
        QVERIFY(checkRight(group, position, item + "！"));
        // A granted check must stay silent, and the count of one message further down relies on
        // nothing having been recorded here.
        QVERIFY(prompter.records().isEmpty());
        // Any of several positions.
        QVERIFY(hasAnyRight(group, {position == 1 ? 2 : 1, position}));

        // Every position but this one: refused with the designed text.
        QString others(length, QLatin1Char('1'));
        // The reverse string: position 3 of rcgl now gives "1101".
        others[position - 1] = QLatin1Char('0');
        setRole(group, others);
        QVERIFY(!hasRight(group, position));
        QVERIFY(!checkRight(group, position, item + "！"));
        QCOMPARE(prompter.records().size(), 1);
        QCOMPARE(prompter.records().at(0).kind, QString("information"));
        // The item is passed with its "！" already on it, and the text must carry that mark once.
        QCOMPARE(prompter.records().at(0).text, "您没有权限进行" + item + "！");
        QCOMPARE(prompter.records().at(0).title, QString("系统提示"));
        QVERIFY(prompter.records().at(0).icon == PromptIcon::Information);
        // The silent variant shows nothing.
        QVERIFY(!hasAnyRight(group, {position}));
        // The one record is still that of the refused checkRight() above.
        QCOMPARE(prompter.records().size(), 1);
    }

    // The closing "！" is added just when the caller left it off, so both spellings give one text.
    // The jxc:: prefix is needed because the plain name would find this test method first.
    void refusalText()
    {
        QCOMPARE(jxc::refusalText("采购入库！"), QString("您没有权限进行采购入库！"));
        QCOMPARE(jxc::refusalText("采购入库"), QString("您没有权限进行采购入库！"));
    }

    void anyOfThePositions()
    {
        ScriptedPrompter prompter;
        setRole("cggl", "00000000000100000");  // only 12
        QVERIFY(checkRight("cggl", {1, 2, 12}, "采购入库！"));
        // Position 13 is the direct neighbour of the granted 12, so an answer that is off by one
        // would let this through.
        QVERIFY(!checkRight("cggl", {3, 4, 13}, "采购退货！"));
        QCOMPARE(prompter.lastText(), QString("您没有权限进行采购退货！"));
    }

    // Walks through the ways a right can be absent. All of them answer false, but a group name
    // that does not exist throws, so a mistyped group cannot pass for a missing right.
    void notGranted()
    {
        setRole("qtcz", "1");
        QVERIFY(hasRight("qtcz", 1));
        QVERIFY(!hasRight("qtcz", 2));   // beyond the string's end
        QVERIFY(!hasRight("qtcz", 0));
        QVERIFY(!hasRight("xsgl", 1));   // NULL string
        // Only the context changes here and the stored string keeps its "1", so the refusal comes
        // from the role lookup.
        ctx().gRoleSn = "999999";         // no such role
        QVERIFY(!hasRight("qtcz", 1));
        ctx().gRoleSn.clear();            // not logged in
        QVERIFY(!hasRight("qtcz", 1));
        QVERIFY_THROWS_EXCEPTION(AppError, hasRight("nosuch", 1));
        // This begins with a real group name, so it takes a match of the whole string to reject
        // it.
        QVERIFY_THROWS_EXCEPTION(AppError, hasRight("cggl from jxc_role; --", 1));
    }

    // Role 100001 is not inserted by this class; it comes with the account set. Its strings are
    // longer than the editor's lists, so position 32 is the last one granted and 33 falls off the
    // end.
    void builtInRole()
    {
        // 32 "1" per group: also the positions the editor does not offer.
        ctx().gRoleSn = "100001";
        QVERIFY(hasRight("tjgl", 9));
        QVERIFY(hasRight("qtcz", 32));
        QVERIFY(!hasRight("qtcz", 33));
        QVERIFY(hasAdminRight("tjgl", 9, "admin"));
        // A role edited with every item checked has 8 tjgl characters.
        ctx().gRoleSn = "100002";
        // Eight characters leave position 9 beyond the end, which counts as refused just as in
        // notGranted().
        setRole("tjgl", "11111111");
        QVERIFY(hasRight("tjgl", 8));
        QVERIFY(!hasRight("tjgl", 9));
    }

    // The rows cover what a format string easily gets wrong: single digits that need a leading
    // zero, an hour above 12, and midnight, which must read 00 and not 12 or 24.
    void logTimeFormat_data()
    {
        QTest::addColumn<QDateTime>("when");
        QTest::addColumn<QString>("text");
        QTest::newRow("padding") << QDateTime(QDate(2019, 4, 5), QTime(7, 8, 9)) << "2019-04-05 07:08:09";
        QTest::newRow("afternoon, 24h") << QDateTime(QDate(2020, 12, 31), QTime(23, 59, 59)) << "2020-12-31 23:59:59";
        QTest::newRow("midnight") << QDateTime(QDate(2021, 1, 1), QTime(0, 0, 0)) << "2021-01-01 00:00:00";
    }
    void logTimeFormat()
    {
        QFETCH(QDateTime, when);
        QFETCH(QString, text);
        QCOMPARE(logTimeText(when), text);
    }

    // Checks the content of a log row first, then that writeLog() joins a transaction that is
    // already open. The row counts at the end build on each other, so the order of the steps
    // matters.
    void writeLogRow()
    {
        // Emptied first because the counts below are exact.
        db::execSql("delete from jxc_log");
        // Replaces the name set by init(), so that the a_name compared below can be seen to come
        // from the context.
        ctx().gAdminName = "admin";
        const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
        writeLog("登录系统");
        const QDateTime after = QDateTime::currentDateTime().addSecs(1);
        const auto rows = db::selectRows("select log_time, a_name, log_note from jxc_log");
        QCOMPARE(rows.size(), 1);
        const QString t = rows.at(0).value("log_time").toString();
        // The shape is tested before parsing, so a failure prints the stored text and not just an
        // invalid date.
        QVERIFY2(QRegularExpression("^\\d{4}-\\d{2}-\\d{2} \\d{2}:\\d{2}:\\d{2}$").match(t).hasMatch(), qPrintable(t));
        const QDateTime when = QDateTime::fromString(t, "yyyy-MM-dd HH:mm:ss");
        // The stored text has whole seconds, so the lower bound loses its milliseconds too. A
        // bound of 10:00:04.700 becomes 10:00:04.000, and a row written at 10:00:05.700 is read
        // back as 10:00:05.000, inside the window.
        QVERIFY(when >= before.addMSecs(-before.time().msec()) && when <= after);
        QCOMPARE(rows.at(0).value("a_name").toString(), QString("admin"));
        QCOMPARE(rows.at(0).value("log_note").toString(), QString("登录系统"));

        // Inside a caller's transaction the row goes with it.
        {
            Transaction tx;
            writeLog("进货单CJ19040510001通过审核，共1种商品");
        }  // rolled back
        // Just the row written before the transaction is left.
        QCOMPARE(db::getSqlValue("select count(*) from jxc_log"), QString("1"));
        {
            Transaction tx;
            writeLog("退出系统");
            tx.commit();
        }
        QCOMPARE(db::getSqlValue("select count(*) from jxc_log"), QString("2"));
    }
};

JXC_TEST_CLASS(TestRights)
#include "tst_rights.moc"
