// Roles: the items of the role editor, the right strings it writes from the
// check tree, the payment-record query that no item grants, and the rules
// of the role list.
#include "testregistry.h"

#include "fixture.h"

#include "admin/role.h"
#include "admin/rolelogic.h"
#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/base/rights.h"
#include "core/db/db.h"
#include "ui/checktree.h"
#include "ui/datagrid.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTest>
#include <memory>

using namespace jxc;
using namespace jxc::admin;

namespace {

// The columns of jxc_role that hold right strings. insertRole binds its values in this order, so
// it must match the column list of its insert statement.
const QStringList kColumns = {"cggl", "xsgl", "kcgl", "tjgl", "wlzk", "rcgl", "qtcz"};

// Reads the strings straight from the table, past the editor and its logic. For an unknown role
// the row is empty, and the result still has every column, each with an empty string.
QHash<QString, QString> storedRights(const QString &roleName)
{
    QHash<QString, QString> r;
    const QVariantMap row = db::selectRows("select * from jxc_role where r_name=?", {roleName}).value(0);
    for (const QString &c : kColumns)
        r.insert(c, row.value(c).toString());
    return r;
}

// "cggl:1,12;tjgl:8" -> ticks by column.
QHash<QString, QList<int>> parseTicks(const QString &text)
{
    // Empty parts are skipped, so an empty text gives no ticks at all. Positions count from 1, as
    // in the right strings.
    QHash<QString, QList<int>> ticks;
    for (const QString &part : text.split(';', Qt::SkipEmptyParts)) {
        const QStringList kv = part.split(':');
        for (const QString &p : kv.value(1).split(',', Qt::SkipEmptyParts))
            ticks[kv.value(0)].append(p.toInt());
    }
    return ticks;
}

// Writes the row directly, without the checks of RoleLogic, so a test can also store strings of
// the wrong length. Returns the new row's id.
qint64 insertRole(const QString &sn, const QString &name, const QHash<QString, QString> &rights)
{
    QVariantList binds{sn, name};
    for (const QString &c : kColumns)
        binds << rights.value(c);
    const QSqlQuery q =
        db::run("insert into jxc_role (r_sn,r_name,cggl,xsgl,kcgl,tjgl,wlzk,rcgl,qtcz) values (?,?,?,?,?,?,?,?,?)", binds);
    return db::lastInsertId(q);
}

// A valid set of strings that grants nothing: one 0 for each item of the group, such as "0000" for
// the four items of rcgl. Tests change single columns from here.
QHash<QString, QString> zeros()
{
    QHash<QString, QString> r;
    for (const RightGroupDef &g : roleEditorGroups())
        r.insert(g.column, QString(g.items.size(), '0'));
    return r;
}

} // namespace

// Every test gets its own account set, which starts with the built-in role 100001 as its only
// role; the expected row counts and the next number 100002 depend on that. The context is global
// and is reset on both sides of a test, so neither a mode nor a signed-in role leaks into the next
// one.
class TestRoles : public QObject {
    Q_OBJECT
    std::unique_ptr<jxctest::TempAccountSet> m_set;
    std::unique_ptr<ScriptedPrompter> m_prompter;

    // The editor shown in a mode, as the role list shows it.
    void openEditor(TF_Role_Add &editor, const QString &mode, qint64 id = 0)
    {
        // The mode travels through the shared context and the id through the editor. Both are set
        // before show, so the editor has them when it appears; id 0 stands for no existing role.
        ctx().gSeleMode = mode;
        editor.setRoleId(id);
        editor.show();
    }

private Q_SLOTS:
    void init()
    {
        ctx().reset();
        m_set = std::make_unique<jxctest::TempAccountSet>(false);
        m_prompter = std::make_unique<ScriptedPrompter>();
    }
    void cleanup()
    {
        m_prompter.reset();
        m_set.reset();
        ctx().reset();
    }

