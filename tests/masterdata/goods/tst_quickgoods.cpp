// The quick goods editor: a new item handed back to a stand-in goods
// browser through gSeleValue, its opening stock in the chosen warehouse,
// the refusals of its save, its material lines under the operator's own
// provisional key, class moves through the class routine, the photo kept
// aside until the save, and the fixed lists with their windows.
#include "fixture.h"
#include "../mdtestutil.h"
#include "testregistry.h"

#include "core/base/context.h"
#include "core/db/db.h"
#include "core/base/prompt.h"
#include "masterdata/goods/spxxglpic.h"
#include "masterdata/goods/picture.h"
#include "masterdata/goods/spxxglsele.h"
#include "masterdata/goods/cgjhgoodsadd.h"
#include "masterdata/goods/cgjhgoodsaddlogic.h"
#include "ui/classtree.h"
#include "ui/codecombo.h"
#include "ui/currencyedit.h"
#include "ui/datagrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

using namespace jxc;
using namespace jxc::masterdata;

namespace {

// Drives the goods editor and its save routine against a temporary account set and then reads the
// tables to see what was written. The window tests queue a script on ScriptedDialogs before
// browserAddsGoods() opens the modal editor; the script works the widgets while that call is
// blocked, and the checks on the result follow its return. The tests of the save alone fill a
// GoodsInput with item() and pass it to QuickGoodsLogic without a window. All of them share the
// global ctx() and the database, which init() sets up anew before each test, so none may rely on
// rows or values left by another.
const QString kToday = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));

// The key is written to gc_cid as well. Keys 1 (the root) and 2 (默认类别) are in the account set
// already, so callers start at 3.
void insertClass(int key, int pid, const QString &sn, const QString &name)
{
    mdtest::insertRow(QStringLiteral("jxc_goodsclass"), {{QStringLiteral("gc_key"), key},
                                                         {QStringLiteral("gc_pid"), pid},
                                                         {QStringLiteral("gc_cid"), key},
                                                         {QStringLiteral("gc_sn"), sn},
                                                         {QStringLiteral("gc_name"), name}});
}

// The row is an ordinary item unless the caller says otherwise. gc_cid stays 2 whatever classSn is
// given, so an item put into class 1001100 still carries 2 there unless the extra values replace
// it.
void insertGoods(const QString &code, const QString &name, const QString &classSn = QStringLiteral("1000"),
                 const QVariantMap &more = {})
{
    QVariantMap values{{QStringLiteral("g_sn"), code},     {QStringLiteral("g_name"), name},
                       {QStringLiteral("gc_sn"), classSn}, {QStringLiteral("gc_cid"), 2},
                       {QStringLiteral("g_jy"), 0},        {QStringLiteral("g_tssp"), 0}};
    // QVariantMap::insert replaces an existing key, so the extra values win over the defaults:
    // {g_tssp: 1} turns the 0 above into 1.
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        values.insert(it.key(), it.value());
    mdtest::insertRow(QStringLiteral("jxc_goods"), values);
}

// The product may be a real code or an operator's provisional key such as -1bob. The warehouse is
// filled on purpose: materialLinesAreTheOperatorsOwn() can then see that a copied line does not
// take it along.
void insertLine(const QString &product, const QString &component, double qty, const QString &who,
                const QString &note = QString())
{
    mdtest::insertRow(QStringLiteral("jxc_plxx"), {{QStringLiteral("g_sn"), product},
                                                   {QStringLiteral("pl_gsn"), component},
                                                   {QStringLiteral("pl_sl"), qty},
                                                   {QStringLiteral("pl_note"), note},
                                                   {QStringLiteral("a_name"), who},
                                                   {QStringLiteral("ck_sn"), QStringLiteral("100001")}});
}

QVariantMap row(const QString &sql, const QVariantList &binds = {})
{
    const QList<QVariantMap> rows = db::selectRows(sql, binds);
    // No row and several rows both give an empty map, so a duplicate fails a value check just as a
    // missing row does. A check for null, empty or zero passes on that empty map too, so it needs
    // a check of a filled column beside it.
    return rows.size() == 1 ? rows.first() : QVariantMap();
}

// A goods browser of the sales window as it opens the editor: it sets
// nothing, shows it and takes the new code from gSeleValue.
QString browserAddsGoods(TF_Cgjh_Goods_Add &editor)
{
    // gSeleValue is deliberately left alone here, so a value left over from earlier reaches the
    // editor, which has to empty it itself.
    ctx().gSeleKey.clear();
    // Blocks until the window closes. The script for the window must be queued before this call,
    // since nothing after it runs while the window is open.
    runDialog(&editor);
    const QString code = ctx().gSeleValue;
    ctx().gSeleValue.clear();
    return code;
}

