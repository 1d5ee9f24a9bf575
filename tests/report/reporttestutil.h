// Helpers of the report tests: the text of a PDF file (poppler's pdftotext),
// the shipped template folder, and a small report laid out in code.
#pragma once

#include "report/reportmodel.h"

#include <QString>
#include <QStringList>

namespace reporttest {

// The text of every page of a PDF file, one entry per page, as pdftotext
// gives it (with -layout: the columns of a line stay on one line). Fails the
// running test (QVERIFY-style, through QTest::qFail) when pdftotext cannot run.
QStringList pdfPages(const QString &pdfPath, bool layout = true);
// The fonts of a PDF file, as pdffonts lists them (one line per font).
QString pdfFonts(const QString &pdfPath);
// Removes all white space, full-width spaces included: pdftotext puts spaces
// by the gaps it sees, not by the spaces of the text.
QString squeezed(const QString &text);

// report/ of the source tree: the shipped templates.
QString shippedTemplateFolder();

// A dataset of `rows` lines: no (1..rows), code ("G0001"...), name, qty, price,
// amount = qty * price.
jxc::report::ReportDataset numberedLines(int rows);

} // namespace reporttest
