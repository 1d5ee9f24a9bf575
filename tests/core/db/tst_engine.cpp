// The engine layer on whichever engine the tests run: two desks' write
// transactions of one set follow each other (the second waits with the note
// and can be stopped) while reads do not wait, a running statement can be
// cancelled from another thread, an insert gives its row's id, temporary
// tables (a code column that ignores case as NOCASE does, ids in the order
// of the insert), and the program's rounding in SQL.
#include "fakepasswordserver.h"
#include "testcertificates.h"
#include "fixture.h"
#include "stepaction.h"
#include "testregistry.h"

#include "core/db/columntypes.h"
#include "core/db/db.h"
#include "core/db/deskline.h"
#include "core/db/engine.h"
#include "core/db/progress.h"
#include "core/db/statementcache.h"
#include "core/db/statementcount.h"
#include "core/db/transaction.h"
#include "core/db/worktable.h"
#include "core/sets/serversets.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QHostAddress>
#include <QTcpServer>
#include <QFile>
#include <QHash>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QSqlRecord>
#include <QTest>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#ifndef Q_OS_WIN
#include <unistd.h>
#endif

using namespace jxc;

namespace {

// Whether the test runs as root (who hands the server's programs to the
// server package's user); never so on Windows.
bool runsAsRoot()
{
#ifdef Q_OS_WIN
    return false;
#else
    return ::geteuid() == 0;
#endif
}

QString notes(const QSqlDatabase &d)
{
    QSqlQuery q = db::run(d, "select log_note from jxc_log order by id");
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out.join(',');
}

// The statements sent to the server while `work` runs.
template <typename Work>
qint64 sent(const Work &work)
{
    const qint64 before = db::statementsSent();
    work();
    return db::statementsSent() - before;
}

} // namespace

class TestEngine : public QObject {
    Q_OBJECT
    std::unique_ptr<jxctest::FreshSet> m_set;
    QSqlDatabase m_desk;

    QSqlDatabase here() const { return m_set->db(); }

private Q_SLOTS:
    void init()
    {
        m_set = std::make_unique<jxctest::FreshSet>("engine_here");
        m_desk = m_set->openAnother("engine_desk");
    }
    void cleanup()
    {
        m_desk = QSqlDatabase();
        db::closeConnection("engine_desk");
        m_set.reset();
    }

    // Another desk's write transaction holds the set's write lock: a write
    // transaction here waits with the note, goes on when the other desk
    // commits, and then sees its row; a read meanwhile does not wait and
    // sees only what is committed.
    void writesOfTwoDesksFollowEachOther()
    {
        std::optional<Transaction> deskTx(std::in_place, m_desk);
        db::execSql(m_desk, "insert into jxc_log (log_note) values (?)", {"desk"});
        {
            ScriptedProgress reading;
            QElapsedTimer clock;
            clock.start();
            QCOMPARE(notes(here()), QString());
            QVERIFY(clock.elapsed() < 900);
            QVERIFY(reading.records().isEmpty());
        }
        jxctest::StepAction waiting(12, [&] { deskTx->commit(); });
        db::ScriptedProgressNotes waitNotes;
        QElapsedTimer clock;
        clock.start();
        {
            Transaction tx(here());
            QCOMPARE(notes(here()), QString("desk"));
            db::execSql(here(), "insert into jxc_log (log_note) values (?)", {"here"});
            tx.commit();
        }
        QVERIFY2(clock.elapsed() < 20000, "waited for a timeout, not for the other desk");
        QCOMPARE(notes(here()), QString("desk,here"));
        QCOMPARE(waiting.records().size(), 1);
        QCOMPARE(waiting.records().first().label, kWaitingForWriteText);
        QVERIFY(waiting.records().first().ended);
        QCOMPARE(Transaction::depth(here()), 0);
        // No share of anything done (a busy bar), but the seconds waited and,
        // on a server, the desk that holds the set.
        QCOMPARE(waiting.records().first().total, 0);
        const QString note = waitNotes.notes().isEmpty() ? QString() : waitNotes.notes().last();
        QVERIFY2(note.startsWith(QStringLiteral("已等待 ")) && !note.startsWith(QStringLiteral("已等待 0 ")),
                 qPrintable(note));
        if (db::isPostgres(here()))
            QVERIFY2(note.contains(db::deskShownName(db::deskApplicationName())), qPrintable(note));
    }

    // Stopped, the wait says why in the program's words, leaves no
    // transaction open, and a single write outside a transaction waits and
    // stops the same way.
    void aStoppedWaitSaysWhyAndWritesNothing()
    {
        std::optional<Transaction> deskTx(std::in_place, m_desk);
        ScriptedProgress cancelling;
        cancelling.cancelAt(3);
        try {
            Transaction tx(here());
            QFAIL("began while another desk writes");
        } catch (const AppError &e) {
            QCOMPARE(e.text(), kDatabaseBusyText);
        } catch (const DbError &e) {
            QFAIL(qPrintable("the driver's text: " + e.message()));
        }
        QCOMPARE(Transaction::depth(here()), 0);
        cancelling.cancelAt(2);
        try {
            db::execSql(here(), "insert into jxc_log (log_note) values (?)", {"here"});
            QFAIL("wrote while another desk writes");
        } catch (const AppError &e) {
            QCOMPARE(e.text(), kDatabaseBusyText);
        } catch (const DbError &e) {
            QFAIL(qPrintable("the driver's text: " + e.message()));
        }
        QCOMPARE(cancelling.records().size(), 2);
        QCOMPARE(cancelling.records().last().label, kWaitingForWriteText);
        deskTx->rollback();
        db::execSql(here(), "insert into jxc_log (log_note) values (?)", {"after"});
        QCOMPARE(notes(here()), QString("after"));
    }

    // A statement that would run for ever ends when another thread cancels
    // it, with an error, and the connection goes on working.
    void aRunningStatementIsCancelled()
    {
        db::StatementCanceller canceller(here());
        std::atomic<bool> done{false};
        std::thread other([&] {
            for (int i = 0; i < 100 && !done; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                if (!done)
                    canceller.cancel();
            }
        });
        QElapsedTimer clock;
        clock.start();
        bool failed = false;
        try {
            db::run(here(), "with recursive c(x) as (select 1 union all select x + 1 from c) select count(*) from c");
        } catch (const DbError &) {
            failed = true;
        }
        done = true;
        other.join();
        // A server signals the statement's process twice for one request,
        // and the second may come after the first ended the statement (the
        // thread may also have sent a request after the end): as every
        // caller of a canceller does, its requests are awaited before the
        // connection runs its next statement.
        canceller.awaitTaken(here());
        QVERIFY(failed);
        QVERIFY(clock.elapsed() < 20000);
        QCOMPARE(db::getSqlValue(here(), "select count(*) from jxc_dw"), QString("2"));
    }

    // The id an insert gives is the id of its row, also after ids were used.
    void insertGivesItsRowsId()
    {
        const qint64 first = db::insertReturningId(here(), "insert into jxc_dw (dw_sn, dw_name) values (?, ?)",
                                                   {"100003", "个"});
        db::execSql(here(), "delete from jxc_dw where id=?", {first});
        const qint64 second = db::insertReturningId(here(), "insert into jxc_dw (dw_sn, dw_name) values (?, ?)",
                                                    {"100004", "箱"});
        QCOMPARE(first, 3);
        QCOMPARE(second, 4);
        QCOMPARE(db::getSqlValue(here(), "select dw_name from jxc_dw where id=?", {second}), QString("箱"));
    }