// The result is never null. QVERIFY cannot be used in a function that returns a value, so a wrong
// object name ends the whole run through qFatal, with the name in the message.
template <class T>
T *field(QObject *w, const char *name)
{
    T *f = mdtest::find<T>(w, name);
    if (!f)
        qFatal("no field %s", name);
    return f;
}

// Chooses a class in the class panel as "确认" does.
void chooseClass(TF_Cgjh_Goods_Add *w, int key)
{
    // The panel has to be open before the key is selected, and only the OK handler takes the
    // selection over. It also proposes a goods code, so a test that wants its own code must type
    // it after this call.
    w->btnClassClick();
    w->classTree()->selectKey(key);
    w->btnClassOKClick();
}

// Reads the database at each call, so a test sees the parent and code as they are after a move.
// The name must be unique among the classes for the answer to mean anything.
GoodsClass classNamed(const QString &name)
{
    return GoodsClassLogic::classOfKey(
        db::getSqlValue(QStringLiteral("select gc_key from jxc_goodsclass where gc_name=?"), {name}).toInt());
}

// Looks under -1admin, the provisional key made of -1 and the login name that init() sets. Sorting
// by id means a comparison with {M1, M2} checks the order of the lines as well as their presence.
QStringList lineComponents()
{
    QStringList list;
    for (const QVariantMap &r : db::selectRows(QStringLiteral("select pl_gsn from jxc_plxx where g_sn=? and a_name=? "
                                                              "order by id"),
                                               {QStringLiteral("-1admin"), QStringLiteral("admin")}))
        list << r.value(QStringLiteral("pl_gsn")).toString();
    return list;
}

// Lets the photo window run without hardware. The view is an empty label owned by its Qt parent,
// and capture() gives a filled 32 by 24 frame, so there is a real image to save.
class FakeCamera : public CameraSource {
public:
    bool isAvailable() const override { return true; }
    QWidget *createView(QWidget *parent) override { return new QLabel(QStringLiteral("camera"), parent); }
    void start() override {}
    void stop() override {}
    QImage capture() override
    {
        QImage frame(32, 24, QImage::Format_RGB32);
        frame.fill(Qt::blue);
        return frame;
    }
};

void saveShot(QWidget *w, const QString &name)
{
    QDir().mkpath(QStringLiteral("/tmp/shots"));
    // Pending layout and paint events are handled first, or the picture could show the window
    // before its latest changes. The result of the save is ignored, so an unwritable folder does
    // not fail a test.
    QCoreApplication::processEvents();
    w->grab().save(QStringLiteral("/tmp/shots/bulk_%1.png").arg(name));
}

} // namespace

// Qt Test calls init() and cleanup() around each test slot, and around each row of a slot that has
// a _data partner.
class QuickGoodsTest : public QObject {
    Q_OBJECT

    std::unique_ptr<jxctest::TempAccountSet> m_set;
    // Collects the prompts raised during one test. A new one for each test keeps texts() exact, so
    // a check can demand one certain prompt or none at all.
    std::unique_ptr<ScriptedPrompter> m_prompter;

    // Gives an input that the save accepts as it stands, so a test changes just the field it is
    // about. The warehouse is 100001, not the default one that init() creates, and fields not set
    // here keep the defaults of GoodsInput.
    GoodsInput item(const QString &code, const QString &name = QStringLiteral("快递袋")) const
    {
        GoodsInput in;
        in.className = QStringLiteral("默认类别");
        in.classSn = QStringLiteral("1000");
        in.classCid = 2;
        in.code = code;
        in.name = name;
        in.openingWarehouse = QStringLiteral("100001");
        return in;
    }

private Q_SLOTS:
    void init()
    {
        m_set = std::make_unique<jxctest::TempAccountSet>();
        m_prompter = std::make_unique<ScriptedPrompter>();
        // The reset stands before the settings so that the values below are the ones the test runs
        // with. The login name matters most, as the provisional key -1admin is built from it.
        ctx().reset();
        ctx().gAdminName = QStringLiteral("admin");
        ctx().gAdminSn = QStringLiteral("100001");
        ctx().gRoleSn = QStringLiteral("100001");
        ctx().setXsws(2);
        ctx().setCbjs(2);
        ctx().setParam(QStringLiteral("cs_pyjm"), QStringLiteral("False"));
        ctx().setParam(QStringLiteral("cs_spbh"), QStringLiteral("True"));
        // A second warehouse that is the default one.
        db::execSql(QStringLiteral("update jxc_ckxx set ck_default=0"));
        // The flag is taken off the existing warehouses first, so exactly one default remains.
        // With 100002 as the default, a test can tell the editor's use of the default from a mere
        // use of 100001.
        mdtest::insertRow(QStringLiteral("jxc_ckxx"), {{QStringLiteral("ck_sn"), QStringLiteral("100002")},
                                                       {QStringLiteral("ck_name"), QStringLiteral("门店仓")},
                                                       {QStringLiteral("ck_default"), 1}});
    }
    void cleanup()
    {
        // Taken down in the reverse order of init(), so the prompter goes while the account set
        // still exists.
        m_prompter.reset();
        m_set.reset();
    }

