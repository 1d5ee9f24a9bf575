/*
 * Assembles reports, hands them to a runner and keeps the chosen template per print kind.
 * documentReport and listReport load a template or fall back to a layout made in code, then attach
 * rows and variables; runDocumentReport shows or prints the result. The style functions read and
 * write the template names in ctx().
 */
#include "docframe/docprint.h"


#include "core/base/context.h"
#include "core/base/rights.h"
#include "core/db/transaction.h"
#include "report/printdata.h"

namespace jxc::docframe {

namespace {

// Empty until setReportRunner fills it; an empty std::function tests as false, which selects
// report::runReport.
ReportRunner &runner()
{
    static ReportRunner r;
    return r;
}

// Points into ctx(), so callers change the setting itself through it. Null marks a print kind
// without a style choice.
QString *templateOf(const QString &printKind)
{
    if (printKind == QLatin1String("cgjh"))
        return &ctx().gTemplateCgjh;
    if (printKind == QLatin1String("spxs"))
        return &ctx().gTemplateSpxs;
    return nullptr;
}

} // namespace

// Keep the returned runner and pass it back to undo the replacement; an empty one restores the
// default.
ReportRunner setReportRunner(ReportRunner r)
{
    ReportRunner previous = std::move(runner());
    runner() = std::move(r);
    return previous;
}

bool runDocumentReport(const report::Report &report, report::PrintMode mode, QWidget *parent)
{
    const bool ran = runner() ? runner()(report, mode, parent) : report::runReport(report, mode, parent);
    // Only a print that took place is logged: none after "没有找到打印机" or a
    // cancelled printer dialog.
    if (ran && !report.printLog.isEmpty())
        writeLog(report.printLog);
    return ran;
}

report::Report documentReport(const DocKind &kind, const QString &number, const EntryPrint *entry)
{
    report::Report r;
    // The lines and the header's figures read one state of the books.
    const ReadSnapshot snapshot;
    const report::ReportDataset lines = report::printLines(number, kind.printLinesCode, false);
    const QString file = kind.documentTemplate ? kind.documentTemplate() : QString();
    // The fallback replaces the whole report, so dataset, log text and variables must be set after
    // this step or they would be lost.
    if (!r.load(report::reportTemplatePath(file)) && kind.documentLayout)
        r = kind.documentLayout();
    r.setDataset(report::kDocumentDataset, lines);
    r.printLog = report::printLogText(kind.printLinesCode);
    if (entry) {
        // The document on screen is being written by the operator at the keyboard.
        r.setVariable(QStringLiteral("aName"), ctx().gAdminName);
        if (kind.entryPrintVariables)
            kind.entryPrintVariables(r, *entry);
    } else {
        report::setPrintVariables(r, number, kind.printVariablesKey);
    }
    return r;
}

// The extension is added here, so templateName comes without it. Rows and variables follow the
// loading because layout() replaces the report object.
report::Report listReport(const QString &templateName, const QString &dataset, const report::ReportDataset &rows,
                          const QMap<QString, QString> &variables, const std::function<report::Report()> &layout)
{
    report::Report r;
    if (!r.load(report::reportTemplatePath(templateName + QStringLiteral(".fr3"))) && layout)
        r = layout();
    r.setDataset(dataset, rows);
    for (auto it = variables.cbegin(); it != variables.cend(); ++it)
        r.setVariable(it.key(), it.value());
    return r;
}

// Not a pure query: it may rewrite the stored template name. For "cgjh" with an empty template and
// no gShowCostPrice, the name first becomes cgjh.fr3, then cgjh2.fr3, and selected is 1.
PrintStyle printStyleFor(const QString &printKind)
{
    PrintStyle s;
    QString *current = templateOf(printKind);
    if (!current)
        return s;
    if (printKind == QLatin1String("cgjh")) {
        s.captions[0] = QStringLiteral("采购进货单");
        s.captions[1] = QStringLiteral("采购进货单(无进价)");
        s.files[0] = QStringLiteral("cgjh.fr3");
        s.files[1] = QStringLiteral("cgjh2.fr3");
        s.fullAllowed = ctx().gShowCostPrice;
    } else {
        s.captions[0] = QStringLiteral("销售单");
        s.captions[1] = QStringLiteral("销售单(不含售价)");
        s.files[0] = QStringLiteral("spxs.fr3");
        s.files[1] = QStringLiteral("spxs4.fr3");
        s.fullAllowed = ctx().gShowSalePrice;
    }
    // The default has to be filled in before the test of the right, or an empty name would slip
    // past that test.
    if (current->isEmpty())
        *current = s.files[0];
    // A template with prices the operator may not see is never kept.
    if (!s.fullAllowed && *current == s.files[0])
        *current = s.files[1];
    // A stored name that matches neither file is kept, and selected stays -1.
    if (*current == s.files[0])
        s.selected = 0;
    else if (*current == s.files[1])
        s.selected = 1;
    return s;
}

// Style 1 is open to everyone for a known kind. Even a refused call has gone through printStyleFor
// and may have corrected the stored name.
bool choosePrintStyle(const QString &printKind, int index)
{
    QString *current = templateOf(printKind);
    if (!current || index < 0 || index > 1)
        return false;
    const PrintStyle s = printStyleFor(printKind);
    if (index == 0 && !s.fullAllowed)
        return false;
    *current = s.files[index];
    return true;
}

} // namespace jxc::docframe
