// Goods labels: the barcode print list and its refusals, the label rows of
// a print (one per label, each of its own goods, also when goods share a
// barcode or have none), the barcode window offscreen with its pick panel,
// count dialog, print and designer, and the price labels of the goods list.
#include "fixture.h"
#include "../mdtestutil.h"
#include "testregistry.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/db/db.h"
#include "masterdata/goods/goodsui.h"
#include "masterdata/goods/label.h"
#include "masterdata/goods/spxxgl.h"
#include "masterdata/goods/tmdy.h"
#include "report/designer.h"
#include "report/reportengine.h"
#include "report/reportmodel.h"
#include "ui/classtree.h"
#include "ui/datagrid.h"
#include "ui/keywordedit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QLineEdit>
#include <QMenu>
#include <QTest>

using namespace jxc;
using namespace jxc::masterdata;

namespace {

// The defaults describe an active good in class 1000. Entries in `more` are applied last and
// replace a default with the same key.
void insertGoods(const QString &code, const QString &name, const QVariantMap &more = {})
{
    QVariantMap values{{QStringLiteral("g_sn"), code},          {QStringLiteral("g_name"), name},
                       {QStringLiteral("gc_sn"), QStringLiteral("1000")}, {QStringLiteral("gc_cid"), 2},
                       {QStringLiteral("g_jy"), 0},             {QStringLiteral("dw_name"), QStringLiteral("个")}};
    // QVariantMap::insert overwrites an existing key, which is what lets G4 turn g_jy from 0 to 1
    // and K1 move from class 1000 to 1001.
    for (auto it = more.cbegin(); it != more.cend(); ++it)
        values.insert(it.key(), it.value());
    mdtest::insertRow(QStringLiteral("jxc_goods"), values);
}

// Writes the list row straight to the table, so a test can start from a filled list without going
// through LabelLogic::add and its questions.
void listLabels(const QString &code, int count)
{
    mdtest::insertRow(QStringLiteral("jxc_tm"), {{QStringLiteral("g_sn"), code}, {QStringLiteral("tm_sl"), count}});
}

// The result is the stored quantity of one good, not a number of rows: after adding 3 and then 2
// of G1 it is 5.
int listCount(const QString &code)
{
    return mdtest::count(QStringLiteral("select tm_sl from jxc_tm where g_sn=?"), {code});
}

// Collects one field over the rows in dataset order, so a comparison checks the order as well as
// the values. A null value becomes an empty text, which is why goods without barcode or colour are
// expected as "".
QStringList column(const report::ReportDataset &data, const QString &field)
{
    QStringList texts;
    for (int r = 0; r < data.rowCount(); ++r)
        texts << data.value(r, field).toString();
    return texts;
}

// Counts the bar patterns that were really laid out, over all pages. A label whose goods have no
// barcode adds nothing, so the result can be lower than the number of labels.
int barcodeItems(const report::PreparedReport &p)
{
    int n = 0;
    for (const report::PreparedPage &page : p.pages)
        for (const report::PreparedItem &item : page.items)
            n += item.kind == report::ObjectKind::Barcode ? 1 : 0;
    return n;
}

// QFile::copy does not overwrite, so a template already in place is kept. One that a test has
// removed comes back with the next init().
void copyTemplate(const char *name)
{
    QDir().mkpath(db::programFolder() + QStringLiteral("/report"));
    QFile::copy(QStringLiteral(JXC_SOURCE_DIR "/report/") + QString::fromLatin1(name),
                db::programFolder() + QStringLiteral("/report/") + QString::fromLatin1(name));
}

// Pending events run first so that layout and painting are up to date in the picture. The result
// of save() is not checked, so a picture that can't be written doesn't fail a test.
void saveShot(QWidget *w, const QString &name)
{
    QDir().mkpath(QStringLiteral("/tmp/shots"));
    QCoreApplication::processEvents();
    w->grab().save(QStringLiteral("/tmp/shots/bulk_%1.png").arg(name));
}

} // namespace

