// Writing.xlsx: texts, numbers and yes/no cells read back as written, long
// numeric codes intact, display patterns turned into number formats, and a
// file that cannot be written reported as an error.
#include "testregistry.h"

#include "sheet/sheetreader.h"
#include "sheet/sheetwriter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <zip.h>

using namespace jxc::sheet;

class TestSheetWriter : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;

    // The XML of one part of a package, to look at the formats written.
    // libzip takes its file names in UTF-8 on every system (on Windows the
    // ANSI code page cannot carry a Chinese name).
    static QByteArray part(const QString &file, const char *name)
    {
        int err = 0;
        zip_t *z = zip_open(file.toUtf8().constData(), ZIP_RDONLY, &err);
        if (!z)
            return {};
        QByteArray data;
        zip_stat_t st;
        if (zip_stat(z, name, 0, &st) == 0) {
            zip_file_t *f = zip_fopen(z, name, 0);
            data.resize(qsizetype(st.size));
            zip_fread(f, data.data(), st.size);
            zip_fclose(f);
        }
        zip_discard(z);
        return data;
    }

private Q_SLOTS:
    void excelNumberFormat_data()
    {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<QString>("format");
        QTest::newRow("amount with sign") << "￥,0.00;-￥,0.00" << "\"￥\"#,##0.00;\"-￥\"#,##0.00";
        QTest::newRow("amount without sign") << "#,0.00;-#,0.00" << "#,##0.00;\"-\"#,##0.00";
        QTest::newRow("amount, no decimals") << "￥,0;-￥,0" << "\"￥\"#,##0;\"-￥\"#,##0";
        QTest::newRow("quantity") << "#0.00;-#.00" << "0.00;\"-\"#.00";
        QTest::newRow("quantity, no decimals") << "#;-#" << "#;\"-\"#";
        QTest::newRow("per cent is literal") << "0.00%;-0.00%" << "0.00\"%\";\"-\"0.00\"%\"";
        QTest::newRow("quoted text") << "0.0\" kg\"" << "0.0\" kg\"";
        QTest::newRow("empty") << "" << "";
    }
    void excelNumberFormat()
    {
        QFETCH(QString, pattern);
        QFETCH(QString, format);
        QCOMPARE(jxc::sheet::excelNumberFormat(pattern), format);
    }

    void roundTrip()
    {
        const QString file = m_dir.filePath(QStringLiteral("导出.xlsx"));
        {
            SheetWriter w(file);
            CellStyle bold;
            bold.bold = true;
            w.writeMerged(0, 0, 0, 1, QStringLiteral("商品信息"), bold);
            w.writeText(1, 0, QStringLiteral("商品条码"), bold);
            w.writeText(1, 1, QStringLiteral("商品名称"), bold);
            w.writeText(1, 2, QStringLiteral("金额"), bold);
            w.writeText(1, 3, QStringLiteral("赠品"), bold);
            w.writeText(2, 0, QStringLiteral("6901234567892"));   // a code kept as text
            w.writeText(2, 1, QStringLiteral("五香瓜子\t(大包)"));
            CellStyle money;
            money.numberPattern = QStringLiteral("￥,0.00;-￥,0.00");
            w.writeNumber(2, 2, 1234.5, money);
            w.writeBool(2, 3, true);
            w.writeNumber(3, 0, 6901234567892.0);                // a code stored as a number
            w.writeText(3, 1, QStringLiteral("控制\x01字符"));       // not carried by XML: dropped
            w.writeNumber(3, 2, -0.1 - 0.2, money);
            w.writeBool(3, 3, false);
            w.close();
        }
        const SheetTable t = readFirstSheet(file);
        QCOMPARE(t.header, QStringList({QStringLiteral("商品信息"), QString(), QString(), QString()}));
        QCOMPARE(t.rows.size(), 3);
        QCOMPARE(t.rows.at(0), QStringList({"商品条码", "商品名称", "金额", "赠品"}));
        QCOMPARE(t.rows.at(1), QStringList({"6901234567892", "五香瓜子\t(大包)", "1234.5", "True"}));
        QCOMPARE(t.rows.at(2), QStringList({"6901234567892", "控制字符", "-0.3", "False"}));

        // The amount pattern became a number format of the workbook.
        const QByteArray styles = part(file, "xl/styles.xml");
        QVERIFY2(styles.contains("formatCode=\"&quot;￥&quot;#,##0.00;&quot;-￥&quot;#,##0.00\""), styles.constData());
    }

    void unwritableFileIsAnError()
    {
        const QString file = m_dir.filePath(QStringLiteral("no/such/folder/x.xlsx"));
        SheetWriter w(file);
        w.writeText(0, 0, QStringLiteral("a"));
        try {
            w.close();
            QFAIL("no error");
        } catch (const SheetError &e) {
            QVERIFY2(e.text().contains(QStringLiteral("x.xlsx")), qPrintable(e.text()));
        }
        QVERIFY(!QFile::exists(file));
    }

    void abandonedWorkbookLeavesNoFile()
    {
        const QString file = m_dir.filePath(QStringLiteral("abandoned.xlsx"));
        {
            SheetWriter w(file);
            w.writeText(0, 0, QStringLiteral("a"));
        }
        QVERIFY(!QFile::exists(file));
    }
};

JXC_TEST_CLASS(TestSheetWriter)
#include "tst_sheetwriter.moc"
