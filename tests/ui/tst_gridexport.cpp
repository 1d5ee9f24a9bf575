// Export of a grid to.xlsx, read back with the sheet reader: every row the
// filter lets through (more than one fetch), the visible columns in their
// on-screen order under their captions and bands, Chinese text, numbers,
// long numeric codes, and the footer.
#include "fixture.h"
#include "testregistry.h"
#include "testtables.h"

#include "core/base/context.h"
#include "core/db/db.h"
#include "core/db/progress.h"
#include "sheet/sheetreader.h"
#include "ui/datagrid.h"
#include "ui/formatsetters.h"
#include "ui/gridexport.h"
#include "ui/gridmodel.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace jxc;

class TestGridExport : public QObject {
    Q_OBJECT
    std::unique_ptr<jxctest::TempAccountSet> m_set;

private Q_SLOTS:
    void init()
    {
        m_set = std::make_unique<jxctest::TempAccountSet>();
        ctx().reset();
        ctx().setXsws(2);
        ctx().setCbjs(2);
        jxctest::asOwner(jxctest::tableSql("create table t_goods (id INTEGER PRIMARY KEY AUTOINCREMENT, g_sn VARCHAR(16), g_name VARCHAR(64), "
                    "g_sptm VARCHAR(32), g_kc REAL, g_jj REAL, g_jy BOOLEAN, g_code REAL)"));
        Transaction tx;
        for (int i = 0; i < 600; ++i) {
            db::execSql("insert into t_goods (g_sn, g_name, g_sptm, g_kc, g_jj, g_jy, g_code) values (?,?,?,?,?,?,?)",
                        {QStringLiteral("%1").arg(i, 6, 10, QLatin1Char('0')),
                         i % 2 ? QStringLiteral("瓜子%1号").arg(i) : QStringLiteral("Cola %1").arg(i),
                         QString::number(6901234500000LL + i), i * 0.5, 1234.5 + i, i % 4 == 0 ? 1 : 0,
                         // A 13-digit code held as a whole number (a figure bound as a
                         // double may not pass 1e12); the REAL column stores it as a number.
                         qlonglong(6901234500000LL + i)});
        }
        tx.commit();
    }
    void cleanup() { m_set.reset(); }

    void exportThenReadBack()
    {
        DataGrid grid;
        grid.addColumn("g_sn", "商品编号")->setFooterText("合计:");
        GridColumn *name = grid.addColumn("g_name", "商品名称", 160);
        name->setFooterCount("记录数：");
        grid.addColumn("g_sptm", "商品条码", 120);
        GridColumn *kc = grid.addColumn("g_kc", "当前库存");
        setSlColumnFormat(kc);
        setSlFooterFormat(kc);
        kc->setFooterSum();
        GridColumn *jj = grid.addColumn("g_jj", "预设进价");
        setJeColumnFormat(jj);
        grid.addColumn("g_jy", "禁用");
        grid.addColumn("g_code", "数字编码");
        grid.addColumn("id", "序号")->setVisible(false);
        for (const char *f : {"g_sn", "g_name", "g_sptm"})
            grid.column(f)->setBand("商品信息");
        for (const char *f : {"g_kc", "g_jj"})
            grid.column(f)->setBand("库存");
        grid.moveColumn("g_jy", 0);  // shown first, so written first
        grid.setQuery("select * from t_goods order by id");
        grid.setFilter(GridFilter().contains("g_name", "瓜子"));
        QVERIFY(grid.model()->fetchedCount() < 300);

        QTemporaryDir dir;
        const QString file = dir.filePath("商品信息.xlsx");
        exportGridToXlsx(&grid, file);
        const sheet::SheetTable t = sheet::readFirstSheet(file);

        // Band row, caption row, 300 data rows, footer row.
        QCOMPARE(t.header, QStringList({"", "商品信息", "", "", "库存", "", ""}));
        QCOMPARE(t.rows.size(), 1 + 300 + 1);
        QCOMPARE(t.rows.at(0), QStringList({"禁用", "商品编号", "商品名称", "商品条码", "当前库存", "预设进价", "数字编码"}));
        QCOMPARE(t.rows.at(1), QStringList({"False", "000001", "瓜子1号", "6901234500001", "0.5", "1235.5", "6901234500001"}));
        QCOMPARE(t.rows.at(300), QStringList({"False", "000599", "瓜子599号", "6901234500599", "299.5", "1833.5",
                                              "6901234500599"}));
        const double kcSum = 0.5 * (300 * 300);  // i = 1, 3,..., 599
        QCOMPARE(t.rows.at(301), QStringList({"", "合计:", "记录数：300", "", QString::number(kcSum), "", ""}));
    }

    // The export counts the rows that pass the filter, fetched or not; a
    // cancel part-way, even at the last row, writes no file at all.
    void progressAndCancel()
    {
        DataGrid grid;
        grid.addColumn("g_sn", "商品编号");
        grid.addColumn("g_name", "商品名称");
        grid.setQuery("select * from t_goods order by id");
        grid.setFilter(GridFilter().contains("g_name", "瓜子"));
        QVERIFY(grid.model()->fetchedCount() < 300);
        QTemporaryDir dir;
        const QString file = dir.filePath("商品.xlsx");
        ScriptedProgress progress;
        progress.cancelAt(150, kGridExportProgressText);
        QVERIFY_THROWS_EXCEPTION(OperationCancelled, exportGridToXlsx(&grid, file));
        QVERIFY(!QFile::exists(file));
        QCOMPARE(progress.records().last().total, 300);
        QVERIFY(progress.records().last().ended);

        progress.cancelAt(300, kGridExportProgressText);
        QVERIFY_THROWS_EXCEPTION(OperationCancelled, exportGridToXlsx(&grid, file));
        QVERIFY(!QFile::exists(file));

        exportGridToXlsx(&grid, file);
        QCOMPARE(progress.records().last().lastDone, 300);
        QCOMPARE(sheet::readFirstSheet(file).rows.size(), 300);

        // Exporting again over that file and cancelling leaves it as it was,
        // and no work file behind.
        progress.cancelAt(10, kGridExportProgressText);
        QVERIFY_THROWS_EXCEPTION(OperationCancelled, exportGridToXlsx(&grid, file));
        QCOMPARE(sheet::readFirstSheet(file).rows.size(), 300);
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"商品.xlsx"});
    }

    void exportOfHandedOverRows()
    {
        DataGrid grid;
        grid.addColumn("name", "名称");
        grid.addColumn("qty", "数量");
        grid.setRows({"name", "qty"}, {{"甲", 1.5}, {"乙", QVariant()}, {"丙", -2}});
        grid.sortBy("qty", Qt::DescendingOrder);
        QTemporaryDir dir;
        const QString file = dir.filePath("rows.xlsx");
        exportGridToXlsx(&grid, file);
        const sheet::SheetTable t = sheet::readFirstSheet(file);
        QCOMPARE(t.header, QStringList({"名称", "数量"}));
        QCOMPARE(t.rows, QList<QStringList>({{"甲", "1.5"}, {"丙", "-2"}, {"乙", ""}}));
    }

    void unwritableTargetIsAnError()
    {
        DataGrid grid;
        grid.addColumn("g_sn", "商品编号");
        grid.setQuery("select * from t_goods");
        QVERIFY_THROWS_EXCEPTION(sheet::SheetError, exportGridToXlsx(&grid, "/nonexistent-folder/x.xlsx"));
    }
};

JXC_TEST_CLASS(TestGridExport)
#include "tst_gridexport.moc"
