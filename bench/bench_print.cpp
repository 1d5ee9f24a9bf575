// Print benchmark: the print preview of every row of the goods list.
//
// Builds a throw-away account set with N goods (default 100000; first
// argument to change) and a grid on the goods list's query, then times a
// "print all rows" the way the goods window does it, with the peak resident
// memory of each part (bench/benchmem.h):
//   - reading the rows into the report's dataset: one pass of the grid's
//     select (DataGrid::forEachRow), rows appended to a ReportDataset;
//   - laying the report out (Report::prepare): a page header, a column
//     header, one line of eight goods fields per row, page numbers;
//   - the preview: the preview window on its first page, then its last.
// With --held the same print runs as it did when every row and page stayed
// in memory: the rows read one by one through the grid (value(), which
// fetches every row into the grid's model) into a list kept beside the
// dataset, and every laid-out page brought back into memory.
// Floor: the bare read of the goods query (every value of every row through
// QSqlQuery), its time and peak memory.
// Targets: memory of the print flat in the row count (a few tens of MiB
// over the floor at 10^5 rows, where holding every row and page took
// hundreds); the time is reported beside the floor.
//
// Usage: jxc_bench_print [GOODS_ROWS] [--held]
#include "benchkit.h"
#include "benchmem.h"

#include "core/base/formats.h"
#include "core/db/transaction.h"
#include "report/reportdataset.h"
#include "report/reportengine.h"
#include "report/reportmodel.h"
#include "report/reportpreview.h"
#include "ui/datagrid.h"
#include "ui/gridmodel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <cstdio>

using namespace jxc;
using benchkit::ms;

