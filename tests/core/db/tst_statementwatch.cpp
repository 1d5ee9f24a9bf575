// Long statements watched on the caller's thread, on whichever engine the
// tests run: a tick that says stop ends a statement that would run for ever
// (on the caller's thread under SQLite's callbacks, or aside on a server),
// the connection goes on working and nothing calls back once the watch is
// over; a long result is passed row by row in order, and a pass stopped
// midway leaves nothing open; work run aside leaves its thread's own
// objects whole.
#include "fixture.h"
#include "testregistry.h"

#include "core/db/db.h"
#include "core/db/statementwatch.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>

#include <atomic>

using namespace jxc;

namespace {

const QString kEndless = QStringLiteral(
    "with recursive c(x) as (select 1 union all select x + 1 from c) select count(*) from c");

// What stops a pass over the rows.
struct Stop {};

// A thread's own value, and an object of the thread that reads it when it
// is destroyed (at the thread's end): -1 while none was destroyed.
thread_local int t_mark = 0;
std::atomic<int> g_markAtDestruction{-1};
struct MarkReader {
    bool used = false;
    ~MarkReader()
    {
        if (used)
            g_markAtDestruction = t_mark;
    }
};
thread_local MarkReader t_reader;

} // namespace

class TestStatementWatch : public QObject {
    Q_OBJECT
    std::unique_ptr<jxctest::FreshSet> m_set;

    QSqlDatabase here() const { return m_set->db(); }

private Q_SLOTS:
    void initTestCase() { m_set = std::make_unique<jxctest::FreshSet>("watch_here"); }
    void cleanupTestCase() { m_set.reset(); }

    void aTickThatSaysStopEndsTheStatement()
    {
        const QSqlDatabase d = here();  // the thread aside takes it as it is
        int ticks = 0;
        const db::StatementTick tick = [&ticks] { return ++ticks < 5; };
        QElapsedTimer clock;
        clock.start();
        bool failed = false;
        try {
            if (db::watchRunsAside(d)) {
                db::runAside(d, [&d] { db::run(d, kEndless); }, tick);
            } else {
                const db::StatementTicks watch(d, 1000, tick);
                db::run(d, kEndless);
            }
        } catch (const DbError &) {
            failed = true;
        }
        QVERIFY(failed);
        QVERIFY(clock.elapsed() < 20000);
        QCOMPARE(ticks, 5);
        // Over: the connection works and nothing calls back any more.
        QCOMPARE(db::getSqlValue(here(), "with recursive c(x) as (select 1 union all select x + 1 from c "
                                         "where x < 200000) select count(*) from c"),
                 QString("200000"));
        QCOMPARE(ticks, 5);
    }

    // A statement stopped by its tick ends, and leaves the next statement
    // alone, also when the stop comes at once and the next statement
    // follows at once. On a server a stop that reaches it before it has
    // begun the statement is lost there (the statement would run on), and
    // one request signals the statement's process twice: a second signal
    // that came after the statement had ended would stop whatever runs
    // then (a running statement; one that finds the connection idle does
    // nothing). Many stops in a row, each followed at once by a statement
    // that runs a while. (Before, a lost stop ran until the read deadline,
    // past the test's own time limit.)
    void aStoppedStatementsCancelStopsNothingAfterIt()
    {
        const QSqlDatabase d = here();
        for (int round = 0; round < 40; ++round) {
            bool failed = false;
            try {
                if (db::watchRunsAside(d)) {
                    db::runAside(d, [&d] { db::run(d, kEndless); }, [] { return false; });
                } else {
                    const db::StatementTicks watch(d, 1000, [] { return false; });
                    db::run(d, kEndless);
                }
            } catch (const DbError &) {
                failed = true;
            }
            QVERIFY(failed);
            try {
                QCOMPARE(db::getSqlValue(d, "with recursive c(x) as (select 1 union all select x + 1 from c "
                                            "where x < ?) select count(*) from c",
                                         {100000 + round}),
                         QString::number(100000 + round));
            } catch (const DbError &e) {
                QFAIL(qPrintable(QStringLiteral("round %1: the next statement failed: %2").arg(round).arg(e.message())));
            }
        }
    }

    // A thread's own objects (Qt keeps one for the regular expressions a
    // thread matches) are destroyed while the thread's own storage is
    // whole. Where the runtime frees that storage first (MinGW's on
    // Windows), an aside thread that ended would crash the program in
    // Qt's destructor: the work's thread outlives it.
    void asideWorkLeavesItsThreadsOwnObjectsWhole()
    {
        int matched = 0;
        for (int round = 0; round < 3; ++round) {
            db::runAside(here(),
                         [&matched] {
                             t_mark = 42;
                             t_reader.used = true;
                             static const QRegularExpression number(QStringLiteral("XS(\\d+)"));
                             matched += number.match(QStringLiteral("XS2401010001")).hasMatch() ? 1 : 0;
                         },
                         [] { return true; });
        }
        QCOMPARE(matched, 3);
        const int seen = g_markAtDestruction;
        QVERIFY2(seen == -1 || seen == 42,
                 qPrintable(QStringLiteral("an ended thread's object read %1 of its thread's storage").arg(seen)));
    }

    // More rows than one fetch of a server's cursor holds.
    void everyRowComesInOrder()
    {
        const QString rows = QStringLiteral(
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < ?) "
            "select i, i * 0.5 from n order by i");
        qint64 seen = 0;
        bool inOrder = true;
        db::forEachRow(here(), rows, {10000}, 2,
                       [&](const QVector<QVariant> &row) {
                           ++seen;
                           inOrder &= row.at(0).toLongLong() == seen && row.at(1).toDouble() == seen * 0.5;
                       },
                       [](const std::function<void()> &declare) { declare(); });
        QCOMPARE(seen, qint64(10000));
        QVERIFY(inOrder);
        // Stopped midway: the stop comes through, and the next pass reads
        // every row again.
        seen = 0;
        QVERIFY_THROWS_EXCEPTION(Stop,
                                 db::forEachRow(here(), rows, {10000}, 2,
                                                [&](const QVector<QVariant> &) {
                                                    if (++seen == 5000)
                                                        throw Stop();
                                                },
                                                [](const std::function<void()> &declare) { declare(); }));
        if (db::watchRunsAside(here()))
            QCOMPARE(db::getSqlValue(here(), "select count(*) from pg_cursors"), QString("0"));
        seen = 0;
        db::forEachRow(here(), rows, {10000}, 2, [&](const QVector<QVariant> &) { ++seen; },
                       [](const std::function<void()> &declare) { declare(); });
        QCOMPARE(seen, qint64(10000));
    }
};

JXC_TEST_CLASS(TestStatementWatch)
#include "tst_statementwatch.moc"