    // One row for each group, in the order of the editor. "position" counts from 1, as the stored
    // strings and hasRight do, while "group" is an index from 0.
    void editorItems_data()
    {
        QTest::addColumn<int>("group");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("position");
        QTest::addColumn<QString>("item");
        QTest::newRow("inbound") << 0 << "cggl" << "入库管理" << 17 << 12 << "采购入库取消审核";
        QTest::newRow("outbound") << 1 << "xsgl" << "出库管理" << 18 << 16 << "允许修改销售成本价";
        QTest::newRow("stock") << 2 << "kcgl" << "库存管理" << 13 << 13 << "修改商品均价";
        QTest::newRow("statistics") << 3 << "tjgl" << "统计报表" << 8 << 8 << "业务员销售统计";
        QTest::newRow("partner accounts") << 4 << "wlzk" << "往来帐款" << 11 << 7 << "应收登记审核";
        QTest::newRow("production") << 5 << "rcgl" << "生产加工" << 4 << 2 << "产品查询";
        QTest::newRow("other operations") << 6 << "qtcz" << "其它操作" << 17 << 10 << "备份/恢复数据库";
    }
    void editorItems()
    {
        QFETCH(int, group);
        QFETCH(QString, column);
        QFETCH(QString, caption);
        QFETCH(int, count);
        QFETCH(int, position);
        QFETCH(QString, item);
        QCOMPARE(roleEditorGroups().size(), 7);
        const RightGroupDef &g = roleEditorGroups().at(group);
        QCOMPARE(g.column, column);
        QCOMPARE(g.caption, caption);
        QCOMPARE(g.items.size(), count);
        // The list counts from 0, so position 12 is the item at index 11.
        QCOMPARE(g.items.at(position - 1), item);
        QVERIFY(isRightGroup(column));

        // The tree shows the same, in the same places.
        TF_Role_Add editor;
        openEditor(editor, "add");
        QCOMPARE(editor.tree()->group(group)->text(0), caption);
        QCOMPARE(editor.tree()->group(group)->childCount(), count);
        // rightItem takes the position from 1 again. If tree and definition disagreed here, a tick
        // would grant a different right from the one its caption names.
        QCOMPARE(editor.rightItem(column, position)->text(0), item);
    }

    // Each character of a string stands for one item, position 1 leftmost. Ticks 1, 3 and 11 of
    // the 17 items in cggl therefore give 10100000001000000. Groups without ticks are still
    // written in full length, as zeros.
    void treeWritesTheDesignedStrings_data()
    {
        QTest::addColumn<QString>("ticks");
        QTest::addColumn<QString>("expected");  // column=string;...
        QTest::newRow("nothing ticked") << ""
                                        << "cggl=00000000000000000;xsgl=000000000000000000;kcgl=0000000000000;"
                                           "tjgl=00000000;wlzk=00000000000;rcgl=0000;qtcz=00000000000000000";
        QTest::newRow("first and last items")
            << "cggl:1,17;xsgl:1,18;kcgl:1,13;tjgl:1,8;wlzk:1,11;rcgl:1,4;qtcz:1,17"
            << "cggl=10000000000000001;xsgl=100000000000000001;kcgl=1000000000001;"
               "tjgl=10000001;wlzk=10000000001;rcgl=1001;qtcz=10000000000000001";
        QTest::newRow("a purchasing clerk")
            << "cggl:1,3,11;kcgl:3;qtcz:2,15"
            << "cggl=10100000001000000;xsgl=000000000000000000;kcgl=0010000000000;"
               "tjgl=00000000;wlzk=00000000000;rcgl=0000;qtcz=01000000000000100";
    }
    void treeWritesTheDesignedStrings()
    {
        QFETCH(QString, ticks);
        QFETCH(QString, expected);
        TF_Role_Add editor;
        openEditor(editor, "add");
        // A name is needed, or the save would be refused before any string is written.
        editor.findChild<QLineEdit *>("r_name")->setText("收货员");
        const QHash<QString, QList<int>> t = parseTicks(ticks);
        for (auto it = t.begin(); it != t.end(); ++it)
            for (int p : it.value())
                CheckTree::setChecked(editor.rightItem(it.key(), p), true);
        editor.btnOKClick();
        QCOMPARE(editor.result(), int(QDialog::Accepted));

        QHash<QString, QString> want;
        for (const QString &kv : expected.split(';'))
            want.insert(kv.section('=', 0, 0), kv.section('=', 1));
        // Both sides hold all seven columns, so a tick that landed in another group would show up
        // too.
        QCOMPARE(storedRights("收货员"), want);
        // The built-in role holds 100001, so the first role added gets the next number.
        QCOMPARE(db::getSqlValue("select r_sn from jxc_role where r_name='收货员'"), QString("100002"));
    }

