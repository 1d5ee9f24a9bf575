// The goods record's writes: the new-goods save with its opening stock, the
// modify save, the renumbering of goods codes and the guarded delete.
#include "failingtrigger.h"
#include "fixture.h"
#include "ledgertotalskit.h"
#include "../mdtestutil.h"
#include "testregistry.h"

#include "core/base/context.h"
#include "core/db/db.h"
#include "core/db/engine.h"
#include "core/base/prompt.h"
#include "core/base/formats.h"
#include "core/sets/schema.h"
#include "masterdata/goods/goodslogic.h"
#include "masterdata/goods/picture.h"
#include "masterdata/goods/cgjhgoodsaddlogic.h"
#include "masterdata/goods/spxxglbatchlogic.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTest>

using namespace jxc;
using namespace jxc::masterdata;

namespace {

// Taken once at program start, in the same text form in which the ledger stores its dates, so it
// can be compared as a string.
const QString kToday = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));

// The context is shared by the whole program, so it is reset and filled again for each test. The
// operator's name reappears in the ledger rows and in the key of the provisional material lines,
// "-1admin".
void setUpContext()
{
    ctx().reset();
    ctx().gAdminName = QStringLiteral("admin");
    ctx().gAdminSn = QStringLiteral("100001");
    ctx().gRoleSn = QStringLiteral("100001");
    ctx().setXsws(2);
    ctx().setCbjs(2);
    // Parameters are stored as texts, hence "False" and "True" in quotes. Both are set here so
    // that the tests do not depend on what the account set brings along.
    ctx().setParam(QStringLiteral("cs_pyjm"), QStringLiteral("False"));
    ctx().setParam(QStringLiteral("cs_spbh"), QStringLiteral("True"));
}

// An input that passes the checks of saveNew as it stands. A test changes just the fields it is
// about, so a refusal can be traced to that one change.
GoodsInput newItem(const QString &code, const QString &name = QStringLiteral("螺丝刀"))
{
    GoodsInput in;
    in.className = QStringLiteral("默认类别");
    in.classSn = QStringLiteral("1000");
    in.classCid = 2;
    in.code = code;
    in.name = name;
    in.unit = QStringLiteral("台");
    in.openingWarehouse = QStringLiteral("100001");
    return in;
}

// Returns an empty map when no row matches, which tests use as "not stored". A field read from
// such a map turns into an empty text or 0, so a check for an expected 0 does not by itself prove
// that the row exists.
QVariantMap row(const QString &sql, const QVariantList &binds)
{
    const QList<QVariantMap> rows = db::selectRows(sql, binds);
    return rows.isEmpty() ? QVariantMap() : rows.first();
}

QVariantMap goodsOf(const QString &code)
{
    return row(QStringLiteral("select * from jxc_goods where g_sn=?"), {code});
}

// A goods row written directly, as other windows or an earlier version left it.
void insertGoods(const QString &code, const QString &name, const QVariantMap &more = {})
{
    // The defaults describe an item without stock and without cost. A key given in more replaces
    // the default of the same name.
    QVariantMap values{{QStringLiteral("g_sn"), code},          {QStringLiteral("g_name"), name},
                       {QStringLiteral("gc_sn"), QStringLiteral("1000")}, {QStringLiteral("gc_cid"), 2},
                       {QStringLiteral("g_jy"), 0},             {QStringLiteral("g_kc"), 0},
                       {QStringLiteral("g_pjjj"), 0}};
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        values.insert(it.key(), it.value());
    mdtest::insertRow(QStringLiteral("jxc_goods"), values);
}

// saveModify is addressed by row id, because the code is one of the things it may change. The id
// must therefore be read under the old code, before the save.
qint64 idOf(const QString &code)
{
    return db::getSqlValue(QStringLiteral("select id from jxc_goods where g_sn=?"), {code}).toLongLong();
}

// A prompter whose yes/no question lets "another operator" act in between:
// it runs `between` and answers yes.
class InterleavingPrompter : public ScriptedPrompter {
public:
    // Stays empty until the test sets it. Whatever it does happens after the checks made before
    // the question and before the write that follows the answer.
    std::function<void()> between;
    bool question(const QString &text, const QString &title, PromptIcon icon) override
    {
        // Calling an empty std::function throws, so it is tested first. The base class then
        // records the question and gives the scripted or default answer, as it does for the other
        // tests.
        if (between)
            between();
        return ScriptedPrompter::question(text, title, icon);
    }
};

// The goods-code columns of the account set, as this test knows them.
QList<QPair<QString, QString>> expectedCodeColumns()
{
    return {
        {"jxc_goodslist", "g_sn"}, {"jxc_jhsp", "g_sn"},       {"jxc_thsp", "g_sn"},
        {"jxc_lsxssp", "g_sn"},    {"jxc_xsthsp", "g_sn"},     {"jxc_plxx", "g_sn"},
        {"jxc_plxx", "pl_gsn"},    {"jxc_scrksp", "g_sn"},     {"jxc_bmlysp", "g_sn"},
        {"jxc_kcpdsp", "g_sn"},    {"jxc_khbj", "g_sn"},       {"jxc_dbsp", "g_sn"},
        {"jxc_kcsp", "g_sn"},      {"jxc_planlb", "g_sn"},     {"jxc_planpl", "g_sn"},
        {"jxc_planpl", "pl_gsn"},  {"jxc_scjgdlb", "g_sn"},    {"jxc_scjgdpl", "g_sn"},
        {"jxc_scjgdpl", "pl_gsn"}, {"jxc_bssp", "g_sn"},       {"jxc_bysp", "g_sn"},
        {"jxc_tm", "g_sn"},        {"jxc_tempspxf", "g_sn"},   {"jxc_lsxssptemp", "g_sn"},
        {"jxc_scjgdpltmp", "g_sn"}, {"jxc_scjgdpltmp", "pl_gsn"}, {"jxc_jxchz", "g_sn"},
        {"jxc_plxxtmp", "g_sn"},   {"jxc_plxxtmp", "pl_gsn"},
    };
}

} // namespace

// Most tests follow one pattern: put rows into the fresh account set, call GoodsLogic, then read
// the tables back with plain statements. Reading back this way keeps the checks independent of the
// logic being tested. A refusal is checked from two sides, by the prompter's recorded texts and by
// unchanged row counts.
class GoodsLogicTest : public QObject {
    Q_OBJECT

