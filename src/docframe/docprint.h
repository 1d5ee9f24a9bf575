// Printing of the document windows: the report of one document (its lines as
// "frxDBDataset1", the kind's template, the variables from the database or
// from the entry tab), the list prints of tabs 2 and 3, the print-style
// choice and the way a report is handed to the preview or the printer.
#pragma once

#include "docframe/docdescriptor.h"
#include "report/reportdataset.h"
#include "report/reportmodel.h"
#include "report/reportpreview.h"

#include <QMap>
#include <functional>

class QWidget;

namespace jxc::docframe {

// How a report is run: runReport unless replaced (tests capture the report
// instead of showing a modal preview). Returns the previous runner.
using ReportRunner = std::function<bool(const report::Report &, report::PrintMode, QWidget *)>;
ReportRunner setReportRunner(ReportRunner runner);
// Runs the report; one with a printLog that ran (shown, or printed) writes
// that note to the operation log.
bool runDocumentReport(const report::Report &report, report::PrintMode mode, QWidget *parent);

// The report of document `number`: its printed lines (the print is logged
// when runDocumentReport has run it), the kind's current template, and the variables of the saved document
// (`entry` null) or of the entry tab's unsaved document.
report::Report documentReport(const DocKind &kind, const QString &number, const EntryPrint *entry = nullptr);

// A list print: report/<templateName>.fr3 with `rows` as the dataset
// `dataset` and the given variables.
// When the file is missing, `layout` (if given) lays the print out in code.
report::Report listReport(const QString &templateName, const QString &dataset, const report::ReportDataset &rows,
                          const QMap<QString, QString> &variables = {},
                          const std::function<report::Report()> &layout = {});

// --- the print-style choice (TF_PrinSele) ---------------------------------------------------
struct PrintStyle {
    QString captions[2];
    QString files[2];
    // The full template shows prices the operator may not see: it is
    // offered only with the right (cost prices for purchases, sale prices for sales).
    bool fullAllowed = true;
    int selected = -1;  // the style of the current template; -1 none
    bool isKnown() const { return !files[0].isEmpty(); }
};
// The styles of a print kind ("cgjh", "spxs") with the current choice; an
// empty template becomes the full one (or, without the right, the one
// without prices).
PrintStyle printStyleFor(const QString &printKind);
// Chooses style 0 or 1 of the kind: sets the template name at once. The full
// style is refused (false) without the right.
bool choosePrintStyle(const QString &printKind, int index);

} // namespace jxc::docframe
