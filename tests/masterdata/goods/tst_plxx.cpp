// Bills of materials: the line rules, copying a product's list, the import
// of material lines with its refused rows, the line dialog, the import
// window and the material panel of the new-goods editor.
#include "fixture.h"
#include "../mdtestutil.h"
#include "testregistry.h"

#include "core/base/context.h"
#include "core/db/db.h"
#include "core/base/prompt.h"
#include "masterdata/goods/goodsui.h"
#include "masterdata/goods/spxxglplimport.h"
#include "masterdata/goods/plxxlogic.h"
#include "masterdata/goods/spxxglsele.h"
#include "masterdata/goods/spxxgladd.h"
#include "sheet/sheetreader.h"
#include "sheet/sheetwriter.h"
#include "ui/codecombo.h"
#include "ui/currencyedit.h"
#include "ui/datagrid.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace jxc;
using namespace jxc::masterdata;

namespace {

// Stands in an unnamed namespace, so the helper of the same name in tst_picture.cpp is a separate
// function and a change here does not reach those tests. The reset has to stay first, as the
// values after it are written into the emptied context.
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
}

// The values in more are applied after the defaults and replace them key by key: K1 passes g_tssp
// = 1 and so becomes a composite, while its other columns keep the defaults.
void insertGoods(const QString &code, const QString &name, const QVariantMap &more = {})
{
    QVariantMap values{{QStringLiteral("g_sn"), code},
                       {QStringLiteral("g_name"), name},
                       {QStringLiteral("g_jm"), code},
                       {QStringLiteral("dw_name"), QStringLiteral("个")},
                       {QStringLiteral("gc_sn"), QStringLiteral("1000")},
                       {QStringLiteral("gc_cid"), 2},
                       {QStringLiteral("g_jy"), 0},
                       {QStringLiteral("g_tssp"), 0}};
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        values.insert(it.key(), it.value());
    mdtest::insertRow(QStringLiteral("jxc_goods"), values);
}

// Writes the row straight into the table, past the checks of PlxxLogic. That is what allows states
// addLine() would refuse, such as the same component twice or a line without a warehouse. By
// default the line belongs to admin and to warehouse 100001.
void insertLine(const QString &product, const QString &component, double qty, const QString &ck = "100001",
                const QString &who = "admin", const QString &note = QString())
{
    mdtest::insertRow(QStringLiteral("jxc_plxx"), {{QStringLiteral("g_sn"), product},
                                                   {QStringLiteral("pl_gsn"), component},
                                                   {QStringLiteral("pl_sl"), qty},
                                                   {QStringLiteral("ck_sn"), ck},
                                                   {QStringLiteral("a_name"), who},
                                                   {QStringLiteral("pl_note"), note}});
}

// Product K1 (composite) with the line P1; components P2, P3; a disabled DX;
// a second composite K2 with lines P2, P3 and K1; a second warehouse.
void buildFixture()
{
    // The order of the inserts matters, because the tests read lines back by id. K2 therefore
    // lists P2, P3, K1 and P2 again, in that order, and copies from it are expected in the same
    // sequence.
    insertGoods(QStringLiteral("K1"), QStringLiteral("套装一"), {{QStringLiteral("g_tssp"), 1}});
    insertGoods(QStringLiteral("K2"), QStringLiteral("套装二"), {{QStringLiteral("g_tssp"), 1}});
    insertGoods(QStringLiteral("P1"), QStringLiteral("螺丝"));
    insertGoods(QStringLiteral("P2"), QStringLiteral("螺母"));
    insertGoods(QStringLiteral("P3"), QStringLiteral("垫片"));
    insertGoods(QStringLiteral("DX"), QStringLiteral("停用件"), {{QStringLiteral("g_jy"), 1}});
    insertLine(QStringLiteral("K1"), QStringLiteral("P1"), 2);
    insertLine(QStringLiteral("K2"), QStringLiteral("P2"), 3, QStringLiteral("100002"), QStringLiteral("bob"),
               QStringLiteral("二号"));
    insertLine(QStringLiteral("K2"), QStringLiteral("P3"), 4);
    insertLine(QStringLiteral("K2"), QStringLiteral("K1"), 1);
    insertLine(QStringLiteral("K2"), QStringLiteral("P2"), 9);  // an old duplicate
    // Operator 100002 stands in this warehouse's ck_asn list, which the test of the operator
    // binding relies on. The main warehouse 100001 is not inserted here; it comes with the account
    // set.
    mdtest::insertRow(QStringLiteral("jxc_ckxx"), {{QStringLiteral("ck_sn"), QStringLiteral("100002")},
                                                   {QStringLiteral("ck_name"), QStringLiteral("分仓库")},
                                                   {QStringLiteral("ck_asn"), QStringLiteral("100002,")}});
}

// Sorted by id, so a comparison checks the order in which the lines were written as well as their
// contents. Duplicates stay visible as repeated entries.
QStringList components(const QString &product)
{
    QStringList list;
    for (const QVariantMap &r :
         db::selectRows(QStringLiteral("select pl_gsn from jxc_plxx where g_sn=? order by id"), {product}))
        list << r.value(QStringLiteral("pl_gsn")).toString();
    return list;
}

