// Customer types, supplier types and regions: renames, the edit panel, the
// default flag, the delete guards, the region filter and the hand-backs.
#include "fixture.h"
#include "../mdtestutil.h"
#include "testregistry.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "masterdata/partners/partnertypes.h"
#include "ui/codecombo.h"

#include <QCheckBox>
#include <QPushButton>
#include <QLineEdit>
#include <QTest>

using namespace jxc;
using namespace jxc::masterdata;

namespace {

// Writes the customer row straight into the table, so the type code and the copied type name are
// chosen separately. A test can thus store a name that does not belong to the code, which the
// rename tests rely on.
void addCustomer(const QString &sn, const QString &ktSn, const QString &ktName, const QString &zone = QString())
{
    mdtest::insertRow(QStringLiteral("jxc_khxx"), {{QStringLiteral("kh_sn"), sn},
                                                   {QStringLiteral("kh_name"), QStringLiteral("客户") + sn},
                                                   {QStringLiteral("kt_sn"), ktSn},
                                                   {QStringLiteral("kt_name"), ktName},
                                                   {QStringLiteral("z_name"), zone}});
}

// Reads the copy of the type name held in the customer's own row, not the type table, so it shows
// whether a rename reached that customer.
QString customerTypeName(const QString &khSn)
{
    return db::getSqlValue(QStringLiteral("select kt_name from jxc_khxx where kh_sn=?"), {khSn});
}

// Lists the entries in their order, empty ones included, so a comparison checks order and count as
// well as the texts.
QStringList comboTexts(const QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

} // namespace

// Drives the type and region windows, and the logic classes behind them, against a temporary
// account set, then checks the grid, the tables and the recorded prompts. Qt Test runs init() and
// cleanup() around each test function and each of its data rows, so no row sees what another one
// wrote. The class carries Q_OBJECT inside a .cpp file, so the .moc include at the end has to
// stay.
class PartnerTypesTest : public QObject {
    Q_OBJECT

    std::unique_ptr<jxctest::TempAccountSet> m_set;
    // Declared after the account set, so it is also destroyed first if cleanup() did not get to
    // release it.
    std::unique_ptr<ScriptedPrompter> m_prompter;

private Q_SLOTS:
    // The tests write gListCaller into the shared context, so it is reset here; otherwise a caller
    // tag set by one test would still be there in the next.
    void init()
    {
        m_set = std::make_unique<jxctest::TempAccountSet>();
        m_prompter = std::make_unique<ScriptedPrompter>();
        ctx().reset();
    }
    void cleanup()
    {
        // The tests register combo boxes that live on their own stack, so a registration left
        // behind would point to a destroyed widget. Doing this here covers a test that returns
        // early on a failed check. Both lists are combined with all four tags because
        // regionsHandNothingBack() registers a supplier tag under the customer list too.
        for (PickList l : {PickList::CustomerType, PickList::SupplierType})
            for (const QString &t : {kTagKhglAdd, kTagKhglModi, kTagGhsglAdd, kTagGhsglModi})
                HandBack::unregisterCaller(l, t);
        m_prompter.reset();
        m_set.reset();
    }

    // --- customer types -------------------------------------------------------------

    // A rename reaches the customers of that type, by code; customers of
    // another type holding the same name keep it.
    void customerTypeRenameFollowsTheCode()
    {
        // Both customers carry the same type name, but only this one has the code being renamed.
        // An update that matched by name would change both and fail the last check.
        addCustomer(QStringLiteral("100002"), QStringLiteral("1001"), QStringLiteral("一级"));
        addCustomer(QStringLiteral("100003"), QStringLiteral("1002"), QStringLiteral("一级"));  // stale copy
        TF_Khgl_Type w;
        w.show();
        QVERIFY(selectGridRow(w.grid(), QStringLiteral("kt_sn"), QStringLiteral("1001")));
        // The script has to be queued before btnModi is clicked, because the dialog it works on
        // opens during that click.
        mdtest::ScriptedDialogs dialogs;
        dialogs.then([](QDialog *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("客户类型修改"));
            QCOMPARE(mdtest::find<QLineEdit>(d, "edtName")->text(), QStringLiteral("一级"));
            // The outer spaces and the plain hyphen are there on purpose: " 批发-A " must be stored
            // as "批发－A", trimmed and with a full-width hyphen.
            mdtest::find<QLineEdit>(d, "edtName")->setText(QStringLiteral(" 批发-A "));
            QTest::keyClick(d, Qt::Key_F5);
        });
        mdtest::click(&w, "btnModi");
        // The renamed row must still be the current one in the grid and show the stored spelling,
        // not the typed one.
        QCOMPARE(w.grid()->currentText(QStringLiteral("kt_name")), QStringLiteral("批发－A"));
        QCOMPARE(customerTypeName(QStringLiteral("100002")), QStringLiteral("批发－A"));
        QCOMPARE(customerTypeName(QStringLiteral("100003")), QStringLiteral("一级"));
    }

