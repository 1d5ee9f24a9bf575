// What the stock benchmarks share: prepared statements, timing, medians and
// the generated ledger (goods with kRowsPerPair rows in each of two
// warehouses during 2023, then the stock rows and totals they give); and
// what the report benchmarks over that ledger share: the ledger re-dated
// over 2020-2024, their periods, the figures beside their floors and the
// run over one or two ledger sizes; and the folder the audit benchmarks
// write in with a new account set holding the generated ledger.
#pragma once

#include "benchkit.h"

#include "core/base/prompt.h"
#include "core/db/db.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QSqlDriver>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace stockbench {

using namespace jxc;
using benchkit::exec;
using benchkit::median;
using benchkit::ms;
using benchkit::prepare;

constexpr int kRowsPerPair = 16;
inline const QString kMain = QStringLiteral("100001");
inline const QString kOther = QStringLiteral("100002");

inline QString goodsCode(int i) { return QStringLiteral("G%1").arg(i, 6, 10, QLatin1Char('0')); }

// A ledger of about `rows` rows: goods with kRowsPerPair rows in each of two
// warehouses during 2023, then the stock rows and totals they give.
inline void generate(qint64 rows, QRandomGenerator &rnd)
{
    Transaction t;
    benchkit::BatchInsert goods(QStringLiteral("insert into jxc_goods (g_sn,g_name,g_jm,dw_name,gg_name,color_name,g_kc,"
                                               "g_pjjj,g_scjj,g_jj,g_cgpl,g_xspl,g_jy,gc_sn)"),
                                QStringLiteral("(?,?,?,'个','','',0,0,0,?,0,0,0,'1000')"));
    benchkit::BatchInsert row(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,gl_dj,gl_sl,gl_zje,"
                                             "gl_sqsl,gl_sqje,gl_kc,gl_pjjj,gl_kczje)"),
                              QStringLiteral("(?,?,?,?,?,?,?,?,0,0,?,?,?)"));
    db::execSql(QStringLiteral("insert into jxc_ckxx (ck_sn,ck_name) values (?,'分仓库')"), {kOther});
    const int goodsCount = int(rows / (2 * kRowsPerPair));
    qint64 written = 0;
    for (int i = 1; i <= goodsCount; ++i) {
        const QString g = goodsCode(i);
        goods.add({g, g, g, 5.0});
        for (const QString &w : {kMain, kOther}) {
            double k = 0;
            const double price = 5;
            for (int j = 0; j < kRowsPerPair; ++j) {
                const QString date = QDate(2023, 1, 1).addDays(j * 360 / kRowsPerPair).toString(QStringLiteral("yyyy-MM-dd"));
                const bool in = j == 0 || rnd.bounded(3) == 0;
                const double q = in ? 100 : rnd.bounded(1, 4);
                k += in ? q : -q;
                row.add({in ? QStringLiteral("cj") : QStringLiteral("xs"), QStringLiteral("GEN%1").arg(written / 4),
                         date, g, w, price, q, q * price, k, price, k * price});
                ++written;
            }
        }
    }
    goods.flush();
    row.flush();
    db::execSql(QStringLiteral(
        "insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj,kc_xssl) select g_sn,ck_sn,gl_kc,gl_pjjj,0 from "
        "(select g_sn,ck_sn,gl_kc,gl_pjjj,row_number() over (partition by g_sn,ck_sn order by gl_kdrq desc,id desc) rn "
        "from jxc_goodslist) where rn=1"));
    db::execSql(QStringLiteral("update jxc_goods set g_kc=(select sum(kc_sl) from jxc_kcsp k where k.g_sn=jxc_goods.g_sn),"
                               "g_pjjj=5 where g_sn<>'00000000'"));
    t.commit();
}

// The folder a benchmark writes its books in: the one after --folder
// (made when missing), else a temporary one removed at the end.
class BenchFolder {
public:
    explicit BenchFolder(const QStringList &args)
    {
        m_path = m_tmp.path();
        if (const int i = int(args.indexOf(QStringLiteral("--folder"))); i >= 0 && i + 1 < args.size()) {
            m_path = args.at(i + 1);
            QDir().mkpath(m_path);
        }
    }
    const QString &path() const { return m_path; }

private:
    QTemporaryDir m_tmp;
    QString m_path;
};

