// Warehouses: the list window with its add, modify, search and print, the
// operator lists, the rename copy into the ledger and the delete guards.
#include "fixture.h"
#include "../mdtestutil.h"
#include "testregistry.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/sets/schema.h"
#include "masterdata/lists/ckgl.h"
#include "report/reportengine.h"
#include "ui/checktree.h"
#include "ui/keywordedit.h"

#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

using namespace jxc;
using namespace jxc::masterdata;

namespace {

// Warehouses are looked up by their text code, where staff go by a numeric id. An unknown or empty
// code gives an empty map, which the delete tests use as proof that the row is gone.
QVariantMap warehouseRow(const QString &sn)
{
    const QList<QVariantMap> rows = db::selectRows(QStringLiteral("select * from jxc_ckxx where ck_sn=?"), {sn});
    return rows.isEmpty() ? QVariantMap() : rows.first();
}

// Sets every operator both ways, so ticks the dialog loaded from the stored row are replaced, not
// added to. A name that matches no item is skipped without notice. The default box is always
// written too: leaving out isDefault unticks it, also in the modify dialog.
void fill(QDialog *d, const QString &name, const QStringList &operators, bool isDefault = false)
{
    mdtest::find<QLineEdit>(d, "edtName")->setText(name);
    auto *tree = mdtest::find<CheckTree>(d, "chkTree");
    for (QTreeWidgetItem *item : tree->items())
        CheckTree::setChecked(item, operators.contains(item->text(0)));
    mdtest::find<QCheckBox>(d, "chkDefault")->setChecked(isDefault);
}

// An operator is passed because the logic refuses a warehouse without one. The result is the new
// warehouse's code, or an empty text on refusal. Codes run on from the built-in 100001, so the
// first call in a test gives 100002.
QString addWarehouse(const QString &name)
{
    WarehouseInput in;
    in.name = name;
    in.operators = {{QStringLiteral("100001"), QStringLiteral("admin")}};
    return WarehouseLogic().add(in);
}

} // namespace

// A fresh account set holds one warehouse, 100001 named 主仓库, and the operator admin with code
// 100001. Row counts and codes in the tests build on that, as do the two extra operators that
// init() adds.
class WarehouseTest : public QObject {
    Q_OBJECT

    std::unique_ptr<jxctest::TempAccountSet> m_set;
    // Collects the messages and questions of the running test and gives the scripted answers. It
    // is created before a window or the logic is used, so that nothing they ask goes past it.
    std::unique_ptr<ScriptedPrompter> m_prompter;

private Q_SLOTS:
    void init()
    {
        m_set = std::make_unique<jxctest::TempAccountSet>();
        m_prompter = std::make_unique<ScriptedPrompter>();
        ctx().reset();
        // Operators in tree order (by role): admin, carl, bob.
        mdtest::insertRow(QStringLiteral("jxc_admin"), {{QStringLiteral("a_sn"), QStringLiteral("100002")},
                                                        {QStringLiteral("a_name"), QStringLiteral("bob")},
                                                        {QStringLiteral("r_sn"), QStringLiteral("100002")}});
        // carl has the higher code but admin's role, so the tree order admin, carl, bob differs
        // from the code order admin, bob, carl. Tests can therefore tell which of the two a list
        // follows. The rows go into the set's database, so the set must be created first.
        mdtest::insertRow(QStringLiteral("jxc_admin"), {{QStringLiteral("a_sn"), QStringLiteral("100003")},
                                                        {QStringLiteral("a_name"), QStringLiteral("carl")},
                                                        {QStringLiteral("r_sn"), QStringLiteral("100001")}});
    }
    // Runs after failed tests as well, and releases the two in the reverse order of init().
    void cleanup()
    {
        m_prompter.reset();
        m_set.reset();
    }

