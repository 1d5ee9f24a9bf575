// The print of a saved document goes to the operation log only when it took
// place: the automatic print after a sale's save on a machine without a
// printer says "没有找到打印机，不能打印！" and logs no print; on a printer it
// logs "打印商品销售单".
#include "testregistry.h"

#include "guikit.h"
#include "tradekit.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "report/reportprint.h"
#include "trade/spxs.h"

#include <QLabel>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

using namespace jxc;
using namespace guikit;
using namespace tradekit;

// Takes one sale through the sale window from goods entry to save, once for each data row, with
// the default printer factory swapped for a scripted one. The row decides whether that factory
// yields a printer; the test then compares the saved sale, the print entries in the log and the
// prompts shown.
class TestPrintLog : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void printAfterSaveLoggedWhenPrinted_data()
    {
        QTest::addColumn<bool>("printer");
        QTest::newRow("no printer") << false;
        QTest::newRow("a printer") << true;
    }
    void printAfterSaveLoggedWhenPrinted()
    {
        QFETCH(bool, printer);
        TradeSet set;
        ScriptedPrompter prompter;
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("sale.pdf"));
        const report::DefaultPrinterFactory previous =
            report::setDefaultPrinterFactory([printer, pdf]() -> std::unique_ptr<QPrinter> {
                if (!printer)
                    return nullptr;
                // Printing to a PDF inside the temporary folder needs no real device, and the file
                // goes when the folder object is destroyed.
                auto p = std::make_unique<QPrinter>(QPrinter::HighResolution);
                p->setOutputFormat(QPrinter::PdfFormat);
                p->setOutputFileName(pdf);
                return p;
            });
        setParameter(QStringLiteral("cs_djzddy"), 1);
        setParameter(QStringLiteral("cs_shdj"), 0);
        ctx().gDocFirstShow = QStringLiteral("0");
        trade::TF_Spxs w;
        w.show();
        docframe::GoodsPicker picker = entryPicker(w.entry(), w.partnerCode());
        QVERIFY(picker.addDirect({QStringLiteral("G2")}, 1) >= 0);
        QVERIFY(picker.commit());
        w.openGridViewData(w.entry().number());
        // Taken before the save, so the check below looks for this sale whatever the entry holds
        // afterwards.
        const QString number = w.entry().number();
        w.btnOKClick();
        // Put back ahead of the comparisons, because a failing QCOMPARE returns at once and would
        // leave the scripted factory installed for later tests.
        report::setDefaultPrinterFactory(previous);
        // The sale must be stored in both runs: a missing printer stops the print, not the save.
        QCOMPARE(value("select count(*) from jxc_lsxsd where gl_djh=?", {number}), QString("1"));
        const QStringList printLogs = rows("select log_note from jxc_log where log_note like '打印%'");
        if (printer) {
            // Comparing the whole list also fails on a second print entry.
            QCOMPARE(printLogs, QStringList{"打印商品销售单"});
            QVERIFY(!prompter.texts().contains("没有找到打印机，不能打印！"));
        } else {
            QVERIFY(prompter.texts().contains("没有找到打印机，不能打印！"));
            QCOMPARE(printLogs, QStringList{});
        }
    }
};

JXC_TEST_CLASS(TestPrintLog)
#include "tst_printlog.moc"