namespace {

const QString kGoodsSql = QStringLiteral(
    "select a.*,b.gc_name from jxc_goods a,jxc_goodsclass b where a.gc_sn=b.gc_sn and a.g_jy=0 "
    "and a.g_sn<>'00000000' order by a.g_sn");

void fillGoods(int n)
{
    static const char *const kWords[] = {"瓜子", "可乐", "矿泉水", "饼干", "方便面", "牛奶", "面包", "薯片"};
    QRandomGenerator rng(20240229);
    db::execSql("insert into jxc_goodsclass (gc_key, gc_pid, gc_cid, gc_sn, gc_name) values (3, 1, 3, '1001', '食品')");
    Transaction tx;
    QSqlQuery q(db::conn());
    q.prepare("insert into jxc_goods (g_sn, g_name, g_jm, gc_sn, gc_cid, dw_name, gg_name, g_sptm, g_kc, g_jj, g_sj, "
              "g_jy, hj_name) values (?,?,?,?,?,?,?,?,?,?,?,?,?)");
    for (int i = 0; i < n; ++i) {
        q.addBindValue(QStringLiteral("1000%1").arg(i, 6, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("%1%2号").arg(QString::fromUtf8(kWords[rng.bounded(8)])).arg(i));
        q.addBindValue(QStringLiteral("JM%1").arg(rng.bounded(100000)));
        q.addBindValue(i % 2 ? "1000" : "1001");
        q.addBindValue(i % 2 ? 2 : 3);
        q.addBindValue(QStringLiteral("个"));
        q.addBindValue(QStringLiteral("%1ml").arg(100 + rng.bounded(900)));
        q.addBindValue(QString::number(6900000000000LL + i));
        q.addBindValue(roundToDecimals(rng.bounded(1000.0) - 100, 2));
        q.addBindValue(roundToDecimals(rng.bounded(100.0), 2));
        q.addBindValue(roundToDecimals(rng.bounded(150.0), 2));
        q.addBindValue(0);
        q.addBindValue(QStringLiteral("A-%1").arg(rng.bounded(20)));
        if (!q.exec())
            qFatal("insert failed");
    }
    tx.commit();
    db::execSql("analyze");
}

const QList<std::pair<const char *, const char *>> kColumns{
    {"g_sn", "商品编号"}, {"g_name", "商品名称"}, {"gc_name", "商品类别"}, {"dw_name", "单位"},
    {"gg_name", "产品规格"}, {"g_kc", "当前库存"}, {"g_jj", "预设进价"}, {"g_sj", "预设售价"}};

// The goods list report: title, column header, one line per goods, page numbers.
report::Report goodsReport()
{
    using namespace report;
    Report r;
    r.page.addBand(BandType::PageHeader, 12).addText(QRectF(0, 0, 190, 10), QStringLiteral("商品信息"), Qt::AlignCenter);
    ReportBand &header = r.page.addBand(BandType::ColumnHeader, 7);
    ReportBand &data = r.page.addBand(BandType::MasterData, 6);
    data.dataset = QStringLiteral("frxDB_Goods");
    const double widths[] = {22, 40, 22, 12, 22, 22, 25, 25};
    double x = 0;
    for (int c = 0; c < kColumns.size(); ++c) {
        TextObject *title = header.addText(QRectF(x, 0, widths[c], 7), QString::fromUtf8(kColumns.at(c).second));
        title->frame.setAll(true);
        TextObject *cell = data.addText(QRectF(x, 0, widths[c], 6),
                                        QStringLiteral("[frxDB_Goods.\"%1\"]").arg(QString::fromLatin1(kColumns.at(c).first)),
                                        c >= 5 ? Qt::AlignRight | Qt::AlignVCenter : Qt::AlignLeft | Qt::AlignVCenter);
        cell->frame.setAll(true);
        x += widths[c];
    }
    r.page.addBand(BandType::PageFooter, 6)
        .addText(QRectF(0, 0, 190, 6), QStringLiteral("第[Page#]页 共[TotalPages#]页"), Qt::AlignCenter);
    return r;
}

struct Part {
    double ms = 0;
    double peakMiB = 0;
};

template <class F> Part measure(F &&work)
{
    benchmem::resetPeak();
    QElapsedTimer t;
    t.start();
    work();
    return {ms(t), benchmem::peakMiB()};
}

void line(const char *label, const Part &p)
{
    std::printf("%-40s %10.0f ms %10.1f MiB\n", label, p.ms, p.peakMiB);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int n = argc > 1 && args.at(1).toInt() > 0 ? args.at(1).toInt() : 100000;
    const bool held = args.contains(QStringLiteral("--held"));

    QTemporaryDir dir;
    benchkit::openAccountSet(dir.path());
    ctx().setXsws(2);
    ctx().setCbjs(2);
    QElapsedTimer t;
    t.start();
    fillGoods(n);
    std::printf("goods rows written: %d in %.0f ms; %s\n\n", n, ms(t),
                held ? "--held: every row and page kept in memory" : "rows and pages streamed");

    QStringList fields;
    for (const auto &c : kColumns)
        fields << QString::fromLatin1(c.first);

    // Floor: every value of every row, read bare.
    const Part floor = measure([&] {
        QSqlQuery q = db::run(kGoodsSql);
        const int columns = q.record().count();
        while (q.next())
            for (int c = 0; c < columns; ++c)
                q.value(c);
    });

    DataGrid grid;
    grid.resize(1200, 600);
    for (const auto &c : kColumns)
        grid.addColumn(QString::fromLatin1(c.first), QString::fromUtf8(c.second), 90);
    grid.setQuery(kGoodsSql);
    grid.show();
    QApplication::processEvents();

    report::Report rep = goodsReport();
    QList<QVariantList> heldRows;  // --held: the rows as the old print kept them
    report::PreparedReport prepared;
    const double before = benchmem::residentMiB();
    benchmem::resetPeak();
    QElapsedTimer whole;
    whole.start();
    const Part read = measure([&] {
        if (held) {
            for (int r = 0; r < grid.rowCount(); ++r) {
                QVariantList values;
                for (const QString &f : fields)
                    values << grid.value(r, f);
                heldRows << values;
            }
            rep.setDataset(QStringLiteral("frxDB_Goods"), report::ReportDataset(fields, heldRows));
        } else {
            report::ReportDataset data(fields, {});
            grid.forEachRow(fields, [&data](int, const QVariantList &values) { data.appendRow(values); },
                            QStringLiteral("读取"));
            rep.setDataset(QStringLiteral("frxDB_Goods"), data);
        }
    });
    const Part layout = measure([&] {
        prepared = rep.prepare();
        if (held)
            prepared.pages.materialize();
    });
    int pages = 0;
    const Part preview = measure([&] {
        report::ReportPreview view(prepared);
        view.resize(1000, 700);
        view.show();
        QApplication::processEvents();
        view.lastPage();
        QApplication::processEvents();
        pages = view.pageCount();
    });
    const double total = ms(whole);
    const double peak = std::max({read.peakMiB, layout.peakMiB, preview.peakMiB});

    std::printf("%-40s %13s %14s\n", "part", "time", "peak RSS");
    line("floor: bare read of the goods query", floor);
    line("rows into the dataset", read);
    line("layout (Report::prepare)", layout);
    line("preview: first and last page", preview);
    std::printf("\nprint preview of %d rows, %d pages: %.0f ms (%.1fx the floor's time); peak %.1f MiB, "
                "%.1f MiB over the resident %.1f MiB before it (floor's peak %.1f MiB)\n",
                n, pages, total, total / std::max(1.0, floor.ms), peak, peak - before, before, floor.peakMiB);
    std::printf("grid rows fetched: %d of %d; pages held in memory: %lld of %d\n", grid.model()->fetchedCount(),
                grid.rowCount(), qlonglong(prepared.pages.size() - prepared.pages.spilledCount()), pages);
    return 0;
}
