// The data behind a printed business document that is stored in the
// database: the statement of its printed lines (bound to the report as the
// dataset "frxDBDataset1") and its header variables.
//
// Template file names come from the login context (ctx().gTemplateCgjh...,
// set by loadParameters); other kinds use fixed names ("kcpdd.fr3",
// "bsby.fr3", "cpjgd.fr3", "plan.fr3"...).
//
// Order of a print: lines (getPrintLinesSql, which also logs the print), then
// the template (Report::load of reportTemplatePath(name)), then the variables
// (setPrintVariables for a stored document, or the window's own values for
// the document on screen), then preview or print (runReport).
#pragma once

#include "report/reportmodel.h"

#include <QString>
#include <QVariantList>

namespace jxc::report {

// The dataset name under which document templates read their lines.
inline const QString kDocumentDataset = QStringLiteral("frxDBDataset1");

// A select with its bound values.
struct PrintSql {
    QString sql;
    QVariantList binds;
    bool isEmpty() const { return sql.isEmpty(); }
};

// The select of the printed lines of document `djh` by document type code
// ("CJ", "CT", "XS", "XT", "DB", "PD", "BS", "BY", "JG", "SC", "ST", "LY",
// "LT", "PL"); empty for "XH" and any other code. Lines of "XS" and "CJ" are
// ordered by the line-order parameter cs_dysx ("0" entry order, "1" goods
// code, "2" goods name, anything else: no order clause); the others in entry
// order. Writes one operation-log row on every call, with the code's log text
// ("打印采购进货单"...; empty text for "PL" and unknown codes).
PrintSql getPrintLinesSql(const QString &djh, const QString &code);

// The lines of getPrintLinesSql as a dataset (an empty dataset for an empty
// statement). Logs as getPrintLinesSql does, unless `log` is false: the
// caller then logs printLogText(code) once the print took place.
ReportDataset printLines(const QString &djh, const QString &code, bool log = true);

// The operation-log text of a print of document type `code` ("打印商品销售单"; '' none).
QString printLogText(const QString &code);

// Sets the header variables of stored document `djh` by template key:
// "cgjh", "cgth", "spxs", "xsth" (these first clear every variable of the
// report, the template's own included), "kcdb", "kcpd", "SC", "LY", "spbs",
// "spby", "plan", "JG" (these keep the template's other variables). Any other
// key sets nothing. Every key also sets "aName", the operator who wrote the
// document (the header's a_name), which the templates print after "制单".
// Values are the texts of the stored fields, set as plain text. A header whose warehouse, handler or department row is missing still
// gives its other values. Database errors are thrown (DbError).
void setPrintVariables(Report &report, const QString &djh, const QString &key);

// The template <fileName>: report/<fileName> in the shared folder
// (db::sharedFolder) when one was saved there, else the one shipped in the
// program folder's report/. The two folders are one unless the program is
// installed where users may not write (Windows, Program Files).
QString reportTemplatePath(const QString &fileName);

// Where a template opened from `path` is saved: a shipped template of the
// program folder's report/ goes to the shared folder's report/ when the two
// differ (made when missing); any other path is kept.
QString writableTemplatePath(const QString &path);

} // namespace jxc::report
