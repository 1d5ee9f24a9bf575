// Suppliers: the list window with its dialogs, searches, forbid toggle,
// search-code edit and print, and the delete guards.
#include "fixture.h"
#include "../mdtestutil.h"
#include "testregistry.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/db/db.h"
#include "core/sets/schema.h"
#include "masterdata/partners/ghsgl.h"
#include "report/reportengine.h"
#include "ui/codecombo.h"
#include "ui/currencyedit.h"
#include "ui/keywordedit.h"

#include <QCheckBox>
#include <QDate>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTest>

using namespace jxc;
using namespace jxc::masterdata;

namespace {

// An unknown code yields an empty map, which the delete tests use as their proof that the supplier
// is gone.
QVariantMap supplierRow(const QString &sn) { return SupplierLogic().partner(sn); }

// Goes through SupplierLogic rather than plain SQL, so the row gets what the logic derives: its
// code, search code and converted address. A non-zero opening also writes an opening bill and a
// ledger row, so tests that count those tables depend on the amount passed here. Codes run on from
// the built-in 100001, making the first supplier added 100002.
QString addSupplier(const QString &name, double opening = 0, const QString &address = QString())
{
    PartnerInput in;
    in.name = name;
    in.amount = opening;
    in.address = address;
    return SupplierLogic().add(in);
}

// The picture is for looking at; nothing compares it, and the result of save() is ignored, so an
// unwritable folder does not fail a test.
void shot(QWidget *w, const QString &name)
{
    QDir().mkpath(QStringLiteral("/tmp/shots"));
    w->grab().save(QStringLiteral("/tmp/shots/partners_%1.png").arg(name));
}

// The text must match exactly, mnemonic included, as in "禁用(&V)". Returns null when no entry
// matches, and the pointer is valid only as long as the menu that owns the action.
QAction *menuAction(QMenu *menu, const QString &text)
{
    for (QAction *a : menu->actions())
        if (a->text() == text)
            return a;
    return nullptr;
}

} // namespace

// Each test seeds suppliers through SupplierLogic or plain SQL, drives a TF_Ghsgl window by its
// buttons, keys or context menu, then checks both the grid and the tables. Dialogs run inside the
// click that opens them, so their step must be queued with ScriptedDialogs::then beforehand, and
// answers to questions must be given to m_prompter beforehand too. A failing QCOMPARE inside a
// step leaves only that lambda: the failure is recorded, the dialog is rejected, and the test
// method goes on.
class SupplierTest : public QObject {
    Q_OBJECT

    std::unique_ptr<jxctest::TempAccountSet> m_set;
    // Stands in for the operator when a question or message comes up, and records the texts and
    // titles that the tests compare.
    std::unique_ptr<ScriptedPrompter> m_prompter;

private Q_SLOTS:
    // Qt Test runs this before each test function and again for each data row, so every case
    // starts with a new account set holding just the built-in supplier 100001.
    void init()
    {
        m_set = std::make_unique<jxctest::TempAccountSet>();
        m_prompter = std::make_unique<ScriptedPrompter>();
        // The context is global and outlives a test. The reset has to come before the two settings
        // below, or it would wipe them.
        ctx().reset();
        ctx().gAdminName = QStringLiteral("admin");
        ctx().setXsws(2);
    }
    // Releases in the reverse order of init(), so the prompter goes while the account set still
    // exists.
    void cleanup()
    {
        m_prompter.reset();
        m_set.reset();
    }