// Builds the table in memory, so the staging rules can be tested without a workbook. Both lists
// are read by the same index, so quantities needs at least as many entries as codes.
sheet::SheetTable sheetOf(const QStringList &codes, const QStringList &quantities)
{
    sheet::SheetTable t;
    t.header = {QStringLiteral("配料编号"), QStringLiteral("数量")};
    t.columnCount = 2;
    for (int i = 0; i < codes.size(); ++i)
        t.rows << QStringList{codes.at(i), quantities.at(i)};
    return t;
}

// Row 0 holds the headers, so entry r lands in sheet row r + 1. Each entry needs two texts, a code
// and a quantity.
QString writeWorkbook(const QString &path, const QList<QStringList> &rows)
{
    sheet::SheetWriter w(path);
    w.writeText(0, 0, QStringLiteral("配料编号"));
    w.writeText(0, 1, QStringLiteral("数量"));
    for (int r = 0; r < rows.size(); ++r) {
        w.writeText(r + 1, 0, rows.at(r).at(0));
        // A quantity that parses as a number becomes a numeric cell, as a person would have typed
        // it, and anything else stays text: "0.25" is written as the number 0.25, "abc" as text.
        // The import is thus tested with both kinds of cell.
        bool numeric = false;
        const double v = rows.at(r).at(1).toDouble(&numeric);
        if (numeric)
            w.writeNumber(r + 1, 1, v);
        else
            w.writeText(r + 1, 1, rows.at(r).at(1));
    }
    // The workbook is closed before its path is handed out, so the reader finds a finished file.
    w.close();
    return path;
}

} // namespace

// Tests the rules without any window. The line calls on m_logic answer with true or false and
// explain a refusal through the prompter, while the static copy and import functions return
// counts, and an import without a warehouse throws. QtTest calls init() before each data row, so
// each row starts from the untouched fixture with K1 listing P1 alone.
class PlxxLogicTest : public QObject {
    Q_OBJECT

    std::unique_ptr<jxctest::TempAccountSet> m_set;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    PlxxLogic m_logic;

private Q_SLOTS:
    void init()
    {
        m_set = std::make_unique<jxctest::TempAccountSet>();
        m_prompter = std::make_unique<ScriptedPrompter>();
        // The context is set before the fixture is built, and both need the account set: the
        // fixture writes its rows into that database.
        setUpContext();
        buildFixture();
    }
    void cleanup()
    {
        m_prompter.reset();
        m_set.reset();
    }

    // An empty message marks the row that must be accepted. Codes are compared without regard to
    // case, so k1 is the product K1 and p1 the component already listed. The product itself, the
    // pseudo goods, a disabled item and an unknown code share one message.
    void addLineRules_data()
    {
        QTest::addColumn<QString>("component");
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("message");
        QTest::newRow("a new component") << QStringLiteral("P2") << 0.5 << QString();
        QTest::newRow("quantity 0") << QStringLiteral("P2") << 0.0 << kMaterialQuantityText;
        QTest::newRow("negative quantity") << QStringLiteral("P2") << -1.0 << kMaterialQuantityText;
        QTest::newRow("the product itself") << QStringLiteral("k1") << 1.0 << kMaterialSelfText;
        QTest::newRow("listed already") << QStringLiteral("p1") << 1.0 << kMaterialExistsText;
        QTest::newRow("the pseudo goods") << QStringLiteral("00000000") << 1.0 << kMaterialSelfText;
        QTest::newRow("a disabled item") << QStringLiteral("DX") << 1.0 << kMaterialSelfText;
        QTest::newRow("no such goods") << QStringLiteral("NOPE") << 1.0 << kMaterialSelfText;
    }
    void addLineRules()
    {
        QFETCH(QString, component);
        QFETCH(double, quantity);
        QFETCH(QString, message);
        const bool added = m_logic.addLine(QStringLiteral("K1"), component, quantity, QStringLiteral("100002"));
        QCOMPARE(added, message.isEmpty());
        // A refusal shows exactly one message and a success shows none, so a second prompt for the
        // same mistake would fail the test.
        QCOMPARE(m_prompter->texts(), message.isEmpty() ? QStringList() : QStringList{message});
        if (added) {
            const QVariantMap l =
                db::selectRows(QStringLiteral("select * from jxc_plxx where g_sn='K1' and pl_gsn=?"), {component})
                    .first();
            QCOMPARE(l.value("pl_sl").toDouble(), quantity);
            QCOMPARE(l.value("ck_sn").toString(), QStringLiteral("100002"));
            QCOMPARE(l.value("a_name").toString(), QStringLiteral("admin"));
        }
        // K1 starts with the single line P1, so an accepted component makes two lines and a
        // refused one leaves one.
        QCOMPARE(components(QStringLiteral("K1")).size(), added ? 2 : 1);
    }

