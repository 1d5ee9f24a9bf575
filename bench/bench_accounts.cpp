// Partner-ledger benchmark.
//
// Generates an account set with 5,000 customers and 10^5 partner-ledger rows
// (two years of receivables and collections), then times, each beside a
// floor measured in the same run:
//   (a) the recalculation of every customer's running balances from
//       2000-01-01 (floor: one select of the rows and the same balances
//       written by one prepared update per row, in one transaction);
//   (b) the detail and (c) the summary search of the receivables ledger, for
//       all time and for one month (floor: one plain select of the same
//       ledger rows, the faster of its index walk and a full scan), each
//       read whole and as the window shows it (a grid: its first page, then
//       its footers).
// Prints the figures and the ratios (targets: (a) within 2x, (b) and (c)
// within 3x).
//
// Usage: jxc_bench_accounts [--customers N] [--rows N | --million] [--server] [--repeat R]
#include "benchkit.h"
#include "statbench.h"

#include "accounts/ledgerlogic.h"
#include "core/base/context.h"
#include "core/base/params.h"
#include "core/db/db.h"
#include "core/sets/schema.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace jxc;
using benchkit::median;
using benchkit::ms;
using benchkit::prepare;
using namespace jxc::accounts;

namespace {

void run(QSqlQuery &q, const QVariantList &binds)
{
    for (int i = 0; i < binds.size(); ++i)
        q.bindValue(i, binds.at(i));
    if (!q.exec())
        qFatal("exec failed: %s", qPrintable(q.lastError().text()));
}

QString customer(int i) { return QString::number(100002 + i); }

void generate(int customers, int rows)
{
    Transaction t;
    QSqlQuery kh = prepare(QStringLiteral("insert into jxc_khxx (kh_sn,kh_name,kh_jm,kh_tele,kh_address,kh_lwje,kh_forbid,"
                                           "kt_sn) values (?,?,?,'','',0,0,'1000')"));
    for (int i = 0; i < customers; ++i)
        run(kh, {customer(i), QStringLiteral("客户%1").arg(i), QStringLiteral("KH%1").arg(i)});
    // Many rows to a statement: a server takes them in reasonable time.
    benchkit::BatchInsert y(QStringLiteral("insert into jxc_ysyfk (gl_djh,k_rq,k_fkfs,k_yfje,k_sfje,k_qcje,k_yhje,k_ljje,"
                                           "k_flag,k_type,k_djlx,k_djtxt,k_note,u_sn,a_name,k_ghskh)"),
                            QStringLiteral("(?,?,'',?,?,0,0,0,?,'kh',?,?,'','100001','admin',?)"));
    QRandomGenerator rng(20240601);
    const QDate start(2023, 1, 1);
    for (int i = 0; i < rows; ++i) {
        const bool up = rng.bounded(3) != 0;
        const double amount = rng.bounded(100000) / 100.0;
        const QDate d = start.addDays(rng.bounded(730));
        const QString code = up ? QStringLiteral("YS") : QStringLiteral("SK");
        y.add({code + d.toString(QStringLiteral("yyMMdd")) + QString::number(10001 + i % 80000), d.toString(Qt::ISODate),
                up ? amount : 0.0, up ? 0.0 : amount, up ? 1 : -1, code,
                 up ? QStringLiteral("增加应收款") : QStringLiteral("收款"), customer(rng.bounded(customers))});
    }
    y.flush();
    t.commit();
    benchkit::settleServerTables();
}

void clearBalances()
{
    db::execSql(QStringLiteral("update jxc_ysyfk set k_ljje=0"));
    db::execSql(QStringLiteral("update jxc_khxx set kh_lwje=0"));
}

// The floor of the recalculation: the rows read once, their balances
// written by one prepared update per row in one transaction.
double recalcFloor()
{
    QElapsedTimer t;
    t.start();
    Transaction tx;
    const QString rows = QStringLiteral("select id,k_ghskh,k_qcje,k_yfje,k_sfje from jxc_ysyfk where k_type='kh' "
                                        "order by k_ghskh,k_rq,id");
    // On a server the driver reads the rows whole before the updates run on
    // the same connection (as the program's own path does).
    QSqlQuery read(db::conn());
    if (benchkit::onServer()) {
        read = db::run(rows);
    } else {
        read.setForwardOnly(true);
        if (!read.exec(rows))
            qFatal("floor select failed");
    }
    QSqlQuery up = prepare(QStringLiteral("update jxc_ysyfk set k_ljje=? where id=?"));
    QString partner;
    double balance = 0;
    while (read.next()) {
        if (read.value(1).toString() != partner) {
            partner = read.value(1).toString();
            balance = 0;
        }
        balance = textNumber(numberText(balance + read.value(2).toDouble() + read.value(3).toDouble() - read.value(4).toDouble()));
        run(up, {balance, read.value(0)});
    }
    tx.commit();
    return ms(t);
}

qint64 drain(const QString &sql, const QVariantList &binds)
{
    if (benchkit::onServer()) {
        // Through the program's own path: the server's spelling, prepared once.
        QSqlQuery q = db::run(sql, binds);
        qint64 n = 0;
        while (q.next())
            ++n;
        return n;
    }
    QSqlQuery q(db::conn());
    q.setForwardOnly(true);
    if (!q.prepare(sql))
        qFatal("prepare failed: %s", qPrintable(q.lastError().text()));
    for (int i = 0; i < binds.size(); ++i)
        q.bindValue(i, binds.at(i));
    if (!q.exec())
        qFatal("exec failed: %s", qPrintable(q.lastError().text()));
    qint64 n = 0;
    while (q.next())
        ++n;
    return n;
}

double timed(const std::function<void()> &f)
{
    QElapsedTimer t;
    t.start();
    f();
    return ms(t);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchkit::useServer(argc, argv);
    int customers = 5000;
    int rows = 100000;
    int repeat = 3;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--customers"))
            customers = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--rows"))
            rows = args[i + 1].toInt();
        else if (args[i] == QLatin1String("--repeat"))
            repeat = qMax(1, args[i + 1].toInt());
    }
    if (benchkit::hasFlag(argc, argv, "--million"))
        rows = 1000000;