// QtTest calls init() before and cleanup() after each test function, and again for each data row,
// so every case starts from the same four goods and an empty print list. The hooks for showing
// labels, reports and the designer are not part of that: a test that sets one puts the previous
// one back itself.
class TmdyTest : public QObject {
    Q_OBJECT

    std::unique_ptr<jxctest::TempAccountSet> m_set;
    // Records each question and message. Answers queued with answer() are used up first; with none
    // queued the tests rely on a question being accepted.
    std::unique_ptr<ScriptedPrompter> m_prompter;
    // Not rebuilt by init(), unlike the account set and the prompter.
    LabelLogic m_logic;

private Q_SLOTS:
    void init()
    {
        // The account set has to exist before the goods are inserted below, and the context is
        // reset before its fields are filled, or the reset would wipe them.
        m_set = std::make_unique<jxctest::TempAccountSet>();
        m_prompter = std::make_unique<ScriptedPrompter>();
        ctx().reset();
        ctx().gAdminName = QStringLiteral("admin");
        ctx().setXsws(2);
        ctx().setCbjs(2);
        // The price label tests expect this company name in the rows and on the printed label.
        ctx().gCompanyJc = QStringLiteral("星光商行");
        // Two goods that share a barcode, one without any, one forbidden.
        insertGoods(QStringLiteral("G1"), QStringLiteral("红笔"),
                    {{QStringLiteral("g_sptm"), QStringLiteral("690001")}, {QStringLiteral("g_sj"), 2.5},
                     {QStringLiteral("color_name"), QStringLiteral("红色")}, {QStringLiteral("g_jm"), QStringLiteral("HB")}});
        insertGoods(QStringLiteral("G2"), QStringLiteral("蓝笔"),
                    {{QStringLiteral("g_sptm"), QStringLiteral("690001")}, {QStringLiteral("g_sj"), 3.0},
                     {QStringLiteral("color_name"), QStringLiteral("蓝色")}, {QStringLiteral("g_jm"), QStringLiteral("LB")}});
        insertGoods(QStringLiteral("G3"), QStringLiteral("散装本"), {{QStringLiteral("g_sj"), 6.0}});
        insertGoods(QStringLiteral("G4"), QStringLiteral("旧笔"),
                    {{QStringLiteral("g_sptm"), QStringLiteral("690009")}, {QStringLiteral("g_jy"), 1}});
        copyTemplate("txm.fr3");
        copyTemplate("goodsprice.fr3");
    }
    void cleanup()
    {
        // Released in the reverse order of their creation in init().
        m_prompter.reset();
        m_set.reset();
    }

    // --- label rows -----------------------------------------------------------------------------------------

    void eachLabelCarriesItsOwnGoods()
    {
        // 3 + 2 + 1 copies must give six rows. G1 and G2 share barcode 690001, so goods looked up
        // by barcode would put one name on all five of their labels.
        listLabels(QStringLiteral("G1"), 3);
        listLabels(QStringLiteral("G2"), 2);
        listLabels(QStringLiteral("G3"), 1);
        const report::ReportDataset rows = LabelLogic::labelRows();
        QCOMPARE(column(rows, QStringLiteral("g_sn")), (QStringList{"G1", "G1", "G1", "G2", "G2", "G3"}));
        QCOMPARE(column(rows, QStringLiteral("g_name")), (QStringList{"红笔", "红笔", "红笔", "蓝笔", "蓝笔", "散装本"}));
        QCOMPARE(column(rows, QStringLiteral("tm_code")), (QStringList{"690001", "690001", "690001", "690001", "690001", ""}));
        QCOMPARE(column(rows, QStringLiteral("color_name")), (QStringList{"红色", "红色", "红色", "蓝色", "蓝色", ""}));
        // Rows 0 to 2 belong to G1, so row 3 is the first label of G2 and must have its price 3.0,
        // not the 2.5 of G1.
        QCOMPARE(rows.value(3, QStringLiteral("g_sj")).toDouble(), 3.0);

        // Laid out on txm.fr3: six labels, five bar patterns, no complaint.
        report::Report rep;
        QVERIFY(LabelLogic::barcodeReport(rep));
        QVERIFY(rep.dataset(kLabelDataset));
        const report::PreparedReport labels = LabelLogic::prepareLabels(rep);
        // Three patterns for G1 and two for G2; the single G3 label is printed without one.
        QCOMPARE(barcodeItems(labels), 5);
        QVERIFY2(labels.warnings.isEmpty(), qPrintable(labels.warnings.join(QLatin1Char('\n'))));
        // All six labels are expected on the first page. filter() keeps texts that contain the
        // name, so each label counts once through its name text.
        const QStringList texts = labels.pageTexts(0);
        QCOMPARE(texts.filter(QStringLiteral("红笔")).size(), 3);
        QCOMPARE(texts.filter(QStringLiteral("蓝笔")).size(), 2);
        QCOMPARE(texts.filter(QStringLiteral("散装本")).size(), 1);
        // The engine alone refuses the empty barcode visibly.
        QCOMPARE(rep.prepare().warnings.size(), 1);
    }

