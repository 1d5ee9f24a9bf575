/*
 * Sends a prepared report to a printer, either after the printer dialog or straight to the default
 * printer. Both ways end in printReport, which sets the paper, picks the page range and draws page
 * by page; its callers show the error text it leaves. The dialog and the choice of default printer
 * sit behind replaceable functions that live as long as the program.
 */
#include "report/reportprint.h"

#include "core/base/prompt.h"
#include "core/db/progress.h"
#include "report/reportrender.h"

#include <QFile>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <optional>

namespace jxc::report {

namespace {

// Qt wants the paper size upright and the orientation apart: 297 x 210 becomes 210 x 297 with
// Landscape. A square page counts as portrait.
QPageLayout layoutFor(const QSizeF &size)
{
    const bool landscape = size.width() > size.height();
    const QSizeF portrait = landscape ? size.transposed() : size;
    return QPageLayout(QPageSize(portrait, QPageSize::Millimeter), landscape ? QPageLayout::Landscape
                                                                             : QPageLayout::Portrait,
                       QMarginsF(0, 0, 0, 0));
}

void prepare(QPrinter &printer, const PreparedReport &report)
{
    // The first page sets the paper for the whole job; a report without pages falls back to A4.
    const QSizeF size = report.pages.isEmpty() ? QSizeF(210, 297) : report.pages.first().size;
    printer.setFullPage(true);
    printer.setPageLayout(layoutFor(size));
    printer.setDocName(report.title);
}

// Returned by reference so that setPrintDialogRunner can replace it. The dialog writes its choices
// into the printer itself, where printReport reads the page range.
PrintDialogRunner &dialogRunner()
{
    static PrintDialogRunner runner = [](QPrinter &printer, int pageCount, QWidget *parent) {
        QPrintDialog dialog(&printer, parent);
        dialog.setWindowTitle(QStringLiteral("打印"));
        dialog.setMinMax(1, qMax(1, pageCount));
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
        return dialog.exec() == QDialog::Accepted;
    };
    return runner;
}

// Gives null when the system has no default printer, which printAtOnce reports to the operator.
DefaultPrinterFactory &printerFactory()
{
    static DefaultPrinterFactory factory = []() -> std::unique_ptr<QPrinter> {
        const QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull())
            return nullptr;
        return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    };
    return factory;
}

} // namespace

bool printReport(const PreparedReport &report, QPrinter &printer, QString *error)
{
    // Needed here as well as before the dialog: printAtOnce brings an unprepared printer, and the
    // dialog may have changed the paper.
    prepare(printer, report);
    int first = 1, last = report.pageCount();
    // Page numbers count from 1, and 0 means not set. With 12 pages, a range of 5 to 20 prints 5
    // to 12.
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        first = qMax(1, printer.fromPage());
        last = qMin(last, printer.toPage() > 0 ? printer.toPage() : last);
    }
    QPainter painter;
    if (!painter.begin(&printer)) {
        if (error)
 *error = QStringLiteral("打印机不能使用：%1").arg(printer.printerName());
        return false;
    }
    // Dots per mm: 600 dpi gives about 23.6.
    const double k = printer.resolution() / 25.4;
    // A long print counts its pages and can be stopped: the job is then
    // aborted before the spooler gets it, so nothing comes out.
    std::optional<ProgressScope> progress;
    if (last - first + 1 >= kPagesShowingPrintProgress)
        progress.emplace(kPrintingText, last - first + 1);
    try {
        bool firstPage = true;
        for (int p = first; p <= last; ++p) {
            // begin already opened the first page, so a new one is started only before the later
            // ones.
            if (!firstPage)
                printer.newPage();
            firstPage = false;
            renderPage(painter, report.pages.at(p - 1), k);
            // Counts within the range: when printing 5 to 12, page 5 is step 1 of 8.
            if (progress)
                progress->step(p - first + 1);
        }
    } catch (const OperationCancelled &) {
        // Abort has to come before end, which would otherwise complete the job. The file is
        // removed after end, when painting no longer holds it.
        printer.abort();
        painter.end();
        // Printed to a file: the part written is no document, it goes.
        if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
            QFile::remove(printer.outputFileName());
        if (error)
            *error = kPrintCancelledText;
        return false;
    }
    painter.end();
    return true;
}

bool printWithDialog(const PreparedReport &report, QWidget *parent)
{
    QPrinter printer(QPrinter::HighResolution);
    // Prepared before the dialog so that it opens with the report's paper. Cancelling there
    // returns false without a message.
    prepare(printer, report);
    if (!dialogRunner()(printer, report.pageCount(), parent))
        return false;
    QString error;
    if (!printReport(report, printer, &error)) {
        jxc::prompt().information(error);
        return false;
    }
    return true;
}

bool printAtOnce(const PreparedReport &report)
{
    std::unique_ptr<QPrinter> printer = printerFactory()();
    if (!printer) {
        jxc::prompt().information(QStringLiteral("没有找到打印机，不能打印！"));
        return false;
    }
    QString error;
    if (!printReport(report, *printer, &error)) {
        jxc::prompt().information(error);
        return false;
    }
    return true;
}

// Returns the previous runner so that the caller can put it back later.
PrintDialogRunner setPrintDialogRunner(PrintDialogRunner runner)
{
    PrintDialogRunner old = dialogRunner();
    dialogRunner() = std::move(runner);
    return old;
}

DefaultPrinterFactory setDefaultPrinterFactory(DefaultPrinterFactory factory)
{
    DefaultPrinterFactory old = printerFactory();
    printerFactory() = std::move(factory);
    return old;
}

} // namespace jxc::report
