// Several desks auditing at once on one account set.
//
// Makes one account set (a file, or with --server a database of the
// PostgreSQL server libpq's variables name) by the schema code, with goods
// that each hold a large opening stock, then for each count of desks N
// (1, 2, 4 and 8 unless --desks says otherwise) starts N desk processes: the
// bench itself again with --desk, each with a program folder and a
// connection of its own. When every desk is connected they start together
// and, for a fixed time (--seconds) or a fixed count of audits each
// (--count), save a purchase receipt or a sale (alternately) and audit it by
// the program's own audit routine.
//
// Each desk times every audit from its begin to its commit, and within it
// the wait for the set's write lock: the audit runs inside a transaction the
// desk opens first (the audit's own transactions become savepoints of it),
// so the lock is taken, and its wait timed, by that transaction's begin
// (db::beginWrite, the same wait the audit's own begin has). The work is the
// rest. The saves take the lock the same way and are timed the same way: a
// desk's waits are those of its saves and its audits.
//
// Printed for each N: the audits per second of all desks together (audits
// over the time from the start until the last desk's last commit), its ratio
// to one desk alone, the share of that time some desk held the lock, and per
// desk its audits, the median audit (begin to commit), the median work, the
// 95th percentile of its audits' waits, of its saves' waits and of all its
// waits, the longest wait, and that percentile over the median audit.
// Targets: N desks together at least the throughput of one desk; no desk's
// 95th-percentile wait above 8 times its audit time. Every round starts from
// a copy of the same generated book, so that the rounds compare like with
// like (a book grown by the earlier rounds' audits would make the later
// rounds slower for its size alone). After each round its books are checked:
// every saved document audited once, one ledger row per line, no number
// twice.
//
// Usage: jxc_bench_desks [--server] [--desks 1,2,4,8 (at most 9)] [--seconds S | --count C]
//                        [--lines L] [--goods G] [--pause MS] [--repeat K] [--folder DIR]
// (--pause: each desk rests MS ms after each audit, as an operator between
// documents; the default 0 keeps the lock as busy as the desks can)
// (--repeat: the list of desk counts is run K times over; each count's
// figures are then the median of its K rounds, its worst wait the worst)
// (a desk: jxc_bench_desks --desk K --set FILE|DATABASE --round R --folder DIR ...)
#include "benchkit.h"

#include "core/base/context.h"
#include "core/base/params.h"
#include "core/books/posting.h"
#include "core/db/db.h"
#include "core/db/engine.h"
#include "core/db/transaction.h"
#include "core/sets/schema.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

using namespace jxc;
using benchkit::median;
using benchkit::ms;

