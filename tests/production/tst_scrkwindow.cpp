// The production receipt and rework return windows offscreen: the picker
// (the goods each kind offers, several goods at once at their average cost,
// goods already on the document dropped, a sort on the database and back),
// "新增商品" on a pending receipt without lines, the line dialog's linked
// cost, quantity and total, the barcode entry, the rework window's own
// department hand-back and entry print, and the cost right.
#include "testregistry.h"

#include "ledgerkit.h"
#include "guikit.h"

#include "core/base/context.h"
#include "core/base/params.h"
#include "core/base/prompt.h"
#include "masterdata/handback.h"
#include "production/scrk.h"
#include "ui/codecombo.h"
#include "ui/currencyedit.h"
#include "ui/datagrid.h"
#include "ui/dateedit.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

using namespace jxc;
using namespace guikit;
using namespace ledgerkit;

namespace {

const QString kMain = QStringLiteral("100001");

void chooseWarehouse(docframe::DocWindow *w, const QString &code)
{
    auto *comCk = child<CodeComboBox>(w, "comCk");
    comCk->setCurrentIndex(comCk->indexOfCode(code));
}

void scan(docframe::DocWindow *w, const QString &code)
{
    auto *edit = child<QLineEdit>(w, "tSptm");
    edit->setText(code);
    QTest::keyClick(edit, Qt::Key_Return);
}

} // namespace