    // --- hand-back and opening stock --------------------------------------------------------------------------

    void browserReceivesTheNewItem()
    {
        ctx().gSeleValue = QStringLiteral("left over");
        mdtest::ScriptedDialogs dialogs;
        // The script runs inside the modal loop. A failed QCOMPARE in it returns from the lambda
        // alone, so the checks after browserAddsGoods() still run and may report further failures
        // that have the same cause.
        dialogs.then([](QDialog *d) {
            auto *w = static_cast<TF_Cgjh_Goods_Add *>(d);
            QCOMPARE(d->windowTitle(), QStringLiteral("增加商品"));
            // While the window is open gSubTag holds the key under which material lines are stored
            // before the item has a code. It is empty again after closing, as checked below.
            QCOMPARE(ctx().gSubTag, QStringLiteral("-1admin"));
            QCOMPARE(ctx().gSeleValue, QString());
            QCOMPARE(field<CodeComboBox>(d, "comCk")->currentText(), QStringLiteral("门店仓"));
            QCOMPARE(field<QComboBox>(d, "comHjxx")->currentText(), QStringLiteral("默认货架"));
            QCOMPARE(field<QComboBox>(d, "ComDw")->itemText(0), QStringLiteral("增加新单位..."));
            QCOMPARE(field<QComboBox>(d, "comColor")->itemText(0), QStringLiteral("增加新颜色..."));
            chooseClass(w, 2);
            QCOMPARE(field<QLineEdit>(d, "edtLb")->text(), QStringLiteral("默认类别"));
            QCOMPARE(field<QLineEdit>(d, "edtSpbh")->text(), QStringLiteral("20000001"));
            field<QLineEdit>(d, "edtSpmc")->setText(QStringLiteral("快递袋"));
            field<QLineEdit>(d, "edtGgxh")->setText(QStringLiteral(" 大号 "));
            auto *unit = field<QComboBox>(d, "ComDw");
            // Entry 0 of this list opens a window for a new unit, so the unit is looked up by its
            // text and not by a fixed position.
            unit->setCurrentIndex(unit->findText(QStringLiteral("台")));
            field<CurrencyEdit>(d, "edtJj")->setValue(8);
            field<CurrencyEdit>(d, "edtSj")->setValue(12);
            field<CurrencyEdit>(d, "edtQckc")->setValue(5);
            // The average differs from the purchase price of 8 so that the total shows which one
            // is used: 5 × 8.5 gives 42.5, while 5 × 8 would give 40.
            field<CurrencyEdit>(d, "edtPjjj")->setValue(8.5);
            QCOMPARE(field<CurrencyEdit>(d, "edtCbze")->value(), 42.5);
            field<QCheckBox>(d, "chkZp")->setChecked(true);
            saveShot(d, QStringLiteral("quickgoods"));
            QTest::keyClick(d, Qt::Key_F5);
            QVERIFY(!d->isVisible());
        });
        TF_Cgjh_Goods_Add editor;
        QCOMPARE(browserAddsGoods(editor), QStringLiteral("20000001"));
        QCOMPARE(ctx().gSeleKey, QString());
        QCOMPARE(ctx().gSubTag, QString());
        QVERIFY(m_prompter->texts().isEmpty());

        const QVariantMap g = row(QStringLiteral("select * from jxc_goods where g_sn='20000001'"));
        QCOMPARE(g.value("g_name").toString(), QStringLiteral("快递袋"));
        // The short code is built from the name, with the first pinyin letter of each character:
        // 快, 递, 袋 give K, D, D.
        QCOMPARE(g.value("g_jm").toString(), QStringLiteral("KDD"));
        QCOMPARE(g.value("gg_name").toString(), QStringLiteral("大号"));
        QCOMPARE(g.value("dw_name").toString(), QStringLiteral("台"));
        QCOMPARE(g.value("hj_name").toString(), QStringLiteral("默认货架"));
        QCOMPARE(g.value("color_name").toString(), QString());
        QCOMPARE(g.value("g_jj").toDouble(), 8.0);
        // The purchase price is stored twice, in g_jj and g_scjj. The average goes to g_pjjj, and
        // g_hyj takes the stock value of 42.5.
        QCOMPARE(g.value("g_scjj").toDouble(), 8.0);
        QCOMPARE(g.value("g_pjjj").toDouble(), 8.5);
        QCOMPARE(g.value("g_hyj").toDouble(), 42.5);
        QCOMPARE(g.value("g_kc").toDouble(), 5.0);
        QCOMPARE(g.value("g_sj").toDouble(), 12.0);
        QCOMPARE(g.value("g_iszp").toInt(), 1);
        QCOMPARE(g.value("g_tssp").toInt(), 0);
        QCOMPARE(g.value("ghs_sn").toString(), QStringLiteral("100001"));
        // Fields without an entry are stored as null, not as an empty text or 0. The name check
        // above proves that the row was found, so these two checks are not passing on an empty
        // map.
        QVERIFY(g.value("g_sptm").isNull());
        QVERIFY(g.value("g_sj1").isNull());

        // The opening stock lies in the chosen warehouse, at the average cost.
        const QVariantMap s = row(QStringLiteral("select * from jxc_kcsp where g_sn='20000001'"));
        // row() needs exactly one match, so this also shows that no second stock row was written
        // for the other warehouse.
        QCOMPARE(s.value("ck_sn").toString(), QStringLiteral("100002"));
        QCOMPARE(s.value("kc_sl").toDouble(), 5.0);
        QCOMPARE(s.value("kc_cbj").toDouble(), 8.5);
        const QVariantMap l = row(QStringLiteral("select * from jxc_goodslist where g_sn='20000001'"));
        QCOMPARE(l.value("gl_flag").toString(), QStringLiteral("qc"));
        QCOMPARE(l.value("gl_kdrq").toString(), kToday);
        QCOMPARE(l.value("ck_sn").toString(), QStringLiteral("100002"));
        QCOMPARE(l.value("ck_name").toString(), QStringLiteral("门店仓"));
        QCOMPARE(l.value("gl_dj").toDouble(), 8.5);
        QCOMPARE(l.value("gl_zje").toDouble(), 42.5);
        QCOMPARE(l.value("gl_kc").toDouble(), 5.0);
        QCOMPARE(l.value("u_name").toString(), QStringLiteral("默认员工"));
    }

