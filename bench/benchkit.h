// Helpers shared by the import benchmarks: a fresh account set to write
// into, and prepared statements for the floors.
#pragma once

#include "core/base/context.h"
#include "core/base/params.h"
#include "core/db/db.h"
#include "core/db/engine.h"
#include "core/sets/schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace benchkit {

using namespace jxc;

// The benches run on a SQLite file, or with --server (useServer) on a
// database of the PostgreSQL server that libpq's variables name (PGHOST,
// PGPORT, PGUSER; PGDATABASE the database to make the bench's from).
inline bool &onServer()
{
    static bool server = false;
    return server;
}
inline void useServer(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i)
        if (QLatin1String(argv[i]) == QLatin1String("--server"))
            onServer() = true;
}
inline const char *engineName() { return onServer() ? "PostgreSQL" : "SQLite"; }

// The name of the server set openServerSet() made last.
inline QString &openedServerSet()
{
    static QString name;
    return name;
}

// A fresh server set of the bench as the account-set connection.
inline void openServerSet()
{
    static int serial = 0;
    const db::ServerAddress base = db::serverAddressFromEnvironment();
    db::ServerAddress maintenance = base;
    if (maintenance.database.isEmpty())
        maintenance.database = QStringLiteral("postgres");
    const QString name = QStringLiteral("jxcbench_%1_%2").arg(QCoreApplication::applicationPid()).arg(++serial);
    openedServerSet() = name;
    {
        QSqlDatabase m = db::openServerConnection(QStringLiteral("bench_maintenance"), maintenance);
        db::dropServerDatabase(m, name);
        db::createServerDatabase(m, name);
    }
    db::closeConnection(QStringLiteral("bench_maintenance"));
    db::ServerAddress set = base;
    set.database = name;
    db::connectServerDatabase(set);
    schema::createServerAccountSet(db::conn());
}

// Closes the account-set connection and, on a server, drops the set that
// openServerSet() made: its pages leave the server's cache unwritten and
// its tables get no later vacuum, so that a bench run after this one on the
// same server does not pay for this one's dead rows and dirty pages.
inline void closeAndDropServerSet()
{
    db::closeDatabase();
    if (!onServer() || openedServerSet().isEmpty())
        return;
    db::ServerAddress maintenance = db::serverAddressFromEnvironment();
    if (maintenance.database.isEmpty())
        maintenance.database = QStringLiteral("postgres");
    {
        QSqlDatabase m = db::openServerConnection(QStringLiteral("bench_maintenance"), maintenance);
        db::dropServerDatabase(m, openedServerSet());
    }
    db::closeConnection(QStringLiteral("bench_maintenance"));
    openedServerSet().clear();
}

// The bench's operator: the administrator, with the set's parameters.
inline void logInAsAdmin()
{
    ctx().reset();
    ctx().gAdminName = QStringLiteral("admin");
    ctx().gAdminSn = QStringLiteral("100001");
    ctx().gRoleSn = QStringLiteral("100001");
    loadParameters();
}

inline void openAccountSet(const QString &folder)
{
    db::closeDatabase();
    QDir().mkpath(folder + QStringLiteral("/data"));
    db::setProgramFolder(folder);
    const QString file = folder + QStringLiteral("/data/jxc.db");
    if (onServer()) {
        openServerSet();
    } else {
        QFile::remove(file);
        schema::createAccountSetDatabase(file);
        db::connectDatabasePath(file);
    }
    logInAsAdmin();
}

// A book generated before, opened again: the set file under `folder`, or
// on a server the database libpq's variables name.
inline void reopenAccountSet(const QString &folder)
{
    db::closeDatabase();
    db::setProgramFolder(folder);
    if (onServer())
        db::connectServerDatabase(db::serverAddressFromEnvironment());
    else
        db::connectDatabasePath(folder + QStringLiteral("/data/jxc.db"));
    logInAsAdmin();
}