class TestScrkWindow : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_set = std::make_unique<LedgerSet>();
        applyHistory({"CJ 2024-03-01 : G1 10x5; G2 6x3"});
        db::execSql("update jxc_goods set g_cgpl=case g_sn when 'G3' then 9 when 'G2' then 5 else 0 end");
    }
    void cleanup() { m_set.reset(); }

    // Several goods selected go in at their average cost without the line
    // dialog; the transfer drops a goods the document already holds; the
    // sort runs on the database and, once removed, the list's own order
    // comes back.
    void pickerAddsSeveralAndDropsDuplicates()
    {
        ScriptedPrompter prompter;
        DialogScript dialogs;
        production::TF_Scrk w;
        w.show();
        chooseWarehouse(&w, kMain);
        dialogs.on("TF_Scrk_Add", [](QDialog *d) {
            auto *grid = child<DataGrid>(d, "cxGridView");
            QCOMPARE(columnTexts(grid, "g_sn").mid(0, 2), QStringList({"G3", "G2"}));
            emit grid->sortRequested(QStringLiteral("g_sn"), Qt::DescendingOrder);
            QCOMPARE(columnTexts(grid, "g_sn").first(), QString("G4"));
            emit grid->sortRequested(QString(), Qt::AscendingOrder);
            QCOMPARE(columnTexts(grid, "g_sn").mid(0, 2), QStringList({"G3", "G2"}));
            selectGoods(grid, {"G1", "G2"});
            click(d, "btnSele");
            click(d, "btnOK");
        });
        click(&w, "btnAddOld");
        QVERIFY(!dialogs.shown.contains("TF_Scrk_Sele"));
        QCOMPARE(dump("select g_sn,sc_dj,sc_sl,sc_zje,sc_flag from jxc_scrksp order by g_sn"),
                 QStringList({"g_sn=G1;sc_dj=5;sc_sl=1;sc_zje=5;sc_flag=1", "g_sn=G2;sc_dj=3;sc_sl=1;sc_zje=3;sc_flag=1"}));

        dialogs.on("TF_Scrk_Add", [](QDialog *d) {
            selectGoods(child<DataGrid>(d, "cxGridView"), {"G1", "G3"});
            click(d, "btnSele");
            click(d, "btnOK");
        });
        click(&w, "btnAddOld");
        QCOMPARE(value("select group_concat(g_sn) from (select g_sn from jxc_scrksp order by g_sn)"), QString("G1,G2,G3"));
        QCOMPARE(child<CurrencyEdit>(&w, "tyfje")->value(), 8.0 + number("select g_pjjj from jxc_goods where g_sn='G3'"));
    }

    // The rework picker lists only goods that audited receipts brought into
    // the chosen warehouse; its lines carry sc_flag -1.
    void reworkPickerFollowsTheWarehouse()
    {
        ScriptedPrompter prompter;
        postProduction("SC24031010001", "2024-03-10", kMain, false, {{"G2", 2, 3}});
        postProduction("SC24031010002", "2024-03-10", "100002", false, {{"G3", 2, 3}});
        saveProduction("SC24031010003", "2024-03-10", kMain, false, {{"G4", 2, 3}});
        DialogScript dialogs;
        production::TF_Sctk w;
        w.show();
        chooseWarehouse(&w, kMain);
        dialogs.on("TF_Scrk_Add", [](QDialog *d) {
            auto *grid = child<DataGrid>(d, "cxGridView");
            QCOMPARE(columnTexts(grid, "g_sn"), QStringList{"G2"});
            QCOMPARE(columnTexts(grid, "kc_sl"), QStringList{"8"});
            grid->setCurrentRow(0);
            click(d, "btnSele");
            click(d, "btnOK");
        });
        dialogs.on("TF_Scrk_Sele", [](QDialog *d) {
            QCOMPARE(d->windowTitle(), QString("生产退库商品设置"));
            child<CurrencyEdit>(d, "tsl")->setValue(2);
            click(d, "btnOK");
        });
        click(&w, "btnAddOld");
        QCOMPARE(dump("select gl_djh,g_sn,sc_sl,sc_flag from jxc_scrksp where gl_djh like 'ST%'"),
                 QStringList{"gl_djh=" + child<QLabel>(&w, "jsn")->text() + ";g_sn=G2;sc_sl=2;sc_flag=-1"});
    }

    // "新增商品" on a pending receipt that has no lines puts the goods under
    // that receipt's number and re-totals it.
    void addToPendingWithoutLines()
    {
        db::execSql("insert into jxc_scrkd (gl_djh,ck_sn,de_sn,u_sn,a_name,sc_rq,sc_yfje,sc_sfje,sc_note,sc_status,"
                    "sc_checker,sc_chkrq,sc_flag,ghs_sn) values ('SC24031010007','100001','100002','100001','admin',"
                    "'2024-03-10',0,0,'',0,'','',1,'')");
        ScriptedPrompter prompter;
        DialogScript dialogs;
        production::TF_Scrk w;
        w.show();
        child<QTabWidget>(&w, "cxPage")->setCurrentIndex(1);
        auto *pending = child<DataGrid>(&w, "cxGrid21View");
        QCOMPARE(columnTexts(pending, "gl_djh"), QStringList{"SC24031010007"});
        pending->setCurrentRow(0);
        dialogs.on("TF_Scrk_Add", [](QDialog *d) {
            selectGoods(child<DataGrid>(d, "cxGridView"), {"G1", "G2"});
            click(d, "btnSele");
            click(d, "btnOK");
        });
        click(&w, "btnAdd");
        QCOMPARE(value("select group_concat(g_sn) from (select g_sn from jxc_scrksp where gl_djh='SC24031010007' "
                       "and sc_flag=1 order by g_sn)"),
                 QString("G1,G2"));
        QCOMPARE(dump("select sc_yfje,sc_sfje from jxc_scrkd where gl_djh='SC24031010007'"), QStringList{"sc_yfje=8;sc_sfje=8"});
    }

    // The total follows cost and quantity, the cost follows a typed total;
    // "-" cannot be typed into the quantity and a quantity of 0 is refused.
    void lineDialogLinksCostQuantityAndTotal()
    {
        ScriptedPrompter prompter;
        DialogScript dialogs;
        production::TF_Scrk w;
        w.show();
        chooseWarehouse(&w, kMain);
        dialogs.on("TF_Scrk_Add", [](QDialog *d) {
            selectGoods(child<DataGrid>(d, "cxGridView"), {"G1"});
            click(d, "btnSele");
            click(d, "btnOK");
        });
        dialogs.on("TF_Scrk_Sele", [&prompter](QDialog *d) {
            QCOMPARE(d->windowTitle(), QString("生产入库商品设置"));
            auto *cost = child<CurrencyEdit>(d, "tgpjjj");
            auto *qty = child<CurrencyEdit>(d, "tsl");
            auto *total = child<CurrencyEdit>(d, "tzje");
            QCOMPARE(cost->value(), 5.0);
            QCOMPARE(qty->value(), 1.0);
            qty->setValue(3);
            QCOMPARE(total->value(), 15.0);
            cost->setValue(6);
            QCOMPARE(total->value(), 18.0);
            total->setFocus();
            total->selectAll();
            QTest::keyClicks(total, "21");
            QCOMPARE(cost->value(), 7.0);
            qty->setFocus();
            qty->setCursorPosition(0);
            QTest::keyClick(qty, Qt::Key_Minus);
            QCOMPARE(qty->value(), 3.0);
            qty->setValue(0);
            click(d, "btnOK");
            QCOMPARE(prompter.texts().last(), QString("数量不能为0！"));
            QVERIFY(d->isVisible());
            qty->setValue(4);
            cost->setValue(7);
            click(d, "btnOK");
        });
        click(&w, "btnAddOld");
        QCOMPARE(dump("select g_sn,sc_dj,sc_sl,sc_zje from jxc_scrksp"), QStringList{"g_sn=G1;sc_dj=7;sc_sl=4;sc_zje=28"});
    }

    // Three scans give one line of 3 at three times the cost; an unknown
    // code, also one holding a quote, adds nothing. The rework window has
    // no barcode panel.
    void barcodes()
    {
        db::execSql("update jxc_goods set g_sptm='6901' where g_sn='G1'");
        ScriptedPrompter prompter;
        production::TF_Scrk w;
        w.show();
        chooseWarehouse(&w, kMain);
        for (int i = 0; i < 3; ++i)
            scan(&w, "6901");
        QCOMPARE(dump("select g_sn,sc_dj,sc_sl,sc_zje,sc_flag from jxc_scrksp"),
                 QStringList{"g_sn=G1;sc_dj=5;sc_sl=3;sc_zje=15;sc_flag=1"});
        QVERIFY(prompter.texts().isEmpty());
        for (const char *code : {"7777", "6901' or '1'='1"}) {
            prompter.clear();
            scan(&w, QString::fromUtf8(code));
            QCOMPARE(prompter.texts(), QStringList{"没有找到与该条码匹配的商品，请检查！"});
        }
        QCOMPARE(value("select count(*) from jxc_scrksp"), QString("1"));

        production::TF_Sctk rework;
        rework.show();
        auto *panel = rework.findChild<QLineEdit *>("tSptm");
        QVERIFY(!panel || !panel->isVisible());
    }

    // The department list opened from the rework window's "添加新部门..."
    // hands the new department back to that window's combo.
    void reworkDepartmentHandBack()
    {
        ScriptedPrompter prompter;
        DialogScript dialogs;
        production::TF_Scrk receipt;
        receipt.show();
        production::TF_Sctk w;
        w.show();
        auto *comDept = child<CodeComboBox>(&w, "comDept");
        QCOMPARE(comDept->itemText(comDept->count() - 1), QString("添加新部门..."));
        dialogs.on("TF_Dept", [](QDialog *) {
            QCOMPARE(ctx().gListCaller, masterdata::kTagSctk);
            db::execSql("insert into jxc_dept (de_sn,de_name) values ('100009','返修组')");
            masterdata::HandBack::handBack(masterdata::PickList::Department, QStringLiteral("返修组"));
        });
        comDept->setCurrentIndex(comDept->count() - 1);
        emit comDept->activated(comDept->count() - 1);
        QCOMPARE(comDept->currentCode(), QString("100009"));
        QCOMPARE(child<CodeComboBox>(&receipt, "comDept")->indexOfCode("100009"), -1);
    }

    // Without the cost right no cost column shows, the list prints are off
    // and the documents print with the templates without prices; printing
    // the unsaved rework return keeps the entry tab as it was.
    void costRight_data()
    {
        QTest::addColumn<bool>("rework");
        QTest::addColumn<QString>("templateName");
        QTest::newRow("receipt") << false << "scrkd2.fr3";
        QTest::newRow("rework return") << true << "sctkd2.fr3";
    }
    void costRight()
    {
        QFETCH(bool, rework);
        QFETCH(QString, templateName);
        ScriptedPrompter prompter;
        ReportCapture reports;
        DialogScript dialogs;
        postProduction("SC24031010001", "2024-03-10", kMain, false, {{"G1", 2, 5}});
        ctx().gShowCostPrice = false;
        setTemplateNames();
        std::unique_ptr<docframe::DocWindow> w;
        if (rework)
            w = std::make_unique<production::TF_Sctk>();
        else
            w = std::make_unique<production::TF_Scrk>();
        w->show();
        QCOMPARE(w->kind().documentTemplate(), templateName);
        chooseWarehouse(w.get(), kMain);
        dialogs.on("TF_Scrk_Add", [](QDialog *d) {
            auto *grid = child<DataGrid>(d, "cxGridView");
            QVERIFY(!grid->column("g_pjjj")->isVisible());
            selectGoods(grid, {grid->text(0, "g_sn")});
            click(d, "btnSele");
            click(d, "btnOK");
        });
        dialogs.on("TF_Scrk_Sele", [](QDialog *d) { click(d, "btnOK"); });
        click(w.get(), "btnAddOld");
        auto *entry = child<DataGrid>(w.get(), "cxGridView");
        QCOMPARE(entry->rowCount(), 1);
        for (const char *f : {"sc_dj", "sc_zje"})
            QVERIFY(!entry->column(QString::fromLatin1(f))->isVisible());
        QVERIFY(!child<QPushButton>(w.get(), "btn_Prin")->isEnabled());
        QVERIFY(!child<QPushButton>(w.get(), "btn_Prin3")->isEnabled());
        const QString number = child<QLabel>(w.get(), "jsn")->text();
        const QDate date = child<DateEdit>(w.get(), "dateCg")->date();
        auto *comDept = child<CodeComboBox>(w.get(), "comDept");
        comDept->setCurrentIndex(comDept->indexOfCode("100002"));
        child<QLineEdit>(w.get(), "tnote")->setText(" 急件 ");
        w->btnPrinXClick();
        QCOMPARE(reports.runs.size(), 1);
        QCOMPARE(reports.runs.first().templateName(), templateName);
        const report::Report &printed = reports.runs.first().report;
        QCOMPARE(printed.variable("deName"), QString("生产部"));
        QCOMPARE(printed.variable("ckName"), QString("主仓库"));
        QCOMPARE(printed.variable("jhDate"), date.toString("yyyy-MM-dd"));
        QCOMPARE(printed.variable("Note"), QString("急件"));
        QCOMPARE(child<QLabel>(w.get(), "jsn")->text(), number);
        QCOMPARE(child<DateEdit>(w.get(), "dateCg")->date(), date);
        QCOMPARE(entry->rowCount(), 1);
    }

    // F2 adds goods on the entry tab and runs the pending query on the
    // second; on the query tab only the rework window runs its query. A
    // rework line opens no dialog on a double-click.
    void keysAndDoubleClick()
    {
        ScriptedPrompter prompter;
        DialogScript dialogs;
        postProduction("SC24031010001", QDate::currentDate().toString("yyyy-MM-dd"), kMain, false, {{"G1", 2, 5}});
        postProduction("ST24031010001", QDate::currentDate().toString("yyyy-MM-dd"), kMain, true, {{"G1", 1, 5}});
        production::TF_Scrk receipt;
        production::TF_Sctk rework;
        for (docframe::DocWindow *w : std::initializer_list<docframe::DocWindow *>{&receipt, &rework}) {
            w->show();
            QApplication::setActiveWindow(w);
            chooseWarehouse(w, kMain);
            auto *tabs = child<QTabWidget>(w, "cxPage");
            tabs->setCurrentIndex(2);
            auto *docs = child<DataGrid>(w, "cxGrid31View");
            docs->clearData();
            QTest::keyClick(w, Qt::Key_F2);
            QCOMPARE(docs->rowCount(), w == &rework ? 1 : 0);
            tabs->setCurrentIndex(0);
            dialogs.shown.clear();
            QTest::keyClick(w, Qt::Key_F2);
            QCOMPARE(dialogs.shown, QStringList{"TF_Scrk_Add"});
        }
        dialogs.on("TF_Scrk_Add", [](QDialog *d) {
            selectGoods(child<DataGrid>(d, "cxGridView"), {"G1"});
            click(d, "btnSele");
            click(d, "btnOK");
        });
        dialogs.on("TF_Scrk_Sele", [](QDialog *d) { click(d, "btnOK"); });
        click(&rework, "btnAddOld");
        auto *entry = child<DataGrid>(&rework, "cxGridView");
        QCOMPARE(entry->rowCount(), 1);
        dialogs.shown.clear();
        emit entry->rowDoubleClicked(0);
        QVERIFY(dialogs.shown.isEmpty());
    }

    // With audit on save the saved document is audited at once under the
    // kind's confirmation; a rework return short of stock is saved but stays
    // pending, nothing posted.
    void auditOnSave_data()
    {
        QTest::addColumn<bool>("rework");
        QTest::addColumn<double>("qty");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("receipt") << false << 3.0 << "1" << QString();
        QTest::newRow("rework within stock") << true << 3.0 << "1" << QString();
        QTest::newRow("rework short of stock") << true << 30.0 << "0" << "不能退货！";
    }
    void auditOnSave()
    {
        QFETCH(bool, rework);
        QFETCH(double, qty);
        QFETCH(QString, status);
        QFETCH(QString, refusal);
        setParameter("cs_shdj", 1);
        setParameter("cs_kc", 0);
        ScriptedPrompter prompter;
        DialogScript dialogs;
        postProduction("SC24031010001", "2024-03-10", kMain, false, {{"G1", 2, 5}});
        std::unique_ptr<docframe::DocWindow> w;
        if (rework)
            w = std::make_unique<production::TF_Sctk>();
        else
            w = std::make_unique<production::TF_Scrk>();
        w->show();
        chooseWarehouse(w.get(), kMain);
        dialogs.on("TF_Scrk_Add", [](QDialog *d) {
            selectGoods(child<DataGrid>(d, "cxGridView"), {"G1"});
            click(d, "btnSele");
            click(d, "btnOK");
        });
        dialogs.on("TF_Scrk_Sele", [qty](QDialog *d) {
            child<CurrencyEdit>(d, "tsl")->setValue(qty);
            click(d, "btnOK");
        });
        click(w.get(), "btnAddOld");
        auto *comDept = child<CodeComboBox>(w.get(), "comDept");
        comDept->setCurrentIndex(comDept->indexOfCode("100002"));
        const QString number = child<QLabel>(w.get(), "jsn")->text();
        prompter.clear();
        click(w.get(), "btnOK");
        QVERIFY(prompter.texts().first().contains(rework ? "“次品返工查询”" : "“生产入库查询”"));
        QCOMPARE(value("select sc_status from jxc_scrkd where gl_djh=?", {number}), status);
        QCOMPARE(value("select count(*) from jxc_goodslist where gl_djh=?", {number}), status);
        if (!refusal.isEmpty())
            QVERIFY(prompter.texts().join('|').contains(refusal));
        QVERIFY(checkInvariants().isEmpty());
    }

private:
    std::unique_ptr<LedgerSet> m_set;
};

JXC_TEST_CLASS(TestScrkWindow)
#include "tst_scrkwindow.moc"