    // The kept statements' inserts give the ids of the rows they wrote, of
    // one row or of many by one select, also where a trigger writes rows of
    // another table that draw ids of their own meanwhile (the last id drawn
    // in the session is then the other table's).
    void keptInsertsGiveTheirRowsIds_data()
    {
        QTest::addColumn<int>("rows");
        QTest::newRow("one row") << 1;
        QTest::newRow("three rows by one select") << 3;
    }
    void keptInsertsGiveTheirRowsIds()
    {
        QFETCH(int, rows);
        const bool server = db::engineOf(here()) == db::Engine::Postgres;
        QSqlQuery ddl(here());
        const QString id = db::workTableIdColumn(here());
        QVERIFY(ddl.exec("create temp table engine_rows (" + id + ", v TEXT)"));
        QVERIFY(ddl.exec("create temp table engine_tally (" + id + ", v TEXT)"));
        const QString rowsTable = db::tempTable(here(), "engine_rows");
        const QString tally = db::tempTable(here(), "engine_tally");
        if (server) {
            QVERIFY(ddl.exec("create function pg_temp.engine_tally_row() returns trigger language plpgsql as "
                             "$$ begin insert into pg_temp.engine_tally (v) values (new.v); return null; end $$"));
            QVERIFY(ddl.exec("create trigger engine_rows_tally after insert on pg_temp.engine_rows for each row "
                             "execute function pg_temp.engine_tally_row()"));
        } else {
            QVERIFY(ddl.exec("create temp trigger engine_rows_tally after insert on engine_rows "
                             "begin insert into engine_tally (v) values (new.v); end"));
        }
        // The tally's ids run ahead of the rows'.
        for (int i = 0; i < 10; ++i)
            db::execSql(here(), "insert into " + tally + " (v) values (?)", {QString("seed%1").arg(i)});
        db::StatementCache kept(here());
        const db::StatementCache::Inserted done = kept.insertRows(
            "insert into " + rowsTable + " (v) select v from " + tally + " where id<=? order by id", {rows});
        QCOMPARE(done.rows, qint64(rows));
        QCOMPARE(done.lastId, qint64(rows));
        QCOMPARE(db::getSqlValue(here(), "select max(id) from " + tally).toLongLong(), qint64(10 + rows));
        const qint64 single = kept.insert("insert into " + rowsTable + " (v) values (?)", {QString("one more")});
        QCOMPARE(single, qint64(rows + 1));
        QCOMPARE(db::getSqlValue(here(), "select v from " + rowsTable + " where id=?", {single}), QString("one more"));
    }

    // A read snapshot reads one state of the books while another desk
    // commits; rows it writes to the connection's temporary tables stay
    // after end() and go with a snapshot dropped unended; a snapshot or a
    // transaction already open makes an inner one do nothing; a write
    // transaction inside one is refused before it runs.
    void readSnapshotHoldsOneState()
    {
        const QString t = db::tempTable(here(), "engine_snap");
        db::execSql(here(), "create table " + t + " (note TEXT)");
        {
            ReadSnapshot snapshot(here());
            QCOMPARE(notes(here()), QString());
            db::execSql(m_desk, "insert into jxc_log (log_note) values (?)", {"desk"});
            QCOMPARE(notes(here()), QString());
            {
                ReadSnapshot inner(here());
                inner.end();
                QVERIFY(ReadSnapshot::isOpen(here()));
                QCOMPARE(notes(here()), QString());
            }
            db::execSql(here(), "insert into " + t + " (note) select log_note from jxc_log");
            db::execSql(here(), "insert into " + t + " (note) values (?)", {"kept"});
            QVERIFY_THROWS_EXCEPTION(std::logic_error, Transaction tx(here()));
            snapshot.end();
        }
        QVERIFY(!ReadSnapshot::isOpen(here()));
        QCOMPARE(notes(here()), QString("desk"));
        QCOMPARE(db::getSqlValue(here(), "select count(*) from " + t), QString("1"));
        {
            ReadSnapshot dropped(here());
            db::execSql(here(), "insert into " + t + " (note) values (?)", {"gone"});
        }
        QCOMPARE(db::getSqlValue(here(), "select count(*) from " + t), QString("1"));
        {
            Transaction tx(here());
            ReadSnapshot inside(here());
            QVERIFY(!ReadSnapshot::isOpen(here()));
            db::execSql(here(), "insert into jxc_log (log_note) values (?)", {"here"});
            tx.commit();
        }
        QCOMPARE(notes(here()), QString("desk,here"));
    }

    // A temporary table is named the engine's way and seen by its own
    // connection only.
    void temporaryTables()
    {
        const QString t = db::tempTable(here(), "engine_scratch");
        db::execSql(here(), "create table " + t + " (g_sn TEXT, qty REAL)");
        db::execSql(here(), "insert into " + t + " (g_sn, qty) values (?, ?)", {"1000001", 2.5});
        QCOMPARE(db::getSqlValue(here(), "select qty from " + t), QString("2.5"));
        QVERIFY_THROWS_EXCEPTION(DbError, db::getSqlValue(m_desk, "select qty from " + db::tempTable(m_desk, "engine_scratch")));
    }

    // A session's work table refilled again and again keeps its size: a
    // server never vacuums a session's temporary tables, so rows only ever
    // deleted stayed as dead versions and the table grew by its whole
    // contents at every refill (every later scan reading them all). The
    // values the ledger's statements read live within their transaction:
    // emptied at its commit, refused outside one.
    void workTablesKeepTheirSize()
    {
        const auto size = [this](const QString &name) {
            return db::isPostgres(here())
                ? db::getSqlValue(here(), "select pg_total_relation_size(to_regclass(?))",
                                  {db::tempTable(here(), name)}).toLongLong()
                : db::getSqlValue(here(), "pragma temp.page_count").toLongLong();
        };
        const QString t = db::tempTable(here(), "engine_work");
        db::execSql(here(), "create temp table if not exists engine_work (g_sn TEXT, qty REAL)");
        QList<qint64> sizes;
        for (int round = 0; round < 4; ++round) {
            db::emptyTemporaryTable(here(), "engine_work");
            db::execSql(here(), "with recursive n(i) as (select 1 union all select i+1 from n where i<3000) "
                                "insert into " + t + " (g_sn, qty) select 'G'||i, i from n");
            QCOMPARE(db::getSqlValue(here(), "select count(*) from " + t), QString("3000"));
            sizes << size("engine_work");
        }
        QVERIFY2(sizes.last() <= sizes.first(), qPrintable(QString::number(sizes.first()) + " -> "
                                                           + QString::number(sizes.last())));
        QVERIFY(!db::isWriteStatement("truncate table " + t));
        QVERIFY(db::isWriteStatement("truncate table jxc_log"));

        std::vector<qint64> keys;
        std::vector<double> values;
        for (int i = 1; i <= 3000; ++i) {
            keys.push_back(i);
            values.push_back(i / 8.0);
        }
        if (!db::isPostgres(here()))
            return;
        QVERIFY_THROWS_EXCEPTION(std::logic_error, db::RowValues(here(), keys, values, 1));
        sizes.clear();
        for (int round = 0; round < 4; ++round) {
            Transaction write(here());
            {
                const db::RowValues rows(here(), keys, values, 1);
                QCOMPARE(db::getSqlValue(here(), "select jxc_row_value(2999, 1)"), QString("374.875"));
            }
            const db::RowValues rows(here(), keys, values, 1);
            write.commit();
            sizes << size("jxc_row_values");
        }
        QVERIFY2(sizes.last() <= sizes.first(), qPrintable(QString::number(sizes.first()) + " -> "
                                                           + QString::number(sizes.last())));
    }

    // The last row of each group read by one ordered pass is the row a
    // plain ranking of the group's rows puts first: the latest date, the
    // highest id among rows of one date, the condition's rows only (a row
    // after the bound and one without date are not), codes that differ in
    // case only are one group as the columns compare them. SQLite seeks
    // instead: the helper gives nothing there.
    void lastRowOfEachGroupIsTheLatest()
    {
        const QString pass = db::lastRowOfEachGroup(here(), "jxc_goodslist", "x", {"g_sn", "ck_sn"}, {"gl_kdrq"},
                                                    "x.gl_kdrq<=? and x.ck_sn is not null");
        if (!db::isPostgres(here())) {
            QVERIFY(pass.isEmpty());
            return;
        }
        db::execSql(here(), "insert into jxc_goodslist (id,g_sn,ck_sn,gl_kdrq,gl_kc) values "
                            "(11,'A1','W1','2024-03-02',1),(12,'A1','W1','2024-03-05',2),(13,'A1','W1','2024-03-05',3),"
                            "(9,'a1','W1','2024-03-05',4),(14,'A1','W1','2024-04-01',5),(15,'A1','W1',null,6),"
                            "(16,'A1','W2','2024-03-01',7),(17,'A1',null,'2024-03-01',8),(18,'B2','W1','2024-02-01',9),"
                            "(10,'B2','W1','2024-02-01',10),(19,'B2','W2','2024-04-02',11)");
        const auto ids = [this](const QString &sql) {
            QStringList out;
            QSqlQuery q = db::run(here(), sql, {"2024-03-31"});
            while (q.next())
                out << q.value(0).toString();
            out.sort();
            return out;
        };
        const QStringList ranked = ids(
            "select id from (select id,row_number() over (partition by g_sn,ck_sn order by gl_kdrq desc,id desc) as n "
            "from jxc_goodslist where gl_kdrq<=? and ck_sn is not null) r where n=1");
        QCOMPARE(ranked, (QStringList{"13", "16", "18"}));
        QCOMPARE(ids("select p.lid from (" + pass + ") p"), ranked);
    }