    void modifyAndDeleteLines()
    {
        // K1 has one line in the fixture, so its id is found without naming the component.
        const qint64 id = db::getSqlValue(QStringLiteral("select id from jxc_plxx where g_sn='K1'")).toLongLong();
        QVERIFY(!m_logic.modifyLine(id, 0, QStringLiteral("100002")));
        QVERIFY(m_logic.modifyLine(id, 0.25, QStringLiteral("100002")));
        QCOMPARE(PlxxLogic::line(id).quantity, 0.25);
        QCOMPARE(PlxxLogic::line(id).ckSn, QStringLiteral("100002"));
        // A warehouse the operator's list does not offer stays.
        QVERIFY(m_logic.modifyLine(id, 3, QString()));
        QCOMPARE(PlxxLogic::line(id).ckSn, QStringLiteral("100002"));
        // The scripted No is used up by the first deletion. The second one has no scripted answer
        // and goes through, which is why the question appears twice in the recorded texts, after
        // the message for quantity 0.
        m_prompter->answer(PromptAnswer::No);
        QVERIFY(!m_logic.deleteLine(id));
        QVERIFY(PlxxLogic::line(id).exists());
        QVERIFY(m_logic.deleteLine(id));
        QVERIFY(!PlxxLogic::line(id).exists());
        QCOMPARE(m_prompter->texts(),
                 (QStringList{kMaterialQuantityText, kMaterialDeleteQuestion, kMaterialDeleteQuestion}));
    }

    // A line names an existing warehouse: without one it would be saved
    // unseen (the list shows lines with their warehouse) and block a re-add.
    void aLineNeedsAWarehouse()
    {
        // An empty warehouse and one that does not exist are refused with the same message, and K1
        // keeps its one line.
        QVERIFY(!m_logic.addLine(QStringLiteral("K1"), QStringLiteral("P2"), 1, QString()));
        QVERIFY(!m_logic.addLine(QStringLiteral("K1"), QStringLiteral("P2"), 1, QStringLiteral("999999")));
        QCOMPARE(m_prompter->texts(), (QStringList{kMaterialNoWarehouseText, kMaterialNoWarehouseText}));
        QCOMPARE(components(QStringLiteral("K1")), QStringList{"P1"});
        QVERIFY(m_logic.addLine(QStringLiteral("K1"), QStringLiteral("P2"), 1, QStringLiteral("100002")));

        // A line stored without warehouse takes one on its next change.
        insertLine(QStringLiteral("K1"), QStringLiteral("P3"), 1, QString());
        const qint64 id =
            db::getSqlValue(QStringLiteral("select id from jxc_plxx where g_sn='K1' and pl_gsn='P3'")).toLongLong();
        // An empty warehouse means "keep the stored one", as modifyAndDeleteLines() shows. This
        // line has none to keep, so the change is refused until a warehouse is named.
        QVERIFY(!m_logic.modifyLine(id, 2, QString()));
        QCOMPARE(m_prompter->lastText(), kMaterialNoWarehouseText);
        QVERIFY(m_logic.modifyLine(id, 2, QStringLiteral("100001")));
        // P1 from the fixture, P2 added above and P3, which counts now that it has a warehouse.
        QCOMPARE(PlxxLogic::lineCount(QStringLiteral("K1"), false), 3);

        // The import writes nothing without a warehouse.
        db::execSql(QStringLiteral("delete from jxc_plxx where g_sn='K2'"));
        // Staging itself needs no warehouse and succeeds. The refusal comes at the write, as an
        // exception instead of a prompt, and K2, emptied just before, stays empty.
        const ImportCounts staged = PlxxLogic::stageImport(QStringLiteral("K2"), sheetOf({"P1"}, {"1"}));
        QVERIFY_THROWS_EXCEPTION(AppError, PlxxLogic::importStaged(QStringLiteral("K2"), QString(), staged));
        QVERIFY(components(QStringLiteral("K2")).isEmpty());
    }

    void copyTakesTheMissingLinesOnce()
    {
        // K2 lists P2 (twice), P3 and K1; K1 already has P1. Copying K2 into
        // K1 adds P2 and P3 once each, never K1 itself.
        QCOMPARE(PlxxLogic::copyFrom(QStringLiteral("K1"), QStringLiteral("K2"), false), 2);
        QCOMPARE(components(QStringLiteral("K1")), (QStringList{"P1", "P2", "P3"}));
        const QVariantMap p2 =
            db::selectRows(QStringLiteral("select * from jxc_plxx where g_sn='K1' and pl_gsn='P2'")).first();
        // K2 lists P2 with quantity 3 and again with 9; the earlier line wins. Warehouse and note
        // come along from it, but the operator does not: the copied line belongs to admin,
        // although bob wrote the source.
        QCOMPARE(p2.value("pl_sl").toDouble(), 3.0);
        QCOMPARE(p2.value("ck_sn").toString(), QStringLiteral("100002"));
        QCOMPARE(p2.value("pl_note").toString(), QStringLiteral("二号"));
        QCOMPARE(p2.value("a_name").toString(), QStringLiteral("admin"));
        // Nothing left to copy.
        QCOMPARE(PlxxLogic::copyFrom(QStringLiteral("K1"), QStringLiteral("K2"), false), 0);
        // Into a provisional list: only the operator's lines count as listed.
        insertLine(QStringLiteral("-1admin"), QStringLiteral("P3"), 1);
        // The list of an item not saved yet is kept under "-1" plus the operator's name. P3 is
        // there already, so P2 and K1 are added behind it. K1 may be copied this time because the
        // target is not K1 itself.
        QCOMPARE(PlxxLogic::copyFrom(QStringLiteral("-1admin"), QStringLiteral("K2"), true), 2);
        QCOMPARE(components(QStringLiteral("-1admin")), (QStringList{"P3", "P2", "K1"}));
    }

