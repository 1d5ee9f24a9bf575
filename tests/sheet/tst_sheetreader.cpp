// Reading the first sheet of.xls and.xlsx workbooks: texts at their column
// positions, numbers as number text (long codes intact), dates, the first
// sheet only, and damaged or foreign files refused with a message.
#include "testregistry.h"
#include "xlsxparts.h"

#include "sheet/sheetreader.h"
#include "sheet/sheetwriter.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace jxc::sheet;
using sheettest::Parts;

namespace {
// Builds small workbooks as raw bytes or XML parts, writes them to a temporary folder, reads them
// with readFirstSheet() and compares the SheetTable or the SheetError that comes back. Sound input
// is checked cell by cell, including the padding and trimming the reader applies. Bad input is
// driven by a table in which each row names a kind of damage and a piece of the expected message,
// and badFilesRejected() turns that name into a file. The Excel-style reference parsers are also
// tested directly, without a workbook.
const QString kFixtures = QStringLiteral(JXC_SOURCE_DIR "/tests/fixtures/sheet");

// Makes an expected row from UTF-8 literals. Qt treats null and empty strings as equal, so "" here
// also matches a cell the reader left as a null QString.
QStringList row(std::initializer_list<const char *> texts)
{
    QStringList r;
    for (const char *t : texts)
        r << QString::fromUtf8(t);
    return r;
}
} // namespace

class TestSheetReader : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    QString path(const QString &name) const { return m_dir.filePath(name); }

    // Returns the full path. The QFile is destroyed on return, which flushes and closes it before
    // the caller passes the path to the reader.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        QFile f(path(name));
        f.open(QIODevice::WriteOnly);
        f.write(bytes);
        return f.fileName();
    }

    // Stops the whole run with qFatal() if the archive cannot be written. QVERIFY would not
    // compile here, because it expands to a plain return and this method returns a string.
    QString writePackage(const QString &name, const Parts &parts)
    {
        const QString p = path(name);
        if (!sheettest::writeZip(p, parts))
            qFatal("cannot write %s", qPrintable(p));
        return p;
    }