    // The customer's copy differs from the name its type holds, so an update of the customers
    // would show. Renaming 1001 to the name it already has reports success and leaves "旧名" alone.
    void customerTypeSameNameLeavesCustomers()
    {
        addCustomer(QStringLiteral("100002"), QStringLiteral("1001"), QStringLiteral("旧名"));
        CustomerTypeLogic logic;
        QVERIFY(logic.rename(QStringLiteral("1001"), QStringLiteral("一级")));
        QCOMPARE(customerTypeName(QStringLiteral("100002")), QStringLiteral("旧名"));
        // A name of spaces only counts as empty and is refused. Comparing the whole prompt list
        // also proves that the rename before it raised no message.
        QVERIFY(!logic.rename(QStringLiteral("1001"), QStringLiteral(" ")));
        QCOMPARE(m_prompter->texts(), QStringList{kCustomerTypeNameRequiredText});
        QCOMPARE(logic.nameOf(QStringLiteral("1001")), QStringLiteral("一级"));
        QCOMPARE(CustomerTypeLogic::nameLimit(), 16);
    }

    // "确定" refills the customer dialog's type combo; the modify dialog of a
    // retail customer keeps its combo as it was.
    void customerTypeHandBack()
    {
        CodeComboBox addCombo;
        CodeComboBox modiCombo;
        modiCombo.addCodedItem(QStringLiteral("零售客户"), QStringLiteral("1000"));
        modiCombo.setCurrentIndex(0);
        // Captured by reference below, so changing it later changes the answer of the registered
        // condition without registering again.
        QString customerType = QStringLiteral("1000");
        HandBack::registerCaller(PickList::CustomerType, kTagKhglAdd, &addCombo);
        // The last argument is a condition evaluated at hand-back time: while it returns false the
        // combo is left as it is, and once it returns true the same registration is filled.
        HandBack::registerCaller(PickList::CustomerType, kTagKhglModi, &modiCombo, {},
                                 [&customerType] { return customerType != QLatin1String("1000"); });
        TF_Khgl_Type w;

        // The tag in the context picks which registered combo receives the choice; both combos are
        // registered for the same list at this point.
        ctx().gListCaller = kTagKhglAdd;
        w.show();
        QVERIFY(selectGridRow(w.grid(), QStringLiteral("kt_sn"), QStringLiteral("1003")));
        mdtest::click(&w, "btnOK");
        // The combo started empty, so the six entries all come from the hand-back, and the row
        // picked in the grid becomes the current entry.
        QCOMPARE(addCombo.count(), 6);
        QCOMPARE(addCombo.currentCode(), QStringLiteral("1003"));

        ctx().gListCaller = kTagKhglModi;
        w.show();
        QVERIFY(selectGridRow(w.grid(), QStringLiteral("kt_sn"), QStringLiteral("1002")));
        mdtest::click(&w, "btnOK");
        // The type is still "1000", so the condition blocks the refill: the combo keeps its single
        // entry although row 1002 was confirmed.
        QCOMPARE(comboTexts(&modiCombo), QStringList{QStringLiteral("零售客户")});

        // The condition now holds. The caller tag is still kTagKhglModi, and this time a double
        // click confirms the row in place of the button.
        customerType = QStringLiteral("1004");
        w.show();
        QVERIFY(selectGridRow(w.grid(), QStringLiteral("kt_sn"), QStringLiteral("1002")));
        mdtest::doubleClickRow(w.grid(), w.grid()->currentRow());
        // The combo held one entry and ends with six, as many as the empty one received, so the
        // refill replaces the old entries and does not append to them.
        QCOMPARE(modiCombo.count(), 6);
        QCOMPARE(modiCombo.currentText(), QStringLiteral("二级"));
    }