// A new account set in `folder` with the generated ledger of about `rows`
// rows (the same book for every audit benchmark); returns the count of its
// ledger rows and says on stderr how long the generation took.
inline qint64 openGenerated(const QString &folder, qint64 rows)
{
    benchkit::openAccountSet(folder);
    QRandomGenerator rnd(7);
    QElapsedTimer gen;
    gen.start();
    generate(rows, rnd);
    const qint64 n = db::getSqlValue(QStringLiteral("select count(*) from jxc_goodslist")).toLongLong();
    std::fprintf(stderr, "generated %lld rows in %.0f ms\n", n, ms(gen));
    return n;
}

// With JXC_BENCH_TRACE set in the environment, the statements SQLite runs on
// the connection while it lives are counted by their text and listed on
// stderr under `title` (most run first): what an operation runs per line,
// beside what its floor runs. With JXC_BENCH_TRACE=time each also shows the
// time SQLite took to run it, in ms summed over its runs, and the list is
// ordered by that time.
class StatementCount {
public:
    explicit StatementCount(const char *title)
        : m_title(title)
    {
        if (!std::getenv("JXC_BENCH_TRACE"))
            return;
        const QVariant v = db::conn().driver()->handle();
        if (qstrcmp(v.typeName(), "sqlite3*") == 0)
            m_db = *static_cast<sqlite3 *const *>(v.constData());
        m_timed = qstrcmp(std::getenv("JXC_BENCH_TRACE"), "time") == 0;
        if (m_db)
            sqlite3_trace_v2(m_db, m_timed ? SQLITE_TRACE_STMT | SQLITE_TRACE_PROFILE : SQLITE_TRACE_STMT,
                             &StatementCount::seen, this);
    }
    ~StatementCount()
    {
        if (!m_db)
            return;
        sqlite3_trace_v2(m_db, 0, nullptr, nullptr);
        std::vector<std::pair<int, std::string>> sorted;
        int total = 0;
        for (const auto &[sql, n] : m_counts) {
            sorted.emplace_back(n, sql);
            total += n;
        }
        std::sort(sorted.begin(), sorted.end(), [this](const auto &a, const auto &b) {
            return m_timed ? m_nanos[a.second] > m_nanos[b.second] : a.first > b.first;
        });
        std::fprintf(stderr, "statements of %s: %d\n", m_title, total);
        for (const auto &[n, sql] : sorted) {
            if (m_timed)
                std::fprintf(stderr, "%6d %9.1f ms  %.160s\n", n, m_nanos[sql] / 1e6, sql.c_str());
            else
                std::fprintf(stderr, "%6d  %.160s\n", n, sql.c_str());
        }
    }
    StatementCount(const StatementCount &) = delete;
    StatementCount &operator=(const StatementCount &) = delete;

private:
    static int seen(unsigned type, void *self, void *stmt, void *x)
    {
        const char *sql = sqlite3_sql(static_cast<sqlite3_stmt *>(stmt));
        auto *me = static_cast<StatementCount *>(self);
        if (type == SQLITE_TRACE_PROFILE)
            me->m_nanos[sql ? sql : "?"] += *static_cast<const sqlite3_int64 *>(x);
        else
            ++me->m_counts[sql ? sql : "?"];
        return 0;
    }
    const char *m_title;
    sqlite3 *m_db = nullptr;
    bool m_timed = false;
    std::map<std::string, int> m_counts;
    std::map<std::string, sqlite3_int64> m_nanos;
};