    void pickListsOfferOnlyValidComponents()
    {
        // Runs a pick query exactly as it is handed out, with its own binds, and keeps the codes
        // in the order of the result, so the sorting is checked too.
        auto codes = [](const ListQuery &q) {
            QStringList list;
            for (const QVariantMap &r : db::selectRows(q.sql, q.binds))
                list << r.value(QStringLiteral("g_sn")).toString();
            return list;
        };
        // For K1 the list leaves out K1 itself, P1 as already listed and the disabled DX. A
        // product to copy from must be a composite other than the target, so K2 alone remains. A
        // provisional list without lines excludes no component, which leaves the five active
        // goods.
        QCOMPARE(codes(PlxxLogic::componentPickQuery(QStringLiteral("K1"), false)),
                 (QStringList{"K2", "P2", "P3"}));
        QCOMPARE(codes(PlxxLogic::compositePickQuery(QStringLiteral("K1"))), QStringList{"K2"});
        QCOMPARE(codes(PlxxLogic::componentPickQuery(QStringLiteral("-1admin"), true)),
                 (QStringList{"K1", "K2", "P1", "P2", "P3"}));
    }

    // With cs_cgyh at 0 both warehouses are offered. At 1 an operator sees those whose list names
    // him: 100002 gets the second warehouse and 100009 gets none. The role 100001 lifts the
    // binding, so the same 100009 sees both again.
    void warehouseListFollowsTheOperatorBinding_data()
    {
        QTest::addColumn<QString>("cgyh");
        QTest::addColumn<QString>("operatorSn");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("not bound") << QStringLiteral("0") << QStringLiteral("100002") << QStringLiteral("100002")
                                   << QStringList{"主仓库", "分仓库"};
        QTest::newRow("bound operator") << QStringLiteral("1") << QStringLiteral("100002") << QStringLiteral("100002")
                                        << QStringList{"分仓库"};
        QTest::newRow("bound, listed nowhere") << QStringLiteral("1") << QStringLiteral("100009")
                                               << QStringLiteral("100002") << QStringList{};
        QTest::newRow("bound, built-in role") << QStringLiteral("1") << QStringLiteral("100009")
                                              << QStringLiteral("100001") << QStringList{"主仓库", "分仓库"};
    }
    void warehouseListFollowsTheOperatorBinding()
    {
        QFETCH(QString, cgyh);
        QFETCH(QString, operatorSn);
        QFETCH(QString, role);
        QFETCH(QStringList, names);
        // The values replace those of setUpContext() for this data row; init() sets them afresh
        // before the next one.
        ctx().setParam(QStringLiteral("cs_cgyh"), cgyh);
        ctx().gAdminSn = operatorSn;
        ctx().gRoleSn = role;
        QCOMPARE(comboTexts(PlxxLogic::warehouseItems()), names);
    }