    // Deliberately awkward input goes in through the dialog, and the stored row shows what was
    // trimmed, converted or cut. The supplier added first takes 100002, so the dialog's one must
    // become 100003.
    void addThroughTheDialog()
    {
        addSupplier(QStringLiteral("华北五金"), 0, QStringLiteral("北京"));
        TF_Ghsgl w;
        w.show();
        QCOMPARE(w.grid()->rowCount(), 2);
        mdtest::ScriptedDialogs dialogs;
        QStringList types;
        bool openingOpen = false;
        // The captures by reference are sound because the step runs during the btnAdd click below,
        // while these locals are alive. The two captured values are checked after the dialog has
        // closed.
        dialogs.then([&](QDialog *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("添加供货商"));
            auto *type = mdtest::find<CodeComboBox>(d, "comType");
            for (int i = 0; i < type->count(); ++i)
                types << type->itemText(i);
            openingOpen = !mdtest::find<CurrencyEdit>(d, "edtLwje")->isReadOnly();
            // The outer blanks must go, while the inner hyphen and full stop must survive into the
            // name and its search code: 东方-1号.厂 gives DF-1H.C, a letter for each Chinese character
            // and the rest as typed.
            mdtest::find<QLineEdit>(d, "edtName")->setText(QStringLiteral(" 东方-1号.厂 "));
            type->selectText(QStringLiteral("B级供货商"));
            mdtest::find<QLineEdit>(d, "edtZone")->setText(QStringLiteral(" 华东区 "));
            mdtest::find<QLineEdit>(d, "edtLxr")->setText(QStringLiteral("李四"));
            mdtest::find<QLineEdit>(d, "edtTele")->setText(QStringLiteral("021-5566"));
            // Unlike the name, an address has its hyphen and full stop stored full-width, so this
            // becomes 东街1－2号．; the key search test relies on the same conversion.
            mdtest::find<QLineEdit>(d, "edtAddress")->setText(QStringLiteral("东街1-2号."));
            // Longer than the note may be: of these 100 characters 64 are stored.
            mdtest::find<QPlainTextEdit>(d, "memNote")->setPlainText(QString(100, QLatin1Char('n')));
            mdtest::find<QCheckBox>(d, "chkDefault")->setChecked(true);
            mdtest::find<CurrencyEdit>(d, "edtLwje")->setValue(88);
            // F5 saves just as the OK button does. The key reaches the dialog's shortcut because
            // the runner has made the dialog the active window.
            QTest::keyClick(d, Qt::Key_F5);
        });
        mdtest::click(&w, "btnAdd");
        // The empty first entry lets a supplier be saved without a type.
        QCOMPARE(types, (QStringList{"", "A级供货商", "B级供货商", "C级供货商"}));
        QVERIFY(openingOpen);

        const QVariantMap row = supplierRow(QStringLiteral("100003"));
        QCOMPARE(row.value("ghs_name").toString(), QStringLiteral("东方-1号.厂"));  // a name keeps - and .
        QCOMPARE(row.value("ghs_jm").toString(), QStringLiteral("DF-1H.C"));
        QCOMPARE(row.value("ghs_address").toString(), QStringLiteral("东街1－2号．"));
        QCOMPARE(row.value("ghs_note").toString(), QString(64, QLatin1Char('n')));
        QCOMPARE(row.value("gt_name").toString(), QStringLiteral("B级供货商"));
        QCOMPARE(row.value("z_name").toString(), QStringLiteral("华东区"));
        QCOMPARE(row.value("ghs_lxr").toString(), QStringLiteral("李四"));
        QCOMPARE(row.value("ghs_lwje").toDouble(), 88.0);
        QCOMPARE(row.value("ghs_pl").toInt(), 0);
        QCOMPARE(row.value("ghs_forbid").toInt(), 0);
        // A zone typed by hand, not picked, is expected in the zone table exactly once, trimmed
        // like the other texts.
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_zone where z_name='华东区'")), 1);
        // Checked as a pair with the next line: exactly one supplier carries the default mark, and
        // it is the new one, so ticking the box must take the mark from any earlier holder.
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_ghsxx where ghs_default<>0")), 1);
        QCOMPARE(row.value("ghs_default").toInt(), 1);

