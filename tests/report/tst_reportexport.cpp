// Exports and printing: PDF with extractable Chinese text and embedded font,
// one picture per page, HTML, RTF and a workbook; printing at once and after
// the printer dialog.
#include "testregistry.h"

#include "hosttool.h"
#include "reporttestutil.h"

#include "core/base/prompt.h"
#include "core/db/progress.h"
#include "report/reportexport.h"
#include "report/reportmodel.h"
#include "report/reportprint.h"
#include "report/reportrender.h"
#include "sheet/sheetreader.h"

#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

using namespace jxc::report;

namespace {

// A two-part report: a title with Chinese text, a line table whose amounts
// are right-aligned, and a page footer with page numbers.
Report sampleReport(int rows)
{
    Report r;
    r.description = QStringLiteral("采购入库单");
    // The angle brackets are deliberate input: the HTML export has to escape them, while the PDF
    // must show them unchanged.
    r.setVariable(QStringLiteral("comName"), QStringLiteral("华东商贸<有限>公司"));
    r.setDataset(QStringLiteral("ds"), reporttest::numberedLines(rows));
    ReportBand &title = r.page.addBand(BandType::ReportTitle, 16);
    TextObject *t = title.addText(QRectF(0, 0, 190, 10), QStringLiteral("[comName] 采购入库单"), Qt::AlignCenter);
    t->font.size = 16;
    t->font.bold = true;
    ReportBand &data = r.page.addBand(BandType::MasterData, 6);
    data.dataset = QStringLiteral("ds");
    // The three cells adjoin without gaps, at 0 to 30, 30 to 110 and 110 to 150 mm. Tests that
    // look for code, name and amount next to each other depend on this.
    data.addText(QRectF(0, 0, 30, 6), QStringLiteral("[ds.\"code\"]"))->frame.setAll(true);
    data.addText(QRectF(30, 0, 80, 6), QStringLiteral("[ds.\"name\"]"))->frame.setAll(true);
    TextObject *amount = data.addText(QRectF(110, 0, 40, 6), QStringLiteral("[ds.\"amount\"]"), Qt::AlignRight | Qt::AlignVCenter);
    // Currency with thousands turns 12500 into ￥12,500.00. The workbook test relies on the
    // opposite: there the plain number must arrive, not this text.
    amount->format.kind = DisplayFormat::Kind::Currency;
    amount->format.thousands = true;
    amount->frame.setAll(true);
    // The total can only be known once all lines are laid out, so this footer also checks that
    // prepare() fills it in on the earlier pages.
    r.page.addBand(BandType::PageFooter, 6).addText(QRectF(0, 0, 190, 6), QStringLiteral("第[Page#]页/共[TotalPages#]页"), Qt::AlignCenter);
    return r;
}

// Gives an empty text if the file cannot be opened, so a missing export shows up as a failed
// content check in the caller.
QString readAll(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(f.readAll());
}

} // namespace

// The temporary folder is shared by all tests of the class and is removed along with the object.
// Tests should use file names of their own, so that a leftover from another test cannot be taken
// for their result.
class TestReportExport : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