    // The status is 0 for an importable row and 2 for a refused one, and the note names the
    // reason. Unlike addLine(), the import has separate notes for the product itself, the pseudo
    // goods, a disabled item and an unknown code.
    void importChecksEveryRow_data()
    {
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QStringList>("quantities");
        QTest::addColumn<int>("status");  // of the last row
        QTest::addColumn<QString>("note");
        QTest::newRow("importable") << QStringList{"P2"} << QStringList{"2"} << 0 << kPlImportOkNote;
        QTest::newRow("a fraction") << QStringList{"p2"} << QStringList{"0.5"} << 0 << kPlImportOkNote;
        QTest::newRow("listed already") << QStringList{"P1"} << QStringList{"1"} << 2 << kPlImportExistsNote;
        QTest::newRow("the product itself") << QStringList{"k1"} << QStringList{"1"} << 2 << kPlImportSelfNote;
        QTest::newRow("no such goods") << QStringList{"NOPE"} << QStringList{"1"} << 2 << kPlImportNoGoodsNote;
        // A row without a code is still reported because it has a quantity. A row in which both
        // cells are empty is passed over, as importWritesTheStagedRowsInOneWarehouse() shows.
        QTest::newRow("no code") << QStringList{""} << QStringList{"1"} << 2 << kPlImportNoGoodsNote;
        QTest::newRow("disabled") << QStringList{"DX"} << QStringList{"1"} << 2 << kPlImportDisabledNote;
        QTest::newRow("the pseudo goods") << QStringList{"00000000"} << QStringList{"1"} << 2 << kPlImportPseudoNote;
        // Codes are matched without regard to case here too, so p2 repeats P2. The first of the
        // two stays importable and the second is refused.
        QTest::newRow("twice in the file") << QStringList{"P2", "p2"} << QStringList{"1", "3"} << 2
                                           << kPlImportDuplicateNote;
        // A refused row does not reserve its code: the first P2 fails on its quantity 0, so the
        // second one is no duplicate and may be imported.
        QTest::newRow("twice, the first refused") << QStringList{"P2", "P2"} << QStringList{"0", "3"} << 0
                                                  << kPlImportOkNote;
        QTest::newRow("no quantity") << QStringList{"P2"} << QStringList{""} << 2 << kPlImportNoQuantityNote;
        QTest::newRow("not a number") << QStringList{"P2"} << QStringList{"两个"} << 2 << kPlImportNotNumberNote;
        QTest::newRow("zero") << QStringList{"P2"} << QStringList{"0"} << 2 << kPlImportBadQuantityNote;
        QTest::newRow("negative") << QStringList{"P2"} << QStringList{"-2"} << 2 << kPlImportBadQuantityNote;
    }
    void importChecksEveryRow()
    {
        QFETCH(QStringList, codes);
        QFETCH(QStringList, quantities);
        QFETCH(int, status);
        QFETCH(QString, note);
        // Staging checks the rows and stores them, refused ones included, in jxc_tempspxf under
        // the operator's name. Nothing reaches the product's list until importStaged() runs.
        const ImportCounts counts = PlxxLogic::stageImport(QStringLiteral("K1"), sheetOf(codes, quantities));
        QCOMPARE(counts.read, codes.size());
        const QList<QVariantMap> staged = db::selectRows(
            QStringLiteral("select * from jxc_tempspxf where a_name='admin' order by id"));
        QCOMPARE(staged.size(), codes.size());
        // The status column belongs to the last row of the file, which is the one that matters in
        // the rows with two entries.
        QCOMPARE(staged.last().value("ts_dzl").toInt(), status);
        QCOMPARE(staged.last().value("ts_note").toString(), note);
        // Counted again from the stored rows, so the returned figure is checked against what the
        // window will show. For the quantities 0 and 3 of P2 one row of two has failed.
        int failed = 0;
        for (const QVariantMap &r : staged)
            failed += r.value("ts_dzl").toInt() != 0;
        QCOMPARE(counts.failed, failed);

        const ImportCounts done = PlxxLogic::importStaged(QStringLiteral("K1"), QStringLiteral("100002"), counts);
        // The rows that passed the check are written, the others are skipped. With P2 at 0 and at
        // 3, one of two rows is imported and K1 ends with two lines. The staging table is empty
        // afterwards, even when no row could be imported.
        QCOMPARE(done.imported, codes.size() - failed);
        QCOMPARE(components(QStringLiteral("K1")).size(), 1 + done.imported);
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_tempspxf")), 0);
        // The product never lists itself, the pseudo goods or a disabled item.
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_plxx where g_sn='K1' and "
                                              "pl_gsn in ('K1','00000000','DX','NOPE','')")),
                 0);
    }

    void importWritesTheStagedRowsInOneWarehouse()
    {
        ImportCounts staged = PlxxLogic::stageImport(
            QStringLiteral("K1"),
            sheetOf({"P2", "", "NOPE", "P3"}, {"1.5", "", "1", "2"}));  // the blank row is passed over
        // Four rows go in: the blank one is not counted, which leaves three read, and NOPE is the
        // one that failed.
        QCOMPARE(staged.read, 3);
        QCOMPARE(staged.failed, 1);
        // Another operator lists P3 meanwhile: it is not written twice.
        insertLine(QStringLiteral("K1"), QStringLiteral("P3"), 7, QStringLiteral("100001"), QStringLiteral("bob"));
        // The write checks the list again, since it may have changed after the staging. P3 is now
        // there from bob, so it moves from the importable rows to the failed ones: 1 imported and
        // 2 failed, still 3 in total. His line with quantity 7 stays.
        const ImportCounts done = PlxxLogic::importStaged(QStringLiteral("K1"), QStringLiteral("100002"), staged);
        QCOMPARE(done.imported, 1);
        QCOMPARE(done.failed, 2);
        QCOMPARE(components(QStringLiteral("K1")), (QStringList{"P1", "P3", "P2"}));
        const QVariantMap p2 =
            db::selectRows(QStringLiteral("select * from jxc_plxx where g_sn='K1' and pl_gsn='P2'")).first();
        QCOMPARE(p2.value("pl_sl").toDouble(), 1.5);
        QCOMPARE(p2.value("ck_sn").toString(), QStringLiteral("100002"));
        QCOMPARE(PlxxLogic::importSummary(done),
                 QStringLiteral("导入完毕\r\n\r\n共3条记录\r\n\r\n成功导入1条\r\n\r\n失败2条"));
    }
};

// Drives the same rules through the windows. The windows get their input from the shared context,
// with gSubTag naming the product, and the file dialog is replaced by a chooser that returns
// m_chosen. The data starts anew for each test, as in PlxxLogicTest.
class PlxxWindowTest : public QObject {
    Q_OBJECT

