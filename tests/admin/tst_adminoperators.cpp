// Operators: the add and modify checks, passwords that log in, renaming
// through the warehouses' operator lists, the delete rules, copy and paste,
// and the list's search.
#include "testregistry.h"

#include "fixture.h"

#include "admin/admin.h"
#include "admin/adminedit.h"
#include "admin/adminlogic.h"
#include "core/base/context.h"
#include "core/base/password.h"
#include "core/base/prompt.h"
#include "core/db/db.h"
#include "ui/codecombo.h"
#include "ui/datagrid.h"

#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <memory>

using namespace jxc;
using namespace jxc::admin;

namespace {

// Exercises OperatorLogic directly and through the add dialog, the modify dialog and the list
// window, then reads the results from the tables and by trying passwords. init() gives each test a
// new account set, a second role and a recording prompter, and cleanup() takes them down. The
// built-in admin has code 100001, so the first operator a test adds gets 100002, the next 100003;
// several tests rely on that order. Input built here has role 100001 and no password unless told
// otherwise.
OperatorInput input(const QString &name, const QString &pwd = QString(), const QString &pwd2 = QString(),
                    const QString &roleSn = QStringLiteral("100001"), double zreoje = 0)
{
    OperatorInput in;
    in.name = name;
    in.roleSn = roleSn;
    in.password = pwd;
    in.password2 = pwd2;
    in.zreoje = zreoje;
    return in;
}

// Gives 0 when no operator has the name, since an empty value converts to 0. deleteRules() uses
// this to see whether the row is gone.
qint64 idOf(const QString &name)
{
    return db::getSqlValue("select id from jxc_admin where a_name=?", {name}).toLongLong();
}

// Counts the built-in admin too, so a new account set starts above zero.
int operatorCount() { return db::getSqlValue("select count(*) from jxc_admin").toInt(); }

void addRole(const QString &sn, const QString &name)
{
    db::execSql("insert into jxc_role (r_sn,r_name,cggl) values (?,?,'1')", {sn, name});
}

// Finds a widget by object name and type at any depth. A missing one ends the whole run through
// qFatal, with the name in the message, so the callers can use the pointer unchecked.
template <typename T>
T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QString::fromLatin1(name));
    if (!c)
        qFatal("no child %s", name);
    return c;
}

} // namespace

// Qt Test runs init() and cleanup() around every test function and every data row, so a row can
// add, rename or delete operators without touching the next one.
class TestAdminOperators : public QObject {
    Q_OBJECT
    std::unique_ptr<jxctest::TempAccountSet> m_set;
    std::unique_ptr<ScriptedPrompter> m_prompter;

private Q_SLOTS:
    // The context is cleared before the account set is made, so neither the set nor the test
    // starts with a login left by an earlier one.
    void init()
    {
        ctx().reset();
        m_set = std::make_unique<jxctest::TempAccountSet>(false);
        m_prompter = std::make_unique<ScriptedPrompter>();
        // A role other than the default 100001, so that a test can tell a role that was really
        // stored from the default.
        addRole("100002", "录入员");
    }
    // Takes things down in the reverse order of init(). The last reset also drops the login names
    // and codes that some tests write into the context.
    void cleanup()
    {
        m_prompter.reset();
        m_set.reset();
        ctx().reset();
    }