inline QSqlQuery prepare(const QString &sql)
{
    QSqlQuery q(db::conn());
    if (!q.prepare(sql))
        qFatal("prepare failed: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
    return q;
}

inline void exec(QSqlQuery &q, const QVariantList &binds)
{
    for (int i = 0; i < binds.size(); ++i)
        q.bindValue(i, binds.at(i));
    if (!q.exec())
        qFatal("exec failed: %s", qPrintable(q.lastError().text()));
}

// Rows written by a multi-row insert of `perStatement` rows a statement
// (prepared once; the rest by a statement of their own at flush()), so that
// a server takes 10^6 rows in reasonable time: `head` is the insert up to
// VALUES, `tuple` one row's values with its placeholders. Rows keep the
// order they were added in (ids grow with it on both engines).
class BatchInsert {
public:
    BatchInsert(const QString &head, const QString &tuple, int perStatement = 100)
        : m_head(head), m_tuple(tuple), m_per(perStatement), m_full(statement(perStatement))
    {
    }
    ~BatchInsert() { flush(); }
    BatchInsert(const BatchInsert &) = delete;
    BatchInsert &operator=(const BatchInsert &) = delete;

    void add(const QVariantList &values)
    {
        m_values += values;
        if (++m_rows == m_per)
            write(m_full);
    }
    void flush()
    {
        if (m_rows == 0)
            return;
        QSqlQuery rest = statement(m_rows);
        write(rest);
    }

private:
    QSqlQuery statement(int rows) const
    {
        QStringList tuples;
        for (int i = 0; i < rows; ++i)
            tuples << m_tuple;
        return prepare(m_head + QStringLiteral(" values ") + tuples.join(QLatin1Char(',')));
    }
    void write(QSqlQuery &q)
    {
        exec(q, m_values);
        m_values.clear();
        m_rows = 0;
    }
    QString m_head, m_tuple;
    int m_per;
    QSqlQuery m_full;
    QVariantList m_values;
    int m_rows = 0;
};

// After a generated book is written: a server's tables analysed and their
// dead rows (the generators' updates) cleared, as its autovacuum would have
// done by the time an operator reads a book of that size. SQLite keeps no
// statistics the program relies on (its statements steer its planner).
// VACUUM runs outside any transaction, where the program's path would open
// one for it (a statement it does not know as a read takes the set's lock):
// it goes to the server as it is.
inline void settleServerTables()
{
    if (!onServer())
        return;
    QSqlQuery q(db::conn());
    if (!q.exec(QStringLiteral("vacuum analyze jxc_goodslist,jxc_glhz,jxc_goods,jxc_goodsclass,jxc_ckxx,jxc_kcsp,jxc_ysyfk,"
                               "jxc_lsxsd,jxc_lsxssp,jxc_xsthd,jxc_khxx,jxc_user")))
        std::fprintf(stderr, "vacuum analyze failed: %s\n", qPrintable(q.lastError().text()));
}

// Before a read bench's timed searches: on SQLite the write-ahead log
// copied into the book and emptied (TRUNCATE), as the program's automatic
// checkpoints leave a working book between an operator's writes. A generator
// that wrote the whole ledger in one transaction, or a book reopened with the
// log of its last run's writes beside it, would otherwise have every page
// read looked up in a log of hundreds of megabytes, a cost no firm's book
// carries (found 324 against 240 ms for one search). A log a reader still
// holds is said, not waited for. (A server keeps its own log.)
inline void settleWriteAheadLog()
{
    if (onServer())
        return;
    QSqlQuery q = db::run(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    if (q.next() && q.value(0).toInt() != 0)
        std::fprintf(stderr, "(the write-ahead log was not emptied before the timed searches: %d of %d pages copied)\n",
                     q.value(2).toInt(), q.value(1).toInt());
}

inline double ms(const QElapsedTimer &t) { return t.nsecsElapsed() / 1e6; }

// Before a timed series of writes, the book brought to the same state on
// every run: on a server the dead rows of the bench's own earlier writes
// (generation, recalculations, earlier series) cleared and the statistics
// taken anew (VACUUM ANALYZE, so that no autovacuum or autoanalyze of them
// falls into the series), and the dirty pages written out (CHECKPOINT; it
// needs the pg_checkpoint role, which a bench's role may lack: then said
// once and left out); on SQLite the write-ahead log copied into the book
// (PASSIVE, as copyWalBack: the log file keeps its size, as a working book's
// does; emptied to nothing, the first writes of the series would pay for
// growing it again, which a working book does not). The series' own writes
// stay in what it measures.
inline void settleBeforeSeries()
{
    if (!onServer()) {
        db::run(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)")).finish();
        return;
    }
    // Outside any transaction, as settleServerTables() runs it. The whole
    // database: the set's tables are its role's own; the shared catalogs,
    // which only a superuser vacuums, are skipped with a warning a table,
    // which is not shown.
    QSqlQuery q(db::conn());
    q.exec(QStringLiteral("set client_min_messages = error"));
    if (!q.exec(QStringLiteral("vacuum analyze")))
        std::fprintf(stderr, "vacuum analyze failed: %s\n", qPrintable(q.lastError().text()));
    q.exec(QStringLiteral("reset client_min_messages"));
    static bool checkpointRefused = false;
    if (!checkpointRefused && !q.exec(QStringLiteral("checkpoint"))) {
        checkpointRefused = true;
        std::fprintf(stderr, "(no checkpoint before the timed series: %s; grant pg_checkpoint to the bench's role)\n",
                     qPrintable(q.lastError().text().trimmed()));
    }
}

// Timed writes beside their floors: with the automatic copy of the
// write-ahead log off for the rest of the connection (walByHand), the log is
// copied back into the book before each timed part (copyWalBack), so that no
// part pays for copying the pages of the part before it.
// (A server keeps its own log: nothing to do there.)
inline void walByHand()
{
    if (!onServer())
        db::run(QStringLiteral("PRAGMA wal_autocheckpoint=0")).finish();
}
inline void copyWalBack()
{
    if (!onServer())
        db::run(QStringLiteral("PRAGMA wal_checkpoint(PASSIVE)")).finish();
}

// The middle of a set of timings (the upper middle of an even count), 0 for
// none; a vector or a list.
template <typename Runs>
double median(Runs runs)
{
    std::sort(runs.begin(), runs.end());
    return runs.empty() ? 0 : runs[runs.size() / 2];
}

// The floor of reading a period's rows of one table, both ways measured in
// the same run: the walk of the date index and a full scan of the table.
// A period that covers most of the table reads faster by the scan, so the
// floor is the faster of the two. `time` runs the floor's statement with the
// given access put right after the table's name (and alias) and returns its
// time in ms.
struct PeriodFloor {
    double index = 0;
    double scan = 0;
    double best() const { return std::min(index, scan); }
};

inline PeriodFloor periodFloor(const QString &dateIndex, const std::function<double(const QString &access)> &time)
{
    // A server's planner takes no such hints: both floors are its own plan.
    if (onServer()) {
        const double plain = time(QString());
        return {plain, plain};
    }
    return {time(QStringLiteral(" indexed by ") + dateIndex), time(QStringLiteral(" not indexed"))};
}

// The floor of a full recalculation of the stock ledger: every ledger row
// written with the running values that the recalculation gave it, by id (the
// rows zeroed first, so the floor writes what the recalculation wrote).
// Returns the writing's time; `readMs` gets the time of the ordered read of
// the values.
inline double recalcFloor(double *readMs)
{
    QElapsedTimer readTimer;
    readTimer.start();
    struct Values {
        qint64 id;
        double v[5];
    };
    std::vector<Values> rows;
    {
        QSqlQuery q = db::run(QStringLiteral("select id,gl_sqsl,gl_sqje,gl_pjjj,gl_kc,gl_kczje from jxc_goodslist order by id"));
        while (q.next())
            rows.push_back({q.value(0).toLongLong(),
                            {q.value(1).toDouble(), q.value(2).toDouble(), q.value(3).toDouble(), q.value(4).toDouble(),
                             q.value(5).toDouble()}});
    }
    *readMs = ms(readTimer);
    db::execSql(QStringLiteral("update jxc_goodslist set gl_sqsl=0,gl_sqje=0,gl_pjjj=0,gl_kc=0,gl_kczje=0"));
    QSqlQuery update = prepare(QStringLiteral("update jxc_goodslist set gl_sqsl=?,gl_sqje=?,gl_pjjj=?,gl_kc=?,gl_kczje=? "
                                              "where id=?"));
    QElapsedTimer timer;
    timer.start();
    Transaction t;
    for (const Values &r : rows)
        exec(update, {r.v[0], r.v[1], r.v[2], r.v[3], r.v[4], r.id});
    t.commit();
    return ms(timer);
}

// The ledger's date index, and the partner ledger's.
inline const QString kLedgerDateIndex = QStringLiteral("idx_jxc_goodslist_gl_kdrq_gl_flag");

// True when the arguments hold `flag`.
inline bool hasFlag(int argc, char **argv, const char *flag)
{
    for (int i = 1; i < argc; ++i)
        if (QLatin1String(argv[i]) == QLatin1String(flag))
            return true;
    return false;
}

} // namespace benchkit