        QCOMPARE(w.grid()->rowCount(), 3);
        // After the reload the grid stands on the new supplier, not on the first row.
        QCOMPARE(w.grid()->currentText(QStringLiteral("ghs_sn")), QStringLiteral("100003"));
        QCOMPARE(w.grid()->footerText(QStringLiteral("ghs_sn")), QStringLiteral("记录数：3"));
    }

    // The list as an operator sees it, with a few suppliers of all kinds.
    void listShowsTheSuppliers()
    {
        const QList<QStringList> rows{
            {"华北五金", "A级供货商", "省会地区", "赵一", "010-6655", "北京朝阳路8号", "1200"},
            {"东方纸业", "B级供货商", "地市区域", "钱二", "0571-8123", "杭州文一路3号", "0"},
            {"南方电器", "", "其他区域", "孙三", "020-3344", "广州天河路100号", "356.5"},
            {"西部粮油", "C级供货商", "", "李四", "029-7788", "", "0"}};
        for (const QStringList &r : rows) {
            PartnerInput in;
            in.name = r.at(0);
            in.typeName = r.at(1);
            in.zone = r.at(2);
            in.lxr = r.at(3);
            in.tele = r.at(4);
            in.address = r.at(5);
            in.amount = r.at(6).toDouble();
            in.note = r.at(6) == QLatin1String("0") ? QString() : QStringLiteral("月结");
            SupplierLogic().add(in);
        }
        // The four suppliers above get 100002 to 100005 in order, so this forbids the last one,
        // 西部粮油. It must still be listed, hence five rows with the built-in one.
        SupplierLogic().setForbid(QStringLiteral("100005"), true);
        TF_Ghsgl w;
        w.resize(1150, 400);
        w.show();
        QCOMPARE(w.grid()->rowCount(), 5);
        // Row 0 is the built-in supplier, so row 1 is 华北五金 with its opening of 1200.
        QCOMPARE(w.grid()->displayText(1, QStringLiteral("ghs_lwje")), QStringLiteral("￥1,200.00"));
        QCOMPARE(w.grid()->footerText(QStringLiteral("ghs_sn")), QStringLiteral("记录数：5"));
        shot(&w, QStringLiteral("supplier_list"));
    }

    // The supplier count includes the built-in 普通供货商, whose name the duplicate rows reuse: 1 means
    // nothing was added, 2 means the add went through. The blanks around the name in the last row
    // show that it is trimmed before the comparison.
    void refusedOrUnconfirmedAddsWriteNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("answer");  // to the duplicate question
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("suppliers");
        QTest::newRow("no name") << "   " << true << QStringList{"供货商名称必须填写！"} << 1;
        QTest::newRow("duplicate, no") << "普通供货商" << false << QStringList{"供货商名称已经存在，确认重复添加吗？"} << 1;
        QTest::newRow("duplicate, yes") << " 普通供货商 " << true << QStringList{"供货商名称已经存在，确认重复添加吗？"} << 2;
    }
    // One expected count drives three checks. With 1, the dialog is still open after OK and no
    // ledger row exists; with 2, it has closed and the opening of 50 has written one ledger row.
    void refusedOrUnconfirmedAddsWriteNothing()
    {
        QFETCH(QString, name);
        QFETCH(bool, answer);
        QFETCH(QStringList, texts);
        QFETCH(int, suppliers);
        TF_Ghsgl w;
        w.show();
        m_prompter->answer(answer ? PromptAnswer::Yes : PromptAnswer::No);
        mdtest::ScriptedDialogs dialogs;
        bool stayedOpen = false;
        dialogs.then([&](QDialog *d) {
            mdtest::find<QLineEdit>(d, "edtName")->setText(name);
            mdtest::find<CurrencyEdit>(d, "edtLwje")->setValue(50);
            mdtest::click(d, "btnOK");
            // Has to be read inside the step, since the runner rejects a dialog that is still
            // visible once the step returns.
            stayedOpen = d->isVisible();
        });
        mdtest::click(&w, "btnAdd");
        QCOMPARE(m_prompter->texts(), texts);
        QCOMPARE(stayedOpen, suppliers == 1);
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_ghsxx")), suppliers);
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_ysyfk")), suppliers - 1);
    }

    // The modify dialog shows the stored supplier and renames it; a second
    // supplier of the new name is asked about.
    void modifyThroughTheDialog()
    {
        const QString sn = addSupplier(QStringLiteral("甲厂"), 0, QStringLiteral("西街"));
        addSupplier(QStringLiteral("乙厂"));
        // Set by SQL because addSupplier() gives neither a type nor a zone, and the dialog must
        // show both.
        db::execSql(QStringLiteral("update jxc_ghsxx set gt_name='C级供货商',z_name='省会地区' where ghs_sn=?"), {sn});
        TF_Ghsgl w;
        w.show();
        QVERIFY(selectGridRow(w.grid(), QStringLiteral("ghs_sn"), sn));
        mdtest::ScriptedDialogs dialogs;
        dialogs.then([&](QDialog *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("修改供货商"));
            QCOMPARE(mdtest::find<QLineEdit>(d, "edtName")->text(), QStringLiteral("甲厂"));
            QCOMPARE(mdtest::find<CodeComboBox>(d, "comType")->currentText(), QStringLiteral("C级供货商"));
            QCOMPARE(mdtest::find<QLineEdit>(d, "edtZone")->text(), QStringLiteral("省会地区"));
            // The opening amount can be entered only while adding; the add test checks the
            // opposite state of the same control.
            QVERIFY(mdtest::find<CurrencyEdit>(d, "edtLwje")->isReadOnly());
            mdtest::find<QLineEdit>(d, "edtName")->setText(QStringLiteral("乙厂"));
            QTest::keyClick(d, Qt::Key_F5);
        });
        // Refusing the duplicate question keeps the dialog open and writes nothing; the runner
        // then rejects it, and the supplier is still 甲厂.
        m_prompter->answer(PromptAnswer::No);
        mdtest::doubleClickRow(w.grid(), w.grid()->currentRow());
        QCOMPARE(m_prompter->texts(), QStringList{QStringLiteral("供货商名称已经存在，确认可以重复吗？")});
        QCOMPARE(supplierRow(sn).value("ghs_name").toString(), QStringLiteral("甲厂"));
    }

    // Anything but the supplier's own opening that names it by its code
    // keeps it, whatever the status of the document.
    void deleteRefusedWhileNamed_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QVariantMap>("values");  // the code goes into the column named "code"
        QTest::newRow("unaudited receipt") << "jxc_jhd" << QVariantMap{{"code", "ghs_sn"}, {"j_status", 0}};
        QTest::newRow("audited receipt") << "jxc_jhd" << QVariantMap{{"code", "ghs_sn"}, {"j_status", 1}};
        QTest::newRow("unaudited return") << "jxc_thd" << QVariantMap{{"code", "ghs_sn"}, {"th_status", 0}};
        QTest::newRow("transfer-sale line") << "jxc_lsxssp" << QVariantMap{{"code", "ghs_sn"}};
        QTest::newRow("unaudited payable") << "jxc_ysyfk_dj"
                                           << QVariantMap{{"code", "k_ghskh"}, {"k_type", "ghs"}, {"k_djlx", "YF"},
                                                          {"k_djtxt", "增加应付款"}, {"k_check", 0}};
        QTest::newRow("payment") << "jxc_ysyfk_dj" << QVariantMap{{"code", "k_ghskh"}, {"k_type", "ghs"},
                                                                  {"k_djlx", "FK"}, {"k_djtxt", "付款"}};
        QTest::newRow("ledger row") << "jxc_ysyfk" << QVariantMap{{"code", "k_ghskh"}, {"k_type", "ghs"},
                                                                  {"k_djtxt", "采购进货单"}};
        QTest::newRow("ledger row without text") << "jxc_ysyfk" << QVariantMap{{"code", "k_ghskh"}, {"k_type", "ghs"}};
        QTest::newRow("stock ledger, receipt") << "jxc_goodslist" << QVariantMap{{"code", "ghs_sn"}, {"gl_flag", "cj"}};
        QTest::newRow("stock ledger, return") << "jxc_goodslist" << QVariantMap{{"code", "ghs_sn"}, {"gl_flag", "ct"}};
    }
    void deleteRefusedWhileNamed()
    {
        QFETCH(QString, table);
        QFETCH(QVariantMap, values);
        const QString sn = addSupplier(QStringLiteral("有业务的厂"), 75);
        // insertRow() turns every key into a column name, so the "code" placeholder must be taken
        // out and replaced by the column it names. For the payment row, {code: k_ghskh, k_type:
        // ghs, ...} becomes {k_ghskh: sn, k_type: ghs, ...}.
        const QString codeColumn = values.take(QStringLiteral("code")).toString();
        values.insert(codeColumn, sn);
        mdtest::insertRow(table, values);
        TF_Ghsgl w;
        w.show();
        QVERIFY(selectGridRow(w.grid(), QStringLiteral("ghs_sn"), sn));
        mdtest::click(&w, "btnDele");
        // Comparing the whole list also proves that no confirmation was asked: the refusal comes
        // first and is the only message.
        QCOMPARE(m_prompter->texts(), QStringList{QStringLiteral("该供货商已发生过业务，不能删除！")});
        QCOMPARE(m_prompter->records().first().title, kTitleSystem);
        QVERIFY(!supplierRow(sn).isEmpty());
        // The opening of 75 is left in place as well, so a refused delete has not removed part of
        // the supplier's rows.
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_ysyfk_dj where k_djtxt='期初应付款'")), 1);
        QCOMPARE(w.grid()->rowCount(), 2);
    }

    // Without business the supplier goes, its own opening with it, in one
    // step; rows of a customer or a department with the same code stay.
    void deleteTakesTheOpeningAlong()
    {
        const QString sn = addSupplier(QStringLiteral("无业务的厂"), 75);
        // None of these four rows may block the delete: a customer's ledger row under the same
        // code, stock movements of the kinds xs and ly, and a goods item that has this supplier as
        // its usual one.
        mdtest::insertRow(QStringLiteral("jxc_ysyfk"), {{QStringLiteral("k_type"), QStringLiteral("kh")},
                                                        {QStringLiteral("k_ghskh"), sn}});
        mdtest::insertRow(QStringLiteral("jxc_goodslist"), {{QStringLiteral("gl_flag"), QStringLiteral("xs")},
                                                            {QStringLiteral("ghs_sn"), sn}});
        mdtest::insertRow(QStringLiteral("jxc_goodslist"), {{QStringLiteral("gl_flag"), QStringLiteral("ly")},
                                                            {QStringLiteral("ghs_sn"), sn}});
        mdtest::insertRow(QStringLiteral("jxc_goods"), {{QStringLiteral("g_sn"), QStringLiteral("10010001")},
                                                        {QStringLiteral("ghs_sn"), sn}});
        TF_Ghsgl w;
        w.show();
        QVERIFY(selectGridRow(w.grid(), QStringLiteral("ghs_sn"), sn));
        // This answer serves one question. The second click below has no scripted answer, and the
        // delete goes through, so an unscripted question counts as confirmed.
        m_prompter->answer(PromptAnswer::No);
        mdtest::click(&w, "btnDele");
        QCOMPARE(m_prompter->lastText(), QStringLiteral("您确定要删除当前供货商吗！"));
        QCOMPARE(m_prompter->records().last().title, kTitleQuestion);
        QVERIFY(!supplierRow(sn).isEmpty());

        mdtest::click(&w, "btnDele");
        QVERIFY(supplierRow(sn).isEmpty());
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_ysyfk_dj")), 0);
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_ysyfk where k_type='ghs'")), 0);
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_ysyfk where k_type='kh'")), 1);
        // The xs and ly movements both survive, whereas cj and ct movements would have refused the
        // delete.
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_goodslist")), 2);
        QCOMPARE(w.grid()->rowCount(), 1);
    }

    // The refusal must come without a question, and for a reason of its own, as this supplier has
    // no business in a new account set.
    void builtInSupplierStays()
    {
        TF_Ghsgl w;
        w.show();
        QVERIFY(selectGridRow(w.grid(), QStringLiteral("ghs_sn"), QStringLiteral("100001")));
        mdtest::click(&w, "btnDele");
        QCOMPARE(m_prompter->texts(), QStringList{QStringLiteral("该供货商为系统内置供货商，不能删除！")});
        QVERIFY(!supplierRow(QStringLiteral("100001")).isEmpty());
    }

    // Every column that names a supplier by its code is guarded, or records
    // no business of the supplier's.
    void guardCoversEveryColumnNamingASupplier()
    {
        // A table that gains a ghs_sn column fails this test until it is either listed in
        // documentReferences() or entered here with its reason. Columns that hold the code under
        // the name k_ghskh are not scanned; the deleteRefusedWhileNamed rows exercise those.
        const QSet<QString> exempt{
            "jxc_ghsxx.ghs_sn",      // the supplier itself
            "jxc_goods.ghs_sn",      // a goods item's usual supplier
            "jxc_goodslist.ghs_sn",  // guarded by movement kind
            "jxc_tempspxf.ghs_sn",   // scratch rows
            "jxc_scrkd.ghs_sn",      // written empty by production receipts
        };
        QSet<QString> guarded;
        for (const CodeReference &r : SupplierLogic::documentReferences())
            guarded.insert(r.table + QLatin1Char('.') + r.column);
        for (const QString &table : schema::allTableNames()) {
            const QString name = table + QStringLiteral(".ghs_sn");
            if (db::columnExists(db::conn(), table, QStringLiteral("ghs_sn")))
                QVERIFY2(guarded.contains(name) || exempt.contains(name), qPrintable(name));
        }
    }

    // Codes are expected in ascending order, and 100001 appears only when the key is blank. If the
    // underscore acted as an SQL wildcard, its row would list all four suppliers instead of the
    // one with 导入_厂.
    void keySearchMatchesStoredTexts_data()
    {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QStringList>("codes");
        QTest::newRow("code") << "100002" << QStringList{"100002"};
        QTest::newRow("a name with a hyphen") << "A-1" << QStringList{"100002"};
        QTest::newRow("case does not matter") << "a-1" << QStringList{"100002"};
        QTest::newRow("search code") << "dfgs" << QStringList{"100003"};
        QTest::newRow("address stored full-width") << "1-2" << QStringList{"100003"};
        QTest::newRow("imported address kept as typed") << "7-8" << QStringList{"100004"};
        QTest::newRow("an underscore is itself") << "_" << QStringList{"100004"};
        QTest::newRow("no key lists all") << " " << QStringList{"100001", "100002", "100003", "100004"};
    }
    void keySearchMatchesStoredTexts()
    {
        QFETCH(QString, key);
        QFETCH(QStringList, codes);
        addSupplier(QStringLiteral("A-1厂"));
        addSupplier(QStringLiteral("东方公司"), 0, QStringLiteral("东街1-2号"));
        // Inserted past SupplierLogic, so the address keeps its half-width hyphen. Together with
        // 东街1－2号 above, this makes the search find a typed hyphen in either stored form. The code
        // is fixed at 100004 because the two adds took 100002 and 100003.
        mdtest::insertRow(QStringLiteral("jxc_ghsxx"), {{QStringLiteral("ghs_sn"), QStringLiteral("100004")},
                                                        {QStringLiteral("ghs_name"), QStringLiteral("导入_厂")},
                                                        {QStringLiteral("ghs_address"), QStringLiteral("南路7-8号")}});
        TF_Ghsgl w;
        w.show();
        w.keyEdit()->setText(key);
        QTest::keyClick(w.keyEdit(), Qt::Key_Return);
        QCOMPARE(mdtest::columnTexts(w.grid(), QStringLiteral("ghs_sn")), codes);
    }

    void advancedSearchCombinesFields()
    {
        // Each criterion alone matches two suppliers, 东方 the first two and A级供货商 the first and
        // third, so a single hit proves that both are applied together.
        for (const auto &[name, type, zone] : QList<std::tuple<QString, QString, QString>>{
                 {"东方一厂", "A级供货商", "省会地区"}, {"东方二厂", "B级供货商", "省会地区"}, {"西方厂", "A级供货商", "其他区域"}}) {
            PartnerInput in;
            in.name = name;
            in.typeName = type;
            in.zone = zone;
            SupplierLogic().add(in);
        }
        TF_Ghsgl w;
        w.show();
        // Left in the key field so that the check below can show the advanced search clearing it.
        w.keyEdit()->setText(QStringLiteral("x"));
        mdtest::ScriptedDialogs dialogs;
        dialogs.then([](QDialog *d) {
            QCOMPARE(d->windowTitle(), QStringLiteral("供货商查找"));
            mdtest::find<QLineEdit>(d, "edtName")->setText(QStringLiteral("东方"));
            auto *type = mdtest::find<QComboBox>(d, "comType");
            QCOMPARE(type->currentText(), QString());
            type->setCurrentText(QStringLiteral("A级供货商"));
            QTest::keyClick(d, Qt::Key_F5);
        });
        mdtest::click(&w, "btnSearch");
        QCOMPARE(mdtest::columnTexts(w.grid(), QStringLiteral("ghs_name")), QStringList{QStringLiteral("东方一厂")});
        QVERIFY(w.keyEdit()->text().isEmpty());

        // The dialog starts empty again: nothing given lists every supplier.
        dialogs.then([](QDialog *d) {
            QVERIFY(mdtest::find<QLineEdit>(d, "edtName")->text().isEmpty());
            mdtest::click(d, "btnOK");
        });
        mdtest::click(&w, "btnSearch");
        QCOMPARE(w.grid()->rowCount(), 4);
    }

    // The menu is built anew for each look, because the check mark is set while
    // populateContextMenu() fills it.
    void forbidToggleAndSearchCode()
    {
        const QString sn = addSupplier(QStringLiteral("东方公司"));
        TF_Ghsgl w;
        w.show();
        QVERIFY(selectGridRow(w.grid(), QStringLiteral("ghs_sn"), sn));
        {
            QMenu menu;
            w.grid()->populateContextMenu(&menu, w.grid()->currentRow());
            QAction *forbid = menuAction(&menu, QStringLiteral("禁用(&V)"));
            QVERIFY(forbid && forbid->isCheckable() && !forbid->isChecked());
            forbid->trigger();
        }
        QCOMPARE(supplierRow(sn).value("ghs_forbid").toInt(), 1);
        // The toggle must leave the grid on the same supplier, as the second menu is built for the
        // current row.
        QCOMPARE(w.grid()->currentText(QStringLiteral("ghs_sn")), sn);
        {
            QMenu menu;
            w.grid()->populateContextMenu(&menu, w.grid()->currentRow());
            QAction *forbid = menuAction(&menu, QStringLiteral("禁用(&V)"));
            QVERIFY(forbid->isChecked());
            forbid->trigger();
        }
        QCOMPARE(supplierRow(sn).value("ghs_forbid").toInt(), 0);

        // The search-code dialog: saved upper-cased; leaving it changes nothing.
        mdtest::ScriptedDialogs dialogs;
        auto runJm = [&](const QString &typed, bool save) {
            // The step refers to runJm's own parameters, so it must run before runJm returns. It
            // does, since trigger() below opens the dialog and comes back only after it has
            // closed.
            dialogs.then([&](QDialog *d) {
                QCOMPARE(d->windowTitle(), QStringLiteral("修改简码"));
                QCOMPARE(mdtest::find<QLabel>(d, "lblName")->text(), QStringLiteral("东方公司"));
                mdtest::find<QLineEdit>(d, "edtJm")->setText(typed);
                // Without the key press the step leaves the dialog open, and the runner rejects
                // it, which is the case of leaving without saving.
                if (save)
                    QTest::keyClick(d, Qt::Key_F5);
            });
            QMenu menu;
            w.grid()->populateContextMenu(&menu, w.grid()->currentRow());
            menuAction(&menu, QStringLiteral("修改简码(&W)"))->trigger();
        };
        runJm(QStringLiteral(" dfgs-1 "), true);
        QCOMPARE(supplierRow(sn).value("ghs_jm").toString(), QStringLiteral("DFGS-1"));
        runJm(QStringLiteral("zzz"), false);
        QCOMPARE(supplierRow(sn).value("ghs_jm").toString(), QStringLiteral("DFGS-1"));
        QVERIFY(ctx().gSeleKey.isEmpty());
    }

    void printPreviewsTheListedRows()
    {
        // The report template is read from the account set's folder, which needs the file put
        // there; QFile::copy creates no folders, so the path has to be made first.
        QDir().mkpath(m_set->folder() + QStringLiteral("/report"));
        QVERIFY(QFile::copy(QStringLiteral(JXC_SOURCE_DIR "/report/ghsxx.fr3"),
                            m_set->folder() + QStringLiteral("/report/ghsxx.fr3")));
        addSupplier(QStringLiteral("A-1厂"), 12.5);
        addSupplier(QStringLiteral("B厂"));
        mdtest::CapturedReports reports;
        TF_Ghsgl w;
        w.show();
        w.keyEdit()->setText(QStringLiteral("A-1"));
        // The key narrows the grid to one of three suppliers before printing, so a dataset of one
        // row shows that the report follows the list and not the whole table.
        mdtest::click(&w, "btnQuery");
        mdtest::click(&w, "btnPrint");
        QCOMPARE(reports.reports.size(), 1);
        const report::ReportDataset *data = reports.reports.first().dataset(QStringLiteral("ghsxx"));
        QVERIFY(data);
        QCOMPARE(data->rowCount(), 1);
        QCOMPARE(data->value(0, QStringLiteral("ghs_name")).toString(), QStringLiteral("A-1厂"));
        QCOMPARE(data->value(0, QStringLiteral("ghs_lwje")).toDouble(), 12.5);
        // Goes beyond the dataset: the template is laid out and its first page must contain the
        // name, which a wrongly bound field would miss.
        QVERIFY(!reports.reports.first().prepare().pageTexts(0).filter(QStringLiteral("A-1厂")).isEmpty());
    }

    void windowShowsTheDesignedControls()
    {
        TF_Ghsgl w;
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("供货商信息"));
        QStringList captions;
        for (GridColumn *c : w.grid()->visibleColumns())
            captions << c->caption();
        // Order counts in this comparison, and so it does in the menu's below, where a separator
        // is written as "-".
        QCOMPARE(captions, (QStringList{"编号", "供货商名称", "联系人", "联系电话", "供货商类型", "所属地区", "我方应付金额",
                                        "联系地址", "默认供货商", "禁用", "简码", "备注"}));
        QMenu menu;
        w.grid()->populateContextMenu(&menu, 0);
        QStringList items;
        for (QAction *a : menu.actions())
            items << (a->isSeparator() ? QStringLiteral("-") : a->text());
        QCOMPARE(items, (QStringList{"增加(&S)", "修改(&T)", "删除(&U)", "禁用(&V)", "-", "修改简码(&W)", "-", "查找(&X)",
                                     "全部(&Y)", "打印(&Z)"}));
        // The quote, percent sign and comma are dropped by the field itself, even when set from
        // code. Hyphen and underscore must stay allowed, as the key search rows use them.
        w.keyEdit()->setText(QStringLiteral("a'b%c,d"));
        QCOMPARE(w.keyEdit()->text(), QStringLiteral("abcd"));
    }
};

// Makes the class known to the test runner. As it is declared in a .cpp file with Q_OBJECT, the
// .moc include that follows is needed for its meta-object code.
JXC_TEST_CLASS(SupplierTest)
#include "tst_ghsgl.moc"
