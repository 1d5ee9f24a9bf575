/*
 * Fills a report template with the rows of a list and passes it to the installed shower, or to the
 * preview when none is set.
 */
#include "masterdata/lists/listprint.h"

#include "core/base/prompt.h"
#include "core/db/db.h"
#include "report/printdata.h"
#include "report/reportpreview.h"

namespace jxc::masterdata {

namespace {

ReportShower &shower()
{
    static ReportShower s;
    return s;
}

} // namespace

ReportShower setReportShower(ReportShower s)
{
    // The old shower goes back to the caller, who can restore it later.
    ReportShower previous = std::move(shower());
    shower() = std::move(s);
    return previous;
}

bool printList(const QString &name, const report::ReportDataset &rows, QWidget *parent)
{
    report::Report rep;
    const QString path = report::reportTemplatePath(name + QStringLiteral(".fr3"));
    if (!rep.load(path)) {
        prompt().information(QStringLiteral("报表文件%1无法打开！\r\n%2").arg(path, rep.errorString()));
        return false;
    }
    rep.setDataset(name, rows);
    // An empty std::function tests false, which selects the preview.
    if (const ReportShower &s = shower())
        s(rep, parent);
    else
        report::runReport(rep, report::PrintMode::Preview, parent);
    return true;
}

} // namespace jxc::masterdata