private Q_SLOTS:
    // Reads the exported file back with outside tools instead of trusting the return value: page
    // texts, the font list and the page size are each checked on the finished PDF.
    void pdfCarriesChineseTextAndItsFont()
    {
        const PreparedReport p = sampleReport(100).prepare();
        // 100 lines of 6 mm need 600 mm, more than two A4 pages of 297 mm can hold, so at least
        // three pages are certain. Later checks in this class count on exactly three.
        QCOMPARE(p.pageCount(), 3);
        const QString path = m_dir.filePath(QStringLiteral("sample.pdf"));
        QString error;
        QVERIFY2(exportPdf(p, path, &error), qPrintable(error));

        const QStringList pages = reporttest::pdfPages(path);
        QCOMPARE(pages.size(), 3);
        QVERIFY2(pages.at(0).contains(QStringLiteral("华东商贸<有限>公司 采购入库单")), qPrintable(pages.at(0)));
        // One line of the table: code, name and amount side by side.
        QVERIFY2(reporttest::squeezed(pages.at(0)).contains(QStringLiteral("G0003商品3￥11.25")), qPrintable(pages.at(0)));
        QVERIFY(pages.at(2).contains(QStringLiteral("￥12,500.00")));  // 100 * 125
        for (int i = 0; i < 3; ++i)
            QVERIFY(pages.at(i).contains(QStringLiteral("第%1页/共3页").arg(i + 1)));

        const QString fonts = reporttest::pdfFonts(path);
        // The check names one particular font, so it needs a host where that font is installed and
        // picked for the Chinese text.
        QVERIFY2(fonts.contains(QStringLiteral("WenQuanYi")), qPrintable(fonts));
        for (const QString &line : fonts.split(QLatin1Char('\n')))
            if (line.contains(QStringLiteral("WenQuanYi")))
                QVERIFY2(line.contains(QStringLiteral(" yes ")), qPrintable(line));  // embedded

        const jxctest::HostToolRun info = jxctest::runHostTool(QStringLiteral("pdfinfo"), {path}, 30000);
        QVERIFY(info.finished);
        const QString out = QString::fromUtf8(info.output);
        // A4 measures 595.28 x 841.89 points. The pattern allows for a tool that prints decimals
        // or rounds, hence 841 or 842.
        QVERIFY2(out.contains(QRegularExpression(QStringLiteral("Page size:\\s+595(\\.\\d+)? x 84[12]"))), qPrintable(out));
    }

    // Lines, rectangles, pictures, backgrounds and frames land where the
    // template puts them (sampled on a 100 dpi page picture).
    void shapesAreDrawnInPlace()
    {
        Report r;
        ReportBand &band = r.page.addBand(BandType::ReportTitle, 100);
        auto line = std::make_unique<LineObject>();
        line->geometry = QRectF(0, 5, 100, 0);
        line->lineWidth = 0.5;
        band.add(std::move(line));
        auto rect = std::make_unique<RectObject>();
        rect->geometry = QRectF(0, 10, 40, 20);
        rect->fill = QColor(0, 0, 255);
        band.add(std::move(rect));
        auto pic = std::make_unique<PictureObject>();
        pic->geometry = QRectF(50, 10, 40, 40);
        // In its 40 x 40 mm box a picture of this shape fills only 40 x 20 mm, centred from 20 to
        // 40 mm down the band, which leaves a 10 mm strip free above and below.
        pic->image = QImage(40, 20, QImage::Format_RGB32);  // twice as wide as high
        pic->image.fill(Qt::red);
        band.add(std::move(pic));
        TextObject *t = band.addText(QRectF(0, 60, 40, 10), QString());
        t->background = QColor(0, 200, 0);
        t->frame.bottom = true;
        t->frame.width = 0.6;

        const QImage image = renderPageImage(r.prepare().pages.first(), 100);
        // Pixels per millimetre at 100 dpi, about 3.94. The point 60, 15 mm, for example, becomes
        // pixel 236, 59.
        const double k = 100 / 25.4;
        auto at = [&](double xmm, double ymm) { return image.pixelColor(int(xmm * k), int(ymm * k)); };
        // The leading 10 in each coordinate is the page margin; the second number is the position
        // within the band. Lines are tested as darker than 100, not as pure black, because their
        // edges may be blended with the paper.
        QVERIFY(qGray(at(10 + 50, 10 + 5).rgb()) < 100);                      // the line
        QCOMPARE(qGray(at(10 + 50, 10 + 7).rgb()), 255);                       // nothing under it
        QCOMPARE(at(10 + 20, 10 + 20), QColor(0, 0, 255));                     // filled rectangle
        QCOMPARE(at(10 + 70, 10 + 30), QColor(Qt::red));                       // picture, centred
        QCOMPARE(at(10 + 70, 10 + 12), QColor(Qt::white));                     // kept its aspect: no red at the top
        QCOMPARE(at(10 + 20, 10 + 65), QColor(0, 200, 0));                     // text background
        QVERIFY(qGray(at(10 + 20, 10 + 70).rgb()) < 100);                      // its bottom frame
    }

    void pdfOfLandscapePage()
    {
        Report r = sampleReport(2);
        // Must be set before prepare(), which lays out the pages. The size is then expected with
        // the long side first.
        r.page.orientation = Orientation::Landscape;
        const QString path = m_dir.filePath(QStringLiteral("landscape.pdf"));
        QVERIFY(exportPdf(r.prepare(), path));
        const jxctest::HostToolRun info = jxctest::runHostTool(QStringLiteral("pdfinfo"), {path}, 30000);
        QVERIFY(info.finished);
        const QString out = QString::fromUtf8(info.output);
        QVERIFY2(out.contains(QRegularExpression(QStringLiteral("Page size:\\s+84[12](\\.\\d+)? x 595"))), qPrintable(out));
    }

    void exportToUnwritablePlaceFails()
    {
        const PreparedReport p = sampleReport(1).prepare();
        const QString path = m_dir.filePath(QStringLiteral("no/such/folder/x"));
        // Goes through the formats the program itself lists, so a newly added one is covered at
        // once. Each has to return false and explain itself in error when the target folder does
        // not exist.
        for (const ExportFormatInfo &f : exportFormats()) {
            QString error;
            QVERIFY2(!exportReport(p, f.format, path + QLatin1Char('.') + f.suffix, &error), qPrintable(f.title));
            QVERIFY2(!error.isEmpty(), qPrintable(f.title));
        }
    }

    void picturesOnePerPage_data()
    {
        QTest::addColumn<int>("format");
        QTest::addColumn<QString>("suffix");
        QTest::newRow("png") << int(ExportFormat::Png) << QStringLiteral("png");
        QTest::newRow("jpeg") << int(ExportFormat::Jpeg) << QStringLiteral("jpg");
    }
    void picturesOnePerPage()
    {
        QFETCH(int, format);
        QFETCH(QString, suffix);
        const PreparedReport p = sampleReport(100).prepare();
        const QString path = m_dir.filePath(QStringLiteral("page.") + suffix);
        QString error;
        const QStringList files = exportImages(p, path, ExportFormat(format), 100, &error);
        // The first picture keeps the requested name and the following ones get their page number
        // before the suffix: page.png, page_2.png, page_3.png.
        QCOMPARE(files, QStringList({path, m_dir.filePath(QStringLiteral("page_2.") + suffix),
                                     m_dir.filePath(QStringLiteral("page_3.") + suffix)}));
        for (const QString &f : files) {
            QImageReader reader(f);
            // 210 mm / 25.4 x 100 is 826.8 and 297 mm / 25.4 x 100 is 1169.3, rounded to whole
            // pixels.
            QCOMPARE(reader.size(), QSize(827, 1169));  // A4 at 100 dpi
        }
    }

    void html()
    {
        const PreparedReport p = sampleReport(100).prepare();
        const QString path = m_dir.filePath(QStringLiteral("sample.html"));
        QVERIFY(exportHtml(p, path));
        const QString html = readAll(path);
        // The quoted attribute is counted, so the match stands for one page container each and not
        // for a style rule of the same name.
        QCOMPARE(html.count(QStringLiteral("class=\"page\"")), 3);
        QVERIFY(html.contains(QStringLiteral("<meta charset=\"utf-8\">")));
        QVERIFY(html.contains(QStringLiteral("华东商贸&lt;有限&gt;公司 采购入库单")));
        QVERIFY(html.contains(QStringLiteral("￥12,500.00")));
        QVERIFY(html.contains(QStringLiteral("第3页/共3页")));
        QVERIFY(html.contains(QStringLiteral("text-align:right")));
    }

    void rtf()
    {
        const PreparedReport p = sampleReport(100).prepare();
        const QString path = m_dir.filePath(QStringLiteral("sample.rtf"));
        QVERIFY(exportRtf(p, path));
        const QString rtf = readAll(path);
        QVERIFY(rtf.startsWith(QStringLiteral("{\\rtf1")));
        // Page breaks stand between pages, so three pages have two of them.
        QCOMPARE(rtf.count(QStringLiteral("\\page\n")), 2);
        // Chinese as \uN escapes: 采 is U+91C7 (-28217 as signed 16 bits).
        QVERIFY(rtf.contains(QStringLiteral("\\u-28217?")));
        // A table line: code at a left tab, the amount on a right tab.
        QVERIFY2(rtf.contains(QStringLiteral("\\tqr")), qPrintable(rtf.left(2000)));
        QVERIFY(rtf.contains(QStringLiteral("G0100")));
        // Searched without the currency sign, which is not a 7-bit character and would be written
        // as an escape.
        QVERIFY(rtf.contains(QStringLiteral("12,500.00")));
        QVERIFY(!rtf.contains(QChar(0x91C7)));  // plain 7-bit file
    }

    void workbookKeepsLinesAndNumbers()
    {
        const PreparedReport p = sampleReport(3).prepare();
        const QString path = m_dir.filePath(QStringLiteral("sample.xlsx"));
        QString error;
        QVERIFY2(exportXlsx(p, path, &error), qPrintable(error));
        const jxc::sheet::SheetTable t = jxc::sheet::readFirstSheet(path);
        QVERIFY2(t.header.join(QLatin1Char('|')).contains(QStringLiteral("采购入库单")), qPrintable(t.header.join(QLatin1Char('|'))));
        // Row 2 of the data: code, name, amount (a number cell).
        QStringList line;
        // value(1) gives an empty row when there are too few, so the comparison below fails
        // cleanly instead of reading past the end. Blank cells are skipped, as only the order of
        // the filled ones matters.
        for (const QString &cell : t.rows.value(1))
            if (!cell.isEmpty())
                line.append(cell);
        QCOMPARE(line, QStringList({QStringLiteral("G0002"), QStringLiteral("商品2"), QStringLiteral("5")}));
    }

    void printAtOnceUsesTheDefaultPrinter()
    {
        const QString path = m_dir.filePath(QStringLiteral("printed.pdf"));
        // Replaces the default printer by one that writes a PDF, so the pages sent to it can be
        // read back. The former factory is kept and put back right after printing, because the
        // setting outlives this test.
        auto old = setDefaultPrinterFactory([path]() {
            auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(path);
            return printer;
        });
        QVERIFY(printAtOnce(sampleReport(100).prepare()));
        setDefaultPrinterFactory(old);
        const QStringList pages = reporttest::pdfPages(path);
        QCOMPARE(pages.size(), 3);
        QVERIFY(pages.at(1).contains(QStringLiteral("第2页/共3页")));
    }

    // A long print counts its pages; its 取消 aborts the job, so no file
    // (no spooled job) is left and the operator is told.
    void longPrintShowsProgressAndCancels()
    {
        // 1200 lines of 6 mm make 7200 mm, more than 24 A4 pages. If the limit for showing
        // progress is raised, the check below fails and more lines are needed.
        const PreparedReport report = sampleReport(1200).prepare();
        QVERIFY(report.pageCount() >= kPagesShowingPrintProgress);
        for (const bool cancel : {false, true}) {
            const QString path = m_dir.filePath(cancel ? QStringLiteral("stopped.pdf") : QStringLiteral("long.pdf"));
            // Created anew in each round, so records() holds only the current job. One record for
            // the whole job is expected, with the page count as its total.
            jxc::ScriptedProgress progress;
            if (cancel)
                progress.cancelAt(3, kPrintingText);
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            QString error;
            QCOMPARE(printReport(report, printer, &error), !cancel);
            QCOMPARE(progress.records().size(), 1);
            QCOMPARE(progress.records().at(0).label, kPrintingText);
            QCOMPARE(progress.records().at(0).total, qint64(report.pageCount()));
            if (cancel) {
                // Said in the operator's words: nothing came out of the printer.
                QCOMPARE(error, QStringLiteral("打印已取消，没有打印任何页面。"));
                // After an abort the PDF output may leave no file or an empty one; both count as
                // nothing printed.
                QVERIFY(!QFileInfo::exists(path) || QFileInfo(path).size() == 0);
            } else {
                QCOMPARE(progress.records().at(0).lastDone, qint64(report.pageCount()));
                QCOMPARE(reporttest::pdfPages(path).size(), report.pageCount());
            }
        }
    }

    void printAtOnceWithoutPrinterSaysSo()
    {
        jxc::ScriptedPrompter prompter;
        // An empty pointer is how the factory reports that there is no printer. printAtOnce must
        // then return false and show exactly one message, which the scripted prompter collects.
        auto old = setDefaultPrinterFactory([]() { return std::unique_ptr<QPrinter>(); });
        QVERIFY(!printAtOnce(sampleReport(1).prepare()));
        setDefaultPrinterFactory(old);
        QCOMPARE(prompter.texts(), QStringList{QStringLiteral("没有找到打印机，不能打印！")});
    }

    // A from of 0 means that the runner sets no page range. In the cancelled row the page count is
    // not looked at, since no file is expected.
    void printDialogDecides_data()
    {
        QTest::addColumn<bool>("confirm");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<int>("pages");
        QTest::newRow("cancelled") << false << 0 << 0 << 0;
        QTest::newRow("all pages") << true << 0 << 0 << 3;
        QTest::newRow("page range") << true << 2 << 3 << 2;
    }
    void printDialogDecides()
    {
        QFETCH(bool, confirm);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(int, pages);
        const QString path = m_dir.filePath(QStringLiteral("dialog.pdf"));
        // The rows of this test share one file name. Without the removal, a file from an earlier
        // row could make a cancelled print look as if it had produced output.
        QFile::remove(path);
        int shownWith = -1;
        // Stands in for the dialog: it notes the page count it was given, sets up the printer as
        // an operator would and answers with confirm. The captures by reference are valid because
        // the former runner is restored before the function ends.
        auto old = setPrintDialogRunner([&](QPrinter &printer, int pageCount, QWidget *) {
            shownWith = pageCount;
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
            if (from > 0) {
                printer.setPrintRange(QPrinter::PageRange);
                printer.setFromTo(from, to);
            }
            return confirm;
        });
        QCOMPARE(printWithDialog(sampleReport(100).prepare()), confirm);
        setPrintDialogRunner(old);
        QCOMPARE(shownWith, 3);
        QCOMPARE(QFile::exists(path), confirm);
        if (confirm) {
            const QStringList text = reporttest::pdfPages(path);
            QCOMPARE(text.size(), pages);
            // With the range 2 to 3 only two pages come out, yet the last one still reads 第3页/共3页:
            // the range selects finished pages and does not number them again.
            QVERIFY(text.last().contains(QStringLiteral("第3页/共3页")));
        }
    }
};

JXC_TEST_CLASS(TestReportExport)
#include "tst_reportexport.moc"