    // The planner's settings a scope gives a server hold within it and go
    // back to the session's own at its end (or with the transaction, for a
    // transaction's scope): a value given (work_mem) as well as a method
    // priced out, and a setting of the session's own before the scope.
    void plannerSettingsGoBack()
    {
        if (!db::isPostgres(here())) {
            const db::WorkRowsScope nothing(here());  // no statement on SQLite
            return;
        }
        const auto setting = [this](const char *name) {
            return db::getSqlValue(here(), "select current_setting(?)", {QString::fromLatin1(name)});
        };
        db::execSql(here(), "select set_config('work_mem', '5MB', false)");
        const QString jit = setting("jit");
        const QString sort = setting("enable_incremental_sort");
        const QString workers = setting("max_parallel_workers_per_gather");
        {
            ReadSnapshot snapshot(here());
            {
                const db::WorkRowsScope rows(here());
                QCOMPARE(setting("jit"), QString("off"));
                QCOMPARE(setting("work_mem"), QString("32MB"));
                {
                    const db::BoundedSortScope bounded(here());
                    QCOMPARE(setting("enable_incremental_sort"), QString("off"));
                    QCOMPARE(setting("max_parallel_workers_per_gather"), workers);
                }
                QCOMPARE(setting("enable_incremental_sort"), sort);
                {
                    // A whole table's read: more workers too, for the scope only.
                    const db::BoundedSortScope whole(here(), true);
                    QCOMPARE(setting("enable_incremental_sort"), QString("off"));
                    QCOMPARE(setting("max_parallel_workers_per_gather"),
                             QString::number(db::BoundedSortScope::kWholeReadWorkers));
                }
                QCOMPARE(setting("max_parallel_workers_per_gather"), workers);
                QCOMPARE(setting("work_mem"), QString("32MB"));
            }
            QCOMPARE(setting("jit"), jit);
            QCOMPARE(setting("work_mem"), QString("5MB"));
            const db::WorkRowsScope again(here());
            snapshot.end();  // the transaction takes its settings with it
        }
        QCOMPARE(setting("jit"), jit);
        QCOMPARE(setting("work_mem"), QString("5MB"));
        QCOMPARE(setting("max_parallel_workers_per_gather"), workers);
    }

    // A whole table's read raises a server's parallel workers a gather to
    // at least four, never lowers a larger number, and leaves them off where
    // the session has none; the session's own again after it.
    void wholeReadWorkersOnlyRaised_data()
    {
        QTest::addColumn<QString>("session");
        QTest::addColumn<QString>("within");
        QTest::newRow("off") << "0" << "0";
        QTest::newRow("one") << "1" << "4";
        QTest::newRow("the default") << "2" << "4";
        QTest::newRow("more") << "6" << "6";
    }

    void wholeReadWorkersOnlyRaised()
    {
        QFETCH(QString, session);
        QFETCH(QString, within);
        if (!db::isPostgres(here())) {
            const db::BoundedSortScope nothing(here(), true);  // no statement on SQLite
            return;
        }
        const auto workers = [this] {
            return db::getSqlValue(here(), "select current_setting('max_parallel_workers_per_gather')");
        };
        const QString before = workers();
        db::execSql(here(), "select set_config('max_parallel_workers_per_gather', ?, false)", {session});
        {
            const db::BoundedSortScope whole(here(), true);
            QCOMPARE(workers(), within);
        }
        QCOMPARE(workers(), session);
        db::execSql(here(), "select set_config('max_parallel_workers_per_gather', ?, false)", {before});
    }

    // A window's read outside any transaction: its settings are the
    // session's for the scope and go back to the session's own after it; a
    // whole ledger's read (not few rows) keeps the session's work_mem (more
    // room makes the server group a whole ledger serially in a hash).
    void listReadSettingsGoBack_data()
    {
        QTest::addColumn<bool>("fewRows");
        QTest::newRow("a short period") << true;
        QTest::newRow("a whole ledger") << false;
    }

    void listReadSettingsGoBack()
    {
        QFETCH(bool, fewRows);
        if (!db::isPostgres(here())) {
            const db::ListReadScope nothing(here(), fewRows);  // no statement on SQLite
            return;
        }
        const auto setting = [this](const char *name) {
            return db::getSqlValue(here(), "select current_setting(?)", {QString::fromLatin1(name)});
        };
        db::execSql(here(), "select set_config('work_mem', '5MB', false)");
        db::execSql(here(), "select set_config('jit', 'on', false)");
        {
            const db::ListReadScope read(here(), fewRows);
            QCOMPARE(setting("jit"), QString("off"));
            QCOMPARE(setting("work_mem"), fewRows ? QString("32MB") : QString("5MB"));
        }
        QCOMPARE(setting("jit"), QString("on"));
        QCOMPARE(setting("work_mem"), QString("5MB"));
    }

    // What a scope takes to be in effect follows the session: a value set
    // inside a transaction or savepoint that was rolled back, one put back
    // inside a savepoint rolled back afterwards, one set by a statement of
    // another kind, or an enclosing scope's: each later scope still gives its
    // values within it and the session's own come back after it.
    void knownSettingsFollowTheSession_data()
    {
        QTest::addColumn<QString>("event");
        QTest::newRow("transaction rolled back") << "rollback";
        QTest::newRow("savepoint rolled back") << "savepoint";
        QTest::newRow("put back in a savepoint rolled back") << "put back in savepoint";
        QTest::newRow("set by another statement") << "raw";
        QTest::newRow("nested scopes") << "nested";
        QTest::newRow("a read snapshot after a scope") << "snapshot";
    }

    void knownSettingsFollowTheSession()
    {
        QFETCH(QString, event);
        if (!db::isPostgres(here())) {
            const db::ListReadScope nothing(here(), true);  // no statement on SQLite
            return;
        }
        const auto setting = [this](const char *name) {
            return db::getSqlValue(here(), "select current_setting(?)", {QString::fromLatin1(name)});
        };
        db::execSql(here(), "select set_config('work_mem', '5MB', false)");
        if (event == "rollback") {
            std::optional<db::WorkRowsScope> rows;  // outlives its transaction
            {
                Transaction tx(here());
                rows.emplace(here());
                tx.rollback();
            }
            QCOMPARE(setting("work_mem"), QString("5MB"));
            Transaction tx(here());
            const db::WorkRowsScope again(here());
            QCOMPARE(setting("work_mem"), QString("32MB"));
        } else if (event == "savepoint" || event == "put back in savepoint") {
            Transaction tx(here());
            std::optional<db::WorkRowsScope> rows;
            if (event == "put back in savepoint")
                rows.emplace(here());
            {
                Transaction savepoint(here());
                if (rows)
                    rows.reset();  // 5MB again, until the savepoint's rollback
                else
                    rows.emplace(here());
                savepoint.rollback();
            }
            // The value in effect is read again, whatever it is, and put back.
            const QString afterRollback = event == "savepoint" ? QString("5MB") : QString("32MB");
            QCOMPARE(setting("work_mem"), afterRollback);
            {
                const db::WorkRowsScope again(here());
                QCOMPARE(setting("work_mem"), QString("32MB"));
            }
            QCOMPARE(setting("work_mem"), afterRollback);
        } else if (event == "raw") {
            {
                const db::ListReadScope read(here(), true);
                QCOMPARE(setting("work_mem"), QString("32MB"));
            }
            db::execSql(here(), "set jit = on");
            {
                const db::ListReadScope read(here(), false);
                QCOMPARE(setting("jit"), QString("off"));
            }
            QCOMPARE(setting("jit"), QString("on"));
            db::execSql(here(), "select set_config('jit', 'off', false)");
        } else if (event == "snapshot") {
            {
                const db::ListReadScope read(here(), true);
            }
            ReadSnapshot snapshot(here());
            QCOMPARE(setting("work_mem"), QString("5MB"));
            snapshot.end();
        } else {
            const db::ListReadScope outer(here(), true);
            {
                const db::ListReadScope inner(here(), true);
                QCOMPARE(setting("work_mem"), QString("32MB"));
            }
            QCOMPARE(setting("work_mem"), QString("32MB"));
            {
                // A transaction's scope inside the session's, and the
                // transaction rolled back within it.
                Transaction tx(here());
                const db::WorkRowsScope rows(here());
                db::execSql(here(), "select set_config('work_mem', '7MB', true)");
                tx.rollback();
            }
            QCOMPARE(setting("work_mem"), QString("32MB"));
        }
        QCOMPARE(setting("work_mem"), QString("5MB"));
        QCOMPARE(setting("jit"), QString("off"));
    }

