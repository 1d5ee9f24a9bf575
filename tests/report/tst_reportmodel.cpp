// The template model: loading a missing or damaged file, the XML round trip
// of every object kind, variables as plain text, display formats.
#include "testregistry.h"

#include "report/reportengine.h"
#include "report/reportexport.h"
#include "report/reportmodel.h"

#include "core/base/context.h"
#include "core/db/db.h"

#include <QDate>
#include <QFile>
#include <QSqlQuery>
#include <QSqlQueryModel>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

using namespace jxc::report;

// Checks the report model through its public calls: a report is filled in memory or read from XML,
// then its fields are compared or it is run through prepare() and the resulting page items are
// read back. fullReport() supplies one richly filled report to the round trip and copy tests,
// which find its bands and objects by position. The other slots build what they need themselves,
// some driven row by row from a matching _data slot. Files and the test database go into one
// temporary directory that the slots share, so each uses its own file name. The decimals test also
// changes the shared login context and puts it back.
class TestReportModel : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // Builds six bands in a fixed order, and the title band holds text, line, rectangle, picture
    // and barcode at positions 0 to 4. xmlRoundTripKeepsEveryProperty() and copiesAreDeep() index
    // by those positions and cast without checking the type, so append new bands and objects at
    // the end or adjust the indexes there. Values are mostly chosen away from the defaults,
    // because a property that equals its default would survive even if it were never saved.
    static Report fullReport()
    {
        Report r;
        r.name = QStringLiteral("demo");
        r.description = QStringLiteral("演示报表");
        r.page.setPaper(QStringLiteral("A5"));
        r.page.orientation = Orientation::Landscape;
        r.page.marginLeft = 12.5;
        r.page.marginBottom = 8;
        r.setVariable(QStringLiteral("comName"), QStringLiteral("默认公司"));
        // An empty variable must still be saved by name; the round trip expects it in
        // variableNames() next to comName.
        r.setVariable(QStringLiteral("Note"), QString());

        // Each band reference is finished with before the next addBand() call. Keep it that way,
        // since adding to the band list may move the bands already in it.
        ReportBand &title = r.page.addBand(BandType::ReportTitle, 30);
        title.name = QStringLiteral("Title");
        TextObject *t = title.addText(QRectF(0, 0, 100, 8), QStringLiteral("[comName] 采购单"), Qt::AlignHCenter | Qt::AlignTop);
        t->name = QStringLiteral("txtTitle");
        t->font.size = 16;
        t->font.bold = true;
        t->font.color = QColor(0x11, 0x22, 0x33);
        t->frame.bottom = true;
        t->frame.width = 0.5;
        t->wordWrap = true;
        t->background = QColor(Qt::yellow);
        // Ownership passes to the band in add(), which leaves the local pointer null, so all
        // properties are set first. The same holds for the objects below that are built this way.
        auto line = std::make_unique<LineObject>();
        line->geometry = QRectF(0, 10, 190, 0);
        line->lineWidth = 0.4;
        title.add(std::move(line));
        auto rect = std::make_unique<RectObject>();
        rect->geometry = QRectF(1, 12, 20, 10);
        rect->fill = QColor(Qt::lightGray);
        title.add(std::move(rect));
        auto pic = std::make_unique<PictureObject>();
        pic->geometry = QRectF(30, 12, 10, 10);
        pic->image = QImage(4, 4, QImage::Format_RGB32);
        // A QImage made from a size and a format has undefined pixels. Without the fill, the red
        // pixel checked after loading would be left to chance.
        pic->image.fill(Qt::red);
        pic->keepAspect = false;
        title.add(std::move(pic));
        auto bar = std::make_unique<BarcodeObject>();
        bar->geometry = QRectF(50, 12, 40, 12);
        bar->text = QStringLiteral("[ds.\"code\"]");
        bar->showText = false;
        bar->ratio = 2.5;
        title.add(std::move(bar));

        ReportBand &data = r.page.addBand(BandType::MasterData, 6);
        data.dataset = QStringLiteral("ds");
        data.canGrow = true;
        data.columns = 3;
        data.columnWidth = 60;
        TextObject *amount = data.addText(QRectF(100, 0, 30, 6), QStringLiteral("[ds.\"amount\"]"), Qt::AlignRight | Qt::AlignVCenter);
        amount->format.kind = DisplayFormat::Kind::Currency;
        // Three decimals, because a currency format that states none loads with two, as
        // defaultsOfAMinimalTemplate() shows.
        amount->format.decimals = 3;
        amount->frame.setAll(true);

        ReportBand &group = r.page.addBand(BandType::GroupHeader, 7);
        group.name = QStringLiteral("g1");
        group.condition = QStringLiteral("[ds.\"code\"]");
        ReportBand &footer = r.page.addBand(BandType::GroupFooter, 7);
        // The footer is tied to its header by the header's name, not by its place in the list, so
        // this text must equal group.name above.
        footer.group = QStringLiteral("g1");

        ReportBand &summary = r.page.addBand(BandType::ReportSummary, 20);
        auto table = std::make_unique<TableObject>();
        table->geometry = QRectF(0, 0, 190, 13);
        table->dataset = QStringLiteral("other");
        table->wordWrap = true;
        table->headerFont.bold = false;
        table->headerFont.size = 9;
        // An invalid colour stands for no background at all. It has to come back invalid, not as
        // black or as some default colour.
        table->headerBackground = QColor();
        TableColumn c1;
        c1.field = QStringLiteral("name");
        c1.title = QStringLiteral("名称");
        c1.width = 40;
        TableColumn c2;
        c2.field = QStringLiteral("qty");
        c2.title = QStringLiteral("数量");
        c2.alignment = Qt::AlignRight | Qt::AlignVCenter;
        c2.format.kind = DisplayFormat::Kind::Number;
        c2.format.decimals = 1;
        c2.format.thousands = true;
        table->columns = {c1, c2};
        summary.add(std::move(table));
        r.page.addBand(BandType::PageFooter, 6).addText(QRectF(0, 0, 190, 6), QStringLiteral("第[Page#]页"));
        return r;
    }