private Q_SLOTS:
    // The fixture made by make_xls_fixtures.py (python3-xlwt).
    void xlsFirstSheet()
    {
        const SheetTable t = readFirstSheet(kFixtures + QStringLiteral("/goods.xls"));
        // Row 1 of the sheet is empty: the header is the first row with text.
        QCOMPARE(t.header, row({"商品编号", "商品名称", "商品条码", "预设进价", "当前库存", "备注", "建档日期"}));
        QCOMPARE(t.columnCount, 7);
        QCOMPARE(t.rows.size(), 4);
        // Codes and barcodes typed as numbers keep every digit, no ".0".
        QCOMPARE(t.rows.at(0), row({"10010001", "五香瓜子", "6901234567892", "12.5", "100", "两头有空格", "2024-02-29"}));
        // A missing cell is an empty text at its own position.
        QCOMPARE(t.rows.at(1), row({"00012", "Cola 可乐", "6923450657713", "3", "-2.25", "", "2023-12-31"}));
        // A blank row between rows with data is kept and filled to the full width of seven, so the
        // rows after it keep their place.
        QCOMPARE(t.rows.at(2), QStringList(7, QString()));
        QCOMPARE(t.rows.at(3), row({"", "", "", "", "", "", "2000-01-01"}));
        QCOMPARE(t.columnOf(QStringLiteral("备注")), 5);
        QCOMPARE(t.cell(0, 1), QStringLiteral("五香瓜子"));
        // Row 9 lies past the four rows read; asking for it gives an empty text instead of
        // failing.
        QCOMPARE(t.cell(9, 1), QString());
    }

    void xlsxCellsByReference()
    {
        // Cells refer to these entries by position, counting from 0. Entry 1 has spaces around it,
        // which the reader trims in spite of xml:space. Entry 2 is split into two formatted runs
        // that must be joined to 可乐, while its phonetic text "ke" must be left out.
        const QByteArray strings = sheettest::sharedStrings(
            "<si><t>编号</t></si>"
            "<si><t xml:space=\"preserve\"> 名称 </t></si>"
            "<si><r><t>可</t></r><r><rPr><b/></rPr><t>乐</t></r><rPh sb=\"0\" eb=\"1\"><t>ke</t></rPh></si>"
            "<si><t>第一张</t></si>");
        // Row 1 is missing from the XML; row 2 is the header; B3 is absent;
        // cells of row 4 carry no reference and count on from the left.
        const QByteArray sheet = sheettest::worksheet(
            "<row r=\"2\"><c r=\"A2\" t=\"s\"><v>0</v></c><c r=\"B2\" t=\"s\"><v>1</v></c>"
            "<c r=\"C2\" t=\"inlineStr\"><is><t>条码</t></is></c><c r=\"D2\" t=\"s\"><v>3</v></c></row>"
            "<row r=\"3\"><c r=\"A3\"><v>10010001</v></c><c r=\"C3\"><v>6901234567892</v></c>"
            "<c r=\"D3\" t=\"b\"><v>1</v></c><c r=\"E3\" t=\"s\"><v>2</v></c></row>"
            "<row r=\"4\"><c><v>1E+15</v></c><c><v>0.30000000000000004</v></c><c t=\"str\"><f>A4</f><v>x </v></c>"
            "<c t=\"b\"><v>0</v></c><c t=\"e\"><v>#N/A</v></c></row>"
            "<row r=\"5\"><c r=\"A5\" s=\"1\"><v>45351</v></c><c r=\"B5\" s=\"2\"><v>36526.5</v></c>"
            "<c r=\"C5\" s=\"3\"><v>7</v></c><c r=\"D5\" t=\"d\"><v>2024-03-01T00:00:00</v></c></row>"
            "<row r=\"6\"><c r=\"A6\" s=\"1\"/></row>");
        // The workbook's first tab is sheet2.xml; sheet1.xml comes second.
        const Parts parts = sheettest::package(
            {QStringLiteral("sheet2.xml"), QStringLiteral("sheet1.xml")},
            {{QStringLiteral("xl/sharedStrings.xml"), strings},
             {QStringLiteral("xl/worksheets/sheet2.xml"), sheet},
             {QStringLiteral("xl/worksheets/sheet1.xml"),
              sheettest::worksheet("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>第二张</t></is></c></row>")}});
        const SheetTable t = readFirstSheet(writePackage(QStringLiteral("cells.xlsx"), parts));

        // Row 2 has four cells, but E3 makes the table five wide, so the header is padded with an
        // empty text. D2 holds the number 3 as a shared string index, which gives 第一张.
        QCOMPARE(t.header, row({"编号", "名称", "条码", "第一张", ""}));
        QCOMPARE(t.columnCount, 5);
        QCOMPARE(t.rows.size(), 3);  // the trailing row with an empty cell is dropped
        // B3 is absent and leaves a gap rather than pulling C3 to the left. The same stored value
        // 1 would be a number elsewhere, but t="b" makes D3 "True".
        QCOMPARE(t.rows.at(0), row({"10010001", "", "6901234567892", "True", "可乐"}));
        // None of these five cells names its column, so their order alone places them. 1E+15 is
        // written out in full, the rounding tail of 0.30000000000000004 disappears, the formula
        // cell gives its cached value "x " trimmed to "x", and an error cell gives its error text.
        QCOMPARE(t.rows.at(1), row({"1000000000000000", "0.3", "x", "False", "#N/A"}));
        // The style decides whether a number is a date: 45351 with style 1 is a day, 36526.5 with
        // style 2 is a day plus half of 24 hours, and 7 with style 3 stays a number. The ISO date
        // in D5 loses its midnight time. E5 does not exist and is padded.
        QCOMPARE(t.rows.at(2), row({"2024-02-29", "2000-01-01 12:00:00", "7", "2024-03-01", ""}));
    }

    // Serial numbers count days, but from a different start in each of the two date systems, so
    // each row gives the system, the serial and the expected text.
    void xlsxDateSystems_data()
    {
        QTest::addColumn<bool>("base1904");
        QTest::addColumn<QString>("serial");
        QTest::addColumn<QString>("text");
        QTest::newRow("1900: first day") << false << "1" << "1900-01-01";
        // The 1900 system counts a 29 February 1900 that never existed as serial 60. 1 March is
        // really the 60th day of that year but has serial 61, so serials from 61 on need a start
        // one day earlier than those below 60.
        QTest::newRow("1900: day after the phantom 29 Feb") << false << "61" << "1900-03-01";
        QTest::newRow("1900: leap day 2024") << false << "45351" << "2024-02-29";
        QTest::newRow("1904: day 0") << true << "0" << "1904-01-01";
        // The two systems differ by 1462 days: 45351 - 1462 = 43889, so this is the same day as
        // the 1900 row for 2024.
        QTest::newRow("1904: leap day 2024") << true << "43889" << "2024-02-29";
    }
    void xlsxDateSystems()
    {
        QFETCH(bool, base1904);
        QFETCH(QString, serial);
        QFETCH(QString, text);
        const Parts parts = sheettest::package(
            {QStringLiteral("sheet1.xml")},
            {{QStringLiteral("xl/worksheets/sheet1.xml"),
              sheettest::worksheet("<row r=\"1\"><c r=\"B1\" s=\"1\"><v>" + serial.toUtf8() + "</v></c></row>")}},
            base1904);
        const SheetTable t = readFirstSheet(writePackage(QStringLiteral("dates.xlsx"), parts));
        // The date stands in B1 of the sheet's single row, so it comes back as part of the header,
        // after an empty text for the missing A1.
        QCOMPARE(t.header, QStringList({QString(), text}));
    }

    // A sheet that is valid but has no cells is not an error: it gives an empty table of width 0.
    void emptySheetGivesNoRows()
    {
        const Parts parts = sheettest::package(
            {QStringLiteral("sheet1.xml")}, {{QStringLiteral("xl/worksheets/sheet1.xml"), sheettest::worksheet("")}});
        const SheetTable t = readFirstSheet(writePackage(QStringLiteral("empty.xlsx"), parts));
        QVERIFY(t.header.isEmpty());
        QVERIFY(t.rows.isEmpty());
        QCOMPARE(t.columnCount, 0);
    }

    // Every damaged or foreign file gives a SheetError with a message; none crashes.
    void badFilesRejected_data()
    {
        // The kind must match a branch of badFilesRejected(), so a new row here needs a new branch
        // there. The message part is searched for inside the error text and need not be all of it.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("messagePart");
        QTest::newRow("missing file") << "missing" << "文件不存在";
        QTest::newRow("empty file") << "empty" << "不是Excel工作簿";
        QTest::newRow("text named .xlsx") << "text" << "不是Excel工作簿";
        QTest::newRow("xls cut short") << "xlsTruncated" << "已损坏";
        QTest::newRow("compound-file header over noise") << "xlsNoise" << "已损坏";
        QTest::newRow("xlsx cut short") << "xlsxTruncated" << "已损坏";
        QTest::newRow("xlsx with a byte changed") << "xlsxFlipped" << "已损坏";
        // This archive is intact, so the message must say that it is not a workbook (不是Excel工作簿),
        // not that it is damaged (已损坏).
        QTest::newRow("zip without a workbook") << "zipOther" << "不是Excel工作簿";
        QTest::newRow("shared string index out of range") << "badIndex" << "已损坏";
        QTest::newRow("sheet XML not well formed") << "badXml" << "已损坏";
        QTest::newRow("cell reference out of range") << "badRef" << "已损坏";
        QTest::newRow("workbook without sheets") << "noSheets" << "没有工作表";
        // Hostile workbooks: none may take the program down or its memory.
        QTest::newRow("xls with a byte that crashes the xls library") << "xlsRotten" << "已损坏";
        QTest::newRow("cell value nested 200000 deep") << "nestedValue" << "已损坏";
        QTest::newRow("shared string nested 200000 deep") << "nestedString" << "已损坏";
        // The two rows expecting 数据过大 hold well-formed XML that is refused for its amount, unlike
        // the damaged ones.
        QTest::newRow("sheet part inflating past its limit") << "hugePart" << "数据过大";
        QTest::newRow("more shared strings than any workbook") << "manyStrings" << "数据过大";
        QTest::newRow("stored part with a byte changed") << "storedFlipped" << "已损坏";
        QTest::newRow("date cell holding NaN") << "nanDate" << "不是有效的日期";
        QTest::newRow("date cell holding an infinite serial") << "infDate" << "不是有效的日期";
    }
    // Reads the .xls fixture and writes a fresh .xlsx for every row, whichever kind is asked for.
    // It then makes one bad file from them or from hand-written parts, and expects
    // readFirstSheet() to throw.
    void badFilesRejected()
    {
        QFETCH(QString, kind);
        QFETCH(QString, messagePart);

        QFile xls(kFixtures + QStringLiteral("/goods.xls"));
        QVERIFY(xls.open(QIODevice::ReadOnly));
        const QByteArray xlsBytes = xls.readAll();

        // A sound workbook from the writer, to damage.
        const QString sound = path(QStringLiteral("sound.xlsx"));
        {
            SheetWriter w(sound);
            for (int r = 0; r < 50; ++r)
                w.writeText(r, 0, QStringLiteral("文字%1").arg(r));
            // The workbook reaches the disk through close(); a writer that is destroyed without it
            // leaves no file, and the open below would then fail.
            w.close();
        }
        QFile soundFile(sound);
        QVERIFY(soundFile.open(QIODevice::ReadOnly));
        const QByteArray xlsxBytes = soundFile.readAll();

        QString file;
        if (kind == QLatin1String("missing")) {
            file = path(QStringLiteral("nothing.xls"));
        } else if (kind == QLatin1String("empty")) {
            file = writeFile(QStringLiteral("empty.xls"), QByteArray());
        } else if (kind == QLatin1String("text")) {
            file = writeFile(QStringLiteral("text.xlsx"), "商品编号,商品名称\n1,瓜子\n");
        } else if (kind == QLatin1String("xlsTruncated")) {
            // Keeps the first 1024 bytes, so the start of the file is genuine and the rest of what
            // it refers to is missing.
            file = writeFile(QStringLiteral("cut.xls"), xlsBytes.left(1024));
        } else if (kind == QLatin1String("xlsNoise")) {
            // The first eight bytes of the real fixture are the compound-file signature, so the
            // file is recognised as an .xls before the noise begins.
            QByteArray noise = xlsBytes.left(8);
            // The noise comes from a formula, so it is the same on every run: 13, 252, 235 and so
            // on. The multiplier is odd, so all 256 byte values occur before the sequence repeats.
            for (int i = 0; i < 4096; ++i)
                noise += char((i * 7919 + 13) & 0xFF);
            file = writeFile(QStringLiteral("noise.xls"), noise);
        } else if (kind == QLatin1String("xlsxTruncated")) {
            file = writeFile(QStringLiteral("cut.xlsx"), xlsxBytes.left(xlsxBytes.size() / 2));
        } else if (kind == QLatin1String("xlsxFlipped")) {
            QByteArray bytes = xlsxBytes;
            // Inside the compressed data of the sheet part, after its local header.
            const qsizetype at = bytes.indexOf("xl/worksheets/sheet1.xml");
            QVERIFY(at > 0);
            // The part name is 24 bytes long, so starting at 40 leaves 16 bytes for an extra field
            // after it. XOR with a value other than zero changes each of the 30 bytes.
            for (qsizetype i = at + 40; i < at + 70; ++i)
                bytes[i] = char(bytes.at(i) ^ 0x5A);
            file = writeFile(QStringLiteral("flipped.xlsx"), bytes);
        } else if (kind == QLatin1String("zipOther")) {
            file = writePackage(QStringLiteral("other.xlsx"), {{QStringLiteral("word/document.xml"), "<w/>"}});
        } else if (kind == QLatin1String("badIndex")) {
            // The string table has one entry, so index 0 is valid and the cell's index 5 points
            // past the end.
            file = writePackage(QStringLiteral("index.xlsx"),
                                sheettest::package({QStringLiteral("sheet1.xml")},
                                                   {{QStringLiteral("xl/sharedStrings.xml"),
                                                     sheettest::sharedStrings("<si><t>a</t></si>")},
                                                    {QStringLiteral("xl/worksheets/sheet1.xml"),
                                                     sheettest::worksheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>5</v></c></row>")}}));
        } else if (kind == QLatin1String("badXml")) {
            // The row is closed, but sheetData and worksheet are not, so the XML ends in the
            // middle after a cell that is complete in itself.
            file = writePackage(QStringLiteral("xml.xlsx"),
                                sheettest::package({QStringLiteral("sheet1.xml")},
                                                   {{QStringLiteral("xl/worksheets/sheet1.xml"),
                                                     "<worksheet><sheetData><row r=\"1\"><c r=\"A1\"><v>1</v></row>"}}));
        } else if (kind == QLatin1String("badRef")) {
            // ZZZZ would be column index 475253, far past 16383, the last column a sheet can have.
            file = writePackage(QStringLiteral("ref.xlsx"),
                                sheettest::package({QStringLiteral("sheet1.xml")},
                                                   {{QStringLiteral("xl/worksheets/sheet1.xml"),
                                                     sheettest::worksheet("<row r=\"1\"><c r=\"ZZZZ1\"><v>1</v></c></row>")}}));
        } else if (kind == QLatin1String("xlsRotten")) {
            // goods.xls with one byte of a record changed (offset 1866, 0x08 to
            // 0x59): the xls library reads out of bounds on it.
            file = kFixtures + QStringLiteral("/rotten.xls");
        } else if (kind == QLatin1String("nestedValue") || kind == QLatin1String("nestedString")) {
            // This is 1.4 MB of properly balanced XML, so depth is its one oddity. Code that
            // called itself once per level could run out of stack here.
            const QByteArray deep = QByteArray("<x>").repeated(200000) + QByteArray("</x>").repeated(200000);
            // For nestedValue the depth sits in the cell's own value. For nestedString the cell is
            // plain and points to shared string 0, which holds the nested elements.
            const QByteArray cell = kind == QLatin1String("nestedValue") ? "<c r=\"A1\"><v>" + deep + "</v></c>"
                                                                         : QByteArray("<c r=\"A1\" t=\"s\"><v>0</v></c>");
            file = writePackage(QStringLiteral("nested.xlsx"),
                                sheettest::package({QStringLiteral("sheet1.xml")},
                                                   {{QStringLiteral("xl/sharedStrings.xml"),
                                                     sheettest::sharedStrings("<si><t>" + deep + "</t></si>")},
                                                    {QStringLiteral("xl/worksheets/sheet1.xml"),
                                                     sheettest::worksheet("<row r=\"1\">" + cell + "</row>")}}));
        } else if (kind == QLatin1String("hugePart")) {
            // A few hundred KB on disk, far more than a sheet of 10^6 cells once inflated.
            const QByteArray blank(130 * 1024 * 1024, ' ');
            // The spaces follow the row as ordinary white space, so the XML remains well formed
            // and its size is the one reason to refuse it.
            file = writePackage(QStringLiteral("huge.xlsx"),
                                sheettest::package({QStringLiteral("sheet1.xml")},
                                                   {{QStringLiteral("xl/worksheets/sheet1.xml"),
                                                     sheettest::worksheet("<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>" + blank)}}));
            // Shows that the file itself is small, so a check of the size on disk would not catch
            // it; what matters is the inflated size.
            QVERIFY(QFileInfo(file).size() < 1024 * 1024);
        } else if (kind == QLatin1String("manyStrings")) {
            // Each entry takes five bytes, so the part is about 10 MB, far below the 130 MB of
            // hugePart. This case is about the number of entries, not the size of the part.
            file = writePackage(QStringLiteral("strings.xlsx"),
                                sheettest::package({QStringLiteral("sheet1.xml")},
                                                   {{QStringLiteral("xl/sharedStrings.xml"),
                                                     sheettest::sharedStrings(QByteArray("<si/>").repeated(2000001))},
                                                    {QStringLiteral("xl/worksheets/sheet1.xml"),
                                                     sheettest::worksheet("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>")}}));
        } else if (kind == QLatin1String("storedFlipped")) {
            const QString sound = path(QStringLiteral("stored.xlsx"));
            // The last argument stores the parts uncompressed, so the cell text can be found and
            // changed directly in the bytes of the archive.
            QVERIFY(sheettest::writeZip(sound,
                                        sheettest::package({QStringLiteral("sheet1.xml")},
                                                           {{QStringLiteral("xl/worksheets/sheet1.xml"),
                                                             sheettest::worksheet("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\">"
                                                                                  "<is><t>PRICE-1234</t></is></c></row>")}}),
                                        true));
            // Reads the file before it is damaged, so that the later error can be put down to the
            // changed bit and not to how the package was built.
            QCOMPARE(readFirstSheet(sound).header, QStringList{QStringLiteral("PRICE-1234")});
            QFile f(sound);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QByteArray bytes = f.readAll();
            // One bit of the stored cell text rots: "1234" becomes "1235".
            const qsizetype at = bytes.indexOf("PRICE-1234");
            QVERIFY(at > 0);
            // Offset 9 is the last character: '4' is 0x34, and flipping the lowest bit gives 0x35,
            // '5'. The XML is still valid and nothing needs inflating, so the archive's checksum
            // is what gives the change away.
            bytes[at + 9] = char(bytes.at(at + 9) ^ 0x01);
            file = writeFile(QStringLiteral("rotten.xlsx"), bytes);
        } else if (kind == QLatin1String("nanDate") || kind == QLatin1String("infDate")) {
            const QByteArray value = kind == QLatin1String("nanDate") ? "NaN" : "INF";
            // A sound header comes first, so the bad value is met in a data row. Style 1 marks A2
            // as a date, which sends the value through the date conversion.
            file = writePackage(QStringLiteral("date.xlsx"),
                                sheettest::package({QStringLiteral("sheet1.xml")},
                                                   {{QStringLiteral("xl/worksheets/sheet1.xml"),
                                                     sheettest::worksheet("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>日期</t></is></c></row>"
                                                                          "<row r=\"2\"><c r=\"A2\" s=\"1\"><v>" + value + "</v></c></row>")}}));
        } else if (kind == QLatin1String("noSheets")) {
            // The package is built with an empty list of sheets, so the workbook is there but has
            // no first sheet to read.
            file = writePackage(QStringLiteral("nosheets.xlsx"), sheettest::package({}, {}));
        }

        try {
            readFirstSheet(file);
            // Reached when the reader accepts the file. QFAIL records the failure and returns, so
            // the handler below does not run.
            QFAIL("no error");
        } catch (const SheetError &e) {
            // Prints the whole message on a mismatch, to show which other error was reported.
            QVERIFY2(e.text().contains(messagePart), qPrintable(e.text()));
        }
    }

    // Columns count from 0 and rows from 1, as the A1 row shows. -1 stands for a half of the
    // reference that is missing or out of range.
    void cellReferences_data()
    {
        QTest::addColumn<QString>("reference");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("row");
        QTest::newRow("A1") << "A1" << 0 << 1;
        QTest::newRow("C7") << "C7" << 2 << 7;
        QTest::newRow("Z10") << "Z10" << 25 << 10;
        // Letters work as base 26 without a zero: AA is 1 * 26 + 1 = 27, which is index 26,
        // directly after Z at 25.
        QTest::newRow("AA3") << "AA3" << 26 << 3;
        // X, F and D are 24, 6 and 4: 24 * 676 + 6 * 26 + 4 = 16384, so the index is 16383.
        QTest::newRow("last column") << "XFD1048576" << 16383 << 1048576;
        // One column too far gives -1 for the column, while the row is still read as 1. A caller
        // has to check both results.
        QTest::newRow("beyond the last column") << "XFE1" << -1 << 1;
        // Without letters the row is refused too, although digits are there; in the next case the
        // column B stands although the row is missing.
        QTest::newRow("no letters") << "17" << -1 << -1;
        QTest::newRow("no row") << "B" << 1 << -1;
    }
    void cellReferences()
    {
        QFETCH(QString, reference);
        QFETCH(int, column);
        QFETCH(int, row);
        QCOMPARE(detail::columnOfReference(reference), column);
        QCOMPARE(detail::rowOfReference(reference), row);
    }
};

JXC_TEST_CLASS(TestSheetReader)
#include "tst_sheetreader.moc"
