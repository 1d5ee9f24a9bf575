// Departments: the list window with its add and rename dialog, the delete
// guard and the hand-back into the production windows' department combos.
#include "fixture.h"
#include "../mdtestutil.h"
#include "testregistry.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/sets/schema.h"
#include "masterdata/lists/dept.h"
#include "ui/codecombo.h"

#include <QLineEdit>
#include <QTest>

using namespace jxc;
using namespace jxc::masterdata;

namespace {

// Gives an empty string when no department has the code, which the delete test uses to prove that
// the row is gone.
QString deptName(const QString &sn)
{
    return db::getSqlValue(QStringLiteral("select de_name from jxc_dept where de_sn=?"), {sn});
}

// The result can be queued as it is or called at once with an open dialog, as the steps below do
// after they have looked at the dialog's state.
mdtest::ScriptedDialogs::Step typeAndSave(const QString &name)
{
    return [name](QDialog *d) {
        mdtest::find<QLineEdit>(d, "edtName")->setText(name);
        QTest::keyClick(d, Qt::Key_F5);
    };
}

} // namespace

// The tests work on the five departments a new account set contains, 100001 to 100005, so row
// counts and new codes are written as fixed numbers and depend on that starting data. A department
// is edited through one dialog for both add and rename, and reaches the production windows through
// the same pairing of registered tag and `gListCaller` as the simpler lists.
class DeptTest : public QObject {
    Q_OBJECT

    std::unique_ptr<jxctest::TempAccountSet> m_set;
    std::unique_ptr<ScriptedPrompter> m_prompter;

private Q_SLOTS:
    // A new account set for every data row brings back the five departments, on which the fixed
    // codes and counts rely.
    void init()
    {
        m_set = std::make_unique<jxctest::TempAccountSet>();
        m_prompter = std::make_unique<ScriptedPrompter>();
        ctx().reset();
    }
    // Drops the tags of all five production windows, even after a failed check, so that no
    // registration is left pointing at a combo of a finished test.
    void cleanup()
    {
        for (const QString &t : {kTagScrk, kTagSctk, kTagBmly, kTagBmth, kTagCpjg})
            HandBack::unregisterCaller(PickList::Department, t);
        m_prompter.reset();
        m_set.reset();
    }

    void addAndRenameThroughTheDialog()
    {
        TF_Dept w;
        w.show();
        QCOMPARE(w.grid()->rowCount(), 5);
        mdtest::ScriptedDialogs dialogs;
        QString modeSeen;
        dialogs.then([&modeSeen](QDialog *d) {
            // The mode has to be read while the dialog is open, because it is empty again once the
            // click returns.
            modeSeen = ctx().gSeleMode;
            typeAndSave(QStringLiteral(" 质检-部 "))(d);
        });
        mdtest::click(&w, "btnAdd");
        QCOMPARE(modeSeen, kModeAdd);
        QVERIFY(ctx().gSeleMode.isEmpty());
        // Five departments exist, so the sixth gets code 100006. The typed ASCII hyphen comes back
        // full-width and the blanks are trimmed.
        QCOMPARE(w.grid()->currentText(QStringLiteral("de_sn")), QStringLiteral("100006"));
        QCOMPARE(deptName(QStringLiteral("100006")), QStringLiteral("质检－部"));

        // A rename shows the current name; the next add shows the field as it was left.
        QString shownOnRename;
        QString shownOnAdd;
        // Queued for the rename click; the step after it is for the add click, so the order of the
        // two must match the order of the buttons.
        dialogs.then([&](QDialog *d) {
            shownOnRename = mdtest::find<QLineEdit>(d, "edtName")->text();
            typeAndSave(QStringLiteral("品管部"))(d);
        });
        dialogs.then([&](QDialog *d) {
            shownOnAdd = mdtest::find<QLineEdit>(d, "edtName")->text();
            // Saves without typing, so the name left over from the rename becomes a second
            // department, 100007, with the same name as 100006.
            mdtest::click(d, "btnSave");
        });
        mdtest::click(&w, "btnModi");
        mdtest::click(&w, "btnAdd");
        QCOMPARE(shownOnRename, QStringLiteral("质检－部"));
        QCOMPARE(deptName(QStringLiteral("100006")), QStringLiteral("品管部"));
        QCOMPARE(shownOnAdd, QStringLiteral("品管部"));
        QCOMPARE(deptName(QStringLiteral("100007")), QStringLiteral("品管部"));
        // Five to begin with plus two adds; the rename changes its row in place.
        QCOMPARE(w.grid()->rowCount(), 7);

        dialogs.then(typeAndSave(QStringLiteral("  ")));
        mdtest::click(&w, "btnAdd");
        QCOMPARE(m_prompter->texts(), QStringList{kDeptNameRequiredText});
        QCOMPARE(w.grid()->rowCount(), 7);
    }

