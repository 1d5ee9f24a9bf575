// Grid benchmark: the goods list's grid over 10^5 goods.
//
// Builds a throw-away account set with the project's schema, fills jxc_goods
// with N goods (default 100000; first argument to change), then times, each
// beside a floor measured in the same run:
//   - opening the grid on the goods query until its first rows are painted
//     (floor: the bare select yielding its first page through QSqlQuery);
//   - the footer figures (count, stock total) over every row
//     (floor: the same count and sum as one bare statement);
//   - one search keystroke: the six-column "contains" filter of the goods
//     list, until the first filtered rows are painted, and its footer;
//   - clearing the filter again;
//   - the export of every row to .xlsx, beside its floor: the grid's rows
//     read bare through SQLite and the same cells (same formats, captions,
//     widths and footer) written by libxlsxwriter in constant-memory mode;
//     with the peak resident memory of each (flat in the row count).
// Targets: first rows under 100 ms, a filter keystroke under 50 ms, the
// export within 2x its floor.
#include "benchkit.h"
#include "benchmem.h"

#include "core/context.h"
#include "core/db.h"
#include "core/formats.h"
#include "core/schema.h"
#include "ui/datagrid.h"
#include "ui/formatsetters.h"
#include "ui/gridexport.h"
#include "ui/gridmodel.h"
#include "sheet/sheetwriter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <sqlite3.h>
#include <xlsxwriter.h>

using namespace jxc;
using benchkit::median;
using benchkit::ms;