    // The session's own value comes back as it was, quotes and backslashes
    // included, with the statement after the scope.
    void sessionValuePutBackAsItWas()
    {
        if (!db::isPostgres(here()))
            return;
        const auto setting = [this] { return db::getSqlValue(here(), "select current_setting('application_name')"); };
        const QString before = setting();
        const QString own = QStringLiteral("desk 'a' \\ b''");
        db::execSql(here(), "select set_config('application_name', ?, false)", {own});
        {
            const QList<QPair<QString, QString>> values{{QStringLiteral("application_name"), QStringLiteral("x")}};
            const db::PlannerSettingsScope scope(here(), values, false);
            QCOMPARE(setting(), QString("x"));
        }
        QCOMPARE(setting(), own);
        db::execSql(here(), "select set_config('application_name', ?, false)", {before});
    }

    // The statements a scope sends on a server: none where every value it
    // gives is the one in effect (jit is off for the session from its
    // start); otherwise one to set, and the session's own values go back
    // with the next statement, or not at all where the next scope gives the
    // same values again. The value before a scope is not read once known.
    void scopesSendOnlyWhatDiffers()
    {
        if (!db::isPostgres(here()))
            return;
        const auto read = [this] { db::getSqlValue(here(), "select 1"); };
        QCOMPARE(sent([&] {
                     const db::ListReadScope scope(here(), false);
                     read();
                 }),
                 1);
        QCOMPARE(sent([&] {
                     for (int i = 0; i < 2; ++i) {
                         const db::ListReadScope outer(here(), true);
                         const db::ListReadScope inner(here(), true);
                         read();
                     }
                     read();  // after the put back
                 }),
                 5);
        QCOMPARE(sent([&] {
                     {
                         const db::ListReadScope scope(here(), true);
                     }
                     const db::ListReadScope scope(here(), false);  // work_mem put back with nothing else
                     read();
                 }),
                 3);
    }

    // Statements no planner setting changes leave an ended scope's put-back
    // pending: they run under the scope's values, the next scope giving the
    // same values sends nothing, and any other statement still runs with the
    // session's own values, put back first.
    void indifferentReadsLeaveThePutBack()
    {
        if (!db::isPostgres(here()))
            return;
        const auto workMem = [this] { return db::getSqlValue(here(), "select current_setting('work_mem')"); };
        const QString own = workMem();
        QVERIFY(own != QLatin1String("32MB"));
        for (int search = 0; search < 2; ++search) {
            QString during;
            QCOMPARE(sent([&] {
                         const db::SettingsIndifferentReads seeks(here());
                         during = workMem();
                     }),
                     1);
            // The first time nothing was left pending.
            QCOMPARE(during, search == 0 ? own : QStringLiteral("32MB"));
            QCOMPARE(sent([&] {
                         const db::ListReadScope scope(here(), true);
                         QCOMPARE(workMem(), QStringLiteral("32MB"));
                     }),
                     search == 0 ? 2 : 1);
        }
        // Another connection's indifferent reads leave this one's put-back alone.
        {
            QSqlDatabase other = QSqlDatabase::cloneDatabase(here(), QStringLiteral("indifferent_other"));
            const db::SettingsIndifferentReads seeks(other);
            QCOMPARE(sent([&] { QCOMPARE(workMem(), own); }), 2);
        }
        QSqlDatabase::removeDatabase(QStringLiteral("indifferent_other"));
        QCOMPARE(sent([&] { QCOMPARE(workMem(), own); }), 1);
    }

    // The numbers a statement reads by key on a server, read in place from
    // the values the statement takes with it: each key's own, exact (also at
    // the ends of the range); NULL for a NaN, a key not handed over and a
    // column outside the row; a key handed over again by an inner RowValues
    // reads its new numbers, the outer one's other keys stay readable.
    void rowValuesReadInPlace_data()
    {
        QTest::addColumn<QString>("expression");
        QTest::addColumn<QString>("value");
        QTest::newRow("first column") << "jxc_row_value(3, 1)" << "1.5";
        QTest::newRow("last column, exact")
            << "case when jxc_row_value(7, 3) = cast(0.1 as real) + cast(0.2 as real) then 1 else 0 end" << "1";
        QTest::newRow("key from an expression") << "jxc_row_value(10+10, 2)" << "-4";
        QTest::newRow("column bound") << "jxc_row_value(20, ?)" << "6";
        QTest::newRow("NaN") << "jxc_row_value(7, 1)" << "";
        QTest::newRow("no such key") << "jxc_row_value(8, 1)" << "";
        QTest::newRow("column 0") << "jxc_row_value(3, 0)" << "";
        QTest::newRow("column past the row") << "jxc_row_value(3, 4)" << "";
        QTest::newRow("key handed over again") << "jxc_row_value(30, 2)" << "10";
        QTest::newRow("earlier key of a later hand-over") << "jxc_row_value(3, 2)" << "2.5";
        QTest::newRow("extreme magnitudes, exact")
            << "case when jxc_row_value(40, 1) = cast(1e300 as real) and jxc_row_value(40, 2) = cast(-1e-300 as real) "
               "and jxc_row_value(40, 3) = cast(123456789.12345679 as real) then 1 else 0 end"
            << "1";
    }
    void rowValuesReadInPlace()
    {
        if (!db::isPostgres(here()))
            QSKIP("SQLite reads the program's values through its function (tst_db)");
        QFETCH(QString, expression);
        QFETCH(QString, value);
        Transaction write(here());
        const std::vector<qint64> keys{3, 7, 20, 30, 40};
        const std::vector<double> values{1.5, 2.5, 0, std::nan(""), 1, 0.1 + 0.2, 9, -4, 6, 7, 8, 0,
                                         1e300, -1e-300, 123456789.12345679};
        const db::RowValues first(here(), keys, values, 3);
        const std::vector<qint64> again{30};
        const std::vector<double> againValues{11, 10, 12};
        const db::RowValues second(here(), again, againValues, 3);
        const QString sql = "select " + expression;
        const QVariantList binds = expression.contains('?') ? QVariantList{3} : QVariantList{};
        // As a plain statement, as one the connection keeps prepared, and as
        // a kept one planned without its values (twice: the second run
        // takes the plan of the first).
        QCOMPARE(db::getSqlValue(here(), sql, binds), value);
        db::StatementCache kept(here());
        const auto keptValue = [&] {
            const QVariant v = kept.value(sql, binds);
            return v.isNull() ? QString() : v.toString();
        };
        QCOMPARE(keptValue(), value);
        const db::GenericPlansScope plans(here());
        QCOMPARE(keptValue(), value);
        QCOMPARE(keptValue(), value);
    }

    // A kept statement's rows read as numbers (number(), integer(), and a
    // whole-number key by wholeNumber()) give exactly what the driver's
    // values give, column by column: an integer, a real's nearest double
    // (also past a float's digits), a fixed-point number, NULL, and text.
    void keptRowsReadNumbersAsTheDriver_data()
    {
        QTest::addColumn<QVariantList>("values");  // k, q, n, t
        QTest::newRow("small") << QVariantList{42, 2.5, 12.5, QString("12.50")};
        QTest::newRow("large integer, inexact real") << QVariantList{2147483646, 0.1 + 0.2, 0.000001, QString("abc")};
        QTest::newRow("negative") << QVariantList{-7, -2.25, -123456.789012, QString("-3")};
        QTest::newRow("largest written") << QVariantList{-2147483647, 123456789.12345679, 999999999.999999, QString("")};
        QTest::newRow("nulls") << QVariantList{QVariant(), QVariant(), QVariant(), QVariant()};
    }
    void keptRowsReadNumbersAsTheDriver()
    {
        QFETCH(QVariantList, values);
        db::execSql(here(), "create temp table engine_numbers (" + db::workTableIdColumn(here())
                                + ", k INTEGER, q REAL, n NUMERIC(28,6), t VARCHAR(16))");
        db::execSql(here(), "insert into engine_numbers (k,q,n,t) values (?,?,?,?)", values);
        const QString sql = "select k,q,n,t,id,k+1 from engine_numbers where id>?";
        QSqlQuery q = db::run(here(), sql, {0});
        QVERIFY(q.next());
        db::StatementCache kept(here());
        auto rows = kept.read(sql, {0});
        QVERIFY(rows.next());
        for (int c = 0; c < 6; ++c) {
            const QVariant expected = q.value(c);
            const double number = rows.number(c);
            QCOMPARE(QByteArray::number(number, 'g', 17), QByteArray::number(expected.toDouble(), 'g', 17));
            QCOMPARE(rows.integer(c), expected.toLongLong());
            const int type = expected.metaType().id();
            const bool whole = !expected.isNull()
                               && (type == QMetaType::LongLong || type == QMetaType::Int || type == QMetaType::ULongLong
                                   || type == QMetaType::UInt);
            qint64 key = -1;
            QCOMPARE(rows.wholeNumber(c, &key), whole);
            if (whole)
                QCOMPARE(key, expected.toLongLong());
        }
        QVERIFY(!rows.next());
    }

