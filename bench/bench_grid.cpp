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
//
// Then, over the ledger detail of all time (the stock benchmarks' dated
// ledger, 10^5 rows; with --million 10^6) in a grid of the detail window's
// columns and footers, multi-row selection on, each with the peak resident
// memory while it ran:
//   - Ctrl+A (select-all), until the rows are painted, and the rows it
//     fetched into the view (the first page: every row counts as selected
//     without being read);
//   - a pass over every selected row (forEachSelectedRow, the visible
//     columns' values), as what acts on the selection reads them;
//   - the export of every row to .xlsx after the select-all;
//   - floors: a bare read of the same statement (every value of every row,
//     SQLite's own interface), and the export's floor (that read written by
//     libxlsxwriter in constant-memory mode).
// Peak memory counts the database file's pages that SQLite's memory map
// makes resident (the first pass over the file in a run pays them); the
// "anon" column is the highest anonymous resident memory sampled every
// 65536 rows, what the pass itself holds.
// Memory targets: select-all, the pass and the export flat in the row count
// (a few MiB over the floors), where fetching every row took over 1 GiB.
//
// Usage: jxc_bench_grid [GOODS_ROWS] [--million] [--repeat R] [--folder DIR]
#include "benchkit.h"
#include "benchmem.h"
#include "stockbench.h"

#include "accounts/jxcmxlogic.h"
#include "core/base/context.h"
#include "core/db/db.h"
#include "core/base/formats.h"
#include "core/db/progress.h"
#include "core/sets/schema.h"
#include "ui/datagrid.h"
#include "ui/formatsetters.h"
#include "ui/gridexport.h"
#include "ui/gridmodel.h"
#include "sheet/sheetwriter.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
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
// Binds `binds` to a statement of SQLite's own interface.
void bindAll(sqlite3_stmt *st, const QVariantList &binds)
{
    for (int i = 0; i < binds.size(); ++i) {
        const QVariant &v = binds.at(i);
        switch (v.metaType().id()) {
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Bool:
            sqlite3_bind_int64(st, i + 1, v.toLongLong());
            break;
        case QMetaType::Double:
            sqlite3_bind_double(st, i + 1, v.toDouble());
            break;
        default:
            if (v.isNull()) {
                sqlite3_bind_null(st, i + 1);
            } else {
                const QByteArray text = v.toString().toUtf8();
                sqlite3_bind_text(st, i + 1, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            }
        }
    }
}

sqlite3 *sqliteHandle() { return *static_cast<sqlite3 *const *>(db::conn().driver()->handle().data()); }

double exportFloor(const DataGrid &grid, const QString &path, const QString &source = kGoodsSql,
                   const QVariantList &binds = {})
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
    sqlite3_stmt *st = nullptr;
    const QByteArray sql = QStringLiteral("select %1 from (%2) s").arg(fields.join(QLatin1Char(',')), source).toUtf8();
    sqlite3_prepare_v2(sqliteHandle(), sql.constData(), -1, &st, nullptr);
    bindAll(st, binds);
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


// The process's anonymous resident memory (heap, not the database file's
// pages that SQLite's memory map makes resident), sampled every 65536 rows:
// its highest value tells what a pass holds apart from the file it reads.
struct AnonSample {
    double max = 0;
    void take() { max = std::max(max, benchmem::statusMiB("RssAnon")); }
    void at(qint64 row)
    {
        if (row % 65536 == 0)
            take();
    }
};

// A progress reporter that samples the anonymous memory at its steps (the
// export's rows).
class SamplingProgress : public Progress {
public:
    AnonSample sample;
    void begin(const QString &, qint64) override { sample.take(); }
    bool step(qint64 done) override
    {
        sample.at(done);
        return true;
    }
    void end() override { sample.take(); }
};

// The floor of a pass over every row: the statement read bare through
// SQLite's own interface, every value of every row taken. Returns ms.
double bareRead(const QString &source, const QVariantList &binds, qint64 *rows, AnonSample *anon)
{
    QElapsedTimer t;
    t.start();
    sqlite3_stmt *st = nullptr;
    const QByteArray sql = source.toUtf8();
    if (sqlite3_prepare_v2(sqliteHandle(), sql.constData(), -1, &st, nullptr) != SQLITE_OK)
        qFatal("prepare failed: %s", sqlite3_errmsg(sqliteHandle()));
    bindAll(st, binds);
    const int columns = sqlite3_column_count(st);
    qint64 n = 0;
    double sink = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        for (int i = 0; i < columns; ++i) {
            if (sqlite3_column_type(st, i) == SQLITE_TEXT)
                sink += sqlite3_column_bytes(st, i);
            else
                sink += sqlite3_column_double(st, i);
        }
        anon->at(++n);
    }
    anon->take();
    sqlite3_finalize(st);
    if (sink == -1)
        std::printf(" ");
    *rows = n;
    return ms(t);
}

