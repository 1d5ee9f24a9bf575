// The partner ledgers: the road of a customer and of a supplier across the
// registrations and the ledger window, the detail and summary rules
// (handler, zero balances, all partners, forbidden partners, the end of the
// period), the recalculation and the saved column layout.
#include "testregistry.h"

#include "accountskit.h"
#include "guikit.h"

#include "accounts/ledgers.h"
#include "accounts/partnerpanel.h"
#include "accounts/voucherlogic.h"
#include "admin/bbsj.h"
#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/db/db.h"
#include "masterdata/partners/partnerlogic.h"
#include "ui/codecombo.h"
#include "ui/datagrid.h"
#include "ui/dateedit.h"
#include "ui/gridlayout.h"

#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTest>

using namespace jxc;
using namespace jxc::accounts;
using namespace accountskit;
using guikit::child;
using guikit::click;
using guikit::gridRows;

namespace {

// Picks through the panel's own steps: open it, make the matching row current, then confirm. The
// code is compared with the panel's first column, whose field name is read from the grid, so the
// same helper works for customers and suppliers. Without a match pickCurrent still runs on
// whatever row is current, so the code must be one the panel lists.
void pick(LedgerWindow &w, const QString &code)
{
    PartnerPanel *panel = w.partnerPanel();
    panel->open(true);
    for (int i = 0; i < panel->grid()->rowCount(); ++i)
        if (panel->grid()->text(i, panel->grid()->columnAt(0)->field()) == code)
            panel->grid()->setCurrentRow(i);
    panel->pickCurrent();
}

struct Side {
    QString kind, voucherUp, voucherDown, form, partnerCaption;
};

} // namespace