    // keyedNumbers() hands every row's key and numbers as the accessors read
    // them row by row (wholeNumber(), number()): also the rows after one it
    // reads otherwise (a NULL), and it stops at a key that is no whole
    // number, handing nothing more.
    void keyedNumbersReadAsTheAccessors_data()
    {
        QTest::addColumn<QList<QVariantList>>("rows");  // k, q, n of each row, in order
        QTest::newRow("plain") << QList<QVariantList>{
            {1, 2.5, 12.5}, {-2, 0.1 + 0.2, -3}, {2147483646, -1e-300, 999999999.999999}, {7, 123456789.12345679, 0}};
        QTest::newRow("a NULL between") << QList<QVariantList>{
            {1, 1.5, 2}, {2, QVariant(), 3}, {3, 4.25, QVariant()}, {4, 5, 6}, {5, 0.000001, -0.5}};
        QTest::newRow("no whole key") << QList<QVariantList>{{1, 1.5, 2}, {2, 2.5, 3}, {QVariant(), 1, 1}, {4, 1, 1}};
    }
    void keyedNumbersReadAsTheAccessors()
    {
        QFETCH(QList<QVariantList>, rows);
        db::execSql(here(), "create temp table engine_keyed (" + db::workTableIdColumn(here())
                                + ", k INTEGER, q REAL, n NUMERIC(28,6))");
        for (const QVariantList &r : rows)
            db::execSql(here(), "insert into engine_keyed (k,q,n) values (?,?,?)", r);
        const QString sql = "select k,q,n from engine_keyed where id>? order by id";
        const auto shown = [](qint64 key, double q, double n) {
            return QString("%1 %2 %3").arg(key).arg(QString::number(q, 'g', 17), QString::number(n, 'g', 17));
        };
        db::StatementCache kept(here());
        QStringList expected;
        bool whole = true;
        {
            auto each = kept.read(sql, {0});
            while (each.next()) {
                qint64 key = 0;
                if (!each.wholeNumber(0, &key)) {
                    whole = false;
                    break;
                }
                expected << shown(key, each.number(1), each.number(2));
            }
        }
        QStringList handed;
        const bool all = kept.read(sql, {0}).keyedNumbers(2, [&](qint64 key, const double *values) {
            handed << shown(key, values[0], values[1]);
        });
        QCOMPARE(all, whole);
        QCOMPARE(handed, expected);
        QCOMPARE(handed.size(), whole ? rows.size() : expected.size());
    }

    // A kept statement planned once without its values reads the row values
    // of each of its runs, not those of the run it was planned at; its
    // places of the row values share one value of the statement.
    void rowValuesOfEachRunUnderOnePlan()
    {
        if (!db::isPostgres(here()))
            QSKIP("SQLite reads the program's values through its function (tst_db)");
        Transaction write(here());
        const db::GenericPlansScope plans(here());
        db::StatementCache kept(here());
        const QString sql = "select jxc_row_value(k, 1) + jxc_row_value(k, 2) from (select ? as k) x";
        const std::vector<qint64> keys{1, 2};
        const std::vector<double> firstValues{1, 2, 10, 20};
        const std::vector<double> secondValues{100, 200, 1000, 2000};
        QStringList read;
        for (const auto *values : {&firstValues, &secondValues, &firstValues})
            for (const qint64 key : keys) {
                const db::RowValues rows(here(), keys, *values, 2);
                read << kept.value(sql, {key}).toString();
            }
        QCOMPARE(read.join(','), QString("3,30,300,3000,3,30"));
        write.commit();
    }

    // Kept statements are planned without their values only while the
    // scope lives: its transaction's end, or the scope's end inside a
    // transaction that goes on (a savepoint released into an outer one),
    // gives the session its own setting back (every run planned for its
    // values). Outside a transaction the scope changes nothing until its
    // write transaction begins.
    void genericPlansEndWithTheirScope()
    {
        if (!db::isPostgres(here()))
            QSKIP("SQLite plans every statement once");
        const auto mode = [this] { return db::getSqlValue(here(), "select current_setting('plan_cache_mode')"); };
        const QString session = mode();
        QCOMPARE(session, QString("force_custom_plan"));
        QStringList seen;
        {
            Transaction write(here());
            {
                const db::GenericPlansScope plans(here());
                seen << mode();
            }
            seen << mode();
            write.commit();
        }
        {
            Transaction write(here());
            const db::GenericPlansScope plans(here());
            seen << mode();
            write.commit();
        }
        seen << mode();
        {
            Transaction outer(here());
            {
                Transaction inner(here());
                const db::GenericPlansScope plans(here());
                seen << mode();
                inner.commit();
            }
            seen << mode();
            {
                Transaction inner(here());
                const db::GenericPlansScope plans(here());
                inner.rollback();
            }
            seen << mode();
            outer.commit();
        }
        // Made before its transaction: the setting comes with the
        // transaction's first statement, not with one of its own.
        qint64 at = db::statementsSent();
        std::optional<Transaction> plain(std::in_place, here());
        const qint64 plainBegin = db::statementsSent() - at;
        plain->commit();
        plain.reset();
        {
            const db::GenericPlansScope plans(here());
            seen << mode();
            at = db::statementsSent();
            Transaction write(here());
            QCOMPARE(db::statementsSent() - at, plainBegin);
            seen << mode();
            write.commit();
        }
        seen << mode();
        {
            // A scope whose transaction never began leaves nothing behind
            // for the next one.
            const db::GenericPlansScope plans(here());
        }
        {
            Transaction write(here());
            seen << mode();
            write.commit();
        }
        const QString generic = "force_generic_plan";
        QCOMPARE(seen, QStringList({generic, session, generic, session, generic, session, session, session, generic,
                                    session, session}));
    }

    // Codes compare and match without regard to case, on both engines, with
    // the engine's spelling of a LIKE that ignores case.
    void codesIgnoreCase()
    {
        db::execSql(here(), "insert into jxc_goods (g_sn, g_name, g_jm) values (?, ?, ?)", {"ab-01", "螺丝", "ls"});
        QCOMPARE(db::getSqlValue(here(), "select g_name from jxc_goods where g_sn=?", {"AB-01"}), QString("螺丝"));
        QCOMPARE(db::getSqlValue(here(), "select g_name from jxc_goods where g_jm " + db::caseInsensitiveLike(here())
                                              + " ?",
                                 {"L%"}),
                 QString("螺丝"));
        QCOMPARE(db::getSqlValue(here(), "select g_sn from jxc_goods where g_sn > ? order by g_sn", {"AB-00"}),
                 QString("ab-01"));
    }

    // A work table's column declared as the schema declares a code compares
    // and sorts as SQLite's NOCASE does, on both engines: ASCII letters
    // fold to lower case, other letters stay as they are.
    void aCaseInsensitiveColumnComparesAsNocase_data()
    {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<int>("order");  // of a against b: -1, 0 or 1
        QTest::newRow("ASCII letters fold") << "ab-01" << "AB-01" << 0;
        QTest::newRow("to lower case: '_' before 'B'") << "_x" << "Bx" << -1;
        QTest::newRow("to lower case: '[' before 'a'") << "[x" << "ax" << -1;
        QTest::newRow("other letters do not fold") << "é" << "É" << 1;
        QTest::newRow("Chinese") << "螺丝" << "螺丝" << 0;
    }
    void aCaseInsensitiveColumnComparesAsNocase()
    {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(int, order);
        db::execSql(here(), "create temp table engine_codes (k INTEGER, v "
                                + db::declaredColumnType(here(), "TEXT COLLATE NOCASE") + ")");
        const QString t = db::tempTable(here(), "engine_codes");
        db::execSql(here(), "insert into " + t + " (k, v) values (1, ?), (2, ?)", {a, b});
        QCOMPARE(db::getSqlValue(here(), "select case when x.v = y.v then 0 when x.v < y.v then -1 else 1 end from "
                                             + t + " x, " + t + " y where x.k = 1 and y.k = 2")
                     .toInt(),
                 order);
    }

