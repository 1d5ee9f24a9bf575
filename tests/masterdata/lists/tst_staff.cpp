// Staff: the list window with add, modify, disable, delete, search and
// print, the unique stored names and the delete guards.
#include "fixture.h"
#include "../mdtestutil.h"
#include "testregistry.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/sets/schema.h"
#include "masterdata/lists/user.h"
#include "ui/currencyedit.h"
#include "ui/keywordedit.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

using namespace jxc;
using namespace jxc::masterdata;

namespace {

// Returns an empty map when no row has this id, so a test can prove a delete with isEmpty(). A
// value read from that empty map converts to 0 or an empty text, so comparing a column with 0 does
// not by itself prove that the row exists.
QVariantMap staffRow(qint64 id)
{
    const QList<QVariantMap> rows = db::selectRows(QStringLiteral("select * from jxc_user where id=?"), {id});
    return rows.isEmpty() ? QVariantMap() : rows.first();
}

// Matches the name as it is stored, not as it was typed: after saving " 李四,A " the lookup has to
// ask for "李四，A".
qint64 idOf(const QString &name)
{
    return db::getSqlValue(QStringLiteral("select id from jxc_user where u_name=?"), {name}).toLongLong();
}

// Goes through StaffLogic rather than plain SQL, so the name is converted and checked for
// uniqueness as it is for the window. A refusal gives a result that is not above 0 and leaves a
// message in the prompter. The callers don't test for that, so they have to pass fresh, non-empty
// names.
qint64 addStaff(const QString &name, const QString &duty = QString())
{
    StaffInput in;
    in.name = name;
    in.duty = duty;
    return StaffLogic().add(in);
}

// Compares the whole caption, including the "&" mnemonic, and looks only at the menu's own
// actions, not into submenus. The result is null when nothing matches, so check it before use.
QAction *menuAction(QMenu *menu, const QString &text)
{
    for (QAction *a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

} // namespace

// Qt Test runs init() and cleanup() around each test function and each data row, so no test sees
// another's rows. A fresh account set already holds one staff member, 默认员工, and the expected row
// counts below include it.
class StaffTest : public QObject {
    Q_OBJECT

    std::unique_ptr<jxctest::TempAccountSet> m_set;
    // Records the messages and questions raised during a test and supplies the answers. texts()
    // holds everything since the start of the test or the last clear(), so comparing it with a
    // one-entry list also proves that nothing else was shown. A question without a scripted answer
    // is taken as agreed to.
    std::unique_ptr<ScriptedPrompter> m_prompter;

private Q_SLOTS:
    void init()
    {
        m_set = std::make_unique<jxctest::TempAccountSet>();
        m_prompter = std::make_unique<ScriptedPrompter>();
        // The context is reached through a global function and outlives a single test, so it is
        // reset here to keep state from the previous one out.
        ctx().reset();
    }
    // Qt Test calls this even when a check has failed and left the test function early, so the
    // account set is released either way. The order is the reverse of init().
    void cleanup()
    {
        m_prompter.reset();
        m_set.reset();
    }

    // Types texts whose stored form differs from the typed one and then reads the row back. The
    // name loses its outer spaces and gets a full-width comma, and the straight quote in the
    // telephone becomes a typographic one.
    void addSavesTheStoredForms()
    {
        TF_User w;
        w.show();
        mdtest::ScriptedDialogs dialogs;
        // The step has to be queued before the click: the dialog opens, is filled in and closes
        // within it, so the lines after the click already read the saved row. A failing check in
        // here returns from the lambda only. The test is then marked as failed but runs on.
        dialogs.then([](QDialog *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("增加员工"));
            // Opens empty, with the business boxes ticked and the rate 0.
            QVERIFY(mdtest::find<QLineEdit>(d, "edtName")->text().isEmpty());
            QVERIFY(mdtest::find<QCheckBox>(d, "chkCg")->isChecked());
            QVERIFY(mdtest::find<QCheckBox>(d, "chkKc")->isChecked());
            QVERIFY(!mdtest::find<QCheckBox>(d, "chkJy")->isChecked());
            QCOMPARE(mdtest::find<CurrencyEdit>(d, "edtTc")->formattedText(), QStringLiteral("0.00%"));
            mdtest::find<QLineEdit>(d, "edtName")->setText(QStringLiteral(" 李四,A "));
            mdtest::find<QLineEdit>(d, "edtDuty")->setText(QStringLiteral("销售-主管"));
            mdtest::find<CurrencyEdit>(d, "edtTc")->setValue(5);
            mdtest::find<QLineEdit>(d, "edtTele")->setText(QStringLiteral("138'0000"));
            mdtest::find<QCheckBox>(d, "chkXs")->setChecked(false);
            mdtest::saveShot(d, QStringLiteral("staff_add"));
            QTest::keyClick(d, Qt::Key_F5);
        });
        mdtest::click(&w, "btn_Add");
        // Finding the row under the converted name is itself a check, and the id has to be above 0
        // before the columns below mean anything.
        const qint64 id = idOf(QStringLiteral("李四，A"));
        QVERIFY(id > 0);
        const QVariantMap row = staffRow(id);
        QCOMPARE(row.value("u_sn").toString(), QStringLiteral("100002"));
        // The search code takes the first pinyin letter of each Chinese character, 李 giving L and
        // 四 giving S, and keeps the rest. The comma appears here in its full-width form too.
        QCOMPARE(row.value("u_jm").toString(), QStringLiteral("LS，A"));
        QCOMPARE(row.value("u_duty").toString(), QStringLiteral("销售-主管"));  // "-" stays in stored texts
        QCOMPARE(row.value("u_tele").toString(), QStringLiteral("138‘0000"));
        QCOMPARE(row.value("u_tc").toDouble(), 5.0);
        // chkCg was left as it opened and is stored as 1, while chkXs was unticked in the step and
        // is stored as 0. Together they show that the boxes are saved both ways.
        QCOMPARE(row.value("u_cg").toInt(), 1);
        QCOMPARE(row.value("u_xs").toInt(), 0);
        QCOMPARE(row.value("u_jy").toInt(), 0);
        QCOMPARE(row.value("u_cgpl").toInt(), 0);
        // The step chose no warehouse, so the row has to carry the pair that means all warehouses:
        // -1 with the name 所有仓库.
        QCOMPARE(row.value("ck_sn").toString(), QStringLiteral("-1"));
        QCOMPARE(row.value("ck_name").toString(), QStringLiteral("所有仓库"));
        // After the save the list stands on the new member. The footer below counts 2, the
        // built-in member and this one.
        QCOMPARE(w.grid()->currentText(QStringLiteral("u_name")), QStringLiteral("李四，A"));
        QCOMPARE(w.grid()->displayText(w.grid()->currentRow(), QStringLiteral("u_tc")), QStringLiteral("5.00%"));
        QCOMPARE(w.grid()->footerText(QStringLiteral("u_name")), QStringLiteral("合计人数：2"));
    }

    // Each row gives a name already stored and one typed later. The two clash when their stored
    // forms are equal, ignoring case: "王,五" is stored as "王，五" and so meets the typed full-width
    // form, whereas "王-五" and "王－五" stay two different names.
    void namesAreUniqueInTheirStoredForm_data()
    {
        QTest::addColumn<QString>("existing");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("the same name") << "王五" << " 王五 " << false;
        QTest::newRow("a typed comma meets a stored one") << "王,五" << "王，五" << false;
        QTest::newRow("letters of another case") << "Tom" << "TOM" << false;
        QTest::newRow("a hyphen is not converted") << "王-五" << "王－五" << true;
        QTest::newRow("empty") << "王五" << "   " << false;
    }
    void namesAreUniqueInTheirStoredForm()
    {
        QFETCH(QString, existing);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        addStaff(existing);
        // Counted after the first add, so it already includes that member. With the built-in one
        // it is 2, and the second add must make it 3 when accepted and leave it at 2 when refused.
        const int rows = mdtest::count(QStringLiteral("select count(*) from jxc_user"));
        StaffInput in;
        in.name = typed;
        QCOMPARE(StaffLogic().add(in) > 0, accepted);
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_user")), rows + (accepted ? 1 : 0));
        // A refusal gives exactly one message. A typed name of blanks alone trims to nothing and
        // gets the "required" text; the other refused rows get the "taken" text.
        if (!accepted)
            QCOMPARE(m_prompter->texts(),
                     QStringList{typed.trimmed().isEmpty() ? kStaffNameRequiredText : kStaffNameTakenText});
    }

    void modifyKeepsOrChangesTheName()
    {
        const qint64 id = addStaff(QStringLiteral("赵六"), QStringLiteral("库管"));
        addStaff(QStringLiteral("钱七"));
        TF_User w;
        w.show();
        // The modify button works on the current row, so the member has to be selected first.
        QVERIFY(selectGridRow(w.grid(), QStringLiteral("id"), QString::number(id)));
        mdtest::ScriptedDialogs dialogs;
        // Keeping the name is accepted; another staff member's name is not.
        dialogs.then([](QDialog *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("修改员工"));
            QCOMPARE(mdtest::find<QLineEdit>(d, "edtDuty")->text(), QStringLiteral("库管"));
            mdtest::find<QLineEdit>(d, "edtDuty")->setText(QStringLiteral("主管"));
            mdtest::find<QCheckBox>(d, "chkJy")->setChecked(true);
            mdtest::click(d, "btnOK");
        });
        // Steps are used up in the order they were queued. The button click below runs the first
        // one, and the double click on the row runs this one.
        dialogs.then([](QDialog *d) {
            mdtest::find<QLineEdit>(d, "edtName")->setText(QStringLiteral("钱七"));
            mdtest::click(d, "btnOK");
            // A refused save must leave the dialog open with its input, so this is checked
            // straight after the click on OK.
            QVERIFY(d->isVisible());
        });
        mdtest::click(&w, "btn_Modi");
        QCOMPARE(staffRow(id).value("u_duty").toString(), QStringLiteral("主管"));
        QCOMPARE(staffRow(id).value("u_jy").toInt(), 1);
        // The list has to return to the modified member after the save. The double click below
        // relies on it, because it opens whatever row is current.
        QCOMPARE(w.grid()->currentText(QStringLiteral("id")), QString::number(id));
        mdtest::doubleClickRow(w.grid(), w.grid()->currentRow());
        // A single message in the whole test also shows that the first save, which kept its own
        // name, raised none: the uniqueness check must leave out the member being modified.
        QCOMPARE(m_prompter->texts(), QStringList{kStaffNameTakenText});
        QCOMPARE(staffRow(id).value("u_name").toString(), QStringLiteral("赵六"));
    }