// An audit beside its floor on five documents, one a day from 2024-06-26 to
// 2024-06-30: each is saved by `save(number, date, index)` (index 0 to 4),
// its floor run by `floor(number)`, then its audit timed; the medians. A
// document the audit does not post stops the bench.
struct AuditMedians {
    double audit = 0;
    double floor = 0;
};
inline AuditMedians auditFiveDays(const char *prefix, const std::function<qint64(const QString &, const QString &, int)> &save,
                                  const std::function<double(const QString &)> &floor,
                                  const std::function<bool(qint64)> &audit)
{
    std::vector<double> audits, floors;
    // Each timed part starts with the write-ahead log copied back (and none
    // is copied back while one runs), so that neither pays for checkpoints
    // of the other's writes.
    if (!benchkit::onServer())
        db::run(QStringLiteral("PRAGMA wal_autocheckpoint=0"));
    const auto checkpoint = [] {
        if (benchkit::onServer())
            return;
        QSqlQuery q = db::run(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)"));
        if (std::getenv("JXC_BENCH_TRACE") && q.next())
            std::fprintf(stderr, "pages in the write-ahead log: %d\n", q.value(1).toInt());
    };
    for (int i = 0; i < 5; ++i) {
        const int day = 26 + i;
        const QString number = QString::fromLatin1(prefix) + QStringLiteral("2406%110001").arg(day);
        const qint64 id = save(number, QStringLiteral("2024-06-%1").arg(day), i);
        {
            // The statement list (JXC_BENCH_TRACE) of the last document only.
            std::optional<StatementCount> counted;
            if (i == 4)
                counted.emplace("the floor");
            checkpoint();
            floors.push_back(floor(number));
        }
        checkpoint();
        std::optional<StatementCount> counted;
        if (i == 4)
            counted.emplace("the audit");
        QElapsedTimer t;
        t.start();
        if (!audit(id))
            qFatal("%s not posted", prefix);
        audits.push_back(ms(t));
    }
    if (!benchkit::onServer())
        db::run(QStringLiteral("PRAGMA wal_autocheckpoint=1000"));
    return {median(audits), median(floors)};
}

// The time of an audit's floor: `work` (the rows the audit writes, by
// prepared statements) with the document's header row written (its status
// column `status` set to itself) and a log line, in one transaction. The
// floor's ledger rows (numbered "FLOOR") and its log line are removed
// afterwards, untimed.
inline double timedFloor(const QString &header, const QString &status, const QString &number,
                         const std::function<void()> &work)
{
    QElapsedTimer timer;
    timer.start();
    {
        Transaction t;
        work();
        db::execSql(QStringLiteral("update %1 set %2=%2 where gl_djh=?").arg(header, status), {number});
        db::execSql(QStringLiteral("insert into jxc_log (log_time,a_name,log_note) values ('now','admin','floor')"));
        t.commit();
    }
    const double elapsed = ms(timer);
    db::execSql(QStringLiteral("delete from jxc_goodslist where gl_djh='FLOOR'"));
    db::execSql(QStringLiteral("delete from jxc_log where log_time='now'"));
    return elapsed;
}

// --- the report benchmarks ---------------------------------------------------------------------

inline qint64 count(const QString &sql)
{
    QSqlQuery q = db::run(sql);
    return q.next() ? q.value(0).toLongLong() : 0;
}

// Reads every value of every row.
inline void readAll(QSqlQuery &q)
{
    const int n = q.record().count();
    while (q.next())
        for (int i = 0; i < n; ++i)
            q.value(i);
}

// A fresh account set in `folder` with the generated ledger of about `rows`
// rows, its dates then spread over 2020-2024 in id order (each goods and
// warehouse keeps its order), so that ids grow with the date as a real
// ledger's do.
inline void generateDated(const QString &folder, qint64 rows)
{
    benchkit::openAccountSet(folder);
    QRandomGenerator rnd(20261212);
    generate(rows, rnd);
    Transaction t;
    const qint64 maxId = qMax<qint64>(1, count(QStringLiteral("select max(id) from jxc_goodslist")));
    // Dates spread over 2020-2024 in id order (each goods and warehouse keeps
    // its order), with the goods and warehouse names the postings write (the
    // ledger detail lists only named rows). The days are looked up in a
    // table of their own, which both engines read alike.
    db::execSql(QStringLiteral("create temp table jxc_bench_days (n integer primary key, d varchar(32))"));
    {
        benchkit::BatchInsert days(QStringLiteral("insert into jxc_bench_days (n,d)"), QStringLiteral("(?,?)"));
        for (int n = 0; n <= 1826; ++n)
            days.add({n, QDate(2020, 1, 1).addDays(n).toString(QStringLiteral("yyyy-MM-dd"))});
    }
    db::execSql(QStringLiteral("update jxc_goodslist set gl_kdrq=(select d.d from jxc_bench_days d where "
                               "d.n=jxc_goodslist.id*1826/?),"
                               "g_name=(select g.g_name from jxc_goods g where g.g_sn=jxc_goodslist.g_sn),"
                               "ck_name=(select w.ck_name from jxc_ckxx w where w.ck_sn=jxc_goodslist.ck_sn)"),
                {maxId});
    db::execSql(QStringLiteral("drop table jxc_bench_days"));
    t.commit();
    benchkit::settleServerTables();
}