namespace {

const QString kGoodsSql = QStringLiteral(
    "select a.*,b.gc_name from jxc_goods a,jxc_goodsclass b where a.gc_sn=b.gc_sn and a.g_jy=0 "
    "and a.g_sn<>'00000000' order by a.g_sn");
const QStringList kSearchFields{"g_jm", "g_name", "g_sn", "gg_name", "g_sptm", "color_name"};

void fillGoods(int n)
{
    static const char *const kWords[] = {"瓜子", "可乐", "矿泉水", "饼干", "方便面", "牛奶", "面包", "薯片",
                                         "果汁", "巧克力", "Cola", "Apple", "Soda", "Tea", "Coffee", "Nuts"};
    static const char *const kColors[] = {"红", "蓝", "绿", "白", "黑", ""};
    QRandomGenerator rng(20240229);
    db::execSql("insert into jxc_goodsclass (gc_key, gc_pid, gc_cid, gc_sn, gc_name) values (3, 1, 3, '1001', '食品')");
    Transaction tx;
    QSqlQuery q(db::conn());
    q.prepare("insert into jxc_goods (g_sn, g_name, g_jm, gc_sn, gc_cid, dw_name, gg_name, color_name, g_sptm, "
              "g_kc, g_jj, g_sj, g_sj1, g_zdkc, g_jy, g_iszp, hj_name, g_sccs, g_bz) "
              "values (?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?)");
    for (int i = 0; i < n; ++i) {
        const QString word = QString::fromUtf8(kWords[rng.bounded(16)]);
        q.addBindValue(QStringLiteral("1000%1").arg(i, 6, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("%1%2号").arg(word).arg(i));
        q.addBindValue(QStringLiteral("JM%1").arg(rng.bounded(100000)));
        q.addBindValue(i % 2 ? "1000" : "1001");
        q.addBindValue(i % 2 ? 2 : 3);
        q.addBindValue(QStringLiteral("个"));
        q.addBindValue(QStringLiteral("%1ml").arg(100 + rng.bounded(900)));
        q.addBindValue(QString::fromUtf8(kColors[rng.bounded(6)]));
        q.addBindValue(QString::number(6900000000000LL + i));
        q.addBindValue(roundToDecimals(rng.bounded(1000.0) - 100, 2));
        q.addBindValue(roundToDecimals(rng.bounded(100.0), 2));
        q.addBindValue(roundToDecimals(rng.bounded(150.0), 2));
        q.addBindValue(roundToDecimals(rng.bounded(150.0), 2));
        q.addBindValue(rng.bounded(10));
        q.addBindValue(0);
        q.addBindValue(i % 50 == 0 ? 1 : 0);
        q.addBindValue(QStringLiteral("A-%1").arg(rng.bounded(20)));
        q.addBindValue(QStringLiteral("本地"));
        q.addBindValue(QString());
        if (!q.exec())
            qFatal("insert failed");
    }
    tx.commit();
    db::execSql("analyze");
}

// The goods list's grid: its visible columns, formats and footer.
void designGoodsGrid(DataGrid &grid)
{
    const QList<std::pair<const char *, const char *>> columns{
        {"g_sn", "商品编号"},    {"g_name", "商品名称"},  {"hj_name", "所在货架"}, {"gc_name", "商品类别"},
        {"dw_name", "单位"},     {"gg_name", "产品规格"}, {"g_zdkc", "最低库存"}, {"g_kc", "当前库存"},
        {"g_iszp", "赠品"},      {"g_jy", "禁用"},        {"g_jj", "预设进价"},   {"g_sj", "预设售价"},
        {"g_sptm", "商品条码"},  {"g_sj1", "一级价格"},   {"g_sj2", "二级价格"},  {"g_sj3", "三级价格"},
        {"g_sj4", "四级价格"},   {"g_sj5", "五级价格"},   {"g_tsjf", "计件工价"}, {"color_name", "颜色"},
        {"g_sccs", "产品产地"},  {"g_bz", "备注"}};
    for (const auto &[field, caption] : columns)
        grid.addColumn(field, caption, 90);
    for (const char *f : {"g_jj", "g_sj", "g_sj1", "g_sj2", "g_sj3", "g_sj4", "g_sj5", "g_tsjf"})
        setJeColumnFormat(grid.column(f));
    setSlColumnFormat(grid.column("g_kc"));
    setSlFooterFormat(grid.column("g_kc"));
    grid.column("g_sn")->setFooterText("商品合计:");
    grid.column("g_name")->setFooterCount();
    grid.column("g_kc")->setFooterSum();
    grid.setMultiSelect(true);
    grid.setSortMode(DataGrid::SortMode::ByQuery);
}

void paint(DataGrid &grid) { grid.view()->viewport()->repaint(); }

// A label padded to `width` terminal columns (Chinese characters take two).
QByteArray padded(const QString &label, int width)
{
    int columns = 0;
    for (const QChar c : label)
        columns += c.unicode() >= 0x2E80 ? 2 : 1;
    return (label + QString(std::max(0, width - columns), QLatin1Char(' '))).toUtf8();
}

void row(const QString &label, const QString &a, const QString &b, const QString &c)
{
    std::printf("%s %9s %9s %9s\n", padded(label, 48).constData(), qPrintable(a), qPrintable(b), qPrintable(c));
}

QString fig(double v) { return QString::number(v, 'f', 1); }

// The export's floor: the grid's visible columns read bare from the goods
// query through SQLite's own interface, and the same cells written by
// libxlsxwriter in constant-memory mode (header row with widths and frozen
// panes, number formats, yes/no cells, the footer row). Returns ms.
double exportFloor(const DataGrid &grid, const QString &path)
{
    QElapsedTimer t;
    t.start();
    const QList<GridColumn *> columns = grid.visibleColumns();
    QStringList fields;
    for (const GridColumn *c : columns)
        fields << c->field();
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook *book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_worksheet *sheet = workbook_add_worksheet(book, "Sheet1");
    lxw_format *header = workbook_add_format(book);
    format_set_bold(header);
    format_set_align(header, LXW_ALIGN_CENTER);
    format_set_align(header, LXW_ALIGN_VERTICAL_CENTER);
    std::vector<lxw_format *> formats;
    std::vector<bool> yesNo;
    for (int i = 0; i < columns.size(); ++i) {
        const GridColumn *c = columns.at(i);
        worksheet_write_string(sheet, 0, lxw_col_t(i), c->caption().toUtf8().constData(), header);
        worksheet_set_column(sheet, lxw_col_t(i), lxw_col_t(i), std::max(6.0, c->width() / 7.0), nullptr);
        lxw_format *f = nullptr;
        const QString numberFormat = sheet::excelNumberFormat(c->displayFormat());
        if (!numberFormat.isEmpty()) {
            f = workbook_add_format(book);
            format_set_num_format(f, numberFormat.toUtf8().constData());
        }
        formats.push_back(f);
        yesNo.push_back(grid.model()->isBoolField(grid.model()->fieldIndex(c->field())));
    }
    worksheet_freeze_panes(sheet, 1, 0);
    sqlite3 *handle = *static_cast<sqlite3 *const *>(db::conn().driver()->handle().data());
    sqlite3_stmt *st = nullptr;
    const QByteArray sql = QStringLiteral("select %1 from (%2) s").arg(fields.join(QLatin1Char(',')), kGoodsSql).toUtf8();
    sqlite3_prepare_v2(handle, sql.constData(), -1, &st, nullptr);
    lxw_row_t row = 1;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int i = 0; i < int(fields.size()); ++i) {
            const lxw_col_t col = lxw_col_t(i);
            switch (sqlite3_column_type(st, i)) {
            case SQLITE_NULL:
                break;
            case SQLITE_INTEGER:
            case SQLITE_FLOAT:
                if (yesNo[size_t(i)])
                    worksheet_write_boolean(sheet, row, col, sqlite3_column_int(st, i) != 0, formats[size_t(i)]);
                else
                    worksheet_write_number(sheet, row, col, sqlite3_column_double(st, i), formats[size_t(i)]);
                break;
            default:
                worksheet_write_string(sheet, row, col, reinterpret_cast<const char *>(sqlite3_column_text(st, i)),
                                       formats[size_t(i)]);
            }
        }
        ++row;
    }
    sqlite3_finalize(st);
    for (int i = 0; i < columns.size(); ++i) {
        const GridColumn *c = columns.at(i);
        if (c->footerKind() == FooterKind::Sum)
            worksheet_write_number(sheet, row, lxw_col_t(i), grid.sum(c->field()), nullptr);
        else if (c->footerKind() != FooterKind::None)
            worksheet_write_string(sheet, row, lxw_col_t(i), grid.footerText(c->field()).toUtf8().constData(), nullptr);
    }
    workbook_close(book);
    return ms(t);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int n = argc > 1 ? std::max(1, atoi(argv[1])) : 100000;

