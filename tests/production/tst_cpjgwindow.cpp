// The processing order window on the document frame: two tabs, no handler
// picker; products picked with their bill of materials exploded into
// material lines (the unit cost from the bill, the piece rate from the
// goods); a quantity change rebuilding the materials while the unit cost
// stays; deleting a product line taking only the operator's materials;
// the save, the pending list and the audit from it.
#include "testregistry.h"

#include "ledgerkit.h"
#include "guikit.h"

#include "core/base/context.h"
#include "core/base/params.h"
#include "core/base/prompt.h"
#include "docframe/docentry.h"
#include "docframe/goodspicker.h"
#include "docframe/lineeditor.h"
#include "production/cpjg.h"
#include "production/cpjgimport.h"
#include "production/cpjgkind.h"
#include "production/plankind.h"
#include "ui/currencyedit.h"
#include "ui/datagrid.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace jxc;
using namespace jxc::docframe;
using namespace ledgerkit;

namespace {

// G4 is made of 2 G1 from the main warehouse and 1 G2 from the second one,
// with a piece rate of 1.5.
void addBill()
{
    // Tests depend on the row order, G1 before G2: materials() compares the exploded lines by id,
    // and the stock test expects G1 to be named first when both run short.
    db::execSql(QStringLiteral("insert into jxc_plxx (g_sn,pl_gsn,pl_sl,pl_note,ck_sn,a_name) values "
                               "('G4','G1',2,'主料','100001','admin'),('G4','G2',1,'','100002','admin')"));
    // The rate sits on the goods row, not on the bill. It reaches a product line as jg_rgf, so 3
    // of G4 give a wage jg_zrgf of 4.5.
    db::execSql(QStringLiteral("update jxc_goods set g_tsjf=1.5 where g_sn='G4'"));
}

// Runs the picker without its browser window: begin, add, commit, in that order. The grid is
// loaded from the entry's number as read after the commit, because a commit can move the order to
// another number when another operator's lines already hold the proposed one. A failed QVERIFY
// returns from this helper alone, so the calling test goes on to its own checks.
void pick(production::TF_Cpjg &w, const QString &goods, double quantity)
{
    GoodsPicker p(w.kind());
    PickTarget t;
    t.entry = &w.entry();
    t.documentDate = QDate::currentDate();
    t.warehouse = w.warehouseCode();
    p.setTarget(t);
    p.begin();
    p.addDirect({goods}, quantity);
    QVERIFY(p.commit());
    w.openGridViewData(w.entry().number());
}

// Ordering by id gives the lines in the order they were written, which lets callers compare whole
// lists and use first() for the G1 line. Lines of every operator under the number are returned, so
// a_name is part of the dump.
QStringList materials(const QString &number)
{
    return dump(QStringLiteral("select g_sn,pl_gsn,pl_sl,pl_dj,pl_zsl,pl_zcb,ck_sn,a_name from jxc_scjgdpl where "
                               "gl_djh=? order by id"),
                {number});
}

} // namespace

// Every slot starts from the ledger that init() builds, and the expected figures derive from it:
// G1 costs 5, G2 costs 3, so one G4 costs 2x5 + 1x3 = 13. A test that changes prices, parameters
// or the bill does so before the pick or write whose result it checks.
class TestCpjgWindow : public QObject {
    Q_OBJECT
    std::unique_ptr<LedgerSet> m_set;
    // Records the prompts the code under test raises and answers them from the script, so that no
    // test waits for a person. Tests that count prompts after other steps call clear() first.
    std::unique_ptr<ScriptedPrompter> m_prompter;

private Q_SLOTS:
    void init()
    {
        // The ledger set has to exist before the SQL below, which writes into its tables.
        m_set = std::make_unique<LedgerSet>();
        // Written ahead of loadParameters() so that the loaded parameters already hold this value.
        db::execSql("update jxc_xtcs set cs_shdj=0");
        loadParameters();
        // The context is global and prints() leaves this flag false, so it is set again for each
        // test.
        ctx().gShowCostPrice = true;
        // Purchases give 10 of G1 at 5, and G2 in two places: 4 from the entry without a warehouse
        // and 6 in 100002. The split lets the stock test remove G2 from its own warehouse while
        // some remains elsewhere. Both G2 purchases cost 3, so its average stays 3.
        applyHistory({"CJ 2024-03-01 : G1 10x5; G2 4x3", "CJ 2024-03-02 wh=100002 : G2 6x3"});
        addBill();
        m_prompter = std::make_unique<ScriptedPrompter>();
    }
    void cleanup()
    {
        // The prompter goes first, in reverse of the order in init(), while the ledger set is
        // still there.
        m_prompter.reset();
        m_set.reset();
    }