    // The name field holds no more than the 16 characters of de_name.
    void nameKeepsWithinItsColumn()
    {
        TF_Dept w;
        QCOMPARE(w.editDialog()->nameEdit()->maxLength(), 16);
        // Reads the length out of the column definition, so the limit and the schema cannot drift
        // apart unnoticed. The first `section` keeps what follows the opening bracket, the second
        // cuts at the closing one: from "(16)" this leaves "16".
        QCOMPARE(DeptLogic::nameLimit(), schema::columnDefinition(QStringLiteral("jxc_dept"), QStringLiteral("de_name"))
                                             .section(QLatin1Char('('), 1)
                                             .section(QLatin1Char(')'), 0, 0)
                                             .toInt());
        // Calls the logic directly, past the length limit of the input field, and shows that the
        // logic itself cuts 30 characters down to 16.
        const QString sn = DeptLogic().add(QString(30, QChar(0x90E8)));
        QCOMPARE(deptName(sn).size(), 16);
    }

    // Documents of every production kind name departments by code.
    void deleteRefusedWhileADocumentNamesIt_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("production receipt or rework return") << "jxc_scrkd";
        QTest::newRow("requisition or department return") << "jxc_bmlyd";
        QTest::newRow("processing order") << "jxc_scjgd";
        QTest::newRow("production plan") << "jxc_plan";
    }
    void deleteRefusedWhileADocumentNamesIt()
    {
        QFETCH(QString, table);
        // A single row naming department 100002 is enough to block the delete.
        mdtest::insertRow(table, {{QStringLiteral("gl_djh"), QStringLiteral("XX26010110001")},
                                  {QStringLiteral("de_sn"), QStringLiteral("100002")}});
        TF_Dept w;
        w.show();
        // The window opens on 100001, which no document uses, so the department in use has to be
        // selected first.
        QVERIFY(selectGridRow(w.grid(), QStringLiteral("de_sn"), QStringLiteral("100002")));
        mdtest::click(&w, "btnDele");
        // The refusal is the only prompt, so the user is not asked to confirm a delete that cannot
        // happen.
        QCOMPARE(m_prompter->texts(), QStringList{kDeptUsedText});
        QCOMPARE(m_prompter->records().first().title, kTitleSystem);
        QCOMPARE(deptName(QStringLiteral("100002")), QStringLiteral("生产部"));
    }

    // Walks the whole schema instead of a fixed list: a table with a `de_sn` column that is
    // missing from `DeptLogic::references()` fails here under its own name. `jxc_dept` is entered
    // beforehand because there the column is the department's own code, not a reference.
    void guardCoversEveryColumnNamingADepartment()
    {
        QSet<QString> guarded{QStringLiteral("jxc_dept")};
        for (const CodeReference &r : DeptLogic::references())
            guarded.insert(r.table);
        for (const QString &table : schema::allTableNames())
            if (db::columnExists(db::conn(), table, QStringLiteral("de_sn")))
                QVERIFY2(guarded.contains(table), qPrintable(table));
    }

    void unusedDepartmentsGoAfterTheQuestion()
    {
        TF_Dept w;
        w.show();
        QCOMPARE(w.grid()->currentText(QStringLiteral("de_sn")), QStringLiteral("100001"));
        // Holds for the next prompt only; the second click below is not declined and removes the
        // department.
        m_prompter->answer(PromptAnswer::No);
        mdtest::click(&w, "btnDele");
        QCOMPARE(m_prompter->lastText(), kDeleteDeptQuestion);
        QCOMPARE(m_prompter->records().last().title, kTitleQuestion);
        QCOMPARE(w.grid()->rowCount(), 5);
        mdtest::click(&w, "btnDele");
        QCOMPARE(w.grid()->rowCount(), 4);
        QVERIFY(deptName(QStringLiteral("100001")).isEmpty());
    }

    // Every production window that registers gets its combo refilled with the
    // departments and "添加新部门...", the chosen one selected.
    void okHandsBackToEveryProductionWindow_data()
    {
        QTest::addColumn<QString>("tag");
        QTest::addColumn<bool>("byEnter");  // else by double-click
        for (const QString &t : {kTagScrk, kTagSctk, kTagBmly, kTagBmth, kTagCpjg})
            QTest::newRow(qPrintable(t)) << t << false;
        QTest::newRow("bmly by Enter") << kTagBmly << true;
    }
    // Registers two combos but names only one in `gListCaller`, to show that the entry reaches the
    // calling window and no other.
    void okHandsBackToEveryProductionWindow()
    {
        QFETCH(QString, tag);
        QFETCH(bool, byEnter);
        CodeComboBox comDept;
        CodeComboBox otherWindow;
        HandBack::registerCaller(PickList::Department, tag, &comDept);
        // Picks a tag that always differs from the one under test; registering both combos under
        // the same tag would make the last check meaningless.
        HandBack::registerCaller(PickList::Department, tag == kTagScrk ? kTagBmly : kTagScrk, &otherWindow);
        ctx().gListCaller = tag;
        TF_Dept w;
        w.show();
        QVERIFY(selectGridRow(w.grid(), QStringLiteral("de_sn"), QStringLiteral("100003")));
        if (byEnter) {
            w.grid()->view()->setFocus();
            // The Enter key of the number pad has a key code different from Return, so it needs a
            // test of its own.
            QTest::keyClick(w.grid()->view(), Qt::Key_Enter, Qt::KeypadModifier);
        } else {
            mdtest::doubleClickRow(w.grid(), w.grid()->currentRow());
        }
        QVERIFY(!w.isVisible());
        // Five departments plus the item for a new one, which comes last here, at index 5, and
        // carries the code "-1" instead of a department code.
        QCOMPARE(comDept.count(), 6);
        QCOMPARE(comDept.itemText(5), kNewDeptItem);
        QCOMPARE(comDept.code(5), QStringLiteral("-1"));
        QCOMPARE(comDept.currentText(), QStringLiteral("设备部"));
        QCOMPARE(comDept.currentCode(), QStringLiteral("100003"));
        QCOMPARE(otherWindow.count(), 0);
    }

    // Three passes leave the combo empty: without a tag, with a tag nobody registered for
    // departments, and with the right tag but closed by the exit button.
    void noCallerNoHandBack()
    {
        CodeComboBox comDept;
        HandBack::registerCaller(PickList::Department, kTagScrk, &comDept);
        TF_Dept w;
        for (const QString &tag : {QString(), QStringLiteral("ghsgl_add")}) {
            ctx().gListCaller = tag;
            w.show();
            mdtest::click(&w, "btnOK");
        }
        ctx().gListCaller = kTagScrk;
        w.show();
        mdtest::click(&w, "btnExit");
        QCOMPARE(comDept.count(), 0);
    }
};

JXC_TEST_CLASS(DeptTest)
#include "tst_dept.moc"
