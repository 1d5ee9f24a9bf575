// Units, colours and shelves: their list windows and add dialogs, and the
// hand-back into a calling editor's combo box.
#include "fixture.h"
#include "../mdtestutil.h"
#include "testregistry.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "masterdata/lists/codelist.h"
#include "masterdata/handback.h"
#include "ui/codecombo.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>

using namespace jxc;
using namespace jxc::masterdata;

namespace {

// Kept as a plain enum because the value travels through integer test-data columns and comes back
// as an `int`.
enum Kind { Unit, Colour, Shelf };

// Only Unit and Colour are matched by name; Shelf arrives through the default branch, so any value
// added to Kind would also build the shelf window until it gets its own case.
std::unique_ptr<CodeListWindow> makeList(int kind)
{
    switch (kind) {
    case Unit:
        return std::make_unique<TF_Dwgl>();
    case Colour:
        return std::make_unique<TF_Color>();
    default:
        return std::make_unique<TF_HJxx>();
    }
}

// Types `name` into the add dialog and saves with F5.
mdtest::ScriptedDialogs::Step typeAndSave(const QString &name)
{
    // The name is captured by value because the step runs later, once a dialog is open, when the
    // caller's temporary string is already gone. F5 goes to the dialog itself, so this path does
    // not depend on which child has the focus.
    return [name](QDialog *d) {
        auto *edit = mdtest::find<QLineEdit>(d, "edtName");
        edit->setText(name);
        QTest::keyClick(d, Qt::Key_F5);
    };
}

// Texts come back in item order, so comparing the result checks the sorting and the place of any
// extra item as well as the contents.
QStringList comboTexts(const QComboBox *combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

} // namespace

// Most tests follow one pattern: queue a dialog step, click a button by its object name, then
// compare the grid, the database, the recorded prompts or a caller's combo. The step has to be
// queued before the click, since the dialog it drives opens and closes inside that click. For the
// hand-back, a test registers a combo under a list and a tag and puts the same tag into
// `gListCaller`.
class CodeListsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<jxctest::TempAccountSet> m_set;
    // Stands in for the user at message prompts: it records text and title, and gives a scripted
    // answer where a test sets one.
    std::unique_ptr<ScriptedPrompter> m_prompter;

    // Shared by the data functions that need nothing but the kind, so one test body runs once for
    // each of the three lists.
    void addKinds()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("units") << int(Unit);
        QTest::newRow("colours") << int(Colour);
        QTest::newRow("shelves") << int(Shelf);
    }