    // A work table's ids number the rows of one insert in its select's
    // order (the order its readers read them in), on both engines.
    void workTableIdsFollowTheInsert()
    {
        db::execSql(here(), "create temp table engine_ordered (" + db::workTableIdColumn(here()) + ", g_sn TEXT)");
        const QString t = db::tempTable(here(), "engine_ordered");
        // Codes made in one order and inserted in another.
        const QString codes = "with recursive n(i) as (select 1 union all select i + 1 from n where i < 50) "
                              "select 'G' || ((i * 37) % 50 + 100) as g_sn from n order by g_sn desc";
        for (int round = 0; round < 2; ++round)
            db::execSql(here(), "insert into " + t + " (g_sn) " + codes);
        QStringList inserted;
        for (QSqlQuery q = db::run(here(), "select g_sn from " + t + " order by id"); q.next();)
            inserted << q.value(0).toString();
        QStringList once;
        for (QSqlQuery q = db::run(here(), codes); q.next();)
            once << q.value(0).toString();
        QCOMPARE(once.size(), 50);
        QCOMPARE(inserted, once + once);
    }

    void roundingInSql_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("rounded");
        // The double nearest 1519.1849999999995 is below the half: rounding
        // the decimal text keeps it down, a numeric cast of the binary
        // value would not.
        QTest::newRow("below the half") << 1519.1849999999995 << 2 << "1519.18";
        QTest::newRow("half away from zero") << 2.5 << 0 << "3";
        QTest::newRow("negative half away from zero") << -2.5 << 0 << "-3";
        QTest::newRow("exact half of a cent") << 0.125 << 2 << "0.13";
    }
    // round(x, n) over a stored value, as the statements of the books write
    // it.
    void roundingInSql()
    {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, rounded);
        // Written as a literal: a bound value is stored with six decimals.
        db::execSql(here(), "insert into jxc_tm (g_sn, tm_sl) values ('1', " + QString::number(value, 'g', 17) + ")");
        QCOMPARE(db::getSqlValue(here(), QString("select round(tm_sl, %1) from jxc_tm").arg(decimals)), rounded);
    }

    void refusalsFromTheServersWords_data()
    {
        QTest::addColumn<QString>("sqlState");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("refusal");
        using R = db::ServerRefusal;
        // The server's codes decide whatever language its message is in.
        QTest::newRow("wrong password, code") << "28P01" << "密码错误" << int(R::WrongPassword);
        QTest::newRow("unknown role, code") << "28000" << "" << int(R::WrongPassword);
        QTest::newRow("no database, code") << "3D000" << "" << int(R::NoDatabase);
        QTest::newRow("starting up, code") << "57P03" << "" << int(R::Unreachable);
        QTest::newRow("no extension, code") << "42704" << "" << int(R::ServerTooOld);
        // libpq's own words about a connection that failed (no code).
        QTest::newRow("no password given") << "" << "fe_sendauth: no password supplied\n" << int(R::PasswordNeeded);
        QTest::newRow("wrong password") << ""
                                        << "connection to server at \"db\" (10.0.0.5), port 5432 failed: FATAL:  "
                                           "password authentication failed for user \"jxc\"\n"
                                        << int(R::WrongPassword);
        QTest::newRow("no hba entry") << ""
                                      << "FATAL:  no pg_hba.conf entry for host \"10.0.0.9\", user \"jxc\", "
                                         "database \"jxc\", no encryption\n"
                                      << int(R::WrongPassword);
        QTest::newRow("unknown role") << "" << "FATAL:  role \"nobody\" does not exist\n" << int(R::WrongPassword);
        QTest::newRow("no database") << "" << "FATAL:  database \"jxc_list\" does not exist\n" << int(R::NoDatabase);
        QTest::newRow("refused port") << ""
                                      << "connection to server at \"127.0.0.1\", port 1 failed: Connection refused\n"
                                         "\tIs the server running on that host and accepting TCP/IP connections?\n"
                                      << int(R::Unreachable);
        QTest::newRow("unknown host") << ""
                                      << "could not translate host name \"dbserver\" to address: Name or service "
                                         "not known\n"
                                      << int(R::Unreachable);
        QTest::newRow("no socket") << ""
                                   << "connection to server on socket \"/run/x/.s.PGSQL.5432\" failed: No such file "
                                      "or directory\n"
                                   << int(R::Unreachable);
        QTest::newRow("timeout") << "" << "timeout expired\n" << int(R::Unreachable);
        QTest::newRow("certificate") << ""
                                     << "connection to server at \"db\", port 5432 failed: SSL error: certificate "
                                        "verify failed\n"
                                     << int(R::CertificateRejected);
        QTest::newRow("tls required") << "" << "server does not support SSL, but SSL was required\n"
                                      << int(R::CertificateRejected);
        QTest::newRow("citext missing") << ""
                                        << "ERROR:  extension \"citext\" is not available\n"
                                        << int(R::ServerTooOld);
        QTest::newRow("anything else") << "" << "out of memory\n" << int(R::Other);
    }
    // What a refused connection means, and that the operator is told it in
    // the program's words, never the driver's.
    void refusalsFromTheServersWords()
    {
        QFETCH(QString, sqlState);
        QFETCH(QString, message);
        QFETCH(int, refusal);
        const db::ServerRefusal got = db::classifyServerError(sqlState, message);
        QCOMPARE(int(got), refusal);
        const QString text = serverRefusalText(got);
        QVERIFY(!text.isEmpty());
        QVERIFY2(!text.contains("%1"), qPrintable(text));
        if (!message.isEmpty())
            QVERIFY2(!text.contains(message.trimmed().left(12)), qPrintable(text));
    }

    void connectionParameters_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("sslMode");
        QTest::addColumn<QString>("cert");
        QTest::addColumn<bool>("pinned");
        QTest::addColumn<QString>("expected");
        // A socket of this machine: no network, nothing to encrypt.
        QTest::newRow("local socket") << "/run/postgresql" << "" << "" << false << "sslmode=disable";
        QTest::newRow("local socket, a mode kept by an older desk")
            << "/run/postgresql" << "require" << "/etc/jxc/ca.pem" << false << "sslmode=disable";
        // Over the network: the desk's file checks the server and its name
        // unless verify-ca is asked for; weaker modes are no longer taken.
        QTest::newRow("certificate file, full check") << "db.lan" << "" << "/etc/jxc/ca.pem" << false
                                                      << "sslmode=verify-full sslrootcert=/etc/jxc/ca.pem";
        for (const char *weaker : {"prefer", "require", "disable", "allow"})
            QTest::newRow(qPrintable(QString("certificate file, %1 kept by an older desk").arg(weaker)))
                << "db.lan" << weaker << "/etc/jxc/server.pem" << false
                << "sslmode=verify-full sslrootcert=/etc/jxc/server.pem";
        QTest::newRow("certificate file, name not checked") << "10.0.0.5" << "verify-ca" << "/etc/jxc/server.pem"
                                                            << false
                                                            << "sslmode=verify-ca sslrootcert=/etc/jxc/server.pem";
        // Trust on first use: the pinned certificate is the chain's anchor.
        QTest::newRow("pinned certificate") << "10.0.0.5" << "prefer" << "" << true
                                            << "sslmode=verify-ca sslrootcert=<pinned>";
        // Nothing to check against: a file that is not there, so that libpq
        // refuses rather than trust whatever it finds.
        QTest::newRow("nothing confirmed yet") << "10.0.0.5" << "" << "" << false
                                               << "sslmode=verify-ca sslrootcert=/nonexistent/jxc-unconfirmed-server.pem";
    }
    // The TLS settings of an address reach libpq's parameters; GSS
    // encryption never stands in for TLS, PGHOSTADDR never redirects.
    void connectionParameters()
    {
        QFETCH(QString, host);
        QFETCH(QString, sslMode);
        QFETCH(QString, cert);
        QFETCH(bool, pinned);
        QFETCH(QString, expected);
        const QByteArray pem = "-----BEGIN CERTIFICATE-----\nnot checked here\n-----END CERTIFICATE-----\n";
        db::ServerAddress a;
        a.host = host;
        a.sslMode = sslMode;
        a.sslRootCert = cert;
        if (pinned) {
            a.pinnedFingerprint = "AB:CD";
            a.pinnedCertificate = pem;
        }
        QStringList got;
        QHash<QString, QString> all;
        for (const auto &[key, value] : db::serverConnectionParameters(a)) {
            all.insert(key, value);
            if (!key.startsWith("ssl"))
                continue;
            QFile written(value);
            const bool isPin = key == "sslrootcert" && pinned && written.open(QIODevice::ReadOnly)
                && written.readAll() == pem;
            got << key + "=" + (isPin ? QString("<pinned>") : value);
        }
        QCOMPARE(got.join(' '), expected);
        QVERIFY(all.contains("hostaddr"));
        QCOMPARE(all.value("hostaddr"), QString());
        if (!expected.contains("disable"))
            QCOMPARE(all.value("gssencmode"), QString("disable"));
    }

    void connectionParametersRefused_data()
    {
        QTest::addColumn<QString>("sslMode");
        QTest::addColumn<QString>("cert");
        QTest::newRow("unknown mode") << "sometimes" << "";
        QTest::newRow("option smuggled in the mode") << "prefer host=evil" << "";
        QTest::newRow("separator in the certificate path") << "" << "/tmp/a;sslmode=disable";
        QTest::newRow("line break in the certificate path") << "" << "/tmp/a\nsslmode=disable";
        QTest::newRow("NUL in the certificate path") << "" << QString("/tmp/a") + QChar(0) + "b.pem";
    }
    void connectionParametersRefused()
    {
        QFETCH(QString, sslMode);
        QFETCH(QString, cert);
        db::ServerAddress a;
        a.host = "db.lan";
        a.sslMode = sslMode;
        a.sslRootCert = cert;
        QVERIFY_THROWS_EXCEPTION(AppError, db::serverConnectionParameters(a));
    }

    void probeTellsWhy_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<int>("port");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("cert");
        QTest::addColumn<int>("refusal");
        QTest::addColumn<bool>("needsServer");
        using R = db::ServerRefusal;
        QTest::newRow("no server in that folder") << "/nonexistent-jxc-folder" << 5432 << "x" << "x" << "" << ""
                                                  << int(R::Unreachable) << false;
        QTest::newRow("nobody at that port") << "127.0.0.1" << 1 << "x" << "x" << "" << "" << int(R::Unreachable)
                                             << false;
        // A server over the network that asks for a clear-text password
        // and offers no TLS (a stand-in: the test server trusts its socket)
        // is not talked to, with or without a certificate file: the
        // password would otherwise go to whoever answers.
        QTest::newRow("server without TLS, no password") << "password-asking" << 0 << "jxc" << "clerk" << "" << ""
                                                         << int(R::NoTls) << false;
        QTest::newRow("server without TLS, password typed") << "password-asking" << 0 << "jxc" << "clerk" << "secret"
                                                            << "" << int(R::NoTls) << false;
        QTest::newRow("server without TLS, certificate file")
            << "password-asking" << 0 << "jxc" << "clerk" << "secret" << "/etc/jxc/server.pem" << int(R::NoTls)
            << false;
        QTest::newRow("set reachable") << "" << 0 << "" << "" << "" << "" << int(R::None) << true;
        QTest::newRow("no such database") << "" << 0 << "jxc_not_there" << "" << "" << "" << int(R::NoDatabase)
                                          << true;
        QTest::newRow("no such role") << "" << 0 << "" << "jxc_nobody" << "" << "" << int(R::WrongPassword) << true;
    }
    // The probe against servers that refuse for each reason.
    void probeTellsWhy()
    {
        QFETCH(QString, host);
        QFETCH(int, port);
        QFETCH(QString, database);
        QFETCH(QString, user);
        QFETCH(QString, password);
        QFETCH(QString, cert);
        QFETCH(int, refusal);
        QFETCH(bool, needsServer);
        if (needsServer && !jxctest::onServer())
            QSKIP("needs the test server");
        std::optional<jxctest::FakePasswordServer> asking;
        db::ServerAddress a = db::serverAddressFromEnvironment();
        if (needsServer) {
            a.database = m_set->serverDatabase();
        } else if (host == "password-asking") {
            asking.emplace();
            a.host = "127.0.0.1";
            a.port = asking->port();
        } else {
            a.host = host;
            a.port = port;
        }
        if (!database.isEmpty())
            a.database = database;
        if (!user.isEmpty())
            a.user = user;
        a.password = password;
        a.sslRootCert = cert;
        QCOMPARE(int(db::probeServer(a)), refusal);
        if (asking) {
            QVERIFY_THROWS_EXCEPTION(DbError, db::openServerConnection("engine_asking", a));
            QCOMPARE(asking->passwordsOffered(), 0);
        }
    }

    void serverCertificateChecked_data()
    {
        QTest::addColumn<QString>("shown");  // the certificate the stand-in shows
        QTest::addColumn<QString>("file");   // the desk's certificate file
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("pinned");  // the certificate trusted on first use
        QTest::addColumn<int>("refusal");
        using R = db::ServerRefusal;
        // The stand-in refuses every password: a refusal of the password
        // means the TLS road was passed and the password sent.
        QTest::newRow("the desk's file, the server's own certificate")
            << "server" << "server" << "" << "" << int(R::WrongPassword);
        QTest::newRow("the desk's file, another certificate") << "other" << "server" << "" << ""
                                                              << int(R::CertificateRejected);
        QTest::newRow("the desk's file, certificate for another name")
            << "elsewhere" << "elsewhere" << "verify-full" << "" << int(R::CertificateRejected);
        QTest::newRow("the desk's file, name not checked") << "elsewhere" << "elsewhere" << "verify-ca" << ""
                                                           << int(R::WrongPassword);
        QTest::newRow("nothing confirmed yet") << "server" << "" << "" << "" << int(R::CertificateUnconfirmed);
        QTest::newRow("pinned, the same certificate") << "server" << "" << "" << "server" << int(R::WrongPassword);
        QTest::newRow("pinned, the certificate changed") << "other" << "" << "" << "server"
                                                         << int(R::CertificateChanged);
    }
    // A server over the network gets the password only after its
    // certificate passed the desk's file or the pinned fingerprint, on the
    // probe's road and on the program's own connection alike.
    void serverCertificateChecked()
    {
        QFETCH(QString, shown);
        QFETCH(QString, file);
        QFETCH(QString, mode);
        QFETCH(QString, pinned);
        QFETCH(int, refusal);
        using Certs = jxctest::TestCertificates;
        if (!Certs::available())
            QSKIP(Certs::whyMissing());
        jxctest::FakePasswordServer server(Certs::pem(shown), Certs::key(shown));
        db::ServerAddress a;
        a.host = "127.0.0.1";
        a.port = server.port();
        a.database = "jxc";
        a.user = "clerk";
        a.password = "secret";
        a.sslMode = mode;
        if (!file.isEmpty())
            a.sslRootCert = Certs::path(file);
        if (!pinned.isEmpty()) {
            a.pinnedFingerprint = Certs::fingerprint(pinned);
            a.pinnedCertificate = Certs::pem(pinned);
        }
        const db::ServerCertificate seen = db::inspectServerCertificate(a);
        if (refusal != int(db::ServerRefusal::CertificateRejected))
            QCOMPARE(seen.fingerprint, Certs::fingerprint(shown));
        QCOMPARE(int(db::probeServer(a)), refusal);
        const bool passed = refusal == int(db::ServerRefusal::WrongPassword);
        QCOMPARE(server.passwordsOffered() > 0, passed);
        const int offered = server.passwordsOffered();
        // The program's own connection is refused the same way.
        QString why;
        try {
            db::openServerConnection("engine_pinned", a);
        } catch (const DbError &e) {
            why = e.driverText();
        }
        QVERIFY(!why.isEmpty());
        QCOMPARE(server.passwordsOffered() > offered, passed);
        if (passed)
            QCOMPARE(int(db::classifyServerError(QString(), why)), refusal);
    }

    // A socket of this machine needs no TLS; every other host does.
    void localSocketNeedsNoTls()
    {
        db::ServerAddress a;
        a.host = "/run/postgresql";
        QVERIFY(db::reachedThroughLocalSocket(a));
        QCOMPARE(db::effectiveSslMode(a), QString("disable"));
        a.host = "@abstract";
        QVERIFY(db::reachedThroughLocalSocket(a));
        for (const char *host : {"127.0.0.1", "localhost", "db.lan", "/run/postgresql,db.lan"}) {
            a.host = host;
            QVERIFY2(!db::reachedThroughLocalSocket(a), host);
            QVERIFY(db::effectiveSslMode(a).startsWith("verify-"));
        }
    }

    // Yes/no columns read as "True"/"False", also as the grid reads a field.
    void yesNoColumnsReadAsText()
    {
        QSqlQuery q = db::run(here(), "select kh_default, kh_forbid, kh_pl from jxc_khxx");
        QVERIFY(q.next());
        const QSqlRecord r = q.record();
        QCOMPARE(db::fieldText(r, 0), QString("True"));
        QCOMPARE(db::fieldText(r, 1), QString("False"));
        QVERIFY(db::isYesNoField(r.field(0)));
        QVERIFY(!db::isYesNoField(r.field(2)));
        db::execSql(here(), "update jxc_khxx set kh_forbid=?", {true});
        QCOMPARE(db::getSqlValue(here(), "select kh_forbid from jxc_khxx where kh_forbid=1"), QString("True"));
    }
};