    void addRefusals_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("pwd");
        QTest::addColumn<QString>("pwd2");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty name") << "   " << "" << "" << "用户名称必须填写！";
        QTest::newRow("passwords differ") << "李四" << "abc" << "abd" << "两次密码输入不一致！";
        // One filled and one empty password field count as different, not as no password.
        QTest::newRow("second password missing") << "李四" << "abc" << "" << "两次密码输入不一致！";
        QTest::newRow("name taken") << "admin" << "" << "" << "用户名称不能重复！";
        // The blanks are trimmed and letter case is ignored, so this collides with the built-in
        // admin.
        QTest::newRow("name taken, other letter case") << " ADMIN " << "" << "" << "用户名称不能重复！";
        // Names compare in their stored (converted) form.
        QTest::newRow("name taken once converted") << "王,五" << "" << "" << "用户名称不能重复！";
    }
    void addRefusals()
    {
        QFETCH(QString, name);
        QFETCH(QString, pwd);
        QFETCH(QString, pwd2);
        QFETCH(QString, message);
        OperatorLogic logic;
        // Puts the name that the last data row tries again into the table. In the other rows it is
        // just one more operator.
        QVERIFY(logic.addOperator(input("王,五")) != 0);
        m_prompter->clear();
        // Taken after the operator above was added, so that one does not count as a change.
        const int before = operatorCount();

        // An id of 0 means refused. Checking the number of operators as well proves that no row
        // was written before the refusal.
        QCOMPARE(logic.addOperator(input(name, pwd, pwd2)), qint64(0));
        QCOMPARE(m_prompter->texts(), QStringList{message});
        QCOMPARE(m_prompter->records().first().title, kTitleSystem);
        QCOMPARE(operatorCount(), before);
    }

    void newOperatorLogsInWithItsPassword()
    {
        OperatorLogic logic;
        // The name and the first password carry blanks, the second password does not. The add
        // succeeds without a prompt, so the passwords are trimmed before they are compared.
        const qint64 id = logic.addOperator(input("  李四 ", " p.1-2 ", "p.1-2", "100002", 5));
        QVERIFY(id != 0);
        QVERIFY(m_prompter->texts().isEmpty());

        const QVariantMap row = db::selectRows("select * from jxc_admin where id=?", {id}).first();
        // The first code after the built-in 100001. That it equals the role code two lines below
        // is chance; the two are separate numberings.
        QCOMPARE(row.value("a_sn").toString(), QString("100002"));
        QCOMPARE(row.value("a_name").toString(), QString("李四"));
        QCOMPARE(row.value("r_sn").toString(), QString("100002"));
        QCOMPARE(row.value("a_zreoje").toDouble(), 5.0);
        const QString stored = row.value("a_pwd").toString();
        // The stored form must not contain the password as typed.
        QVERIFY(!stored.contains("p.1-2"));

        // The login check returns the operator's code and role, not just yes or no, and gives no
        // value on a wrong password.
        const auto ok = checkOperatorPassword("李四", "p.1-2");
        QVERIFY(ok.has_value());
        QCOMPARE(ok->sn, QString("100002"));
        QCOMPARE(ok->roleSn, QString("100002"));
        QVERIFY(!checkOperatorPassword("李四", "p.1-3"));
        // An empty entry must not open an account that has a password; the next test covers the
        // opposite case.
        QVERIFY(!checkOperatorPassword("李四", ""));
    }

    // An operator saved without a password logs in with an empty one, and something typed is
    // refused instead of being ignored.
    void operatorWithoutPasswordLogsInEmpty()
    {
        OperatorLogic logic;
        QVERIFY(logic.addOperator(input("赵六")) != 0);
        QVERIFY(operatorHasNoPassword("赵六"));
        QVERIFY(checkOperatorPassword("赵六", "").has_value());
        QVERIFY(!checkOperatorPassword("赵六", "x"));
    }

    void addDialogSavesWhatItShows()
    {
        OperatorLogic logic;
        TF_Admin_Add dlg(&logic);
        dlg.show();
        QCOMPARE(child<QLineEdit>(&dlg, "a_zreoje")->text(), QString("0"));
        auto *role = child<CodeComboBox>(&dlg, "comRole");
        // The role 100001 that the account set brings and the 100002 added in init(). The first
        // one is preselected.
        QCOMPARE(role->count(), 2);
        QCOMPARE(role->currentCode(), QString("100001"));

        child<QLineEdit>(&dlg, "a_name")->setText("钱七");
        role->setCurrentIndex(role->indexOfCode("100002"));
        child<QLineEdit>(&dlg, "a_pwd")->setText("qq7");
        child<QLineEdit>(&dlg, "a_pwd2")->setText("qq7");
        child<QLineEdit>(&dlg, "a_zreoje")->setText("1.5");
        // The slot is called directly on a dialog opened with show(), so no modal loop has to be
        // fed with events.
        dlg.btnOKClick();

        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        const auto ok = checkOperatorPassword("钱七", "qq7");
        QVERIFY(ok.has_value());
        QCOMPARE(ok->roleSn, QString("100002"));
        QCOMPARE(db::getSqlValue("select a_zreoje from jxc_admin where a_name='钱七'"), QString("1.5"));
    }

    void modifyKeepsOrReplacesThePassword_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("logsIn");
        // The password that must fail after the change. An empty value here means that the row
        // makes no such check; it does not stand for an empty password.
        QTest::addColumn<QString>("refused");
        QTest::newRow("empty fields keep it") << "" << "old-1" << "new-2";
        // Blanks alone count as nothing typed. Without that, the operator would end up with a
        // blank password and old-1 would stop working.
        QTest::newRow("blank fields keep it") << "   " << "old-1" << "";
        QTest::newRow("typed password replaces it") << "new-2" << "new-2" << "old-1";
    }
    void modifyKeepsOrReplacesThePassword()
    {
        QFETCH(QString, typed);
        QFETCH(QString, logsIn);
        QFETCH(QString, refused);
        OperatorLogic logic;
        const qint64 id = logic.addOperator(input("张三", "old-1", "old-1"));
        // Role and amount change in each row, which proves that the save took place even where the
        // password stays the same.
        QVERIFY(logic.modifyOperator(id, input("张三", typed, typed, "100002", 8)));

        QVERIFY(checkOperatorPassword("张三", logsIn).has_value());
        if (!refused.isEmpty())
            QVERIFY(!checkOperatorPassword("张三", refused));
        QCOMPARE(db::getSqlValue("select r_sn from jxc_admin where id=?", {id}), QString("100002"));
        QCOMPARE(db::getSqlValue("select a_zreoje from jxc_admin where id=?", {id}), QString("8"));
    }

    void modifyDialogNeverShowsThePassword()
    {
        OperatorLogic logic;
        const qint64 id = logic.addOperator(input("张三", "secret", "secret", "100002", 3));
        TF_Admin_Modi dlg(&logic);
        // The operator is chosen before show(), and the fields are read once the dialog is
        // visible.
        dlg.setOperatorId(id);
        dlg.show();
        QCOMPARE(child<QLineEdit>(&dlg, "a_name")->text(), QString("张三"));
        QCOMPARE(child<QLineEdit>(&dlg, "a_pwd")->text(), QString());
        QCOMPARE(child<QLineEdit>(&dlg, "a_pwd2")->text(), QString());
        QCOMPARE(child<QLineEdit>(&dlg, "a_zreoje")->text(), QString("3"));
        QCOMPARE(child<CodeComboBox>(&dlg, "comRole")->currentCode(), QString("100002"));
        QVERIFY(child<CodeComboBox>(&dlg, "comRole")->isEnabled());

        // Saved as opened: the password still works.
        dlg.btnOKClick();
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        QVERIFY(checkOperatorPassword("张三", "secret").has_value());
        // The same dialog is used for a second operator. Calling show() on a visible widget does
        // nothing, so it is hidden first.
        dlg.hide();

        dlg.setOperatorId(idOf("admin"));
        dlg.show();
        // The role of the built-in operator cannot be changed in the dialog; the next test covers
        // the same rule below the dialog.
        QVERIFY(!child<CodeComboBox>(&dlg, "comRole")->isEnabled());
    }

    void builtInOperatorKeepsItsRole()
    {
        OperatorLogic logic;
        // The call reports success although the role is not taken over: the change is dropped
        // without a message, and the rest of the input would still be saved.
        QVERIFY(logic.modifyOperator(idOf("admin"), input("admin", "", "", "100002")));
        QCOMPARE(db::getSqlValue("select r_sn from jxc_admin where a_sn='100001'"), QString("100001"));
    }

    void modifyNameChecks_data()
    {
        QTest::addColumn<QString>("newName");
        QTest::addColumn<QString>("message");
        // An empty message means that the save is expected to succeed. The operator's own row must
        // not count as a duplicate of its name.
        QTest::newRow("own name") << "张三" << "";
        QTest::newRow("own name with blanks") << " 张三 " << "";
        // Differs from the built-in admin in letter case alone, which is not enough to make it a
        // different name.
        QTest::newRow("another operator's name") << "Admin" << "用户名称不能重复！";
        QTest::newRow("empty") << " " << "用户名称必须填写！";
    }
    void modifyNameChecks()
    {
        QFETCH(QString, newName);
        QFETCH(QString, message);
        OperatorLogic logic;
        const qint64 id = logic.addOperator(input("张三"));
        const bool saved = logic.modifyOperator(id, input(newName));
        QCOMPARE(saved, message.isEmpty());
        // Covers both outcomes: after a successful save no prompt was recorded, and the last text
        // is then empty.
        QCOMPARE(m_prompter->lastText(), message);
    }

    void renameInList_data()
    {
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("expected");
        // Every name in the list is followed by a comma, the last one included. Only the whole
        // entry A changes, not the A that begins AB.
        QTest::newRow("first entry") << "A,AB," << "C,AB,";
        QTest::newRow("last entry") << "AB,A," << "AB,C,";
        // The text A, also occurs inside BA, so a plain text replacement would wrongly turn this
        // into AB,BC,.
        QTest::newRow("only a longer name") << "AB,BA," << "AB,BA,";
        // Matching ignores letter case, in line with the name checks, and the new name is written
        // as given.
        QTest::newRow("other letter case") << "a,X," << "C,X,";
        QTest::newRow("twice") << "A,B,A," << "C,B,C,";
        QTest::newRow("empty") << "" << "";
    }
    void renameInList()
    {
        QFETCH(QString, list);
        QFETCH(QString, expected);
        // A static function that works on the text alone, so the list rules can be tried without
        // warehouses in the tables.
        QCOMPARE(OperatorLogic::renameInList(list, "A", "C"), expected);
    }

    void renameReachesWarehousesAndSkin()
    {
        OperatorLogic logic;
        const qint64 a = logic.addOperator(input("A"));
        QVERIFY(logic.addOperator(input("AB")) != 0);
        // One list holds both A and AB, the other just AB. The rename has to change the first and
        // leave the second as it was.
        db::execSql("update jxc_ckxx set ck_aname='A,AB,' where ck_sn='100001'");
        db::execSql("insert into jxc_ckxx (ck_sn,ck_name,ck_aname) values ('100002','二号库','AB,')");
        db::execSql("insert into jxc_skin (skin_name,a_name) values ('Black','A')");

        QVERIFY(logic.modifyOperator(a, input("C")));
        QCOMPARE(db::getSqlValue("select ck_aname from jxc_ckxx where ck_sn='100001'"), QString("C,AB,"));
        QCOMPARE(db::getSqlValue("select ck_aname from jxc_ckxx where ck_sn='100002'"), QString("AB,"));
        QCOMPARE(db::getSqlValue("select skin_name from jxc_skin where a_name='C'"), QString("Black"));
        // The skin row must move to the new name; a copy would leave one behind under A.
        QCOMPARE(db::getSqlValue("select count(*) from jxc_skin where a_name='A'"), QString("0"));
    }

    void renamingTheLoggedInOperatorMovesTheLogin()
    {
        OperatorLogic logic;
        const qint64 id = logic.addOperator(input("张三", "pw", "pw"));
        // Stands in for a login: the context is set by hand to the operator just added, whose code
        // is 100002.
        ctx().gAdminName = "张三";
        ctx().gAdminSn = "100002";
        ctx().gRoleSn = "100001";
        // Name and role change in one call, and both have to reach the context, or the running
        // session would go on with the old ones.
        QVERIFY(logic.modifyOperator(id, input("张三丰", "", "", "100002")));
        QCOMPARE(ctx().gAdminName, QString("张三丰"));
        QCOMPARE(ctx().gRoleSn, QString("100002"));
        // The screen lock checks this name: it still finds the operator.
        QVERIFY(checkOperatorPassword(ctx().gAdminName, "pw").has_value());
    }

    void deleteRules_data()
    {
        QTest::addColumn<QString>("setup");  // a statement run first ('' none)
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("answerYes");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("entered a purchase receipt")
            << "insert into jxc_jhd (gl_djh,a_name) values ('CJ25010110001','张三')" << "张三" << true
            << "该操作员已发生过业务，不能删除！" << false;
        QTest::newRow("entered a sale") << "insert into jxc_lsxsd (gl_djh,a_name) values ('XS25010110001','张三')"
                                        << "张三" << true << "该操作员已发生过业务，不能删除！" << false;
        // A purchase return does not count as business here, unlike a receipt or a sale: the
        // question appears and the delete goes through.
        QTest::newRow("entered only a purchase return")
            << "insert into jxc_thd (gl_djh,a_name) values ('CT25010110001','张三')" << "张三" << true
            << "您确定要删除当前操作员吗！" << true;
        QTest::newRow("answered no") << "" << "张三" << false << "您确定要删除当前操作员吗！" << false;
        // The answer is set to yes, yet the operator stays. The refusal comes instead of the
        // question, so the answer is not used.
        QTest::newRow("built-in operator") << "" << "admin" << true << "内置系统管理员不能删除！" << false;
        QTest::newRow("logged-in operator") << "" << "李四" << true << "不能删除当前登录的操作员！" << false;
    }
    void deleteRules()
    {
        QFETCH(QString, setup);
        QFETCH(QString, name);
        QFETCH(bool, answerYes);
        QFETCH(QString, message);
        QFETCH(bool, deleted);
        OperatorLogic logic;
        QVERIFY(logic.addOperator(input("张三")) != 0);
        QVERIFY(logic.addOperator(input("李四")) != 0);
        db::execSql("insert into jxc_skin (skin_name,a_name) values ('Black','张三')");
        ctx().gAdminName = "李四";
        // The second operator added has code 100003. Name and code are set together so that the
        // context describes one real operator.
        ctx().gAdminSn = "100003";
        if (!setup.isEmpty())
            db::execSql(setup);
        m_prompter->answer(answerYes ? PromptAnswer::Yes : PromptAnswer::No);

        QCOMPARE(logic.deleteOperator(idOf(name)), deleted);
        // Exactly one prompt per attempt, either a refusal or the question, never one after the
        // other.
        QCOMPARE(m_prompter->texts(), QStringList{message});
        QCOMPARE(m_prompter->records().first().title,
                 message.startsWith(QString("您确定")) ? kTitleQuestion : kTitleSystem);
        // The return value and the table must agree: true goes with a missing row, false with one
        // that is still there.
        QCOMPARE(idOf(name) == 0, deleted);
        if (deleted)
            QCOMPARE(db::getSqlValue("select count(*) from jxc_skin where a_name=?", {name}), QString("0"));
    }

    // Warehouses name the operators who may use them by code and name. A
    // deleted operator leaves them: the next operator, who is given the same
    // code when the deleted one had the largest, must not inherit its
    // warehouses.
    void deleteTakesTheOperatorOffTheWarehouses()
    {
        OperatorLogic logic;
        QVERIFY(logic.addOperator(input("张三")) != 0);
        // The names and the codes are kept in two parallel lists, and the operator has to leave
        // both. The new operator has code 100002.
        db::execSql("update jxc_ckxx set ck_aname='admin,张三,',ck_asn='100001,100002,' where ck_sn='100001'");
        db::execSql("insert into jxc_ckxx (ck_sn,ck_name,ck_aname,ck_asn) values ('100002','二号库','张三,','100002,')");
        // A longer name and a longer code that begin with the deleted ones. Removing by plain text
        // instead of by whole entry would damage such lists.
        db::execSql("insert into jxc_ckxx (ck_sn,ck_name,ck_aname,ck_asn) values ('100003','三号库','张三丰,','1000021,')");
        m_prompter->answer(PromptAnswer::Yes);
        QVERIFY(logic.deleteOperator(idOf("张三")));

        QCOMPARE(db::getSqlValue("select ck_aname||'|'||ck_asn from jxc_ckxx where ck_sn='100001'"),
                 QString("admin,|100001,"));
        // The deleted operator was the only entry, so both lists end up empty and just the
        // separator of the query remains.
        QCOMPARE(db::getSqlValue("select ck_aname||'|'||ck_asn from jxc_ckxx where ck_sn='100002'"), QString("|"));
        QCOMPARE(db::getSqlValue("select ck_aname||'|'||ck_asn from jxc_ckxx where ck_sn='100003'"),
                 QString("张三丰,|1000021,"));
        // The next operator takes the freed code and no warehouse with it.
        QVERIFY(logic.addOperator(input("李四")) != 0);
        QCOMPARE(db::getSqlValue("select a_sn from jxc_admin where a_name='李四'"), QString("100002"));
        // The comma in the pattern keeps 1000021, from matching, since there a 1 follows the
        // 100002.
        QCOMPARE(db::getSqlValue("select count(*) from jxc_ckxx where ck_asn like '%100002,%'"), QString("0"));
    }

    void copyAndPaste()
    {
        OperatorLogic logic;
        const qint64 zhang = logic.addOperator(input("张三", "z3pw", "z3pw", "100002", 2.5));
        // Four more operators take the codes 100003 to 100006, so the pasted one gets 100007 and
        // not simply the code after its source.
        for (const char *n : {"甲", "乙", "丙", "丁"})
            QVERIFY(logic.addOperator(input(n)) != 0);
        QVERIFY(!logic.canPaste());
        // Pasting with nothing copied returns 0 and adds no operator, in the same way as a refused
        // add.
        QCOMPARE(logic.pasteOperator(), qint64(0));

        logic.copyOperator(zhang);
        QVERIFY(logic.canPaste());
        const qint64 copy = logic.pasteOperator();
        QVERIFY(copy != 0);

        const QVariantMap row = db::selectRows("select * from jxc_admin where id=?", {copy}).first();
        QCOMPARE(row.value("a_sn").toString(), QString("100007"));
        // The new code is part of the pasted name. This keeps names unique even when the same
        // operator is pasted twice.
        QCOMPARE(row.value("a_name").toString(), QString("复制 张三100007"));
        QCOMPARE(row.value("r_sn").toString(), QString("100002"));
        QCOMPARE(row.value("a_zreoje").toDouble(), 2.5);
        // The stored password is taken over as it is, and the login below works under the new
        // name, so the stored form does not depend on the operator's name.
        QCOMPARE(row.value("a_pwd").toString(), db::getSqlValue("select a_pwd from jxc_admin where id=?", {zhang}));
        QVERIFY(checkOperatorPassword("复制 张三100007", "z3pw").has_value());

        // The buffer stays until the list window is activated again.
        QCOMPARE(db::getSqlValue("select a_name from jxc_admin where id=?", {logic.pasteOperator()}),
                 QString("复制 张三100008"));
        logic.clearCopy();
        QVERIFY(!logic.canPaste());
    }

    void listMenuFollowsTheCopyBuffer()
    {
        // Serves only to fill the table before the window opens. Copy and paste below go through
        // the window's own buttons.
        OperatorLogic helper;
        QVERIFY(helper.addOperator(input("张三")) != 0);
        TF_Admin w;
        w.show();
        DataGrid *grid = w.grid();
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(grid->footerText("a_sn"), QString("数量：2"));

        // Builds a new menu on each call, so the enabled states are those of that moment. Entries
        // without an object name, such as separators, are left out of the result.
        auto menuState = [&](int row) {
            QMenu menu;
            grid->populateContextMenu(&menu, row);
            QHash<QString, bool> state;
            for (QAction *a : menu.actions())
                if (!a->objectName().isEmpty())
                    state.insert(a->objectName(), a->isEnabled());
            return state;
        };
        QHash<QString, bool> s = menuState(1);
        QCOMPARE(s.size(), 5);
        QVERIFY(s.value("btnRCopy"));
        QVERIFY(!s.value("btnRPaste"));

        w.btnRCopyClick();  // row 1, made current by the menu
        QVERIFY(menuState(1).value("btnRPaste"));
        w.btnRPasteClick();
        QCOMPARE(grid->rowCount(), 3);
        // After a paste the grid has reloaded and stands on the new operator, whose code is
        // 100003.
        QCOMPARE(grid->currentText("a_name"), QString("复制 张三100003"));

        // Activating the list again forgets the copy.
        w.hide();
        w.show();
        QVERIFY(!menuState(0).value("btnRPaste"));
    }

    void search_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("names");
        // A key of blanks lists everyone. The expected names are in code order, from admin with
        // 100001 to x_y with 100005.
        QTest::newRow("empty key") << "  " << QStringList{"admin", "张三", "a-b", "1.5", "x_y"};
        QTest::newRow("part of a name") << "张" << QStringList{"张三"};
        // The key is compared with the codes as well as the names: a-b is the second operator
        // added and has 100003.
        QTest::newRow("part of a code") << "100003" << QStringList{"a-b"};
        QTest::newRow("letters in any case") << "ADM" << QStringList{"admin"};
        QTest::newRow("name with a hyphen") << "a-b" << QStringList{"a-b"};
        QTest::newRow("name with a point") << "1.5" << QStringList{"1.5"};
        // In an SQL LIKE pattern an unescaped underscore matches any single character, so all five
        // operators would be found.
        QTest::newRow("underscore is no wildcard") << "_" << QStringList{"x_y"};
        QTest::newRow("nothing") << "不存在" << QStringList{};
    }
    void search()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, names);
        OperatorLogic logic;
        for (const char *n : {"张三", "a-b", "1.5", "x_y"})
            QVERIFY(logic.addOperator(input(n)) != 0);
        QVariantList binds;
        // The statement and its bind values come back separately and belong together, so the same
        // list has to be passed on when it is run.
        const QString sql = OperatorLogic::listSql(key, &binds);
        QStringList found;
        QSqlQuery q = db::run(sql, binds);
        while (q.next())
            found << q.value("a_name").toString();
        // Compares the order as well as the content, so a change of the list's sorting also fails
        // here.
        QCOMPARE(found, names);
    }
};

// As a Q_OBJECT class inside a source file, this one also needs its own moc output included after
// the definition.
JXC_TEST_CLASS(TestAdminOperators)
#include "tst_adminoperators.moc"