private Q_SLOTS:
    // Qt Test calls this before every data row, so changes to the lists in one row are not seen by
    // the next. The context outlives a test and the tests write `gListCaller` into it, hence the
    // reset.
    void init()
    {
        m_set = std::make_unique<jxctest::TempAccountSet>();
        m_prompter = std::make_unique<ScriptedPrompter>();
        ctx().reset();
    }
    // Qt Test runs this even when a check failed and left the test early, so registrations are
    // dropped here and not at the end of each test. The combos are mostly locals of the test and
    // are already destroyed by now.
    void cleanup()
    {
        // Covers all nine pairs of list and tag, whether or not the test registered them. A test
        // that registers under another tag has to extend this loop.
        for (PickList l : {PickList::Unit, PickList::Colour, PickList::Shelf})
            for (const QString &t : {kTagGoodsAdd, kTagGoodsModi, kTagQuickGoods})
                HandBack::unregisterCaller(l, t);
        // Released in the reverse order of `init()`.
        m_prompter.reset();
        m_set.reset();
    }

    void windowsCarryTheirDesignedCaptions()
    {
        // The position in each list decides what a text is compared with: window name, window
        // title, the two column captions, then dialog name and dialog title. The comparison is
        // case-sensitive, and the shelf window `TF_HJxx` and its dialog `TF_Hjxx_Add` really do
        // differ in case.
        const QList<QPair<int, QStringList>> expected{
            {Unit, {"TF_Dwgl", "单位管理", "编号", "单位名称", "TF_Dwgl_Add", "增加单位"}},
            {Colour, {"TF_Color", "颜色管理", "编号", "颜色名称", "TF_Color_Add", "颜色"}},
            {Shelf, {"TF_HJxx", "货架信息", "货架编号", "货架名称", "TF_Hjxx_Add", "增加货架信息"}}};
        for (const auto &[kind, texts] : expected) {
            auto w = makeList(kind);
            QCOMPARE(w->objectName(), texts.at(0));
            QCOMPARE(w->windowTitle(), texts.at(1));
            QCOMPARE(w->grid()->columnAt(0)->caption(), texts.at(2));
            QCOMPARE(w->grid()->columnAt(1)->caption(), texts.at(3));
            QCOMPARE(w->addDialog()->objectName(), texts.at(4));
            QCOMPARE(w->addDialog()->windowTitle(), texts.at(5));
        }
    }

    // Add: the next code, the name trimmed and made SQL-safe, the new entry
    // current; duplicates allowed; an empty name refused.
    void addCreatesTheNextEntry_data() { addKinds(); }
    void addCreatesTheNextEntry()
    {
        QFETCH(int, kind);
        auto w = makeList(kind);
        const CodeListDef &def = w->logic().def();
        w->show();
        const int rows = w->grid()->rowCount();
        // Worked out from the table before the add, because afterwards the maximum would include
        // the new entry. With the single shelf 100001 the expected code is 100002.
        const QString nextCode = QString::number(
            db::getSqlValue(QStringLiteral("select max(%1) from %2").arg(def.codeColumn, def.table)).toInt() + 1);

        mdtest::ScriptedDialogs dialogs;
        // The outer blanks are trimmed and the ASCII hyphen is replaced by its full-width form, so
        // the grid is expected to show "大号－A".
        dialogs.then(typeAndSave(QStringLiteral(" 大号-A ")));
        mdtest::click(w.get(), "btnAdd");
        QCOMPARE(w->grid()->rowCount(), rows + 1);
        QCOMPARE(w->grid()->currentText(def.codeColumn), nextCode);
        QCOMPARE(w->grid()->currentText(def.nameColumn), QStringLiteral("大号－A"));

        // The same name again is a second entry with its own code.
        dialogs.then(typeAndSave(QStringLiteral("大号-A")));
        mdtest::click(w.get(), "btnAdd");
        // Searches for the converted name, since that is what is stored; looking for the typed
        // "大号-A" would find nothing. Counting distinct codes shows that the second entry did not
        // reuse the first one's code.
        QCOMPARE(mdtest::count(QStringLiteral("select count(distinct %1) from %2 where %3=?")
                                   .arg(def.codeColumn, def.table, def.nameColumn),
                               {QStringLiteral("大号－A")}),
                 2);

        // Three blanks trim down to an empty name, which is refused just like an empty field.
        dialogs.then(typeAndSave(QStringLiteral("   ")));
        mdtest::click(w.get(), "btnAdd");
        // Compares the complete list of prompts, so it also proves that the two earlier adds, the
        // duplicate included, raised none.
        QCOMPARE(m_prompter->texts(), QStringList{def.nameRequiredText});
        QCOMPARE(m_prompter->records().last().title, kTitleSystem);
        QCOMPARE(w->grid()->rowCount(), rows + 2);
    }

    // The dialog's one field takes Enter as the save, typed where the focus is.
    void enterSavesTheName_data() { addKinds(); }
    void enterSavesTheName()
    {
        QFETCH(int, kind);
        auto w = makeList(kind);
        const CodeListDef &def = w->logic().def();
        w->show();
        mdtest::ScriptedDialogs dialogs;
        // A failing QVERIFY or QCOMPARE inside the step leaves only the lambda, not the test. The
        // flag then stays false and the check after the click stops the test as well.
        bool closed = false;
        dialogs.then([&closed](QDialog *d) {
            // The keys go to whatever widget has the focus instead of a field looked up by name;
            // that is how the test shows the user can type straight away.
            QWidget *focus = QApplication::focusWidget();
            QVERIFY(focus);
            QCOMPARE(focus->objectName(), QStringLiteral("edtName"));
            // Selects any text already in the field so that typing replaces it and the saved name
            // is exactly "box".
            QTest::keyClick(focus, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(focus, QStringLiteral("box"));
            QTest::keyClick(focus, Qt::Key_Return);
            // A hidden dialog alone could also mean a cancel, so the result code is checked too.
            closed = !d->isVisible() && d->result() == QDialog::Accepted;
        });
        mdtest::click(w.get(), "btnAdd");
        QVERIFY(closed);
        QCOMPARE(w->grid()->currentText(def.nameColumn), QStringLiteral("box"));
        QVERIFY(m_prompter->records().isEmpty());
    }

    // Unit and colour dialogs open empty; the shelf dialog shows the last name.
    void addDialogsOpenAsDesigned_data()
    {
        // `limit` is the longest name the field accepts, and `keepsText` tells whether a second
        // add still shows the name saved by the first.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("keepsText");
        QTest::newRow("units") << int(Unit) << 32 << false;
        QTest::newRow("colours") << int(Colour) << 16 << false;
        QTest::newRow("shelves") << int(Shelf) << 16 << true;
    }
    void addDialogsOpenAsDesigned()
    {
        QFETCH(int, kind);
        QFETCH(int, limit);
        QFETCH(bool, keepsText);
        auto w = makeList(kind);
        w->show();
        QCOMPARE(w->addDialog()->nameEdit()->maxLength(), limit);
        mdtest::ScriptedDialogs dialogs;
        QString seen;
        // The two steps serve the two clicks below in order: the first saves "甲", the second only
        // reads what the field shows when the dialog opens again.
        dialogs.then(typeAndSave(QStringLiteral("甲"))).then([&seen](QDialog *d) {
            seen = mdtest::find<QLineEdit>(d, "edtName")->text();
        });
        mdtest::click(w.get(), "btnAdd");
        mdtest::click(w.get(), "btnAdd");
        QCOMPARE(seen, keepsText ? QStringLiteral("甲") : QString());
    }

    void deleteAsksFirst_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("question");
        QTest::newRow("units") << int(Unit) << "您确定要删除该单位信息吗！";
        QTest::newRow("colours") << int(Colour) << "您确定要删除该颜色信息吗！";
        QTest::newRow("shelves") << int(Shelf) << "您确定要删除该货架信息吗！";
    }
    // Adds an entry, declines its deletion once and then lets it go through, with the row count
    // and the table checked along the way.
    void deleteAsksFirst()
    {
        QFETCH(int, kind);
        QFETCH(QString, question);
        auto w = makeList(kind);
        const CodeListDef &def = w->logic().def();
        w->show();
        mdtest::ScriptedDialogs dialogs;
        dialogs.then(typeAndSave(QStringLiteral("待删")));
        mdtest::click(w.get(), "btnAdd");
        // Remembered now because the entry is gone from the grid after the delete, while the final
        // query still needs its code.
        const QString code = w->grid()->currentText(def.codeColumn);
        // Goods keep names, not codes: an entry in use is deleted all the same.
        mdtest::insertRow(QStringLiteral("jxc_goods"), {{QStringLiteral("g_sn"), QStringLiteral("20000001")},
                                                        {QStringLiteral("dw_name"), QStringLiteral("待删")},
                                                        {QStringLiteral("color_name"), QStringLiteral("待删")},
                                                        {QStringLiteral("hj_name"), QStringLiteral("待删")}});
        // Counted after the add, so the declined delete must leave this number and the accepted
        // one exactly one less.
        const int rows = w->grid()->rowCount();

        m_prompter->answer(PromptAnswer::No);
        mdtest::click(w.get(), "btnDele");
        QCOMPARE(w->grid()->rowCount(), rows);
        QCOMPARE(m_prompter->records().last().text, question);
        QCOMPARE(m_prompter->records().last().title, kTitleQuestion);

        // No answer is scripted this time and the delete goes ahead: the earlier No applied to a
        // single prompt.
        mdtest::click(w.get(), "btnDele");
        QCOMPARE(w->grid()->rowCount(), rows - 1);
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from %1 where %2=?").arg(def.table, def.codeColumn), {code}),
                 0);
    }

    // The account set starts with one shelf, 100001, which is current on opening. Since the
    // refusal is the only prompt recorded, the delete question is not asked first.
    void defaultShelfStays()
    {
        TF_HJxx w;
        w.show();
        QCOMPARE(w.grid()->currentText(QStringLiteral("hj_sn")), QStringLiteral("100001"));
        mdtest::click(&w, "btnDele");
        QCOMPARE(m_prompter->texts(), QStringList{QStringLiteral("默认货架不能删除！")});
        QCOMPARE(m_prompter->records().first().title, kTitleSystem);
        QCOMPARE(w.grid()->rowCount(), 1);
    }

    // "确定", a double-click and Enter on a row refill the registered
    // caller's combo and select the entry.
    void okHandsBackToTheCaller_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("tag");
        QTest::addColumn<QString>("by");  // button | double-click | Enter
        // The expected combo in order: units start with the item for a new unit, while colours and
        // shelves get no extra item from the standard refill.
        QTest::addColumn<QStringList>("items");
        QTest::newRow("unit to the new-goods editor") << int(Unit) << kTagGoodsAdd << "button"
                                                      << QStringList{kNewUnitItem, "套", "台"};
        QTest::newRow("unit to the quick editor by double-click")
            << int(Unit) << kTagQuickGoods << "double-click" << QStringList{kNewUnitItem, "套", "台"};
        QTest::newRow("colour to the modify editor") << int(Colour) << kTagGoodsModi << "button"
                                                     << QStringList{"蓝色", "红色"};
        QTest::newRow("colour by Enter") << int(Colour) << kTagGoodsModi << "Enter" << QStringList{"蓝色", "红色"};
        QTest::newRow("shelf to the new-goods editor") << int(Shelf) << kTagGoodsAdd << "double-click"
                                                       << QStringList{"默认货架"};
    }
    void okHandsBackToTheCaller()
    {
        QFETCH(int, kind);
        QFETCH(QString, tag);
        QFETCH(QString, by);
        QFETCH(QStringList, items);
        auto w = makeList(kind);
        const PickList list = w->logic().def().list;
        QComboBox caller;
        // An old item makes it visible that the refill replaces the contents instead of appending
        // to them.
        caller.addItem(QStringLiteral("旧项"));
        HandBack::registerCaller(list, tag, &caller);
        // Selects which registration under this list receives the entry; it has to match the
        // registered tag.
        ctx().gListCaller = tag;

        w->show();
        // Takes the last row so that, where a list has several entries, the combo must follow the
        // selection and cannot pass by simply taking the first row.
        const int row = w->grid()->rowCount() - 1;
        w->grid()->setCurrentRow(row);
        const QString chosen = w->grid()->text(row, w->logic().def().nameColumn);
        if (by == QLatin1String("double-click")) {
            mdtest::doubleClickRow(w->grid(), row);
        } else if (by == QLatin1String("Enter")) {
            w->grid()->view()->setFocus();
            QTest::keyClick(w->grid()->view(), Qt::Key_Return);
        } else {
            mdtest::click(w.get(), "btnOK");
        }
        // All three ways of confirming also close the list window.
        QVERIFY(!w->isVisible());
        QCOMPARE(comboTexts(&caller), items);
        QCOMPARE(caller.currentText(), chosen);
    }

    // The combo is checked once at the end. Nothing restores it between the passes, so a hand-back
    // in any of them would still show there.
    void noHandBackWithoutARegisteredCaller()
    {
        QComboBox caller;
        caller.addItem(QStringLiteral("旧项"));
        HandBack::registerCaller(PickList::Unit, kTagGoodsAdd, &caller);
        TF_Dwgl w;
        // Opened by another tag, from the main window, or closed with "退出".
        for (const QString &tag : {kTagGoodsModi, QString()}) {
            ctx().gListCaller = tag;
            w.show();
            mdtest::click(&w, "btnOK");
        }
        // Now the tag does match the registration, which leaves the exit button as the only reason
        // for the combo to stay untouched.
        ctx().gListCaller = kTagGoodsAdd;
        w.show();
        mdtest::click(&w, "btnExit");
        QCOMPARE(comboTexts(&caller), QStringList{QStringLiteral("旧项")});
        QVERIFY(!w.isVisible());
    }

    void emptyUnitListHandsBackOnlyTheAddItem()
    {
        db::execSql(QStringLiteral("delete from jxc_dw"));
        QComboBox caller;
        HandBack::registerCaller(PickList::Unit, kTagGoodsAdd, &caller);
        ctx().gListCaller = kTagGoodsAdd;
        TF_Dwgl w;
        w.show();
        // With no row to delete the click does nothing, not even ask.
        mdtest::click(&w, "btnDele");
        QVERIFY(m_prompter->records().isEmpty());
        mdtest::click(&w, "btnOK");
        QCOMPARE(comboTexts(&caller), QStringList{kNewUnitItem});
        // Qt selects the first item put into an empty combo by itself, so -1 shows that the refill
        // clears the selection and the item for a new unit is not taken as a chosen unit.
        QCOMPARE(caller.currentIndex(), -1);
    }

    // A delete also refreshes the caller, without OK and with the window still open, so the editor
    // does not keep offering the removed unit.
    void deleteHandsBackTheNewCurrentEntry()
    {
        QComboBox caller;
        HandBack::registerCaller(PickList::Unit, kTagGoodsModi, &caller);
        ctx().gListCaller = kTagGoodsModi;
        TF_Dwgl w;
        w.show();  // 套 (newest) is current
        mdtest::click(&w, "btnDele");
        QCOMPARE(comboTexts(&caller), (QStringList{kNewUnitItem, QStringLiteral("台")}));
        QCOMPARE(caller.currentText(), QStringLiteral("台"));
        QVERIFY(w.isVisible());
    }

    // A new colour reaches the caller's combo before the colour list closes.
    void newColourIsHandedBackAtOnce()
    {
        QComboBox caller;
        HandBack::registerCaller(PickList::Colour, kTagGoodsAdd, &caller);
        ctx().gListCaller = kTagGoodsAdd;
        TF_Color w;
        w.show();
        mdtest::ScriptedDialogs dialogs;
        dialogs.then(typeAndSave(QStringLiteral("墨绿")));
        mdtest::click(&w, "btnAdd");
        QVERIFY(w.isVisible());
        // Newest first: the new colour stands ahead of the two that were there from the start.
        QCOMPARE(comboTexts(&caller), (QStringList{QStringLiteral("墨绿"), QStringLiteral("蓝色"), QStringLiteral("红色")}));
        QCOMPARE(caller.currentText(), QStringLiteral("墨绿"));
    }

    // The quick goods editor registers its own refill, with its extra item,
    // for colours and shelves.
    void quickEditorRefillsWithItsOwnItems()
    {
        QComboBox colours;
        QComboBox shelves;
        // The optional last argument replaces the standard refill. The entry chosen in the list is
        // still selected afterwards, as the checks on the current text show.
        HandBack::registerCaller(PickList::Colour, kTagQuickGoods, &colours, [](QComboBox *c) {
            fillComboItems(c, QStringLiteral("jxc_color"), QStringLiteral("color_name"), QStringLiteral("id desc"), false,
                           QStringLiteral("增加新颜色..."));
        });
        HandBack::registerCaller(PickList::Shelf, kTagQuickGoods, &shelves, [](QComboBox *c) {
            fillComboItems(c, QStringLiteral("jxc_hjxx"), QStringLiteral("hj_name"), QStringLiteral("id"), false,
                           QStringLiteral("增加新货架..."));
        });
        // One tag is enough for both lists, because a registration is found by list and tag
        // together.
        ctx().gListCaller = kTagQuickGoods;
        TF_Color colourList;
        colourList.show();
        mdtest::click(&colourList, "btnOK");
        TF_HJxx shelfList;
        shelfList.show();
        mdtest::click(&shelfList, "btnOK");
        QCOMPARE(comboTexts(&colours), (QStringList{"增加新颜色...", "蓝色", "红色"}));
        // The extra item occupies index 0, so this also shows that the selection goes by the
        // chosen name and not by position.
        QCOMPARE(colours.currentText(), QStringLiteral("蓝色"));
        QCOMPARE(comboTexts(&shelves), (QStringList{"增加新货架...", "默认货架"}));
        QCOMPARE(shelves.currentText(), QStringLiteral("默认货架"));
    }

    // A caller whose combo is gone is passed over.
    void goneCallerIsPassedOver()
    {
        // Created on the heap so that it can be destroyed while its registration still stands.
        auto *caller = new QComboBox;
        HandBack::registerCaller(PickList::Unit, kTagGoodsAdd, caller);
        QVERIFY(HandBack::isRegistered(PickList::Unit, kTagGoodsAdd));
        delete caller;
        // Nobody called `unregisterCaller()`; destroying the combo is enough for the registration
        // to count as gone, and `handBack()` then reports false.
        QVERIFY(!HandBack::isRegistered(PickList::Unit, kTagGoodsAdd));
        ctx().gListCaller = kTagGoodsAdd;
        QVERIFY(!HandBack::handBack(PickList::Unit, QStringLiteral("台")));
    }
};

JXC_TEST_CLASS(CodeListsTest)
#include "tst_codelists.moc"