    void missingTemplateIsReported()
    {
        // init() has just copied the template, so it must be removed here. The list gets a row so
        // that the missing file is the only reason to fail.
        QFile::remove(LabelLogic::barcodeTemplatePath());
        listLabels(QStringLiteral("G1"), 1);
        report::Report rep;
        QString error;
        QVERIFY(!LabelLogic::barcodeReport(rep, &error));
        // Only the start of the message is compared, so further detail may follow the path.
        QVERIFY(error.startsWith(QStringLiteral("报表文件") + LabelLogic::barcodeTemplatePath() + QStringLiteral("无法打开！")));
    }

    // --- the print list ------------------------------------------------------------------------------------

    void addRefusals_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        // Each row breaks one rule only: here the count is valid and the code is blank once
        // trimmed.
        QTest::newRow("no code") << QStringLiteral("  ") << 1 << QStringLiteral("请输入商品编号！");
        QTest::newRow("count 0") << QStringLiteral("G1") << 0 << QStringLiteral("数量必须大于0！");
        // init() inserts G1 to G4, so G9 is unknown while its count is valid.
        QTest::newRow("unknown code") << QStringLiteral("G9") << 2 << QStringLiteral("系统中没有所查询的商品，请核对后输入！");
    }
    void addRefusals()
    {
        QFETCH(QString, code);
        QFETCH(int, count);
        QFETCH(QString, text);
        // A refusal means three things together: add() returns false, exactly one message appears
        // and no row is written.
        QVERIFY(!m_logic.add(code, count));
        QCOMPARE(m_prompter->texts(), QStringList{text});
        QCOMPARE(m_prompter->records().first().title, kTitleSystem);
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_tm")), 0);
    }

    void addingAListedItemAsksBeforeAdding()
    {
        // The blanks around the code are dropped before the lookup and the insert, as the row is
        // then found under plain G1.
        QVERIFY(m_logic.add(QStringLiteral(" G1 "), 3));
        QCOMPARE(listCount(QStringLiteral("G1")), 3);
        // Applies to the next question only. The first add asked nothing, because G1 was not
        // listed yet.
        m_prompter->answer(PromptAnswer::No);
        QVERIFY(!m_logic.add(QStringLiteral("G1"), 2));
        QCOMPARE(listCount(QStringLiteral("G1")), 3);
        // The queued No is used up, so this question is accepted and the count grows from 3 to 5
        // in the existing row.
        QVERIFY(m_logic.add(QStringLiteral("G1"), 2));
        QCOMPARE(listCount(QStringLiteral("G1")), 5);
        QCOMPARE(m_prompter->texts(), (QStringList{kTmAddQuestion, kTmAddQuestion}));
        QCOMPARE(m_prompter->records().first().title, kTitleQuestion);
        QCOMPARE(mdtest::count(QStringLiteral("select count(*) from jxc_tm")), 1);
        // An item without a barcode may be listed by its code.
        QVERIFY(m_logic.add(QStringLiteral("G3"), 1));
        // The total sums the counts, 5 for G1 and 1 for G3, not the two rows.
        QCOMPARE(LabelLogic::labelTotal(), 6);
    }

    // --- the window -------------------------------------------------------------------------------------------

    void windowAddsModifiesDeletesAndPrints()
    {
        // Inserted before the window is created, so that G2 is already in its list and stays ahead
        // of G1, which is added later.
        listLabels(QStringLiteral("G2"), 2);
        QList<report::PreparedReport> printed;
        // Takes the prepared labels instead of showing them. The lambda refers to the local
        // `printed`, so the previous shower must be back before this function ends.
        LabelShower previous = setLabelShower(
            [&printed](const report::Report &, const report::PreparedReport &labels, QWidget *) { printed << labels; });
        TF_Tmdy w;
        w.resize(760, 480);
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("条码打印"));
        QCOMPARE(w.countEdit()->text(), QStringLiteral("1"));
        QVERIFY(!w.pickPanel()->isVisible());
        // The pick list: active goods with a barcode.
        QCOMPARE(mdtest::columnTexts(w.pickGrid(), QStringLiteral("g_sn")), (QStringList{"G1", "G2"}));

        // Typing opens and filters the pick panel; a double-click takes the code.
        QTest::keyClicks(w.searchEdit(), QStringLiteral("hb"));
        // The lower-case "hb" matches the g_jm value HB of G1 and not LB of G2, so the filter
        // ignores case and looks beyond code and name.
        QVERIFY(w.pickPanel()->isVisible());
        QCOMPARE(mdtest::columnTexts(w.pickGrid(), QStringLiteral("g_sn")), QStringList{"G1"});
        saveShot(&w, QStringLiteral("tmdy_pick"));
        mdtest::doubleClickRow(w.pickGrid(), 0);
        QCOMPARE(w.searchEdit()->text(), QStringLiteral("G1"));
        QVERIFY(!w.pickPanel()->isVisible());
        w.countEdit()->setText(QStringLiteral("3"));
        mdtest::click(&w, "btnAdd");
        // The footers follow the list: two goods, and 2 + 3 = 5 labels. A successful add also
        // clears the search field.
        QCOMPARE(mdtest::columnTexts(w.listGrid(), QStringLiteral("g_sn")), (QStringList{"G2", "G1"}));
        QCOMPARE(w.listGrid()->footerText(QStringLiteral("g_sn")), QStringLiteral("商品合计：2"));
        QCOMPARE(w.listGrid()->footerText(QStringLiteral("tm_sl")), QStringLiteral("5"));
        QCOMPARE(w.searchEdit()->text(), QString());
        // A count of 0 is refused.
        w.searchEdit()->setText(QStringLiteral("G3"));
        w.countEdit()->setText(QStringLiteral("0"));
        mdtest::click(&w, "btnAdd");
        QCOMPARE(m_prompter->lastText(), QStringLiteral("数量必须大于0！"));
        // Only the count is corrected. The refusal left G3 in the search field, so the second
        // click can add it. G3 is accepted by code although the pick list leaves it out.
        w.countEdit()->setText(QStringLiteral("1"));
        mdtest::click(&w, "btnAdd");
        QCOMPARE(w.listGrid()->rowCount(), 3);
        saveShot(&w, QStringLiteral("tmdy"));

        // The count dialog: 0 is refused and the dialog stays; 4 is stored.
        mdtest::ScriptedDialogs dialogs;
        // Must be registered before btnModi is clicked, because it operates the dialog while that
        // click is still being handled.
        dialogs.then([this](QDialog *d) {
            auto *dialog = static_cast<TF_Tmdy_Modi *>(d);
            QCOMPARE(d->windowTitle(), QStringLiteral("条码数量"));
            QCOMPARE(dialog->countEdit()->text(), QStringLiteral("2"));
            dialog->countEdit()->setText(QStringLiteral("0"));
            mdtest::click(d, "btnSave");
            QVERIFY(d->isVisible());
            QCOMPARE(m_prompter->lastText(), QStringLiteral("数量必须大于0！"));
            dialog->countEdit()->setText(QStringLiteral("4"));
            saveShot(d, QStringLiteral("tmdy_count"));
            mdtest::click(d, "btnSave");
            QVERIFY(!d->isVisible());
        });
        // Row 0 is G2, whose count 2 the dialog is expected to show first.
        w.listGrid()->setCurrentRow(0);
        mdtest::click(&w, "btnModi");
        QCOMPARE(dialogs.shown, QStringList{"TF_Tmdy_Modi"});
        // Read from the table rather than the grid, to prove that the new count was saved.
        QCOMPARE(listCount(QStringLiteral("G2")), 4);

        // Print: one label per count, in list order.
        mdtest::click(&w, "btn_Prin");
        QCOMPARE(printed.size(), 1);
        QCOMPARE(printed.first().pageTexts(0).filter(QStringLiteral("蓝笔")).size(), 4);
        // Four patterns for G2 after the change and three for G1; G3 is on the list but has no
        // barcode to draw.
        QCOMPARE(barcodeItems(printed.first()), 4 + 3);

        // Delete asks; no keeps the row.
        w.listGrid()->setCurrentRow(1);
        // Covers the first click only. The row stays selected, so the second click asks about G1
        // again and is accepted, leaving G2 and G3.
        m_prompter->answer(PromptAnswer::No);
        mdtest::click(&w, "btnDele");
        QCOMPARE(w.listGrid()->rowCount(), 3);
        mdtest::click(&w, "btnDele");
        QCOMPARE(m_prompter->lastText(), kTmDeleteQuestion);
        QCOMPARE(mdtest::columnTexts(w.listGrid(), QStringLiteral("g_sn")), (QStringList{"G2", "G3"}));
        setLabelShower(previous);
    }

    void designerOpensTheTemplateWithTheLabels()
    {
        listLabels(QStringLiteral("G1"), 2);
        QString file;
        QStringList datasets;
        QStringList fields;
        // The runner replaces the interactive designer. It copies what the checks need into locals
        // during the call, and the checks follow once the previous runner is restored.
        report::DesignerRunner previous = report::setDesignerRunner([&](report::ReportDesigner &d) {
            file = d.fileName();
            datasets = d.datasetNames();
            fields = d.datasetFields(kLabelDataset);
        });
        TF_Tmdy w;
        w.show();
        mdtest::click(&w, "btnDesign");
        report::setDesignerRunner(previous);
        QCOMPARE(file, LabelLogic::barcodeTemplatePath());
        QVERIFY(datasets.contains(kLabelDataset));
        QVERIFY(fields.contains(QStringLiteral("tm_code")));
        QVERIFY(fields.contains(QStringLiteral("g_sn")));
    }

    // --- price labels --------------------------------------------------------------------------------------------

    void priceLabelsOfTheList_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QString>("classSn");
        QTest::addColumn<bool>("showDisabled");
        QTest::addColumn<QStringList>("codes");
        // Without search text and class, all active goods are expected, including K1 and K2, which
        // the test function adds. G4 is forbidden and left out.
        QTest::newRow("root") << QString() << QString() << false << QStringList{"G1", "G2", "G3", "K1", "K2"};
        // K2 sits in 1001100, a child of 1001, and must not appear.
        QTest::newRow("the class itself, not below it")
            << QString() << QStringLiteral("1001") << false << QStringList{"K1"};
        // The text is found in the names of G1, G2 and K2. K2 shows that class 1001 no longer
        // limits the result.
        QTest::newRow("a search ignores the class")
            << QStringLiteral("笔") << QStringLiteral("1001") << false << QStringList{"G1", "G2", "K2"};
        // LB is the g_jm value of G2, so the search covers that field as well as the name.
        QTest::newRow("search code") << QStringLiteral("LB") << QString() << false << QStringList{"G2"};
        // The same search with forbidden goods allowed adds G4 and nothing else.
        QTest::newRow("forbidden goods too") << QStringLiteral("笔") << QString() << true
                                             << QStringList{"G1", "G2", "G4", "K2"};
    }
    void priceLabelsOfTheList()
    {
        QFETCH(QString, search);
        QFETCH(QString, classSn);
        QFETCH(bool, showDisabled);
        QFETCH(QStringList, codes);
        // Class 1001 has key 3, and the class inserted next names 3 as its parent, which makes it
        // a subclass for the "not below it" case.
        mdtest::insertRow(QStringLiteral("jxc_goodsclass"),
                          {{QStringLiteral("gc_key"), 3}, {QStringLiteral("gc_pid"), 1}, {QStringLiteral("gc_cid"), 3},
                           {QStringLiteral("gc_sn"), QStringLiteral("1001")}, {QStringLiteral("gc_name"), QStringLiteral("文具")}});
        mdtest::insertRow(QStringLiteral("jxc_goodsclass"),
                          {{QStringLiteral("gc_key"), 4}, {QStringLiteral("gc_pid"), 3}, {QStringLiteral("gc_cid"), 4},
                           {QStringLiteral("gc_sn"), QStringLiteral("1001100")}, {QStringLiteral("gc_name"), QStringLiteral("本册")}});
        insertGoods(QStringLiteral("K1"), QStringLiteral("文件夹"), {{QStringLiteral("gc_sn"), QStringLiteral("1001")}});
        insertGoods(QStringLiteral("K2"), QStringLiteral("笔记本"), {{QStringLiteral("gc_sn"), QStringLiteral("1001100")}});
        const report::ReportDataset rows = LabelLogic::priceLabelsOfList(search, classSn, showDisabled);
        QCOMPARE(column(rows, QStringLiteral("g_sn")), codes);
        // Row 0 is read only if there is one. The company comes from the context set in init(),
        // not from the goods table.
        if (rows.rowCount() > 0) {
            QCOMPARE(rows.value(0, QStringLiteral("company")).toString(), QStringLiteral("星光商行"));
            QVERIFY(rows.hasField(QStringLiteral("gc_name")));
        }
    }

    void priceLabelOfTheCurrentRowFromTheList()
    {
        QList<report::Report> shown;
        // Keeps a copy of each report instead of showing it, so both menu actions can be checked
        // afterwards.
        GoodsReportShower previous =
            setGoodsReportShower([&shown](const report::Report &r, QWidget *) { shown << r; });
        TF_Spxxgl w;
        w.show();
        // Row 1 is G2. The single price label must follow the current row, not the first one.
        w.grid()->setCurrentRow(1);
        QMenu menu;
        // The window fills a menu owned by the caller, and the actions are found by object name.
        // Renaming one makes findChild() return null here.
        w.fillGoodsMenu(&menu);
        menu.findChild<QAction *>(QStringLiteral("btnRPriceSele"))->trigger();
        QCOMPARE(shown.size(), 1);
        const report::ReportDataset *data = shown.first().dataset(kLabelDataset);
        QVERIFY(data);
        QCOMPARE(column(*data, QStringLiteral("g_sn")), QStringList{"G2"});
        QCOMPARE(data->value(0, QStringLiteral("gc_name")).toString(), QStringLiteral("默认类别"));
        const QStringList texts = shown.first().prepare().pageTexts(0);
        // contains() on a string list needs the whole text to match, so this also fixes the
        // caption in front of the name.
        QVERIFY(texts.contains(QStringLiteral("品名：蓝笔")));
        QVERIFY(texts.contains(QStringLiteral("星光商行")));
        // With a search text in the list: every class.
        w.searchEdit()->setText(QStringLiteral("笔"));
        // The action reads the search text when it is triggered, so the menu filled earlier can be
        // used again. G4 also matches the text but is forbidden, so only G1 and G2 are expected.
        menu.findChild<QAction *>(QStringLiteral("btnRPriceAll"))->trigger();
        QCOMPARE(column(*shown.last().dataset(kLabelDataset), QStringLiteral("g_sn")), (QStringList{"G1", "G2"}));
        setGoodsReportShower(previous);
    }
};

// The class is declared in a .cpp file, so the moc output has to be included below; without it the
// members that Q_OBJECT declares would have no definition.
JXC_TEST_CLASS(TmdyTest)
#include "tst_tmdy.moc"
