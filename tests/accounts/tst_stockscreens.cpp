// The ledger detail and the summary as an operator sees them: each fits a
// 1366x768 screen with its key columns as wide as their content; the class
// panel opens under its field. Screenshots go to /tmp/shots.
#include "testregistry.h"

#include "accountskit.h"
#include "guikit.h"
#include "stockbooks.h"

#include "accounts/goodsfilter.h"
#include "accounts/jxchz.h"
#include "accounts/jxcmx.h"
#include "report/reportexport.h"
#include "ui/datagrid.h"
#include "ui/dateedit.h"

#include <QLineEdit>
#include <QTest>

using namespace jxc;
using namespace jxc::accounts;
using namespace accountskit;

namespace {

// A failed QVERIFY2 returns from this helper only. The calling slot carries on, so screenshots are
// still taken after a bad size, though the test is marked failed.
void checkFitsScreen(QWidget *w)
{
    QVERIFY2(w->width() <= 1366 && w->height() <= 728, qPrintable(QStringLiteral("%1x%2").arg(w->width()).arg(w->height())));
    // The current width alone is not enough: a layout whose minimum is above 1366 could never be
    // shrunk to fit the screen.
    QVERIFY2(w->minimumSizeHint().width() <= 1366, qPrintable(QString::number(w->minimumSizeHint().width())));
}

void checkKeyColumns(DataGrid *g, const QStringList &fields)
{
    for (const QString &f : fields) {
        GridColumn *c = g->column(f);
        // A missing column stops here, before c is dereferenced below; the message uses the field
        // name, so it works with a null c.
        QVERIFY2(c && c->isVisible(), qPrintable(f));
        QVERIFY2(c->width() >= c->minimumWidth(), qPrintable(QStringLiteral("%1: %2 < %3").arg(f).arg(c->width()).arg(c->minimumWidth())));
    }
}

void setPeriod(GoodsFilter *f)
{
    // Both ends must be set before btnSearch1Click() for the search to run on this period.
    f->tdate1->setDate(QDate(2024, 2, 1));
    f->tdate2->setDate(QDate(2024, 3, 31));
}

} // namespace

class TestStockReportScreens : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void ledgerDetail()
    {
        // Declared before the window, so it is destroyed after it.
        AccountsSet set;
        stockbooks::postMarch();
        TF_Jxcmx w;
        w.show();
        setPeriod(w.filter());
        w.btnSearch1Click();
        checkFitsScreen(&w);
        checkKeyColumns(w.grid(), {"gl_djh", "gl_kdrq", "g_sn", "dnote", "rksl", "cksl", "gl_kc"});
        QVERIFY(w.grid()->hasBands());
        guikit::shot(&w, QStringLiteral("TF_Jxcmx"));
        w.filter()->RzPanel_GClass->open();
        QVERIFY(w.filter()->RzPanel_GClass->geometry().right() <= w.width());
        guikit::shot(&w, QStringLiteral("TF_Jxcmx_class"));
        // The print, for a look at its bands.
        QVERIFY(report::exportPdf(JxcmxLogic::listReport(w.criteria()).prepare(), QStringLiteral("/tmp/shots/jxcmxb.pdf")));
    }

    void summary()
    {
        // The slot builds its own set and posts again, so it does not depend on ledgerDetail()
        // having run.
        AccountsSet set;
        stockbooks::postMarch();
        TF_Jxchz w;
        w.show();
        setPeriod(w.filter());
        w.btnSearch1Click();
        checkFitsScreen(&w);
        checkKeyColumns(w.grid(), {"g_sn", "gl_kc", "rksl", "cksl", "glkc", "glkczje"});
        QVERIFY(w.grid()->hasBands());
        guikit::shot(&w, QStringLiteral("TF_Jxchz"));
        // The window's own criteria go into the print, so it follows the filter set above.
        QVERIFY(report::exportPdf(JxchzLogic().listReport(w.criteria()).prepare(), QStringLiteral("/tmp/shots/jxchzb.pdf")));
    }
};

JXC_TEST_CLASS(TestStockReportScreens)

#include "tst_stockscreens.moc"