    // --- supplier types and regions -------------------------------------------------

    void panelAddsAndModifies_data()
    {
        QTest::addColumn<bool>("region");
        QTest::newRow("supplier types") << false;
        QTest::newRow("regions") << true;
    }
    // Both windows derive from ClassifierWindow, and the table, columns and messages are read from
    // the window's definition, so one body tests both. Only the search code column of regions
    // needs a branch.
    void panelAddsAndModifies()
    {
        QFETCH(bool, region);
        std::unique_ptr<ClassifierWindow> w;
        if (region)
            w = std::make_unique<TF_Zone>();
        else
            w = std::make_unique<TF_Ghsgl_Type>();
        const ClassifierDef &def = w->logic().def();
        w->show();
        QCOMPARE(w->windowTitle(), QStringLiteral("基本资料设置"));
        QVERIFY(!w->isPanelShown());

        mdtest::click(w.get(), "btnAdd");
        QVERIFY(w->isPanelShown());
        // Add and Modify are locked while the panel is open, so a second edit cannot start over
        // the first; closing the panel unlocks them, as the end of the test checks.
        QVERIFY(!mdtest::find<QPushButton>(w.get(), "btnAdd")->isEnabled());
        QVERIFY(!mdtest::find<QPushButton>(w.get(), "btnModi")->isEnabled());
        // Here the outer spaces are dropped but the plain hyphen stays, unlike the customer types,
        // which store a full-width one.
        w->nameEdit()->setText(QStringLiteral(" 华东-区 "));
        w->defaultBox()->setChecked(true);
        mdtest::click(w.get(), "btnPanelOK");
        QVERIFY(!w->isPanelShown());
        // The table starts with three rows, so the new one is the fourth and takes the next code,
        // 100004. It must also be the current row after the save.
        QCOMPARE(w->grid()->rowCount(), 4);
        QCOMPARE(w->grid()->currentText(def.codeColumn), QStringLiteral("100004"));
        QCOMPARE(w->grid()->currentText(def.nameColumn), QStringLiteral("华东-区"));
        // The search code is built from the name: "华东-区" gives "HD-Q", with the hyphen carried
        // over.
        if (region)
            QCOMPARE(w->grid()->currentText(QStringLiteral("z_jm")), QStringLiteral("HD-Q"));

        // Ticking the default on another row leaves one default in the table.
        QVERIFY(selectGridRow(w->grid(), def.codeColumn, QStringLiteral("100001")));
        // A double click opens the panel for the current row in "Modi" mode with the name filled
        // in.
        mdtest::doubleClickRow(w->grid(), w->grid()->currentRow());
        QCOMPARE(w->panelMode(), QStringLiteral("Modi"));
        QCOMPARE(w->nameEdit()->text(), w->grid()->currentText(def.nameColumn));
        w->nameEdit()->setText(QStringLiteral("甲等"));
        w->defaultBox()->setChecked(true);
        mdtest::click(w.get(), "btnPanelOK");
        // The row added above, 100004, was saved as the default. After 100001 is ticked exactly
        // one row may hold the flag, and the next query shows it is 100001, so the save cleared
        // the earlier one.
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from %1 where %2<>0").arg(def.table, def.defaultColumn)), 1);
        QCOMPARE(db::getSqlValue(QStringLiteral("select %1 from %2 where %3<>0").arg(def.codeColumn, def.table, def.defaultColumn)),
                 QStringLiteral("100001"));
        // Still four rows: the modification updated its row and did not insert another.
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from %1").arg(def.table)), 4);

        mdtest::click(w.get(), "btnAdd");
        w->nameEdit()->clear();
        mdtest::click(w.get(), "btnPanelOK");
        // An empty name is refused with one prompt and the panel stays open for correction. The
        // exact list also shows that the two earlier saves asked nothing.
        QCOMPARE(m_prompter->texts(), QStringList{def.nameRequiredText});
        QVERIFY(w->isPanelShown());
        mdtest::click(w.get(), "btnPanelExit");
        QVERIFY(!w->isPanelShown());
        QVERIFY(mdtest::find<QPushButton>(w.get(), "btnAdd")->isEnabled());
    }

