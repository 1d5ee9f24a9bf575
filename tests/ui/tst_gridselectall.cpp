// Select-all over a long grid and what acts on every row: Ctrl+A marks the
// whole result without reading it, the rows are read only when something
// uses them (streamed, with progress and a cancel, never into the view),
// deselecting, clicking, filtering and sorting after a select-all act on the
// rows they did when select-all fetched everything, and an export of every
// row can be cancelled leaving no file.
#include "fixture.h"
#include "testregistry.h"
#include "testtables.h"

#include "core/base/context.h"
#include "core/db/db.h"
#include "core/db/progress.h"
#include "ui/datagrid.h"
#include "ui/gridexport.h"
#include "ui/gridmodel.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace jxc;

namespace {

constexpr int kLong = 50000;
const QString kRead = QStringLiteral("正在读取数据…");

QString sn(int i) { return QStringLiteral("S%1").arg(1000000 + i); }

// g_sn of the rows `grid` hands to forEachSelectedRow, in the order it hands them.
QStringList selectedCodes(const DataGrid &grid)
{
    QStringList codes;
    grid.forEachSelectedRow({QStringLiteral("g_sn")}, [&codes](int, const QVariantList &v) { codes << v.at(0).toString(); },
                            kRead);
    return codes;
}

void ctrlClick(DataGrid &grid, int row)
{
    QTableView *v = grid.view();
    v->scrollTo(grid.model()->index(row, 0));
    QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::ControlModifier, v->visualRect(grid.model()->index(row, 0)).center());
}

} // namespace

class TestGridSelectAll : public QObject {
    Q_OBJECT
    std::unique_ptr<jxctest::TempAccountSet> m_set;

private Q_SLOTS:
    void initTestCase()
    {
        m_set = std::make_unique<jxctest::TempAccountSet>();
        ctx().reset();
        ctx().setXsws(2);
        ctx().setCbjs(2);
        // 50,000 rows, g_kc = i % 10, one row in ten named "瓜子".
        jxctest::asOwner(jxctest::tableSql("create table t_long (id INTEGER PRIMARY KEY, g_sn VARCHAR(16), g_name VARCHAR(64), g_kc REAL)"));
        db::execSql("with recursive c(i) as (select 0 union all select i+1 from c where i+1<?) "
                    "insert into t_long (id, g_sn, g_name, g_kc) select i, 'S'||cast(1000000 + i as text), "
                    "case when i % 10 = 3 then '瓜子'||i else 'Cola'||i end, i % 10 from c",
                    {kLong});
    }
    void cleanupTestCase() { m_set.reset(); }

    // A pass over every row lets other statements run on the connection
    // between its rows (a progress lets events in), and one stopped part-way
    // leaves nothing open behind it: the next pass reads every row again.
    void passAmidOtherStatements()
    {
        DataGrid grid;
        grid.addColumn("g_sn", "编号");
        grid.setQuery("select * from t_long order by id");
        int expected = 0;
        bool inOrder = true;
        QStringList between;
        grid.model()->forEachRow([&](int row, const QVector<QVariant> &v) {
            inOrder &= row == expected && v.at(1).toString() == sn(expected);
            ++expected;
            if (row % 10000 == 5000)
                between << db::getSqlValue("select g_sn from t_long where id=?", {row + 1});
        });
        QVERIFY(inOrder);
        QCOMPARE(expected, kLong);
        QCOMPARE(between, QStringList({sn(5001), sn(15001), sn(25001), sn(35001), sn(45001)}));

        struct Stop {};
        QVERIFY_THROWS_EXCEPTION(Stop, grid.model()->forEachRow([](int row, const QVector<QVariant> &) {
            if (row == 9000)
                throw Stop();
        }));
        if (jxctest::onServer())
            QCOMPARE(db::getSqlValue("select count(*) from pg_cursors"), QString("0"));
        int again = 0;
        grid.model()->forEachRow([&again](int, const QVector<QVariant> &) { ++again; });
        QCOMPARE(again, kLong);
        QCOMPARE(grid.model()->fetchedCount(), GridModel::kFirstPage);
    }