    QTemporaryDir dir;
    benchkit::openAccountSet(dir.path());

    const double gen = timed([&] { generate(customers, rows); });

    std::printf("partner ledger on %s: %d customers, %d rows (generated in %.0f ms)\n", benchkit::engineName(), customers, rows, gen);

    const LedgerLogic logic(receivablesLedger());
    std::vector<double> recalc, floor;
    for (int r = 0; r < repeat; ++r) {
        clearBalances();
        recalc.push_back(timed([&] { logic.recalculate(QString(), QString(), QDate(2000, 1, 1)); }));
        const QString check = db::getSqlValue(QStringLiteral("select round(sum(k_ljje),2) from jxc_ysyfk"));
        clearBalances();
        floor.push_back(recalcFloor());
        if (db::getSqlValue(QStringLiteral("select round(sum(k_ljje),2) from jxc_ysyfk")) != check)
            qFatal("the floor wrote other balances than the recalculation");
    }
    std::printf("  %-46s %10s %10s %7s\n", "operation", "time ms", "floor ms", "ratio");
    auto line = [](const char *what, double t, double f, const char *target) {
        std::printf("  %-46s %10.1f %10.1f %7.2f  %s\n", what, t, f, f > 0 ? t / f : 0.0, target);
    };
    line("(a) recalculation from 2000-01-01, all", median(recalc), median(floor), "(target <= 2)");

    struct Period {
        const char *name;
        QDate from, to;
    };
    const Period periods[] = {{"all time", QDate(2000, 1, 1), QDate(9999, 12, 31)},
                              {"one month", QDate(2024, 6, 1), QDate(2024, 6, 30)}};
    for (const Period &p : periods) {
        LedgerCriteria c;
        c.from = p.from;
        c.to = p.to;
        const AccountSql detail = logic.detailSql(c);
        const AccountSql summary = logic.summarySql(c);
        // The floor's plain select, the partner ledger read through its
        // (kind, partner, date) index or by a full scan: the faster counts.
        // (A server's planner takes no such hints: both are its own plan.)
        const bool hints = !benchkit::onServer();
        const QString plainIndexed =
            QStringLiteral("select * from jxc_ysyfk%1 where k_type='kh' and k_rq>=? and k_rq<=?")
                .arg(hints ? QStringLiteral(" indexed by idx_jxc_ysyfk_k_type_k_ghskh_k_rq_id") : QString());
        const QString plainScan = QStringLiteral("select * from jxc_ysyfk%1 where k_type='kh' and k_rq>=? and k_rq<=?")
                                      .arg(hints ? QStringLiteral(" not indexed") : QString());
        const QVariantList plainBinds{p.from.toString(Qt::ISODate), p.to.toString(Qt::ISODate) + QStringLiteral(" 23:59:59")};
        std::vector<double> d, s, f, fi, fs;
        qint64 detailRows = 0, summaryRows = 0, floorRows = 0;
        for (int r = 0; r < repeat; ++r) {
            d.push_back(timed([&] { detailRows = drain(detail.sql, detail.binds); }));
            s.push_back(timed([&] { summaryRows = drain(summary.sql, summary.binds); }));
            fi.push_back(timed([&] { floorRows = drain(plainIndexed, plainBinds); }));
            fs.push_back(timed([&] { floorRows = drain(plainScan, plainBinds); }));
        }
        f.push_back(std::min(median(fi), median(fs)));
        std::printf("  period %s: %lld ledger rows, detail %lld lines, summary %lld partners; floor by index %.1f ms, "
                    "by scan %.1f ms\n",
                    p.name, static_cast<long long>(floorRows), static_cast<long long>(detailRows),
                    static_cast<long long>(summaryRows), median(fi), median(fs));
        line("(b) detail search", median(d), median(f), "(target <= 3)");
        line("(c) summary search", median(s), median(f), "(target <= 3)");
        // As the window shows them: the grid's first page, then its footers.
        const statbench::GridTimes dg = statbench::gridTimes(
            repeat, detail.sql, detail.binds, {QStringLiteral("k_qcje"), QStringLiteral("k_yfje"), QStringLiteral("k_sfje")});
        const statbench::GridTimes sg =
            statbench::gridTimes(repeat, summary.sql, summary.binds,
                                 {QStringLiteral("qcje"), QStringLiteral("yfje"), QStringLiteral("sfje"), QStringLiteral("wfje")});
        line("(b) detail in the grid: first page", dg.page, median(f), "");
        line("(b) detail in the grid: footers", dg.footers, median(f), "");
        line("(b) detail in the grid: first page and footers", dg.both(), median(f), "(target <= 3)");
        line("(c) summary in the grid: first page and footers", sg.both(), median(f), "(target <= 3)");
    }
    db::closeDatabase();
    return 0;
}