    std::unique_ptr<jxctest::TempAccountSet> m_set;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    QTemporaryDir m_files;
    GoodsFileChooser m_previousChooser;
    QString m_chosen;

private Q_SLOTS:
    void init()
    {
        m_set = std::make_unique<jxctest::TempAccountSet>();
        m_prompter = std::make_unique<ScriptedPrompter>();
        setUpContext();
        buildFixture();
        // The lambda looks at m_chosen at the moment the open button is clicked, so each test can
        // write its workbook first and then set the path.
        m_previousChooser = setGoodsFileChooser([this](QWidget *, const QString &, const QString &, bool) {
            return m_chosen;
        });
    }
    void cleanup()
    {
        // The chooser refers to this object and is therefore replaced by the previous one before
        // the test's own objects go.
        setGoodsFileChooser(m_previousChooser);
        m_prompter.reset();
        m_set.reset();
    }

    void lineDialogAddsAndModifies()
    {
        // The dialog reads the context when it is shown: gSubTag names the product, gSeleMode says
        // whether to add or change, and gSeleKey names the component. These must be set before
        // show(), and the same dialog object can be used again with other values.
        TF_Spxxgl_Sele dlg;
        ctx().gSubTag = QStringLiteral("K1");
        ctx().gSeleMode = QStringLiteral("add");
        ctx().gSeleKey = QStringLiteral("P2");
        dlg.show();
        QCOMPARE(dlg.windowTitle(), QStringLiteral("添加配料"));
        QCOMPARE(mdtest::find<QLabel>(&dlg, "lblName")->text(), QStringLiteral("螺母"));
        QCOMPARE(dlg.quantityEdit()->value(), 1.0);
        QCOMPARE(dlg.warehouseCombo()->currentText(), QStringLiteral("主仓库"));
        // A refusal keeps the dialog open.
        dlg.quantityEdit()->setValue(0);
        dlg.btnOKClick();
        QVERIFY(dlg.isVisible());
        QCOMPARE(m_prompter->lastText(), kMaterialQuantityText);
        dlg.quantityEdit()->setValue(0.5);
        // Index 1 is the second warehouse, 100002, and the stored line is checked for it below.
        dlg.warehouseCombo()->setCurrentIndex(1);
        dlg.btnOKClick();
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        const qint64 id =
            db::getSqlValue(QStringLiteral("select id from jxc_plxx where g_sn='K1' and pl_gsn='P2'")).toLongLong();
        // A query that finds no row converts to 0, so this shows that the line exists before its
        // id is used.
        QVERIFY(id > 0);
        QCOMPARE(PlxxLogic::line(id).ckSn, QStringLiteral("100002"));

        // The line shown again for a change: 0.5 and its warehouse.
        ctx().gSeleMode = QStringLiteral("modi");
        // In change mode the line is identified by its id and not by the component in gSeleKey.
        // The id is set before the show, because that is when the fields are filled from the
        // stored line.
        dlg.setLineId(id);
        dlg.show();
        QCOMPARE(dlg.windowTitle(), QStringLiteral("修改配料"));
        QCOMPARE(dlg.quantityEdit()->value(), 0.5);
        QCOMPARE(dlg.warehouseCombo()->currentText(), QStringLiteral("分仓库"));
        dlg.quantityEdit()->setValue(4);
        dlg.btnOKClick();
        QCOMPARE(PlxxLogic::line(id).quantity, 4.0);
    }

    void importWindowReadsAFileAndImports()
    {
        // Five rows for K1: P2 is fine, P1 is listed already, K1 is the product itself, the first
        // P3 has no number, and the second P3 passes because the refused one does not count as its
        // duplicate. That makes 5 read and 3 failed.
        m_chosen = writeWorkbook(m_files.filePath(QStringLiteral("lines.xlsx")),
                                 {{"P2", "2"}, {"P1", "1"}, {"K1", "1"}, {"P3", "abc"}, {"P3", "0.25"}});
        TF_Spxxgl_PlImport w;
        ctx().gSubTag = QStringLiteral("K1");
        w.show();
        QCOMPARE(w.step(), 1);
        // Until a file has been read there is nothing to look at in step 2, so the button to it
        // stays disabled.
        QVERIFY(!w.nextButton()->isEnabled());
        w.btnOpenClick();
        QVERIFY(w.nextButton()->isEnabled());
        QCOMPARE(w.counts().read, 5);
        QCOMPARE(w.counts().failed, 3);
        w.btnNextClick();
        QCOMPARE(w.step(), 2);
        QCOMPARE(mdtest::columnTexts(w.rowsGrid(), QStringLiteral("ts_note")),
                 (QStringList{kPlImportOkNote, kPlImportExistsNote, kPlImportSelfNote, kPlImportNotNumberNote,
                              kPlImportOkNote}));
        QCOMPARE(mdtest::columnTexts(w.rowsGrid(), QStringLiteral("rn")), (QStringList{"1", "2", "3", "4", "5"}));
        // The sheet holds only code and quantity; the name in the grid is looked up from the goods
        // table. Row 1 is P1.
        QCOMPARE(w.rowsGrid()->text(1, QStringLiteral("g_name")), QStringLiteral("螺丝"));
        w.warehouseCombo()->setCurrentIndex(1);
        w.btnImportClick();
        QVERIFY(!w.isVisible());
        QCOMPARE(m_prompter->lastText(),
                 QStringLiteral("导入完毕\r\n\r\n共5条记录\r\n\r\n成功导入2条\r\n\r\n失败3条"));
        QCOMPARE(components(QStringLiteral("K1")), (QStringList{"P1", "P2", "P3"}));
        // The warehouse chosen in the window applies to the whole import: P2 and P3 are stored in
        // 100002, while the older line P1 stays in 100001.
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_plxx where g_sn='K1' and ck_sn='100002'")), 2);
    }