    // The handler picker opens the modify dialog on its own, naming the row.
    void modifyDialogWorksWithoutTheList()
    {
        const qint64 id = addStaff(QStringLiteral("孙八"));
        TF_User_Modi d;
        // The id is set before show(), and the fields are expected to hold that member's data once
        // the dialog is visible.
        d.setStaffId(id);
        d.show();
        QCOMPARE(mdtest::find<QLineEdit>(&d, "edtName")->text(), QStringLiteral("孙八"));
        mdtest::find<QLineEdit>(&d, "edtName")->setText(QStringLiteral("孙九"));
        mdtest::click(&d, "btnOK");
        // The dialog was opened with show() and not exec(), so there is no return value to test.
        // result() gives the outcome as an int, hence the cast that QCOMPARE needs for equal
        // types.
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(staffRow(id).value("u_name").toString(), QStringLiteral("孙九"));
    }

    void disableTogglesFromTheMenu()
    {
        const qint64 id = addStaff(QStringLiteral("周十"));
        TF_User w;
        w.show();
        QVERIFY(selectGridRow(w.grid(), QStringLiteral("id"), QString::number(id)));
        // The first pass disables the member and the second enables it again. Before the trigger
        // the menu still shows the old state, so the tick is expected to be the opposite of what
        // is stored afterwards.
        for (bool expected : {true, false}) {
            // A new menu is filled on each pass, because its tick has to reflect the row as the
            // previous pass left it.
            QMenu menu;
            w.grid()->populateContextMenu(&menu, w.grid()->currentRow());
            QAction *jy = menuAction(&menu, QStringLiteral("禁用(&W)"));
            QVERIFY(jy && jy->isCheckable());
            QCOMPARE(jy->isChecked(), !expected);
            jy->trigger();
            QCOMPARE(staffRow(id).value("u_jy").toInt(), expected ? 1 : 0);
            // A disabled member stays listed.
            QCOMPARE(w.grid()->currentText(QStringLiteral("u_name")), QStringLiteral("周十"));
        }
        QStringList items;
        QMenu menu;
        w.grid()->populateContextMenu(&menu, 0);
        for (QAction *a : menu.actions())
            items << a->text();
        // The extra parentheses are needed: the preprocessor does not treat braces as grouping, so
        // the commas in the list would otherwise split the macro's arguments. The comparison fixes
        // the order of the entries as well as their captions.
        QCOMPARE(items, (QStringList{"增加(&T)", "修改(&U)", "删除(&V)", "禁用(&W)", "查找(&X)", "全部(&Y)", "打印(&Z)"}));
    }