    // Follows one order through its whole life: pick, quantity change, save, pending list, audit.
    // Each stage uses the rows left by the one before, so the steps cannot be reordered.
    void pickSaveAndAudit()
    {
        production::TF_Cpjg w;
        w.show();
        QCOMPARE(w.findChild<QTabWidget *>("cxPage")->count(), 2);
        QVERIFY(w.findChild<QToolButton *>("btnUser")->isHidden());
        QCOMPARE(w.findChild<QPushButton *>("btnImport")->text(), QString("导入生产计划单(F9)"));
        const QString n = w.entry().number();
        QVERIFY(n.startsWith(QStringLiteral("JG")));

        pick(w, QStringLiteral("G4"), 3);
        // Unit cost 2x5 + 1x3 = 13, total 3x13 = 39, wage 3x1.5 = 4.5.
        QCOMPARE(dump(QStringLiteral("select g_sn,jg_sl,jg_cb,jg_zcb,jg_rgf,jg_zrgf,pl_flag from jxc_scjgdlb")),
                 QStringList{"g_sn=G4;jg_sl=3;jg_cb=13;jg_zcb=39;jg_rgf=1.5;jg_zrgf=4.5;pl_flag=1"});
        // Per material, pl_sl is the amount for one product and pl_zsl the amount for the line: G1
        // 2x3 = 6 at 5 makes 30, G2 1x3 = 3 at 3 makes 9. Together they make the 39 of the product
        // line. The warehouse comes from the bill, so G2 keeps 100002 although the order is on
        // 100001.
        QCOMPARE(materials(n), QStringList({"g_sn=G4;pl_gsn=G1;pl_sl=2;pl_dj=5;pl_zsl=6;pl_zcb=30;ck_sn=100001;a_name=admin",
                                            "g_sn=G4;pl_gsn=G2;pl_sl=1;pl_dj=3;pl_zsl=3;pl_zcb=9;ck_sn=100002;a_name=admin"}));
        QCOMPARE(w.findChild<DataGrid *>("cxGridView")->rowCount(), 1);
        QCOMPARE(w.findChild<DataGrid *>("cxGridView2")->rowCount(), 2);

        // A quantity change rebuilds the materials at today's costs; the
        // unit cost stays.
        db::execSql(QStringLiteral("update jxc_goods set g_pjjj=6 where g_sn='G1'"));
        const qint64 line = value(QStringLiteral("select id from jxc_scjgdlb")).toLongLong();
        // Sets the quantity and the cost total (2x13 = 26) but leaves the wage at 4.5 and the
        // materials at the old quantity. Whatever else changes in the checks below is therefore
        // the work of cpjgLineWritten().
        db::execSql(QStringLiteral("update jxc_scjgdlb set jg_sl=2,jg_zcb=26 where id=?"), {line});
        production::cpjgLineWritten(line);
        // The wage follows the quantity, 2x1.5 = 3. The unit cost stays 13, although the bill at
        // the new G1 price would come to 2x6 + 3 = 15.
        QCOMPARE(dump(QStringLiteral("select jg_cb,jg_zrgf from jxc_scjgdlb")), QStringList{"jg_cb=13;jg_zrgf=3"});
        // The rebuilt G1 line has 2x2 = 4 pieces at the new price 6, so 24.
        QCOMPARE(materials(n).first(), QString("g_sn=G4;pl_gsn=G1;pl_sl=2;pl_dj=6;pl_zsl=4;pl_zcb=24;ck_sn=100001;"
                                               "a_name=admin"));

        guikit::shot(&w, QStringLiteral("cpjg_entry"));
        // Save: the header, pending, then listed and audited from the list.
        w.btnOKClick();
        w.findChild<QTabWidget *>("cxPage")->setCurrentIndex(1);
        guikit::shot(&w, QStringLiteral("cpjg_pending"));
        // The window was not given a department, so the header is expected to carry the first one
        // by id. jg_status 0 marks the order as pending, and the audit below works on this
        // header's id.
        QCOMPARE(dump(QStringLiteral("select gl_djh,ck_sn,de_sn,u_sn,jg_status,a_name from jxc_scjgd")),
                 QStringList{QStringLiteral("gl_djh=%1;ck_sn=100001;de_sn=%2;u_sn=100001;jg_status=0;a_name=admin")
                                 .arg(n, value(QStringLiteral("select de_sn from jxc_dept order by id limit 1")))});
        // After a save the entry must no longer stand on the saved lines: it has moved to another
        // number or holds no lines.
        QVERIFY(w.entry().number() != n || w.entry().lineCount() == 0);
        // The statement is built once and run twice, with one row before the audit and none after
        // it, so the same filter shows the order leaving the list.
        const SqlText pending = production::cpjgPendingSql({});
        QCOMPARE(dump(pending.sql, pending.binds).size(), 1);
        const qint64 id = value(QStringLiteral("select id from jxc_scjgd")).toLongLong();
        QCOMPARE(w.kind().audit(id).status, AuditStatus::Posted);
        // The audit writes one goods row per line of the order: the product flagged jg in the
        // order's warehouse, the materials flagged pl in the warehouses named by the bill. G2 at
        // 100002 shows that the order's warehouse does not replace the bill's.
        QCOMPARE(value(QStringLiteral("select group_concat(gl_flag||g_sn||'@'||ck_sn,',') from jxc_goodslist where "
                                      "gl_djh=?"),
                       {n}),
                 QString("jgG4@100001,plG1@100001,plG2@100002"));
        QCOMPARE(dump(pending.sql, pending.binds).size(), 0);
        // The audit moved stock and wrote ledger rows; an empty list means the kit's consistency
        // checks found nothing to report.
        QCOMPARE(checkInvariants(), QStringList());
    }

    // Each component is tested in its own warehouse against this product's
    // demand: a missing stock row refuses naming it (even with stock
    // elsewhere), a shortfall beyond 0.000005 asks.
    // "导入生产计划单(F9)": F9 on the entry tab opens the plan import.
    void planImportByF9()
    {
        production::TF_Cpjg w;
        w.show();
        // Qt matches window shortcuts in the active window, so the test activates the window and
        // waits for that before it sends the key.
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QString opened;
        // Has to be queued before the key press. A modal dialog runs its own event loop inside
        // keyClick(), and the timer fires there, notes the dialog's name and rejects it. Without
        // the reject keyClick() would not return. If no dialog opens, the name stays empty and the
        // comparison fails.
        QTimer::singleShot(0, &w, [&opened] {
            if (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
                opened = dialog->objectName();
                dialog->reject();
            }
        });
        QTest::keyClick(&w, Qt::Key_F9);
        QCOMPARE(opened, QString("TF_Cpjg_Import"));
    }

