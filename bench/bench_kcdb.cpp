// Stock transfer benchmark.
//
// Generates account sets with a stock ledger of 10^5 and 10^6 rows (the
// larger one only with --million) and times auditing and cancelling a
// 100-line transfer between the two warehouses, each beside a floor measured
// in the same run: the same ledger rows written, the same stock rows changed
// and each goods' rows of both warehouses read once, by prepared statements
// in one transaction. Medians of five runs.
//
// Usage: jxc_bench_kcdb [--million] [--folder DIR]
#include "core/base/context.h"
#include "core/base/params.h"
#include "core/base/prompt.h"
#include "core/books/cancel.h"
#include "core/books/stockaudit.h"
#include "core/db/db.h"
#include "core/sets/schema.h"
#include "stockbench.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <vector>

using namespace jxc;
using namespace stockbench;

namespace {

constexpr int kLines = 100;
constexpr int kRuns = 5;

qint64 saveTransfer(const QString &number, int first)
{
    Transaction t;
    QSqlQuery line = prepare(QStringLiteral("insert into jxc_dbsp (gl_djh,g_sn,db_sl,db_dj,db_sj,db_zje,a_name) "
                                            "values (?,?,1,5,0,5,'admin')"));
    for (int i = 0; i < kLines; ++i)
        exec(line, {number, goodsCode(first + i)});
    QSqlQuery h = db::run(QStringLiteral("insert into jxc_kcdbd (gl_djh,ck_out,ck_in,db_dbrq,db_status,db_checker,"
                                         "db_chkrq,u_sn,db_note,a_name) values (?,?,?,'2024-06-30',0,'','','100001','',"
                                         "'admin')"),
                          {number, kMain, kOther});
    const qint64 id = db::lastInsertId(h);
    t.commit();
    return id;
}

// What a 100-line transfer's audit (and, removing them, its cancel) cannot
// do without: read the lines, read each goods' ledger rows of both
// warehouses from the transfer date, write two ledger rows per line (or
// delete them), change both stock rows, the header and a log line.
double floorRun(const QString &number, bool cancel)
{
    QSqlQuery lines = prepare(QStringLiteral("select g_sn,db_sl,db_dj from jxc_dbsp where gl_djh=? order by id"));
    QSqlQuery walk = prepare(QStringLiteral("select id,gl_sl,gl_zje from jxc_goodslist where g_sn=? and ck_sn=? and "
                                            "gl_kdrq>=? order by gl_kdrq,id"));
    QSqlQuery ledger = prepare(QStringLiteral(
        "insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,gl_dj,gl_sl,gl_zje,gl_sqsl,gl_sqje,gl_kc,gl_pjjj,"
        "gl_kczje,ghs_name,gl_sysl,gl_dzl) values ('db','FLOOR','2024-06-30',?,?,?,?,?,0,0,0,5,0,'',1,1)"));
    QSqlQuery remove = prepare(QStringLiteral("delete from jxc_goodslist where gl_djh='FLOOR' and g_sn=?"));
    QSqlQuery stock = prepare(QStringLiteral("update jxc_kcsp set kc_sl=kc_sl+0,kc_cbj=kc_cbj where ck_sn=? and g_sn=?"));
    QElapsedTimer timer;
    timer.start();
    {
        Transaction t;
        struct L {
            QString g;
            double q;
            double p;
        };
        std::vector<L> values;
        exec(lines, {number});
        while (lines.next())
            values.push_back({lines.value(0).toString(), lines.value(1).toDouble(), lines.value(2).toDouble()});
        for (const QString &w : {kOther, kMain})
            for (const L &l : values) {
                exec(walk, {l.g, w, QStringLiteral("2024-06-30")});
                while (walk.next()) {
                }
                if (cancel)
                    exec(remove, {l.g});
                else
                    exec(ledger, {l.g, w, l.p, w == kOther ? l.q : -l.q, l.p * l.q});
                exec(stock, {w, l.g});
            }
        db::execSql(QStringLiteral("update jxc_kcdbd set db_status=db_status where gl_djh=?"), {number});
        db::execSql(QStringLiteral("insert into jxc_log (log_time,a_name,log_note) values ('now','admin','floor')"));
        t.commit();
    }
    const double elapsed = ms(timer);
    db::execSql(QStringLiteral("delete from jxc_log where log_time='now'"));
    return elapsed;
}

struct Figures {
    qint64 rows = 0;
    double audit = 0, auditFloor = 0, cancel = 0, cancelFloor = 0;
};

Figures runSet(const QString &folder, qint64 rows)
{
    Figures f;
    f.rows = stockbench::openGenerated(folder, rows);

    // Each timed part starts with the write-ahead log copied back (and none
    // is copied back while one runs), so that none pays for checkpoints of
    // another's writes.
    db::run(QStringLiteral("PRAGMA wal_autocheckpoint=0"));
    const auto checkpoint = [] { db::run(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)")); };
    std::vector<double> audits, auditFloors, cancels, cancelFloors;
    for (int run = 0; run < kRuns; ++run) {
        const QString number = QStringLiteral("DB2406301%1").arg(run + 1, 4, 10, QLatin1Char('0'));
        const int first = 1 + run * kLines;
        const qint64 id = saveTransfer(number, first);
        checkpoint();
        {
            // The statement list (JXC_BENCH_TRACE) of the last run only.
            std::optional<StatementCount> counted;
            if (run == kRuns - 1)
                counted.emplace("the floor");
            auditFloors.push_back(floorRun(number, false));
        }
        // The floor's rows (dated with the transfer, their running values
        // not worked out) stand aside while the audit runs, else its walk
        // rewrites them; they come back, with their ids, for the cancel's
        // floor to delete.
        const bool floorRowsAside = !std::getenv("JXC_FLOOR_ROWS_STAY");
        if (floorRowsAside) {
            db::execSql(QStringLiteral("create temp table floorrows as select * from jxc_goodslist where gl_djh='FLOOR'"));
            db::execSql(QStringLiteral("delete from jxc_goodslist where gl_djh='FLOOR'"));
        }
        checkpoint();
        std::optional<StatementCount> counted;
        if (run == kRuns - 1)
            counted.emplace("the audit");
        QElapsedTimer t;
        t.start();
        const AuditResult r = auditKcdb(id, true);
        audits.push_back(ms(t));
        counted.reset();
        if (r.status != AuditStatus::Posted)
            qFatal("transfer not posted: %s", qPrintable(r.message));
        if (floorRowsAside) {
            db::execSql(QStringLiteral("insert into jxc_goodslist select * from temp.floorrows"));
            db::execSql(QStringLiteral("drop table temp.floorrows"));
        }
        checkpoint();
        cancelFloors.push_back(floorRun(number, true));
        checkpoint();
        t.restart();
        if (!cancelAuditKcdb(number))
            qFatal("transfer not cancelled");
        cancels.push_back(ms(t));
    }
    f.audit = median(audits);
    f.auditFloor = median(auditFloors);
    f.cancel = median(cancels);
    f.cancelFloor = median(cancelFloors);
    db::closeDatabase();
    return f;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const bool million = args.contains(QStringLiteral("--million"));
    const stockbench::BenchFolder benchFolder(args);
    const QString &folder = benchFolder.path();
    ScriptedPrompter prompter;  // the cancel's confirmation answers Yes

    std::vector<Figures> sets;
    sets.push_back(runSet(folder, 100000));
    if (million)
        sets.push_back(runSet(folder, 1000000));

    std::printf("stock transfer benchmark (times in ms, medians of %d)\n", kRuns);
    for (const Figures &f : sets) {
        std::printf("ledger rows %lld\n", f.rows);
        std::printf("  audit of a %d-line transfer   %8.1f  floor %8.1f  ratio %.2f\n", kLines, f.audit, f.auditFloor,
                    f.audit / f.auditFloor);
        std::printf("  cancel of it                  %8.1f  floor %8.1f  ratio %.2f\n", f.cancel, f.cancelFloor,
                    f.cancel / f.cancelFloor);
    }
    if (sets.size() == 2)
        std::printf("flatness 10^6 / 10^5: audit %.2f, cancel %.2f\n", sets[1].audit / sets[0].audit,
                    sets[1].cancel / sets[0].cancel);
    return 0;
}
