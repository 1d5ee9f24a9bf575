// The goods list window and the goods editors offscreen: search, class
// filter, sort, footer, forbid, delete, copy and paste, export, print, the
// editors' set-up, class choice, cost and commission rules, and screenshots.
#include "fixture.h"
#include "../mdtestutil.h"
#include "testregistry.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/db/db.h"
#include "core/db/progress.h"
#include "core/db/transaction.h"
#include "masterdata/goods/goodsui.h"
#include "masterdata/goods/spxxgl.h"
#include "masterdata/goods/spxxgladd.h"
#include "masterdata/goods/spxxglmodi.h"
#include "masterdata/goods/spxxglsele.h"
#include "report/reportengine.h"
#include "report/reportmodel.h"
#include "sheet/sheetreader.h"
#include "ui/classtree.h"
#include "ui/codecombo.h"
#include "ui/currencyedit.h"
#include "ui/datagrid.h"
#include "ui/gridmodel.h"
#include "ui/keywordedit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

using namespace jxc;
using namespace jxc::masterdata;

namespace {

// Gives the shared context a known baseline before each test. ctx() is global, so the reset drops
// parameters and caller marks left by the previous test. Tests that need another rule overwrite
// one parameter after this and before they build the window, as columnRules does with cs_ys or
// searchFilters with cs_hcj.
void setUpContext()
{
    ctx().reset();
    ctx().gAdminName = QStringLiteral("admin");
    ctx().gAdminSn = QStringLiteral("100001");
    ctx().gRoleSn = QStringLiteral("100001");
    ctx().setXsws(2);
    ctx().setCbjs(2);
    ctx().setParam(QStringLiteral("cs_pyjm"), QStringLiteral("False"));
    ctx().setParam(QStringLiteral("cs_spbh"), QStringLiteral("True"));
    ctx().setParam(QStringLiteral("cs_hcj"), QStringLiteral("False"));
    ctx().setParam(QStringLiteral("cs_cs013"), QStringLiteral("True"));
    ctx().gShowCostPrice = true;
}

// Writes one class row in which gc_cid equals the row's own key. Goods refer to a class by both
// its code and this number, so the two must agree: class 3 has code 1001, and its goods carry
// gc_sn 1001 with gc_cid 3.
void insertClass(int key, int pid, const QString &sn, const QString &name)
{
    mdtest::insertRow(QStringLiteral("jxc_goodsclass"), {{QStringLiteral("gc_key"), key},
                                                         {QStringLiteral("gc_pid"), pid},
                                                         {QStringLiteral("gc_cid"), key},
                                                         {QStringLiteral("gc_sn"), sn},
                                                         {QStringLiteral("gc_name"), name}});
}

// Writes one active item with zero stock, unit 个 and price 12.5. The price is not arbitrary for
// the tests: the paste test expects 12.5 in the editor although buildFixture never names it.
void insertGoods(const QString &code, const QString &name, const QString &classSn, int classCid,
                 const QVariantMap &more = {})
{
    QVariantMap values{{QStringLiteral("g_sn"), code},      {QStringLiteral("g_name"), name},
                       {QStringLiteral("gc_sn"), classSn},  {QStringLiteral("gc_cid"), classCid},
                       {QStringLiteral("g_jy"), 0},         {QStringLiteral("g_kc"), 0},
                       {QStringLiteral("dw_name"), QStringLiteral("个")}, {QStringLiteral("g_sj"), 12.5}};
    // Entries of more replace the defaults with the same key, because QVariantMap::insert
    // overwrites. The forbidden item therefore turns the default g_jy 0 into 1, and 十字螺丝刀 turns
    // g_kc 0 into 5.
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        values.insert(it.key(), it.value());
    mdtest::insertRow(QStringLiteral("jxc_goods"), values);
}

// root ─ 默认类别 1000 ─ 默认商品 (forbidden)
//      ├ 五金 1001 ─ 十字螺丝刀; 螺丝类 1001100 ─ 平头螺丝
//      └ 电器 1100 ─ 电线 1100100 ─ 铜芯电线 (its class code contains "1001")
void buildFixture()
{
    // Keys start at 3 because root 1 and the default class 2 are already in a fresh account set.
    // The tests later select nodes by these numbers, so changing a key here means changing the
    // selectKey calls as well.
    insertClass(3, 1, QStringLiteral("1001"), QStringLiteral("五金"));
    insertClass(4, 3, QStringLiteral("1001100"), QStringLiteral("螺丝类"));
    insertClass(5, 1, QStringLiteral("1100"), QStringLiteral("电器"));
    insertClass(6, 5, QStringLiteral("1100100"), QStringLiteral("电线"));
    insertGoods(QStringLiteral("30000001"), QStringLiteral("十字螺丝刀"), QStringLiteral("1001"), 3,
                {{QStringLiteral("g_jm"), QStringLiteral("SZLSD")}, {QStringLiteral("g_kc"), 5},
                 {QStringLiteral("g_sptm"), QStringLiteral("690001")}, {QStringLiteral("color_name"), QStringLiteral("红色")},
                 {QStringLiteral("gg_name"), QStringLiteral("6寸")}});
    insertGoods(QStringLiteral("40000001"), QStringLiteral("平头螺丝"), QStringLiteral("1001100"), 4,
                {{QStringLiteral("g_jm"), QStringLiteral("PTLS")}, {QStringLiteral("g_kc"), 7}});
    insertGoods(QStringLiteral("60000001"), QStringLiteral("铜芯电线"), QStringLiteral("1100100"), 6,
                {{QStringLiteral("g_jm"), QStringLiteral("TXDX")}, {QStringLiteral("g_kc"), 3}});
    // The stock of 100 is deliberately out of scale with the others. The active goods add up to 5
    // + 7 + 3 = 15, so a footer that counted this forbidden item would read 115 and be noticed at
    // once.
    insertGoods(QStringLiteral("10000001"), QStringLiteral("默认商品"), QStringLiteral("1000"), 2,
                {{QStringLiteral("g_jm"), QStringLiteral("MRSP")}, {QStringLiteral("g_kc"), 100},
                 {QStringLiteral("g_jy"), 1}});
}

// Codes in display order, so a comparison with this list checks filter and sort order together.
QStringList codes(const DataGrid *grid) { return mdtest::columnTexts(grid, QStringLiteral("g_sn")); }

// Grabs the widget as it stands and writes it under a fixed name, replacing the picture of an
// earlier run. The outcome of saving is not asserted, so a picture is a by-product for viewing and
// does not decide the test.
void saveShot(QWidget *w, const QString &name)
{
    QDir().mkpath(QStringLiteral("/tmp/shots"));
    w->grab().save(QStringLiteral("/tmp/shots/goods_%1.png").arg(name));
}

// Imitates a user's click on a class. Making the node current does not send itemClicked, so the
// signal is emitted by hand; without it the list would not be filtered. QVERIFY leaves only this
// helper when the node is missing: the failure is recorded and the calling test runs on.
void clickClass(TF_Spxxgl &w, const QString &name)
{
    QTreeWidgetItem *node = w.classTree()->findNodeByText(name);
    QVERIFY(node);
    w.classTree()->setCurrentItem(node);
    Q_EMIT w.classTree()->itemClicked(node, 0);
}

// Selects exactly the given rows, counted as the view shows them at that moment. The old selection
// is cleared first because each Select adds to what is there. Row numbers shift when forbidden
// goods are shown, so set that box before calling this.
void selectRows(DataGrid *grid, const QList<int> &rows)
{
    QItemSelectionModel *sel = grid->view()->selectionModel();
    sel->clearSelection();
    for (int r : rows)
        sel->select(grid->view()->model()->index(r, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// g_jy of an item as 0 or 1.
int forbidden(const char *code)
{
    // The coalesce turns NULL into 0 and the multiplication makes a stored text such as '1' a
    // number, so the tests can compare with plain 0 and 1.
    return db::getSqlValue(QStringLiteral("select coalesce(g_jy,0)*1 from jxc_goods where g_sn=?"),
                           {QString::fromLatin1(code)})
        .toInt();
}

// Types a text as keys (Chinese included) into an edit.
void typeText(QWidget *edit, const QString &text)
{
    // Qt::Key_A only fills the key argument; the edit inserts the text passed along with it. That
    // is how Chinese characters without a key code can be typed. Unlike setText, this runs the
    // edit's key handling once for each character, so a search as you type also passes through
    // every prefix.
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_A, QString(ch), Qt::NoModifier);
}

// Finds an action by its object name, in submenus too. A wrong name gives nullptr, which the
// callers dereference directly, so renaming an action in the window shows up here as a crash and
// not as a failed comparison.
QAction *menuItem(QMenu *menu, const char *name) { return menu->findChild<QAction *>(QString::fromLatin1(name)); }

// Goods 50000000.. in class 五金, enough that the list holds more rows than
// its first fetch.
void insertManyGoods(int count)
{
    // One transaction around all inserts keeps a run of several hundred rows or more quick. The
    // commit has to come before the window is opened, since the list is meant to find these rows.
    Transaction tx;
    for (int i = 0; i < count; ++i)
        insertGoods(QString::number(50000000 + i), QStringLiteral("批量商品%1").arg(i), QStringLiteral("1001"), 3);
    tx.commit();
}

// A prompter that notes how many rows a grid had fetched when a question was asked.
class FetchAtQuestion : public ScriptedPrompter {
public:
    // Needs no registration: once constructed it receives the questions in place of the test's own
    // prompter, as selectAllActsWithoutFetching relies on. The grid is only borrowed and must
    // outlive this object.
    explicit FetchAtQuestion(const DataGrid *grid) : m_grid(grid) {}
    bool question(const QString &text, const QString &title, PromptIcon icon) override
    {
        // The count is taken before the answer is given, because the answer lets the operation go
        // on and the list may then be reloaded. A value of -1 afterwards would mean that no
        // question was asked.
        fetched = m_grid->model()->fetchedCount();
        return ScriptedPrompter::question(text, title, icon);
    }
    int fetched = -1;

private:
    const DataGrid *m_grid;
};

} // namespace

// Tests of the goods windows, each on a fresh account set. init() builds the database, context and
// goods and redirects file choice and report preview into members; a test then drives a window
// through its handlers or sent events and checks grid, database, context and recorded prompts.
// Modal dialogs are answered by handlers queued before the call that opens them, since that call
// returns only after the dialog has closed. cleanup() puts the redirected hooks back.
class SpxxglTest : public QObject {
    Q_OBJECT

    std::unique_ptr<jxctest::TempAccountSet> m_set;
    // Holds the scripted answers and keeps the texts shown. A queued answer serves one question;
    // with none queued a question is agreed to, which the second half of
    // batchForbidSwapsEachSelectedItem depends on.
    std::unique_ptr<ScriptedPrompter> m_prompter;
    // One directory for the whole run of the class, not one per test, so exported files need names
    // that do not clash.
    QTemporaryDir m_files;
    // The hooks found at the start of a test, kept so that cleanup() can restore them. The
    // replacements capture this object and must not outlast it.
    GoodsFileChooser m_previousChooser;
    GoodsReportShower m_previousShower;
    // The path the replaced file chooser returns. It is read when the chooser is called, so a test
    // may set it at any time before it starts the export.
    QString m_chosen;
    // Reports handed over for preview, in order. No preview window opens, so the tests can look
    // into variables and datasets directly.
    QList<report::Report> m_reports;

private Q_SLOTS:
    // Runs before each test function and again before each data row. The account set comes first
    // because the context, the goods rows and the program folder used below belong to it; the
    // windows are created later, by the tests themselves.
    void init()
    {
        m_set = std::make_unique<jxctest::TempAccountSet>();
        m_prompter = std::make_unique<ScriptedPrompter>();
        setUpContext();
        buildFixture();
        m_reports.clear();
        m_previousChooser =
            setGoodsFileChooser([this](QWidget *, const QString &, const QString &, bool) { return m_chosen; });
        m_previousShower =
            setGoodsReportShower([this](const report::Report &r, QWidget *) { m_reports.append(r); });
        // The template of the goods report, as the build lays it out.
        QDir().mkpath(db::programFolder() + QStringLiteral("/report"));
        // QFile::copy does not overwrite: if the file is already there, the existing one stays in
        // use. The print test needs this template because it lays the report out into pages.
        QFile::copy(QStringLiteral(JXC_SOURCE_DIR "/report/spxx.fr3"),
                    db::programFolder() + QStringLiteral("/report/spxx.fr3"));
    }
    void cleanup()
    {
        // Hooks go back first, then the prompter, and the account set last, the reverse of init().
        // Qt calls this after a failed test as well, so one failure does not leave its hooks to
        // the next test.
        setGoodsFileChooser(m_previousChooser);
        setGoodsReportShower(m_previousShower);
        m_prompter.reset();
        m_set.reset();
    }

    // --- the list ---------------------------------------------------------------------------------------

    void listShowsActiveGoodsWithFooter()
    {
        // Of the five goods in the database three are listed at first: 00000000 and 10000001 are
        // forbidden and appear only once the box is ticked. The class name in the row comes from
        // the class table, as the goods row holds just the class code and number.
        TF_Spxxgl w;
        w.resize(1100, 560);
        w.show();
        QCOMPARE(codes(w.grid()), (QStringList{"30000001", "40000001", "60000001"}));
        QCOMPARE(w.grid()->footerText(QStringLiteral("g_sn")), QStringLiteral("商品合计:"));
        QCOMPARE(w.grid()->footerText(QStringLiteral("g_name")), QStringLiteral("3"));
        QCOMPARE(w.grid()->column(QStringLiteral("g_kc"))->footerValue().value(), 15.0);
        QCOMPARE(w.grid()->text(0, QStringLiteral("gc_name")), QStringLiteral("五金"));
        QCOMPARE(w.searchLabel()->text(), QStringLiteral("输入商品相关信息查询商品(F6)："));
        // "显示禁用商品": forbidden goods and the pseudo goods too.
        w.disabledBox()->setChecked(true);
        QCOMPARE(codes(w.grid()), (QStringList{"00000000", "10000001", "30000001", "40000001", "60000001"}));
        // Two more rows are now listed, one of them with a stock of 100, and the sum is still 15.
        // The stock footer leaves forbidden goods out even while they are shown.
        QCOMPARE(w.grid()->column(QStringLiteral("g_kc"))->footerValue().value(), 15.0);
        w.disabledBox()->setChecked(false);
        saveShot(&w, QStringLiteral("list"));
    }

    // Each row changes one parameter and leaves the rest at the baseline of setUpContext. Both
    // "False" and "0" switch a column off, while an empty cs_ys leaves the colour column on, so
    // empty and off must not be treated alike.
    void columnRules_data()
    {
        QTest::addColumn<QString>("param");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("visible");
        QTest::newRow("colours off") << QStringLiteral("cs_ys") << QStringLiteral("False") << QStringLiteral("color_name") << false;
        QTest::newRow("colours empty counts as on") << QStringLiteral("cs_ys") << QString() << QStringLiteral("color_name") << true;
        QTest::newRow("shelves off") << QStringLiteral("cs_huojia") << QStringLiteral("0") << QStringLiteral("hj_name") << false;
        QTest::newRow("origin off") << QStringLiteral("cs_chandi") << QStringLiteral("False") << QStringLiteral("g_sccs") << false;
        QTest::newRow("no level prices") << QStringLiteral("cs_cs013") << QStringLiteral("False") << QStringLiteral("g_sj3") << false;
        QTest::newRow("bound operator: no stock") << QStringLiteral("cs_cgyh") << QStringLiteral("1") << QStringLiteral("g_kc") << false;
    }
    void columnRules()
    {
        QFETCH(QString, param);
        QFETCH(QString, value);
        QFETCH(QString, field);
        QFETCH(bool, visible);
        // Parameter and role are put in place before the window exists, so its columns are set up
        // under them. The role differs from the baseline 100001, which the rows about bound
        // operators and prices are run without.
        ctx().setParam(param, value);
        ctx().gRoleSn = QStringLiteral("100002");
        TF_Spxxgl w;
        w.show();
        QCOMPARE(w.grid()->column(field)->isVisible(), visible);
    }

    // The stock column is the footer sum over the matches and shows that the footer follows the
    // search: 螺丝 finds 十字螺丝刀 with 5 and 平头螺丝 with 7, so 12. The part 0000001 also occurs in
    // 10000001, which stays out because it is forbidden.
    void searchFiltersCodeNameSearchCodeSpecBarcodeAndColour_data()
    {
        QTest::addColumn<bool>("onEnter");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<double>("stock");
        QTest::newRow("name") << false << QStringLiteral("螺丝") << QStringList{"30000001", "40000001"} << 12.0;
        QTest::newRow("search code, any case") << false << QStringLiteral("szl") << QStringList{"30000001"} << 5.0;
        QTest::newRow("barcode") << false << QStringLiteral("690001") << QStringList{"30000001"} << 5.0;
        QTest::newRow("colour") << false << QStringLiteral("红") << QStringList{"30000001"} << 5.0;
        QTest::newRow("spec") << false << QStringLiteral("6寸") << QStringList{"30000001"} << 5.0;
        QTest::newRow("code part") << false << QStringLiteral("0000001") << QStringList{"30000001", "40000001", "60000001"} << 15.0;
        QTest::newRow("nothing") << false << QStringLiteral("无此商品") << QStringList{} << 0.0;
        QTest::newRow("on Enter") << true << QStringLiteral("电线") << QStringList{"60000001"} << 3.0;
    }
    void searchFiltersCodeNameSearchCodeSpecBarcodeAndColour()
    {
        QFETCH(bool, onEnter);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        QFETCH(double, stock);
        ctx().setParam(QStringLiteral("cs_hcj"), onEnter ? QStringLiteral("True") : QStringLiteral("False"));
        TF_Spxxgl w;
        w.show();
        // The class filter is set first so that only 60000001 is listed. A search that merely
        // narrowed the class would then find nothing for 螺丝, whereas two goods from another class
        // are expected.
        clickClass(w, QStringLiteral("电器"));
        typeText(w.searchEdit(), text);
        if (onEnter) {
            // Nothing happens until Enter.
            QCOMPARE(codes(w.grid()), QStringList{"60000001"});
            QCOMPARE(w.searchLabel()->text(), QStringLiteral("输入商品相关信息,回车查询(F6)："));
            QTest::keyClick(w.searchEdit(), Qt::Key_Return);
        }
        // The search replaces the class filter.
        QCOMPARE(codes(w.grid()), expected);
        QCOMPARE(w.grid()->column(QStringLiteral("g_kc"))->footerValue().value(), stock);
    }

    // The two filters exclude each other in both directions: here a class click empties the search
    // box and drops its condition. 五金 brings its own item with 5 and that of its subclass with 7,
    // which makes the footer 12; the root brings all three active goods.
    void classFilterTakesTheClassAndItsSubclasses()
    {
        TF_Spxxgl w;
        w.show();
        typeText(w.searchEdit(), QStringLiteral("电线"));
        clickClass(w, QStringLiteral("五金"));
        QCOMPARE(w.searchEdit()->text(), QString());
        QCOMPARE(codes(w.grid()), (QStringList{"30000001", "40000001"}));
        QCOMPARE(w.grid()->column(QStringLiteral("g_kc"))->footerValue().value(), 12.0);
        clickClass(w, QStringLiteral("螺丝类"));
        QCOMPARE(codes(w.grid()), QStringList{"40000001"});
        clickClass(w, QStringLiteral("所有类别"));
        QCOMPARE(codes(w.grid()).size(), 3);
        // The class search box finds a class by its name or search code.
        typeText(w.classSearchEdit(), QStringLiteral("电"));
        // Both 电器 and its subclass 电线 contain the typed character; the parent, met first in the
        // tree, becomes current. The list stays at three goods because moving the current node is
        // not a click.
        QCOMPARE(w.classTree()->currentItem()->text(0), QStringLiteral("电器"));
        QCOMPARE(codes(w.grid()).size(), 3);  // finding a class does not filter
    }

    void showClassGoodsMatchesTheClassCodeFromItsStart()
    {
        TF_Spxxgl w;
        w.show();
        // The handler works from the grid's current row, so a row must be chosen first. Item
        // 30000001 has class code 1001, which takes in 1001 and 1001100; item 40000001 has 1001100
        // and takes in just itself.
        QVERIFY(selectGridRow(w.grid(), QStringLiteral("g_sn"), QStringLiteral("30000001")));
        w.btnRClassGoodsClick();
        // 电线's code 1100100 holds "1001" but does not begin with it.
        QCOMPARE(codes(w.grid()), (QStringList{"30000001", "40000001"}));
        QVERIFY(selectGridRow(w.grid(), QStringLiteral("g_sn"), QStringLiteral("40000001")));
        w.btnRClassGoodsClick();
        QCOMPARE(codes(w.grid()), QStringList{"40000001"});
    }

    void sortByAColumnAndBack()
    {
        TF_Spxxgl w;
        w.show();
        w.grid()->sortBy(QStringLiteral("g_kc"), Qt::DescendingOrder);
        QCOMPARE(codes(w.grid()), (QStringList{"40000001", "30000001", "60000001"}));
        w.grid()->sortBy(QStringLiteral("gc_name"), Qt::AscendingOrder);
        // The order expected is that of the characters' code points: 五 (4E94), 电 (7535), 螺 (87BA).
        // Sorted by pinyin 五金 would come last, so a change of the collation breaks this
        // comparison.
        QCOMPARE(mdtest::columnTexts(w.grid(), QStringLiteral("gc_name")), (QStringList{"五金", "电线", "螺丝类"}));
        // No column sorted any more: the list keeps its last order.
        w.grid()->clearSort();
        QCOMPARE(mdtest::columnTexts(w.grid(), QStringLiteral("gc_name")), (QStringList{"五金", "电线", "螺丝类"}));
    }

    // Forbidding takes an item out of the active list, which would lose the user's place. The
    // window therefore ticks the box for forbidden goods and stays on the item. The same entry
    // works as a switch: used again, it brings g_jy from 1 back to 0.
    void forbidKeepsTheItemInSight()
    {
        TF_Spxxgl w;
        w.show();
        QVERIFY(selectGridRow(w.grid(), QStringLiteral("g_sn"), QStringLiteral("40000001")));
        QMenu menu;
        w.fillGoodsMenu(&menu);
        QVERIFY(!menuItem(&menu, "btnRForbid")->isChecked());
        // Nothing has been copied yet, so there is nothing to paste.
        QVERIFY(!menuItem(&menu, "btnRPaste")->isEnabled());
        menuItem(&menu, "btnRForbid")->trigger();
        QCOMPARE(forbidden("40000001"), 1);
        QVERIFY(w.disabledBox()->isChecked());
        QCOMPARE(w.grid()->currentText(QStringLiteral("g_sn")), QStringLiteral("40000001"));
        // A second menu is filled because the check mark is set while filling; the first one still
        // shows the state from before the click.
        QMenu again;
        w.fillGoodsMenu(&again);
        QVERIFY(menuItem(&again, "btnRForbid")->isChecked());
        w.btnRForbidClick();
        QCOMPARE(forbidden("40000001"), 0);
        // The pseudo goods is never forbidden or released.
        QVERIFY(selectGridRow(w.grid(), QStringLiteral("g_sn"), QStringLiteral("00000000")));
        w.btnRForbidClick();
        QCOMPARE(forbidden("00000000"), 1);
    }

    void batchForbidSwapsEachSelectedItem()
    {
        TF_Spxxgl w;
        w.show();
        w.disabledBox()->setChecked(true);
        // 00000000, 10000001 (forbidden), 30000001
        selectRows(w.grid(), {0, 1, 2});
        // After No, nothing may have changed. The second call has no queued answer and goes
        // through: 10000001 turns from 1 to 0, 30000001 from 0 to 1, and the pseudo goods keeps 1.
        // The batch swaps each item's own state and does not set them all alike.
        m_prompter->answer(PromptAnswer::No);
        w.btnRForbidPlClick();
        QCOMPARE(m_prompter->lastText(), kGoodsBatchForbidQuestion);
        QCOMPARE(forbidden("30000001"), 0);
        selectRows(w.grid(), {0, 1, 2});
        w.btnRForbidPlClick();
        QCOMPARE(forbidden("10000001"), 0);
        QCOMPARE(forbidden("30000001"), 1);
        QCOMPARE(forbidden("00000000"), 1);
    }

    // Covers both refusals and then a deletion. A refused item gets a message naming the obstacle
    // and no question, which the last recorded text shows.
    void deleteFromTheList()
    {
        // 60000001 has only its opening rows; 30000001 is on a sale; 40000001
        // is a component of 30000001.
        mdtest::insertRow(QStringLiteral("jxc_goodslist"), {{QStringLiteral("g_sn"), QStringLiteral("60000001")},
                                                            {QStringLiteral("gl_flag"), QStringLiteral("qc")},
                                                            {QStringLiteral("gl_djh"), QString()}});
        mdtest::insertRow(QStringLiteral("jxc_kcsp"), {{QStringLiteral("g_sn"), QStringLiteral("60000001")},
                                                       {QStringLiteral("ck_sn"), QStringLiteral("100001")}});
        mdtest::insertRow(QStringLiteral("jxc_lsxssp"), {{QStringLiteral("g_sn"), QStringLiteral("30000001")},
                                                         {QStringLiteral("gl_djh"), QStringLiteral("XS24050110001")}});
        mdtest::insertRow(QStringLiteral("jxc_plxx"), {{QStringLiteral("g_sn"), QStringLiteral("30000001")},
                                                       {QStringLiteral("pl_gsn"), QStringLiteral("40000001")},
                                                       {QStringLiteral("pl_sl"), 1}});
        TF_Spxxgl w;
        w.show();
        QVERIFY(selectGridRow(w.grid(), QStringLiteral("g_sn"), QStringLiteral("30000001")));
        w.btnDele2Click();
        QCOMPARE(m_prompter->lastText(), QStringLiteral("该商品已发生过业务，单据号：XS24050110001 不能删除！"));
        QVERIFY(selectGridRow(w.grid(), QStringLiteral("g_sn"), QStringLiteral("40000001")));
        w.btnDele2Click();
        QCOMPARE(m_prompter->lastText(), QStringLiteral("该商品是商品“十字螺丝刀”（30000001）的配料，不能删除！"));
        QCOMPARE(codes(w.grid()).size(), 3);
        QVERIFY(selectGridRow(w.grid(), QStringLiteral("g_sn"), QStringLiteral("60000001")));
        // The answer is queued only now, after the two refusals, so that it belongs to the one
        // real question. The deletion also removes the item's opening entry and its stock row;
        // otherwise they would remain for a code that no longer exists.
        m_prompter->answer(PromptAnswer::Yes);
        w.btnDele2Click();
        QCOMPARE(m_prompter->lastText(), kGoodsDeleteQuestion);
        QCOMPARE(codes(w.grid()), (QStringList{"30000001", "40000001"}));
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_goodslist where g_sn='60000001'")), 0);
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_kcsp where g_sn='60000001'")), 0);
    }

    void exportWritesTheListedRows()
    {
        TF_Spxxgl w;
        w.show();
        clickClass(w, QStringLiteral("五金"));
        m_chosen = m_files.filePath(QStringLiteral("goods"));  // the suffix is added
        w.btnExport2Click();
        const sheet::SheetTable t = sheet::readFirstSheet(m_chosen + QStringLiteral(".xlsx"));
        QCOMPARE(t.header.mid(0, 2), (QStringList{"商品编号", "商品名称"}));
        QStringList exported;
        for (const QStringList &r : t.rows)
            exported << r.first();
        // Only the first two rows are compared, so further rows after the goods, such as totals,
        // are allowed. The next check makes sure that the item outside the chosen class is not
        // among them.
        QCOMPARE(exported.mid(0, 2), (QStringList{"30000001", "40000001"}));
        QVERIFY(!exported.contains(QStringLiteral("60000001")));
    }

    void printHandsTheListedGoodsToTheReport()
    {
        TF_Spxxgl w;
        w.show();
        clickClass(w, QStringLiteral("五金"));
        mdtest::click(&w, "btn_Prin");
        QCOMPARE(m_reports.size(), 1);
        // This refers to an element of m_reports. The second print below appends to that list and
        // may move its elements, so r must not be used after it.
        const report::Report &r = m_reports.first();
        QCOMPARE(r.variable(QStringLiteral("goodsclass")), QStringLiteral("五金"));
        const report::ReportDataset *data = r.dataset(QStringLiteral("frxDB_Goods"));
        QVERIFY(data);
        QCOMPARE(data->rowCount(), 2);
        QCOMPARE(data->value(1, QStringLiteral("g_name")).toString(), QStringLiteral("平头螺丝"));
        // The dataset carries the class name along with the goods fields, so the template can
        // print it without a lookup of its own.
        QCOMPARE(data->value(0, QStringLiteral("gc_name")).toString(), QStringLiteral("五金"));
        QVERIFY(r.prepare().pageCount() >= 1);
        // After a search the list holds goods of every class.
        typeText(w.searchEdit(), QStringLiteral("螺丝"));
        w.btn_PrinClick();
        // The class shown earlier no longer describes the list once a search has replaced it, so
        // the heading falls back to the name of the root. The two rows are the matches for 螺丝.
        QCOMPARE(m_reports.last().variable(QStringLiteral("goodsclass")), QStringLiteral("所有类别"));
        QCOMPARE(m_reports.last().dataset(QStringLiteral("frxDB_Goods"))->rowCount(), 2);
    }

    // After a select-all over a list longer than its first fetch, print,
    // batch forbid and batch delete act on every row as before, reading the
    // rows in one pass without fetching them into the list; a 取消 of the
    // read changes nothing.
    void selectAllActsWithoutFetching()
    {
        // Three first pages plus the three fixture goods leave most rows unfetched, whatever the
        // page size is. The check that fetched is below listed guards this: without it the later
        // comparisons would hold trivially.
        const int many = 3 * GridModel::kFirstPage;
        insertManyGoods(many);
        const int listed = many + 3;  // the fixture's three active goods
        const QString forbiddenCount = QStringLiteral("select count(*) from jxc_goods where coalesce(g_jy,0)*1=1");
        const int forbiddenBefore = mdtest::count(forbiddenCount);
        TF_Spxxgl w;
        w.show();
        DataGrid *g = w.grid();
        const int fetched = g->model()->fetchedCount();
        QVERIFY(fetched < listed);
        QCOMPARE(g->rowCount(), listed);

        g->view()->selectAll();
        w.btn_PrinClick();
        QCOMPARE(g->model()->fetchedCount(), fetched);
        QCOMPARE(m_reports.size(), 1);
        const report::ReportDataset *data = m_reports.first().dataset(QStringLiteral("frxDB_Goods"));
        QVERIFY(data);
        QCOMPARE(data->rowCount(), listed);
        // Row 0 is already fetched, so reading it from the grid does not disturb the count. It
        // shows that the report starts with the same item as the list. The set below then proves
        // that no row is missing or doubled, and its last code comes from far beyond the first
        // fetch.
        QCOMPARE(data->value(0, QStringLiteral("g_sn")).toString(), g->text(0, QStringLiteral("g_sn")));
        QSet<QString> printed;
        for (int r = 0; r < data->rowCount(); ++r)
            printed << data->value(r, QStringLiteral("g_sn")).toString();
        QCOMPARE(printed.size(), listed);
        QVERIFY(printed.contains(QString::number(50000000 + many - 1)));

        {
            mdtest::ScriptedDialogs dialogs;
            int atDialog = -1;
            // The count is taken while the dialog is open, after the selected rows have been read
            // for it and before closing can reload anything. The handler only looks; no deletion
            // is confirmed, so all goods are still there for the next steps.
            dialogs.then([&](QDialog *) { atDialog = g->model()->fetchedCount(); });
            g->view()->selectAll();
            w.btnRDelePlClick();
            QCOMPARE(dialogs.shown, QStringList{QStringLiteral("TF_Spxxgl_Dele")});
            QCOMPARE(atDialog, fetched);
        }

        {
            ScriptedProgress progress;
            // The cancel falls five rows past the first page, in the part of the list that has not
            // been fetched. The rows are read completely before anything is written, so the
            // forbidden count must be just as before.
            progress.cancelAt(GridModel::kFirstPage + 5, kReadingSelectedRowsText);
            g->view()->selectAll();
            w.btnRForbidPlClick();
            QCOMPARE(m_prompter->lastText(), kOperationCancelledText);
            QCOMPARE(mdtest::count(forbiddenCount), forbiddenBefore);
        }
        {
            // From here to the end of the block this object takes the questions instead of
            // m_prompter, so the text has to be read from it. It agrees by default, and the batch
            // then runs in full.
            FetchAtQuestion watch(g);
            g->view()->selectAll();
            w.btnRForbidPlClick();
            QCOMPARE(watch.lastText(), kGoodsBatchForbidQuestion);
            QCOMPARE(watch.fetched, fetched);
        }
        // Every listed item forbidden; the ones forbidden before stay so.
        QCOMPARE(mdtest::count(forbiddenCount), forbiddenBefore + listed);
    }

    // Each entry opens its window; the price-label entries preview labels.
    void entriesOpenTheirWindows_data()
    {
        QTest::addColumn<QString>("item");
        QTest::addColumn<QString>("window");  // '' for a previewed report
        QTest::newRow("btnImport2") << QStringLiteral("btnImport2") << QStringLiteral("TF_Spxxgl_Import");
        QTest::newRow("btn_Txm") << QStringLiteral("btn_Txm") << QStringLiteral("TF_Tmdy");
        QTest::newRow("btnRDelePl") << QStringLiteral("btnRDelePl") << QStringLiteral("TF_Spxxgl_Dele");
        QTest::newRow("btnRJmModi") << QStringLiteral("btnRJmModi") << QStringLiteral("TF_Spxxgl_JmModi");
        QTest::newRow("btnRPfj") << QStringLiteral("btnRPfj") << QStringLiteral("TF_Spxxgl_Pfj");
        QTest::newRow("btnRPriceSele") << QStringLiteral("btnRPriceSele") << QString();
        QTest::newRow("btnRPriceAll") << QStringLiteral("btnRPriceAll") << QString();
    }
    void entriesOpenTheirWindows()
    {
        QFETCH(QString, item);
        QFETCH(QString, window);
        // init() supplies only the template of the goods list, so the one for price labels is
        // added here. It must be in place before the entry is triggered.
        QFile::copy(QStringLiteral(JXC_SOURCE_DIR "/report/goodsprice.fr3"),
                    db::programFolder() + QStringLiteral("/report/goodsprice.fr3"));
        mdtest::ScriptedDialogs dialogs;
        TF_Spxxgl w;
        w.show();
        // Entries whose names begin with btnR are reached through the context menu, which has to
        // be filled first; the rest are buttons on the window itself.
        if (item.startsWith(QStringLiteral("btnR"))) {
            QMenu menu;
            w.fillGoodsMenu(&menu);
            menuItem(&menu, qPrintable(item))->trigger();
        } else {
            mdtest::click(&w, qPrintable(item));
        }
        QCOMPARE(dialogs.shown, window.isEmpty() ? QStringList() : QStringList{window});
        QCOMPARE(m_reports.size(), window.isEmpty() ? 1 : 0);
        if (window.isEmpty())
            QVERIFY(m_reports.first().dataset(QStringLiteral("frxDBDataset1")));
        // A message in place of the window, for instance about a missing template, would be
        // recorded here and fail the test.
        QVERIFY(m_prompter->texts().isEmpty());
    }

    void classMenuOnTheRoot()
    {
        // Right after opening, the tree stands on the root. There a class can be added, but the
        // root itself cannot be deleted, renamed or moved. On an ordinary class deletion becomes
        // available.
        TF_Spxxgl w;
        w.show();
        QMenu root;
        w.fillClassMenu(&root);
        QVERIFY(menuItem(&root, "btnAdd")->isEnabled());
        QVERIFY(!menuItem(&root, "btnDel")->isEnabled());
        QVERIFY(!menuItem(&root, "btnRename")->isEnabled());
        QVERIFY(!menuItem(&root, "btnMoveLevel")->isEnabled());
        clickClass(w, QStringLiteral("五金"));
        QMenu inner;
        w.fillClassMenu(&inner);
        QVERIFY(menuItem(&inner, "btnDel")->isEnabled());
    }

    // The class panel of the new-goods editor opens with the keyboard in its
    // tree: Enter chooses the current class and closes the panel.
    void classPanelTakesEnter()
    {
        TF_Spxxgl_Add editor;
        editor.show();
        QApplication::setActiveWindow(&editor);
        // Qt reports a focus widget only for an active window, so the test waits for activation
        // before it looks at the focus or sends a key to it.
        QVERIFY(QTest::qWaitForWindowActive(&editor));
        editor.btnClassClick();
        QVERIFY(editor.classPanel()->isVisible());
        QCOMPARE(QApplication::focusWidget(), editor.classTree());
        editor.classTree()->selectKey(3);
        const QString chosen = editor.classTree()->currentItem()->text(0);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QVERIFY(!editor.classPanel()->isVisible());
        QCOMPARE(mdtest::find<QLineEdit>(&editor, "edtLb")->text(), chosen);
        QCOMPARE(editor.classKey(), 3);
        // Return in a dialog can also press its default button. The tree has to use up the key, or
        // choosing a class would close the whole editor.
        QVERIFY(editor.isVisible());
    }

    void changeClassOfTheSelectedGoods()
    {
        TF_Spxxgl w;
        w.show();
        selectRows(w.grid(), {0, 1});
        mdtest::ScriptedDialogs dialogs;
        // Runs while btnRModiLbClick waits for the dialog, so it is queued beforehand. Rows 0 and
        // 1 are 30000001 and 40000001; key 6 is the class with code 1100100.
        dialogs.then([](QDialog *d) {
            QCOMPARE(mdtest::find<QLabel>(d, "lblCount")->text(), QStringLiteral("2"));
            auto *tree = mdtest::find<GoodsClassTree>(d, "tvClass");
            tree->selectKey(6);
            mdtest::click(d, "btnOK");
        });
        w.btnRModiLbClick();
        // The two moved goods join 60000001, which was in that class already, hence 3. The keys
        // passed through gSeleKey are cleared afterwards, so the next dialog does not pick them
        // up.
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_goods where gc_sn='1100100'")), 3);
        QCOMPARE(ctx().gSeleKey, QString());
    }

    // --- the editors from the list ------------------------------------------------------------------------------

    void addAndPasteThroughTheList()
    {
        TF_Spxxgl w;
        w.show();
        mdtest::ScriptedDialogs dialogs;
        dialogs.then([](QDialog *d) {
            auto *editor = static_cast<TF_Spxxgl_Add *>(d);
            editor->classTree()->selectKey(3);
            editor->btnClassOKClick();
            // The proposed code continues the goods of class 3: 30000001 exists, so 30000002 comes
            // next, and after saving 30000003. F5 saves and leaves the editor open for another
            // item, with an empty name.
            QCOMPARE(mdtest::find<QLineEdit>(d, "edtSpbh")->text(), QStringLiteral("30000002"));
            mdtest::find<QLineEdit>(d, "edtSpmc")->setText(QStringLiteral("一字螺丝刀"));
            QTest::keyClick(d, Qt::Key_F5);
            QCOMPARE(editor->lastSavedCode(), QStringLiteral("30000002"));
            // Still open, with the next code of the class proposed.
            QVERIFY(d->isVisible());
            QCOMPARE(mdtest::find<QLineEdit>(d, "edtSpbh")->text(), QStringLiteral("30000003"));
            QCOMPARE(mdtest::find<QLineEdit>(d, "edtSpmc")->text(), QString());
        });
        w.btnAdd2Click();
        QCOMPARE(ctx().gAddMode, QString());
        QVERIFY(codes(w.grid()).contains(QStringLiteral("30000002")));

        // Copy and paste: a new item of the same class with the copied fields.
        QVERIFY(selectGridRow(w.grid(), QStringLiteral("g_sn"), QStringLiteral("30000001")));
        w.btnCopyClick();
        QVERIFY(w.hasCopy());
        dialogs.then([](QDialog *d) {
            QCOMPARE(mdtest::find<QLineEdit>(d, "edtLb")->text(), QStringLiteral("五金"));
            QCOMPARE(mdtest::find<QLineEdit>(d, "edtSpbh")->text(), QStringLiteral("30000003"));
            QCOMPARE(mdtest::find<QLineEdit>(d, "edtSpmc")->text(), QStringLiteral("十字螺丝刀"));
            QCOMPARE(mdtest::find<QLineEdit>(d, "edtGgxh")->text(), QStringLiteral("6寸"));
            QCOMPARE(mdtest::find<CurrencyEdit>(d, "edtSj")->value(), 12.5);
            QCOMPARE(mdtest::find<QLineEdit>(d, "edtTxm")->text(), QString());  // the barcode is not copied
        });
        w.btnPasteClick();
        // The handler never saves, and still the copy is gone. Opening the editor by paste uses it
        // up, whatever the user does there afterwards.
        QVERIFY(!w.hasCopy());
        QCOMPARE(ctx().gSubTag, QString());
    }

    void modifyThroughTheListMovesToTheNewCode()
    {
        // Inserted directly because it needs a unit outside the unit table and a commission by
        // percentage. Its kind 2 must bring up the caption 提成比例 and the stored 3.5.
        mdtest::insertRow(QStringLiteral("jxc_goods"),
                          {{QStringLiteral("g_sn"), QStringLiteral("50000001")}, {QStringLiteral("g_name"), QStringLiteral("木箱")},
                           {QStringLiteral("gc_sn"), QStringLiteral("1001")}, {QStringLiteral("gc_cid"), 3},
                           {QStringLiteral("g_jy"), 0}, {QStringLiteral("dw_name"), QStringLiteral("箱")},
                           {QStringLiteral("g_tclb"), 2}, {QStringLiteral("g_tc"), 3.5}});
        TF_Spxxgl w;
        w.show();
        QVERIFY(selectGridRow(w.grid(), QStringLiteral("g_sn"), QStringLiteral("50000001")));
        mdtest::ScriptedDialogs dialogs;
        dialogs.then([](QDialog *d) {
            QCOMPARE(ctx().gListCaller, QStringLiteral("spxxgl_modi"));
            // A unit the unit table no longer has is shown and kept.
            QCOMPARE(mdtest::find<QComboBox>(d, "ComDw")->currentText(), QStringLiteral("箱"));
            QCOMPARE(mdtest::find<QLabel>(d, "lblTc")->text(), QStringLiteral("提成比例："));
            QCOMPARE(mdtest::find<CurrencyEdit>(d, "edtTc")->value(), 3.5);
            // Opening stock and average cost belong to a new item. They are hidden when an
            // existing one is changed.
            QVERIFY(!mdtest::find<CurrencyEdit>(d, "edtQckc")->isVisible());
            QVERIFY(!mdtest::find<CurrencyEdit>(d, "edtPjjj")->isVisible());
            // A change of the name leaves the code alone.
            ctx().setParam(QStringLiteral("cs_pyjm"), QStringLiteral("True"));
            mdtest::find<QLineEdit>(d, "edtSpmc")->setText(QStringLiteral("大木箱"));
            QCOMPARE(mdtest::find<QLineEdit>(d, "edtSpbh")->text(), QStringLiteral("50000001"));
            mdtest::find<QLineEdit>(d, "edtSpbh")->setText(QStringLiteral("50000009"));
            QTest::keyClick(d, Qt::Key_F5);
        });
        mdtest::doubleClickRow(w.grid(), w.grid()->currentRow());
        QCOMPARE(dialogs.shown, QStringList{"TF_Spxxgl_Modi"});
        // The row is looked up again under the new code 50000009. Searching by the old one would
        // find nothing and lose the place in the list. The context marks set for the editor are
        // cleared once it has closed.
        QCOMPARE(w.grid()->currentText(QStringLiteral("g_sn")), QStringLiteral("50000009"));
        QCOMPARE(w.grid()->currentText(QStringLiteral("g_name")), QStringLiteral("大木箱"));
        QCOMPARE(w.grid()->currentText(QStringLiteral("dw_name")), QStringLiteral("箱"));
        QCOMPARE(ctx().gSeleMode, QString());
        QCOMPARE(ctx().gListCaller, QString());
    }

    // --- the new-goods editor on its own ----------------------------------------------------------------------

    void newEditorClassChoice_data()
    {
        QTest::addColumn<QString>("spbh");
        QTest::addColumn<QString>("pyjm");
        QTest::addColumn<QString>("code");
        QTest::newRow("codes by class") << QStringLiteral("True") << QStringLiteral("False") << QStringLiteral("30000002");
        QTest::newRow("codes by name") << QStringLiteral("False") << QStringLiteral("True") << QStringLiteral("GS");
        QTest::newRow("neither: the box stays") << QStringLiteral("0") << QStringLiteral("0") << QStringLiteral("typed");
    }
    void newEditorClassChoice()
    {
        QFETCH(QString, spbh);
        QFETCH(QString, pyjm);
        QFETCH(QString, code);
        ctx().setParam(QStringLiteral("cs_spbh"), spbh);
        ctx().setParam(QStringLiteral("cs_pyjm"), pyjm);
        TF_Spxxgl_Add editor;
        // The mode is set before show() and names the caller. The goods list as caller keeps the
        // editor open after saving, while a purchase caller closes it, so a test that saves has to
        // choose it deliberately.
        ctx().gAddMode = QStringLiteral("spxxgl");
        editor.show();
        auto *edtSpbh = mdtest::find<QLineEdit>(&editor, "edtSpbh");
        // A marker text entered first. Without it the third case could not tell a box left alone
        // from one that was cleared.
        edtSpbh->setText(QStringLiteral("typed"));
        editor.btnClassClick();
        QVERIFY(editor.classPanel()->isVisible());
        // The root cannot be chosen: the panel stays.
        editor.classTree()->selectKey(1);
        editor.btnClassOKClick();
        QVERIFY(editor.classPanel()->isVisible());
        QCOMPARE(mdtest::find<QLineEdit>(&editor, "edtLb")->text(), QString());
        editor.classTree()->selectKey(3);
        editor.btnClassOKClick();
        QVERIFY(!editor.classPanel()->isVisible());
        QCOMPARE(mdtest::find<QLineEdit>(&editor, "edtLb")->text(), QStringLiteral("五金"));
        QCOMPARE(editor.classSn(), QStringLiteral("1001"));
        mdtest::find<QLineEdit>(&editor, "edtSpmc")->setText(QStringLiteral("钢丝"));
        QCOMPARE(edtSpbh->text(), code);
        editor.reject();
    }

    void theEditorsClassMenu()
    {
        TF_Spxxgl_Add editor;
        ctx().gAddMode = QStringLiteral("spxxgl");
        editor.show();
        editor.btnClassClick();
        auto state = [&editor](const char *action) {
            // The menu decides what is enabled just before it opens, from the current class.
            // Emitting the signal brings that up to date without opening the menu, so the class
            // must be selected before each call.
            Q_EMIT editor.classMenu()->aboutToShow();
            return menuItem(editor.classMenu(), action)->isEnabled();
        };
        // On the root only "创建类别(&X)"; the seeded default class is never deleted.
        editor.classTree()->selectKey(1);
        QVERIFY(state("actAddClass") && !state("actDelClass") && !state("actRenameClass"));
        editor.classTree()->selectKey(2);
        QVERIFY(state("actRenameClass") && !state("actDelClass"));
        // Also refreshes the menu for class 5 and so leaves deletion enabled; trigger() does
        // nothing on a disabled action. The refusal tested further down comes from the command
        // itself, not from a greyed entry.
        editor.classTree()->selectKey(5);
        QVERIFY(state("actDelClass"));
        menuItem(editor.classMenu(), "actAddClass")->trigger();
        // The new class goes below the current one and becomes current itself, under a provisional
        // name.
        QCOMPARE(editor.classTree()->currentItem()->text(0), QStringLiteral("新类别"));
        QCOMPARE(editor.classTree()->currentItem()->parent()->text(0), QStringLiteral("电器"));
        // A class whose goods lie below it is not deleted.
        editor.classTree()->selectKey(3);
        menuItem(editor.classMenu(), "actDelClass")->trigger();
        QCOMPARE(m_prompter->lastText(), QStringLiteral("该类别下有商品信息，不能删除！"));
        QVERIFY(editor.classTree()->nodeOfKey(3));
        editor.reject();
    }

    void newEditorCostsAndCommission()
    {
        TF_Spxxgl_Add editor;
        ctx().gAddMode = QStringLiteral("spxxgl");
        editor.show();
        auto *stock = mdtest::find<CurrencyEdit>(&editor, "edtQckc");
        auto *average = mdtest::find<CurrencyEdit>(&editor, "edtPjjj");
        auto *total = mdtest::find<CurrencyEdit>(&editor, "edtCbze");
        // The three boxes are tied together: 5 pieces at 4 give a total of 20, and a total of 30
        // entered by hand gives back 30 / 5 = 6 as the average. The stock is set first because it
        // is the divisor.
        stock->setValue(5);
        average->setValue(4);
        QCOMPARE(total->value(), 20.0);
        total->setValue(30);
        QCOMPARE(average->value(), 6.0);
        auto *kind = mdtest::find<QComboBox>(&editor, "comTclb");
        auto *value = mdtest::find<CurrencyEdit>(&editor, "edtTc");
        auto *caption = mdtest::find<QLabel>(&editor, "lblTc");
        auto *unit = mdtest::find<QLabel>(&editor, "lblTcUnit");
        QCOMPARE(kind->count(), 4);
        QVERIFY(!value->isEnabled());
        kind->setCurrentIndex(1);
        QCOMPARE(caption->text(), QStringLiteral("每件提成："));
        QCOMPARE(unit->text(), QStringLiteral("元"));
        QVERIFY(value->isEnabled() && unit->isVisible());
        // An amount is entered so that the next change of kind has something to clear. The 2 yuan
        // per piece must not turn into 2 percent, so the value returns to 0 when the kind changes.
        value->setValue(2);
        kind->setCurrentIndex(3);
        QCOMPARE(caption->text(), QStringLiteral("提成比例："));
        QCOMPARE(unit->text(), QStringLiteral("%"));
        QCOMPARE(value->value(), 0.0);
        kind->setCurrentIndex(0);
        QCOMPARE(caption->text(), QStringLiteral("提成金额："));
        // Kind 0 has no unit, and its value box starts disabled. Visibility can be tested only
        // because the editor is shown; a child of a hidden window always counts as not visible.
        QVERIFY(!unit->isVisible());
        // The level prices follow cs_cs013; the warehouse is the default one.
        QVERIFY(mdtest::find<CurrencyEdit>(&editor, "edtSj5")->isVisible());
        QCOMPARE(mdtest::find<CodeComboBox>(&editor, "comCk")->currentText(), QStringLiteral("主仓库"));
        editor.reject();
    }

    void theUnitListHandsItsChoiceBack()
    {
        // Entry 0 of the unit box is a command and not a unit: it opens the unit window and puts
        // the unit chosen there into the box.
        TF_Spxxgl_Add editor;
        ctx().gAddMode = QStringLiteral("spxxgl");
        editor.show();
        auto *unit = mdtest::find<QComboBox>(&editor, "ComDw");
        QCOMPARE(unit->itemText(0), QStringLiteral("增加新单位..."));
        QCOMPARE(unit->currentIndex(), -1);
        mdtest::ScriptedDialogs dialogs;
        dialogs.then([](QDialog *d) {
            QCOMPARE(ctx().gListCaller, QStringLiteral("spxxgl_add"));
            QVERIFY(selectGridRow(mdtest::find<DataGrid>(d, "dbgList"), QStringLiteral("dw_name"), QStringLiteral("套")));
            mdtest::click(d, "btnOK");
        });
        // The signal is emitted by hand because setting the index in code does not send activated;
        // only a user's choice does.
        Q_EMIT unit->activated(0);
        QCOMPARE(dialogs.shown, QStringList{"TF_Dwgl"});
        QCOMPARE(unit->currentText(), QStringLiteral("套"));
        QCOMPARE(ctx().gListCaller, QString());
        // Closed without a choice: the unit stays empty.
        dialogs.then([](QDialog *) {});
        Q_EMIT unit->activated(0);
        // The box held 套 from the first round, and still ends up with no selection. Neither the
        // command entry nor the earlier unit stays behind when the window is closed without a
        // choice.
        QCOMPARE(unit->currentIndex(), -1);
        editor.reject();
    }

    void aPurchaseCallerGetsTheCodeAndTheEditorCloses()
    {
        TF_Spxxgl_Add editor;
        ctx().gAddMode = QStringLiteral("cgjh");
        // The value going in is the caller's mark; on saving it is replaced by the new code, which
        // is how the purchase side learns what was created.
        ctx().gSeleValue = QStringLiteral("cgjh");
        editor.show();
        QVERIFY(!mdtest::find<CurrencyEdit>(&editor, "edtQckc")->isVisible());
        editor.classTree()->selectKey(5);
        editor.btnClassOKClick();
        mdtest::find<QLineEdit>(&editor, "edtSpmc")->setText(QStringLiteral("插座"));
        editor.saveValue();
        QVERIFY(!editor.isVisible());
        // Class 5 has no goods yet, so numbering starts at 50000001. With this caller the editor
        // closes after one save, unlike the mode spxxgl.
        QCOMPARE(ctx().gSeleValue, QStringLiteral("50000001"));
        // The hidden opening stock still writes its rows, with quantity 0.
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_kcsp where g_sn='50000001' and kc_sl=0")), 1);
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_goodslist where g_sn='50000001' and gl_flag='qc'")), 1);
    }

    // A gift item saved, the editor is ready for the next item: that one
    // starts as an ordinary item, not a gift.
    void theNextItemStartsWithoutTheGiftMark()
    {
        // Saves two goods in a row from the same open editor. The class chosen for the first
        // remains in force, so only a name is entered for the second. A gift mark carried over
        // would silently store it with g_iszp set.
        TF_Spxxgl_Add editor;
        ctx().gAddMode = QStringLiteral("spxxgl");
        editor.show();
        editor.classTree()->selectKey(5);
        editor.btnClassOKClick();
        auto *gift = mdtest::find<QCheckBox>(&editor, "chkZp");
        QVERIFY(!gift->isChecked());
        mdtest::find<QLineEdit>(&editor, "edtSpmc")->setText(QStringLiteral("赠品扳手"));
        gift->setChecked(true);
        editor.saveValue();
        QVERIFY(editor.isVisible());
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_goods where g_name='赠品扳手' and g_iszp<>0")), 1);
        QVERIFY(!gift->isChecked());
        mdtest::find<QLineEdit>(&editor, "edtSpmc")->setText(QStringLiteral("扳手"));
        editor.saveValue();
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_goods where g_name='扳手' and g_iszp=0")), 1);
        editor.reject();
    }

    // Fills the editor with plausible values and two components, then takes three pictures: the
    // form, the class panel and the pick panel. The checks on the component grid make sure the
    // pictures show a filled list.
    void screenshotOfTheNewGoodsEditor()
    {
        TF_Spxxgl_Add editor;
        ctx().gAddMode = QStringLiteral("spxxgl");
        editor.show();
        editor.classTree()->selectKey(3);
        editor.btnClassOKClick();
        mdtest::find<QLineEdit>(&editor, "edtSpmc")->setText(QStringLiteral("工具套装"));
        mdtest::find<QLineEdit>(&editor, "edtGgxh")->setText(QStringLiteral("12件套"));
        mdtest::find<QLineEdit>(&editor, "edtBz")->setText(QStringLiteral("含螺丝刀与螺丝"));
        mdtest::find<CurrencyEdit>(&editor, "edtJj")->setValue(58);
        mdtest::find<CurrencyEdit>(&editor, "edtSj")->setValue(88);
        mdtest::find<CurrencyEdit>(&editor, "edtQckc")->setValue(10);
        mdtest::find<CurrencyEdit>(&editor, "edtPjjj")->setValue(56.5);
        mdtest::find<QCheckBox>(&editor, "chkPl")->setChecked(true);
        mdtest::ScriptedDialogs dialogs;
        for (const char *part : {"30000001", "40000001"}) {
            editor.btnAddPlClick();
            QVERIFY(selectGridRow(editor.pickGrid(), QStringLiteral("g_sn"), QString::fromLatin1(part)));
            // Queued before btnPickOKClick, which opens the quantity dialog and waits for it. Each
            // round of the loop needs its own handler, as one is used up per dialog.
            dialogs.then([](QDialog *d) {
                static_cast<TF_Spxxgl_Sele *>(d)->quantityEdit()->setValue(2);
                static_cast<TF_Spxxgl_Sele *>(d)->btnOKClick();
            });
            editor.btnPickOKClick();
        }
        QCOMPARE(editor.materialGrid()->rowCount(), 2);
        QCOMPARE(editor.materialGrid()->footerText(QStringLiteral("pl_gsn")), QStringLiteral("记录数：2"));
        saveShot(&editor, QStringLiteral("add"));
        editor.btnClassClick();
        saveShot(&editor, QStringLiteral("add_class_panel"));
        editor.btnClassExitClick();
        editor.btnAddPlClick();
        saveShot(&editor, QStringLiteral("add_pick_panel"));
        editor.reject();
        editor.reject();
    }
};

// Makes the class known to the common test runner. The moc file is included after the class
// because a class with Q_OBJECT defined in a .cpp file needs its generated code in the same unit,
// where the full definition is visible.
JXC_TEST_CLASS(SpxxglTest)
#include "tst_spxxgl.moc"