    void closingWithoutSavingHandsBackNothing()
    {
        ctx().gSeleValue = QStringLiteral("20000009");
        // Plays a line that an earlier, abandoned entry left behind under the same operator's key.
        // The editor must remove it when it opens, or it would end up in the next item.
        insertLine(QStringLiteral("-1admin"), QStringLiteral("00000000"), 1, QStringLiteral("admin"));
        mdtest::ScriptedDialogs dialogs;
        dialogs.then([](QDialog *d) {
            // The operator's lines left by an entry that was not saved are gone.
            QCOMPARE(static_cast<TF_Cgjh_Goods_Add *>(d)->materialGrid()->rowCount(), 0);
            QTest::keyClick(d, Qt::Key_Escape);
        });
        TF_Cgjh_Goods_Add editor;
        QCOMPARE(browserAddsGoods(editor), QString());
        // The one item is the one the account set starts with. The count of 0 below shows that the
        // stale line was deleted from the table and not just hidden in the grid.
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_goods")), 1);
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_plxx")), 0);
        QCOMPARE(ctx().gSubTag, QString());
    }

    // The class stays chosen for the next item, the code is proposed again
    // only when a class is chosen.
    void theClassStaysForTheNextItem()
    {
        // One editor is opened twice, so the second script sees what the first left in it. The
        // scripts are used up in the order they are queued, one for each opened window.
        TF_Cgjh_Goods_Add editor;
        mdtest::ScriptedDialogs dialogs;
        dialogs.then([](QDialog *d) {
            chooseClass(static_cast<TF_Cgjh_Goods_Add *>(d), 2);
            field<QLineEdit>(d, "edtSpmc")->setText(QStringLiteral("甲"));
            mdtest::click(d, "btnSave");
        });
        dialogs.then([](QDialog *d) {
            QCOMPARE(field<QLineEdit>(d, "edtLb")->text(), QStringLiteral("默认类别"));
            QCOMPARE(field<QLineEdit>(d, "edtSpbh")->text(), QString());
            field<QLineEdit>(d, "edtSpbh")->setText(QStringLiteral("Y2"));
            field<QLineEdit>(d, "edtSpmc")->setText(QStringLiteral("乙"));
            mdtest::click(d, "btnSave");
        });
        QCOMPARE(browserAddsGoods(editor), QStringLiteral("20000001"));
        QCOMPARE(browserAddsGoods(editor), QStringLiteral("Y2"));
        // Shows that the class kept for the second item reaches the save with its code, and is not
        // just text left in the field.
        QCOMPARE(row(QStringLiteral("select gc_sn from jxc_goods where g_sn='Y2'")).value("gc_sn").toString(),
                 QStringLiteral("1000"));
    }

    // --- the save ----------------------------------------------------------------------------------------------

