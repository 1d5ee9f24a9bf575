// Opening benchmark: the check a set file of about 10^6 ledger rows passes
// before it is used, from the file alone (no master database, no window).
//
//   first open   the file is not known (FileCheckPurpose::Open): its pages
//                are read (quick_check through the memory map), its schema
//                checked and its kept totals and last rows compared with
//                its ledger
//   reopen       the program closed the file itself and finds it unchanged
//                (FileCheckPurpose::Reopen): schema and header only
//
// Beside them, on the check's own read-only connection: the comparison of
// the kept tables with the ledger, whole and in its two parts (the totals;
// the kept last rows), and the floor: a bare quick_check through a memory
// map on a connection of its own. Each cold (the file's pages dropped from
// the page cache first, as far as the kernel lets) and warm (right after a
// run).
//
// The book is the dated ledger of the statistics benches (generateDated),
// generated once into --folder and reused from there by later runs.
//
//   jxc_bench_opencheck [rows] [--folder <folder>] [--repeat R]
#include "benchkit.h"
#include "pagecache.h"
#include "stockbench.h"

#include "core/books/ledgertotals.h"
#include "core/db/sqlitecheck.h"
#include "core/sets/restore.h"
#include "core/sets/upgrade.h"

#include <QApplication>
#include <cstdio>
#include <sqlite3.h>

using namespace jxc;
using benchkit::median;
using benchkit::dropFromCache;
using benchkit::bareCheck;
using benchkit::ms;

namespace {

double fileCheck(const QString &path, FileCheckPurpose purpose)
{
    QElapsedTimer t;
    t.start();
    const AccountSetFileCheck check = checkAccountSetFile(path, purpose);
    const double elapsed = ms(t);
    if (!check.ok || check.totalsDisagree)
        qFatal("the generated set did not pass its check: %s", qPrintable(check.reason));
    return elapsed;
}

// The check's read of the pages (quick_check) on its own connection.
double pages(const QString &path)
{
    QElapsedTimer t;
    t.start();
    sqlitecheck::FileReader source(path);
    const std::optional<QStringList> lines = source.checkPages(false);
    const double elapsed = ms(t);
    if (!lines || lines->value(0) != QLatin1String("ok"))
        qFatal("the generated set's pages did not pass");
    return elapsed;
}

// `sql` on the check's own kind of connection, its answer required to be 1.
double statement(const QString &path, const QString &sql)
{
    QElapsedTimer t;
    t.start();
    const sqlitecheck::FileReader source(path);
    const QString answer = source.firstColumn(sql).value(0);
    const double elapsed = ms(t);
    if (answer != QLatin1String("1"))
        qFatal("the kept tables disagree with the generated ledger");
    return elapsed;
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const qint64 rows = args.size() > 1 && args.at(1).toLongLong() > 0 ? args.at(1).toLongLong() : 1000000;
    int repeat = 3;
    if (const int i = int(args.indexOf(QStringLiteral("--repeat"))); i >= 0 && i + 1 < args.size())
        repeat = qMax(1, args.at(i + 1).toInt());
    stockbench::BenchFolder folder(args);
    const QString set = folder.path() + QStringLiteral("/data/jxc.db");
    if (QFileInfo::exists(set)) {
        benchkit::reopenAccountSet(folder.path());
    } else {
        QElapsedTimer gen;
        gen.start();
        stockbench::generateDated(folder.path(), rows);
        std::fprintf(stderr, "generated in %.0f ms\n", ms(gen));
    }
    // A set the program made carries its version from its first login on
    // (the upgrade writes it); the check compares the kept tables of a set
    // of the program's own version only.
    db::execSql(QStringLiteral("update jxc_xtcs set cs_employdate=?"), {QString::fromLatin1(schema::kSchemaVersion)});
    benchkit::settleWriteAheadLog();
    const qint64 ledger = db::getSqlValue(QStringLiteral("select count(*) from jxc_goodslist")).toLongLong();
    const qint64 kept = db::getSqlValue(QStringLiteral("select count(*) from jxc_gllast")).toLongLong();
    db::closeDatabase();
    std::printf("opening check on %s (%.0f MB): ledger rows %lld, kept last rows %lld\n", qPrintable(set),
                QFileInfo(set).size() / 1048576.0, ledger, kept);

    const QString whole = ledgerTotalsAgreementSql();
    const QString last = ledgerLastAgreementSql();
    const QString totals = QString(whole).replace(last, QStringLiteral("select 1"));
    struct Row {
        const char *what;
        std::function<double()> run;
        QList<double> cold, warm;
    };
    QList<Row> table{
        {"floor: bare quick_check, mmap", [&] { return bareCheck(set); }, {}, {}},
        {"  its pages, on the check's connection", [&] { return pages(set); }, {}, {}},
        {"first open: the file's check", [&] { return fileCheck(set, FileCheckPurpose::Open); }, {}, {}},
        {"reopen: the file's check", [&] { return fileCheck(set, FileCheckPurpose::Reopen); }, {}, {}},
        {"kept tables vs ledger, whole", [&] { return statement(set, whole); }, {}, {}},
        {"  the totals alone", [&] { return statement(set, totals); }, {}, {}},
        {"  the last rows alone", [&] { return statement(set, last); }, {}, {}},
    };
    for (int i = 0; i < repeat; ++i) {
        for (Row &r : table) {
            dropFromCache(set);
            r.cold << r.run();
            r.warm << r.run();
        }
    }
    std::printf("%-40s %10s %10s\n", qPrintable(QStringLiteral("ms (median of %1)").arg(repeat)), "cold", "warm");
    for (const Row &r : table)
        std::printf("%-40s %10.1f %10.1f\n", r.what, median(r.cold), median(r.warm));
    return 0;
}