    // The group has eight items, so even with all of them ticked the string ends at position 8.
    // The query asks for position 9, which this role therefore lacks.
    void everyStatisticsItemStillLacksThePaymentQuery()
    {
        TF_Role_Add editor;
        openEditor(editor, "add");
        editor.findChild<QLineEdit *>("r_name")->setText("统计员");
        CheckTree::setChecked(editor.tree()->group(3), true);  // the whole group "统计报表"
        editor.btnOKClick();
        QCOMPARE(storedRights("统计员").value("tjgl"), QString("11111111"));

        // From here on the rights are asked as for an operator with the new role.
        ctx().gRoleSn = db::getSqlValue("select r_sn from jxc_role where r_name='统计员'");
        for (int p = 1; p <= 8; ++p)
            QVERIFY2(hasRight("tjgl", p), qPrintable(QString::number(p)));
        QVERIFY(!hasRight("tjgl", 9));
        // checkRight gives the same answer as hasRight but also tells the user, putting the given
        // text into the message.
        QVERIFY(!checkRight("tjgl", 9, "微信支付宝查询！"));
        QCOMPARE(m_prompter->lastText(), QString("您没有权限进行微信支付宝查询！"));

        // The built-in role does have position 9, so the query remains reachable for it.
        ctx().gRoleSn = kBuiltInRoleSn;
        QVERIFY(hasRight("tjgl", 9));
    }

    void selectAllTicksEveryItem()
    {
        TF_Role_Add editor;
        openEditor(editor, "add");
        editor.findChild<QLineEdit *>("r_name")->setText("全能");
        auto *all = editor.findChild<QCheckBox *>("chkSele");
        all->setChecked(true);
        // setChecked does not emit clicked, so the handler is called by hand after the box has its
        // new state.
        editor.chkSeleClick();
        // The seven groups have 17, 18, 13, 8, 11, 4 and 17 items, 88 together. The group nodes
        // themselves are not counted.
        QCOMPARE(editor.tree()->checkedItems().size(), 88);
        editor.btnOKClick();
        const QHash<QString, QString> r = storedRights("全能");
        for (const RightGroupDef &g : roleEditorGroups())
            QCOMPARE(r.value(g.column), QString(g.items.size(), '1'));

        all->setChecked(false);
        editor.chkSeleClick();
        QVERIFY(editor.tree()->checkedItems().isEmpty());
    }