    // Ctrl+A over 50,000 rows reads none of them: the model keeps its first
    // page while every row counts as selected. Streaming them hands over
    // each row once, in order, and still fetches nothing into the view; a
    // row used by number (value()) is fetched then, as before.
    void selectAllFetchesNothing()
    {
        DataGrid grid;
        grid.addColumn("g_sn", "编号");
        grid.addColumn("g_kc", "库存")->setFooterSum();
        grid.setMultiSelect(true);
        grid.resize(600, 400);
        grid.show();
        grid.setQuery("select * from t_long order by id");
        QCOMPARE(grid.model()->fetchedCount(), GridModel::kFirstPage);

        grid.view()->setFocus();
        QTest::keyClick(grid.view(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(grid.model()->fetchedCount(), GridModel::kFirstPage);
        QVERIFY(grid.allRowsSelected());
        QCOMPARE(grid.selectedCount(), qint64(kLong));
        QCOMPARE(grid.selectedRows().size(), kLong);
        QCOMPARE(grid.selectedRows().last(), kLong - 1);
        QCOMPARE(grid.model()->fetchedCount(), GridModel::kFirstPage);

        ScriptedProgress progress;
        qint64 rows = 0;
        double kc = 0;
        int expected = 0;
        bool inOrder = true;
        grid.forEachSelectedRow(
            {"g_sn", "g_kc", "no_such_field"},
            [&](int row, const QVariantList &v) {
                inOrder &= row == expected && v.at(0).toString() == sn(expected) && v.at(2).isNull();
                ++expected;
                ++rows;
                kc += v.at(1).toDouble();
            },
            kRead);
        QVERIFY(inOrder);
        QCOMPARE(rows, qint64(kLong));
        QCOMPARE(kc, 4.5 * kLong);
        QCOMPARE(progress.records().last().total, qint64(kLong));
        QCOMPARE(progress.records().last().lastDone, qint64(kLong));
        QCOMPARE(grid.model()->fetchedCount(), GridModel::kFirstPage);

        // Using a row far down fetches up to it, and it comes selected.
        QCOMPARE(grid.text(1000, "g_sn"), sn(1000));
        QVERIFY(grid.model()->fetchedCount() > 1000);
        QVERIFY(grid.view()->selectionModel()->isRowSelected(1000, QModelIndex()));
        QCOMPARE(grid.selectedCount(), qint64(kLong));
    }

    // A grid of single rows has no select-all: Ctrl+A neither reads nor
    // selects anything more.
    void singleRowGridIgnoresSelectAll()
    {
        DataGrid grid;
        grid.addColumn("g_sn", "编号");
        grid.show();
        grid.setQuery("select * from t_long order by id");
        grid.view()->setFocus();
        QTest::keyClick(grid.view(), Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(grid.model()->fetchedCount(), GridModel::kFirstPage);
        QVERIFY(!grid.allRowsSelected());
        QCOMPARE(grid.selectedRows(), QList<int>{0});
    }

    // What a select-all followed by another step acts upon: the same rows as
    // when select-all fetched every row. A deselected row stays out; a plain
    // click, setCurrentRow, a filter or a sort start the selection afresh.
    void selectionAfterSelectAll()
    {
        DataGrid grid;
        grid.addColumn("g_sn", "编号");
        grid.addColumn("g_name", "名称");
        grid.setMultiSelect(true);
        grid.resize(600, 400);
        grid.show();
        grid.setQuery("select * from t_long order by id");
        grid.view()->selectAll();

        // Ctrl+click takes a row out; the rows fetched later come selected.
        ctrlClick(grid, 3);
        QVERIFY(grid.allRowsSelected());
        QCOMPARE(grid.selectedCount(), qint64(kLong - 1));
        grid.model()->fetchUpTo(500);
        QCOMPARE(grid.selectedCount(), qint64(kLong - 1));
        QStringList codes = selectedCodes(grid);
        QCOMPARE(codes.size(), kLong - 1);
        QCOMPARE(codes.mid(0, 4), QStringList({sn(0), sn(1), sn(2), sn(4)}));
        QCOMPARE(codes.last(), sn(kLong - 1));
        QVERIFY(!grid.selectedRows().contains(3));
        QVERIFY(grid.selectedRows().contains(400));

        // A plain click on a row selects that row alone.
        QTableView *v = grid.view();
        v->scrollTo(grid.model()->index(10, 0));
        QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, v->visualRect(grid.model()->index(10, 0)).center());
        QVERIFY(!grid.allRowsSelected());
        QCOMPARE(selectedCodes(grid), QStringList{sn(10)});

        grid.view()->selectAll();
        grid.setCurrentRow(20);
        QCOMPARE(grid.selectedRows(), QList<int>{20});

        // A filter (in SQL) reloads: its first row is the one selected.
        grid.view()->selectAll();
        grid.setFilter(GridFilter().contains("g_name", "瓜子"));
        QVERIFY(!grid.allRowsSelected());
        QCOMPARE(selectedCodes(grid), QStringList{sn(3)});
        // Select-all under the filter covers the filtered rows only.
        grid.view()->selectAll();
        QCOMPARE(grid.selectedCount(), qint64(kLong / 10));
        codes = selectedCodes(grid);
        QCOMPARE(codes.size(), kLong / 10);
        QCOMPARE(codes.last(), sn(kLong - 7));

        // So does a sort.
        grid.sortBy("g_sn", Qt::DescendingOrder);
        QVERIFY(!grid.allRowsSelected());
        QCOMPARE(selectedCodes(grid), QStringList{sn(kLong - 7)});
        grid.view()->selectAll();
        codes = selectedCodes(grid);
        QCOMPARE(codes.first(), sn(kLong - 7));
        QCOMPARE(codes.last(), sn(3));
    }

    // Streaming the selected rows reports its progress and stops on a cancel.
    void streamingCanBeCancelled()
    {
        DataGrid grid;
        grid.addColumn("g_sn", "编号");
        grid.setMultiSelect(true);
        grid.setQuery("select * from t_long order by id");
        grid.view()->selectAll();
        ScriptedProgress progress;
        progress.cancelAt(30000, kRead);
        int seen = 0;
        QVERIFY_THROWS_EXCEPTION(OperationCancelled,
                                 grid.forEachSelectedRow({"g_sn"}, [&seen](int, const QVariantList &) { ++seen; }, kRead));
        QCOMPARE(seen, 30000);
        QVERIFY(progress.records().last().ended);
        QCOMPARE(grid.model()->fetchedCount(), GridModel::kFirstPage);
    }

    // After a select-all, the export of every row can be cancelled part-way:
    // no file and no work file are left, and the grid has read nothing
    // into the view.
    void exportOfAllRowsCancelled()
    {
        DataGrid grid;
        grid.addColumn("g_sn", "编号");
        grid.addColumn("g_name", "名称");
        grid.addColumn("g_kc", "库存")->setFooterSum();
        grid.setMultiSelect(true);
        grid.setQuery("select * from t_long order by id");
        grid.view()->selectAll();
        QTemporaryDir dir;
        const QString file = dir.filePath("全部.xlsx");
        ScriptedProgress progress;
        progress.cancelAt(kLong / 2, kGridExportProgressText);
        QVERIFY_THROWS_EXCEPTION(OperationCancelled, exportGridToXlsx(&grid, file));
        QVERIFY(!QFile::exists(file));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList());
        QCOMPARE(progress.records().last().total, qint64(kLong));
        QVERIFY(progress.records().last().ended);
        QCOMPARE(grid.model()->fetchedCount(), GridModel::kFirstPage);
        QVERIFY(grid.allRowsSelected());
    }
};

JXC_TEST_CLASS(TestGridSelectAll)
#include "tst_gridselectall.moc"
