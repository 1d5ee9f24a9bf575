// The check window with its recalculation and sync dialogs, and the print
// templates the stock windows ship.
#include "testregistry.h"

#include "kcbooks.h"
#include "guikit.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/db/db.h"
#include "stock/ledgertoolswin.h"
#include "stock/stocklayouts.h"
#include "ui/codecombo.h"
#include "ui/datagrid.h"
#include "ui/dateedit.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QTest>

using namespace jxc;
using namespace jxc::stock;
using namespace kcbooks;
using namespace guikit;

// Damages the books on purpose and checks that the stock check window lists the difference, that
// its recalculation repairs the ledger and that its sync repairs the stock row. The steps of
// checkRecalculateSync build on each other, so their order matters: the sync needs a listed row,
// and the last part starts from the quantity the first sync left. Prompts are recorded by a
// prompter made anew for each test. The second class compares the shipped print templates with the
// layouts in code and prints one row through them.
class TestStockCheckWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<LedgerSet> m_set;
    std::unique_ptr<ScriptedPrompter> m_prompter;

private Q_SLOTS:
    void init()
    {
        // The prompter stands before the books are built and is cleared afterwards, so nothing
        // asked during the building shows up in a test's texts().
        m_prompter = std::make_unique<ScriptedPrompter>();
        m_set = stockBooks();
        m_prompter->clear();
    }
    void cleanup()
    {
        m_prompter.reset();
        m_set.reset();
    }

    // With nothing listed the sync does not open; the recalculation does.
    void syncNeedsAList()
    {
        DialogScript dialogs;
        TF_kccx_Hd w;
        w.show();
        QVERIFY(w.grid()->isEmpty());
        click(&w, "btnKchd");
        QVERIFY(dialogs.shown.isEmpty());
        click(&w, "btn_Cxjs");
        QCOMPARE(dialogs.shown, QStringList{"TF_Kccx_Js"});
    }

    // Found, recalculated (still off: the stock row is what is wrong), then
    // synced from the ledger; each dialog asks first and says it is done.
    void checkRecalculateSync()
    {
        db::execSql("update jxc_kcsp set kc_sl=kc_sl+4 where g_sn='J1'");
        // This spoils a ledger value and no quantity. The check does not list G2 for it, so one
        // row is expected below, and the recalculation has something to repair.
        db::execSql("update jxc_goodslist set gl_kczje=0 where g_sn='G2'");
        DialogScript dialogs;
        TF_kccx_Hd w;
        w.show();
        QCOMPARE(w.grid()->rowCount(), 1);
        QCOMPARE(w.grid()->text(0, "g_sn"), QString("J1"));
        QCOMPARE(w.grid()->footerText("g_sn"), QString("记录数：1"));
        shot(&w, "kccx_hd");

        dialogs.on("TF_Kccx_Js", [](QDialog *d) {
            // The dialog starts at the first of the previous month: opened on 15 March, it offers
            // 1 February. The handler then sets a fixed start, so the range does not begin at a
            // day that moves with the clock.
            const QDate prev = QDate::currentDate().addMonths(-1);
            QCOMPARE(child<DateEdit>(d, "tdate1")->date(), QDate(prev.year(), prev.month(), 1));
            QCOMPARE(child<CodeComboBox>(d, "comCk")->currentText(), QString("所有仓库"));
            child<DateEdit>(d, "tdate1")->setDate(QDate(2024, 1, 1));
            QTest::keyClick(d, Qt::Key_F5);
        });
        click(&w, "btn_Cxjs");
        QCOMPARE(number("select count(*) from jxc_goodslist where g_sn='G2' and gl_kczje=0"), 0.0);
        QCOMPARE(w.grid()->rowCount(), 1);

        dialogs.on("TF_Kccx_Tb", [](QDialog *d) {
            // The choice already set, replacing the stock quantity with the ledger's balance, is
            // the one saved.
            QCOMPARE(child<QComboBox>(d, "comKctb")->currentText(), QString("用结存数量替换当前库存数量"));
            click(d, "btnSave");
        });
        click(&w, "btnKchd");
        QVERIFY(w.grid()->isEmpty());
        // The ledger's balance is 8, so the 4 added at the start are gone. Adding 4 again below
        // makes the 12 that must survive the refusal.
        QCOMPARE(number("select kc_sl from jxc_kcsp where g_sn='J1'"), 8.0);
        QCOMPARE(m_prompter->texts(),
                 QStringList({"重新计算会修改期末结存及其他数据，\r\n\r\n并且不可恢复。现在是否重新计算？", "重新计算完成！",
                              "库存数据同步将修改商品的库存，\r\n\r\n并且不可恢复。现在是否同步？", "同步完成！"}));
        // No closes the dialog without change.
        db::execSql("update jxc_kcsp set kc_sl=kc_sl+4 where g_sn='J1'");
        // The search lists J1 again; with the grid still empty the sync dialog would not open.
        click(&w, "btnSearch1");
        m_prompter->answer(PromptAnswer::No);
        dialogs.on("TF_Kccx_Tb", [](QDialog *d) { click(d, "btnSave"); });
        click(&w, "btnKchd");
        QCOMPARE(number("select kc_sl from jxc_kcsp where g_sn='J1'"), 12.0);
        QCOMPARE(w.grid()->rowCount(), 1);
    }
};

JXC_TEST_CLASS(TestStockCheckWindow)

// report/kccx.fr3 and report/sjtxkc.fr3 ship the layouts laid out in code.
// To write them again: JXC_WRITE_TEMPLATES=1 test_stock TestStockTemplates
class TestStockTemplates : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void shipped_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("kccx") << "kccx";
        QTest::newRow("sjtxkc") << "sjtxkc";
    }
    void shipped()
    {
        QFETCH(QString, name);
        report::Report layout = name == "kccx" ? stockQueryLayout() : reminderLayout();
        const QString path = QStringLiteral(JXC_SOURCE_DIR "/report/") + name + ".fr3";
        // Writing comes before the comparison, so a run with the variable set compares against the
        // file it has just written.
        if (qEnvironmentVariableIsSet("JXC_WRITE_TEMPLATES"))
            QVERIFY(layout.save(path));
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        // The comparison is byte for byte, so a change to a layout in code fails here until its
        // template is written again.
        QCOMPARE(f.readAll(), layout.toXml());
        // It prints its dataset and warehouse.
        report::Report r;
        QVERIFY(r.load(path));
        // Values follow the field names by position, and the one row serves both templates. The
        // dataset carries the template's own name.
        r.setDataset(name, report::ReportDataset({"g_sn", "g_name", "kcsl", "kc", "kczje", "xszje", "g_zdkc"},
                                                 {{"G1", "金龙鱼食用油", 5, 5, 23.75, 50, 10}}));
        r.setVariable("ckName", "门市仓");
        const report::PreparedReport p = r.prepare();
        QVERIFY2(p.warnings.isEmpty(), qPrintable(p.warnings.join('\n')));
        const QStringList texts = p.pageTexts(0);
        QVERIFY2(texts.contains("当前仓库：门市仓"), qPrintable(texts.join('|')));
        QVERIFY(texts.contains("金龙鱼食用油"));
        // The sales amount goes in as a whole 50 and must come out as 50.00, so this also checks
        // the two decimals.
        if (name == "kccx")
            QVERIFY2(texts.contains("23.75") && texts.contains("50.00"), qPrintable(texts.join('|')));
    }
};

JXC_TEST_CLASS(TestStockTemplates)

#include "tst_stockwindows.moc"