    // Anything that names the staff member blocks the delete.
    void deleteRefusedWhileNamed_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        for (const char *t : {"jxc_jhd", "jxc_thd", "jxc_lsxsd", "jxc_xsthd", "jxc_scrkd", "jxc_bmlyd", "jxc_kcpd",
                              "jxc_kcdbd", "jxc_bsd", "jxc_byd", "jxc_scjgd", "jxc_plan"})
            QTest::newRow(t) << QString::fromLatin1(t) << "u_sn";
        QTest::newRow("partner registration") << "jxc_ysyfk_dj" << "u_sn";
        QTest::newRow("partner ledger") << "jxc_ysyfk" << "u_sn";
        // The ledger is matched by the member's name and not by the code, so renaming a member
        // changes what counts as a use of it. ledgerRowsUnderAnOldNameNoLongerBlock covers that
        // case.
        QTest::newRow("stock ledger by name") << "jxc_goodslist" << "u_name";
    }
    void deleteRefusedWhileNamed()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        const qint64 id = addStaff(QStringLiteral("吴一"));
        const QVariantMap row = staffRow(id);
        // Plants one row that refers to the member in the tested column alone: the stored name for
        // u_name, otherwise the stored code. The refusal can then come only from the guard on that
        // column.
        mdtest::insertRow(table, {{column, row.value(column == QLatin1String("u_name") ? "u_name" : "u_sn")}});
        TF_User w;
        w.show();
        QVERIFY(selectGridRow(w.grid(), QStringLiteral("id"), QString::number(id)));
        mdtest::click(&w, "btn_Dele");
        // The refusal is the only message, so the use check runs before the user is asked to
        // confirm.
        QCOMPARE(m_prompter->texts(), QStringList{kStaffUsedText});
        QVERIFY(!staffRow(id).isEmpty());
    }

    // Walks the whole schema rather than a fixed list, so a new table with a u_sn or u_name column
    // fails here until it is added to the logic's references or exempted. The member's own columns
    // in jxc_user are exempt, since they would block every delete. A staff column under another
    // name has to be added to the inner loop.
    void guardCoversEveryColumnNamingStaff()
    {
        const QSet<QString> exempt{"jxc_user.u_sn", "jxc_user.u_name"};
        QSet<QString> guarded;
        for (const CodeReference &r : StaffLogic::references())
            guarded.insert(r.table + QLatin1Char('.') + r.column);
        for (const CodeReference &r : StaffLogic::nameReferences())
            guarded.insert(r.table + QLatin1Char('.') + r.column);
        for (const QString &table : schema::allTableNames())
            for (const char *column : {"u_sn", "u_name"}) {
                const QString name = table + QLatin1Char('.') + QString::fromLatin1(column);
                // Tables without the column are skipped. A failure prints the table and column, as
                // in jxc_jhd.u_sn, which tells what to add.
                if (db::columnExists(db::conn(), table, QString::fromLatin1(column)))
                    QVERIFY2(guarded.contains(name) || exempt.contains(name), qPrintable(name));
            }
    }

    // A rename does not rewrite the ledger's copy of the name. The row still says 郑二 after the
    // member has become 郑三, so it no longer matches and the second remove goes through.
    void ledgerRowsUnderAnOldNameNoLongerBlock()
    {
        const qint64 id = addStaff(QStringLiteral("郑二"));
        mdtest::insertRow(QStringLiteral("jxc_goodslist"), {{QStringLiteral("u_name"), QStringLiteral("郑二")}});
        StaffLogic logic;
        QVERIFY(!logic.remove(id));
        StaffInput in;
        in.name = QStringLiteral("郑三");
        QVERIFY(logic.modify(id, in));
        // Drops the refusal from the first remove, so that the list compared below holds the
        // confirmation question alone.
        m_prompter->clear();
        QVERIFY(logic.remove(id));
        QCOMPARE(m_prompter->texts(), QStringList{kDeleteStaffQuestion});
        QVERIFY(staffRow(id).isEmpty());
    }

    void builtInStaffIsNotDeleted()
    {
        const qint64 id = idOf(QStringLiteral("默认员工"));
        StaffLogic logic;
        QVERIFY(!logic.remove(id));
        QCOMPARE(m_prompter->texts(), QStringList{kStaffBuiltInText});
        // It can be modified and disabled.
        StaffInput in;
        // The name is required on every save, so it is passed again unchanged; only the disabled
        // mark differs from the stored row.
        in.name = QStringLiteral("默认员工");
        in.jy = true;
        QVERIFY(logic.modify(id, in));
        QCOMPARE(staffRow(id).value("u_jy").toInt(), 1);
    }

    void deleteAsksFirst()
    {
        const qint64 id = addStaff(QStringLiteral("冯五"));
        TF_User w;
        w.show();
        QVERIFY(selectGridRow(w.grid(), QStringLiteral("id"), QString::number(id)));
        // This answer serves one question only. The second click has none queued, counts as agreed
        // and deletes the row. The member need not be selected again, because a declined delete
        // leaves the selection in place.
        m_prompter->answer(PromptAnswer::No);
        mdtest::click(&w, "btn_Dele");
        QCOMPARE(m_prompter->records().last().title, kTitleQuestion);
        QVERIFY(!staffRow(id).isEmpty());
        mdtest::click(&w, "btn_Dele");
        QVERIFY(staffRow(id).isEmpty());
        QCOMPARE(w.grid()->rowCount(), 1);
    }

    // The expected names are compared in order: the built-in member first, then the others as they
    // were added. The key is converted like the stored texts, so "$5" finds the duty stored as
    // "￥5", and lower-case "cy" finds 陈一 by its initials.
    void keySearchMatchesStoredTexts_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("name") << "陈" << QStringList{"陈一"};
        QTest::newRow("search code") << "cy" << QStringList{"陈一"};
        QTest::newRow("duty with a hyphen") << "A-1" << QStringList{"褚二"};
        QTest::newRow("a dollar stored as ￥") << "$5" << QStringList{"卫三"};
        QTest::newRow("telephone") << "0571" << QStringList{"陈一", "卫三"};
        QTest::newRow("none") << "" << QStringList{"默认员工", "陈一", "褚二", "卫三"};
    }
    void keySearchMatchesStoredTexts()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, names);
        StaffLogic logic;
        // QVERIFY returns without a value, so it can stand in this lambda because the lambda
        // returns nothing. A failure here ends the helper, not the test.
        auto add = [&](const QString &name, const QString &duty, const QString &tele) {
            StaffInput in;
            in.name = name;
            in.duty = duty;
            in.tele = tele;
            QVERIFY(logic.add(in) > 0);
        };
        add(QStringLiteral("陈一"), QString(), QStringLiteral("0571-1"));
        add(QStringLiteral("褚二"), QStringLiteral("A-1组"), QString());
        add(QStringLiteral("卫三"), QStringLiteral("$5档"), QStringLiteral("0571-2"));
        TF_User w;
        w.show();
        w.keyEdit()->setText(key);
        QTest::keyClick(w.keyEdit(), Qt::Key_Return);
        QCOMPARE(mdtest::columnTexts(w.grid(), QStringLiteral("u_name")), names);
    }

    // The search dialog lists the staff matching any of its criteria.
    void searchDialogMatchesAnyCriterion()
    {
        addStaff(QStringLiteral("蒋一"), QStringLiteral("会计"));
        addStaff(QStringLiteral("沈二"), QStringLiteral("出纳"));
        addStaff(QStringLiteral("韩三"), QStringLiteral("库管"));
        TF_User w;
        w.show();
        mdtest::ScriptedDialogs dialogs;
        // The criteria are joined by "or": 蒋 finds 蒋一 by name and 库管 finds 韩三 by duty, while 沈二
        // with 出纳 meets neither and stays out.
        dialogs.then([](QDialog *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("员工查询"));
            mdtest::find<QLineEdit>(d, "edtName")->setText(QStringLiteral("蒋"));
            mdtest::find<QLineEdit>(d, "edtDuty")->setText(QStringLiteral("库管"));
            QTest::keyClick(d, Qt::Key_F5);
        });
        mdtest::click(&w, "btn_Search");
        QCOMPARE(mdtest::columnTexts(w.grid(), QStringLiteral("u_name")), (QStringList{"蒋一", "韩三"}));
        QCOMPARE(w.strname, QStringLiteral("蒋"));
        // It opens empty again; nothing given lists everyone.
        dialogs.then([](QDialog *d) {
            QVERIFY(mdtest::find<QLineEdit>(d, "edtName")->text().isEmpty());
            mdtest::click(d, "btnOK");
        });
        mdtest::click(&w, "btn_Search");
        // Four rows are the built-in member and the three added above.
        QCOMPARE(w.grid()->rowCount(), 4);
    }

    void printShowsTheListThenEveryoneAgain()
    {
        // The print looks for its template in the account set's own report folder, which a fresh
        // set does not fill, so the file is copied there first. missingTemplateIsReported relies
        // on its absence.
        QDir().mkpath(m_set->folder() + QStringLiteral("/report"));
        QVERIFY(QFile::copy(QStringLiteral(JXC_SOURCE_DIR "/report/ygxxb.fr3"),
                            m_set->folder() + QStringLiteral("/report/ygxxb.fr3")));
        addStaff(QStringLiteral("杨一"));
        addStaff(QStringLiteral("朱二"));
        // Has to exist before the print click, so that the finished report is collected here for
        // checking.
        mdtest::CapturedReports reports;
        TF_User w;
        w.show();
        w.keyEdit()->setText(QStringLiteral("杨"));
        mdtest::click(&w, "btnQuery");
        QCOMPARE(w.grid()->rowCount(), 1);
        mdtest::click(&w, "btn_Prin");
        QCOMPARE(reports.reports.size(), 1);
        const report::ReportDataset *data = reports.reports.first().dataset(QStringLiteral("ygxxb"));
        QVERIFY(data);
        // The report holds just the one row the key had left. Printing then clears the key and
        // reloads the list, which gives 3 rows: the built-in member and the two added.
        QCOMPARE(data->rowCount(), 1);
        QCOMPARE(data->value(0, QStringLiteral("u_name")).toString(), QStringLiteral("杨一"));
        QCOMPARE(w.grid()->rowCount(), 3);
        QVERIFY(w.keyEdit()->text().isEmpty());
    }

    void missingTemplateIsReported()
    {
        mdtest::CapturedReports reports;
        TF_User w;
        w.show();
        mdtest::click(&w, "btn_Prin");
        QVERIFY(reports.reports.isEmpty());
        QCOMPARE(m_prompter->records().size(), 1);
        QVERIFY(m_prompter->lastText().contains(QStringLiteral("ygxxb.fr3")));
    }

    void editorsKeepWithinTheirColumns()
    {
        TF_User w;
        const QList<QPair<const char *, int>> limits{
            {"edtName", 16}, {"edtDuty", 16}, {"edtTele", 32}, {"edtAddress", 64}, {"edtNote", 100}};
        // The two dialogs have different classes, and a braced list needs one element type, hence
        // the casts to QDialog. The window is not shown, because its dialogs can be reached as
        // soon as it is constructed.
        for (QDialog *d : {static_cast<QDialog *>(w.addDialog()), static_cast<QDialog *>(w.modiDialog())})
            for (const auto &[name, limit] : limits)
                QCOMPARE(mdtest::find<QLineEdit>(d, name)->maxLength(), limit);
        QCOMPARE(mdtest::find<CurrencyEdit>(w.addDialog(), "edtTc")->maxTextLength(), 5);
    }

    void enterMovesToTheNextField()
    {
        TF_User w;
        TF_User_Add *d = w.addDialog();
        d->show();
        d->activateWindow();
        // focusWidget() reports the focus of the active window only, so the test has to wait for
        // activation before it can tell where Enter went.
        QVERIFY(QTest::qWaitForWindowActive(d));
        auto *name = mdtest::find<QLineEdit>(d, "edtName");
        name->setFocus();
        name->setText(QStringLiteral("许七"));
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), mdtest::find<QLineEdit>(d, "edtDuty"));
        QVERIFY(d->isVisible());  // Enter saves nothing
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_user")), 1);
    }

    void windowShot()
    {
        // The names are plain UTF-8 char literals here, so they need fromUtf8; fromLatin1 would
        // garble them.
        for (const char *name : {"蒋一", "沈二", "韩三"})
            addStaff(QString::fromUtf8(name), QStringLiteral("销售员"));
        TF_User w;
        w.show();
        QStringList captions;
        for (GridColumn *c : w.grid()->visibleColumns())
            captions << c->caption();
        QCOMPARE(captions, (QStringList{"员工姓名", "所任职务", "提成比例", "联系电话", "联系地址", "禁用", "备注"}));
        mdtest::saveShot(&w, QStringLiteral("staff_list"));
    }
};

// A class with Q_OBJECT inside a .cpp file needs its moc output included in that same file, as
// done below. Without it the meta-object is missing, and Qt Test finds the test functions through
// that.
JXC_TEST_CLASS(StaffTest)
#include "tst_staff.moc"