struct Period {
    const char *name;
    QDate from;
    QDate to;
};

// A month early in the re-dated ledger, a recent month and all time.
inline const QList<Period> &datedPeriods()
{
    static const QList<Period> p{{"early month", QDate(2020, 2, 1), QDate(2020, 2, 29)},
                                 {"recent month", QDate(2024, 11, 1), QDate(2024, 11, 30)},
                                 {"all time", QDate(2000, 1, 1), QDate(9999, 12, 31)}};
    return p;
}

// One timed figure beside its floor.
struct Figure {
    QString what;
    double time = 0;
    double floor = 0;
};

// The median of `repeat` runs of `f`, in ms.
inline double timed(int repeat, const std::function<void()> &f)
{
    std::vector<double> runs;
    for (int i = 0; i < repeat; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        runs.push_back(ms(t));
    }
    return median(runs);
}

// The main of a report benchmark: [--million | --million-only] [--repeat R] [--folder DIR].
// For a ledger of 10^5 rows (and with --million also 10^6) it runs
// `generate` into the folder, then prints `measure`'s figures (medians of
// R runs, default 5) with their ratios to their floors.
inline int runReportBench(int argc, char **argv, const char *title,
                          const std::function<void(const QString &folder, qint64 rows)> &generate,
                          const std::function<QList<Figure>(int repeat)> &measure)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchkit::useServer(argc, argv);
    const QStringList args = app.arguments();
    int repeat = 5;
    if (const int i = int(args.indexOf(QStringLiteral("--repeat"))); i >= 0 && i + 1 < args.size())
        repeat = qMax(1, args.at(i + 1).toInt());
    QTemporaryDir tmp;
    QString folder = tmp.path();
    if (const int i = int(args.indexOf(QStringLiteral("--folder"))); i >= 0 && i + 1 < args.size())
        folder = args.at(i + 1);
    ScriptedPrompter prompter;

    // --reuse opens the book a run before generated, of the last size it
    // generated, for profiling a window: on SQLite the one in --folder, on a
    // server the set database PGDATABASE names.
    const bool reuse = args.contains(QStringLiteral("--reuse"))
                       && (benchkit::onServer() || args.contains(QStringLiteral("--folder")));
    // --million-only: the 10^6 ledger alone (no 10^5 run before it).
    const bool millionOnly = args.contains(QStringLiteral("--million-only"));
    const bool million = millionOnly || args.contains(QStringLiteral("--million"));
    QList<qint64> sizes;
    if ((!reuse || !million) && !millionOnly)
        sizes << 100000;
    if (million)
        sizes << 1000000;
    std::printf("%s on %s (times in ms, medians of %d)\n", title, benchkit::engineName(), repeat);
    for (qint64 rows : sizes) {
        if (reuse) {
            benchkit::reopenAccountSet(folder);
        } else {
            generate(folder, rows);
        }
        benchkit::settleWriteAheadLog();
        std::printf("ledger rows %lld\n", count(QStringLiteral("select count(*) from jxc_goodslist")));
        for (const Figure &f : measure(repeat))
            std::printf("  %-36s %9.1f  floor %9.1f  ratio %.2f\n", qPrintable(f.what), f.time, f.floor,
                        f.floor > 0 ? f.time / f.floor : 0.0);
        std::fflush(stdout);
    }
    return 0;
}

} // namespace stockbench