private Q_SLOTS:
    // The report is given a band, a variable and a dataset before the failing load, to show that
    // load() clears the template part even when there is nothing to read. Only the dataset
    // survives, since it is bound by the program and does not come from the template.
    void missingTemplateGivesEmptyReport()
    {
        Report r;
        r.setDataset(QStringLiteral("frxDBDataset1"), ReportDataset({QStringLiteral("a")}, {{1}}));
        r.page.addBand(BandType::ReportTitle, 10).addText(QRectF(0, 0, 50, 10), QStringLiteral("旧的内容"));
        r.setVariable(QStringLiteral("old"), QStringLiteral("x"));

        const QString path = m_dir.filePath(QStringLiteral("nothere.fr3"));
        QVERIFY(!r.load(path));
        QVERIFY(!r.errorString().isEmpty());
        QVERIFY(r.page.bands.isEmpty());
        QVERIFY(r.variableNames().isEmpty());
        // With the old content gone the page falls back to A4 upright, 210 by 297 mm.
        QCOMPARE(r.page.pageSize(), QSizeF(210, 297));
        QVERIFY2(r.dataset(QStringLiteral("frxDBDataset1")), "bound datasets stay bound");

        // A report without bands still gives one blank page, not zero pages, so preview and export
        // have something to work on.
        const PreparedReport prepared = r.prepare();
        QCOMPARE(prepared.pageCount(), 1);
        QVERIFY(prepared.pages.first().items.isEmpty());
        QString error;
        QVERIFY2(exportPdf(prepared, m_dir.filePath(QStringLiteral("empty.pdf")), &error), qPrintable(error));
    }

    // Three ways to fail: text that is not XML, well-formed XML with the wrong root element, and a
    // template that breaks off inside a tag. In the last one a page and a band have already been
    // opened when the error comes, so a half-read band must be dropped as well.
    void damagedTemplate_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::newRow("not xml") << QByteArray("this is no template");
        QTest::newRow("other root") << QByteArray("<?xml version=\"1.0\"?><html/>");
        QTest::newRow("cut off") << QByteArray("<report><page><band type=\"ReportTitle\" height=\"10\"><text x=\"0\"");
    }
    void damagedTemplate()
    {
        QFETCH(QByteArray, xml);
        const QString path = m_dir.filePath(QStringLiteral("bad.fr3"));
        QFile f(path);
        // All data rows reuse one path. WriteOnly truncates the file, so nothing of a longer
        // earlier row is left behind a shorter one.
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(xml);
        // Closing flushes the buffered bytes. load() opens the file by its path and could
        // otherwise find it empty.
        f.close();
        Report r;
        // This band must be gone after the load, which tells a cleared report from one that was
        // merely left alone.
        r.page.addBand(BandType::ReportTitle, 10);
        QVERIFY(!r.load(path));
        QVERIFY(!r.errorString().isEmpty());
        QVERIFY(r.page.bands.isEmpty());
        QCOMPARE(r.prepare().pageCount(), 1);
    }

    void xmlRoundTripKeepsEveryProperty()
    {
        Report r = fullReport();
        const QString path = m_dir.filePath(QStringLiteral("demo.fr3"));
        QVERIFY2(r.save(path), qPrintable(r.errorString()));

        Report back;
        QVERIFY2(back.load(path), qPrintable(back.errorString()));
        QVERIFY2(back.errorString().isEmpty(), qPrintable(back.errorString()));
        // Equal XML on both sides proves little about a property that toXml() never writes, as it
        // would be missing from both. The checks below therefore compare the loaded fields with
        // the literal values set in fullReport().
        QCOMPARE(back.toXml(), r.toXml());

        QCOMPARE(back.description, QStringLiteral("演示报表"));
        QCOMPARE(back.page.paperName, QStringLiteral("A5"));
        // A5 is 148 by 210 mm; landscape swaps the sides, so the size is 210 by 148.
        QCOMPARE(back.page.pageSize(), QSizeF(210, 148));
        QCOMPARE(back.page.marginLeft, 12.5);
        QCOMPARE(back.variable(QStringLiteral("comName")), QStringLiteral("默认公司"));
        QCOMPARE(back.variableNames(), QStringList({QStringLiteral("comName"), QStringLiteral("Note")}));
        QCOMPARE(back.page.bands.size(), 6);

        const ReportBand &title = back.page.bands.at(0);
        QCOMPARE(title.type, BandType::ReportTitle);
        QCOMPARE(title.objects.size(), size_t(5));
        // The static cast trusts the order in which fullReport() added the objects. The size check
        // above guards the index, but not the type.
        const auto *t = static_cast<const TextObject *>(title.objects.at(0).get());
        QCOMPARE(t->name, QStringLiteral("txtTitle"));
        QCOMPARE(t->text, QStringLiteral("[comName] 采购单"));
        QCOMPARE(t->alignment, Qt::AlignHCenter | Qt::AlignTop);
        QCOMPARE(t->font.size, 16.0);
        QVERIFY(t->font.bold);
        QCOMPARE(t->font.color, QColor(0x11, 0x22, 0x33));
        // Only the bottom edge was set, so an unset edge is checked too: a frame restored as all
        // or nothing would fail here.
        QVERIFY(t->frame.bottom && !t->frame.top);
        QCOMPARE(t->frame.width, 0.5);
        QVERIFY(t->wordWrap);
        QCOMPARE(t->background, QColor(Qt::yellow));
        const auto *pic = static_cast<const PictureObject *>(title.objects.at(3).get());
        QCOMPARE(pic->image.size(), QSize(4, 4));
        // The colour is compared exactly, so the picture has to be stored in a form that loses
        // nothing.
        QCOMPARE(pic->image.pixelColor(1, 1), QColor(Qt::red));
        QVERIFY(!pic->keepAspect);
        const auto *bar = static_cast<const BarcodeObject *>(title.objects.at(4).get());
        QCOMPARE(bar->ratio, 2.5);
        QVERIFY(!bar->showText);

        const ReportBand &data = back.page.bands.at(1);
        QCOMPARE(data.dataset, QStringLiteral("ds"));
        QVERIFY(data.canGrow);
        QCOMPARE(data.columns, 3);
        const auto *amount = static_cast<const TextObject *>(data.objects.at(0).get());
        QCOMPARE(amount->format.kind, DisplayFormat::Kind::Currency);
        QCOMPARE(amount->format.decimals, 3);
        // A currency format without a thousands setting loads with thousands on, as the minimal
        // template shows. The false set in fullReport() survives only if it is written out
        // explicitly.
        QVERIFY(!amount->format.thousands);
        QCOMPARE(back.page.bands.at(3).group, QStringLiteral("g1"));

        const auto *table = static_cast<const TableObject *>(back.page.bands.at(4).objects.at(0).get());
        QCOMPARE(table->columns.size(), 2);
        // Only the horizontal bits are compared here; the vertical part of the alignment is masked
        // away.
        QCOMPARE(table->columns.at(1).alignment & Qt::AlignHorizontal_Mask, Qt::AlignRight);
        QCOMPARE(table->columns.at(1).format.decimals, 1);
        QVERIFY(!table->headerFont.bold);
        QVERIFY(!table->headerBackground.isValid());
    }

    // What a template leaves out takes the documented defaults.
    void defaultsOfAMinimalTemplate()
    {
        Report r;
        QVERIFY2(r.loadFromXml("<report><page><band type=\"MasterData\" dataset=\"ds\">"
                               "<text><content>[ds.\"a\"]</content><format kind=\"currency\"/></text>"
                               "</band></page></report>"),
                 qPrintable(r.errorString()));
        QCOMPARE(r.page.paperName, QStringLiteral("A4"));
        QCOMPARE(r.page.orientation, Orientation::Portrait);
        // The default margins are 10 mm on each side: 210 - 20 = 190 wide and 297 - 20 = 277 high.
        QCOMPARE(r.page.printableRect(), QRectF(10, 10, 190, 277));
        const ReportBand &band = r.page.bands.first();
        QCOMPARE(band.height, 10.0);
        QCOMPARE(band.columns, 1);
        QVERIFY(!band.canGrow);
        const auto *t = static_cast<const TextObject *>(band.objects.at(0).get());
        QCOMPARE(t->font.family, QStringLiteral("WenQuanYi Zen Hei"));
        QCOMPARE(t->font.size, 10.0);
        QCOMPARE(t->alignment, Qt::AlignLeft | Qt::AlignVCenter);
        QVERIFY(!t->wordWrap);
        QVERIFY(!t->frame.any());
        QCOMPARE(t->format.decimals, 2);
        // Thousands are on although the format element names only its kind. The numeric defaults
        // of a loaded format matter to old templates, so changing them changes what those print.
        QVERIFY(t->format.thousands);
        QCOMPARE(t->format.symbol, QStringLiteral("￥"));
    }

    // A band holds its objects through pointers, so copying a report has to clone each object. If
    // the pointers were shared, the text changed in b would show up in a.
    void copiesAreDeep()
    {
        Report a = fullReport();
        Report b = a;
        static_cast<TextObject *>(b.page.bands[0].objects.at(0).get())->text = QStringLiteral("changed");
        QCOMPARE(static_cast<TextObject *>(a.page.bands[0].objects.at(0).get())->text,
                 QStringLiteral("[comName] 采购单"));
    }

    // Datasets from maps, item models and queries keep fields and rows.
    void datasetSources()
    {
        // The field list decides the column order, a before b, although the first map names b
        // first. The second map has only "A": it fills field a, and the missing b reads as null.
        const ReportDataset rows = ReportDataset::fromRows(
            {{{QStringLiteral("b"), 1}, {QStringLiteral("a"), QStringLiteral("x")}}, {{QStringLiteral("A"), QStringLiteral("y")}}},
            {QStringLiteral("a"), QStringLiteral("b")});
        QCOMPARE(rows.fields(), QStringList({QStringLiteral("a"), QStringLiteral("b")}));
        QCOMPARE(rows.value(1, QStringLiteral("a")).toString(), QStringLiteral("y"));  // names match in any case
        QVERIFY(rows.value(1, QStringLiteral("b")).isNull());

        QStandardItemModel model(2, 2);
        model.setHorizontalHeaderLabels({QStringLiteral("名称"), QStringLiteral("数量")});
        // The model takes ownership of its items. Cells (0,1) and (1,0) stay without an item, so
        // fromModel() also meets empty cells.
        model.setItem(0, 0, new QStandardItem(QStringLiteral("可乐")));
        model.setItem(1, 1, new QStandardItem(QStringLiteral("3")));
        const ReportDataset fromModel = ReportDataset::fromModel(model);
        QCOMPARE(fromModel.fields(), QStringList({QStringLiteral("名称"), QStringLiteral("数量")}));
        QCOMPARE(fromModel.rowCount(), 2);
        QCOMPARE(fromModel.value(0, QStringLiteral("名称")).toString(), QStringLiteral("可乐"));
        // Names given by the caller replace the headers by position, while the cells stay where
        // they were: row 1, column 1 is still "3".
        QCOMPARE(ReportDataset::fromModel(model, {QStringLiteral("name"), QStringLiteral("qty")}).value(1, 1).toString(),
                 QStringLiteral("3"));

        jxc::db::connectDatabasePath(m_dir.filePath(QStringLiteral("ds.db")), true);
        jxc::db::execSql(QStringLiteral("create table t (id INTEGER PRIMARY KEY, name TEXT, qty REAL)"));
        jxc::db::execSql(QStringLiteral("insert into t (name, qty) values (?, ?), (?, ?)"),
                         {QStringLiteral("甲"), 1.5, QStringLiteral("乙"), 2});
        // Both rows pass the filter, as 1.5 and 2 are above 1. Ordering by id keeps the insertion
        // order, which the value check relies on.
        const ReportDataset fromSql = ReportDataset::fromSql(QStringLiteral("select name, qty from t where qty > ? order by id"), {1});
        QCOMPARE(fromSql.fields(), QStringList({QStringLiteral("name"), QStringLiteral("qty")}));
        QCOMPARE(fromSql.rowCount(), 2);
        QCOMPARE(fromSql.value(0, QStringLiteral("qty")).toDouble(), 1.5);
        QSqlQuery positioned = jxc::db::run(QStringLiteral("select name from t order by id"));
        QVERIFY(positioned.next());  // on the first row already: it is taken too
        // A plain loop over next() would start behind the current row and give 1 instead of 2.
        QCOMPARE(ReportDataset::fromQuery(positioned).rowCount(), 2);
        QSqlQueryModel sqlModel;
        // The alias g_name has to become the field name, because expressions in a template address
        // columns by the name the query gives them.
        sqlModel.setQuery(jxc::db::run(QStringLiteral("select name as g_name, qty from t order by id")));
        QCOMPARE(ReportDataset::fromModel(sqlModel).fields(), QStringList({QStringLiteral("g_name"), QStringLiteral("qty")}));
        jxc::db::closeDatabase();
    }

    // A dataset of many rows keeps them in blocks out of memory: every
    // value comes back as it went in (type, NULL and all), in any order of
    // reading, and a copy changed later leaves the original as it was.
    void datasetOfManyRowsKeepsEveryValue()
    {
        // Five full blocks and a last one with just 7 rows, so reads cross block borders and also
        // reach the unfinished end.
        const int rows = 5 * ReportDataset::kBlockRows + 7;
        // Each row is worked out from its index, so the expected values can be made again at
        // comparison time. The date is a typed null in every third row and the last value an
        // untyped null in every fifth. Other rows carry numbers too big for 32 bits: i = 1 gives 1
        // << 33 = 8589934592. Quarters are exact in binary, so the doubles can be compared for
        // equality.
        const auto rowOf = [](int i) {
            return QVariantList{i, QStringLiteral("商品%1").arg(i), i * 0.25,
                                i % 3 ? QVariant(QDate(2024, 1, 1).addDays(i)) : QVariant(QMetaType::fromType<QDate>()),
                                i % 5 ? QVariant(qint64(i) << 33) : QVariant()};
        };
        // Six fields, but rowOf() gives five values; the missing "padded" value has to read as
        // null.
        ReportDataset data({QStringLiteral("no"), QStringLiteral("name"), QStringLiteral("qty"), QStringLiteral("day"),
                            QStringLiteral("big"), QStringLiteral("padded")},
                           {});
        for (int i = 0; i < rows; ++i)
            data.appendRow(rowOf(i));
        QCOMPARE(data.rowCount(), rows);
        // Backwards, then jumping between blocks.
        for (int i = rows - 1; i >= 0; --i) {
            // The extra QVariant stands for the padded sixth column, so the loop below checks that
            // one as well.
            const QVariantList expected = rowOf(i) << QVariant();
            for (int f = 0; f < expected.size(); ++f) {
                const QVariant v = data.value(i, f);
                QCOMPARE(v.isNull(), expected.at(f).isNull());
                // Equality alone is too weak here, since QVariant converts between numeric types
                // when comparing: an int that came back as a qint64 would still be equal.
                QCOMPARE(v.typeId(), expected.at(f).typeId());
                QCOMPARE(v, expected.at(f));
            }
        }
        // The order returns to blocks that were left before, so a block has to be right when it is
        // fetched again, not only on the first pass.
        for (int i : {0, rows - 1, ReportDataset::kBlockRows, 3, 2 * ReportDataset::kBlockRows + 1, rows - 2})
            QCOMPARE(data.value(i, QStringLiteral("name")).toString(), QStringLiteral("商品%1").arg(i));
        QCOMPARE(data.row(rows - 1).size(), 6);
        // Reading one row past the end gives a null value; valid rows are 0 to rows - 1.
        QVERIFY(data.value(rows, 0).isNull());

        // The copy is taken while the last block is only partly filled, the case where an append
        // could write into storage both still use. Afterwards the counts must differ by one and
        // the last old row must read the same from both.
        ReportDataset copy = data;
        copy.appendRow({-1});
        QCOMPARE(copy.rowCount(), rows + 1);
        QCOMPARE(data.rowCount(), rows);
        QCOMPARE(copy.value(rows, 0).toInt(), -1);
        QCOMPARE(copy.value(rows - 1, QStringLiteral("name")).toString(), QStringLiteral("商品%1").arg(rows - 1));
        QCOMPARE(data.value(rows - 1, QStringLiteral("name")).toString(), QStringLiteral("商品%1").arg(rows - 1));
    }

    // Each value looks like something the expression parser could act on: quotes, brackets,
    // arithmetic. A variable's value is inserted as it stands and is not evaluated again, so
    // "1+2*3" stays that text and does not become 7.
    void variablesArePlainText_data()
    {
        QTest::addColumn<QString>("value");
        QTest::newRow("single quotes") << QStringLiteral("O'Neil's 'shop'");
        QTest::newRow("double quotes") << QStringLiteral("say \"hi\"");
        // comName is really set in the test, so a second round of expansion would visibly change
        // this value.
        QTest::newRow("brackets") << QStringLiteral("[Page#] [comName] [SUM(ds.\"qty\")]");
        QTest::newRow("expression-like") << QStringLiteral("1+2*3");
        QTest::newRow("quoted title") << QStringLiteral("'商品报损单'");
        QTest::newRow("empty") << QString();
        QTest::newRow("new line") << QStringLiteral("第一行\n第二行");
    }
    void variablesArePlainText()
    {
        QFETCH(QString, value);
        Report r;
        r.setVariable(QStringLiteral("comName"), QStringLiteral("公司"));
        r.setVariable(QStringLiteral("Note"), value);
        // The angle brackets mark the edges of the value, so lost blanks or line breaks would
        // show, and an empty value still gives the text "<>".
        r.page.addBand(BandType::ReportTitle, 20).addText(QRectF(0, 0, 150, 20), QStringLiteral("<[Note]>"));
        const PreparedReport p = r.prepare();
        QCOMPARE(p.pages.first().items.first().text, QStringLiteral("<") + value + QStringLiteral(">"));
        QVERIFY2(p.warnings.isEmpty(), qPrintable(p.warnings.join(QLatin1Char('\n'))));
    }

    // The second spelling overwrites the value but adds no entry, and the list keeps the spelling
    // used first. Lookup and removal work with yet other spellings.
    void variableNamesIgnoreCase()
    {
        Report r;
        r.setVariable(QStringLiteral("jhDate"), QStringLiteral("2024-01-02"));
        r.setVariable(QStringLiteral("JHDATE"), QStringLiteral("2024-03-04"));
        QCOMPARE(r.variableNames(), QStringList{QStringLiteral("jhDate")});
        QCOMPARE(r.variable(QStringLiteral("jhdate")), QStringLiteral("2024-03-04"));
        r.removeVariable(QStringLiteral("JhDate"));
        QVERIFY(!r.hasVariable(QStringLiteral("jhDate")));
    }

    // Ties round upwards on the number line: 2.345 gives 2.35, while -2.5 gives -2. A result of
    // zero loses its minus sign, and the minus stands before the currency symbol. Text that is a
    // number is formatted like one, other text passes unchanged even if it contains digits, and
    // empty or null input stays empty instead of becoming 0.00.
    void displayFormat_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<bool>("thousands");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("text");
        const int none = int(DisplayFormat::Kind::None), number = int(DisplayFormat::Kind::Number),
                  money = int(DisplayFormat::Kind::Currency);
        // The sum is 0.30000000000000004 as a double; without a format it must still print as 0.3.
        QTest::newRow("plain double") << none << 2 << false << QVariant(0.1 + 0.2) << "0.3";
        QTest::newRow("number 2") << number << 2 << false << QVariant(1234.5) << "1234.50";
        QTest::newRow("thousands") << number << 2 << true << QVariant(1234567.891) << "1,234,567.89";
        QTest::newRow("tie rounds up") << number << 2 << false << QVariant(2.345) << "2.35";
        QTest::newRow("negative tie towards zero") << number << 0 << false << QVariant(-2.5) << "-2";
        QTest::newRow("negative rounds to zero") << number << 2 << false << QVariant(-0.001) << "0.00";
        QTest::newRow("currency") << money << 2 << true << QVariant(1234.5) << "￥1,234.50";
        QTest::newRow("negative currency") << money << 2 << true << QVariant(-1234.5) << "-￥1,234.50";
        QTest::newRow("numeric text") << money << 2 << true << QVariant(QStringLiteral("88")) << "￥88.00";
        QTest::newRow("integer") << number << 3 << false << QVariant(7) << "7.000";
        QTest::newRow("text stays") << money << 2 << true << QVariant(QStringLiteral("电话 1380")) << "电话 1380";
        QTest::newRow("empty stays empty") << money << 2 << true << QVariant(QString()) << "";
        QTest::newRow("null stays empty") << number << 2 << false << QVariant() << "";
    }
    void displayFormat()
    {
        QFETCH(int, kind);
        QFETCH(int, decimals);
        QFETCH(bool, thousands);
        QFETCH(QVariant, value);
        QFETCH(QString, text);
        Report r;
        ReportDataset data({QStringLiteral("v")}, {});
        // The value goes in as a QVariant of its own type, so the whole path from dataset through
        // expression to format is tested, not just a formatting function.
        data.appendRow({value});
        r.setDataset(QStringLiteral("ds"), data);
        ReportBand &band = r.page.addBand(BandType::MasterData, 6);
        band.dataset = QStringLiteral("ds");
        TextObject *t = band.addText(QRectF(0, 0, 60, 6), QStringLiteral("[ds.\"v\"]"));
        // The kind travels through the data table as an int and is turned back into the enum here.
        t->format.kind = DisplayFormat::Kind(kind);
        t->format.decimals = decimals;
        t->format.thousands = thousands;
        QCOMPARE(r.prepare().pages.first().items.first().text, text);
    }

    // A format may take its decimals from the parameters of the login:
    // amounts and prices from cs_xsws, quantities from cs_cbjs. The choice is
    // saved as such, and files with a number of decimals load as before.
    void decimalsFromTheParameters()
    {
        const QByteArray xml = R"(<?xml version="1.0" encoding="UTF-8"?>
<report version="1" name="t" description="t">
  <page>
    <band type="ReportTitle" height="20">
      <text x="0" y="0" width="60" height="6"><format kind="currency" decimals="amount"/><content>[a]</content></text>
      <text x="0" y="6" width="60" height="6"><format kind="number" decimals="quantity"/><content>[q]</content></text>
      <text x="0" y="12" width="60" height="6"><format kind="number" decimals="1"/><content>[q]</content></text>
    </band>
  </page>
</report>)";
        Report r;
        QVERIFY2(r.loadFromXml(xml), qPrintable(r.errorString()));
        r.setVariable(QStringLiteral("a"), QStringLiteral("1234.5678"));
        r.setVariable(QStringLiteral("q"), QStringLiteral("12.25"));
        jxc::LoginContext &c = jxc::ctx();
        // The login context is shared by the whole program, so the old settings are kept and put
        // back once both combinations have been compared.
        const int xsws = c.xsws(), cbjs = c.cbjs();
        // Every call prepares the report afresh, so a change of the parameters has to take effect
        // without loading the template again.
        auto texts = [&r] {
            QStringList out;
            const PreparedReport p = r.prepare();
            for (const PreparedItem &it : p.pages.first().items)
                out.append(it.text);
            return out;
        };
        c.setXsws(3);
        c.setCbjs(0);
        // 1234.5678 with 3 decimals is 1,234.568, and 12.25 with none is 12. The third text has
        // its own fixed decimal and gives 12.3 whatever the parameters are.
        QCOMPARE(texts(), (QStringList{"￥1,234.568", "12", "12.3"}));
        c.setXsws(0);
        c.setCbjs(4);
        // The settings change places in size: 1234.5678 without decimals rounds up to 1,235, and
        // 12.25 is filled up to 12.2500.
        QCOMPARE(texts(), (QStringList{"￥1,235", "12.2500", "12.3"}));
        c.setXsws(xsws);
        c.setCbjs(cbjs);

        // The saved file has to keep the words amount and quantity. Writing the numbers in force
        // at the moment would tie the template to one set of parameters.
        const QString saved = QString::fromUtf8(r.toXml());
        QVERIFY(saved.contains(QStringLiteral("decimals=\"amount\"")));
        QVERIFY(saved.contains(QStringLiteral("decimals=\"quantity\"")));
        QVERIFY(saved.contains(QStringLiteral("decimals=\"1\"")));
        Report again;
        QVERIFY(again.loadFromXml(r.toXml()));
        QCOMPARE(again.toXml(), r.toXml());
    }
};

// The moc file is included below because the Q_OBJECT class is defined in this source file and not
// in a header.
JXC_TEST_CLASS(TestReportModel)
#include "tst_reportmodel.moc"
