// The windows as an operator sees them: each fits a 1366x768 screen and
// shows its key columns (numbers, partner codes and names) unclipped at
// their default widths. With JXC_SHOT_DIR set, each window is also saved
// there as a PNG for a look.
#include "testregistry.h"

#include "accountskit.h"
#include "guikit.h"

#include "accounts/goodsfilter.h"
#include "accounts/inoutwindows.h"
#include "accounts/jxcmx.h"
#include "accounts/ledgers.h"
#include "accounts/partnerpanel.h"
#include "accounts/registrations.h"
#include "accounts/voucherlogic.h"
#include "core/base/context.h"
#include "core/base/prompt.h"
#include "ui/currencyedit.h"
#include "ui/datagrid.h"
#include "ui/dateedit.h"

#include <QDir>
#include <QFontMetrics>
#include <QHeaderView>
#include <QTableView>
#include <QTest>

using namespace jxc;
using namespace jxc::accounts;
using namespace accountskit;

namespace {

// Does nothing when the variable is unset or empty, so ordinary runs skip the wait as well.
// mkpath() creates missing parent folders and accepts an existing one. The name becomes the file
// name, so two pictures with the same name would overwrite each other.
void shoot(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("JXC_SHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    QTest::qWait(100);  // the footers are summed once the events run
    w->grab().save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Every value of the field fits its column.
void checkUnclipped(DataGrid *g, const QString &field)
{
    // The null test comes first, so an unknown field fails with its name instead of being
    // dereferenced. A hidden column fails too. The check macros return from this helper only, so
    // the calling test goes on and can report further columns.
    GridColumn *c = g->column(field);
    QVERIFY2(c && c->isVisible(), qPrintable(field));
    const QFontMetrics fm(g->view()->font());
    // The caption is measured in the header's font and is the starting width, so an empty grid
    // still has its header checked. Cells are measured by their display text, since formatting can
    // make a value wider than its raw form.
    int widest = QFontMetrics(g->view()->horizontalHeader()->font()).horizontalAdvance(c->caption());
    for (int r = 0; r < g->rowCount(); ++r)
        widest = qMax(widest, fm.horizontalAdvance(g->displayText(r, field)));
    // The 8 pixels are room beside the text: a widest value of 92 needs a column of at least 100.
    // The message gives the actual width and the one required.
    QVERIFY2(c->width() >= widest + 8, qPrintable(QStringLiteral("%1: %2 < %3").arg(field).arg(c->width()).arg(widest + 8)));
}

void checkFits(QWidget *w)
{
    // The height limit leaves 40 of the screen's 768 pixels free, as width() and height() do not
    // include the window frame.
    QVERIFY2(w->width() <= 1366 && w->height() <= 728, qPrintable(QStringLiteral("%1x%2").arg(w->width()).arg(w->height())));
}

} // namespace

// The cases first post data with long names and large amounts, then open the windows, because the
// width checks are only as strict as the widest text in the grid.
class TestAccountScreens : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void registrationListAndEditor()
    {
        AccountsSet set;
        ScriptedPrompter p;
        guikit::DialogScript script;
        ledgerkit::addCustomer(QStringLiteral("100003"), QStringLiteral("上海浦东新区华联超市连锁有限公司"));
        // Here the kind is looked up by its voucher code rather than by a form name.
        const VoucherLogic ys(*voucherKind(QStringLiteral("YS")));
        const QString today = day(QDate::currentDate());
        ys.add({QStringLiteral("100003"), today, QStringLiteral("100001"), 12345.6, QStringLiteral("十二月货款")});
        // add() returns the voucher number, which audit() takes. Auditing just this one puts an
        // audited and an unaudited row side by side in the list.
        const QString n = ys.add({QStringLiteral("100002"), today, QStringLiteral("100002"), 800, QStringLiteral("补登")});
        ys.audit(n);
        TF_Yskdj w;
        w.show();
        checkFits(&w);
        for (const char *f : {"gl_djh", "k_rq", "kh_name", "k_yfje"})
            checkUnclipped(w.grid(), QString::fromLatin1(f));
        shoot(&w, QStringLiteral("TF_Yskdj"));
        w.partnerPanel()->open(true);
        checkUnclipped(w.partnerPanel()->grid(), QStringLiteral("kh_name"));
        shoot(&w, QStringLiteral("TF_Yskdj_panel"));
        // Add requires a picked partner, so one is picked from the panel before the editor is
        // opened.
        w.partnerPanel()->grid()->setCurrentRow(1);
        w.partnerPanel()->pickCurrent();
        script.on(QStringLiteral("TF_Yskdj_Sele"), [](QDialog *d) {
            guikit::child<CurrencyEdit>(d, "edtJe")->setValue(500);
            // Shrinks or grows the editor to the size its layout asks for, so that the fit is
            // checked on that size.
            d->adjustSize();
            checkFits(d);
            shoot(d, QStringLiteral("TF_Yskdj_Sele"));
        });
        guikit::click(&w, "btn_Add");
    }

    void ledgerViews()
    {
        AccountsSet set;
        ScriptedPrompter p;
        const QDate today = QDate::currentDate();
        const QDate first(today.year(), today.month(), 1);
        ledgerkit::addCustomer(QStringLiteral("100003"), QStringLiteral("上海浦东新区华联超市连锁有限公司"));
        // Dated on the first day of the previous month, so this amount lies before the current
        // month.
        addLedgerRow(QStringLiteral("kh"), QStringLiteral("100002"), day(first.addMonths(-1)), 1200, 0);
        ledgerkit::auditTrade(ledgerkit::parseDoc(QStringLiteral("CJ %1 partner=100002 : G1 10x100").arg(day(first))));
        // With paid=0 the whole sale stays owed: 2 x 150 + 1 x 80 = 380.
        ledgerkit::auditTrade(ledgerkit::parseDoc(QStringLiteral("XS %1 partner=100002 paid=0 : G1 2x150; G2 1x80").arg(day(today))));
        // This row and the receipt after it leave 34567.8 - 10000 = 24567.8 for the partner with
        // the long name, which tests the width of the running total.
        addLedgerRow(QStringLiteral("kh"), QStringLiteral("100003"), day(today), 34567.8, 0, QStringLiteral("100002"));
        addLedgerRow(QStringLiteral("kh"), QStringLiteral("100003"), day(today), 0, 10000, QStringLiteral("100002"),
                     QStringLiteral("SK"));
        TF_Yskgl w;
        w.show();
        checkFits(&w);
        for (const char *f : {"k_ghskh", "kh_name", "gl_djh", "k_rq", "k_ljje"})
            checkUnclipped(w.detailGrid(), QString::fromLatin1(f));
        w.detailGrid()->setCurrentRow(1);
        shoot(&w, QStringLiteral("TF_Yskgl_detail"));
        // Switches the window from detail to summary, so the checks and the picture of the detail
        // have to come before it.
        w.rHzbClick();
        for (const char *f : {"k_ghskh", "kh_name", "wfje"})
            checkUnclipped(w.summaryGrid(), QString::fromLatin1(f));
        shoot(&w, QStringLiteral("TF_Yskgl_summary"));
        TF_Yfkgl g;
        g.show();
        checkFits(&g);
        shoot(&g, QStringLiteral("TF_Yfkgl_detail"));
        // show() returns at once, where a modal exec() would hold the test until somebody closed
        // the dialog.
        w.recalcDialog()->show();
        shoot(w.recalcDialog(), QStringLiteral("TF_Yskgl_Js"));
        w.recalcDialog()->hide();
    }

    // The in/out statistics with postings of both kinds, a long partner
    // name, and the partner panel open over the list.
    void inOutWindows()
    {
        AccountsSet set;
        ScriptedPrompter p;
        // Both flags are set before the windows are built. checkUnclipped() fails on a hidden
        // column, so the amounts it is asked about have to be on display.
        ctx().gShowCostPrice = true;
        ctx().gShowSalePrice = true;
        const QDate today = QDate::currentDate();
        const QString ymd = today.toString(QStringLiteral("yyMMdd"));
        // Supplier and customer share the code 100003 but have different names, so each window
        // must look the name up among the right kind of partner.
        ledgerkit::addSupplier(QStringLiteral("100003"), QStringLiteral("上海浦东新区华联食品批发有限公司"));
        ledgerkit::addCustomer(QStringLiteral("100003"), QStringLiteral("上海浦东新区华联超市连锁有限公司"));
        // The purchase comes first and brings in the goods that the later sale and requisition
        // take out. Its lines come to 15000, 2944 and 18900, which gives the amount column wide
        // values.
        ledgerkit::auditTrade(ledgerkit::parseDoc(
            QStringLiteral("CJ %1 partner=100003 note=年底备货 : G1 1200x12.5; G2 80x36.8; G3 15x1260").arg(day(today))));
        ledgerkit::auditTrade(ledgerkit::parseDoc(QStringLiteral("CJ %1 partner=100002 : G4 6x88").arg(day(today))));
        ledgerkit::postProduction(QStringLiteral("SC%1%2").arg(ymd, "10001"), day(today), "100001", false,
                                  {{"G2", 40, 30}, {"G4", 12, 75}});
        ledgerkit::auditTrade(ledgerkit::parseDoc(
            QStringLiteral("XS %1 partner=100003 : G1 300x18; G2 20x52").arg(day(today))));
        ledgerkit::postRequisition(QStringLiteral("LY%1%2").arg(ymd, "10001"), day(today), "100001", {{"G3", 2, 1260}});

        TF_Rktj w;
        w.show();
        checkFits(&w);
        for (const char *f : {"gl_djh", "gl_kdrq", "ghs_name", "g_sn", "gl_sl", "gl_zje"})
            checkUnclipped(w.grid(), QString::fromLatin1(f));
        shoot(&w, QStringLiteral("TF_Rktj"));
        // Opened only after the list has been pictured, so the first picture shows the list
        // without the panel.
        w.partnerPanel()->open(true);
        checkUnclipped(w.partnerPanel()->grid(), QStringLiteral("ghs_name"));
        shoot(&w, QStringLiteral("TF_Rktj_panel"));

        TF_Cktj c;
        c.show();
        checkFits(&c);
        // The outgoing list uses the same field names as the incoming one; its partner name is
        // also called ghs_name, although customers appear there.
        for (const char *f : {"gl_djh", "gl_kdrq", "ghs_name", "g_sn", "gl_sl", "gl_zje"})
            checkUnclipped(c.grid(), QString::fromLatin1(f));
        shoot(&c, QStringLiteral("TF_Cktj"));
    }

    // The ledger detail searched by its key (F2) over today's postings: its
    // key columns unclipped, the window within the screen.
    void ledgerDetailWindow()
    {
        AccountsSet set;
        ScriptedPrompter p;
        const QDate today = QDate::currentDate();
        ledgerkit::addSupplier(QStringLiteral("100003"), QStringLiteral("上海浦东新区华联食品批发有限公司"));
        ledgerkit::auditTrade(ledgerkit::parseDoc(
            QStringLiteral("CJ %1 partner=100003 : G1 1200x12.5; G2 80x36.8; G3 15x1260").arg(day(today))));
        ledgerkit::auditTrade(ledgerkit::parseDoc(QStringLiteral("XS %1 : G1 300x18; G2 20x52").arg(day(today))));

        TF_Jxcmx w;
        w.show();
        checkFits(&w);
        // Both ends of the period are set before the search, which narrows it to today.
        w.filter()->tdate1->setDate(today);
        w.filter()->tdate2->setDate(today);
        // The key goes to the window itself, so this tests the keyboard search and not a button.
        QTest::keyClick(&w, Qt::Key_F2);
        // One row per goods line: 3 from the purchase and 2 from the sale.
        QCOMPARE(w.grid()->rowCount(), 5);
        for (const char *f : {"gl_djh", "gl_kdrq", "ghs_name", "g_sn"})
            checkUnclipped(w.grid(), QString::fromLatin1(f));
        shoot(&w, QStringLiteral("TF_Jxcmx"));
    }
};

JXC_TEST_CLASS(TestAccountScreens)
#include "tst_screens.moc"