    // The text is read back from the edit without saving, so the edit itself filters it. The
    // supplier type edit drops the quote, comma and percent sign, turning "A'级,%" into "A级", while
    // the region edit keeps the quote. The length limits differ too, 32 against 16.
    void supplierTypeNameDropsKeyCharacters()
    {
        TF_Ghsgl_Type w;
        w.show();
        mdtest::click(&w, "btnAdd");
        w.nameEdit()->setText(QStringLiteral("A'级,%"));
        QCOMPARE(w.nameEdit()->text(), QStringLiteral("A级"));
        QCOMPARE(w.nameEdit()->maxLength(), 32);
        TF_Zone z;
        z.show();
        mdtest::click(&z, "btnAdd");
        z.nameEdit()->setText(QStringLiteral("A'区"));
        QCOMPARE(z.nameEdit()->text(), QStringLiteral("A'区"));
        QCOMPARE(z.nameEdit()->maxLength(), 16);
    }

    // The region guard has to look at two tables, suppliers and customers; the last row has the
    // name in the customer table only, so a check of suppliers alone would fail it.
    void deleteRefusedWhilePartnersUseTheName_data()
    {
        QTest::addColumn<bool>("region");
        QTest::addColumn<QString>("partnerTable");
        QTest::addColumn<QString>("column");
        QTest::newRow("supplier type used by a supplier") << false << "jxc_ghsxx" << "gt_name";
        QTest::newRow("region used by a supplier") << true << "jxc_ghsxx" << "z_name";
        QTest::newRow("region used by a customer only") << true << "jxc_khxx" << "z_name";
    }
    void deleteRefusedWhilePartnersUseTheName()
    {
        QFETCH(bool, region);
        QFETCH(QString, partnerTable);
        QFETCH(QString, column);
        std::unique_ptr<ClassifierWindow> w;
        if (region)
            w = std::make_unique<TF_Zone>();
        else
            w = std::make_unique<TF_Ghsgl_Type>();
        w->show();
        // Rows count from zero, so this is the second of the three. Partners refer to a type or
        // region by its name, hence the name and not the code goes into the partner row.
        const QString name = w->grid()->text(1, w->logic().def().nameColumn);
        mdtest::insertRow(partnerTable, {{column, name}});
        w->grid()->setCurrentRow(1);
        mdtest::click(w.get(), "btnDele");
        QCOMPARE(m_prompter->texts(), QStringList{w->logic().def().usedText});
        QCOMPARE(w->grid()->rowCount(), 3);

        // Another row goes after the question, titled "系统提示".
        m_prompter->clear();
        // This row's name is not used by the inserted partner, so the delete gets as far as its
        // question. The prompter was cleared first because the checks below compare the whole list
        // and look at the first record.
        w->grid()->setCurrentRow(2);
        mdtest::click(w.get(), "btnDele");
        QCOMPARE(m_prompter->texts(), QStringList{w->logic().def().deleteQuestion});
        QCOMPARE(m_prompter->records().first().kind, QStringLiteral("question"));
        QCOMPARE(m_prompter->records().first().title, kTitleSystem);
        QCOMPARE(w->grid()->rowCount(), 2);
    }