    QTemporaryDir dir;
    db::setProgramFolder(dir.path());
    // JXC_BENCH_DB keeps the generated database at that path for a look afterwards.
    const QString keep = qEnvironmentVariable("JXC_BENCH_DB");
    const QString dbPath = keep.isEmpty() ? dir.path() + "/data/jxc.db" : keep;
    QFile::remove(dbPath);
    schema::createAccountSetDatabase(dbPath);
    db::connectDatabasePath(dbPath);
    ctx().setXsws(2);
    ctx().setCbjs(2);

    QElapsedTimer t;
    t.start();
    fillGoods(n);
    std::printf("goods rows written: %d in %.0f ms\n\n", n, ms(t));

    // Floors: the bare statements.
    QList<double> floorOpen, floorAgg, floorFilter;
    for (int i = 0; i < 5; ++i) {
        t.restart();
        QSqlQuery q = db::run(QStringLiteral("select * from (%1) s limit 256").arg(kGoodsSql));
        const int columns = q.record().count();
        while (q.next()) {
            for (int c = 0; c < columns; ++c)
                q.value(c);
        }
        floorOpen << ms(t);
        t.restart();
        db::getSqlValue(QStringLiteral("select count(*), total(g_kc) from (%1) s").arg(kGoodsSql));
        floorAgg << ms(t);
        t.restart();
        db::getSqlValue(QStringLiteral("select count(*) from (%1) s where g_name like ? or g_jm like ? or g_sn like ? "
                                       "or gg_name like ? or g_sptm like ? or color_name like ?")
                            .arg(kGoodsSql),
                        {"%可乐9%", "%可乐9%", "%可乐9%", "%可乐9%", "%可乐9%", "%可乐9%"});
        floorFilter << ms(t);
    }

    DataGrid grid;
    designGoodsGrid(grid);
    grid.resize(1200, 700);
    grid.setColumnAutoWidth(true);
    grid.show();
    QCoreApplication::processEvents();