    // The test asks for 5 of G4, which needs 10 of G1 and 5 of G2. An empty text means the
    // production is allowed without a prompt; asked separates a question, which the operator may
    // answer, from a plain refusal.
    void componentStock_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("asked");
        // G2 still has the 4 pieces of the other purchase, but the bill draws it from 100002, so
        // those do not count.
        QTest::newRow("no row in its warehouse")
            << "delete from jxc_kcsp where g_sn='G2' and ck_sn='100002'" << "此产品配料 G2 没有库存，不能添加生产！" << false;
        // Short by 10 - 9.999996 = 0.000004, under the tolerance of 0.000005.
        QTest::newRow("within the tolerance") << "update jxc_kcsp set kc_sl=9.999996 where g_sn='G1'" << "" << false;
        // Short by 10 - 9.999994 = 0.000006, just over the tolerance, so the operator is asked.
        QTest::newRow("short") << "update jxc_kcsp set kc_sl=9.999994 where g_sn='G1'"
                               << "此产品配料 G1 库存不足或没有库存，继续生产吗?" << true;
        // Both components are short, yet one prompt is expected: the No to the question about G1
        // ends the test before G2 is reached.
        QTest::newRow("first short in bill order")
            << "update jxc_kcsp set kc_sl=1 where g_sn in ('G1','G2')" << "此产品配料 G1 库存不足或没有库存，继续生产吗?" << true;
    }
    void componentStock()
    {
        QFETCH(QString, setup);
        QFETCH(QString, text);
        QFETCH(bool, asked);
        db::execSql(setup);
        // With No as the answer a question also ends in a refusal, so for every row the result is
        // allowed exactly when no text is expected.
        m_prompter->setDefaultAnswer(PromptAnswer::No);
        const bool allowed = production::cpjgStockAllows(QStringLiteral("G4"), 5);
        QCOMPARE(m_prompter->texts(), text.isEmpty() ? QStringList{} : QStringList{text});
        QCOMPARE(allowed, text.isEmpty());
        // The isEmpty() test guards first(), which must not be called on an empty list; without
        // prompts the expression is false, as the allowed row expects.
        QCOMPARE(!m_prompter->records().isEmpty() && m_prompter->records().first().kind == QLatin1String("question"),
                 asked);
    }

    // The pending tab needs rcgl 2; printing and viewing qtcz 15 (the
    // component stock test runs without it).
    void rights_data()
    {
        QTest::addColumn<QString>("rcgl");
        QTest::addColumn<QString>("qtcz");
        QTest::addColumn<bool>("pendingTab");
        QTest::addColumn<bool>("print");
        // A right is one character of the string, counted from 1 in the names and from 0 in the
        // index: rcgl 2 is position 1, qtcz 15 is position 14.
        const QString all(32, QLatin1Char('1'));
        QString noPending = all, noView = all;
        noPending[1] = QLatin1Char('0');
        noView[14] = QLatin1Char('0');
        QTest::newRow("every right") << all << all << true << true;
        QTest::newRow("without rcgl 2") << noPending << all << false << true;
        QTest::newRow("without qtcz 15") << all << noView << true << false;
    }
    void rights()
    {
        QFETCH(QString, rcgl);
        QFETCH(QString, qtcz);
        QFETCH(bool, pendingTab);
        QFETCH(bool, print);
        const QString all(32, QLatin1Char('1'));
        addOperator(QStringLiteral("车间"), QStringLiteral("200009"), all, all, all, rcgl);
        // addOperator() is not given the qtcz string, so it is written to the role directly. This
        // comes before loginAs(), and the window is created after it, so both see the final
        // rights.
        db::execSql(QStringLiteral("update jxc_role set qtcz=? where r_sn='200009'"), {qtcz});
        loginAs(QStringLiteral("车间"));
        production::TF_Cpjg w;
        w.show();
        // Tab 1 is the pending list. isTabVisible() tells a hidden tab from one that is merely not
        // the current one.
        QCOMPARE(w.findChild<QTabWidget *>("cxPage")->isTabVisible(1), pendingTab);
        QCOMPARE(w.findChild<QPushButton *>("btnPrin")->isEnabled(), print);
        QCOMPARE(w.findChild<QPushButton *>("btn_ChaKan")->isEnabled(), print);
    }

    // The line dialog's component page follows qtcz 15; a component short in
    // its own warehouse is drawn red; the stock test runs without the page.
    void lineDialogComponentPage_data()
    {
        QTest::addColumn<bool>("view");
        QTest::newRow("with qtcz 15") << true;
        QTest::newRow("without qtcz 15") << false;
    }
    // Checks that the right hides the component page and nothing more: the grid is filled, the
    // colours are set and the stock question is asked in both rows of the data.
    void lineDialogComponentPage()
    {
        QFETCH(bool, view);
        QString qtcz(32, QLatin1Char('1'));
        if (!view)
            qtcz[14] = QLatin1Char('0');
        const QString all(32, QLatin1Char('1'));
        addOperator(QStringLiteral("车间"), QStringLiteral("200009"), all, all, all, all);
        db::execSql(QStringLiteral("update jxc_role set qtcz=? where r_sn='200009'"), {qtcz});
        loginAs(QStringLiteral("车间"));
        // One G4 needs 2 of G1, so a stock of 1 is already short for a single product. G2 keeps
        // its 6 in 100002.
        db::execSql(QStringLiteral("update jxc_kcsp set kc_sl=1 where g_sn='G1'"));
        // The dialog takes its mode and product from these globals, so they are set before it is
        // constructed.
        ctx().gSeleMode = QStringLiteral("cpjg_add");
        ctx().gSeleKey = QStringLiteral("G4");
        production::TF_Cpjg_Sele d;
        d.show();
        QCOMPARE(d.findChild<QWidget *>("detailPage")->isVisible(), view);
        auto *grid = d.findChild<DataGrid *>("cxGridPl");
        // Holds even where the page is hidden, which shows that the bill is loaded regardless of
        // the right.
        QCOMPARE(grid->rowCount(), 2);
        QCOMPARE(grid->text(0, QStringLiteral("pl_gsn")), QString("G1"));
        QCOMPARE(grid->textColor(0, QStringLiteral("pl_gsn")), QColor(Qt::red));
        // An invalid colour means that the grid sets none of its own: G2 is in stock and is drawn
        // as usual.
        QVERIFY(!grid->textColor(1, QStringLiteral("pl_gsn")).isValid());
        // The piece rate starts from the goods.
        QCOMPARE(d.findChild<CurrencyEdit *>("tjjdj")->value(), 1.5);
        QCOMPARE(d.findChild<QLabel *>("labSl")->text(), QStringLiteral("生产数量："));
        if (view)
            guikit::shot(&d, QStringLiteral("cpjg_line_dialog"));
        // The No turns the confirmation into a refusal, so the pick must not reach jxc_tempspxf,
        // the table where picks wait for their commit.
        m_prompter->setDefaultAnswer(PromptAnswer::No);
        d.btnOKClick();
        QCOMPARE(m_prompter->texts(), QStringList{"此产品配料 G1 库存不足或没有库存，继续生产吗?"});
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_tempspxf")), QString("0"));
    }

    // An order number reaches the line trimmed and as typed on every path
    // (picked, changed on the unsaved line, changed on the pending line),
    // and the audit advances the plan of that number, whatever its case.
    void orderNumberAdvancesPlan_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("picker") << "picker";
        QTest::newRow("unsaved line") << "line";
        QTest::newRow("pending line") << "pending";
    }
    void orderNumberAdvancesPlan()
    {
        QFETCH(QString, path);
        // The plan holds the number in lower case while the test types it in upper case with
        // blanks around it. The audit must still find the plan, and the order line must keep the
        // upper case.
        db::execSql(QStringLiteral("insert into jxc_plan (gl_djh,jg_ddh,jg_status) values ('PL0001','a-1',1)"));
        db::execSql(QStringLiteral("insert into jxc_planlb (gl_djh,g_sn,jg_sl,jg_scsl) values ('PL0001','G4',10,0)"));
        db::execSql(QStringLiteral("insert into jxc_planpl (gl_djh,g_sn,pl_gsn,pl_sl,pl_zsl,pl_jgzsl) values "
                                   "('PL0001','G4','G1',2,20,0)"));
        production::TF_Cpjg w;
        w.show();
        // The rate 2 differs from the 1.5 of the goods, so the wage checked below shows that the
        // typed rate was used.
        const QVariantMap typed{{QStringLiteral("tddh"), QStringLiteral(" A-1 ")}, {QStringLiteral("tjjdj"), 2}};
        // One edit serves all three paths; the mode and the ids decide where it goes. Row id 0
        // stands for a line that does not exist yet, header id 0 for an order that is not saved.
        // Starting from initialValues() keeps the opened line's other values, while quantity and
        // typed fields are replaced.
        auto editLine = [&](LineMode mode, qint64 rowId, qint64 headerId) {
            LineEditor e(w.kind());
            LineTarget t;
            t.mode = mode;
            t.goods = QStringLiteral("G4");
            t.rowId = rowId;
            t.headerId = headerId;
            t.entry = &w.entry();
            t.warehouse = w.warehouseCode();
            e.open(t);
            LineValues v = e.initialValues();
            v.quantity = 3;
            v.fields = typed;
            QVERIFY(e.write(v));
        };
        if (path == QLatin1String("picker")) {
            GoodsPicker p(w.kind());
            PickTarget t;
            t.entry = &w.entry();
            t.documentDate = QDate::currentDate();
            t.warehouse = w.warehouseCode();
            p.setTarget(t);
            p.begin();
            // Writes the pick between begin() and commit(), as the line dialog would; the commit
            // then turns it into an order line with its order number.
            editLine(LineMode::AddScratch, 0, 0);
            QVERIFY(p.commit());
        } else {
            // These paths start with quantity 1 and no order number, so the 3 and the A-1 expected
            // later can come from the edit alone.
            pick(w, QStringLiteral("G4"), 1);
            if (path == QLatin1String("line"))
                editLine(LineMode::EntryLine, value(QStringLiteral("select id from jxc_scjgdlb")).toLongLong(), 0);
        }
        w.btnOKClick();
        const qint64 id = value(QStringLiteral("select id from jxc_scjgd")).toLongLong();
        QVERIFY(id > 0);
        // The pending edit needs the saved header's id, so it comes after the save, whereas the
        // other two paths have made their edit before it.
        if (path == QLatin1String("pending"))
            editLine(LineMode::PendingLine, value(QStringLiteral("select id from jxc_scjgdlb")).toLongLong(), id);
        // The blanks are gone, the case is as typed, and the wage is 3x2 = 6.
        QCOMPARE(dump(QStringLiteral("select jg_ddh,jg_sl,jg_rgf,jg_zrgf from jxc_scjgdlb")),
                 QStringList{"jg_ddh=A-1;jg_sl=3;jg_rgf=2;jg_zrgf=6"});
        QCOMPARE(w.kind().audit(id).status, AuditStatus::Posted);
        // The audit adds the 3 products to the plan line and 3x2 = 6 to its G1 material line. The
        // join needs no condition because each table holds one row.
        QCOMPARE(dump(QStringLiteral("select a.jg_scsl,b.pl_jgzsl from jxc_planlb a,jxc_planpl b")),
                 QStringList{"jg_scsl=3;pl_jgzsl=6"});
    }

    // The unsaved and the saved order print the same variables and every
    // material line; without the cost right the template without costs; the
    // pending list prints its own list.
    void prints()
    {
        guikit::installTemplates({QStringLiteral("cpjg*.fr3")});
        // Collects the report runs so that the template name and the text of each can be read
        // back. It exists before the first print.
        guikit::ReportCapture reports;
        production::TF_Cpjg w;
        w.show();
        pick(w, QStringLiteral("G4"), 3);
        const QString n = w.entry().number();
        const QString dept = w.findChild<QComboBox *>("comDept")->currentText();
        const QString handler = w.findChild<QComboBox *>("comUser")->currentText();
        // Returns the first missing part, or an empty string when all are there, so a failed
        // comparison names the text that was not printed.
        auto holdsDocument = [&](const QString &text) {
            for (const QString &part : {n, QStringLiteral("主仓库"), dept, handler, QStringLiteral("G1"),
                                        QStringLiteral("商品1"), QStringLiteral("G2"), QStringLiteral("商品2"),
                                        QStringLiteral("分仓库"), QStringLiteral("合计数量：3"),
                                        QDate::currentDate().toString(Qt::ISODate)})
                if (!text.contains(part))
                    return part;
            return QString();
        };
        w.btnPrinXClick();
        QCOMPARE(reports.runs.size(), 1);
        QCOMPARE(reports.runs.last().templateName(), QString("cpjgd.fr3"));
        const QString entry = guikit::pdfText(reports.runs.last().report);
        QCOMPARE(holdsDocument(entry), QString());
        // Three products at a unit cost of 13.
        QVERIFY(entry.contains(QStringLiteral("总成本：￥39.00")));

        // From here the order comes from the saved tables: it is viewed from the pending tab, and
        // the same parts must appear as in the print before the save.
        w.btnOKClick();
        auto *tabs = w.findChild<QTabWidget *>("cxPage");
        tabs->setCurrentIndex(1);
        w.btnChaKanClick();
        QCOMPARE(reports.runs.last().templateName(), QString("cpjgd.fr3"));
        QCOMPARE(holdsDocument(guikit::pdfText(reports.runs.last().report)), QString());
        w.btnPrin2Click();
        QCOMPARE(reports.runs.last().templateName(), QString("cpjgdsh.fr3"));
        const QString list = guikit::pdfText(reports.runs.last().report);
        QVERIFY(list.contains(n));
        QVERIFY(list.contains(QStringLiteral("待审核产品加工单")));

        // The window is already open, so this also shows that the flag is read when the report is
        // run, not when the window is built.
        ctx().gShowCostPrice = false;
        w.btnChaKanClick();
        QCOMPARE(reports.runs.last().templateName(), QString("cpjgd2.fr3"));
        const QString noCost = guikit::pdfText(reports.runs.last().report);
        // Finding the material first makes the next check meaningful: an empty report would lack
        // the cost total as well.
        QVERIFY(noCost.contains(QStringLiteral("商品2")));
        QVERIFY(!noCost.contains(QStringLiteral("总成本")));
    }

    // Two operators proposed the same number end with two orders, each
    // holding exactly its own product and material lines, whether the
    // second one's lines came through the picker, the plan import or a
    // change of date.
    void twoOperatorsOneProposedNumber_data()
    {
        QTest::addColumn<QString>("path");
        QTest::newRow("picker") << "picker";
        QTest::newRow("import") << "import";
        QTest::newRow("date change") << "date";
    }
    // Plays two operators in one process by switching gAdminName. Lines are stamped with the
    // current name, so the name has to be switched before each window acts.
    void twoOperatorsOneProposedNumber()
    {
        QFETCH(QString, path);
        // The second operator shares the role 100001 with the first, so the two differ by name and
        // not by rights.
        db::execSql(QStringLiteral("insert into jxc_admin (a_sn,a_name,r_sn,a_pwd,a_zreoje) values "
                                   "('100002','小王','100001','',0)"));
        const QString today = QDate::currentDate().toString(Qt::ISODate);
        db::execSql(QStringLiteral("insert into jxc_plan (gl_djh,jg_ddh,jg_rq,jg_status,de_sn,u_sn) select 'PL0001',"
                                   "'A-1',?,1,de_sn,'100001' from jxc_dept order by id limit 1"),
                    {today});
        db::execSql(QStringLiteral("insert into jxc_planlb (gl_djh,g_sn,jg_sl,jg_scsl,jg_cb) values ('PL0001','G4',2,0,13)"));
        db::execSql(QStringLiteral("insert into jxc_planpl (gl_djh,g_sn,pl_gsn,pl_sl,pl_dj,ck_sn) values "
                                   "('PL0001','G4','G1',2,5,'100001'),('PL0001','G4','G2',1,3,'100002')"));
        production::TF_Cpjg a;
        a.show();
        ctx().gAdminName = QStringLiteral("小王");
        // Both windows open before either has a line, so both are proposed the same number.
        production::TF_Cpjg b;
        b.show();
        const QString n = a.entry().number();
        QCOMPARE(b.entry().number(), n);
        ctx().gAdminName = QStringLiteral("admin");
        // The first to write lines keeps the proposed number; the second has to move to another
        // one on whichever path its lines arrive.
        pick(a, QStringLiteral("G4"), 1);
        QCOMPARE(a.entry().number(), n);
        ctx().gAdminName = QStringLiteral("小王");
        if (path == QLatin1String("import")) {
            // The plan holds 2 of G4 with both materials, so the import brings the same number of
            // product and material lines as a pick does.
            production::TF_Cpjg_Import import(b);
            import.show();
            import.btn_ChaKanClick();
        } else {
            pick(b, QStringLiteral("G4"), 2);
            if (path == QLatin1String("date")) {
                // Going to yesterday and back makes the entry look for a number under today's date
                // again while the other operator's lines hold the first one. The grid is then
                // reloaded because the number has changed.
                QVERIFY(b.entry().renumberForDate(QDate::currentDate().addDays(-1)));
                b.entry().renumberForDate(QDate::currentDate());
                b.openGridViewData(b.entry().number());
            }
        }
        QVERIFY(b.entry().number() != n);
        // The second operator saves first, each under his own name; neither save may take lines of
        // the other.
        b.btnOKClick();
        ctx().gAdminName = QStringLiteral("admin");
        a.btnOKClick();
        // The distinct names would show two operators if an order held a foreign line, and the
        // counts would show a lost or doubled one. Each order must have 1 product and 2 materials,
        // all of its own operator.
        QCOMPARE(dump(QStringLiteral("select h.a_name,(select group_concat(distinct l.a_name) from jxc_scjgdlb l where "
                                     "l.gl_djh=h.gl_djh) as lines,(select count(*) from jxc_scjgdlb l where "
                                     "l.gl_djh=h.gl_djh) as products,(select group_concat(distinct m.a_name) from "
                                     "jxc_scjgdpl m where m.gl_djh=h.gl_djh) as owners,(select count(*) from jxc_scjgdpl "
                                     "m where m.gl_djh=h.gl_djh) as materials from jxc_scjgd h order by h.a_name")),
                 QStringList({"a_name=admin;lines=admin;products=1;owners=admin;materials=2",
                              "a_name=小王;lines=小王;products=1;owners=小王;materials=2"}));
        QCOMPARE(value(QStringLiteral("select count(distinct gl_djh) from jxc_scjgd")), QString("2"));
    }

    // The picker offers the products with a bill of materials that are
    // neither on the order nor picked, and shows the bill of the one under
    // the cursor.
    void pickerOffersUntakenProducts()
    {
        // Gives a second product a bill. G4 is on the order by the time the picker opens, so G3 is
        // the one product left to offer.
        db::execSql(QStringLiteral("insert into jxc_plxx (g_sn,pl_gsn,pl_sl,ck_sn) values ('G3','G1',1,'100001'),"
                                   "('G3','G2',0.5,'100002')"));
        production::TF_Cpjg w;
        w.show();
        pick(w, QStringLiteral("G4"), 1);
        production::TF_Cpjg_Add browser(&w);
        PickTarget t;
        t.entry = &w.entry();
        t.documentDate = QDate::currentDate();
        t.warehouse = w.warehouseCode();
        browser.setTarget(t);
        browser.resize(1280, 700);
        browser.show();
        DataGrid *goods = browser.goodsGrid();
        QCOMPARE(goods->rowCount(), 1);
        QCOMPARE(goods->text(0, QStringLiteral("g_sn")), QString("G3"));
        auto *bill = browser.findChild<DataGrid *>("cxGridDetail");
        QCOMPARE(bill->rowCount(), 2);
        // The bill shows the warehouse by name: the second row is G2, drawn from 100002.
        QCOMPARE(bill->text(1, QStringLiteral("ck_name")), QString("分仓库"));
        guikit::shot(&browser, QStringLiteral("cpjg_picker"));
        // Picked, it drops out of the list.
        browser.picker().addDirect({QStringLiteral("G3")}, 1);
        browser.loadGoods();
        QCOMPARE(goods->rowCount(), 0);
        QCOMPARE(bill->rowCount(), 0);
        // Closing with the pick not taken over asks the picker's own
        // question; No drops the pick.
        m_prompter->clear();
        m_prompter->setDefaultAnswer(PromptAnswer::No);
        // Called through the base class, where reject() is public; being virtual, it still runs
        // the browser's own version if there is one.
        static_cast<QDialog &>(browser).reject();
        QCOMPARE(m_prompter->texts(), QStringList{"所选商品还未保存，是否保存？"});
        QCOMPARE(browser.picker().pickedCount(), 0);
    }

    // A save refused on closing keeps the window open with its lines.
    void refusedSaveOnCloseKeepsWindow()
    {
        production::TF_Cpjg w;
        w.show();
        pick(w, QStringLiteral("G4"), 1);
        // Without a handler the save is refused, and that is the refusal this test needs.
        w.findChild<QComboBox *>("comUser")->setCurrentIndex(-1);
        m_prompter->clear();
        // close() returns false when the window ignores the close event. The prompts are then
        // searched with contains(), since closing may raise others beside this one.
        QVERIFY(!w.close());
        QVERIFY(w.isVisible());
        QVERIFY(m_prompter->texts().contains(QStringLiteral("请选择经办人！")));
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_scjgdlb")), QString("1"));
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_scjgdpl")), QString("2"));
        // No header was written, while the product line and its two materials are still there to
        // be corrected and saved.
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_scjgd")), QString("0"));
    }

    // With totals rounded to 2 decimals: 3 at 0.3333 costs 1.00, and the
    // piece-rate wage is rounded the same way.
    void roundedTotals()
    {
        // Set before the window and the pick, so that the amounts are already computed with these
        // parameters.
        setParameter(QStringLiteral("cs_zjews"), 1);
        setParameter(QStringLiteral("cs_jews"), 2);
        setParameter(QStringLiteral("cs_xsws"), 4);
        db::execSql(QStringLiteral("delete from jxc_plxx"));
        db::execSql(QStringLiteral("insert into jxc_plxx (g_sn,pl_gsn,pl_sl,ck_sn) values ('G4','G1',0.3333,'100001')"));
        // At a price of 1 the bill gives 0.3333x1 = 0.3333 per product. Three of them are 0.9999,
        // rounded to 1, and the same figure as piece rate gives the wage.
        db::execSql(QStringLiteral("update jxc_goods set g_pjjj=1 where g_sn='G1'"));
        db::execSql(QStringLiteral("update jxc_goods set g_tsjf=0.3333 where g_sn='G4'"));
        production::TF_Cpjg w;
        w.show();
        pick(w, QStringLiteral("G4"), 3);
        QCOMPARE(dump(QStringLiteral("select jg_cb,jg_zcb,jg_zrgf from jxc_scjgdlb")),
                 QStringList{"jg_cb=0.3333;jg_zcb=1;jg_zrgf=1"});
    }

    // Quantities without decimals: half a G1 per product, three products
    // issue 2 G1 (what the stock and the ledger will hold), on the pick, on
    // a quantity change and on a plan import; the material cost stays the
    // bill's cost of the products.
    void explosionRoundsIssuedQuantities()
    {
        // Half a G1 per product shows the rounding: 3 products need 1.5, issued as 2. The cost is
        // still 3x0.5x5 = 7.5, not the 10 that 2 whole pieces would cost.
        setParameter(QStringLiteral("cs_cbjs"), 0);
        db::execSql(QStringLiteral("delete from jxc_plxx"));
        db::execSql(QStringLiteral("insert into jxc_plxx (g_sn,pl_gsn,pl_sl,ck_sn) values ('G4','G1',0.5,'100001')"));
        production::TF_Cpjg w;
        w.show();
        pick(w, QStringLiteral("G4"), 3);
        const QString n = w.entry().number();
        QCOMPARE(materials(n), QStringList{"g_sn=G4;pl_gsn=G1;pl_sl=0.5;pl_dj=5;pl_zsl=2;pl_zcb=7.5;ck_sn=100001;a_name=admin"});
        const qint64 line = value(QStringLiteral("select id from jxc_scjgdlb")).toLongLong();
        // 5x0.5 = 2.5 must become 3, so halves round up; rounding to the even number would give 2.
        db::execSql(QStringLiteral("update jxc_scjgdlb set jg_sl=5 where id=?"), {line});
        production::cpjgLineWritten(line);
        QCOMPARE(value(QStringLiteral("select pl_zsl from jxc_scjgdpl")), QString("3"));

        db::execSql(QStringLiteral("insert into jxc_plan (gl_djh,jg_ddh,jg_rq,jg_status,de_sn,u_sn) values "
                                   "('PL0001','A-1',?,1,'100001','100001')"),
                    {QDate::currentDate().toString(Qt::ISODate)});
        // Of the 4 planned 1 is already produced, so the import takes the remaining 3 and meets
        // the same 1.5 as the pick did.
        db::execSql(QStringLiteral("insert into jxc_planlb (gl_djh,g_sn,jg_sl,jg_scsl,jg_cb) values ('PL0001','G4',4,1,2.5)"));
        db::execSql(QStringLiteral("insert into jxc_planpl (gl_djh,g_sn,pl_gsn,pl_sl,pl_dj,pl_cb,ck_sn) values "
                                   "('PL0001','G4','G1',0.5,5,2.5,'100001')"));
        const production::PlanImport r = production::importPlan(QStringLiteral("PL0001"), n, QDate::currentDate());
        QVERIFY(r.imported);
        // Looked up under the number the import reports, which need not be the one passed in, as
        // that already holds the picked lines.
        QCOMPARE(dump(QStringLiteral("select pl_zsl,pl_zcb from jxc_scjgdpl where gl_djh=?"), {r.number}),
                 QStringList{"pl_zsl=2;pl_zcb=7.5"});
    }

    // An order holds a product once: the line dialog refuses a second line
    // of a product on the unsaved order or among the picks, and a pick for
    // a pending order that holds it; nothing is written.
    void secondLineOfAProductRefused()
    {
        production::TF_Cpjg w;
        w.show();
        pick(w, QStringLiteral("G4"), 10);
        const QString n = w.entry().number();
        // Products and materials in one list, so that one comparison after the refusal covers both
        // tables.
        const auto before = dump(QStringLiteral("select g_sn,jg_sl from jxc_scjgdlb union all select pl_gsn,pl_zsl "
                                                "from jxc_scjgdpl"));
        LineEditor e(w.kind());
        LineTarget t;
        t.mode = LineMode::NewLine;
        t.goods = QStringLiteral("G4");
        t.entry = &w.entry();
        t.documentDate = QDate::currentDate();
        t.warehouse = w.warehouseCode();
        e.open(t);
        LineValues v = e.initialValues();
        // Differs from the 10 on the order, so a write that replaced or added to the existing line
        // would show in the comparison.
        v.quantity = 4;
        m_prompter->clear();
        QVERIFY(!e.write(v));
        QCOMPARE(m_prompter->texts(), QStringList{"该商品已加入，不能重复加入！"});
        QCOMPARE(dump(QStringLiteral("select g_sn,jg_sl from jxc_scjgdlb union all select pl_gsn,pl_zsl from jxc_scjgdpl")),
                 before);

        // A second pick of a product among the picks.
        t.mode = LineMode::AddScratch;
        // Without an entry or a header the picks alone can cause the refusal: the first write of
        // G3 succeeds and the second finds it there.
        t.entry = nullptr;
        t.goods = QStringLiteral("G3");
        db::execSql(QStringLiteral("insert into jxc_plxx (g_sn,pl_gsn,pl_sl,ck_sn) values ('G3','G1',1,'100001')"));
        e.open(t);
        QVERIFY(e.write(e.initialValues()));
        m_prompter->clear();
        e.open(t);
        QVERIFY(!e.write(e.initialValues()));
        QCOMPARE(m_prompter->texts(), QStringList{"该商品已加入，不能重复加入！"});
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_tempspxf where g_sn='G3'")), QString("1"));

        // A pick for a pending order that holds the product.
        db::execSql(QStringLiteral("delete from jxc_tempspxf"));
        // A bare header under n turns the lines picked earlier into a pending order that holds G4.
        // Its id is passed as headerId, and the check goes against that order.
        db::execSql(QStringLiteral("insert into jxc_scjgd (gl_djh,jg_status) values (?,0)"), {n});
        t.headerId = value(QStringLiteral("select id from jxc_scjgd")).toLongLong();
        t.goods = QStringLiteral("G4");
        e.open(t);
        m_prompter->clear();
        QVERIFY(!e.write(e.initialValues()));
        QCOMPARE(m_prompter->texts(), QStringList{"该商品已加入，不能重复加入！"});
    }

    // A product's unit cost is the bill's, unrounded, on the line dialog's
    // path as on the batch pick's: 0.5 G1 at 3.33 and 0.25 G2 at 2 cost
    // 2.165 a unit (prices have 2 decimals), 3 of them 6.495, and a change
    // to 4 costs 8.66, what the materials consume.
    void unitCostKeptUnrounded_data()
    {
        QTest::addColumn<bool>("plan");
        QTest::newRow("processing order") << false;
        QTest::newRow("plan") << true;
    }
    // Runs the same steps for both document kinds, which differ here in the line table while
    // sharing the column names jg_cb and jg_zcb.
    void unitCostKeptUnrounded()
    {
        QFETCH(bool, plan);
        // The test rests on this setting: with prices of 2 decimals, 2.165 could not survive a
        // rounding, and 3 at 2.17 would give 6.51 instead of 6.495.
        QCOMPARE(ctx().xsws(), 2);
        db::execSql(QStringLiteral("delete from jxc_plxx"));
        db::execSql(QStringLiteral("insert into jxc_plxx (g_sn,pl_gsn,pl_sl,ck_sn) values ('G4','G1',0.5,'100001'),"
                                   "('G4','G2',0.25,'100001')"));
        db::execSql(QStringLiteral("update jxc_goods set g_pjjj=3.33 where g_sn='G1'"));
        db::execSql(QStringLiteral("update jxc_goods set g_pjjj=2 where g_sn='G2'"));
        const DocKind &kind = plan ? production::planKind() : production::cpjgKind();
        const QString table = plan ? QStringLiteral("jxc_planlb") : QStringLiteral("jxc_scjgdlb");
        // No window is needed: activate() prepares the entry for the date, and the line editor
        // then writes to it directly.
        DocEntry entry(kind);
        entry.activate(QDate::currentDate());
        LineEditor e(kind);
        LineTarget t;
        t.mode = LineMode::NewLine;
        t.goods = QStringLiteral("G4");
        t.entry = &entry;
        t.documentDate = QDate::currentDate();
        t.warehouse = QStringLiteral("100001");
        e.open(t);
        LineValues v = e.initialValues();
        // 0.5x3.33 = 1.665 plus 0.25x2 = 0.5.
        QCOMPARE(v.price, 2.165);
        v.quantity = 3;
        // initialValues() is for the initial quantity, so the amount is computed again after the
        // quantity is changed.
        v.amount = LineEditor::amountOf(v.quantity, v.price);
        QVERIFY(e.write(v));
        QCOMPARE(dump(QStringLiteral("select jg_cb,jg_zcb from %1").arg(table)), QStringList{"jg_cb=2.165;jg_zcb=6.495"});

        t.mode = LineMode::EntryLine;
        t.rowId = value(QStringLiteral("select id from %1").arg(table)).toLongLong();
        // Opening the written line reads its cost back. 4x2.165 = 8.66 comes out right only if the
        // stored unit cost was not rounded.
        e.open(t);
        v = e.initialValues();
        v.quantity = 4;
        v.amount = LineEditor::amountOf(v.quantity, v.price);
        QVERIFY(e.write(v));
        QCOMPARE(dump(QStringLiteral("select jg_cb,jg_zcb from %1").arg(table)), QStringList{"jg_cb=2.165;jg_zcb=8.66"});
    }

    // Deleting an unsaved product line takes its material lines, the
    // operator's own only.
    void deleteLineTakesOwnMaterials()
    {
        production::TF_Cpjg w;
        w.show();
        pick(w, QStringLiteral("G4"), 1);
        const QString n = w.entry().number();
        // Same number, product and material as the operator's own line, with a different a_name,
        // so the name is what must spare it from the deletion.
        db::execSql(QStringLiteral("insert into jxc_scjgdpl (gl_djh,g_sn,pl_gsn,pl_zsl,a_name) values (?,'G4','G1',9,'李四')"),
                    {n});
        w.entry().deleteLine(value(QStringLiteral("select id from jxc_scjgdlb")).toLongLong());
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_scjgdlb")), QString("0"));
        QCOMPARE(dump(QStringLiteral("select a_name from jxc_scjgdpl")), QStringList{"a_name=李四"});
    }

    // Opening the window again discards the operator's leftovers under the
    // proposed number.
    void activationDiscardsLeftovers()
    {
        {
            // The inner scope destroys the window without a save, which leaves its lines in the
            // tables.
            production::TF_Cpjg w;
            w.show();
            pick(w, QStringLiteral("G4"), 1);
        }
        // Shows that the leftovers really exist; without this the zero counts below would prove
        // nothing.
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_scjgdpl")), QString("2"));
        production::TF_Cpjg again;
        again.show();
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_scjgdlb")), QString("0"));
        QCOMPARE(value(QStringLiteral("select count(*) from jxc_scjgdpl")), QString("0"));
    }
};

// Registers the class with the test runner. The generated .moc has to be included after it because
// a class with Q_OBJECT is defined in this source file and not in a header.
JXC_TEST_CLASS(TestCpjgWindow)
#include "tst_cpjgwindow.moc"