    // Loading accepts strings of the wrong length and saving brings them to the length of the
    // group. "01" ticks the second item and comes back with 17 characters; "100000011" ticks items
    // 1 and 8, and its ninth character is gone after saving.
    void modifyShowsAndRewritesTheStrings()
    {
        QHash<QString, QString> r = zeros();
        r["cggl"] = "01";         // shorter than the group
        r["tjgl"] = "100000011";  // position 9, which no item offers
        r["qtcz"] = "00000000000000001";
        const qint64 id = insertRole("100002", "旧角色", r);

        TF_Role_Add editor;
        openEditor(editor, "modi", id);
        QCOMPARE(editor.findChild<QLineEdit *>("r_name")->text(), QString("旧角色"));
        // The texts come in tree order: one from cggl, two from tjgl and the last item of qtcz.
        QCOMPARE(editor.tree()->checkedTexts(),
                 QStringList({"采购入库审核", "进销存明细表", "业务员销售统计", "数据结算"}));

        editor.findChild<QLineEdit *>("r_name")->setText("新角色");
        editor.btnOKClick();
        QCOMPARE(editor.result(), int(QDialog::Accepted));
        const QHash<QString, QString> saved = storedRights("新角色");
        QCOMPARE(saved.value("cggl"), QString("01000000000000000"));
        QCOMPARE(saved.value("tjgl"), QString("10000001"));
        // The built-in role and the renamed one: modifying rewrites the row and adds none.
        QCOMPARE(db::getSqlValue("select count(*) from jxc_role"), QString("2"));

        // The editor shown again for adding starts empty.
        editor.hide();
        // The same editor object is used again, so the name and the ticks of the role just saved
        // must not carry over into the new one.
        openEditor(editor, "add");
        QVERIFY(editor.findChild<QLineEdit *>("r_name")->text().isEmpty());
        QVERIFY(editor.tree()->checkedItems().isEmpty());
    }

