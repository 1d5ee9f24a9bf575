// Printing of the warehouse and staff lists: the template report/<name>.fr3
// beside the program, with the listed rows bound as the dataset <name>,
// shown in the report preview.
#pragma once

#include "report/reportdataset.h"
#include "report/reportmodel.h"

#include <functional>

class QWidget;

namespace jxc::masterdata {

// How a loaded report is shown: the preview unless replaced (tests).
using ReportShower = std::function<void(const report::Report &report, QWidget *parent)>;
ReportShower setReportShower(ReportShower shower);

// Loads report/<name>.fr3, binds `rows` as the dataset <name> and shows the
// report. A template that cannot be read is reported through prompt() and
// nothing is shown; false then.
bool printList(const QString &name, const report::ReportDataset &rows, QWidget *parent = nullptr);

} // namespace jxc::masterdata