    std::unique_ptr<jxctest::TempAccountSet> m_set;
    // The logic finds this prompter without being handed it. With no scripted answer a yes/no
    // question is answered yes, so tests about a refusal by the operator script the no.
    std::unique_ptr<ScriptedPrompter> m_prompter;
    GoodsLogic m_logic;

private Q_SLOTS:
    // Runs before each row of a data table, so codes such as X1 or D1 can be used again in every
    // row.
    void init()
    {
        m_set = std::make_unique<jxctest::TempAccountSet>();
        m_prompter = std::make_unique<ScriptedPrompter>();
        setUpContext();
    }
    // Also runs after a failed check. The prompter goes first and the account set last, the
    // reverse of init.
    void cleanup()
    {
        m_prompter.reset();
        m_set.reset();
    }

    // --- new item -------------------------------------------------------------------------------

    void newItemPostsOpeningStockAtTheAverageCost_data()
    {
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("average");
        QTest::addColumn<double>("stock");
        QTest::addColumn<double>("storedPrice");
        QTest::addColumn<double>("storedAverage");

        // With no average given, the purchase price serves as the average cost, so 5 pieces enter
        // the stock at 10 each.
        QTest::newRow("price only") << 10.0 << 0.0 << 5.0 << 10.0 << 10.0;
        // The other way round: without a price, the average of 8.5 is stored as the purchase price
        // too.
        QTest::newRow("average only") << 0.0 << 8.5 << 4.0 << 8.5 << 8.5;
        // The stock row and the ledger row both carry the average, not the price.
        QTest::newRow("price and a different average") << 10.0 << 8.0 << 5.0 << 10.0 << 8.0;
        // Rounding comes before anything is derived: 3.14159 becomes 3.14, and the value of the 3
        // pieces is then 9.42 and not 9.42477.
        QTest::newRow("average rounded") << 0.0 << 3.14159 << 3.0 << 3.14 << 3.14;
        // As a binary double 2.675 lies slightly below the tie, so rounding the raw value would
        // give 2.67. The stored 2.68 needs rounding by the decimal value.
        QTest::newRow("tie rounds up") << 0.0 << 2.675 << 2.0 << 2.68 << 2.68;
        // Even a quantity of 0 leaves one stock row and one ledger row, so other code can count on
        // both being there for an item saved this way.
        QTest::newRow("no opening stock") << 10.0 << 8.0 << 0.0 << 10.0 << 8.0;
        // Separates the two amounts of the ledger row: 3.33 x 0.07 = 0.2331 stays unrounded in
        // gl_zje, while gl_kczje holds 0.23.
        QTest::newRow("fractional quantity") << 0.0 << 3.33 << 0.07 << 3.33 << 3.33;
    }
    void newItemPostsOpeningStockAtTheAverageCost()
    {
        QFETCH(double, price);
        QFETCH(double, average);
        QFETCH(double, stock);
        QFETCH(double, storedPrice);
        QFETCH(double, storedAverage);

        // The spaces around the code and the remark are there to be trimmed; the lookups below use
        // the code without them.
        GoodsInput in = newItem(QStringLiteral(" 10000001 "));
        in.purchasePrice = price;
        in.averageCost = average;
        in.openingStock = stock;
        // The total the editor would pass on. In the "price only" row it is 0, yet the ledger must
        // show 5 x 10 = 50, so the stored amount has to come from the stored average and not from
        // this field.
        in.totalCost = stock * average;
        in.remark = QStringLiteral(" 期初备注 ");
        // The return value is the code as stored, trimmed. An empty string would mean that nothing
        // was saved.
        QCOMPARE(m_logic.saveNew(in), QStringLiteral("10000001"));
        QVERIFY(m_prompter->records().isEmpty());

        const QVariantMap g = goodsOf(QStringLiteral("10000001"));
        QCOMPARE(g.value("g_name").toString(), QStringLiteral("螺丝刀"));
        // No search code was entered; this one is built from the first letters of the name's
        // pinyin.
        QCOMPARE(g.value("g_jm").toString(), QStringLiteral("LSD"));
        // One price fills three columns for a new item; later purchases may move them apart.
        for (const char *c : {"g_jj", "g_scjj", "g_cbj"})
            QCOMPARE(g.value(c).toDouble(), storedPrice);
        QCOMPARE(g.value("g_pjjj").toDouble(), storedAverage);
        QCOMPARE(g.value("g_kc").toDouble(), stock);
        QCOMPARE(g.value("g_bz").toString(), QStringLiteral("期初备注"));
        QCOMPARE(g.value("ghs_sn").toString(), QStringLiteral("100001"));
        QCOMPARE(g.value("g_dzll").toDouble(), 1.0);
        QCOMPARE(g.value("g_jy").toInt(), 0);

        // Always one stock row in the opening warehouse, at the average cost.
        const QList<QVariantMap> stockRows =
            db::selectRows(QStringLiteral("select * from jxc_kcsp where g_sn='10000001'"));
        // The count is checked before first() is used, because QCOMPARE leaves the test on a
        // mismatch and first() on an empty list is undefined.
        QCOMPARE(stockRows.size(), 1);
        QCOMPARE(stockRows.first().value("ck_sn").toString(), QStringLiteral("100001"));
        QCOMPARE(stockRows.first().value("kc_sl").toDouble(), stock);
        QCOMPARE(stockRows.first().value("kc_cbj").toDouble(), storedAverage);
        QCOMPARE(stockRows.first().value("kc_xssl").toDouble(), 0.0);

        // And one opening ledger row at the same cost.
        const QList<QVariantMap> ledger =
            db::selectRows(QStringLiteral("select * from jxc_goodslist where g_sn='10000001'"));
        QCOMPARE(ledger.size(), 1);
        const QVariantMap &l = ledger.first();
        QCOMPARE(l.value("gl_flag").toString(), QStringLiteral("qc"));
        // An opening row belongs to no document, so its number is empty; the flag qc identifies
        // it.
        QCOMPARE(l.value("gl_djh").toString(), QString());
        QCOMPARE(l.value("gl_kdrq").toString(), kToday);
        QCOMPARE(l.value("gl_dj").toDouble(), storedAverage);
        QCOMPARE(l.value("gl_sl").toDouble(), stock);
        // The product of two doubles need not be exact, so a small tolerance is used in place of
        // an exact comparison.
        QVERIFY(qAbs(l.value("gl_zje").toDouble() - storedAverage * stock) < 1e-9);
        QCOMPARE(l.value("gl_kc").toDouble(), stock);
        QCOMPARE(l.value("gl_pjjj").toDouble(), storedAverage);
        // The value of the stock is rounded to two decimals, unlike the row's own amount above:
        // 0.23 against 0.2331 for the fractional quantity.
        QVERIFY(qAbs(l.value("gl_kczje").toDouble() - roundToDecimals(storedAverage * stock, 2)) < 1e-9);
        QCOMPARE(l.value("gl_sqsl").toDouble(), 0.0);
        QCOMPARE(l.value("gl_sqje").toDouble(), 0.0);
        QCOMPARE(l.value("gl_lr").toDouble(), 0.0);
        QCOMPARE(l.value("gl_dzl").toDouble(), 1.0);
        QCOMPARE(l.value("gl_sysl").toDouble(), stock);
        // No partner was given, so the opening text stands in for the name and the partner's code
        // stays empty.
        QCOMPARE(l.value("ghs_name").toString(), QStringLiteral("期初建账"));
        QCOMPARE(l.value("ghs_sn").toString(), QString());
        QCOMPARE(l.value("u_name").toString(), QStringLiteral("默认员工"));
        QCOMPARE(l.value("a_name").toString(), QStringLiteral("admin"));
        QCOMPARE(l.value("gl_checker").toString(), QStringLiteral("admin"));
        QCOMPARE(l.value("gl_chkrq").toString(), kToday);
        QCOMPARE(l.value("ck_name").toString(), QStringLiteral("主仓库"));
        QCOMPARE(l.value("g_name").toString(), QStringLiteral("螺丝刀"));
        QCOMPARE(l.value("dw_name").toString(), QStringLiteral("台"));
        QCOMPARE(l.value("gl_note").toString(), QStringLiteral("期初备注"));
        // The empty texts are stored as '' (the ledger's readers compare them so).
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_goodslist where gl_djh='' and ghs_sn='' "
                                              "and gl_fdmc='' and g_xlh=''")),
                 1);
    }

    void newItemRefusals_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<QString>("message");
        QTest::newRow("no class") << QStringLiteral("class") << kGoodsClassRequiredText;
        QTest::newRow("blank code") << QStringLiteral("code") << kGoodsCodeRequiredText;
        QTest::newRow("blank name") << QStringLiteral("name") << kGoodsNameRequiredText;
        // The lists for unit, shelf and colour end in an entry that adds a new value. Its text is
        // not a unit, shelf or colour and must not be stored as one.
        QTest::newRow("extra unit item") << QStringLiteral("unit") << kGoodsUnitWrongText;
        QTest::newRow("extra shelf item") << QStringLiteral("shelf") << kGoodsShelfWrongText;
        QTest::newRow("extra colour item") << QStringLiteral("colour") << kGoodsColourWrongText;
        // ABC1 is stored and abc1 is typed: codes that differ just in case count as the same code.
        QTest::newRow("code of another item, other case") << QStringLiteral("taken") << kGoodsCodeExistsText;
    }
    void newItemRefusals()
    {
        QFETCH(QString, change);
        QFETCH(QString, message);
        // The item whose code the last case tries to take. It is present in the other cases too,
        // where it must make no difference.
        insertGoods(QStringLiteral("ABC1"), QStringLiteral("已有"));
        GoodsInput in = newItem(QStringLiteral("X1"));
        // Each branch spoils a single field of an input that is otherwise valid. The shelf entry
        // and the taken code carry spaces around them, so the comparison has to be made on the
        // trimmed text.
        if (change == "class")
            in.className.clear();
        else if (change == "code")
            in.code = QStringLiteral("   ");
        else if (change == "name")
            in.name = QStringLiteral("  ");
        else if (change == "unit")
            in.unit = QStringLiteral("增加新单位...");
        else if (change == "shelf")
            in.shelf = QStringLiteral(" 增加新货架... ");
        else if (change == "colour")
            in.colour = QStringLiteral("增加新颜色...");
        else if (change == "taken")
            in.code = QStringLiteral(" abc1 ");
        // The table is not empty to begin with, as the pseudo goods and ABC1 are in it; the count
        // is therefore compared before and after instead of with a fixed number.
        const int goodsBefore = mdtest::count(QStringLiteral("select count(*) from jxc_goods"));
        QCOMPARE(m_logic.saveNew(in), QString());
        // Exactly one message: the checks stop at the first one that fails.
        QCOMPARE(m_prompter->texts(), QStringList{message});
        QCOMPARE(m_prompter->records().first().title, QStringLiteral("系统提示"));
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_goods")), goodsBefore);
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_goodslist")), 0);
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_kcsp")), 0);
    }

    void aCodeTakenMeanwhileIsRefusedInsideTheSave()
    {
        // Between the checks and the write another operator stores the code
        // (the question about the name is the moment in between).
        m_prompter.reset();
        // The old prompter is destroyed before the new one is built. A single reset with a new
        // object would do it the other way round, which matters for an object the logic finds
        // without being handed it. The raw pointer stays usable because m_prompter owns the
        // object.
        auto *prompter = new InterleavingPrompter;
        m_prompter.reset(prompter);
        // An item with the same name under another code, so that the save stops to ask about the
        // name and gives the second operator his moment.
        insertGoods(QStringLiteral("Y1"), QStringLiteral("螺丝刀"));
        // Takes the very code that passed the first check a moment ago.
        prompter->between = [] { insertGoods(QStringLiteral("X1"), QStringLiteral("别人的商品")); };
        GoodsInput in = newItem(QStringLiteral("X1"));
        in.warnSameName = true;
        // With an opening quantity the save would also write stock and ledger rows; their absence
        // below shows that nothing of the refused save was left behind.
        in.openingStock = 3;
        QCOMPARE(m_logic.saveNew(in), QString());
        // The order proves the point: the name question was reached, so the code was still free
        // then, and the refusal came from a second check made after the answer.
        QCOMPARE(prompter->texts(), (QStringList{kGoodsSameNameAddQuestion, kGoodsCodeExistsText}));
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_goods where g_sn='X1'")), 1);
        // The other operator's item must not be overwritten by the refused save.
        QCOMPARE(goodsOf(QStringLiteral("X1")).value("g_name").toString(), QStringLiteral("别人的商品"));
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_kcsp")), 0);
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_goodslist")), 0);
    }

    void sameNameQuestion_data()
    {
        QTest::addColumn<bool>("warn");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<bool>("saved");
        QTest::addColumn<int>("questions");
        // When the warning is switched off the same name is accepted silently, so the scripted
        // answer of this row is never used.
        QTest::newRow("no warning") << false << false << true << 0;
        QTest::newRow("answered no") << true << false << false << 1;
        QTest::newRow("answered yes") << true << true << true << 1;
    }
    void sameNameQuestion()
    {
        QFETCH(bool, warn);
        QFETCH(bool, yes);
        QFETCH(bool, saved);
        QFETCH(int, questions);
        insertGoods(QStringLiteral("Y1"), QStringLiteral("螺丝刀"));
        // Scripted before the save, as the question is asked and answered inside saveNew.
        m_prompter->answer(yes ? PromptAnswer::Yes : PromptAnswer::No);
        GoodsInput in = newItem(QStringLiteral("X1"));
        in.warnSameName = warn;
        QCOMPARE(m_logic.saveNew(in).isEmpty(), !saved);
        QCOMPARE(int(m_prompter->records().size()), questions);
        // Without a question the record list is empty and first() must not be called on it.
        if (questions) {
            QCOMPARE(m_prompter->records().first().text, kGoodsSameNameAddQuestion);
            QCOMPARE(m_prompter->records().first().title, QStringLiteral("信息提醒"));
        }
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_goods where g_sn='X1'")), saved ? 1 : 0);
    }

    void provisionalLinesFollowTheCompositeBox_data()
    {
        QTest::addColumn<bool>("composite");
        QTest::newRow("composite") << true;
        QTest::newRow("not composite") << false;
    }
    void provisionalLinesFollowTheCompositeBox()
    {
        QFETCH(bool, composite);
        insertGoods(QStringLiteral("P1"), QStringLiteral("配料一"));
        insertGoods(QStringLiteral("P2"), QStringLiteral("配料二"));
        // The operator's provisional lines and another operator's.
        for (const auto &[key, who, part] :
             QList<std::tuple<QString, QString, QString>>{{"-1admin", "admin", "P1"},
                                                          {"-1admin", "admin", "P2"},
                                                          {"-1bob", "bob", "P1"}})
            mdtest::insertRow(QStringLiteral("jxc_plxx"), {{QStringLiteral("g_sn"), key},
                                                           {QStringLiteral("pl_gsn"), part},
                                                           {QStringLiteral("pl_sl"), 1},
                                                           {QStringLiteral("a_name"), who},
                                                           {QStringLiteral("ck_sn"), QStringLiteral("100001")}});
        GoodsInput in = newItem(QStringLiteral("K1"), QStringLiteral("套装"));
        in.composite = composite;
        QCOMPARE(m_logic.saveNew(in), QStringLiteral("K1"));
        // With the box ticked the two lines are moved to the new code; unticked they are dropped.
        // Either way nothing may stay under "-1admin", or the operator's next new item would
        // inherit it.
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_plxx where g_sn='K1'")), composite ? 2 : 0);
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_plxx where g_sn='-1admin'")), 0);
        // Bob is still working on his own item, so his line must survive a save by admin.
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_plxx where g_sn='-1bob'")), 1);
        QCOMPARE(goodsOf(QStringLiteral("K1")).value("g_tssp").toInt(), composite ? 1 : 0);
    }

    void openingStockOfTheQuickEditorAndTheImport()
    {
        // The same routine without a warehouse (the quick editor) writes the
        // ledger row only; with a date and a partner it keeps them.
        insertGoods(QStringLiteral("Q1"), QStringLiteral("快速"), {{QStringLiteral("g_pjjj"), 2.5}, {QStringLiteral("g_jj"), 9}});
        // ckSn is left empty on purpose: the missing warehouse is what suppresses the stock row.
        OpeningStock s;
        s.gSn = QStringLiteral("Q1");
        s.quantity = 4;
        s.date = QStringLiteral("2024-03-05");
        s.partnerSn = QStringLiteral("100001");
        s.partnerName = QStringLiteral("普通供货商");
        s.note = QStringLiteral("期初数");
        // The return value is the id of the ledger row, used below to read back exactly that row.
        const qint64 id = GoodsLogic::postOpeningStock(s);
        QVERIFY(id > 0);
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_kcsp where g_sn='Q1'")), 0);
        const QVariantMap l = row(QStringLiteral("select * from jxc_goodslist where id=?"), {id});
        QCOMPARE(l.value("gl_kdrq").toString(), QStringLiteral("2024-03-05"));
        // The cost comes from the stored average of 2.5 and not from the purchase price of 9; 4 x
        // 2.5 then gives the amount of 10.
        QCOMPARE(l.value("gl_dj").toDouble(), 2.5);
        QCOMPARE(l.value("gl_pjjj").toDouble(), 2.5);
        QCOMPARE(l.value("gl_zje").toDouble(), 10.0);
        QCOMPARE(l.value("gl_kczje").toDouble(), 10.0);
        QCOMPARE(l.value("ghs_name").toString(), QStringLiteral("普通供货商"));
        QCOMPARE(l.value("gl_note").toString(), QStringLiteral("期初数"));
        QCOMPARE(l.value("ck_sn").toString(), QString());
        QCOMPARE(l.value("gl_kc").toDouble(), 4.0);
        // A goods code that is not stored is refused before anything is written.
        s.gSn = QStringLiteral("NONE");
        // The struct is reused with another code. Since the goods' cost is read from its stored
        // row, an unknown code cannot be posted, and the count below still finds the one earlier
        // row.
        QVERIFY_THROWS_EXCEPTION(AppError, GoodsLogic::postOpeningStock(s));
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_goodslist")), 1);
    }

    void codeFromALongNameIsCutToTheColumn()
    {
        // Forty characters give forty initials, which are cut to the 32 the code may have. The
        // character is written by its number and repeated, so the expected result is one letter 32
        // times.
        const QString name = QString(40, QChar(0x5546));  // 商 x 40
        QCOMPARE(GoodsLogic::codeFromName(name), QString(32, QLatin1Char('S')));
        QCOMPARE(GoodsLogic::codeFromName(QStringLiteral(" 螺丝刀 ")), QStringLiteral("LSD"));
    }

    // --- modify ---------------------------------------------------------------------------------------

    void modifyLeavesPostedTotalsAlone_data()
    {
        QTest::addColumn<double>("storedAverage");
        QTest::addColumn<double>("price");
        QTest::addColumn<double>("expectedAverage");
        // 9.12345 was posted by someone else while the editor was open. The save must keep that
        // value, rounded to 9.12, and not go back to the 8 the editor had seen.
        QTest::newRow("average posted meanwhile is kept, rounded") << 9.12345 << 10.0 << 9.12;
        // An average of 0 means there is no cost yet, so the purchase price of 10 takes its place,
        // as it does for a new item.
        QTest::newRow("no average: the purchase price") << 0.0 << 10.0 << 10.0;
    }
    void modifyLeavesPostedTotalsAlone()
    {
        QFETCH(double, storedAverage);
        QFETCH(double, price);
        QFETCH(double, expectedAverage);
        // The state in which the editor opened the item. Stock, average and the g_hyj total are
        // changed behind its back below, and none of these old values may return with the save.
        insertGoods(QStringLiteral("M1"), QStringLiteral("旧名"),
                    {{QStringLiteral("g_kc"), 5}, {QStringLiteral("g_pjjj"), 8}, {QStringLiteral("g_hyj"), 40},
                     {QStringLiteral("g_jj"), 7}, {QStringLiteral("g_scjj"), 7}});
        GoodsInput in = newItem(QStringLiteral("M1"), QStringLiteral("新名"));
        in.purchasePrice = price;
        // Another operator posts after the editor opened.
        db::execSql(QStringLiteral("update jxc_goods set g_kc=12,g_hyj=99,g_pjjj=? where g_sn='M1'"), {storedAverage});
        QVERIFY(m_logic.saveModify(idOf(QStringLiteral("M1")), in));
        const QVariantMap g = goodsOf(QStringLiteral("M1"));
        // 12 is the stock posted meanwhile; a 5 here would mean the save had written back what it
        // read at the start.
        QCOMPARE(g.value("g_kc").toDouble(), 12.0);
        QCOMPARE(g.value("g_hyj").toDouble(), 99.0);
        QCOMPARE(g.value("g_pjjj").toDouble(), expectedAverage);
        QCOMPARE(g.value("g_jj").toDouble(), price);
        QCOMPARE(g.value("g_scjj").toDouble(), price);
        QCOMPARE(g.value("g_name").toString(), QStringLiteral("新名"));
        // The search code follows the new name, since the input brings none of its own.
        QCOMPARE(g.value("g_jm").toString(), QStringLiteral("XM"));
    }

    void modifyCodeChecks_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("storedCode");
        // M2 exists, so m2 is taken although the case differs. The refused item keeps its code M1.
        QTest::newRow("another item's code") << QStringLiteral("m2") << QStringList{kGoodsCodeTakenText} << QStringLiteral("M1");
        // After trimming this is the item's own code. The check must leave out the item itself,
        // and no renumbering takes place.
        QTest::newRow("its own code with spaces") << QStringLiteral(" M1 ") << QStringList{} << QStringLiteral("M1");
        // Code and class are both missing in this row, and one message is expected: the code is
        // checked first.
        QTest::newRow("empty code first") << QStringLiteral("") << QStringList{kGoodsCodeRequiredText} << QStringLiteral("M1");
    }
    void modifyCodeChecks()
    {
        QFETCH(QString, code);
        QFETCH(QStringList, messages);
        QFETCH(QString, storedCode);
        insertGoods(QStringLiteral("M1"), QStringLiteral("一"));
        insertGoods(QStringLiteral("M2"), QStringLiteral("二"));
        mdtest::insertRow(QStringLiteral("jxc_jhsp"), {{QStringLiteral("g_sn"), QStringLiteral("M1")},
                                                       {QStringLiteral("gl_djh"), QStringLiteral("CJ24010110001")}});
        GoodsInput in = newItem(code, QStringLiteral("一"));
        in.className.clear();  // the code is checked before the class
        // The class is put back for the rows with a code, so that just the empty-code row has two
        // fields missing.
        if (!code.isEmpty())
            in.className = QStringLiteral("默认类别");
        // The result is not looked at; the recorded messages and the stored rows tell whether the
        // save was refused.
        m_logic.saveModify(idOf(QStringLiteral("M1")), in);
        QCOMPARE(m_prompter->texts(), messages);
        QCOMPARE(goodsOf(storedCode).value("g_name").toString(), QStringLiteral("一"));
        // The purchase line shows that no row was moved: neither the refused code nor the spaces
        // led to a renumbering.
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_jhsp where g_sn='M1'")), 1);
    }

    void untickingCompositeDeletesTheList()
    {
        insertGoods(QStringLiteral("K1"), QStringLiteral("套装"), {{QStringLiteral("g_tssp"), 1}});
        insertGoods(QStringLiteral("P1"), QStringLiteral("配料"));
        mdtest::insertRow(QStringLiteral("jxc_plxx"), {{QStringLiteral("g_sn"), QStringLiteral("K1")},
                                                       {QStringLiteral("pl_gsn"), QStringLiteral("P1")},
                                                       {QStringLiteral("pl_sl"), 2}});
        GoodsInput in = newItem(QStringLiteral("K1"), QStringLiteral("套装"));
        // The first save has the box ticked and must leave the list as it is. Without this step a
        // save that deletes the list in every case would also pass.
        in.composite = true;
        QVERIFY(m_logic.saveModify(idOf(QStringLiteral("K1")), in));
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_plxx where g_sn='K1'")), 1);
        in.composite = false;
        QVERIFY(m_logic.saveModify(idOf(QStringLiteral("K1")), in));
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_plxx where g_sn='K1'")), 0);
        QCOMPARE(goodsOf(QStringLiteral("K1")).value("g_tssp").toInt(), 0);
    }

    // --- renumbering ------------------------------------------------------------------------------------------

    void renumberingRewritesEveryTable_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        // One test row per column, named like jxc_plxx.pl_gsn, so a failure points straight to the
        // column that was not renumbered.
        for (const auto &[table, column] : expectedCodeColumns())
            QTest::newRow(qPrintable(table + QLatin1Char('.') + column)) << table << column;
    }
    void renumberingRewritesEveryTable()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        insertGoods(QStringLiteral("A001"), QStringLiteral("甲"));
        insertGoods(QStringLiteral("Z009"), QStringLiteral("别的"));
        // Two rows go into the same column, one with the code to be changed and one with a foreign
        // code. The second shows that the update is limited to the old code.
        mdtest::insertRow(table, {{column, QStringLiteral("A001")}});
        mdtest::insertRow(table, {{column, QStringLiteral("Z009")}});
        GoodsInput in = newItem(QStringLiteral("B001"), QStringLiteral("甲"));
        // An unticked box would delete the item's material list during the save, and the row for
        // jxc_plxx.g_sn would then find nothing under the new code.
        in.composite = true;  // the item keeps its material list
        QVERIFY(m_logic.saveModify(idOf(QStringLiteral("A001")), in));
        // Table and column come from the data row and are placed in the statement text, as names
        // cannot be bound; the code is bound.
        auto countOf = [&](const char *code) {
            return mdtest::count(QStringLiteral("select count(*) from %1 where %2=?").arg(table, column),
                                 {QString::fromLatin1(code)});
        };
        QCOMPARE(countOf("A001"), 0);
        QCOMPARE(countOf("B001"), 1);
        QCOMPARE(countOf("Z009"), 1);
        // The ledger's kept totals moved with its rows.
        QCOMPARE(jxctest::keptTotalsBehind(db::conn()), QString());
        QCOMPARE(goodsOf(QStringLiteral("B001")).value("g_name").toString(), QStringLiteral("甲"));
        QVERIFY(goodsOf(QStringLiteral("A001")).isEmpty());
    }

    void renumberingCoversEveryGoodsCodeColumnOfTheSchema()
    {
        // Every column named like a goods code in the 66 tables is renumbered.
        QSet<QString> listed;
        // Table and column are joined into one text so that the two lists can be compared as sets,
        // without regard to their order.
        for (const CodeColumn &c : GoodsLogic::goodsCodeColumns())
            listed.insert(c.table + QLatin1Char('.') + c.column);
        QSet<QString> expected;
        for (const auto &[table, column] : expectedCodeColumns())
            expected.insert(table + QLatin1Char('.') + column);
        // Works in both directions: a column missing from the logic's list and one that this test
        // does not know both make the sets differ.
        QCOMPARE(listed, expected);
        // The comparison above cannot notice a table that both lists have forgotten. This walk
        // through the real schema does, so a new table with a goods code must be added to
        // goodsCodeColumns and to the list in this test.
        for (const QString &table : schema::allTableNames()) {
            // The ledger's kept totals and last rows follow its rows by the
            // ledger's own triggers: renumbered there as well, they would
            // move twice.
            if (table == QLatin1String("jxc_goods") || table == QLatin1String("jxc_glhz")
                || table == QLatin1String("jxc_gllast"))
                continue;
            // The columns are read from the database and not from a written description, so they
            // are those the account set really has.
            for (const db::ColumnInfo &c : db::tableColumns(db::conn(), table)) {
                const QString &name = c.name;
                // Goods codes are recognised by these two column names. A new table has to use one
                // of them to be noticed here.
                if (name == QLatin1String("g_sn") || name == QLatin1String("pl_gsn"))
                    QVERIFY2(listed.contains(table + QLatin1Char('.') + name), qPrintable(table + "." + name));
            }
        }
    }

    void renumberingMovesThePicture()
    {
        insertGoods(QStringLiteral("A001"), QStringLiteral("甲"));
        // The folder is not taken for granted in a fresh account set, and QImage::save does not
        // create it.
        QDir().mkpath(pictures::folder());
        QImage img(8, 8, QImage::Format_RGB32);
        img.fill(Qt::red);
        QVERIFY(img.save(pictures::goodsPicturePath(QStringLiteral("A001")), "JPEG"));
        QFile f(pictures::goodsPicturePath(QStringLiteral("A001")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The bytes are kept from before the renumbering, and the file is closed again before the
        // save moves it.
        const QByteArray bytes = f.readAll();
        f.close();
        QVERIFY(m_logic.saveModify(idOf(QStringLiteral("A001")), newItem(QStringLiteral("B001"), QStringLiteral("甲"))));
        QVERIFY(!QFile::exists(pictures::goodsPicturePath(QStringLiteral("A001"))));
        QFile moved(pictures::goodsPicturePath(QStringLiteral("B001")));
        QVERIFY(moved.open(QIODevice::ReadOnly));
        // Compared byte by byte: a JPEG that was loaded and saved again would usually differ, so
        // equality shows that the file was carried over as it was.
        QCOMPARE(moved.readAll(), bytes);
    }

    // A picture that cannot be written fails the save whole: the operator
    // sees the error and finds nothing half saved (an item without its
    // picture, or renumbered while its picture kept the old code).
    void aPictureThatCannotBeStoredFailsTheSaveWhole_data()
    {
        QTest::addColumn<QString>("save");
        QTest::newRow("new item") << "new";
        QTest::newRow("quick editor") << "quick";
        QTest::newRow("modify with a new code") << "modify";
    }
    void aPictureThatCannotBeStoredFailsTheSaveWhole()
    {
        QFETCH(QString, save);
        // The source picture lies outside the account set, in a folder that is removed when the
        // test ends.
        QTemporaryDir sourceDir;
        const QString source = sourceDir.filePath(QStringLiteral("photo.png"));
        QImage img(8, 8, QImage::Format_RGB32);
        img.fill(Qt::blue);
        QVERIFY(img.save(source, "PNG"));
        insertGoods(QStringLiteral("A001"), QStringLiteral("甲"));
        // The picture folder cannot be made: a file stands in its place.
        QFile blocker(pictures::folder());
        // Opening for writing creates the file. It also proves that no folder of that name exists
        // yet, since a folder cannot be opened this way.
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();

        GoodsInput in = newItem(QStringLiteral("B001"), QStringLiteral("乙"));
        // Gives the save stock and ledger rows to write, so that the empty tables checked below
        // mean something.
        in.openingStock = 2;
        const PictureChoice picture{source, false};
        // The same input goes through three ways of saving. In the last one B001 is a new code for
        // A001, so the renumbering has to be undone as well.
        if (save == QLatin1String("new"))
            QVERIFY_THROWS_EXCEPTION(AppError, m_logic.saveNew(in, picture));
        else if (save == QLatin1String("quick"))
            QVERIFY_THROWS_EXCEPTION(AppError, QuickGoodsLogic().save(in, picture));
        else
            QVERIFY_THROWS_EXCEPTION(AppError, m_logic.saveModify(idOf(QStringLiteral("A001")), in, picture));

        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_goods where g_sn='B001'")), 0);
        // In the modify case the name would have become 乙; finding 甲 under A001 shows that neither
        // the code nor the record was changed.
        QCOMPARE(goodsOf(QStringLiteral("A001")).value("g_name").toString(), QStringLiteral("甲"));
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_kcsp")), 0);
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_goodslist")), 0);
        // The operator's own file is a source to copy from and must still be there after the
        // failure.
        QVERIFY(QFile::exists(source));
    }

    void aFailedRenumberingChangesNothing()
    {
        insertGoods(QStringLiteral("A001"), QStringLiteral("甲"));
        mdtest::insertRow(QStringLiteral("jxc_jhsp"), {{QStringLiteral("g_sn"), QStringLiteral("A001")}});
        mdtest::insertRow(QStringLiteral("jxc_kcsp"), {{QStringLiteral("g_sn"), QStringLiteral("A001")}});
        // A statement late in the renumbering fails: the save fails whole.
        mdtest::insertRow(QStringLiteral("jxc_tm"), {{QStringLiteral("g_sn"), QStringLiteral("A001")}});
        jxctest::addFailingTrigger(QStringLiteral("fail_tm"), QStringLiteral("before update on jxc_tm"));
        // A failing statement comes up as a DbError, not as the AppError used for refusals, and is
        // passed on to the caller.
        QVERIFY_THROWS_EXCEPTION(DbError, m_logic.saveModify(idOf(QStringLiteral("A001")),
                                                             newItem(QStringLiteral("B001"), QStringLiteral("乙"))));
        QCOMPARE(goodsOf(QStringLiteral("A001")).value("g_name").toString(), QStringLiteral("甲"));
        // The purchase and stock rows carry the old code again, or still: renumbering all tables
        // and saving the record succeed or fail together.
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_jhsp where g_sn='A001'")), 1);
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_kcsp where g_sn='A001'")), 1);
    }

    // --- delete ------------------------------------------------------------------------------------------------

    void anItemWithOnlyItsOpeningRowsIsDeleted()
    {
        insertGoods(QStringLiteral("P1"), QStringLiteral("配料"));
        // Together with the picture below, this item has something in each place a delete must
        // clear: its record, the opening ledger row, the stock row, a material list and a picture
        // file.
        GoodsInput in = newItem(QStringLiteral("D1"), QStringLiteral("删除品"));
        in.openingStock = 6;
        in.averageCost = 2;
        in.composite = true;
        // The provisional line must be there before saveNew, which turns it into the list of D1.
        // This list belongs to the item itself and so does not block the delete.
        mdtest::insertRow(QStringLiteral("jxc_plxx"), {{QStringLiteral("g_sn"), QStringLiteral("-1admin")},
                                                       {QStringLiteral("pl_gsn"), QStringLiteral("P1")},
                                                       {QStringLiteral("pl_sl"), 1},
                                                       {QStringLiteral("a_name"), QStringLiteral("admin")}});
        QCOMPARE(m_logic.saveNew(in), QStringLiteral("D1"));
        // The content of the picture is irrelevant, so it is not filled; what counts is that a
        // file exists under the code.
        pictures::saveImage(QImage(4, 4, QImage::Format_RGB32), QStringLiteral("D1.jpg"));
        QVERIFY(pictures::hasPicture(QStringLiteral("D1")));

        m_prompter->answer(PromptAnswer::Yes);
        QVERIFY(m_logic.deleteGoods(QStringLiteral("D1")));
        // One text in the record: the question. A successful delete adds no message of its own.
        QCOMPARE(m_prompter->texts(), QStringList{kGoodsDeleteQuestion});
        for (const char *sql : {"select count(*) from jxc_goods where g_sn='D1'",
                                "select count(*) from jxc_goodslist where g_sn='D1'",
                                "select count(*) from jxc_kcsp where g_sn='D1'",
                                "select count(*) from jxc_plxx where g_sn='D1'"})
            QCOMPARE(mdtest::count(QString::fromLatin1(sql)), 0);
        QVERIFY(!pictures::hasPicture(QStringLiteral("D1")));
        // The material named in the deleted list is an item in its own right and stays.
        QVERIFY(!goodsOf(QStringLiteral("P1")).isEmpty());
    }

    // The item's customer prices and queued labels go with it: an item added
    // later under the same code starts without them.
    void deleteTakesItsPricesAndLabelsAlong()
    {
        insertGoods(QStringLiteral("P1"), QStringLiteral("别的商品"));
        QCOMPARE(m_logic.saveNew(newItem(QStringLiteral("D1"), QStringLiteral("删除品"))), QStringLiteral("D1"));
        // The same rows are written for a second item, so a delete that empties the tables without
        // looking at the code would be caught.
        for (const QString &goods : {QStringLiteral("D1"), QStringLiteral("P1")}) {
            mdtest::insertRow(QStringLiteral("jxc_khbj"), {{QStringLiteral("g_sn"), goods},
                                                           {QStringLiteral("kh_sn"), QStringLiteral("100001")},
                                                           {QStringLiteral("kb_dj"), 9.5}});
            mdtest::insertRow(QStringLiteral("jxc_tm"),
                              {{QStringLiteral("g_sn"), goods}, {QStringLiteral("tm_sl"), 3}});
        }
        m_prompter->answer(PromptAnswer::Yes);
        QVERIFY(m_logic.deleteGoods(QStringLiteral("D1")));
        // Neither prices nor queued labels count as business: they do not refuse the delete, they
        // go with the item.
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_khbj where g_sn='D1'")), 0);
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_tm where g_sn='D1'")), 0);
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_khbj where g_sn='P1'")), 1);
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_tm where g_sn='P1'")), 1);

        // The code is free again after the delete and can be given to a new item, which must not
        // find the old item's price of 9.5.
        QCOMPARE(m_logic.saveNew(newItem(QStringLiteral("D1"), QStringLiteral("新品"))), QStringLiteral("D1"));
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_khbj where g_sn='D1'")), 0);
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_tm where g_sn='D1'")), 0);
    }

    void deleteAnsweredNoKeepsTheItem()
    {
        QCOMPARE(m_logic.saveNew(newItem(QStringLiteral("D1"))), QStringLiteral("D1"));
        m_prompter->answer(PromptAnswer::No);
        // False stands for a refusal as well as for a no from the operator; the tables show here
        // that nothing was removed.
        QVERIFY(!m_logic.deleteGoods(QStringLiteral("D1")));
        QVERIFY(!goodsOf(QStringLiteral("D1")).isEmpty());
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_goodslist where g_sn='D1'")), 1);
    }

    void deleteIsRefusedWhileTheItemIsUsed_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QVariantMap>("values");
        QTest::addColumn<QString>("message");
        // The placeholder takes the number of the document that uses the item. It stays empty when
        // the document has none yet.
        const QString used = QStringLiteral("该商品已发生过业务，单据号：%1 不能删除！");
        // Builds the smallest row that makes a document use D1: the goods code in the given
        // column, and the document number that must turn up in the message.
        auto line = [](const char *column, const char *djh) {
            return QVariantMap{{QString::fromLatin1(column), QStringLiteral("D1")},
                               {QStringLiteral("gl_djh"), QString::fromLatin1(djh)}};
        };
        // Each document table has its own number, so the message proves in which table the use was
        // found. Plans and work orders appear with both columns, because the item may be the
        // product or the material there.
        const QList<std::tuple<const char *, const char *, const char *>> documents{
            {"jxc_jhsp", "g_sn", "CJ24010110001"},     {"jxc_thsp", "g_sn", "CT24010110001"},
            {"jxc_lsxssp", "g_sn", "XS24010110001"},   {"jxc_xsthsp", "g_sn", "XT24010110001"},
            {"jxc_scrksp", "g_sn", "SC24010110001"},   {"jxc_bmlysp", "g_sn", "LY24010110001"},
            {"jxc_kcpdsp", "g_sn", "PD24010110001"},   {"jxc_dbsp", "g_sn", "DB24010110001"},
            {"jxc_bssp", "g_sn", "BS24010110001"},     {"jxc_bysp", "g_sn", "BY24010110001"},
            {"jxc_planlb", "g_sn", "PL24010110001"},   {"jxc_planpl", "g_sn", "PL24010110002"},
            {"jxc_planpl", "pl_gsn", "PL24010110003"}, {"jxc_scjgdlb", "g_sn", "JG24010110001"},
            {"jxc_scjgdpl", "g_sn", "JG24010110002"},  {"jxc_scjgdpl", "pl_gsn", "JG24010110003"}};
        for (const auto &[table, column, djh] : documents)
            QTest::newRow(qPrintable(QStringLiteral("%1.%2").arg(table, column)))
                << QString::fromLatin1(table) << line(column, djh) << used.arg(QString::fromLatin1(djh));
        // The number is empty, but the line exists. The check must therefore go by the row found
        // and not by whether a number came back.
        QTest::newRow("an unaudited purchase line without number")
            << QStringLiteral("jxc_jhsp") << QVariantMap{{"g_sn", "D1"}, {"gl_djh", ""}} << used.arg(QString());
        // D1 has an opening ledger row from its save, and that alone does not block the delete.
        // The flag xs makes this second row count as business.
        QTest::newRow("a posted ledger row")
            << QStringLiteral("jxc_goodslist") << QVariantMap{{"g_sn", "D1"}, {"gl_flag", "xs"}, {"gl_djh", "XS24010110009"}}
            << used.arg(QStringLiteral("XS24010110009"));
        // A suspended sale has no number, so a description in words takes its place in the same
        // message.
        QTest::newRow("the suspended sale")
            << QStringLiteral("jxc_lsxssptemp") << QVariantMap{{"g_sn", "D1"}, {"ls_flag", "XS"}}
            << used.arg(QStringLiteral("（暂存的销售单）"));
        // Here the message names the product, whose name 套装 has to be read from the goods row of
        // K1 that the test inserts.
        QTest::newRow("another product's material list")
            << QStringLiteral("jxc_plxx") << QVariantMap{{"g_sn", "K1"}, {"pl_gsn", "D1"}, {"pl_sl", 1}}
            << QStringLiteral("该商品是商品“套装”（K1）的配料，不能删除！");
        // The list belongs to an item that has not been saved, so there is no product to name and
        // the text is a different one.
        QTest::newRow("a new item's provisional list")
            << QStringLiteral("jxc_plxx") << QVariantMap{{"g_sn", "-1bob"}, {"pl_gsn", "D1"}, {"a_name", "bob"}}
            << QStringLiteral("该商品正被用作新增商品的配料，不能删除！");
    }
    void deleteIsRefusedWhileTheItemIsUsed()
    {
        QFETCH(QString, table);
        QFETCH(QVariantMap, values);
        QFETCH(QString, message);
        QCOMPARE(m_logic.saveNew(newItem(QStringLiteral("D1"))), QStringLiteral("D1"));
        // Needed by the material-list case for the product's name; in the other cases it is simply
        // an unrelated item.
        insertGoods(QStringLiteral("K1"), QStringLiteral("套装"), {{QStringLiteral("g_tssp"), 1}});
        mdtest::insertRow(table, values);
        // Counted after the row of this case is written, since in one case that row is itself a
        // ledger row.
        const int ledgerRows = mdtest::count(QStringLiteral("select count(*) from jxc_goodslist"));

        // deleteRefusal only answers and shows nothing, so the prompter's record below holds just
        // the text of the delete attempt.
        QCOMPARE(GoodsLogic::deleteRefusal(QStringLiteral("D1")), message);
        QVERIFY(!m_logic.deleteGoods(QStringLiteral("D1")));
        // Refused before the question; nothing changed.
        QCOMPARE(m_prompter->texts(), QStringList{message});
        QVERIFY(!goodsOf(QStringLiteral("D1")).isEmpty());
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_goodslist")), ledgerRows);
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_kcsp where g_sn='D1'")), 1);
        // The batch delete's routine refuses the same way.
        QCOMPARE(GoodsLogic::removeGoods(QStringLiteral("D1")), message);
        QVERIFY(!goodsOf(QStringLiteral("D1")).isEmpty());
        // So does the batch delete, in its line, and the item beside it
        // that may go is deleted.
        QCOMPARE(m_logic.saveNew(newItem(QStringLiteral("D2"), QStringLiteral("起子"))), QStringLiteral("D2"));
        const std::optional<BatchDeleteResult> batch = BatchGoodsLogic().deleteGoods(
            {{QStringLiteral("D1"), QStringLiteral("螺丝刀")}, {QStringLiteral("D2"), QStringLiteral("起子")}});
        QVERIFY(batch);
        // mid(3) cuts off the three characters 该商品 at the start of the message, because in the
        // batch line the code and the name already say which item is meant.
        QCOMPARE(batch->lines, QStringList{QStringLiteral("商品编号：D1 商品名称：螺丝刀  ") + message.mid(3)});
        QCOMPARE(batch->deletedCodes, QStringList{QStringLiteral("D2")});
        QVERIFY(!goodsOf(QStringLiteral("D1")).isEmpty());
        QVERIFY(goodsOf(QStringLiteral("D2")).isEmpty());
    }

    void thePseudoGoodsIsNeverDeleted()
    {
        // Refused without a question and without a message, unlike an item in use; the empty
        // record below checks this.
        QVERIFY(!m_logic.deleteGoods(QStringLiteral("00000000")));
        QVERIFY(m_prompter->records().isEmpty());
        // removeGoods does give a reason, as its text is what the batch delete puts into its
        // result line.
        QVERIFY(!GoodsLogic::removeGoods(QStringLiteral("00000000")).isEmpty());
        QVERIFY(!goodsOf(QStringLiteral("00000000")).isEmpty());
    }
};

// As in the batch tests, moc's output has to be included behind the class, since the Q_OBJECT
// class is declared in this .cpp file.
JXC_TEST_CLASS(GoodsLogicTest)
#include "tst_goods.moc"
