/*
 * Reads finished PDF files back through the host tools pdftotext and pdffonts, and supplies text
 * and row helpers for checking them.
 */
#include "reporttestutil.h"

#include "hosttool.h"

#include <QRegularExpression>
#include <QTest>

namespace reporttest {

QStringList pdfPages(const QString &pdfPath, bool layout)
{
    QStringList args;
    if (layout)
        args << QStringLiteral("-layout");
    // The final "-" sends the text to standard output, where p.output picks it up.
    args << QStringLiteral("-enc") << QStringLiteral("UTF-8") << pdfPath << QStringLiteral("-");
    const jxctest::HostToolRun p = jxctest::runHostTool(QStringLiteral("pdftotext"), args);
    if (!p.ok()) {
        // qFail records the failure but does not leave the function, hence the explicit empty
        // result.
        QTest::qFail(qPrintable(QStringLiteral("pdftotext failed: ") + QString::fromUtf8(p.errors)), __FILE__, __LINE__);
        return {};
    }
    QStringList pages = QString::fromUtf8(p.output).split(QLatin1Char('\f'));
    // pdftotext ends each page with a form feed, so splitting leaves one empty piece too many.
    // Removing just one keeps a blank last page in the count.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

QString pdfFonts(const QString &pdfPath)
{
    return QString::fromUtf8(jxctest::runHostTool(QStringLiteral("pdffonts"), {pdfPath}).output);
}

QString squeezed(const QString &text)
{
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (!c.isSpace())
            out += c;
    return out;
}

QString shippedTemplateFolder() { return QStringLiteral(JXC_SOURCE_DIR "/report"); }

jxc::report::ReportDataset numberedLines(int rows)
{
    jxc::report::ReportDataset data({QStringLiteral("no"), QStringLiteral("code"), QStringLiteral("name"),
                                     QStringLiteral("qty"), QStringLiteral("price"), QStringLiteral("amount")},
                                    {});
    for (int i = 1; i <= rows; ++i) {
        const double qty = i;
        // Row 4 gets code G0004, price 5 and amount 4 x 5 = 20.
        const double price = 1.25 * i;
        data.appendRow({i, QStringLiteral("G%1").arg(i, 4, 10, QLatin1Char('0')), QStringLiteral("商品%1").arg(i), qty,
                        price, qty * price});
    }
    return data;
}

} // namespace reporttest