namespace {

const QString kMain = QStringLiteral("100001");
const QString kPartner = QStringLiteral("100001");  // the built-in supplier and customer

QString goodsCode(int i) { return QStringLiteral("G%1").arg(i, 6, 10, QLatin1Char('0')); }

struct Options {
    QList<int> desks{1, 2, 4, 8};
    double seconds = 20;
    int count = 0;  // audits per desk; 0: for `seconds`
    int lines = 20;
    int goods = 2000;
    int pause = 0;  // ms a desk rests after each audit (an operator's time at the keys)
    int repeat = 1;  // times the list of desk counts is run, one after the other
    QString folder;
};

QString argAfter(const QStringList &args, const QString &flag)
{
    const int i = int(args.indexOf(flag));
    return i >= 0 && i + 1 < args.size() ? args.at(i + 1) : QString();
}

Options readOptions(const QStringList &args)
{
    Options o;
    if (const QString v = argAfter(args, QStringLiteral("--desks")); !v.isEmpty()) {
        o.desks.clear();
        // One digit of a document's number names its desk.
        for (const QString &n : v.split(QLatin1Char(',')))
            o.desks << std::clamp(n.toInt(), 1, 9);
    }
    if (const QString v = argAfter(args, QStringLiteral("--seconds")); !v.isEmpty())
        o.seconds = v.toDouble();
    if (const QString v = argAfter(args, QStringLiteral("--count")); !v.isEmpty())
        o.count = v.toInt();
    if (const QString v = argAfter(args, QStringLiteral("--lines")); !v.isEmpty())
        o.lines = std::max(1, v.toInt());
    if (const QString v = argAfter(args, QStringLiteral("--goods")); !v.isEmpty())
        o.goods = std::max(o.lines, v.toInt());
    if (const QString v = argAfter(args, QStringLiteral("--pause")); !v.isEmpty())
        o.pause = std::max(0, v.toInt());
    if (const QString v = argAfter(args, QStringLiteral("--repeat")); !v.isEmpty())
        o.repeat = std::max(1, v.toInt());
    o.folder = argAfter(args, QStringLiteral("--folder"));
    return o;
}

// The flags a desk passes on from the bench.
QStringList deskArguments(const Options &o)
{
    QStringList a{QStringLiteral("--seconds"), QString::number(o.seconds), QStringLiteral("--count"),
                  QString::number(o.count),    QStringLiteral("--lines"),  QString::number(o.lines),
                  QStringLiteral("--goods"),   QString::number(o.goods),  QStringLiteral("--pause"),
                  QString::number(o.pause)};
    if (benchkit::onServer())
        a << QStringLiteral("--server");
    return a;
}

QString loadAverage()
{
    QFile f(QStringLiteral("/proc/loadavg"));
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("?");
    return QString::fromLatin1(f.readAll()).section(QLatin1Char(' '), 0, 2);
}

// --- the set -------------------------------------------------------------------------------------

// Goods G000001.. each with an opening receipt of 10^6 pieces at 5 in the
// main warehouse (its ledger row, stock row and total), so no sale of the
// bench meets a shortage.
void generate(int goods)
{
    Transaction t;
    benchkit::BatchInsert g(QStringLiteral("insert into jxc_goods (g_sn,g_name,g_jm,dw_name,gg_name,color_name,g_kc,"
                                           "g_pjjj,g_scjj,g_jj,g_sj,g_cgpl,g_xspl,g_jy,gc_sn)"),
                            QStringLiteral("(?,?,?,'个','','',1000000,5,5,5,12,0,0,0,'1000')"));
    benchkit::BatchInsert row(QStringLiteral("insert into jxc_goodslist (gl_flag,gl_djh,gl_kdrq,g_sn,ck_sn,gl_dj,gl_sl,"
                                             "gl_zje,gl_sqsl,gl_sqje,gl_kc,gl_pjjj,gl_kczje)"),
                              QStringLiteral("('cj','QC','2023-12-31',?,?,5,1000000,5000000,0,0,1000000,5,5000000)"));
    benchkit::BatchInsert stock(QStringLiteral("insert into jxc_kcsp (g_sn,ck_sn,kc_sl,kc_cbj,kc_xssl)"),
                                QStringLiteral("(?,?,1000000,5,0)"));
    for (int i = 1; i <= goods; ++i) {
        const QString code = goodsCode(i);
        g.add({code, QStringLiteral("商品%1号").arg(i), code});
        row.add({code, kMain});
        stock.add({code, kMain});
    }
    g.flush();
    row.flush();
    stock.flush();
    t.commit();
    benchkit::settleServerTables();
}

// --- a desk --------------------------------------------------------------------------------------

// A pending purchase receipt (kind 0) or sale (kind 1) of `lines` goods from
// `first` on, saved in one transaction as a document window's save writes
// header and lines; returns the header's id.
qint64 saveDocument(int kind, const QString &number, const QString &date, int first, int lines)
{
    Transaction t;
    qint64 id = 0;
    if (kind == 0) {
        QSqlQuery h = db::run(QStringLiteral("insert into jxc_jhd (gl_djh,ghs_sn,ck_sn,j_jhrq,j_yfje,j_sfje,u_sn,j_note,"
                                             "a_name,j_status,j_yhje,j_th,j_jsfs) values (?,?,?,?,?,?,'100001','',"
                                             "'admin',0,0,0,1)"),
                              {number, kPartner, kMain, date, 75.0 * lines, 75.0 * lines});
        id = db::lastInsertId(h);
        QSqlQuery line(db::conn());
        line.prepare(QStringLiteral("insert into jxc_jhsp (gl_djh,jh_dj,jh_sl,jh_zje,g_sn,a_name,t_ph) "
                                    "values (?,7.5,10,75,?,'admin','')"));
        for (int i = 0; i < lines; ++i)
            benchkit::exec(line, {number, goodsCode(first + i)});
    } else {
        QSqlQuery h = db::run(QStringLiteral("insert into jxc_lsxsd (gl_djh,kh_sn,ck_sn,ls_xsrq,ls_yfje,ls_sfje,u_sn,"
                                             "ls_note,a_name,ls_status,ls_yhje,ls_th,ls_jsfs) values (?,?,?,?,?,?,"
                                             "'100001','','admin',0,0,0,1)"),
                              {number, kPartner, kMain, date, 24.0 * lines, 24.0 * lines});
        id = db::lastInsertId(h);
        QSqlQuery line(db::conn());
        line.prepare(QStringLiteral("insert into jxc_lsxssp (gl_djh,g_sn,ls_dj,ls_sl,ls_zje,ls_cbj,ls_zcb,a_name,ls_dzl,"
                                    "ls_zhje,t_ph,t_zp) values (?,?,12,2,24,5,10,'admin',1,24,'','')"));
        for (int i = 0; i < lines; ++i)
            benchkit::exec(line, {number, goodsCode(first + i)});
    }
    t.commit();
    return id;
}

// One desk: connects to the set under its own program folder, says
// "ready", waits for "go" on its input, then saves and audits until its
// time or count is over, and prints every audit's and every save's time
// and lock wait, then its totals.
// Connects the program to the set `set`: a database of the server, or a file.
void openBook(const QString &set)
{
    if (benchkit::onServer()) {
        db::ServerAddress a = db::serverAddressFromEnvironment();
        a.database = set;
        db::connectServerDatabase(a);
    } else {
        db::connectDatabasePath(set);
    }
}

int runDesk(const QStringList &args, const Options &o)
{
    const int desk = argAfter(args, QStringLiteral("--desk")).toInt();
    const int round = argAfter(args, QStringLiteral("--round")).toInt();
    const QString set = argAfter(args, QStringLiteral("--set"));
    QDir().mkpath(o.folder + QStringLiteral("/data"));
    db::setProgramFolder(o.folder);
    openBook(set);
    benchkit::logInAsAdmin();

    // Each round has a day of its own, each desk a digit of the number: the
    // desks' numbers never meet, so no audit renumbers.
    const QDate day = QDate(2024, 6, 1).addDays(round);
    const QString date = day.toString(QStringLiteral("yyyy-MM-dd"));
    const QString numberDay = day.toString(QStringLiteral("yyMMdd"));
    QRandomGenerator rnd(quint32(1000 * round + desk));

    std::printf("ready\n");
    std::fflush(stdout);
    std::string go;
    if (!std::getline(std::cin, go) || go != "go")
        return 2;

    std::vector<double> audits, waits, saves, saveWaits;
    QElapsedTimer clock;
    clock.start();
    double lastCommit = 0;
    for (int n = 0;; ++n) {
        if (o.count > 0 ? n >= o.count : clock.elapsed() >= qint64(o.seconds * 1000))
            break;
        const int kind = n % 2;
        const QString number = (kind == 0 ? QStringLiteral("CJ") : QStringLiteral("XS")) + numberDay
            + QString::number(desk) + QStringLiteral("%1").arg(n + 1, 4, 10, QLatin1Char('0'));
        const int first = 1 + int(rnd.bounded(o.goods - o.lines + 1));

        // The save's own transaction takes the lock as any write does; its
        // wait is the begin of a transaction opened around it.
        qint64 id = 0;
        {
            QElapsedTimer t;
            t.start();
            Transaction lock;
            const double wait = ms(t);
            id = saveDocument(kind, number, date, first, o.lines);
            lock.commit();
            saves.push_back(ms(t));
            saveWaits.push_back(wait);
        }

        QElapsedTimer t;
        t.start();
        Transaction lock;
        const double wait = ms(t);
        const AuditResult r = kind == 0 ? auditCgjh(id) : auditSpxs(id);
        if (r.status != AuditStatus::Posted) {
            std::fprintf(stderr, "desk %d: %s not posted (%s)\n", desk, qPrintable(number), qPrintable(r.message));
            return 1;
        }
        lock.commit();
        audits.push_back(ms(t));
        waits.push_back(wait);
        lastCommit = ms(clock);
        if (o.pause > 0)
            QThread::msleep(ulong(o.pause));
    }
    for (size_t i = 0; i < audits.size(); ++i)
        std::printf("audit %.3f %.3f\n", audits[i], waits[i]);
    for (size_t i = 0; i < saves.size(); ++i)
        std::printf("save %.3f %.3f\n", saves[i], saveWaits[i]);
    std::printf("done %zu %.3f\n", audits.size(), lastCommit);
    std::fflush(stdout);
    db::closeDatabase();
    return 0;
}

// --- the rounds ----------------------------------------------------------------------------------

// The value below which 95 of 100 values lie (nearest rank), 0 for none.
double percentile95(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t rank = size_t(std::ceil(0.95 * double(v.size())));
    return v[std::max<size_t>(rank, 1) - 1];
}

struct DeskFigures {
    std::vector<double> audits, waits;     // per audit: begin to commit, its lock wait
    std::vector<double> saves, saveWaits;  // per save: the same
    double lastCommit = 0;                 // ms from the start
    double auditMedian() const { return median(audits); }
    double workMedian() const
    {
        std::vector<double> work;
        for (size_t i = 0; i < audits.size(); ++i)
            work.push_back(audits[i] - waits[i]);
        return median(work);
    }
    // Every lock wait of the desk, its saves' and its audits'.
    double waitP95() const
    {
        std::vector<double> all = waits;
        all.insert(all.end(), saveWaits.begin(), saveWaits.end());
        return percentile95(all);
    }
    // The time the desk held the lock: its saves and audits less their waits.
    double held() const
    {
        double sum = 0;
        for (size_t i = 0; i < audits.size(); ++i)
            sum += audits[i] - waits[i];
        for (size_t i = 0; i < saves.size(); ++i)
            sum += saves[i] - saveWaits[i];
        return sum;
    }
};

struct Round {
    int desks = 0;
    std::vector<DeskFigures> figures;
    double window = 0;  // ms until the last desk's last commit
    qint64 audits() const
    {
        qint64 n = 0;
        for (const DeskFigures &f : figures)
            n += qint64(f.audits.size());
        return n;
    }
    double perSecond() const { return window > 0 ? audits() * 1000.0 / window : 0; }
    // The share of the time some desk held the set's lock (the writes of one
    // set follow each other, so it cannot exceed 1 but by timing noise).
    double lockBusy() const
    {
        double sum = 0;
        for (const DeskFigures &f : figures)
            sum += f.held();
        return window > 0 ? sum / window : 0;
    }
};

// Starts `desks` desk processes on the set, lets them go together once all
// are connected, and gathers what they print.
Round runRound(const Options &o, const QString &set, const QString &folder, int desks, int round)
{
    std::vector<std::unique_ptr<QProcess>> processes;
    for (int k = 1; k <= desks; ++k) {
        auto p = std::make_unique<QProcess>();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList args{QStringLiteral("--desk"), QString::number(k), QStringLiteral("--round"), QString::number(round),
                         QStringLiteral("--set"), set, QStringLiteral("--folder"),
                         folder + QStringLiteral("/desk%1").arg(k)};
        p->start(QCoreApplication::applicationFilePath(), args + deskArguments(o));
        if (!p->waitForStarted())
            qFatal("desk %d did not start", k);
        processes.push_back(std::move(p));
    }
    for (auto &p : processes) {
        while (!p->canReadLine())
            if (!p->waitForReadyRead(60000))
                qFatal("a desk did not connect");
        if (p->readLine().trimmed() != "ready")
            qFatal("a desk did not say it was ready");
    }
    for (auto &p : processes) {
        p->write("go\n");
        p->waitForBytesWritten();
    }
    Round r;
    r.desks = desks;
    for (auto &p : processes) {
        if (!p->waitForFinished(int(o.seconds * 1000) + 15 * 60 * 1000) || p->exitCode() != 0)
            qFatal("a desk failed (exit code %d)", p->exitCode());
        DeskFigures f;
        const QList<QByteArray> lines = p->readAllStandardOutput().split('\n');
        for (const QByteArray &line : lines) {
            const QList<QByteArray> w = line.split(' ');
            if (w.at(0) == "audit" && w.size() == 3) {
                f.audits.push_back(w.at(1).toDouble());
                f.waits.push_back(w.at(2).toDouble());
            } else if (w.at(0) == "save" && w.size() == 3) {
                f.saves.push_back(w.at(1).toDouble());
                f.saveWaits.push_back(w.at(2).toDouble());
            } else if (w.at(0) == "done" && w.size() == 3) {
                f.lastCommit = w.at(2).toDouble();
            }
        }
        r.window = std::max(r.window, f.lastCommit);
        r.figures.push_back(std::move(f));
    }
    return r;
}

void printRound(const Round &r, double alone)
{
    std::printf("\n%d desk%s: %lld audits in %.1f s, %.1f audits/s (%.2f of one desk alone), lock held %.0f%% of the time\n",
                r.desks, r.desks == 1 ? "" : "s", r.audits(), r.window / 1000, r.perSecond(),
                alone > 0 ? r.perSecond() / alone : 1.0, 100 * r.lockBusy());
    std::printf("  %-6s %7s %10s %9s %12s %10s %12s %12s %10s\n", "desk", "audits", "audit ms", "work ms",
                "audit wait", "save wait", "wait p95 ms", "wait max ms", "p95/audit");
    std::printf("  %-6s %7s %10s %9s %12s %10s %12s %12s %10s\n", "", "", "(median)", "(median)", "p95 ms",
                "p95 ms", "(all)", "(all)", "");
    for (size_t k = 0; k < r.figures.size(); ++k) {
        const DeskFigures &f = r.figures[k];
        const double most = std::max(f.waits.empty() ? 0 : *std::max_element(f.waits.begin(), f.waits.end()),
                                     f.saveWaits.empty() ? 0 : *std::max_element(f.saveWaits.begin(), f.saveWaits.end()));
        std::printf("  %-6zu %7zu %10.2f %9.2f %12.2f %10.2f %12.2f %12.2f %10.2f\n", k + 1, f.audits.size(),
                    f.auditMedian(), f.workMedian(), percentile95(f.waits), percentile95(f.saveWaits), f.waitP95(),
                    most, f.auditMedian() > 0 ? f.waitP95() / f.auditMedian() : 0.0);
    }
    // Whether an audit's own work grows with the book during the round: the
    // median work of every desk's first and last tenth of its audits.
    std::vector<double> first, last;
    for (const DeskFigures &f : r.figures) {
        const size_t tenth = f.audits.size() / 10;
        for (size_t i = 0; i < tenth; ++i) {
            first.push_back(f.audits[i] - f.waits[i]);
            const size_t j = f.audits.size() - 1 - i;
            last.push_back(f.audits[j] - f.waits[j]);
        }
    }
    std::printf("  work ms (median) of the first and the last tenth of the audits: %.2f / %.2f\n", median(first),
                median(last));
}

// The books after a round: every document it saved audited once and posted
// with one ledger row per line, no number held twice.
bool checkBooks(qint64 audits, int lines)
{
    const qint64 receipts = db::getSqlValue(QStringLiteral("select count(*) from jxc_jhd where j_status=1")).toLongLong();
    const qint64 sales = db::getSqlValue(QStringLiteral("select count(*) from jxc_lsxsd where ls_status=1")).toLongLong();
    const qint64 pending = db::getSqlValue(QStringLiteral("select (select count(*) from jxc_jhd where j_status=0)"
                                                          "+(select count(*) from jxc_lsxsd where ls_status=0)"))
                               .toLongLong();
    const qint64 rows =
        db::getSqlValue(QStringLiteral("select count(*) from jxc_goodslist where gl_djh<>'QC'")).toLongLong();
    const qint64 twice = db::getSqlValue(QStringLiteral("select (select count(*) from (select gl_djh from jxc_jhd group by "
                                                        "gl_djh having count(*)>1) a)+(select count(*) from (select "
                                                        "gl_djh from jxc_lsxsd group by gl_djh having count(*)>1) b)"))
                             .toLongLong();
    const bool ok = receipts + sales == audits && pending == 0 && rows == audits * lines && twice == 0;
    std::printf("\nbooks: %lld receipts and %lld sales audited (%lld timed), %lld pending, %lld ledger rows "
                "(%lld expected), %lld numbers twice: %s\n",
                receipts, sales, audits, pending, rows, audits * lines, twice, ok ? "ok" : "WRONG");
    return ok;
}

// The maintenance connection of the server the bench's sets are on.
template <typename F>
void withMaintenance(F &&f)
{
    db::ServerAddress maintenance = db::serverAddressFromEnvironment();
    maintenance.database = QStringLiteral("postgres");
    {
        QSqlDatabase m = db::openServerConnection(QStringLiteral("bench_maintenance"), maintenance);
        f(m);
    }
    db::closeConnection(QStringLiteral("bench_maintenance"));
}

// A copy of the generated book `base` for round `round`: a database made
// from it as a template, or a copy of its file. Every round starts from the
// same book, so one desk and N desks are timed on books of one size.
QString copyBook(const QString &base, int round)
{
    if (benchkit::onServer()) {
        const QString name = base + QStringLiteral("_r%1").arg(round);
        withMaintenance([&](QSqlDatabase m) {
            db::dropServerDatabase(m, name);
            db::createServerDatabase(m, name, base);
        });
        return name;
    }
    const QString file = QFileInfo(base).dir().filePath(QStringLiteral("round%1.db").arg(round));
    QFile::remove(file);
    if (!QFile::copy(base, file))
        qFatal("could not copy the book for round %d", round);
    return file;
}

void dropBook(const QString &set)
{
    if (benchkit::onServer())
        withMaintenance([&](QSqlDatabase m) { db::dropServerDatabase(m, set); });
    else
        QFile::remove(set);
}

int runBench(const Options &o)
{
    QTemporaryDir temporary;
    const QString folder = o.folder.isEmpty() ? temporary.path() : o.folder;
    QDir(folder).removeRecursively();
    benchkit::openAccountSet(folder + QStringLiteral("/set"));
    QElapsedTimer gen;
    gen.start();
    generate(o.goods);
    const QString base = benchkit::onServer() ? db::conn().databaseName() : db::currentDatabasePath();
    std::printf("%s: one set, %d goods, %d-line receipts and sales saved and audited by each desk %s%s\n",
                benchkit::engineName(), o.goods, o.lines,
                qPrintable(o.count > 0 ? QStringLiteral("%1 times").arg(o.count)
                                       : QStringLiteral("for %1 s").arg(o.seconds)),
                qPrintable(o.pause > 0 ? QStringLiteral(", resting %1 ms after each audit").arg(o.pause) : QString()));
    std::printf("(set made in %.0f ms; every round on a fresh copy of it; audit ms = begin to commit, work = audit "
                "less its lock wait; load %s, %d cores)\n",
                ms(gen), qPrintable(loadAverage()), QThread::idealThreadCount());
    // The generated book is closed (a file's write-ahead log folded in, a
    // database no longer in use, so that it serves as a template) and each
    // round works on a copy of it.
    db::closeDatabase();
    std::vector<Round> rounds;
    double alone = 0;
    bool ok = true;
    QList<int> order;
    for (int k = 0; k < o.repeat; ++k)
        order += o.desks;
    for (int i = 0; i < order.size(); ++i) {
        const QString set = copyBook(base, i);
        const QString before = loadAverage();
        Round r = runRound(o, set, folder, order.at(i), i);
        if (r.desks == 1 && alone == 0)
            alone = r.perSecond();
        printRound(r, alone);
        std::printf("  load before / after: %s / %s\n", qPrintable(before), qPrintable(loadAverage()));
        openBook(set);
        ok = checkBooks(r.audits(), o.lines) && ok;
        db::closeDatabase();
        dropBook(set);
        std::fflush(stdout);
        rounds.push_back(std::move(r));
    }

    // Each count of desks over its rounds (with --repeat several, run in
    // turn with the other counts so that the machine's drift meets them
    // alike): the median of its rounds' audits per second, lock held and
    // audit times; the worst of its desks' waits.
    struct Summary {
        int desks = 0;
        std::vector<double> perSecond, held, audit;
        double worstWait = 0, worstRatio = 0;
    };
    std::vector<Summary> summaries;
    for (const Round &r : rounds) {
        auto s = std::find_if(summaries.begin(), summaries.end(), [&](const Summary &x) { return x.desks == r.desks; });
        if (s == summaries.end()) {
            summaries.push_back(Summary{r.desks, {}, {}, {}, 0, 0});
            s = summaries.end() - 1;
        }
        std::vector<double> medians;
        for (const DeskFigures &f : r.figures) {
            medians.push_back(f.auditMedian());
            s->worstWait = std::max(s->worstWait, f.waitP95());
            if (f.auditMedian() > 0)
                s->worstRatio = std::max(s->worstRatio, f.waitP95() / f.auditMedian());
        }
        s->perSecond.push_back(r.perSecond());
        s->held.push_back(r.lockBusy());
        s->audit.push_back(median(medians));
    }
    double aloneMedian = 0;
    for (const Summary &s : summaries)
        if (s.desks == 1)
            aloneMedian = median(s.perSecond);
    std::printf("\n%-6s %7s %10s %12s %10s %14s %16s %14s\n", "desks", "rounds", "audits/s", "vs one desk",
                "lock held", "audit ms (med)", "worst wait p95", "worst p95/audit");
    bool throughputMet = true, waitMet = true;
    for (const Summary &s : summaries) {
        const double rate = median(s.perSecond);
        std::printf("%-6d %7zu %10.1f %12.2f %9.0f%% %14.2f %16.2f %14.2f\n", s.desks, s.perSecond.size(), rate,
                    aloneMedian > 0 ? rate / aloneMedian : 1.0, 100 * median(s.held), median(s.audit), s.worstWait,
                    s.worstRatio);
        if (aloneMedian > 0 && rate < aloneMedian)
            throughputMet = false;
        if (s.worstRatio > 8)
            waitMet = false;
    }
    std::printf("targets: every N at least one desk's throughput: %s; every desk's p95 wait within 8x its audit: %s\n",
                throughputMet ? "met" : "missed", waitMet ? "met" : "missed");
    std::printf("books of every round: %s\n", ok ? "ok" : "WRONG");
    dropBook(base);
    return ok ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchkit::useServer(argc, argv);
    const QStringList args = app.arguments();
    const Options o = readOptions(args);
    if (args.contains(QStringLiteral("--desk")))
        return runDesk(args, o);
    return runBench(o);
}