    void addSavesTheFormAndTheOperatorLists()
    {
        TF_Ckgl w;
        w.show();
        QCOMPARE(w.grid()->rowCount(), 1);
        mdtest::ScriptedDialogs dialogs;
        // Filled inside the dialog step and compared after the click, when the dialog has already
        // closed. They must be declared before the lambda that captures them by reference.
        Qt::CheckState rootState = Qt::Unchecked;
        QStringList treeOrder;
        dialogs.then([&](QDialog *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("增加仓库"));
            auto *tree = mdtest::find<CheckTree>(d, "chkTree");
            QCOMPARE(tree->group(0)->text(0), QStringLiteral("选择操作员"));
            fill(d, QStringLiteral(" 二号库 "), {QStringLiteral("bob"), QStringLiteral("admin")}, true);
            // Read after fill() has ticked two of the three operators, so the group node has to
            // show the partial state. With all three it would be fully checked, with none
            // unchecked.
            rootState = tree->group(0)->checkState(0);
            for (QTreeWidgetItem *item : tree->items())
                treeOrder << item->text(0);
            mdtest::find<QLineEdit>(d, "edtFzr")->setText(QStringLiteral(" 张三 "));
            mdtest::find<QLineEdit>(d, "edtTele")->setText(QStringLiteral("010-888"));
            mdtest::find<QLineEdit>(d, "edtAddress")->setText(QStringLiteral("东街1号"));
            mdtest::find<QLineEdit>(d, "edtNote")->setText(QStringLiteral("it's, 备用"));
            mdtest::saveShot(d, QStringLiteral("warehouse_add"));
            QTest::keyClick(d, Qt::Key_F5);
        });
        mdtest::click(&w, "btnAdd");
        QCOMPARE(treeOrder, (QStringList{"admin", "carl", "bob"}));
        QCOMPARE(rootState, Qt::PartiallyChecked);