    void refusals_data()
    {
        QTest::addColumn<bool>("classChosen");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("warehouse");
        QTest::addColumn<QString>("text");
        // Each row spoils a single field of a good input, so the expected text points to one
        // check. The blanks in the code and name rows show that spaces alone count as missing.
        QTest::newRow("no class") << false << "Q1" << "甲" << "100001" << QStringLiteral("类别名称必须填写！");
        QTest::newRow("no code") << true << "  " << "甲" << "100001" << QStringLiteral("商品编号必须填写！");
        QTest::newRow("no name") << true << "Q1" << " " << "100001" << QStringLiteral("商品名称必须填写！");
        // The item OLD1 is inserted by refusals() itself. The code old1 differs from it in case
        // only and must still count as taken.
        QTest::newRow("code taken, other case")
            << true << "old1" << "甲" << "100001" << QStringLiteral("商品编号已经存在，请重新输入！");
        QTest::newRow("no warehouse") << true << "Q1" << "甲" << "" << QStringLiteral("请添加仓库信息！");
    }
    void refusals()
    {
        QFETCH(bool, classChosen);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, warehouse);
        QFETCH(QString, text);
        insertGoods(QStringLiteral("OLD1"), QStringLiteral("旧货"));
        GoodsInput in = item(code, name);
        in.openingWarehouse = warehouse;
        // Only the name is cleared; the class code 1000 and the cid 2 stay filled. The refusal
        // therefore has to go by the name.
        if (!classChosen)
            in.className.clear();
        QCOMPARE(QuickGoodsLogic().save(in), QString());
        QCOMPARE(m_prompter->texts(), QStringList{text});
        QCOMPARE(m_prompter->records().first().title, kTitleSystem);
        // The item of the account set and OLD1 make two. Together with the empty list below, this
        // shows that a refused save leaves neither an item nor an opening entry behind.
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_goods")), 2);
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_goodslist")), 0);
    }

    void storedAverage_data()
    {
        QTest::addColumn<double>("average");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("stored");
        QTest::newRow("no average: the price") << 0.0 << 10.0 << 10.0;
        // The double nearest to 2.675 lies slightly below it, so plain binary rounding would give
        // 2.67. The expected 2.68 holds only if the half is rounded up as in decimal reckoning.
        QTest::newRow("2.675 rounds up as everywhere") << 2.675 << 0.0 << 2.68;
        // A filled average wins over the price: 9 is ignored for the average and goes to g_jj
        // alone.
        QTest::newRow("3.14159") << 3.14159 << 9.0 << 3.14;
    }
    void storedAverage()
    {
        QFETCH(double, average);
        QFETCH(double, price);
        QFETCH(double, stored);
        GoodsInput in = item(QStringLiteral("Q1"));
        in.averageCost = average;
        in.purchasePrice = price;
        // Two pieces show which figure the total is built on: with 2.675 the rounded average gives
        // 2 × 2.68 = 5.36, the raw one would give 5.35.
        in.openingStock = 2;
        QCOMPARE(QuickGoodsLogic().save(in), QStringLiteral("Q1"));
        QCOMPARE(row(QStringLiteral("select g_pjjj from jxc_goods where g_sn='Q1'")).value("g_pjjj").toDouble(), stored);
        QCOMPARE(row(QStringLiteral("select g_jj from jxc_goods where g_sn='Q1'")).value("g_jj").toDouble(), price);
        QCOMPARE(row(QStringLiteral("select kc_cbj from jxc_kcsp where g_sn='Q1'")).value("kc_cbj").toDouble(), stored);
        QCOMPARE(row(QStringLiteral("select gl_zje from jxc_goodslist where g_sn='Q1'")).value("gl_zje").toDouble(),
                 stored * 2);
    }

    // --- material lines -------------------------------------------------------------------------------------------

    void materialLinesAreTheOperatorsOwn()
    {
        insertGoods(QStringLiteral("M1"), QStringLiteral("纸箱"));
        insertGoods(QStringLiteral("M2"), QStringLiteral("胶带"));
        // g_tssp of 1 makes K1 a composite item. The copy list further down must offer K1 alone
        // and leave out M1 and M2, which have 0.
        insertGoods(QStringLiteral("K1"), QStringLiteral("礼盒"), QStringLiteral("1000"), {{QStringLiteral("g_tssp"), 1}});
        insertLine(QStringLiteral("K1"), QStringLiteral("M1"), 1, QStringLiteral("admin"), QStringLiteral("外箱"));
        insertLine(QStringLiteral("K1"), QStringLiteral("M2"), 3, QStringLiteral("admin"), QStringLiteral("封口"));
        // Another operator composing a new item with the same component.
        insertLine(QStringLiteral("-1bob"), QStringLiteral("M1"), 9, QStringLiteral("bob"));

        mdtest::ScriptedDialogs dialogs;
        TF_Cgjh_Goods_Add editor;
        // dialogs is captured by reference because the script queues a second one for the line
        // dialog while the editor is already open. That has to happen before the click that opens
        // the dialog, since the click returns only when the dialog is closed.
        dialogs.then([&dialogs](QDialog *d) {
            auto *w = static_cast<TF_Cgjh_Goods_Add *>(d);
            QCOMPARE(w->materialGrid()->rowCount(), 0);  // not bob's line
            field<QCheckBox>(d, "chkPl")->setChecked(true);
            QVERIFY(w->materialPanel()->isVisible());
            // Pick M1 and give it a quantity in the line dialog.
            dialogs.then([](QDialog *line) {
                QCOMPARE(line->objectName(), QStringLiteral("TF_Spxxgl_Sele"));
                static_cast<TF_Spxxgl_Sele *>(line)->quantityEdit()->setValue(2);
                mdtest::click(line, "btnOK");
                QVERIFY(!line->isVisible());
            });
            mdtest::click(d, "btnAddPl");
            QVERIFY(w->pickPanel()->isVisible());
            QVERIFY(mdtest::columnTexts(w->pickGrid(), QStringLiteral("g_sn")).contains(QStringLiteral("M1")));
            // The item that the account set starts with is not offered as a component.
            QVERIFY(!mdtest::columnTexts(w->pickGrid(), QStringLiteral("g_sn")).contains(QStringLiteral("00000000")));
            selectGridRow(w->pickGrid(), QStringLiteral("g_sn"), QStringLiteral("M1"));
            mdtest::click(d, "btnPickOK");
            // The line is in the table at once, under the provisional key, although the new item
            // has not been saved yet.
            QCOMPARE(lineComponents(), QStringList{"M1"});
            // Copy the list of K1: M1 is there already, M2 comes with its quantity and note.
            mdtest::click(d, "btnCopyPl");
            QCOMPARE(mdtest::columnTexts(w->pickGrid(), QStringLiteral("g_sn")), QStringList{"K1"});
            // A double click picks the row as the OK button does. M1 keeps the quantity 2 given
            // above and is not overwritten by the 1 from K1's list, which the check after the save
            // confirms.
            mdtest::doubleClickRow(w->pickGrid(), 0);
            QCOMPARE(lineComponents(), (QStringList{"M1", "M2"}));
            QCOMPARE(w->materialGrid()->rowCount(), 2);
            QCOMPARE(w->materialGrid()->footerText(QStringLiteral("pl_gsn")), QStringLiteral("记录数：2"));
            saveShot(d, QStringLiteral("quickgoods_materials"));
            chooseClass(w, 2);
            field<QLineEdit>(d, "edtSpmc")->setText(QStringLiteral("新礼盒"));
            mdtest::click(d, "btnSave");
        });
        QCOMPARE(browserAddsGoods(editor), QStringLiteral("20000001"));
        // Only two dialogs were opened: the pick list is a panel inside the editor, and copying a
        // list asks for no quantities.
        QCOMPARE(dialogs.shown, (QStringList{"TF_Cgjh_Goods_Add", "TF_Spxxgl_Sele"}));
        // The save has moved the lines from -1admin to the final code. Reading them by that code
        // in id order puts M1 first and M2 second.
        const QList<QVariantMap> lines = db::selectRows(
            QStringLiteral("select pl_gsn,pl_sl,pl_note,ck_sn from jxc_plxx where g_sn='20000001' order by id"));
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(0).value("pl_sl").toDouble(), 2.0);
        QCOMPARE(lines.at(1).value("pl_gsn").toString(), QStringLiteral("M2"));
        QCOMPARE(lines.at(1).value("pl_sl").toDouble(), 3.0);
        QCOMPARE(lines.at(1).value("pl_note").toString(), QStringLiteral("封口"));
        // K1's own line names warehouse 100001, so an empty value here means that the copy took
        // quantity and note but not the warehouse.
        QVERIFY(lines.at(1).value("ck_sn").toString().isEmpty());
        QCOMPARE(row(QStringLiteral("select g_tssp from jxc_goods where g_sn='20000001'")).value("g_tssp").toInt(), 1);
        // bob's line is where it was.
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_plxx where g_sn='-1bob' and a_name='bob'")), 1);
    }

    void untickedCompositeDropsTheLines()
    {
        insertGoods(QStringLiteral("M1"), QStringLiteral("纸箱"));
        // No window is open in this test to set the key, so it is set by hand before the save.
        ctx().gSubTag = provisionalMaterialKey();
        insertLine(provisionalMaterialKey(), QStringLiteral("M1"), 1, QStringLiteral("admin"));
        insertLine(QStringLiteral("-1bob"), QStringLiteral("M1"), 1, QStringLiteral("bob"));
        QCOMPARE(QuickGoodsLogic().save(item(QStringLiteral("Q1"))), QStringLiteral("Q1"));
        // Counting by operator and not by product covers both ways a line could survive: still
        // under the provisional key, or moved to Q1.
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_plxx where a_name='admin'")), 0);
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_plxx where a_name='bob'")), 1);
    }

    // --- the class tree -------------------------------------------------------------------------------------------

    void classMovesRecodeTheTree()
    {
        // root ─ 默认类别 1000, 五金 1001 ─ 螺丝类 1001100 (a goods item), 电器 1002
        insertClass(3, 1, QStringLiteral("1001"), QStringLiteral("五金"));
        // A code carries the parent's code in front: a child of the root has four digits, and the
        // next level adds three, as in 1001 and 1001100. A move to another level therefore changes
        // the length of the code, which the checks below use.
        insertClass(4, 3, QStringLiteral("1001100"), QStringLiteral("螺丝类"));
        insertClass(5, 1, QStringLiteral("1002"), QStringLiteral("电器"));
        insertGoods(QStringLiteral("40000001"), QStringLiteral("平头螺丝"), QStringLiteral("1001100"));
        TF_Cgjh_Goods_Add editor;
        mdtest::ScriptedDialogs dialogs;
        dialogs.then([this](QDialog *d) {
            auto *w = static_cast<TF_Cgjh_Goods_Add *>(d);
            // The class to be moved is chosen first, so that the test can see whether the editor's
            // chosen class keeps up with the recoding. The OK handler closes the panel, so it is
            // opened again for the menu.
            chooseClass(w, classNamed(QStringLiteral("螺丝类")).key);
            w->btnClassClick();
            QMenu *menu = w->classMenu();
            auto action = [menu](const char *name) { return menu->findChild<QAction *>(QString::fromLatin1(name)); };
            w->classTree()->selectKey(1);
            // The actions are enabled or disabled when the menu is about to show. Sending the
            // signal by hand updates them without opening a popup.
            Q_EMIT menu->aboutToShow();
            QVERIFY(action("actAddClass")->isEnabled());
            QVERIFY(!action("actMoveUp")->isEnabled());
            // 螺丝类 up: a child of the root, recoded with its goods.
            w->classTree()->selectKey(classNamed(QStringLiteral("螺丝类")).key);
            Q_EMIT menu->aboutToShow();
            QVERIFY(action("actMoveUp")->isEnabled());
            action("actMoveUp")->trigger();
            QCOMPARE(m_prompter->lastText(), QStringLiteral("类别移动成功！"));
            const GoodsClass moved = classNamed(QStringLiteral("螺丝类"));
            QCOMPARE(moved.pid, 1);
            // The code shrinks from the seven digits of 1001100 to four, since the class now hangs
            // directly under the root.
            QCOMPARE(moved.sn.size(), 4);
            QCOMPARE(row(QStringLiteral("select gc_sn from jxc_goods where g_sn='40000001'")).value("gc_sn").toString(),
                     moved.sn);
            // The chosen class follows its new code; the tree still shows it.
            QCOMPARE(w->classSn(), moved.sn);
            QCOMPARE(w->classTree()->currentKey(), moved.key);
            // 五金 down: under its next sibling.
            w->classTree()->selectKey(classNamed(QStringLiteral("五金")).key);
            action("actMoveDown")->trigger();
            const GoodsClass down = classNamed(QStringLiteral("五金"));
            // After the first move 五金 is a child of the root with 电器 next to it, so moving down
            // puts it under 电器. Its new code is that parent's four digits and three more.
            QCOMPARE(down.pid, classNamed(QStringLiteral("电器")).key);
            QVERIFY(down.sn.startsWith(classNamed(QStringLiteral("电器")).sn) && down.sn.size() == 7);
            // Dragging: only onto a class nearer the root than the dragged one.
            QVERIFY(w->classTree()->requestMove(classNamed(QStringLiteral("五金")).key,
                                                classNamed(QStringLiteral("螺丝类")).key));
            QCOMPARE(classNamed(QStringLiteral("五金")).pid, classNamed(QStringLiteral("螺丝类")).key);
            // Both classes are at the same depth, so nothing moves. The call still returns true,
            // so the unchanged parent checked below, not the return value, tells that the move was
            // declined.
            QVERIFY(w->classTree()->requestMove(classNamed(QStringLiteral("螺丝类")).key,
                                                classNamed(QStringLiteral("默认类别")).key));
            QCOMPARE(classNamed(QStringLiteral("螺丝类")).pid, 1);
            // Leaves the panel without taking over the tree's selection, so the class chosen at
            // the start, 螺丝类, is the one the new item is saved under.
            w->btnClassExitClick();
            field<QLineEdit>(d, "edtSpbh")->setText(QStringLiteral("N1"));
            field<QLineEdit>(d, "edtSpmc")->setText(QStringLiteral("新螺丝"));
            mdtest::click(d, "btnSave");
        });
        QCOMPARE(browserAddsGoods(editor), QStringLiteral("N1"));
        QCOMPARE(row(QStringLiteral("select gc_sn from jxc_goods where g_sn='N1'")).value("gc_sn").toString(),
                 classNamed(QStringLiteral("螺丝类")).sn);
    }

    // --- picture --------------------------------------------------------------------------------------------------

    void photoWaitsForTheSave()
    {
        // The factory applies outside this test too, so the previous one is kept and put back at
        // the end.
        CameraFactory previous = setCameraFactory([] { return std::make_unique<FakeCamera>(); });
        TF_Cgjh_Goods_Add editor;
        mdtest::ScriptedDialogs dialogs;
        dialogs.then([&dialogs](QDialog *d) {
            auto *w = static_cast<TF_Cgjh_Goods_Add *>(d);
            // Without a code the button only raises a prompt. The list of shown dialogs proves
            // that the camera window stayed closed, and the prompt's text is checked after the
            // save.
            mdtest::click(d, "btnPic");  // no code yet
            QCOMPARE(dialogs.shown, QStringList{"TF_Cgjh_Goods_Add"});
            chooseClass(w, 2);
            field<QLineEdit>(d, "edtSpbh")->setText(QStringLiteral("P100"));
            dialogs.then([](QDialog *camera) {
                mdtest::click(camera, "btnGet");
                mdtest::click(camera, "btnSave");
            });
            mdtest::click(d, "btnPic");
            // The photo lies in the scratch file, not under P100, because the code in the field is
            // not final. Filing it now would leave a picture behind for a code that is never
            // saved.
            QCOMPARE(w->pendingPicture(), pictures::scratchPath());
            QVERIFY(QFile::exists(pictures::scratchPath()));
            QVERIFY(!pictures::hasPicture(QStringLiteral("P100")));
            // The code may still change before the save.
            field<QLineEdit>(d, "edtSpbh")->setText(QStringLiteral("P101"));
            field<QLineEdit>(d, "edtSpmc")->setText(QStringLiteral("相框"));
            mdtest::click(d, "btnSave");
        });
        QCOMPARE(browserAddsGoods(editor), QStringLiteral("P101"));
        QCOMPARE(m_prompter->texts(), QStringList{QStringLiteral("请输入商品编号！")});
        // The picture is filed under the code that was saved, and the scratch file is gone, so the
        // next entry cannot pick it up.
        QVERIFY(pictures::hasPicture(QStringLiteral("P101")));
        QVERIFY(!pictures::hasPicture(QStringLiteral("P100")));
        QVERIFY(!QFile::exists(pictures::scratchPath()));

        // A photo of an entry that is not saved goes with the window.
        dialogs.then([&dialogs](QDialog *d) {
            field<QLineEdit>(d, "edtSpbh")->setText(QStringLiteral("P200"));
            dialogs.then([](QDialog *camera) {
                mdtest::click(camera, "btnGet");
                mdtest::click(camera, "btnSave");
            });
            mdtest::click(d, "btnPic");
            QVERIFY(QFile::exists(pictures::scratchPath()));
        });
        QCOMPARE(browserAddsGoods(editor), QString());
        QVERIFY(!QFile::exists(pictures::scratchPath()));
        setCameraFactory(previous);
    }

    // --- lists ------------------------------------------------------------------------------------------------------

    void extraItemsOpenTheirWindowsAndTakeTheEntryBack()
    {
        TF_Cgjh_Goods_Add editor;
        mdtest::ScriptedDialogs dialogs;
        QString caller;
        dialogs.then([&dialogs, &caller](QDialog *d) {
            auto *colours = field<QComboBox>(d, "comColor");
            dialogs.then([&caller](QDialog *list) {
                // Read inside the list window because the editor empties gListCaller once that
                // window has closed.
                caller = ctx().gListCaller;
                mdtest::click(list, "btnOK");  // hands back its current entry
            });
            colours->setCurrentIndex(0);
            // setCurrentIndex does not send activated, which Qt keeps for a choice made by the
            // user, so the signal is sent by hand to open the window.
            Q_EMIT colours->activated(0);
            QCOMPARE(caller, QStringLiteral("cgjh_goods_add"));
            QCOMPARE(ctx().gListCaller, QString());
            QCOMPARE(colours->itemText(0), QStringLiteral("增加新颜色..."));
            // The colour handed back is selected in place of entry 0, so the text that opens the
            // window cannot be stored as a colour.
            QVERIFY(colours->currentIndex() > 0);
        });
        browserAddsGoods(editor);
        QCOMPARE(dialogs.shown, (QStringList{"TF_Cgjh_Goods_Add", "TF_Color"}));
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the generated moc
// code has to be included below it; without it the program would not link.
JXC_TEST_CLASS(QuickGoodsTest)
#include "tst_quickgoods.moc"
