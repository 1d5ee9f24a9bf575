// Layout: expressions in texts, pages with repeated headers and page
// numbers, groups with their sums, growing bands, the table object and
// labels laid out across.
#include "testregistry.h"

#include "reporttestutil.h"

#include "core/db/db.h"
#include "core/db/progress.h"
#include "report/reportengine.h"
#include "report/reportmodel.h"
#include "report/reportrender.h"

#include <QDate>
#include <QFile>
#include <QTest>

using namespace jxc::report;

namespace {

// Matches the whole text of an item, not a part of it, and returns the first one in the page's own
// item order. The pointer points into the page passed in, so it must not be used after that page
// is gone. It is null when nothing matches, which the tests also use to show that a text is
// absent.
const PreparedItem *findText(const PreparedPage &page, const QString &text)
{
    for (const PreparedItem &it : page.items)
        if (it.text == text)
            return &it;
    return nullptr;
}

// Collects pointers into the page, with the same lifetime limit as in findText. Sorting by the top
// edge lets the callers read the rows from top to bottom whatever order the items are stored in.
// Items with an equal top come in no fixed order, so the prefix should match one item per printed
// row.
QList<const PreparedItem *> itemsStartingWith(const PreparedPage &page, const QString &prefix)
{
    QList<const PreparedItem *> out;
    for (const PreparedItem &it : page.items)
        if (it.text.startsWith(prefix))
            out.append(&it);
    std::sort(out.begin(), out.end(), [](auto *a, auto *b) { return a->rect.top() < b->rect.top(); });
    return out;
}

// A list report: page header, column header, one line per row, summary and
// page footer with page numbers.
Report listReport(int rows)
{
    // The band heights here are part of what the tests below calculate with: 12 for the page
    // header, 7 for the column header, 6 per row, 8 for the summary and 6 for the page footer. A
    // changed height also changes the expected positions and the 42 rows that fill a page.
    Report r;
    r.setVariable(QStringLiteral("title"), QStringLiteral("进货清单"));
    r.setDataset(QStringLiteral("ds"), reporttest::numberedLines(rows));
    // A width of 190 spans the page between its side margins: 210 - 10 - 10.
    r.page.addBand(BandType::PageHeader, 12).addText(QRectF(0, 0, 190, 10), QStringLiteral("[title]"), Qt::AlignCenter);
    ReportBand &ch = r.page.addBand(BandType::ColumnHeader, 7);
    ch.addText(QRectF(0, 0, 20, 7), QStringLiteral("序号"));
    ch.addText(QRectF(20, 0, 80, 7), QStringLiteral("名称"));
    ch.addText(QRectF(100, 0, 40, 7), QStringLiteral("金额"), Qt::AlignRight | Qt::AlignVCenter);
    ReportBand &data = r.page.addBand(BandType::MasterData, 6);
    data.dataset = QStringLiteral("ds");
    // The leading # marks the row number, so itemsStartingWith can pick out one item per data row.
    // No other text of this report may start with #, or the row checks would count it too.
    data.addText(QRectF(0, 0, 20, 6), QStringLiteral("#[Line#]"));
    data.addText(QRectF(20, 0, 80, 6), QStringLiteral("[ds.\"name\"]"));
    TextObject *amount = data.addText(QRectF(100, 0, 40, 6), QStringLiteral("[ds.\"amount\"]"), Qt::AlignRight | Qt::AlignVCenter);
    amount->format.kind = DisplayFormat::Kind::Number;
    amount->format.decimals = 2;
    r.page.addBand(BandType::ReportSummary, 8).addText(QRectF(0, 0, 140, 8), QStringLiteral("合计：[SUM(ds.\"amount\")] 共[COUNT]行"));
    // The total stands on every page, the first included, though it is known only when the last
    // row and the summary have been placed.
    r.page.addBand(BandType::PageFooter, 6).addText(QRectF(0, 0, 190, 6), QStringLiteral("第[Page#]页 共[TotalPages#]页"), Qt::AlignCenter);
    return r;
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills a table first, and the
// slot of the same name then runs once for each row of it. Every test builds its own reports, so
// none depends on what another one left behind.
class TestReportLayout : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each row puts one text into a band before or after the three data rows and gives the text
    // expected on the page. Names that cannot be resolved print as nothing and leave a warning,
    // while brackets that form no expression stay as typed and leave none.
    void expressions_data()
    {
        QTest::addColumn<QString>("band");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("warns");
        const QString title = QStringLiteral("title"), summary = QStringLiteral("summary");
        QTest::newRow("variable") << title << "单位：[comName]" << "单位：华东商贸" << false;
        QTest::newRow("variable twice") << title << "[comName]/[comName]" << "华东商贸/华东商贸" << false;
        // The same field gives a different row depending on where its band stands: the title is
        // evaluated at the first of the three rows, the summary at the last.
        QTest::newRow("field before the data: first row") << title << "[ds.\"name\"]" << "商品1" << false;
        QTest::newRow("field after the data: last row") << summary << "[ds.\"name\"]" << "商品3" << false;
        QTest::newRow("field name in another case") << title << "[ds.\"NAME\"]" << "商品1" << false;
        // The amounts of the three rows are 1.25, 5 and 11.25, together 17.5. The sum prints
        // without padded decimals because no number format is set on the text.
        QTest::newRow("sum") << summary << "合计[SUM(ds.\"amount\")]" << "合计17.5" << false;
        QTest::newRow("sum skips texts that are no numbers") << summary << "[SUM(ds.\"code\")]" << "0" << false;
        QTest::newRow("count") << summary << "共[COUNT]行" << "共3行" << false;
        QTest::newRow("count of a dataset") << summary << "共[COUNT(ds)]行" << "共3行" << false;
        // Two things at once: spaces inside the parentheses do not matter, and a count asked for
        // above the data already covers all three rows.
        QTest::newRow("count of a dataset before the data") << title << "共[COUNT( ds )]行" << "共3行" << false;
        // The angle brackets make an empty result visible: what is left is exactly <>, so neither
        // the expression's source nor an error text has been printed in its place.
        QTest::newRow("count of an unknown dataset") << summary << "<[COUNT(other)]>" << "<>" << true;
        // Two opening brackets stand for one literal bracket, and the closing one is then an
        // ordinary character. [[备注] therefore prints as [备注] and is not looked up as a variable.
        QTest::newRow("escaped bracket") << title << "[[备注]" << "[备注]" << false;
        QTest::newRow("lone closing bracket") << title << "a]b" << "a]b" << false;
        QTest::newRow("unclosed bracket") << title << "a[b" << "a[b" << false;
        QTest::newRow("date") << title << "[Date]" << QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd")) << false;
        QTest::newRow("unknown variable") << title << "<[nosuch]>" << "<>" << true;
        QTest::newRow("unknown field") << title << "<[ds.\"nosuch\"]>" << "<>" << true;
        QTest::newRow("unknown dataset") << title << "<[other.\"name\"]>" << "<>" << true;
    }
    void expressions()
    {
        QFETCH(QString, band);
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QFETCH(bool, warns);
        Report r;
        r.setVariable(QStringLiteral("comName"), QStringLiteral("华东商贸"));
        r.setDataset(QStringLiteral("ds"), reporttest::numberedLines(3));
        // The data band has no objects on purpose. It still runs through the three rows, so sums,
        // counts and the current row are there to be read, but it prints nothing, and the text
        // under test stays the one item on the page.
        ReportBand &data = r.page.addBand(BandType::MasterData, 5);
        data.dataset = QStringLiteral("ds");
        // This band is added after the data band even when it is the title. Its type decides that
        // it is evaluated before the rows, not the order in which the bands were added.
        ReportBand &b = r.page.addBand(band == QLatin1String("title") ? BandType::ReportTitle : BandType::ReportSummary, 10);
        b.addText(QRectF(0, 0, 100, 10), text);
        const PreparedReport p = r.prepare();
        QCOMPARE(p.pages.size(), 1);
        QCOMPARE(p.pages.first().items.size(), 1);
        QCOMPARE(p.pages.first().items.first().text, expected);
        // Warnings are checked in both directions: an unknown name must leave one, and a text that
        // resolves must leave none.
        QCOMPARE(!p.warnings.isEmpty(), warns);
    }

    // A text that is one expression keeps its value (spreadsheet export).
    void singleExpressionKeepsValue()
    {
        Report r;
        r.setDataset(QStringLiteral("ds"), reporttest::numberedLines(2));
        ReportBand &s = r.page.addBand(BandType::ReportSummary, 10);
        // The format changes the printed text alone. The quantities 1 and 2 add up to 3, which
        // prints as ￥3.00 while the item's value stays the plain number 3.0.
        s.addText(QRectF(0, 0, 50, 5), QStringLiteral("[SUM(ds.\"qty\")]"))->format.kind = DisplayFormat::Kind::Currency;
        s.addText(QRectF(0, 5, 50, 5), QStringLiteral("合计[SUM(ds.\"qty\")]"));
        const PreparedReport p = r.prepare();
        QCOMPARE(p.pages.first().items.at(0).text, QStringLiteral("￥3.00"));
        QCOMPARE(p.pages.first().items.at(0).value.toDouble(), 3.0);
        // With words around the expression the result is a text and no longer a number, so the
        // item carries no value.
        QVERIFY(!p.pages.first().items.at(1).value.isValid());
    }

    // A long report's pages leave memory while it is laid out and come back
    // the same when read: the checks run on a short and on a long report.
    void pagesRepeatHeadersAndNumberPages_data()
    {
        QTest::addColumn<int>("rows");
        // 120 rows fill three pages, 42 + 42 + 36, and the summary still fits under the last 36.
        // That is just enough for the check of at least three pages below.
        QTest::newRow("短") << 120;
        // 2500 rows need 60 pages, since 59 * 42 = 2478 leaves 22 rows for the last one. This is
        // past the 40 pages from which the test expects most of the report to be in the file.
        QTest::newRow("长") << 2500;
    }
    void pagesRepeatHeadersAndNumberPages()
    {
        QFETCH(int, rows);
        const Report r = listReport(rows);
        const PreparedReport p = r.prepare();
        if (p.pageCount() > 40)
            QVERIFY(p.pages.spilledCount() > p.pageCount() / 2);
        QVERIFY2(p.warnings.isEmpty(), qPrintable(p.warnings.join(QLatin1Char('\n'))));
        const int pages = p.pageCount();
        QVERIFY2(pages >= 3, qPrintable(QString::number(pages)));

        // Counts on across the pages and is never reset. A row lost or printed twice at a page
        // break therefore shows up at the next comparison, and after the loop the counter must
        // stand at rows + 1.
        int expectedLine = 1;
        for (int i = 0; i < pages; ++i) {
            const PreparedPage &page = p.pages.at(i);
            const QStringList texts = p.pageTexts(i);
            // Page header, then column header at the top of every page.
            QCOMPARE(texts.value(0), QStringLiteral("进货清单"));
            QCOMPARE(texts.mid(1, 3), QStringList({QStringLiteral("序号"), QStringLiteral("名称"), QStringLiteral("金额")}));
            const PreparedItem *columnTitle = findText(page, QStringLiteral("序号"));
            // The column header starts right under the top margin of 10 and the page header of 12.
            QCOMPARE(columnTitle->rect.top(), 10.0 + 12.0);
            // Rows continue in order, none lost or repeated, none under the footer.
            const auto lines = itemsStartingWith(page, QStringLiteral("#"));
            QVERIFY(!lines.isEmpty());
            for (const PreparedItem *it : lines) {
                QCOMPARE(it->text, QStringLiteral("#%1").arg(expectedLine++));
                // The tolerance of 0.001 here and in the checks below absorbs rounding, as
                // positions are sums of floating-point heights.
                QVERIFY(it->rect.top() >= columnTitle->rect.bottom() - 0.001);
                // The lowest edge a row may reach is 297 less the bottom margin of 10 and the
                // footer of 6, which is 281.
                QVERIFY(it->rect.bottom() <= 297 - 10 - 6 + 0.001);
            }
            // Page footer at the bottom with its number.
            const PreparedItem *footer = findText(page, QStringLiteral("第%1页 共%2页").arg(i + 1).arg(pages));
            QVERIFY2(footer, qPrintable(texts.join(QLatin1Char('|'))));
            QCOMPARE(footer->rect.bottom(), 297.0 - 10);
        }
        QCOMPARE(expectedLine, rows + 1);

        // The summary follows the last row, on the last page only.
        double total = 0;
        // Row i has the quantity i and the price 1.25 * i, so its amount is 1.25 * i * i. The
        // expected total is worked out here apart from the report's own SUM and then written with
        // numberText, so that both sides use the same notation.
        for (int i = 1; i <= rows; ++i)
            total += i * 1.25 * i;
        const QString sum = QStringLiteral("合计：%1 共%2行").arg(jxc::numberText(total)).arg(rows);
        QVERIFY(findText(p.pages.last(), sum));
        for (int i = 0; i + 1 < pages; ++i)
            QVERIFY(!findText(p.pages.at(i), sum));
        QVERIFY(findText(p.pages.last(), sum)->rect.top() >=
                itemsStartingWith(p.pages.last(), QStringLiteral("#")).last()->rect.bottom() - 0.001);
    }

    // Pages read back from the file keep every property of their items
    // (pictures, barcodes, frames, colours, fonts, values): the page header
    // of the first page, long gone to the file, equals the last page's,
    // which never left memory.
    // Rows and pages kept in a temporary file that is cut short under the
    // program: reading them back is an error, never rows missing from the
    // print or a blank page.
    void spillFileCutShortIsAnError()
    {
        ReportDataset data({QStringLiteral("no"), QStringLiteral("name")}, {});
        // Long rows: a block is larger than what the file reads ahead.
        const QString name = QStringLiteral("商品").repeated(100) + QStringLiteral("%1");
        // Three full blocks, so that two of them are still unread when the file is cut. The check
        // after the loop makes sure that rows really went to a file, without which the rest of
        // this test would prove nothing.
        for (int i = 0; i < 3 * ReportDataset::kBlockRows; ++i)
            data.appendRow({i, name.arg(i)});
        QVERIFY(!data.spillFileName().isEmpty());
        // A first read puts what was written on the disk; then the file is cut.
        QCOMPARE(data.value(0, 1).toString(), name.arg(0));
        QVERIFY(QFile::resize(data.spillFileName(), 10));
        // Row 0 lies in the first block, which has been read already. These two rows open the
        // second and the third block, which have to come from the shortened file. Asking for row 0
        // again could be answered from memory.
        QVERIFY_THROWS_EXCEPTION(jxc::AppError, data.value(ReportDataset::kBlockRows, 1));
        QVERIFY_THROWS_EXCEPTION(jxc::AppError, data.value(2 * ReportDataset::kBlockRows, 1));

        const PreparedReport p = listReport(1500).prepare();
        // More pages must be in the file than the cache can hold; otherwise the reads after the
        // cut might be served from memory and no error would come. Page 0 is read while the file
        // is whole, which shows that reading works before it is emptied.
        QVERIFY(p.pages.spilledCount() > PageList::kCachedPages + 1);
        QVERIFY(!p.pages.at(0).items.isEmpty());
        QVERIFY(QFile::resize(p.pages.spillFileName(), 0));
        // One page from near the start and the last one written to the file are tried, neither of
        // them read before the cut.
        QVERIFY_THROWS_EXCEPTION(jxc::AppError, p.pages.at(1));
        QVERIFY_THROWS_EXCEPTION(jxc::AppError, p.pages.at(p.pages.spilledCount() - 1));
    }

    void spilledPagesKeepEveryItem()
    {
        Report r = listReport(1500);
        // listReport adds the page header first, so index 0 is that band. The reference points
        // into the report's band list, so no band should be added to the report while it is in
        // use.
        ReportBand &header = r.page.bands[0];
        QImage logo(24, 12, QImage::Format_ARGB32);
        logo.fill(QColor(200, 30, 30));
        auto *picture = header.add(std::make_unique<PictureObject>());
        picture->geometry = QRectF(150, 0, 12, 6);
        picture->image = logo;
        auto *code = header.add(std::make_unique<BarcodeObject>());
        code->geometry = QRectF(165, 0, 30, 10);
        code->text = QStringLiteral("JXC-001");
        code->ratio = 2.5;
        auto *line = header.add(std::make_unique<LineObject>());
        // The line lies at 11, inside the header's height of 12, so it ends up above the column
        // header and is caught by headerItems below.
        line->geometry = QRectF(0, 11, 190, 0);
        line->lineWidth = 0.4;
        line->color = QColor(0, 0, 255);
        TextObject *framed = header.addText(QRectF(0, 0, 30, 10), QStringLiteral("[[框]] [Date]"));
        framed->frame.setAll(true);
        framed->frame.width = 0.3;
        framed->frame.color = Qt::darkGreen;
        framed->background = Qt::yellow;
        framed->font.bold = true;
        framed->font.italic = true;
        const PreparedReport p = r.prepare();
        QVERIFY(p.pages.spilledCount() > 0);
        // Both pages are held as copies, so the comparison does not depend on how long the page
        // list keeps a page loaded.
        const PreparedPage first = p.pages.at(0);
        const PreparedPage last = p.pages.last();
        const auto headerItems = [](const PreparedPage &page) {
            QList<PreparedItem> out;
            // Page header items start above 22, the top margin of 10 plus the band's 12. The
            // column header starts exactly there, and the small deduction keeps it out even if its
            // position is rounded slightly down.
            for (const PreparedItem &it : page.items)
                if (it.rect.top() < 10.0 + 12.0 - 0.001)
                    out.append(it);
            return out;
        };
        const QList<PreparedItem> a = headerItems(first), b = headerItems(last);
        // The title from listReport plus the picture, barcode, line and framed text added above.
        // The page header holds no page number, so its items must be equal on the first and the
        // last page, pair by pair in the same order.
        QCOMPARE(a.size(), 5);
        QCOMPARE(a.size(), b.size());
        for (int i = 0; i < a.size(); ++i) {
            const PreparedItem &x = a.at(i), &y = b.at(i);
            QCOMPARE(int(x.kind), int(y.kind));
            QCOMPARE(x.rect, y.rect);
            QCOMPARE(x.text, y.text);
            QCOMPARE(x.value, y.value);
            QVERIFY(x.font == y.font);
            QCOMPARE(x.alignment, y.alignment);
            QVERIFY(x.frame == y.frame);
            QCOMPARE(x.wordWrap, y.wordWrap);
            QCOMPARE(x.background, y.background);
            QCOMPARE(int(x.fit), int(y.fit));
            QCOMPARE(x.lineWidth, y.lineWidth);
            QCOMPARE(x.color, y.color);
            QCOMPARE(x.fill, y.fill);
            QCOMPARE(x.image, y.image);
            QCOMPARE(x.ratio, y.ratio);
            QCOMPARE(x.barcodeOk, y.barcodeOk);
        }
        // Index 1 is the picture. Two empty images would also compare equal, so this makes sure
        // that there was a picture to compare at all.
        QVERIFY(!a.at(1).image.isNull());
        // Pictures of the two pages draw the same (page number aside).
        PreparedReport copy = p;
        // Brings every page of the copy into memory, after which none counts as spilled. The loop
        // then takes every seventh page, which is 0, 7, 14 and so on up to 35 of the 36 pages, as
        // a sample.
        copy.pages.materialize();
        QCOMPARE(copy.pages.spilledCount(), 0);
        QCOMPARE(copy.pageCount(), p.pageCount());
        for (int i = 0; i < p.pageCount(); i += 7)
            QCOMPARE(copy.pageTexts(i), p.pageTexts(i));
        // Compares the drawn pixels, which also covers properties that the texts do not show. A
        // low resolution of 40 is enough for this and keeps the images small.
        QCOMPARE(renderPageImage(copy.pages.at(3), 40), renderPageImage(p.pages.at(3), 40));
    }

    // A long list reports its rows while it is laid out, and a 取消 ends
    // the layout; a short one reports nothing.
    void longLayoutReportsProgressAndCancels()
    {
        // prepare() is not given this object, yet its reports arrive here, so it has to stay in
        // scope for the layouts below.
        jxc::ScriptedProgress progress;
        const Report shortList = listReport(120);
        QVERIFY(shortList.prepare().pageCount() > 0);
        QVERIFY(progress.records().isEmpty());

        const Report longList = listReport(2500);
        // The cancel is tied to the label of the layout and to 700 rows done. The layout must stop
        // right there, which the recorded lastDone of 700 out of 2500 confirms.
        progress.cancelAt(700, kReportLayoutProgressText);
        QVERIFY_THROWS_EXCEPTION(jxc::OperationCancelled, longList.prepare());
        QCOMPARE(progress.records().size(), 1);
        QCOMPARE(progress.records().last().label, kReportLayoutProgressText);
        QCOMPARE(progress.records().last().total, qint64(2500));
        QCOMPARE(progress.records().last().lastDone, qint64(700));
        // The record is closed although the layout ended with an exception. A progress display
        // must not stay open after a cancel.
        QVERIFY(progress.records().last().ended);

        // The same report can be laid out again after a cancel, and the scripted cancel does not
        // strike a second time. This run gets to the last of its 2500 rows.
        const PreparedReport whole = longList.prepare();
        QCOMPARE(progress.records().last().lastDone, qint64(2500));
        QVERIFY(whole.pageCount() > 40);
    }

    // A summary that no longer fits goes to a page of its own, which still
    // gets its page header but no column header.
    void summaryMovesToNextPage()
    {
        // Rows per page: (297 - 20 - 12 - 7 - 6) / 6 = 42.
        Report r = listReport(42);
        // The 42 rows use up the page's 252 mm exactly, so the summary of 8 finds no room and
        // moves on.
        const PreparedReport p = r.prepare();
        QCOMPARE(p.pageCount(), 2);
        QCOMPARE(itemsStartingWith(p.pages.at(0), QStringLiteral("#")).size(), 42);
        QVERIFY(itemsStartingWith(p.pages.at(1), QStringLiteral("#")).isEmpty());
        QVERIFY(!findText(p.pages.at(1), QStringLiteral("序号")));
        QCOMPARE(p.pageTexts(1).value(0), QStringLiteral("进货清单"));
        // The summary comes directly after the title in the page's texts, so nothing was printed
        // between the two.
        QVERIFY(p.pageTexts(1).value(1).startsWith(QStringLiteral("合计：")));
        // The other side of the limit: 40 rows take 240 and the summary 8, together 248 of 252.
        // With 41 rows it would be 254 and a second page.
        QCOMPARE(listReport(40).prepare().pageCount(), 1);
    }

    void emptyDatasetStillShowsColumnHeader()
    {
        // Without rows there is no first row to trigger the column header, and it must appear all
        // the same. The sum of nothing prints as 0, not as an empty text or a warning.
        const PreparedReport p = listReport(0).prepare();
        QCOMPARE(p.pageCount(), 1);
        QVERIFY(findText(p.pages.first(), QStringLiteral("序号")));
        QVERIFY(findText(p.pages.first(), QStringLiteral("合计：0 共0行")));
    }

    void groupsWithSums()
    {
        Report r;
        ReportDataset data({QStringLiteral("cat"), QStringLiteral("name"), QStringLiteral("qty")}, {});
        data.appendRow({QStringLiteral("饮料"), QStringLiteral("可乐"), 2});
        data.appendRow({QStringLiteral("饮料"), QStringLiteral("雪碧"), 3.5});
        data.appendRow({QStringLiteral("零食"), QStringLiteral("薯片"), 1});
        // This category comes back after another one. Groups are runs of neighbouring rows with
        // the same condition, so the data is not sorted or merged: the category gets two groups,
        // with sums of 5.5 and 4.
        data.appendRow({QStringLiteral("饮料"), QStringLiteral("果汁"), 4});
        r.setDataset(QStringLiteral("ds"), data);
        ReportBand &gh = r.page.addBand(BandType::GroupHeader, 6);
        gh.condition = QStringLiteral("[ds.\"cat\"]");
        // The sum stands above the rows it adds up, so the group's total has to be known before
        // its first row is printed: 2 + 3.5 = 5.5 for the first group.
        gh.addText(QRectF(0, 0, 100, 6), QStringLiteral("类别 [ds.\"cat\"] 共[SUM(ds.\"qty\")]"));
        ReportBand &data_ = r.page.addBand(BandType::MasterData, 6);
        data_.dataset = QStringLiteral("ds");
        data_.addText(QRectF(0, 0, 100, 6), QStringLiteral("[Line#]. [ds.\"name\"]"));
        r.page.addBand(BandType::GroupFooter, 6).addText(QRectF(0, 0, 100, 6), QStringLiteral("小计 [SUM(ds.\"qty\")] / [COUNT]"));
        // The same expressions as in the group footer, but in this band they cover the whole
        // dataset: 2 + 3.5 + 1 + 4 = 10.5 over 4 rows. The line number, on the other hand, starts
        // again at 1 in each group.
        r.page.addBand(BandType::ReportSummary, 6).addText(QRectF(0, 0, 100, 6), QStringLiteral("总计 [SUM(ds.\"qty\")] / [COUNT]"));
        const PreparedReport p = r.prepare();
        QCOMPARE(p.pageTexts(0), QStringList({
                                     QStringLiteral("类别 饮料 共5.5"), QStringLiteral("1. 可乐"), QStringLiteral("2. 雪碧"),
                                     QStringLiteral("小计 5.5 / 2"), QStringLiteral("类别 零食 共1"), QStringLiteral("1. 薯片"),
                                     QStringLiteral("小计 1 / 1"), QStringLiteral("类别 饮料 共4"), QStringLiteral("1. 果汁"),
                                     QStringLiteral("小计 4 / 1"), QStringLiteral("总计 10.5 / 4"),
                                 }));
    }

    void wrappedTextGrowsItsBand()
    {
        Report r;
        ReportDataset data({QStringLiteral("name")}, {});
        data.appendRow({QStringLiteral("超长的商品名称，用来检查自动换行以后这一行会不会变高，并且下一行接在它下面")});
        data.appendRow({QStringLiteral("短名")});
        r.setDataset(QStringLiteral("ds"), data);
        ReportBand &band = r.page.addBand(BandType::MasterData, 6);
        band.dataset = QStringLiteral("ds");
        band.canGrow = true;
        TextObject *name = band.addText(QRectF(0, 0, 40, 6), QStringLiteral("[ds.\"name\"]"));
        name->wordWrap = true;
        name->frame.setAll(true);
        // This cell ends at 6, the designed bottom of the band, so it has to stretch with the row
        // to keep the frames of neighbouring cells level. The next text ends at 3 and keeps its
        // height.
        TextObject *cell = band.addText(QRectF(40, 0, 20, 6), QStringLiteral("格"));
        cell->frame.setAll(true);
        TextObject *top = band.addText(QRectF(60, 0, 20, 3), QStringLiteral("上"));
        Q_UNUSED(top);
        const PreparedReport p = r.prepare();
        const PreparedPage &page = p.pages.first();
        const PreparedItem *first = &page.items.at(0);
        // More than twice the designed 6, so the long name took several lines and the band really
        // grew.
        QVERIFY2(first->rect.height() > 12, qPrintable(QString::number(first->rect.height())));
        QCOMPARE(page.items.at(1).rect.height(), first->rect.height());  // a cell reaching the bottom stretches
        QCOMPARE(page.items.at(2).rect.height(), 3.0);                    // one that does not, stays
        const PreparedItem *second = findText(page, QStringLiteral("短名"));
        QCOMPARE(second->rect.top(), first->rect.bottom());
        // Growth belongs to one printed row. The short name starts where the tall row ends and is
        // back at the designed height.
        QCOMPARE(second->rect.height(), 6.0);
    }

    void tableRunsOverPagesWithItsTitleRow()
    {
        Report r;
        r.setDataset(QStringLiteral("goods"), reporttest::numberedLines(90));
        r.page.addBand(BandType::PageHeader, 8).addText(QRectF(0, 0, 190, 8), QStringLiteral("商品信息表"));
        ReportBand &band = r.page.addBand(BandType::ReportTitle, 30);
        band.addText(QRectF(0, 0, 100, 6), QStringLiteral("上方说明"));
        auto table = std::make_unique<TableObject>();
        // The table ends at 8 + 13 = 21 and the text below it is placed at 25. That gap of 4 is
        // what must remain after the table has grown to its 90 rows.
        table->geometry = QRectF(0, 8, 150, 13);
        table->dataset = QStringLiteral("goods");
        TableColumn code;
        code.field = QStringLiteral("code");
        code.title = QStringLiteral("编号");
        code.width = 30;
        // No width is set for this column, so it takes what the other two leave of the table's
        // 150: 150 - 30 - 40 = 80.
        TableColumn name;
        name.field = QStringLiteral("name");
        name.title = QStringLiteral("名称");
        TableColumn amount;
        amount.field = QStringLiteral("amount");
        amount.title = QStringLiteral("金额");
        amount.width = 40;
        amount.alignment = Qt::AlignRight | Qt::AlignVCenter;
        amount.format.kind = DisplayFormat::Kind::Number;
        amount.format.decimals = 2;
        amount.format.thousands = true;
        table->columns = {code, name, amount};
        // The band owns the table from here on and the local pointer is empty, so everything about
        // the table has to be set before this line.
        band.add(std::move(table));
        band.addText(QRectF(0, 25, 100, 5), QStringLiteral("表下说明"));
        const PreparedReport p = r.prepare();
        QVERIFY(p.pageCount() >= 2);
        int next = 1;
        for (int i = 0; i < p.pageCount(); ++i) {
            const PreparedPage &page = p.pages.at(i);
            const PreparedItem *title = findText(page, QStringLiteral("编号"));
            QVERIFY2(title, "title row on every page");
            QCOMPARE(title->rect.width(), 30.0);
            QCOMPARE(findText(page, QStringLiteral("名称"))->rect.width(), 150.0 - 70.0);  // shares what is left
            for (const PreparedItem *it : itemsStartingWith(page, QStringLiteral("G"))) {
                // Row numbers are padded to four digits, from G0001 to G0090. As in the list
                // report, the counter runs on over the pages and must end one past the last row.
                QCOMPARE(it->text, QStringLiteral("G%1").arg(next, 4, 10, QLatin1Char('0')));
                QVERIFY(it->rect.top() >= title->rect.bottom() - 0.001);
                // This report has no page footer, so rows may go down to the bottom margin: 297 -
                // 10 = 287.
                QVERIFY(it->rect.bottom() <= 287.001);
                ++next;
            }
        }
        QCOMPARE(next, 91);
        QVERIFY(findText(p.pages.first(), QStringLiteral("上方说明")));
        QVERIFY(findText(p.pages.first(), QStringLiteral("2,000.00")));  // 40 * 50, formatted
        // The text below the table follows its last row, 4 mm under it as designed.
        const PreparedItem *below = findText(p.pages.last(), QStringLiteral("表下说明"));
        QVERIFY(below);
        const PreparedItem *lastRow = findText(p.pages.last(), QStringLiteral("G0090"));
        QCOMPARE(below->rect.top(), lastRow->rect.bottom() + 4);
    }

    void tableWithoutColumnsShowsEveryField()
    {
        Report r;
        // The second argument names the fields in the order the table is expected to show them.
        // With no columns defined, the field names themselves serve as titles.
        r.setDataset(QStringLiteral("ckxxb"), ReportDataset::fromRows({{{QStringLiteral("ck_sn"), QStringLiteral("100001")},
                                                                         {QStringLiteral("ck_name"), QStringLiteral("总仓")}}},
                                                                       {QStringLiteral("ck_sn"), QStringLiteral("ck_name")}));
        auto table = std::make_unique<TableObject>();
        table->geometry = QRectF(0, 0, 100, 13);
        table->dataset = QStringLiteral("ckxxb");
        r.page.addBand(BandType::ReportTitle, 13).add(std::move(table));
        QCOMPARE(r.prepare().pageTexts(0), QStringList({QStringLiteral("ck_sn"), QStringLiteral("ck_name"),
                                                        QStringLiteral("100001"), QStringLiteral("总仓")}));
    }

    void labelsAcrossThenDown()
    {
        Report r;
        r.setDataset(QStringLiteral("ds"), reporttest::numberedLines(7));
        ReportBand &band = r.page.addBand(BandType::MasterData, 30);
        band.dataset = QStringLiteral("ds");
        // The printable width of 190 is divided into three columns of about 63.33, and the rows
        // fill them from left to right before going down by the band's height of 30.
        band.columns = 3;
        band.addText(QRectF(2, 2, 50, 6), QStringLiteral("[ds.\"code\"]"));
        r.page.addBand(BandType::ReportSummary, 6).addText(QRectF(0, 0, 50, 6), QStringLiteral("END"));
        const PreparedReport p = r.prepare();
        const PreparedPage &page = p.pages.first();
        const double colWidth = 190.0 / 3;
        for (int i = 0; i < 7; ++i) {
            const PreparedItem *it = findText(page, QStringLiteral("G%1").arg(i + 1, 4, 10, QLatin1Char('0')));
            QVERIFY(it);
            QCOMPARE(it->rect.left(), 10 + 2 + (i % 3) * colWidth);
            QCOMPARE(it->rect.top(), 10 + 2 + (i / 3) * 30.0);
        }
        // Seven labels take three lines, the last holding a single one. That line still counts
        // with its full height, so the summary starts at 10 + 90 = 100.
        QCOMPARE(findText(page, QStringLiteral("END"))->rect.top(), 10 + 3 * 30.0);
    }

    // A text that does not fit its box is never cut: it shrinks on one line
    // down to the smallest readable font, then wraps, and when nothing fits
    // it is drawn whole and reported. The drawn page agrees with the layout.
    void textsFitTheirBoxes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QSizeF>("box");
        QTest::addColumn<bool>("wrap");
        QTest::addColumn<bool>("canGrow");
        QTest::addColumn<int>("fit");
        QTest::addColumn<bool>("wrapped");
        QTest::addColumn<double>("height");  // of the box after layout; 0: as designed

        const QString amount = QStringLiteral("12,344,518.94");
        // 33 full-width characters, each about 3.35 mm wide at 9.5 pt, come to some 110 mm on one
        // line. That is far more than the boxes used below offer.
        const QString name = QStringLiteral("山东省济南市槐荫区星光食品饮料进出口贸易集团股份有限公司第一分公司");
        QTest::newRow("fits") << amount << QSizeF(40, 6) << false << false << int(TextFit::AsDesigned) << false << 0.0;
        QTest::newRow("number shrinks on its line") << amount << QSizeF(19, 6) << false << false << int(TextFit::Shrunk) << false << 0.0;
        QTest::newRow("name wraps in a fixed box") << name << QSizeF(68, 6) << false << false << int(TextFit::Wrapped) << true << 0.0;
        // The height of -1 is a marker, not a measure: the box must end up taller than designed,
        // while the exact height depends on the font and is left open.
        QTest::newRow("name wraps and grows its band") << name << QSizeF(40, 6) << false << true << int(TextFit::Wrapped) << true << -1.0;
        // Wrapping is part of this design and the band may grow, so the font needs no change and
        // the result counts as designed even though the box gets taller.
        QTest::newRow("wrapped text grows at its own font") << name << QSizeF(40, 6) << true << true << int(TextFit::AsDesigned) << true << -1.0;
        // A number without spaces offers no place to break between words. It must still be laid
        // out within the box and not be reported as overflowing.
        QTest::newRow("number wider than a wrapped box") << QStringLiteral("1234567890123") << QSizeF(12, 6) << true << false << int(TextFit::Wrapped) << true << 0.0;
        QTest::newRow("nothing fits") << name + name + name << QSizeF(20, 4) << false << false << int(TextFit::Overflow) << true << 0.0;
    }
    void textsFitTheirBoxes()
    {
        QFETCH(QString, text);
        QFETCH(QSizeF, box);
        QFETCH(bool, wrap);
        QFETCH(bool, canGrow);
        QFETCH(int, fit);
        QFETCH(bool, wrapped);
        QFETCH(double, height);

        Report r;
        // The text comes in through a variable, so it passes through the same evaluation as real
        // data. Looking it up whole after the layout also shows that nothing was cut off it.
        r.setVariable(QStringLiteral("v"), text);
        ReportBand &band = r.page.addBand(BandType::ReportTitle, box.height());
        band.canGrow = canGrow;
        TextObject *t = band.addText(QRectF(QPointF(0, 0), box), QStringLiteral("[v]"), Qt::AlignRight | Qt::AlignVCenter);
        t->font.size = 9.5;
        t->wordWrap = wrap;
        const PreparedReport p = r.prepare();
        const PreparedItem *it = findText(p.pages.first(), text);
        QVERIFY(it);
        QCOMPARE(int(it->fit), fit);
        QCOMPARE(it->wordWrap, wrapped);
        QCOMPARE(it->designedFontSize, 9.5);
        // The font may shrink to the smallest allowed size and never grows past the designed one,
        // whose size is kept separately in designedFontSize.
        QVERIFY(it->font.size >= kMinFitFontSize && it->font.size <= 9.5);
        if (fit == int(TextFit::AsDesigned))
            QCOMPARE(it->font.size, 9.5);
        if (height < 0)
            QVERIFY2(it->rect.height() > box.height(), qPrintable(QString::number(it->rect.height())));
        else
            QCOMPARE(it->rect.height(), box.height());
        // With true the report lists just the texts that do not fit at all; without it, also those
        // that were shrunk or wrapped. A text left as designed appears in neither.
        QCOMPARE(p.fitReport(true).size(), fit == int(TextFit::Overflow) ? 1 : 0);
        QCOMPARE(p.fitReport().size(), fit == int(TextFit::AsDesigned) ? 0 : 1);

        // Drawn at the resolutions of paper: only a text that does not fit
        // runs past its box, and it is drawn, not cut. (On a screen, lines
        // rounded to whole pixels may reach a little into the box's padding.)
        for (const double dpi : {300.0, 600.0}) {
            QList<int> overflowing;
            const QImage image = renderPageImage(p.pages.first(), dpi, &overflowing);
            // The drawing finds its overflows itself, so this compares its verdict with the one
            // made during layout. They must agree at both resolutions.
            QCOMPARE(overflowing.isEmpty(), fit != int(TextFit::Overflow));
            if (!overflowing.isEmpty()) {
                // Ink below the box.
                const int below = int((it->rect.bottom() + 1) * dpi / 25.4);
                // The search starts 1 mm under the box, converted at 25.4 mm per inch: for a box
                // ending at 14 mm and 300 dpi, 15 * 300 / 25.4 gives pixel row 177. The page holds
                // no other text, so dark pixels in the next 20 rows can only come from the
                // overflowing one.
                bool ink = false;
                for (int y = below; y < below + 20 && !ink; ++y)
                    for (int x = 0; x < image.width() && !ink; ++x)
                        ink = qGray(image.pixel(x, y)) < 160;
                QVERIFY(ink);
            }
        }
    }