// The ledger detail window's grid: its columns (cost columns shown), bands,
// formats and footers.
void designLedgerGrid(DataGrid &grid)
{
    struct Col {
        const char *field, *caption;
        int width;
        const char *band;
    };
    const QList<Col> columns{
        {"gl_djh", "单据号", 120, "商品信息"},    {"gl_kdrq", "开单日期", 90, "商品信息"}, {"ghs_name", "相关单位", 90, "商品信息"},
        {"g_sn", "商品编号", 80, "商品信息"},     {"g_name", "商品名称", 110, "商品信息"}, {"gc_name", "商品类别", 64, "商品信息"},
        {"dw_name", "单位", 40, "商品信息"},      {"gg_name", "规格型号", 60, "商品信息"}, {"dnote", "单据类型", 84, "商品信息"},
        {"ck_name", "仓库名称", 70, "商品信息"},  {"gl_sqsl", "数量", 64, "上期"},         {"gl_sqje", "金额", 80, "上期"},
        {"rksl", "数量", 64, "入库"},             {"rkdj", "单价", 68, "入库"},            {"rkje", "金额", 80, "入库"},
        {"cksl", "数量", 64, "出库"},             {"ckdj", "单价", 68, "出库"},            {"ckje", "金额", 80, "出库"},
        {"gl_kc", "数量", 64, "结存"},            {"gl_pjjj", "单价", 68, "结存"},         {"gl_kczje", "金额", 80, "结存"},
        {"a_name", "操作员", 60, "其他信息"},     {"gl_checker", "审核人", 60, "其他信息"}, {"gl_chkrq", "审核日期", 90, "其他信息"},
        {"t_ph", "备注", 100, "其他信息"}};
    for (const Col &c : columns)
        grid.addColumn(QString::fromUtf8(c.field), QString::fromUtf8(c.caption), c.width)->setBand(QString::fromUtf8(c.band));
    for (const char *f : {"rksl", "cksl", "gl_kc", "gl_sqsl"})
        setSlColumnFormat(grid.column(f));
    for (const char *f : {"rkdj", "rkje", "ckdj", "ckje", "gl_pjjj", "gl_kczje", "gl_sqje"})
        setJeColumnFormat(grid.column(f));
    grid.column("gl_djh")->setFooterCount(QStringLiteral("记录数："));
    for (const char *f : {"rksl", "rkje", "cksl", "ckje"})
        grid.column(f)->setFooterSum();
    grid.setMultiSelect(true);
}

void ctrlA(DataGrid &grid)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    QApplication::sendEvent(grid.view(), &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_A, Qt::ControlModifier);
    QApplication::sendEvent(grid.view(), &release);
}

struct Timed {
    QList<double> ms, peak, anon;
    void add(double t, double p, double a = 0)
    {
        ms << t;
        peak << p;
        anon << a;
    }
};