    // An empty message means that the save has to succeed without any prompt. The name made of two
    // blanks counts as empty.
    void nameChecks_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        QTest::newRow("add: empty") << "add" << "  " << "角色名称必须填写！";
        QTest::newRow("add: taken") << "add" << "系统管理员" << "角色名称已经存在，请重新输入！";
        QTest::newRow("add: new") << "add" << "仓管" << "";
        QTest::newRow("modi: another role's name") << "modi" << "系统管理员" << "角色名称已经存在，请重新输入！";
        QTest::newRow("modi: its own name") << "modi" << "收银" << "";
        QTest::newRow("modi: empty") << "modi" << "" << "角色名称必须填写！";
    }
    void nameChecks()
    {
        QFETCH(QString, mode);
        QFETCH(QString, name);
        QFETCH(QString, message);
        // This role exists in every case. Keeping its own name on modifying is allowed, while the
        // name of the built-in role is taken in both modes.
        const qint64 id = insertRole("100002", "收银", zeros());
        RoleLogic logic;
        // The optional is dereferenced unchecked, so the rows may use only mode texts that the
        // function knows.
        const qint64 saved = logic.saveRole(*roleEditModeFromText(mode), id, name, zeros());
        // A refused save returns 0, a successful one the id of the role.
        QCOMPARE(saved != 0, message.isEmpty());
        QCOMPARE(m_prompter->lastText(), message);
        // Two roles exist beforehand, and only a successful add makes it three. The condition
        // groups as (add and saved), then 3 or 2.
        QCOMPARE(db::getSqlValue("select count(*) from jxc_role").toInt(), mode == "add" && saved ? 3 : 2);
    }

    // Each value breaks one rule: 12 characters for the 13 items of kcgl, nine for the eight of
    // tjgl, and a 2 where only 0 and 1 are valid.
    void malformedStringsAreNeverStored_data()
    {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("value");
        QTest::newRow("one character short") << "kcgl" << "000000000000";
        QTest::newRow("position 9 of tjgl") << "tjgl" << "000000001";
        QTest::newRow("not 0 or 1") << "rcgl" << "0020";
    }
    void malformedStringsAreNeverStored()
    {
        QFETCH(QString, column);
        QFETCH(QString, value);
        QHash<QString, QString> r = zeros();
        r[column] = value;
        RoleLogic logic;
        // A bad name is a user's mistake and gives a prompt, but a bad string can only come from
        // the calling code, so it throws. The row count then shows that nothing was written.
        QVERIFY_THROWS_EXCEPTION(AppError, logic.saveRole(RoleEditMode::Add, 0, "坏角色", r));
        QCOMPARE(db::getSqlValue("select count(*) from jxc_role"), QString("1"));
    }

    // The role is guarded twice: mayModify refuses with a message, and saveRole throws if it is
    // called all the same.
    void builtInRoleIsNeverModified()
    {
        RoleLogic logic;
        QVERIFY(!logic.mayModify(kBuiltInRoleSn));
        QCOMPARE(m_prompter->lastText(), QString("系统管理员不能修改！"));
        QVERIFY(logic.mayModify("100002"));
        const qint64 builtIn = db::getSqlValue("select id from jxc_role where r_sn='100001'").toLongLong();
        QVERIFY_THROWS_EXCEPTION(AppError, logic.saveRole(RoleEditMode::Modify, builtIn, "管理员", zeros()));
        // The stored string has 32 characters, far more than the editor's eight items. Saving
        // through the editor's format would shorten it and take away position 9, among others.
        QCOMPARE(db::getSqlValue("select tjgl from jxc_role where r_sn='100001'"), QString(32, '1'));
    }

    // The rows fix the order of the checks: use by an operator comes first, then the built-in
    // role, and only then the question. That is why the built-in role in use gets the message
    // about use.
    void deleteRules_data()
    {
        QTest::addColumn<QString>("sn");
        QTest::addColumn<bool>("inUse");
        QTest::addColumn<bool>("answerYes");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("in use") << "100002" << true << true << "该角色已在使用，不能删除！" << false;
        QTest::newRow("built-in role in use") << "100001" << true << true << "该角色已在使用，不能删除！" << false;
        QTest::newRow("built-in role unused") << "100001" << false << true << "系统管理员不能删除！" << false;
        QTest::newRow("answered no") << "100002" << false << false << "您确定要删除选中的角色吗？" << false;
        QTest::newRow("deleted") << "100002" << false << true << "您确定要删除选中的角色吗？" << true;
    }
    void deleteRules()
    {
        QFETCH(QString, sn);
        QFETCH(bool, inUse);
        QFETCH(bool, answerYes);
        QFETCH(QString, message);
        QFETCH(bool, deleted);
        insertRole("100002", "收银", zeros());
        insertRole("100003", "备用", zeros());
        // The built-in operator holds the role under test, or the spare one.
        db::execSql("update jxc_admin set r_sn=?", {inUse ? sn : QString("100003")});
        // The answer is set in every case, including those refused earlier, where the question
        // must not come up at all.
        m_prompter->answer(answerYes ? PromptAnswer::Yes : PromptAnswer::No);

        RoleLogic logic;
        const qint64 id = db::getSqlValue("select id from jxc_role where r_sn=?", {sn}).toLongLong();
        QCOMPARE(logic.deleteRole(id), deleted);
        // The whole list is compared, so a refusal followed by the question, or a second message
        // after it, would fail.
        QCOMPARE(m_prompter->texts(), QStringList{message});
        QCOMPARE(db::getSqlValue("select count(*) from jxc_role where r_sn=?", {sn}), QString(deleted ? "0" : "1"));
    }

    void roleListShowsTheRoles()
    {
        insertRole("100002", "收银", zeros());
        TF_Role w;
        w.show();
        // The built-in role is row 0 and the inserted one row 1; the footer counts the same two.
        QCOMPARE(w.grid()->rowCount(), 2);
        QCOMPARE(w.grid()->text(1, "r_name"), QString("收银"));
        QCOMPARE(w.grid()->footerText("r_sn"), QString("记录数：2"));
        w.grid()->setCurrentRow(0);
        w.btn_ModiClick();  // the built-in role: refused before the editor opens
        QCOMPARE(m_prompter->lastText(), QString("系统管理员不能修改！"));
        // The mode is still empty after the reset in init, so the refusal came before anything was
        // prepared for the editor.
        QVERIFY(ctx().gSeleMode.isEmpty());
    }
};

JXC_TEST_CLASS(TestRoles)
#include "tst_roles.moc"