    // Table cells follow the same rule: a nine-digit amount in a narrow
    // column shrinks and stays whole.
    void tableCellsFit()
    {
        Report r;
        // A single row with a single field. With the thousands separators the amount becomes 14
        // characters, too wide for a column of 18 at the designed font size.
        r.setDataset(QStringLiteral("ds"), ReportDataset({QStringLiteral("je")}, {{123456789.94}}));
        auto table = std::make_unique<TableObject>();
        table->geometry = QRectF(0, 0, 18, 13);
        table->dataset = QStringLiteral("ds");
        TableColumn c;
        c.field = QStringLiteral("je");
        c.title = QStringLiteral("应付金额合计");
        c.width = 18;
        c.format.kind = DisplayFormat::Kind::Number;
        c.format.thousands = true;
        table->columns = {c};
        r.page.addBand(BandType::ReportTitle, 13).add(std::move(table));
        const PreparedReport p = r.prepare();
        const PreparedItem *cell = findText(p.pages.first(), QStringLiteral("123,456,789.94"));
        QVERIFY(cell);
        QCOMPARE(cell->fit, TextFit::Shrunk);
        // Covers the title cell as well as the amount: neither may overflow in the narrow column.
        QVERIFY(p.fitReport(true).isEmpty());
        QList<int> overflowing;
        // The image itself is not needed; the page is drawn for the list of overflowing items it
        // fills.
        renderPageImage(p.pages.first(), 300, &overflowing);
        QVERIFY(overflowing.isEmpty());
    }

    void landscapePage()
    {
        Report r;
        r.page.orientation = Orientation::Landscape;
        r.page.marginLeft = 15;
        r.page.addBand(BandType::PageFooter, 5).addText(QRectF(0, 0, 10, 5), QStringLiteral("x"));
        const PreparedReport p = r.prepare();
        QCOMPARE(p.pages.first().size, QSizeF(297, 210));
        // The left edge follows the margin set above, and the footer sits on the bottom margin of
        // the turned page: 210 - 10 - 5 = 195.
        QCOMPARE(p.pages.first().items.first().rect, QRectF(15, 210 - 10 - 5, 10, 5));
    }
};

// The class with Q_OBJECT is defined in a source file and not in a header, which is why the
// generated moc file has to be included after it.
JXC_TEST_CLASS(TestReportLayout)
#include "tst_reportlayout.moc"