    const QStringList typed{QStringLiteral("可"), QStringLiteral("可乐"), QStringLiteral("可乐9")};
    QList<double> open, footer, clear, cold, coldFooter;
    QList<QList<double>> keystroke(typed.size()), keystrokeFooter(typed.size());
    qint64 total = 0;
    for (int round = 0; round < 5; ++round) {
        grid.clearData();
        QCoreApplication::processEvents();

        t.restart();
        grid.setQuery(kGoodsSql);
        paint(grid);
        open << ms(t);
        t.restart();
        QCoreApplication::processEvents();  // the footer figures
        total = grid.rowCount();
        footer << ms(t);

        // Typing "可乐9" into the search box, key by key: each key until the
        // first filtered rows are painted, then the footer figures that
        // follow in the next turn of the event loop.
        for (int k = 0; k < typed.size(); ++k) {
            t.restart();
            grid.setFilter(GridFilter::containsAny(kSearchFields, typed.at(k)));
            paint(grid);
            keystroke[k] << ms(t);
            t.restart();
            QCoreApplication::processEvents();
            keystrokeFooter[k] << ms(t);
        }

        t.restart();
        grid.clearFilter();
        paint(grid);
        clear << ms(t);
        QCoreApplication::processEvents();

        // "可乐9" pasted at once: nothing to narrow, the database scans every row.
        t.restart();
        grid.setFilter(GridFilter::containsAny(kSearchFields, typed.last()));
        paint(grid);
        cold << ms(t);
        t.restart();
        QCoreApplication::processEvents();
        coldFooter << ms(t);
        grid.clearFilter();
        QCoreApplication::processEvents();
    }
    grid.setFilter(GridFilter::containsAny(kSearchFields, typed.last()));
    const int filtered = grid.rowCount();
    grid.clearFilter();

    // The export and its floor, alternating, each with the process's peak
    // resident memory while it ran (and the resident memory before it).
    QList<double> exports, exportFloors, exportPeaks, floorPeaks;
    double residentBefore = 0;
    for (int round = 0; round < 3; ++round) {
        QFile::remove(dir.path() + "/goods.xlsx");
        benchmem::resetPeak();
        residentBefore = benchmem::residentMiB();
        t.restart();
        exportGridToXlsx(&grid, dir.path() + "/goods.xlsx");
        exports << ms(t);
        exportPeaks << benchmem::peakMiB();
        QFile::remove(dir.path() + "/floor.xlsx");
        benchmem::resetPeak();
        exportFloors << exportFloor(grid, dir.path() + "/floor.xlsx");
        floorPeaks << benchmem::peakMiB();
    }
    const double exportMs = median(exports);
    const double exportFloorMs = median(exportFloors);

    row(QStringLiteral("operation (median of 5 rounds)"), "rows ms", "footer ms", "floor ms");
    row(QStringLiteral("open goods grid, first rows painted"), fig(median(open)), fig(median(footer)),
        fig(median(floorOpen)));
    row(QStringLiteral("  floor of the footer: bare count and sum"), "", "", fig(median(floorAgg)));
    for (int k = 0; k < typed.size(); ++k)
        row(QStringLiteral("typing, key %1: \"%2\"").arg(k + 1).arg(typed.at(k)), fig(median(keystroke[k])),
            fig(median(keystrokeFooter[k])), "");
    row(QStringLiteral("\"可乐9\" at once (every row scanned)"), fig(median(cold)), fig(median(coldFooter)),
        fig(median(floorFilter)));
    row(QStringLiteral("clear the filter, first rows painted"), fig(median(clear)), "", "");
    row(QStringLiteral("export every row to .xlsx (median of 3)"), fig(exportMs), "", fig(exportFloorMs));
    std::printf("\nrows in the grid: %lld (fetched %d), after the filter: %d\n", static_cast<long long>(total),
                grid.model()->fetchedCount(), filtered);
    double worstKey = 0;
    for (const QList<double> &k : keystroke)
        worstKey = std::max(worstKey, median(k));
    std::printf("targets: first rows < 100 ms: %s; filter keystroke < 50 ms: %s (slowest key %.1f ms)\n",
                median(open) < 100 ? "met" : "NOT met", worstKey < 50 ? "met" : "NOT met", worstKey);
    const double exportRatio = exportFloorMs > 0 ? exportMs / exportFloorMs : 0.0;
    std::printf("export: %.1f ms, floor %.1f ms (bare SQLite read + libxlsxwriter, constant memory), ratio %.2f "
                "(target <= 2: %s)\n",
                exportMs, exportFloorMs, exportRatio, exportRatio <= 2 ? "met" : "NOT met");
    std::printf("export peak resident memory %.1f MiB (resident before the exports %.1f MiB), floor's %.1f MiB; "
                "workbook %.1f MiB, floor's %.1f MiB\n",
                median(exportPeaks), residentBefore, median(floorPeaks), QFileInfo(dir.path() + "/goods.xlsx").size() / 1048576.0,
                QFileInfo(dir.path() + "/floor.xlsx").size() / 1048576.0);
    db::closeDatabase();
    return 0;
}