    // With no warehouse chosen the import is refused and the window stays.
    void importWindowNeedsAWarehouse()
    {
        m_chosen = writeWorkbook(m_files.filePath(QStringLiteral("lines.xlsx")), {{"P2", "2"}});
        TF_Spxxgl_PlImport w;
        ctx().gSubTag = QStringLiteral("K1");
        w.show();
        w.btnOpenClick();
        w.btnNextClick();
        // Index -1 clears the selection, which stands for an operator who is offered no warehouse.
        // The refusal must come before anything is written, so K1 keeps P1 alone.
        w.warehouseCombo()->setCurrentIndex(-1);
        w.btnImportClick();
        QCOMPARE(m_prompter->lastText(), kMaterialNoWarehouseText);
        QVERIFY(w.isVisible());
        QCOMPARE(components(QStringLiteral("K1")), QStringList{"P1"});
    }

    void importWindowRefusesEmptyAndForeignFiles()
    {
        TF_Spxxgl_PlImport w;
        ctx().gSubTag = QStringLiteral("K1");
        w.show();
        // Nothing read yet.
        w.btnImportClick();
        QCOMPARE(m_prompter->lastText(), kPlImportNoDataText);
        // Not a workbook: step 1 stays, "下一步(&N)" disabled.
        const QString foreign = m_files.filePath(QStringLiteral("note.xlsx"));
        QFile f(foreign);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("not a workbook");
        // The text has to be on disk before the window opens the file, hence the explicit close
        // while f is still in scope.
        f.close();
        // Called directly, past the chooser and the open button, so the result of the read can be
        // checked as well as the message.
        QVERIFY(!w.readFile(foreign));
        QCOMPARE(m_prompter->lastText(), kPlImportNoExcelText);
        QVERIFY(!w.nextButton()->isEnabled());
        // The shipped template has its header row only.
        const QString shipped = QStringLiteral(JXC_SOURCE_DIR "/模板文件/配料模板.xlsx");
        const sheet::SheetTable t = sheet::readFirstSheet(shipped);
        // The column order of the shipped template is fixed here, since sheetOf() and
        // writeWorkbook() build their tables in the same order. Further columns may follow without
        // breaking the test.
        QCOMPARE(t.header.mid(0, 2), (QStringList{"配料编号", "数量"}));
        QVERIFY(t.rows.isEmpty());
        // A workbook with a header and no rows is read successfully and even allows step 2. The
        // import is the step that refuses it, with the same message as when no file was read.
        QVERIFY(w.readFile(shipped));
        w.btnNextClick();
        QCOMPARE(w.rowsGrid()->rowCount(), 0);
        w.btnImportClick();
        QCOMPARE(m_prompter->lastText(), kPlImportNoDataText);
        QVERIFY(w.isVisible());
        QCOMPARE(components(QStringLiteral("K1")), QStringList{"P1"});
    }

    // The pick panel opens with the keyboard in its rows: Down, then F5,
    // takes the second row.
    void pickPanelTakesTheKeys()
    {
        TF_Spxxgl_Add editor;
        ctx().gAddMode = QStringLiteral("spxxgl");
        editor.show();
        // Key events go to the focus widget, and there is one only in an active window, so the
        // test waits for the activation before it opens the panel.
        QApplication::setActiveWindow(&editor);
        QVERIFY(QTest::qWaitForWindowActive(&editor));
        mdtest::find<QCheckBox>(&editor, "chkPl")->setChecked(true);
        mdtest::click(&editor, "btnAddPl");
        QVERIFY(editor.pickPanel()->isVisible());
        QVERIFY(editor.pickGrid()->rowCount() > 1);
        // The code is noted before any key is pressed, because the panel may refill or close once
        // a component has been picked.
        const QString second = editor.pickGrid()->text(1, QStringLiteral("g_sn"));
        QString picked;
        mdtest::ScriptedDialogs dialogs;
        // The step runs while the line dialog is open and notes the component the editor passed to
        // it. It presses no button, so no line is added.
        dialogs.then([&picked](QDialog *) { picked = ctx().gSeleKey; });
        QVERIFY(QApplication::focusWidget());
        // The keys are sent to whichever widget has the focus and not to the grid by name; the
        // test would fail if the panel opened with the focus elsewhere.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F5);
        QCOMPARE(dialogs.shown, QStringList{"TF_Spxxgl_Sele"});
        QCOMPARE(picked, second);
    }