// Each test sets up its own AccountsSet and ScriptedPrompter before it builds a window. Locals are
// destroyed in reverse order, so the window goes first and the data set and prompter outlive it.
// Keep that declaration order in new tests.
class TestLedgers : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The road of one partner: an opening balance from last month, a trade
    // document, a registration and a settlement of this month, the ledger
    // window's detail, lines, preview and summary, and the cancel of the
    // settlement.
    void road_data()
    {
        // road() runs once per row. The flag selects the partner logic, document types, window
        // class, captions and report templates, while the amounts are chosen so that both runs
        // give the same balances.
        QTest::addColumn<bool>("customer");
        QTest::newRow("customer") << true;
        QTest::newRow("supplier") << false;
    }
    void road()
    {
        QFETCH(bool, customer);
        AccountsSet set;
        ScriptedPrompter p;
        guikit::DialogScript script;
        guikit::ReportCapture capture;
        const QString kind = customer ? QStringLiteral("kh") : QStringLiteral("ghs");
        const QDate today = QDate::currentDate();
        // Going back from the first of the month gives a plain first day of the previous month: on
        // 15 March, first is 1 March and lastMonth is 1 February. No period is set in this test,
        // so the rows have to fit the window's own default period around today.
        const QDate first(today.year(), today.month(), 1);
        const QString lastMonth = day(first.addMonths(-1));

        // The partner with its opening amount, booked last month.
        masterdata::PartnerInput in;
        in.name = customer ? QStringLiteral("路线客户") : QStringLiteral("路线供货商");
        in.amount = 500;
        const QString sn = customer ? masterdata::CustomerLogic().add(in) : masterdata::SupplierLogic().add(in);
        // Adding the partner books the 500 itself, so its rows are moved to last month in both
        // ledger tables. Left in this month, the 500 would count as a movement and not as the
        // opening balance. Customer and supplier rows share these tables, hence the filter on
        // k_type as well as the number.
        db::execSql(QStringLiteral("update jxc_ysyfk set k_rq=? where k_ghskh=? and k_type=?"), {lastMonth, sn, kind});
        db::execSql(QStringLiteral("update jxc_ysyfk_dj set k_rq=? where k_ghskh=? and k_type=?"), {lastMonth, sn, kind});

        // Stock for the sale, then the trade document of this month.
        ledgerkit::auditTrade(ledgerkit::parseDoc(QStringLiteral("CJ %1 partner=100002 : G1 10x100").arg(day(first))));
        // Both variants come to 300 (2x150 or 3x100), and paid=0 leaves the whole amount open on
        // the partner's balance. The sale takes 2 of the 10 pieces of G1 bought just above.
        const ledgerkit::TradeDoc doc = ledgerkit::parseDoc(
            customer ? QStringLiteral("XS %1 partner=%2 paid=0 : G1 2x150").arg(day(today), sn)
                     : QStringLiteral("CJ %1 partner=%2 paid=0 : G2 3x100").arg(day(today), sn));
        ledgerkit::auditTrade(doc);

        // up raises the balance by 100 and down settles 250 of it.
        const VoucherLogic up(*voucherKind(customer ? QStringLiteral("YS") : QStringLiteral("YF")));
        const VoucherLogic down(*voucherKind(customer ? QStringLiteral("SK") : QStringLiteral("FK")));
        const QString upNo = up.add({sn, day(today), QStringLiteral("100001"), 100, {}});
        QCOMPARE(up.audit(upNo), VoucherResult::Done);
        // Taken after the first voucher is audited but before the settlement is even added, so the
        // comparison at the end isolates what the settlement did and what its cancel undid.
        const QMap<QString, QStringList> before = ledgerkit::snapshotBooks();
        const QString downNo = down.add({sn, day(today), QStringLiteral("100001"), 250, {}});
        QCOMPARE(down.audit(downNo), VoucherResult::Done);
        QVERIFY(ledgerkit::checkInvariants().isEmpty());

        ledgerkit::setParameter(customer ? QStringLiteral("cs_cs010") : QStringLiteral("cs_cs011"), 1);
        std::unique_ptr<LedgerWindow> w;
        if (customer)
            w = std::make_unique<TF_Yskgl>();
        else
            w = std::make_unique<TF_Yfkgl>();
        w->show();
        pick(*w, sn);
        const QString docTotal = customer ? QStringLiteral("300") : QStringLiteral("300");
        const QStringList fields{"gl_djh", "k_djtxt", "k_qcje", "k_yfje", "k_sfje", "k_ljje"};
        const QString opening = customer ? QStringLiteral("期初应收") : QStringLiteral("期初应付");
        // k_ljje is a running balance: 500 opening, +300 document = 800, +100 voucher = 900, -250
        // settlement = 650. The opening line has no document number and is the only one with an
        // amount in k_qcje.
        QCOMPARE(gridRows(w->detailGrid(), fields),
                 (QStringList{QStringLiteral("|%1|500|0|0|500").arg(opening),
                              QStringLiteral("%1|%2|0|%3|0|800").arg(doc.number, customer ? QStringLiteral("商品销售单") : QStringLiteral("采购进货单"), docTotal),
                              QStringLiteral("%1|%2|0|100|0|900").arg(upNo, up.kind().djtxt),
                              QStringLiteral("%1|%2|0|0|250|650").arg(downNo, down.kind().djtxt)}));

        // The lines and the preview of the trade document.
        w->detailGrid()->setCurrentRow(1);
        // Row 0 is the opening line, so the trade document is row 1, with its single goods line.
        QCOMPARE(w->linesGrid()->rowCount(), 1);
        QVERIFY(child<QLabel>(w.get(), "lblDjxx")->text().startsWith(doc.number + QStringLiteral("  ")));
        // A voucher has no goods lines, so moving to it must empty the lines grid and not leave
        // those of the document selected before. The selection then returns to row 1, because the
        // preview works on the current row.
        w->detailGrid()->setCurrentRow(2);
        QVERIFY(w->linesGrid()->isEmpty());
        w->detailGrid()->setCurrentRow(1);
        click(w.get(), "btn_ChaKan");
        // The list is compared whole: the template selection is the only dialog shown up to this
        // point.
        QCOMPARE(script.shown, QStringList{QStringLiteral("TF_PrinSele")});
        QCOMPARE(capture.runs.size(), 1);
        QCOMPARE(capture.runs[0].templateName(), customer ? QStringLiteral("spxs.fr3") : QStringLiteral("cgjh.fr3"));
        QCOMPARE(capture.runs[0].report.dataset(QStringLiteral("frxDBDataset1"))->rowCount(), 1);
        // gPrintKind lives in the global context, so a preview must leave it empty or it would
        // carry over into later printing.
        QVERIFY(ctx().gPrintKind.isEmpty());

        // The summary: qcje + yfje - sfje = wfje.
        click(w.get(), "rHzb");
        // isVisibleTo asks whether the box would show if the window did, so the check does not
        // depend on the window really being on screen.
        QVERIFY(child<QCheckBox>(w.get(), "chkAll")->isVisibleTo(w.get()));
        // The trade document and the first voucher are summed in yfje: 500 + (300 + 100) - 250 =
        // 650, the same closing balance as the last detail line.
        QCOMPARE(gridRows(w->summaryGrid(), {"k_ghskh", "qcje", "yfje", "sfje", "wfje"}),
                 QStringList{QStringLiteral("%1|500|400|250|650").arg(sn)});
        // The same print button serves both views; the radio button chosen last decides which
        // template is used.
        click(w.get(), "btn_Prin");
        QCOMPARE(capture.runs.last().templateName(), customer ? QStringLiteral("yskglhzb.fr3") : QStringLiteral("yfkglhzb.fr3"));
        // The designer's button of the summary opens the file printed here.
        for (const admin::BbsjButton &b : admin::TF_Bbsj::buttons())
            if (b.caption == (customer ? QStringLiteral("应收款汇总表") : QStringLiteral("应付款汇总表")))
                QCOMPARE(b.fileName, capture.runs.last().templateName());
        QVERIFY(capture.runs.last().report.prepare().warnings.isEmpty());
        click(w.get(), "rMxb");
        click(w.get(), "btn_Prin");
        QCOMPARE(capture.runs.last().templateName(), customer ? QStringLiteral("yskmxb.fr3") : QStringLiteral("yfkmxb.fr3"));
        QVERIFY(capture.runs.last().report.prepare().warnings.isEmpty());

        // Cancelling the settlement restores every balance.
        QCOMPARE(down.cancel(downNo), VoucherResult::Done);
        // An empty difference means the books equal the snapshot.
        QCOMPARE(ledgerkit::difference(before, ledgerkit::snapshotBooks()), QString());
        // The cancel went through the voucher logic and not through the window, so the grid has to
        // be reloaded. The last line is then the first voucher again, at 500 + 300 + 100 = 900.
        w->refresh();
        QCOMPARE(w->detailGrid()->text(w->detailGrid()->rowCount() - 1, QStringLiteral("k_ljje")), QStringLiteral("900"));
    }

    // A chosen handler drops the opening lines; the summary's opening is
    // the balance after the partner's last row of the latest date before
    // the period on which that handler has a row.
    void handlerView()
    {
        AccountsSet set;
        ScriptedPrompter p;
        const QString c = QStringLiteral("100002");
        // With all handlers together the balance runs 100, 150, 160, 165 before the period, then
        // 172 and 152 within it. The expected values below are taken from this sequence.
        addLedgerRow(QStringLiteral("kh"), c, QStringLiteral("2024-01-10"), 100, 0, QStringLiteral("100001"));
        addLedgerRow(QStringLiteral("kh"), c, QStringLiteral("2024-01-20"), 50, 0, QStringLiteral("100002"));
        addLedgerRow(QStringLiteral("kh"), c, QStringLiteral("2024-01-20"), 10, 0, QStringLiteral("100001"));
        addLedgerRow(QStringLiteral("kh"), c, QStringLiteral("2024-01-25"), 5, 0, QStringLiteral("100001"));
        addLedgerRow(QStringLiteral("kh"), c, QStringLiteral("2024-02-03"), 7, 0, QStringLiteral("100001"));
        addLedgerRow(QStringLiteral("kh"), c, QStringLiteral("2024-02-04"), 0, 20, QStringLiteral("100002"));
        TF_Yskgl w;
        w.show();
        setPeriod(&w, QDate(2024, 2, 1), QDate(2024, 2, 29));
        auto *comUser = child<CodeComboBox>(&w, "comUser");
        QCOMPARE(comUser->itemText(0), QStringLiteral("所有经办人"));
        w.btnSearch1Click();
        // With no handler chosen there is one opening line, 100 + 50 + 10 + 5 = 165, and the two
        // February movements.
        QCOMPARE(w.detailGrid()->rowCount(), 3);
        QCOMPARE(w.detailGrid()->text(0, QStringLiteral("k_qcje")), QStringLiteral("165"));

        comUser->setCurrentIndex(comUser->indexOfCode(QStringLiteral("100002")));
        w.btnSearch1Click();
        // dsort is 1 on an opening line and 2 on a movement, so this single row also shows that
        // the opening line is gone.
        QCOMPARE(gridRows(w.detailGrid(), {"dsort", "k_sfje"}), QStringList{QStringLiteral("2|20")});
        w.rHzbClick();
        // Handler 100002 last has a row on 2024-01-20. The partner's last row of that date belongs
        // to 100001 and stands at 160, so the opening is 160 and not the 150 after the handler's
        // own row. The closing is 160 - 20 = 140, which differs from the partner's full balance of
        // 152.
        QCOMPARE(gridRows(w.summaryGrid(), {"qcje", "yfje", "sfje", "wfje"}), QStringList{QStringLiteral("160|0|20|140")});
        comUser->setCurrentIndex(comUser->indexOfCode(QStringLiteral("100001")));
        // The summary is still the active view, so the search reloads it. For 100001 the latest
        // earlier date is 2024-01-25, balance 165, and 165 + 7 = 172.
        w.btnSearch1Click();
        QCOMPARE(gridRows(w.summaryGrid(), {"qcje", "yfje", "sfje", "wfje"}), QStringList{QStringLiteral("165|7|0|172")});
    }

    // chkZero, chkAll and forbidden partners.
    void zeroAllAndForbidden()
    {
        AccountsSet set;
        ScriptedPrompter p;
        const QString kh = QStringLiteral("kh");
        ledgerkit::addCustomer(QStringLiteral("100003"), QStringLiteral("乙客户"));
        ledgerkit::addCustomer(QStringLiteral("100004"), QStringLiteral("丙客户"));
        ledgerkit::addCustomer(QStringLiteral("100005"), QStringLiteral("丁客户"));
        ledgerkit::addCustomer(QStringLiteral("100006"), QStringLiteral("戊客户"));
        // 100002: closes at 0 within the period.
        addLedgerRow(kh, QStringLiteral("100002"), QStringLiteral("2024-01-05"), 100, 0);
        addLedgerRow(kh, QStringLiteral("100002"), QStringLiteral("2024-02-05"), 0, 100);
        // 100003: opens at 0, closes at 30.
        addLedgerRow(kh, QStringLiteral("100003"), QStringLiteral("2024-01-05"), 50, 0);
        addLedgerRow(kh, QStringLiteral("100003"), QStringLiteral("2024-01-06"), 0, 50);
        addLedgerRow(kh, QStringLiteral("100003"), QStringLiteral("2024-02-06"), 30, 0);
        // 100006: opens and closes at 80, no movement in the period.
        addLedgerRow(kh, QStringLiteral("100006"), QStringLiteral("2024-01-08"), 80, 0);
        // 100004: forbidden, no movement in the period.
        addLedgerRow(kh, QStringLiteral("100004"), QStringLiteral("2024-01-07"), 40, 0);
        // 100005: forbidden, with movement.
        addLedgerRow(kh, QStringLiteral("100005"), QStringLiteral("2024-02-07"), 60, 0);
        db::execSql(QStringLiteral("update jxc_khxx set kh_forbid=1 where kh_sn in ('100004','100005')"));

        TF_Yskgl w;
        w.show();
        setPeriod(&w, QDate(2024, 2, 1), QDate(2024, 2, 29));
        w.btnSearch1Click();
        const QStringList f{"k_ghskh", "dsort", "k_ljje"};
        // 100006 appears with its opening line alone. Neither forbidden partner is listed, not
        // even 100005 with its movement in February.
        QCOMPARE(gridRows(w.detailGrid(), f),
                 (QStringList{"100002|1|100", "100002|2|0", "100003|1|0", "100003|2|30", "100006|1|80"}));
        // Opening lines at 0 go, and every line of a partner that closes at
        // 0, its opening line too: the detail lists the partners the
        // summary lists.
        click(&w, "chkZero");
        // The test for dropping a partner is its closing balance: 100002 loses its opening line of
        // 100 because it ends at 0, while 100003 loses just the opening line at 0 and keeps the
        // movement that ends at 30.
        QCOMPARE(gridRows(w.detailGrid(), f), (QStringList{"100003|2|30", "100006|1|80"}));

        click(&w, "rHzb");
        const QStringList s{"k_ghskh", "qcje", "yfje", "sfje", "wfje"};
        // chkZero is still ticked from the detail view and applies here too. 100006 is absent
        // although it stands at 80, since without chkAll the summary leaves out partners with no
        // movement in the period.
        QCOMPARE(gridRows(w.summaryGrid(), s), QStringList{"100003|0|30|0|30"});
        click(&w, "chkZero");
        QCOMPARE(gridRows(w.summaryGrid(), s), (QStringList{"100002|100|0|100|0", "100003|0|30|0|30"}));
        click(&w, "chkAll");
        // chkAll brings in the partners without movement, including the forbidden 100004. The
        // forbidden 100005, which does have movement, stays out.
        QCOMPARE(gridRows(w.summaryGrid(), s),
                 (QStringList{"100002|100|0|100|0", "100003|0|30|0|30", "100004|40|0|0|40", "100006|80|0|0|80"}));
    }

    // A sale timed on the end date is in the period; a movement whose
    // handler has no staff row is left out of the detail but summed in the
    // summary.
    void periodEndAndMissingHandler()
    {
        AccountsSet set;
        ScriptedPrompter p;
        // The time matters: compared as plain text or as midnight, 18:30 on the end date would lie
        // after 2024-02-29 and drop out of the period.
        addLedgerRow(QStringLiteral("kh"), QStringLiteral("100002"), QStringLiteral("2024-02-29 18:30:00"), 80, 0,
                     QStringLiteral("100001"), QStringLiteral("XS"));
        addLedgerRow(QStringLiteral("kh"), QStringLiteral("100002"), QStringLiteral("2024-02-10"), 5, 0,
                     QStringLiteral("999999"));
        TF_Yskgl w;
        w.show();
        setPeriod(&w, QDate(2024, 2, 1), QDate(2024, 2, 29));
        w.btnSearch1Click();
        // The 5 of the missing handler has no line of its own but is still part of the running
        // balance, so the line of 80 shows 85. There is no opening line because nothing was booked
        // before the period.
        QCOMPARE(gridRows(w.detailGrid(), {"k_yfje", "k_ljje"}), QStringList{"80|85"});
        w.rHzbClick();
        QCOMPARE(gridRows(w.summaryGrid(), {"yfje", "wfje"}), QStringList{"85|85"});
    }

    // The recalculation: a typed name that was not picked is refused; an
    // empty box recomputes every partner; a picked one only that one.
    void recalculation()
    {
        AccountsSet set;
        ScriptedPrompter p;
        guikit::DialogScript script;
        ledgerkit::addCustomer(QStringLiteral("100003"), QStringLiteral("乙客户"));
        addLedgerRow(QStringLiteral("kh"), QStringLiteral("100002"), QStringLiteral("2024-01-05"), 100, 0);
        addLedgerRow(QStringLiteral("kh"), QStringLiteral("100003"), QStringLiteral("2024-01-05"), 70, 0);
        // Stored balances are overwritten with a wrong value, so a recalculated one can be told
        // from an untouched one: 1 means not recomputed.
        db::execSql(QStringLiteral("update jxc_ysyfk set k_ljje=1"));
        db::execSql(QStringLiteral("update jxc_khxx set kh_lwje=1"));
        TF_Yskgl w;
        w.show();
        setPeriod(&w, QDate(2000, 1, 1), QDate(2024, 12, 31));
        auto save = [](QDialog *d) { click(d, "btnSave"); };

        // setText fills the box without going through the panel, so there is a name but no chosen
        // partner.
        child<QLineEdit>(&w, "tghs")->setText(QStringLiteral("新华"));
        // The dialog's reaction has to be registered before the click that opens it; each run
        // below sets its own. The date shown is the start of the period set above.
        script.on(QStringLiteral("TF_Yskgl_Js"), [](QDialog *d) {
            QCOMPARE(child<QLabel>(d, "lblName")->text(), QStringLiteral("新华"));
            QCOMPARE(child<QLabel>(d, "lblDate")->text(), QStringLiteral("2000-01-01"));
            click(d, "btnSave");
        });
        click(&w, "btn_Cxjs");
        QCOMPARE(p.lastText(), QStringLiteral("请选择客户！"));
        // Two rows at 1 each: the refused run has written nothing.
        QCOMPARE(ledgerkit::value(QStringLiteral("select sum(k_ljje) from jxc_ysyfk")), QStringLiteral("2"));

        pick(w, QStringLiteral("100003"));
        script.on(QStringLiteral("TF_Yskgl_Js"), save);
        click(&w, "btn_Cxjs");
        QCOMPARE(p.lastText(), QStringLiteral("重新计算完成！"));
        QCOMPARE(storedBalance(QStringLiteral("kh"), QStringLiteral("100003")), 70.0);
        // Still at the overwritten value, which shows that the run was limited to the picked
        // partner.
        QCOMPARE(storedBalance(QStringLiteral("kh"), QStringLiteral("100002")), 1.0);

        // Emptying the box also has to cancel the earlier pick of 100003, otherwise the run would
        // cover that partner alone.
        child<QLineEdit>(&w, "tghs")->clear();
        script.on(QStringLiteral("TF_Yskgl_Js"), [](QDialog *d) {
            QCOMPARE(child<QLabel>(d, "lblName")->text(), QStringLiteral("所有客户"));
            click(d, "btnSave");
        });
        click(&w, "btn_Cxjs");
        // The question is looked up among all the prompts because the completion message comes
        // after it and would be the last text.
        QVERIFY(p.texts().contains(QStringLiteral("重新计算可能会修改期末应收金额，\r\n\r\n并且不可恢复。现在是否重新计算？")));
        QCOMPARE(storedBalance(QStringLiteral("kh"), QStringLiteral("100002")), 100.0);
        QVERIFY(ledgerkit::checkInvariants().isEmpty());
        // No search is started here, so the window itself has to reload the detail after
        // recalculating.
        QCOMPARE(w.detailGrid()->text(0, QStringLiteral("k_ljje")), QStringLiteral("100"));
    }

    // A layout saved to Layout/yskgl.ini returns at the next activation.
    void savedLayout()
    {
        AccountsSet set;
        ScriptedPrompter p;
        TF_Yskgl w;
        w.show();
        DataGrid *g = w.detailGrid();
        g->moveColumn(QStringLiteral("k_note"), 0);
        // The menu entry for saving depends on this global flag, so it is set before the menu is
        // filled.
        ctx().gLayoutEditing = QStringLiteral("1");
        QMenu menu;
        g->populateContextMenu(&menu, -1);
        QCOMPARE(menu.actions().size(), 1);
        QCOMPARE(menu.actions().first()->text(), QStringLiteral("保存当前列表布局(&B)"));
        menu.actions().first()->trigger();
        QCOMPARE(p.lastText(), QStringLiteral("布局调整成功！"));
        QVERIFY(QFile::exists(gridLayoutPath(QStringLiteral("yskgl"))));
        // Moved away after saving, so that the column can be back at position 0 only if the saved
        // layout was loaded again. Hiding and showing the window triggers that load.
        g->moveColumn(QStringLiteral("k_note"), 11);
        w.hide();
        w.show();
        QCOMPARE(g->visualIndex(QStringLiteral("k_note")), 0);
    }
};

// The class with Q_OBJECT is defined in this .cpp, so the moc output is included after it, at the
// end, where the full definition is known.
JXC_TEST_CLASS(TestLedgers)
#include "tst_ledgers.moc"