JXC_TEST_CLASS(TestEngine)

// A throwaway PostgreSQL server of the test's own on 127.0.0.1 with TLS
// (ssl = on under a certificate made at test time) and SCRAM passwords:
// the checked roads connect to a real server, with channel binding.
// Runs on server runs only (it needs the server's programs).
class TestServerOverTlsNeedsAServer : public QObject {
    Q_OBJECT
    QTemporaryDir m_dir;
    QString m_bin;
    int m_port = 0;
    bool m_started = false;
    const QString m_password = QStringLiteral("Tls-Test-Pass-1");

    // Runs a server program as the cluster's owner (root hands it to the
    // server package's system user, as scripts/pgcluster.sh does).
    bool runAsOwner(const QString &program, const QStringList &arguments)
    {
        QProcess p;
        if (runsAsRoot())
            p.start("runuser", QStringList{"-u", "postgres", "--", m_bin + "/" + program} + arguments);
        else
            p.start(m_bin + "/" + program, arguments);
        p.setWorkingDirectory("/");
        if (!p.waitForFinished(120000) || p.exitCode() != 0) {
            qWarning("%s: %s %s", qPrintable(program), p.readAllStandardOutput().constData(),
                     p.readAllStandardError().constData());
            return false;
        }
        return true;
    }
    bool write(const QString &name, const QByteArray &bytes, QFile::Permissions permissions)
    {
        QFile f(m_dir.filePath(name));
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.setPermissions(permissions);
    }
    db::ServerAddress address() const
    {
        db::ServerAddress a;
        a.host = "127.0.0.1";
        a.port = m_port;
        a.database = "postgres";
        a.user = "tls_owner";
        a.password = m_password;
        return a;
    }

private Q_SLOTS:
    void initTestCase()
    {
        using Certs = jxctest::TestCertificates;
#ifdef Q_OS_WIN
        QSKIP("POSIX only: the throwaway server is made with the Linux server package's programs");
#endif
        if (!jxctest::onServer())
            QSKIP("needs the test server's programs");
        if (!Certs::available())
            QSKIP(Certs::whyMissing());
        QProcess find;
        find.start("sh", {"-c", "ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1"});
        QVERIFY(find.waitForFinished());
        m_bin = QString::fromLocal8Bit(find.readAllStandardOutput()).trimmed();
        if (m_bin.isEmpty() || !QFileInfo(m_bin + "/initdb").isExecutable())
            QSKIP("no PostgreSQL server programs");
        {
            QTcpServer free;
            QVERIFY(free.listen(QHostAddress::LocalHost, 0));
            m_port = free.serverPort();
        }
        QVERIFY(m_dir.isValid());
        QVERIFY(write("pw", m_password.toUtf8() + "\n", QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(write("server.crt", Certs::pem("server"), QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(write("server.key", Certs::key("server"), QFile::ReadOwner | QFile::WriteOwner));
        if (runsAsRoot()) {
            QProcess own;
            own.start("chown", {"-R", "postgres:", m_dir.path()});
            QVERIFY(own.waitForFinished() && own.exitCode() == 0);
        }
        QVERIFY(runAsOwner("initdb", {"-D", m_dir.filePath("data"), "-U", "tls_owner", "--pwfile=" + m_dir.filePath("pw"),
                                      "--auth-local=trust", "--auth-host=scram-sha-256", "--encoding=UTF8",
                                      "--locale=C", "--no-sync"}));
        QFile conf(m_dir.filePath("data/postgresql.conf"));
        QVERIFY(conf.open(QIODevice::Append));
        conf.write(QString("listen_addresses = '127.0.0.1'\nport = %1\nunix_socket_directories = '%2'\n"
                           "ssl = on\nssl_cert_file = '%3'\nssl_key_file = '%4'\nfsync = off\n"
                           "password_encryption = 'scram-sha-256'\n")
                       .arg(m_port)
                       .arg(m_dir.path(), m_dir.filePath("server.crt"), m_dir.filePath("server.key"))
                       .toUtf8());
        conf.close();
        QVERIFY(runAsOwner("pg_ctl", {"-D", m_dir.filePath("data"), "-l", m_dir.filePath("server.log"), "-w", "-t",
                                      "60", "start"}));
        m_started = true;
    }
    void cleanupTestCase()
    {
        if (m_started)
            runAsOwner("pg_ctl", {"-D", m_dir.filePath("data"), "-m", "immediate", "-w", "stop"});
    }

    void trustedRoadsConnect_data()
    {
        QTest::addColumn<QString>("file");    // the desk's certificate file
        QTest::addColumn<QString>("pinned");  // else the certificate confirmed on first use
        QTest::addColumn<QString>("mode");    // the mode libpq reports
        QTest::newRow("the desk's certificate file") << "server" << "" << "verify-full";
        QTest::newRow("the pinned certificate") << "" << "server" << "verify-ca";
    }
    // Verify-full against the desk's file and the pinned certificate both
    // connect, over TLS with SCRAM's channel binding required.
    void trustedRoadsConnect()
    {
        QFETCH(QString, file);
        QFETCH(QString, pinned);
        QFETCH(QString, mode);
        using Certs = jxctest::TestCertificates;
        db::ServerAddress a = address();
        if (!file.isEmpty())
            a.sslRootCert = Certs::path(file);
        const db::ServerCertificate seen = db::inspectServerCertificate(a);
        QCOMPARE(int(seen.refusal), int(db::ServerRefusal::None));
        QCOMPARE(seen.fingerprint, Certs::fingerprint("server"));
        if (!pinned.isEmpty()) {
            a.pinnedFingerprint = seen.fingerprint;
            a.pinnedCertificate = seen.anchorPem;
        }
        QVERIFY(db::inspectServerCertificate(a).scramWithBinding);
        QCOMPARE(int(db::probeServer(a)), int(db::ServerRefusal::None));
        {
            QSqlDatabase c = db::openServerConnection("engine_tls", a);
            const db::ConnectionSecurity security = db::connectionSecurity(c);
            QVERIFY(security.open);
            QVERIFY(security.tls);
            QVERIFY(!security.localSocket);
            QCOMPARE(security.sslMode, mode);
            QVERIFY(security.channelBinding);
            QVERIFY(security.protocol.startsWith("TLS"));
            QCOMPARE(db::getSqlValue(c, "select ssl::text from pg_stat_ssl where pid = pg_backend_pid()"),
                     QString("true"));
        }
        db::closeConnection("engine_tls");
    }

    // The real server, pinned as another certificate: refused before the
    // password.
    void anotherPinRefused()
    {
        using Certs = jxctest::TestCertificates;
        db::ServerAddress a = address();
        a.pinnedFingerprint = Certs::fingerprint("other");
        a.pinnedCertificate = Certs::pem("other");
        QCOMPARE(int(db::probeServer(a)), int(db::ServerRefusal::CertificateChanged));
        QVERIFY_THROWS_EXCEPTION(DbError, db::openServerConnection("engine_tls", a));
        a.pinnedFingerprint.clear();
        a.pinnedCertificate.clear();
        a.sslRootCert = Certs::path("other");
        QCOMPARE(int(db::probeServer(a)), int(db::ServerRefusal::CertificateRejected));
    }
};

JXC_TEST_CLASS(TestServerOverTlsNeedsAServer)
#include "tst_engine.moc"