    // Partners hold a copy of their type's and region's name: a rename
    // reaches every copy, so the partners stay of that type or region (its
    // search finds them, its delete is refused while they use it).
    void renameReachesThePartnersCopies_data()
    {
        QTest::addColumn<bool>("region");
        QTest::addColumn<QString>("partnerTable");
        QTest::addColumn<QString>("column");
        QTest::newRow("supplier type") << false << "jxc_ghsxx" << "gt_name";
        QTest::newRow("region of a supplier") << true << "jxc_ghsxx" << "z_name";
        QTest::newRow("region of a customer") << true << "jxc_khxx" << "z_name";
    }
    // Works on the logic without a window. The row at index 1 is renamed and the one at index 2 is
    // the control: one partner holds each name, and only the first may change.
    void renameReachesThePartnersCopies()
    {
        QFETCH(bool, region);
        QFETCH(QString, partnerTable);
        QFETCH(QString, column);
        const ClassifierLogic logic(region ? regionList() : supplierTypeList());
        const QList<QVariantMap> rows = db::selectRows(logic.listQuery(QString()).sql);
        const qint64 id = rows.at(1).value(QStringLiteral("id")).toLongLong();
        const QString old = rows.at(1).value(logic.def().nameColumn).toString();
        const QString other = rows.at(2).value(logic.def().nameColumn).toString();
        mdtest::insertRow(partnerTable, {{column, old}});
        mdtest::insertRow(partnerTable, {{column, other}});

        // Saving with an existing id updates that row and returns the same id;
        // regionFilterMatchesStoredTexts() passes 0 to add a row.
        QCOMPARE(logic.save(id, QStringLiteral("华东片区"), false), id);
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from %1 where %2='华东片区'").arg(partnerTable, column)),
                 1);
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from %1 where %2=?").arg(partnerTable, column), {old}), 0);
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from %1 where %2=?").arg(partnerTable, column), {other}),
                 1);
        m_prompter->clear();
        // The delete guard compares names, so it refuses only if the partner's copy followed the
        // rename. With a stale copy the region or type would look unused.
        QVERIFY(!logic.remove(id));
        QCOMPARE(m_prompter->texts(), QStringList{logic.def().usedText});
    }

    // The expected names are in grid order: the three existing regions first, then the two the
    // test adds. Each key reaches its row by another way: part of the name, the search code in
    // lower case, or the code.
    void regionFilterMatchesStoredTexts_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("name with a hyphen") << "A-1" << QStringList{"A-1区"};
        QTest::newRow("search code, lower case") << "shd" << QStringList{"省会地区"};
        QTest::newRow("code") << "100002" << QStringList{"地市区域"};
        QTest::newRow("a comma stored as ，") << "东," << QStringList{"东，西"};
        QTest::newRow("nothing typed") << "" << QStringList{"省会地区", "地市区域", "其他区域", "A-1区", "东，西"};
    }
    void regionFilterMatchesStoredTexts()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, names);
        ClassifierLogic logic(regionList());
        QVERIFY(logic.save(0, QStringLiteral("A-1区"), false) > 0);
        // The plain comma is stored as a full-width one, "东，西". The key "东," must therefore be
        // converted the same way before it is compared, or it finds nothing.
        QVERIFY(logic.save(0, QStringLiteral("东,西"), false) > 0);
        TF_Zone w;
        w.show();
        // Setting the text is enough to refresh the grid; no button is clicked.
        w.keyEdit()->setText(key);
        QCOMPARE(mdtest::columnTexts(w.grid(), QStringLiteral("z_name")), names);
        // Shown again, the window starts unfiltered.
        w.hide();
        w.show();
        QVERIFY(w.keyEdit()->text().isEmpty());
        QCOMPARE(w.grid()->rowCount(), 5);
    }

    // The window's "退出" button hands the supplier type back; Esc does not.
    void supplierTypeHandsBackOnItsExitButton()
    {
        QComboBox comType;
        HandBack::registerCaller(PickList::SupplierType, kTagGhsglModi, &comType);
        ctx().gListCaller = kTagGhsglModi;
        TF_Ghsgl_Type w;
        w.show();
        // Puts the cursor on a row other than the first, so that an unwanted hand-back on Esc
        // would have a choice to deliver.
        w.grid()->setCurrentRow(1);
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(!w.isVisible());
        QCOMPARE(comType.count(), 0);

        w.show();
        w.grid()->setCurrentRow(1);
        mdtest::click(&w, "btnExit");
        QVERIFY(!w.isVisible());
        // The refilled list starts with an empty entry, followed by the three types in grid order;
        // the row that was current, index 1, is selected by its name.
        QCOMPARE(comboTexts(&comType), (QStringList{QString(), "A级供货商", "B级供货商", "C级供货商"}));
        QCOMPARE(comType.currentText(), QStringLiteral("B级供货商"));
    }

    // The same combo is registered under both lists for the active tag, so a hand-back through
    // either of them would add entries to it.
    void regionsHandNothingBack()
    {
        QComboBox combo;
        for (PickList l : {PickList::CustomerType, PickList::SupplierType})
            HandBack::registerCaller(l, kTagGhsglAdd, &combo);
        ctx().gListCaller = kTagGhsglAdd;
        TF_Zone w;
        w.show();
        mdtest::click(&w, "btnExit");
        QCOMPARE(combo.count(), 0);
    }
};

JXC_TEST_CLASS(PartnerTypesTest)
#include "tst_partnertypes.moc"
