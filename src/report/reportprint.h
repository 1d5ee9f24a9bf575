// Printing a prepared report: on a given printer, after the printer dialog,
// or at once on the default printer (the automatic print after a save).
#pragma once

#include "report/reportengine.h"

#include <functional>
#include <memory>

class QPrinter;
class QWidget;

namespace jxc::report {

// A print of this many pages or more shows progress with 取消.
constexpr int kPagesShowingPrintProgress = 20;
inline const QString kPrintingText = QStringLiteral("正在打印……");
inline const QString kPrintCancelledText = QStringLiteral("打印已取消，没有打印任何页面。");

// Prints every page (or the page range chosen in the printer's settings) on
// `printer`; paper size and orientation are taken from the report. False
// (with the reason) when the printer cannot be opened or the operator
// stopped a long print.
bool printReport(const PreparedReport &report, QPrinter &printer, QString *error = nullptr);

// Shows the printer dialog and prints when the operator confirms it. Returns
// true when printed, false when cancelled or failed (a failure is shown
// through jxc::prompt()).
bool printWithDialog(const PreparedReport &report, QWidget *parent = nullptr);

// Prints at once on the default printer, without a dialog. A machine without
// a printer, or a printer that cannot be opened, is reported through
// jxc::prompt() and gives false.
bool printAtOnce(const PreparedReport &report);

// The printer dialog in use: it receives the printer (set up for the report)
// and returns true when the operator confirms. The default shows QPrintDialog;
// tests install their own. Returns the previous runner.
using PrintDialogRunner = std::function<bool(QPrinter &printer, int pageCount, QWidget *parent)>;
PrintDialogRunner setPrintDialogRunner(PrintDialogRunner runner);

// The printer at-once printing uses. The default is the system's default
// printer; tests install one that writes a PDF file. Returns the previous.
using DefaultPrinterFactory = std::function<std::unique_ptr<QPrinter>()>;
DefaultPrinterFactory setDefaultPrinterFactory(DefaultPrinterFactory factory);

} // namespace jxc::report