// Select-all, a pass over the selection and the export over the ledger
// detail of all time, beside their floors, each with its peak memory.
void ledgerPart(const QString &folder, qint64 rows, int repeat)
{
    QElapsedTimer t;
    t.start();
    stockbench::generateDated(folder, rows);
    ctx().gShowCostPrice = true;
    std::printf("\nledger rows written: %lld in %.0f ms\n", static_cast<long long>(stockbench::count(
                                                                QStringLiteral("select count(*) from jxc_goodslist"))),
                ms(t));
    accounts::JxcmxCriteria c;
    c.from = QDate(2000, 1, 1);
    c.to = QDate(9999, 12, 31);
    const accounts::SqlText q = accounts::JxcmxLogic::detailSql(c);

    DataGrid grid;
    designLedgerGrid(grid);
    grid.resize(1340, 600);
    grid.show();
    QCoreApplication::processEvents();
    QStringList visible;
    for (const GridColumn *col : grid.visibleColumns())
        visible << col->field();
    const QString xlsx = folder + QStringLiteral("/ledger.xlsx");
    const QString floorXlsx = folder + QStringLiteral("/ledger-floor.xlsx");

    Timed selectAll, pass, exports, reads, exportFloors;
    qint64 listed = 0, passed = 0, fetched = 0;
    for (int round = 0; round < repeat; ++round) {
        grid.setQuery(q.sql, q.binds);
        QCoreApplication::processEvents();  // the footers
        listed = grid.rowCount();

        benchmem::resetPeak();
        t.restart();
        ctrlA(grid);
        paint(grid);
        selectAll.add(ms(t), benchmem::peakMiB());
        fetched = grid.model()->fetchedCount();

        benchmem::resetPeak();
        std::printf("anonymous resident memory before the pass: %.1f MiB\n", benchmem::statusMiB("RssAnon"));
        SamplingProgress sampling;
        Progress *previous = setProgress(&sampling);
        t.restart();
        double sink = 0;
        passed = 0;
        grid.forEachSelectedRow(
            visible,
            [&](int, const QVariantList &values) {
                ++passed;
                for (const QVariant &v : values)
                    sink += v.isNull() ? 0 : 1;
            },
            QStringLiteral("正在读取数据…"));
        pass.add(ms(t), benchmem::peakMiB(), sampling.sample.max);
        if (sink < 0)
            std::printf(" ");

        QFile::remove(xlsx);
        benchmem::resetPeak();
        sampling.sample = AnonSample();
        t.restart();
        exportGridToXlsx(&grid, xlsx);
        exports.add(ms(t), benchmem::peakMiB(), sampling.sample.max);
        setProgress(previous);

        benchmem::resetPeak();
        qint64 bare = 0;
        AnonSample readAnon;
        const double readMs = bareRead(q.sql, q.binds, &bare, &readAnon);
        reads.add(readMs, benchmem::peakMiB(), readAnon.max);
        if (bare != listed)
            qFatal("bare read gave %lld rows, the grid %lld", static_cast<long long>(bare), static_cast<long long>(listed));

        QFile::remove(floorXlsx);
        benchmem::resetPeak();
        exportFloors.add(exportFloor(grid, floorXlsx, q.sql, q.binds), benchmem::peakMiB());
    }
    if (passed != listed)
        qFatal("the pass handed %lld rows of %lld", static_cast<long long>(passed), static_cast<long long>(listed));

    std::printf("\nledger detail, all time: %lld rows, %d visible columns (median of %d)\n", static_cast<long long>(listed),
                int(visible.size()), repeat);
    std::printf("%s %9s %9s %9s %9s %9s %7s\n", padded(QStringLiteral("operation"), 48).constData(), "ms", "peak MiB",
                "anon MiB", "floor ms", "floor MiB", "ratio");
    const auto line = [](const QString &what, const Timed &a, const Timed *floor) {
        const double fm = floor ? median(floor->ms) : 0;
        const double anon = median(a.anon);
        std::printf("%s %9.1f %9.1f %9s %9s %9s %7s\n", padded(what, 48).constData(), median(a.ms), median(a.peak),
                    anon > 0 ? qPrintable(fig(anon)) : "", floor ? qPrintable(fig(fm)) : "",
                    floor ? qPrintable(fig(median(floor->peak))) : "",
                    floor && fm > 0 ? qPrintable(QString::number(median(a.ms) / fm, 'f', 2)) : "");
    };
    line(QStringLiteral("Ctrl+A (select-all), rows painted"), selectAll, nullptr);
    line(QStringLiteral("pass over every selected row"), pass, &reads);
    line(QStringLiteral("export every row to .xlsx"), exports, &exportFloors);
    line(QStringLiteral("  floor: bare read of the statement"), reads, nullptr);
    std::printf("rows fetched into the view by select-all: %lld (first page %d); workbook %.1f MiB, floor's %.1f MiB\n",
                static_cast<long long>(fetched), GridModel::kFirstPage, QFileInfo(xlsx).size() / 1048576.0,
                QFileInfo(floorXlsx).size() / 1048576.0);
    QFile::remove(xlsx);
    QFile::remove(floorXlsx);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int n = argc > 1 && args.at(1).toInt() > 0 ? args.at(1).toInt() : 100000;
    const bool million = args.contains(QStringLiteral("--million"));
    int repeat = million ? 1 : 3;
    if (const int i = int(args.indexOf(QStringLiteral("--repeat"))); i >= 0 && i + 1 < args.size())
        repeat = std::max(1, args.at(i + 1).toInt());
    stockbench::BenchFolder ledgerFolder(args);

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

    ledgerPart(ledgerFolder.path(), million ? 1000000 : 100000, repeat);
    db::closeDatabase();
    return 0;
}