        const QVariantMap row = warehouseRow(QStringLiteral("100002"));
        QCOMPARE(row.value("ck_name").toString(), QStringLiteral("二号库"));
        // The first pinyin letters of 二, 号 and 库. The outer spaces typed around the name leave no
        // trace in it.
        QCOMPARE(row.value("ck_jm").toString(), QStringLiteral("EHK"));
        QCOMPARE(row.value("ck_fzr").toString(), QStringLiteral("张三"));
        QCOMPARE(row.value("ck_tele").toString(), QStringLiteral("010-888"));
        QCOMPARE(row.value("ck_note").toString(), QStringLiteral("it's, 备用"));  // stored as typed
        // The operators were given as bob, admin but are stored in tree order. Each entry ends
        // with a comma, the last one too, and the codes below stand in the same positions as the
        // names, so both lists have to be written together.
        QCOMPARE(row.value("ck_aname").toString(), QStringLiteral("admin,bob,"));
        QCOMPARE(row.value("ck_asn").toString(), QStringLiteral("100001,100002,"));
        // Making this warehouse the default has to take the mark from 100001 in the same save,
        // which the next check but one confirms.
        QCOMPARE(row.value("ck_default").toInt(), 1);
        QCOMPARE(row.value("ck_pos").toInt(), 0);
        // One default warehouse.
        QCOMPARE(warehouseRow(QStringLiteral("100001")).value("ck_default").toInt(), 0);
        QCOMPARE(w.grid()->rowCount(), 2);
        // The list is reloaded after the save and stands on the new warehouse, although the
        // built-in one was there first.
        QCOMPARE(w.grid()->currentText(QStringLiteral("ck_sn")), QStringLiteral("100002"));
        QCOMPARE(w.grid()->footerText(QStringLiteral("ck_name")), QStringLiteral("合计:2"));
    }

    // The modify column selects the dialog to open. Both dialogs give the same text for a missing
    // name but different ones for missing operators, since the add dialog asks for an operator and
    // the modify dialog for a keeper.
    void refusedSavesWriteNothing_data()
    {
        QTest::addColumn<bool>("modify");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("operators");
        QTest::addColumn<QString>("text");
        QTest::newRow("add without a name") << false << "  " << QStringList{"admin"} << kWarehouseNameRequiredText;
        QTest::newRow("add without an operator") << false << "三号库" << QStringList{} << kChooseOperatorText;
        QTest::newRow("modify without a name") << true << "" << QStringList{"admin"} << kWarehouseNameRequiredText;
        QTest::newRow("modify without an operator") << true << "主库" << QStringList{} << kChooseKeeperText;
    }
    void refusedSavesWriteNothing()
    {
        QFETCH(bool, modify);
        QFETCH(QString, name);
        QFETCH(QStringList, operators);
        QFETCH(QString, text);
        TF_Ckgl w;
        w.show();
        // Kept whole, so the final comparison covers every column of the row and not just the ones
        // the form edits.
        const QVariantMap before = warehouseRow(QStringLiteral("100001"));
        mdtest::ScriptedDialogs dialogs;
        bool stayedOpen = false;
        dialogs.then([&](QDialog *d) {
            // The default box is ticked on purpose. Were an add to clear the old default before
            // checking its input, 100001 would lose its mark, and the comparison of the whole row
            // below would show it.
            fill(d, name, operators, true);
            mdtest::click(d, "btnSave");
            // Noted inside the step, while the refused save has just returned. By the time the
            // click on the main window comes back, the dialog is no longer a reliable witness.
            stayedOpen = d->isVisible();
        });
        mdtest::click(&w, modify ? "btnModi" : "btnAdd");
        QVERIFY(stayedOpen);
        QCOMPARE(m_prompter->texts(), QStringList{text});
        QCOMPARE(m_prompter->records().first().title, kTitleSystem);
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_ckxx")), 1);
        QCOMPARE(warehouseRow(QStringLiteral("100001")), before);
    }

    // Stored operators are ticked wherever they stand in the list, by code or
    // by name, so a save keeps them all.
    void modifyTicksEveryStoredOperator_data()
    {
        // The first two columns are the stored lists, names and codes at matching positions with a
        // comma after each entry. The third holds the operators expected to be ticked, in tree
        // order, and the last the names a plain save writes back.
        QTest::addColumn<QString>("aname");
        QTest::addColumn<QString>("asn");
        QTest::addColumn<QStringList>("ticked");
        QTest::addColumn<QString>("savedNames");
        QTest::newRow("names out of tree order") << "bob,admin," << "100002,100001," << QStringList{"admin", "bob"}
                                                 << "admin,bob,";
        // The stored name carlos matches no operator, but the code at the same position, 100003,
        // belongs to carl. He is ticked through the code, and the save writes his present name.
        QTest::newRow("an operator renamed since") << "carlos,admin," << "100003,100001,"
                                                   << QStringList{"admin", "carl"} << "admin,carl,";
        QTest::newRow("all three") << "bob,carl,admin," << "100002,100003,100001,"
                                   << QStringList{"admin", "carl", "bob"} << "admin,carl,bob,";
    }
    void modifyTicksEveryStoredOperator()
    {
        QFETCH(QString, aname);
        QFETCH(QString, asn);
        QFETCH(QStringList, ticked);
        QFETCH(QString, savedNames);
        // Written straight to the table, because a save through the dialog would put the lists in
        // tree order and could not produce these cases. It has to happen before the window loads
        // its rows.
        db::execSql(QStringLiteral("update jxc_ckxx set ck_aname=?,ck_asn=? where ck_sn='100001'"), {aname, asn});
        TF_Ckgl w;
        w.show();
        mdtest::ScriptedDialogs dialogs;
        QStringList seen;
        dialogs.then([&](QDialog *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("修改仓库"));
            auto *tree = mdtest::find<CheckTree>(d, "chkTree");
            QCOMPARE(tree->group(0)->text(0), QStringLiteral("选择负责人"));
            QCOMPARE(mdtest::find<QLineEdit>(d, "edtName")->text(), QStringLiteral("主仓库"));
            // Saved without touching a tick, so the stored names afterwards depend only on what
            // the dialog ticked when it opened.
            seen = tree->checkedTexts();
            mdtest::click(d, "btnSave");
        });
        mdtest::doubleClickRow(w.grid(), 0);
        // Shows that the double click opened the modify dialog and no other. The steps themselves
        // would also run on a wrong dialog.
        QCOMPARE(dialogs.shown, QStringList{QStringLiteral("TF_Ckgl_Modi")});
        QCOMPARE(seen, ticked);
        QCOMPARE(warehouseRow(QStringLiteral("100001")).value("ck_aname").toString(), savedNames);
    }

    // The ledger copy of a warehouse name follows a rename on this
    // warehouse's rows only, with the name exactly as stored.
    void renameIsCopiedToTheWarehousesOwnLedgerRows()
    {
        // The second warehouse takes the same name as the first, which is allowed here, unlike for
        // staff. A ledger update that went by the old name would change both rows; only one that
        // goes by the code leaves this one alone.
        const QString other = addWarehouse(QStringLiteral("主仓库"));
        for (const QString &sn : {QStringLiteral("100001"), other})
            mdtest::insertRow(QStringLiteral("jxc_goodslist"), {{QStringLiteral("gl_flag"), QStringLiteral("qc")},
                                                                {QStringLiteral("ck_sn"), sn},
                                                                {QStringLiteral("ck_name"), QStringLiteral("主仓库")}});
        WarehouseLogic logic;
        auto input = [](const QString &name) {
            WarehouseInput in;
            in.name = name;
            in.operators = {{QStringLiteral("100001"), QStringLiteral("admin")}};
            return in;
        };
        // The outer spaces go but the half-width comma stays, as warehouse names are not converted
        // the way staff names are. The ledger has to get this trimmed form and not the typed one.
        QVERIFY(logic.modify(QStringLiteral("100001"), input(QStringLiteral(" 主仓库,东区 "))));
        auto ledgerName = [](const QString &sn) {
            return db::getSqlValue(QStringLiteral("select ck_name from jxc_goodslist where ck_sn=?"), {sn});
        };
        QCOMPARE(warehouseRow(QStringLiteral("100001")).value("ck_name").toString(), QStringLiteral("主仓库,东区"));
        QCOMPARE(ledgerName(QStringLiteral("100001")), QStringLiteral("主仓库,东区"));
        QCOMPARE(ledgerName(other), QStringLiteral("主仓库"));

        // Saving the same name leaves the ledger alone.
        db::execSql(QStringLiteral("update jxc_goodslist set ck_name='旧名' where ck_sn='100001'"));
        // The ledger was set by hand to a name the warehouse does not have. It would be
        // overwritten if the save copied the name every time, so finding 旧名 still there proves
        // that the copy is made only on a real change.
        QVERIFY(logic.modify(QStringLiteral("100001"), input(QStringLiteral("主仓库,东区"))));
        QCOMPARE(ledgerName(QStringLiteral("100001")), QStringLiteral("旧名"));
    }

    // The input leaves the default mark unset, so the save clears it on the only warehouse that
    // had it. No other row is chosen instead, and the result is a set with no default at all.
    void untickingTheDefaultLeavesNone()
    {
        WarehouseInput in;
        in.name = QStringLiteral("主仓库");
        in.operators = {{QStringLiteral("100001"), QStringLiteral("admin")}};
        QVERIFY(WarehouseLogic().modify(QStringLiteral("100001"), in));
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_ckxx where ck_default<>0")), 0);
    }

    // Anything that names the warehouse by its code blocks the delete.
    void deleteRefusedWhileNamed_data()
    {
        // A row pairs a table with the column that holds the warehouse code. jxc_kcdbd comes twice
        // because a transfer names two warehouses, and either one has to block the delete by
        // itself.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        const QStringList headers{"jxc_jhd", "jxc_thd",  "jxc_lsxsd", "jxc_xsthd", "jxc_scrkd",
                                  "jxc_bmlyd", "jxc_kcpd", "jxc_bsd",   "jxc_byd",   "jxc_scjgd"};
        for (const QString &t : headers)
            QTest::newRow(qPrintable(t)) << t << "ck_sn";
        QTest::newRow("transfer out") << "jxc_kcdbd" << "ck_out";
        QTest::newRow("transfer in") << "jxc_kcdbd" << "ck_in";
        QTest::newRow("stock ledger") << "jxc_goodslist" << "ck_sn";
        QTest::newRow("stock balance") << "jxc_kcsp" << "ck_sn";
        QTest::newRow("bill of materials") << "jxc_plxx" << "ck_sn";
        QTest::newRow("processing materials") << "jxc_scjgdpl" << "ck_sn";
        QTest::newRow("plan materials") << "jxc_planpl" << "ck_sn";
    }
    void deleteRefusedWhileNamed()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        addWarehouse(QStringLiteral("二号库"));  // 100002 is built in
        // This one gets 100003. The one before it takes 100002, which would be refused as built in
        // and would hide the check this test is about.
        const QString sn = addWarehouse(QStringLiteral("三号库"));
        mdtest::insertRow(table, {{column, sn}});
        TF_Ckgl w;
        w.show();
        QVERIFY(selectGridRow(w.grid(), QStringLiteral("ck_sn"), sn));
        mdtest::click(&w, "btnDele");
        // One message only: the use check refuses before the confirmation question is asked. The
        // three rows below are the built-in warehouse and the two added.
        QCOMPARE(m_prompter->texts(), QStringList{kWarehouseUsedText});
        QCOMPARE(w.grid()->rowCount(), 3);
        QVERIFY(!warehouseRow(sn).isEmpty());
    }

    // Every table column that can name a warehouse is either guarded or a
    // scratch or master column that does not record business.
    void guardCoversEveryColumnNamingAWarehouse()
    {
        // The ledger's kept totals (jxc_glhz) and last rows (jxc_gllast)
        // hold a warehouse only while ledger rows do, and those are guarded.
        const QSet<QString> exempt{"jxc_ckxx.ck_sn", "jxc_user.ck_sn", "jxc_plxxtmp.ck_sn", "jxc_scjgdpltmp.ck_sn",
                                   "jxc_glhz.ck_sn", "jxc_gllast.ck_sn"};
        // Entries are keyed as table and column, such as jxc_kcdbd.ck_out, so guarding one side of
        // a transfer does not count as guarding the other.
        QSet<QString> guarded;
        for (const CodeReference &r : WarehouseLogic::references())
            guarded.insert(r.table + QLatin1Char('.') + r.column);
        // Reads the tables from the schema, so a new one with a warehouse column fails until it is
        // guarded in WarehouseLogic::references() or exempted above. Only the three column names
        // listed here are looked for; a column with a different name has to be added to the loop.
        for (const QString &table : schema::allTableNames()) {
            for (const char *column : {"ck_sn", "ck_out", "ck_in"}) {
                const QString name = table + QLatin1Char('.') + QString::fromLatin1(column);
                if (db::columnExists(db::conn(), table, QString::fromLatin1(column)))
                    QVERIFY2(guarded.contains(name) || exempt.contains(name), qPrintable(name));
            }
        }
    }

    void builtInWarehousesStay()
    {
        // Creates 100002, which a fresh set lacks. That it cannot be deleted although it was added
        // like the others shows that the rule goes by the code and not by how the row came about.
        addWarehouse(QStringLiteral("二号库"));
        WarehouseLogic logic;
        for (const QString &sn : {QStringLiteral("100001"), QStringLiteral("100002")}) {
            // Each pass compares the complete list of messages, so the one from the pass before
            // has to go.
            m_prompter->clear();
            QVERIFY(!logic.remove(sn));
            QCOMPARE(m_prompter->texts(), QStringList{kWarehouseBuiltInText});
        }
        // The ledger test comes first.
        mdtest::insertRow(QStringLiteral("jxc_goodslist"), {{QStringLiteral("ck_sn"), QStringLiteral("100001")}});
        m_prompter->clear();
        QVERIFY(!logic.remove(QStringLiteral("100001")));
        // 100001 is both built in and used now, and only the "used" text appears. The order of the
        // two checks decides which message the user sees.
        QCOMPARE(m_prompter->texts(), QStringList{kWarehouseUsedText});
    }

    void deleteAsksFirst()
    {
        // Uses up 100002, so that the warehouse deleted below has a code that may be deleted.
        addWarehouse(QStringLiteral("二号库"));
        const QString sn = addWarehouse(QStringLiteral("三号库"));
        TF_Ckgl w;
        w.show();
        QVERIFY(selectGridRow(w.grid(), QStringLiteral("ck_sn"), sn));
        // Answers the next question only. The second click finds no answer queued, which counts as
        // yes, and the list drops from 3 rows to 2.
        m_prompter->answer(PromptAnswer::No);
        mdtest::click(&w, "btnDele");
        QCOMPARE(m_prompter->lastText(), kDeleteWarehouseQuestion);
        QCOMPARE(m_prompter->records().last().title, kTitleQuestion);
        QCOMPARE(w.grid()->rowCount(), 3);
        // Selected again so that the second click surely works on the same warehouse, whatever row
        // the declined delete left current.
        QVERIFY(selectGridRow(w.grid(), QStringLiteral("ck_sn"), sn));
        mdtest::click(&w, "btnDele");
        QCOMPARE(w.grid()->rowCount(), 2);
        QVERIFY(warehouseRow(sn).isEmpty());
    }

    void keySearchMatchesStoredTexts_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("a name with a hyphen") << "A-1" << QStringList{"A-1仓"};
        QTest::newRow("case does not matter") << "a-1" << QStringList{"A-1仓"};
        QTest::newRow("search code") << "bjk" << QStringList{"北京库"};
        QTest::newRow("person in charge") << "王五" << QStringList{"北京库"};
        QTest::newRow("telephone") << "010-12" << QStringList{"北京库"};
        QTest::newRow("address") << "(西)" << QStringList{"库_2"};
        // In an SQL "like" pattern an underscore stands for any one character and would list all
        // the warehouses. Only 库_2 may come back, so the key has to be taken literally.
        QTest::newRow("an underscore is itself") << "_" << QStringList{"库_2"};
        // A key of blanks counts as no key. The names are compared in order, the built-in
        // warehouse first and then the others as they were added.
        QTest::newRow("no key lists all") << "  " << QStringList{"主仓库", "A-1仓", "北京库", "库_2"};
    }
    void keySearchMatchesStoredTexts()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, names);
        WarehouseLogic logic;
        // The returned code is checked for being empty, the sign of a refused add. A failing check
        // leaves only this helper, and the test goes on to the search.
        auto add = [&](const QString &name, const QString &fzr, const QString &tele, const QString &address) {
            WarehouseInput in;
            in.name = name;
            in.fzr = fzr;
            in.tele = tele;
            in.address = address;
            in.operators = {{QStringLiteral("100001"), QStringLiteral("admin")}};
            QVERIFY(!logic.add(in).isEmpty());
        };
        add(QStringLiteral("A-1仓"), QString(), QString(), QString());
        add(QStringLiteral("北京库"), QStringLiteral("王五"), QStringLiteral("010-1234"), QString());
        add(QStringLiteral("库_2"), QString(), QString(), QStringLiteral("(西)街"));

        TF_Ckgl w;
        w.show();
        w.keyEdit()->setText(key);
        QTest::keyClick(w.keyEdit(), Qt::Key_Return);
        QCOMPARE(mdtest::columnTexts(w.grid(), QStringLiteral("ck_name")), names);
    }

    void searchDialogCombinesCriteria()
    {
        WarehouseLogic logic;
        // 东 matches the first two and 010 the first and third, so only 东库 meets both. Here the
        // criteria are joined by "and", where the staff search takes a match on either one.
        for (const auto &[name, tele] : QList<QPair<QString, QString>>{{"东库", "010-1"}, {"东区二库", "021-2"}, {"西库", "010-3"}}) {
            WarehouseInput in;
            in.name = name;
            in.tele = tele;
            in.operators = {{QStringLiteral("100001"), QStringLiteral("admin")}};
            logic.add(in);
        }
        TF_Ckgl w;
        w.show();
        // Typed but not searched for. It is there so that the test can see the dialog's search
        // clear the key field, as the two searches do not combine.
        w.keyEdit()->setText(QStringLiteral("x"));
        mdtest::ScriptedDialogs dialogs;
        dialogs.then([](QDialog *d) {
            mdtest::find<QLineEdit>(d, "edtName")->setText(QStringLiteral("东"));
            mdtest::find<QLineEdit>(d, "edtTele")->setText(QStringLiteral("010"));
            QTest::keyClick(d, Qt::Key_F5);
        });
        mdtest::click(&w, "btnSearch");
        QCOMPARE(mdtest::columnTexts(w.grid(), QStringLiteral("ck_name")), QStringList{QStringLiteral("东库")});
        QVERIFY(w.keyEdit()->text().isEmpty());

        // The dialog keeps its criteria; with the name alone, newest first.
        dialogs.then([](QDialog *d) {
            QCOMPARE(mdtest::find<QLineEdit>(d, "edtName")->text(), QStringLiteral("东"));
            // Removing the telephone leaves 东 alone, which also matches 东区二库. That one was added
            // later and is expected first, the reverse of the order the key search gives.
            mdtest::find<QLineEdit>(d, "edtTele")->clear();
            mdtest::click(d, "btnQuery");
        });
        mdtest::click(&w, "btnSearch");
        QCOMPARE(mdtest::columnTexts(w.grid(), QStringLiteral("ck_name")), (QStringList{"东区二库", "东库"}));
    }

    void printPreviewsTheListedRows()
    {
        // The report template is read from the account set's folder, which starts without it, so
        // it is copied there before the print.
        QDir().mkpath(m_set->folder() + QStringLiteral("/report"));
        QVERIFY(QFile::copy(QStringLiteral(JXC_SOURCE_DIR "/report/ckxxb.fr3"),
                            m_set->folder() + QStringLiteral("/report/ckxxb.fr3")));
        addWarehouse(QStringLiteral("A-1仓"));
        mdtest::CapturedReports reports;
        TF_Ckgl w;
        w.show();
        w.keyEdit()->setText(QStringLiteral("A-1"));
        mdtest::click(&w, "btnQuery");
        mdtest::click(&w, "btnPrint");
        QCOMPARE(reports.reports.size(), 1);
        const report::ReportDataset *data = reports.reports.first().dataset(QStringLiteral("ckxxb"));
        QVERIFY(data);
        QCOMPARE(data->rowCount(), 1);
        QCOMPARE(data->value(0, QStringLiteral("ck_name")).toString(), QStringLiteral("A-1仓"));
        // Goes a step beyond the dataset: the report is laid out, and the name must appear among
        // the texts of its first page, so a template that fails to show the column is caught too.
        QVERIFY(!reports.reports.first().prepare().pageTexts(0).filter(QStringLiteral("A-1仓")).isEmpty());

        // Nothing listed: nothing printed.
        w.keyEdit()->setText(QStringLiteral("无此库"));
        // This key matches no warehouse, so the list is empty when print is clicked. The number of
        // captured reports must still be 1, the one from before.
        mdtest::click(&w, "btnQuery");
        mdtest::click(&w, "btnPrint");
        QCOMPARE(reports.reports.size(), 1);
    }

    void editorsKeepWithinTheirColumns()
    {
        TF_Ckgl w;
        TF_Ckgl_Add *d = w.addDialog();
        // The lengths the input fields accept, matched to what the columns hold. They apply only
        // to typing, which is why the logic is tried separately below with longer texts.
        const QList<QPair<const char *, int>> limits{
            {"edtName", 32}, {"edtFzr", 16}, {"edtTele", 32}, {"edtAddress", 32}, {"edtNote", 64}};
        for (const auto &[name, limit] : limits)
            QCOMPARE(mdtest::find<QLineEdit>(d, name)->maxLength(), limit);
        // The logic cuts what it is handed all the same.
        WarehouseInput in;
        in.name = QString(40, QLatin1Char('N'));
        in.fzr = QString(40, QLatin1Char('F'));
        in.operators = {{QStringLiteral("100001"), QStringLiteral("admin")}};
        // Both texts are 40 characters long and are cut to 32 and 16. The search code has one
        // letter for each N and ends at 32 as well. A refused add would give an empty row with
        // lengths of 0, so these checks also cover the save.
        const QVariantMap row = warehouseRow(WarehouseLogic().add(in));
        QCOMPARE(row.value("ck_name").toString().size(), 32);
        QCOMPARE(row.value("ck_fzr").toString().size(), 16);
        QCOMPARE(row.value("ck_jm").toString().size(), 32);
    }

    void windowShowsTheDesignedControls()
    {
        addWarehouse(QStringLiteral("成品库"));
        TF_Ckgl w;
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("仓库管理"));
        QStringList captions;
        for (GridColumn *c : w.grid()->visibleColumns())
            captions << c->caption();
        // Covers the visible columns with their order. The parentheses around the list keep its
        // commas from being read as separate macro arguments.
        QCOMPARE(captions, (QStringList{"仓库名称", "负责人", "操作员", "联系电话", "仓库地址", "默认仓库",
                                        "默认POS仓库", "仓库编号", "备注"}));
        QMenu menu;
        w.grid()->populateContextMenu(&menu, 0);
        QStringList items;
        for (QAction *a : menu.actions())
            items << a->text();
        QCOMPARE(items, (QStringList{"增加(&T)", "修改(&V)", "删除(&W)", "查找(&X)", "全部(&Y)", "打印(&Z)"}));
        // The key field drops the characters that do not belong in a key.
        w.keyEdit()->setText(QStringLiteral("a'b%c,d"));
        // The quote, the percent sign and the comma are dropped as the text is set, also when code
        // sets it, so "a'b%c,d" becomes "abcd". The hyphen, underscore and parentheses used in the
        // key search test are let through.
        QCOMPARE(w.keyEdit()->text(), QStringLiteral("abcd"));
        // Empties the field so that the picture shows the window without the test key.
        w.keyEdit()->clear();
        mdtest::saveShot(&w, QStringLiteral("warehouse_list"));
    }
};

// The class is declared in this .cpp file with Q_OBJECT, so its moc output has to be included at
// the end of the same file. Qt Test finds the private slots through the meta-object defined there.
JXC_TEST_CLASS(WarehouseTest)
#include "tst_warehouse.moc"