    void materialPanelOfTheNewGoodsEditor()
    {
        TF_Spxxgl_Add editor;
        ctx().gAddMode = QStringLiteral("spxxgl");
        // Lines an abandoned entry left are dropped at the set-up.
        insertLine(QStringLiteral("-1admin"), QStringLiteral("P3"), 1);
        editor.show();
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_plxx where g_sn='-1admin'")), 0);
        QVERIFY(!editor.materialPanel()->isVisible());
        mdtest::find<QCheckBox>(&editor, "chkPl")->setChecked(true);
        QVERIFY(editor.materialPanel()->isVisible());

        // "添加": the pick panel lists active goods other than the pseudo goods.
        mdtest::click(&editor, "btnAddPl");
        QVERIFY(editor.pickPanel()->isVisible());
        // DX is missing because it is disabled. The leftover P3 line was dropped when the editor
        // was shown, so P3 is offered again.
        QCOMPARE(mdtest::columnTexts(editor.pickGrid(), QStringLiteral("g_sn")),
                 (QStringList{"K1", "K2", "P1", "P2", "P3"}));
        QVERIFY(selectGridRow(editor.pickGrid(), QStringLiteral("g_sn"), QStringLiteral("P2")));
        mdtest::ScriptedDialogs dialogs;
        // A failed check inside this step leaves the step alone and not the test; the grid
        // comparisons after the click would then fail too, since the line was not added.
        dialogs.then([](QDialog *d) {
            auto *dlg = static_cast<TF_Spxxgl_Sele *>(d);
            QCOMPARE(dlg->windowTitle(), QStringLiteral("添加配料"));
            dlg->quantityEdit()->setValue(3);
            dlg->btnOKClick();
        });
        editor.btnPickOKClick();
        QCOMPARE(dialogs.shown, QStringList{"TF_Spxxgl_Sele"});
        QVERIFY(!editor.pickPanel()->isVisible());
        QCOMPARE(mdtest::columnTexts(editor.materialGrid(), QStringLiteral("pl_gsn")), QStringList{"P2"});
        QCOMPARE(editor.materialGrid()->text(0, QStringLiteral("ck_name")), QStringLiteral("主仓库"));

        // The search box filters the pick list; listed components are gone from it.
        auto *key = mdtest::find<QLineEdit>(&editor, "edtPlKey");
        QTest::keyClicks(key, QStringLiteral("P"));
        QVERIFY(editor.pickPanel()->isVisible());
        // Typing opens the panel with the goods that match P. P2 matches as well but is already in
        // the list, so it is not offered again.
        QCOMPARE(mdtest::columnTexts(editor.pickGrid(), QStringLiteral("g_sn")), (QStringList{"P1", "P3"}));
        editor.btnPickExitClick();

        // "从现有成品复制": K2's lines that are missing.
        mdtest::click(&editor, "btnCopyPl");
        QCOMPARE(mdtest::columnTexts(editor.pickGrid(), QStringLiteral("g_sn")), (QStringList{"K1", "K2"}));
        QVERIFY(selectGridRow(editor.pickGrid(), QStringLiteral("g_sn"), QStringLiteral("K2")));
        editor.btnPickOKClick();
        // K2 lists P2, P3 and K1. P2 is present with the quantity 3 entered above and is not
        // doubled; the other two are appended.
        QCOMPARE(mdtest::columnTexts(editor.materialGrid(), QStringLiteral("pl_gsn")),
                 (QStringList{"P2", "P3", "K1"}));
        // Copying switches the panel to composites. The mode has to return to components
        // afterwards, or the next search would offer products to copy from instead of materials.
        QCOMPARE(editor.pickMode(), GoodsEditor::PickMode::Component);

        // "删除" asks first.
        editor.materialGrid()->setCurrentRow(2);
        m_prompter->answer(PromptAnswer::Yes);
        mdtest::click(&editor, "btnDelePl");
        QCOMPARE(m_prompter->lastText(), kMaterialDeleteQuestion);
        QCOMPARE(mdtest::columnTexts(editor.materialGrid(), QStringLiteral("pl_gsn")), (QStringList{"P2", "P3"}));
        // Another operator's provisional list is not shown.
        insertLine(QStringLiteral("-1bob"), QStringLiteral("P1"), 1, QStringLiteral("100001"), QStringLiteral("bob"));
        mdtest::click(&editor, "btnAddPl");
        // K1 is offered again after its line was deleted. P1 is offered too, because the line
        // under -1bob belongs to another operator's unfinished entry and does not count as listed
        // here.
        QCOMPARE(mdtest::columnTexts(editor.pickGrid(), QStringLiteral("g_sn")), (QStringList{"K1", "K2", "P1"}));
        // The first reject closes just the open pick panel and keeps the entry; the second one
        // closes the editor itself.
        editor.reject();
        QVERIFY(!editor.pickPanel()->isVisible());
        QVERIFY(editor.isVisible());
        editor.reject();
        QVERIFY(!editor.isVisible());
    }
};

JXC_TEST_CLASS(PlxxLogicTest)
JXC_TEST_CLASS(PlxxWindowTest)
#include "tst_plxx.moc"
