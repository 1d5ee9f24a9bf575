// A desk's line to the database server and what the set's lock makes of it:
// every statement that is not a plain read takes the lock; a desk whose
// line is cut (silent, or dropped) while it holds the lock, or while it is
// queued for it, frees the lock within the desk deadline, and another desk
// saves; a statement on a silent line frees its desk within the deadline;
// a session's snapshot and temporary tables never go on on a new session;
// a commit after a failed statement says so.
#include "fixture.h"
#include "lineproxy.h"
#include "otherdesk.h"
#include "testregistry.h"

#include "core/db/bulkrows.h"
#include "core/db/db.h"
#include "core/db/dbinternal.h"
#include "core/db/deskline.h"
#include "core/db/engine.h"
#include "core/db/transaction.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QSqlQuery>
#include <QTest>
#include <QThread>

#include <atomic>
#include <optional>
#include <functional>
#include <thread>

using namespace jxc;

namespace {

// The set's write lock as pg_locks shows it (engine.cpp kLockClass).
const QString kSetLockHeld = QStringLiteral(
    "select count(*) from pg_locks where locktype='advisory' and classid=6977635 and objsubid=2 "
    "and granted and database=(select oid from pg_database where datname=current_database())");

// The deadline the tests give desks (seconds): short, so a cut line is
// given up quickly.
constexpr int kTestDeadline = 4;

// A desk of the set whose line runs through a proxy of its own that the
// test cuts; its connection is closed when it goes (anything of the test
// on that connection made after it goes first).
struct CutDesk {
    jxctest::LineProxy proxy{quint16(db::serverAddressFromEnvironment().port)};
    QString name;
    QSqlDatabase desk;
    QString refused;  // why the desk could not connect; '' when it did

    explicit CutDesk(const QString &connectionName) : name(connectionName)
    {
        db::ServerAddress a = db::serverAddressFromEnvironment();
        a.host = QStringLiteral("127.0.0.1");
        a.port = proxy.port();
        a.database = db::conn().databaseName();
        try {
            desk = db::openServerConnection(name, a);
        } catch (const std::exception &e) {
            refused = QStringLiteral("the test server takes no TCP on 127.0.0.1 (scripts/pgcluster.sh): ")
                + QString::fromUtf8(e.what());
        }
    }
    ~CutDesk()
    {
        desk = QSqlDatabase();
        db::closeConnection(name);
    }
    CutDesk(const CutDesk &) = delete;
    CutDesk &operator=(const CutDesk &) = delete;
};

} // namespace

class TestDeskLine : public QObject {
    Q_OBJECT
    std::unique_ptr<jxctest::TempAccountSet> m_set;
    std::optional<QByteArray> m_deadlineBefore;

    // Waits up to `ms` until no desk holds the set's lock; whether none does.
    bool lockFreedWithin(int ms)
    {
        QDeadlineTimer deadline(ms);
        while (db::getSqlValue(db::conn(), kSetLockHeld) != QLatin1String("0")) {
            if (deadline.hasExpired())
                return false;
            QThread::msleep(200);
        }
        return true;
    }
    // Runs `statement` on `desk` on a thread of its own; how it ended within
    // `ms`: "lost", another failure's text, "ran", or "" when it had not
    // ended by then (the line is then dropped so that it ends).
    QString endsWithin(QSqlDatabase desk, const QString &statement, int ms, jxctest::LineProxy &proxy)
    {
        return endsWithin([&] { db::run(desk, statement); }, ms, proxy);
    }
    QString endsWithin(const std::function<void()> &call, int ms, jxctest::LineProxy &proxy)
    {
        std::atomic<bool> done{false};
        QString outcome;
        std::thread t([&] {
            try {
                call();
                outcome = QStringLiteral("ran");
            } catch (const ServerConnectionLost &) {
                outcome = QStringLiteral("lost");
            } catch (const std::exception &e) {
                outcome = QString::fromUtf8(e.what());
            }
            done = true;
        });
        QDeadlineTimer deadline(ms);
        while (!done && !deadline.hasExpired())
            QThread::msleep(50);
        const bool inTime = done;
        if (!inTime)
            proxy.drop();
        t.join();
        return inTime ? outcome : QString();
    }

    // Another desk that holds the set's lock as long as the test needs it:
    // its session has the program's own deadline, not the test's short one
    // (it sits idle in its transaction while the test works).
    std::unique_ptr<jxctest::OtherDesk> patientHolder()
    {
        qputenv("JXC_DESK_DEADLINE_SECONDS", "30");
        auto holder = std::make_unique<jxctest::OtherDesk>(QString());
        qputenv("JXC_DESK_DEADLINE_SECONDS", QByteArray::number(kTestDeadline));
        return holder;
    }

private Q_SLOTS:
    void init()
    {
        if (qEnvironmentVariableIsSet("JXC_DESK_DEADLINE_SECONDS"))
            m_deadlineBefore = qgetenv("JXC_DESK_DEADLINE_SECONDS");
        qputenv("JXC_DESK_DEADLINE_SECONDS", QByteArray::number(kTestDeadline));
        m_set = std::make_unique<jxctest::TempAccountSet>(true);
    }
    void cleanup()
    {
        m_set.reset();
        if (m_deadlineBefore)
            qputenv("JXC_DESK_DEADLINE_SECONDS", *m_deadlineBefore);
        else
            qunsetenv("JXC_DESK_DEADLINE_SECONDS");
        m_deadlineBefore.reset();
    }

    // What the classifier makes of each shape of statement: anything that
    // is not one plain read writes.
    void writesAreKnown_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("writes");
        QTest::newRow("plain read") << "select g_sn from jxc_goods where g_name like ?" << false;
        QTest::newRow("read with a comment") << "/* list */ select 1 -- the end" << false;
        QTest::newRow("read of a CTE") << "with x as (select 1 as a) select a from x" << false;
        QTest::newRow("a closing semicolon") << "select 1;" << false;
        QTest::newRow("texts and names that look like writes")
            << "select 'delete from jxc_goods', \"update\" from jxc_goods" << false;
        QTest::newRow("session setting") << "SET LOCAL statement_timeout = 0" << false;
        QTest::newRow("transaction control") << "ROLLBACK TO SAVEPOINT sp_2" << false;
        QTest::newRow("advisory lock of the program") << "select pg_try_advisory_lock(1, 2)" << false;
        QTest::newRow("a database made") << "CREATE DATABASE \"x\" TEMPLATE template0" << false;
        QTest::newRow("a database dropped") << "DROP DATABASE IF EXISTS \"x\" WITH (FORCE)" << false;
        QTest::newRow("temporary table made") << "create temp table if not exists w (a integer)" << false;
        QTest::newRow("temporary table as a read") << "create temporary table w as select * from jxc_goods" << false;
        QTest::newRow("temporary table filled")
            << "insert or replace into temp.w (a) select id from jxc_goods" << false;
        QTest::newRow("temporary table emptied") << "delete from temp.w where a>?" << false;
        QTest::newRow("temporary table updated") << "update temp.w set a=a+1" << false;
        QTest::newRow("temporary tables truncated") << "truncate table temp.w, pg_temp.v" << false;
        QTest::newRow("temporary table dropped") << "drop table if exists temp.w" << false;
        QTest::newRow("temporary upsert") << "insert into temp.w (a) values (1) on conflict (a) do update set a=1"
                                          << false;

        QTest::newRow("insert") << "insert into jxc_goods (g_sn) values (?)" << true;
        QTest::newRow("leading block comment") << "/* note */ insert into jxc_log (log_note) values ('x')" << true;
        QTest::newRow("leading line comment") << "-- note\nupdate jxc_goods set g_name='x'" << true;
        QTest::newRow("with insert") << "with x as (select 1 as a) insert into jxc_log (log_note) select a from x" << true;
        QTest::newRow("with update") << "with x as (update jxc_goods set g_name='x' returning id) select * from x"
                                     << true;
        QTest::newRow("with delete") << "with d as (delete from jxc_log returning id) select count(*) from d" << true;
        QTest::newRow("merge") << "merge into jxc_log l using (select 1 as id) s on l.id=s.id "
                                  "when not matched then insert (log_note) values ('x')"
                               << true;
        QTest::newRow("do") << "do $$ begin delete from jxc_log; end $$" << true;
        QTest::newRow("call") << "call jxc_something()" << true;
        QTest::newRow("select for update") << "select id from jxc_goods where id=1 for update" << true;
        QTest::newRow("select for share") << "select id from jxc_goods for share" << true;
        QTest::newRow("select for key share") << "select id from jxc_goods for key share" << true;
        QTest::newRow("select for no key update") << "select id from jxc_goods for no key update" << true;
        QTest::newRow("select setval") << "select setval('jxc_goods_id_seq', 5)" << true;
        QTest::newRow("select nextval") << "SELECT NextVal('jxc_goods_id_seq')" << true;
        QTest::newRow("select into a table") << "select * into jxc_copy from jxc_goods" << true;
        QTest::newRow("temporary table filled from a delete")
            << "insert into temp.w (a) select id from (delete from jxc_log returning id) d" << true;
        QTest::newRow("truncate naming a temporary table first") << "truncate temp.w, jxc_log" << true;
        QTest::newRow("drop naming a temporary table first") << "drop table temp.w, jxc_log" << true;
        QTest::newRow("drop of a table not named temporary") << "drop table if exists w" << true;
        QTest::newRow("temporary table made from a delete")
            << "create temp table w as with d as (delete from jxc_log returning id) select id from d" << true;
        QTest::newRow("a second statement") << "select 1; delete from jxc_log" << true;
        QTest::newRow("a second statement after a comment") << "select 1 /* ; */ ;\n-- x\ndelete from jxc_log" << true;
        QTest::newRow("a word the program never sends") << "lock table jxc_goods" << true;
        QTest::newRow("schema change") << "alter table jxc_goods add column x integer" << true;
    }
    void writesAreKnown()
    {
        QFETCH(QString, sql);
        QFETCH(bool, writes);
        QCOMPARE(db::isWriteStatement(sql), writes);
    }

    // Which texts make a temporary table of the session (the connection
    // then knows that its session holds some), whatever their case and
    // wherever the word stands; a long write of rows that merely mentions
    // the word in a text makes none.
    void temporaryTablesAreKnown_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("makes");
        QTest::newRow("create temp") << "create temp table w (a integer)" << true;
        QTest::newRow("upper case") << "CREATE TEMPORARY TABLE w AS SELECT 1 AS a" << true;
        QTest::newRow("mixed case, if not exists") << "Create Table If Not Exists temp.w (a integer)" << true;
        QTest::newRow("after a comment naming it") << "/* create */ create table temp.w (a integer)" << true;
        QTest::newRow("a second statement") << "select 1; cReAtE temp table w (a integer)" << true;
        QTest::newRow("a table of the set") << "create table jxc_w (a integer)" << false;
        QTest::newRow("an index") << "create index jxc_w_a on temp.w (a)" << false;
        QTest::newRow("the word in a text")
            << "insert into jxc_log (log_note) values ('create temp table w'),('CREATE')" << false;
        QTest::newRow("rows without the word") << "insert into temp.w (a) values (1),(2),(3)" << false;
        QTest::newRow("nothing") << "" << false;
    }
    void temporaryTablesAreKnown()
    {
        QFETCH(QString, sql);
        QFETCH(bool, makes);
        QCOMPARE(db::detail::makesTemporaryTable(sql), makes);
    }

    // Each shape that writes, run outside a transaction while another desk
    // holds the set's lock, waits for the lock (and then runs).
    void eachWriteTakesTheLock_runsWithTheServer_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("leading block comment") << "/* note */ insert into jxc_probe (v) values (1)";
        QTest::newRow("leading line comment") << "-- note\nupdate jxc_probe set v=2";
        QTest::newRow("with insert") << "with x as (select 3 as v) insert into jxc_probe (v) select v from x";
        QTest::newRow("with delete") << "with d as (delete from jxc_probe returning v) select count(*) from d";
        QTest::newRow("merge") << "merge into jxc_probe p using (select 4 as v) s on p.v=s.v "
                                  "when not matched then insert (v) values (s.v)";
        QTest::newRow("do") << "do $$ begin insert into jxc_probe (v) values (5); end $$";
        QTest::newRow("select for update") << "select v from jxc_probe for update";
        QTest::newRow("select for share") << "select v from jxc_probe for share";
        QTest::newRow("select setval") << "select setval('jxc_probe_seq', 7)";
        QTest::newRow("select nextval") << "select nextval('jxc_probe_seq')";
        QTest::newRow("truncate naming a temporary table first") << "truncate temp.jxc_scratch, jxc_probe";
        QTest::newRow("drop naming a temporary table first") << "drop table temp.jxc_scratch, jxc_probe";
        QTest::newRow("a second statement") << "select 1; delete from jxc_probe";
    }
    void eachWriteTakesTheLock_runsWithTheServer()
    {
        if (!jxctest::onServer())
            QSKIP("the set's lock is a server's");
        QFETCH(QString, sql);
        QSqlDatabase desk = db::conn();
        // The probe's own table and counter are structure: the set's owner
        // makes them (the desks' role may not) and the desk gets its row rights.
        jxctest::asOwner(QStringLiteral("create table if not exists jxc_probe (v integer)"));
        jxctest::asOwner(QStringLiteral("create sequence if not exists jxc_probe_seq"));
        db::run(desk, QStringLiteral("create temp table if not exists jxc_scratch (v integer)"));
        const QString pid = db::getSqlValue(desk, QStringLiteral("select pg_backend_pid()"));
        // Watched with the driver's own queries: the program's statements keep
        // a connection's state in the program, which the statement aside is
        // changing meanwhile.
        const QString watcherName = QStringLiteral("deskline_watcher");
        QSqlDatabase watcher = jxctest::openOtherDeskConnection(watcherName);
        const auto closeWatcher = qScopeGuard([&] {
            watcher = QSqlDatabase();
            db::closeConnection(watcherName);
        });
        const QString waiting = QStringLiteral("select count(*) from pg_locks where locktype='advisory' "
                                               "and not granted and pid=") + pid;
        auto holder = patientHolder();
        QVERIFY(holder->holdsTheLock());
        // The statement runs aside (the program's thread would wait with the
        // note); it waits there for the holder.
        QString failure;
        std::thread t([&] {
            try {
                db::run(desk, sql);
            } catch (const std::exception &e) {
                failure = QString::fromUtf8(e.what());
            }
        });
        bool waited = false;
        const QDeadlineTimer deadline(5000);
        while (!deadline.hasExpired() && !waited) {
            QSqlQuery q(watcher);
            waited = q.exec(waiting) && q.next() && q.value(0).toInt() > 0;
            QThread::msleep(20);
        }
        holder.reset();
        t.join();
        QVERIFY2(waited, "the write ran without waiting for the set's lock");
        // After the wait it runs, or the server refuses what the desks' role
        // may not do (a truncate, a drop of the set's table): refused, never
        // run past the lock.
        QVERIFY2(failure.isEmpty() || failure.contains(QStringLiteral("没有进行该操作的权限")), qPrintable(failure));
    }

    void aCutLineFreesTheLock_runsWithTheServer_data()
    {
        QTest::addColumn<bool>("silent");  // the line goes silent, else it is dropped
        QTest::addColumn<bool>("queued");  // the cut desk waits for the lock, else it holds it
        QTest::newRow("holder, silent line") << true << false;
        QTest::newRow("holder, dropped line") << false << false;
        QTest::newRow("queued desk, silent line") << true << true;
    }
    // A desk whose line is cut mid-save (or while it waits for the lock) is
    // freed by its deadline with the loss; its session on the server ends
    // and its lock (or its place in the queue) with it, so another desk
    // saves within a minute.
    void aCutLineFreesTheLock_runsWithTheServer()
    {
        if (!jxctest::onServer())
            QSKIP("a line to a database server is cut; a SQLite file has none");
        QFETCH(bool, silent);
        QFETCH(bool, queued);
        CutDesk line(QStringLiteral("deskline_cut"));
        QVERIFY(line.proxy.port() != 0);
        if (!line.refused.isEmpty())
            QSKIP(qPrintable(line.refused));
        jxctest::LineProxy &proxy = line.proxy;
        QSqlDatabase &cut = line.desk;
        const auto cutLine = [&] {
            if (silent)
                proxy.goSilent();
            else
                proxy.drop();
        };
        QElapsedTimer clock;
        if (!queued) {
            // Mid-save: the lock held, a row written, and the line cut.
            auto tx = std::make_unique<Transaction>(cut);
            db::run(cut, QStringLiteral("insert into jxc_log (log_note) values ('cut')"));
            QCOMPARE(db::getSqlValue(db::conn(), kSetLockHeld), QString("1"));
            cutLine();
            clock.start();
            // The desk's next statement ends with the loss within its deadline.
            const QString outcome = endsWithin(cut, QStringLiteral("insert into jxc_log (log_note) values ('more')"),
                                               (2 * kTestDeadline + 5) * 1000, proxy);
            QCOMPARE(outcome, QStringLiteral("lost"));
            tx.reset();
        } else {
            // Queued behind another desk; the line goes silent while it waits.
            auto holder = patientHolder();
            QVERIFY(holder->holdsTheLock());
            std::thread cutter([&] {
                QThread::msleep(1500);
                cutLine();
            });
            clock.start();
            bool lost = false;
            try {
                Transaction tx(cut);
            } catch (const ServerConnectionLost &) {
                lost = true;
            }
            cutter.join();
            QVERIFY2(lost, "the queued desk did not meet the loss");
            QVERIFY2(clock.elapsed() < (2 * kTestDeadline + 5) * 1000, qPrintable(QString::number(clock.elapsed())));
            // The holder saves and lets go: the lock goes to the gone desk's
            // session (it never left the queue), which must not keep it.
            holder.reset();
        }
        QVERIFY2(lockFreedWithin(60000), "the cut desk's session still holds the set's lock");
        QVERIFY2(clock.elapsed() < 60000, qPrintable(QString::number(clock.elapsed())));
        Transaction tx(db::conn());
        db::run(db::conn(), QStringLiteral("insert into jxc_log (log_note) values ('saved')"));
        tx.commit();
        QCOMPARE(db::getSqlValue(db::conn(), QStringLiteral("select count(*) from jxc_log where log_note in ('cut','more')")),
                 QString("0"));
    }

    void eachCallOnASilentLineEnds_runsWithTheServer_data()
    {
        QTest::addColumn<QString>("call");
        QTest::newRow("the id of the row just written") << "last id";
        QTest::newRow("a read snapshot begun") << "snapshot begun";
        QTest::newRow("a read snapshot ended") << "snapshot ended";
        QTest::newRow("rows copied in") << "rows copied in";
        QTest::newRow("rows copied out") << "rows copied out";
    }
    // The calls a desk makes on its connection besides its statements (the
    // id of a written row, the begin and end of a read snapshot, many rows
    // copied in or out) end with the loss within the desk's deadline when
    // the line goes silent under them; none waits for ever, none goes on as
    // if it had an answer.
    void eachCallOnASilentLineEnds_runsWithTheServer()
    {
        if (!jxctest::onServer())
            QSKIP("a line to a database server is cut; a SQLite file has none");
        QFETCH(QString, call);
        CutDesk line(QStringLiteral("deskline_silent"));
        QVERIFY(line.proxy.port() != 0);
        if (!line.refused.isEmpty())
            QSKIP(qPrintable(line.refused));
        jxctest::LineProxy &proxy = line.proxy;
        QSqlDatabase &cut = line.desk;
        std::unique_ptr<Transaction> tx;
        std::unique_ptr<ReadSnapshot> snapshot;
        std::function<void()> step;
        QSqlQuery written;
        if (call == QLatin1String("last id")) {
            tx = std::make_unique<Transaction>(cut);
            written = db::run(cut, QStringLiteral("insert into jxc_log (log_note) values ('cut')"));
            step = [&] { db::lastInsertId(written); };
        } else if (call == QLatin1String("rows copied in")) {
            tx = std::make_unique<Transaction>(cut);
            step = [&] {
                db::RowWriter writer(cut, QStringLiteral("jxc_log"), {QStringLiteral("log_note")});
                static const char kNote[] = "cut";
                db::Cell cell;
                cell.kind = db::Cell::Text;
                cell.text = kNote;
                cell.size = 3;
                writer.add(&cell);
                writer.finish();
            };
        } else if (call == QLatin1String("rows copied out")) {
            step = [&] {
                db::readRows(cut, QStringLiteral("jxc_log"), {QStringLiteral("log_note")}, {db::ColumnKind::Text},
                             [](const db::Cell *) {});
            };
        } else if (call == QLatin1String("snapshot begun")) {
            step = [&] { snapshot = std::make_unique<ReadSnapshot>(cut); };
        } else {
            snapshot = std::make_unique<ReadSnapshot>(cut);
            db::run(cut, QStringLiteral("select count(*) from jxc_log"));
            step = [&] { snapshot->end(); };
        }
        proxy.goSilent();
        QCOMPARE(endsWithin(step, (2 * kTestDeadline + 5) * 1000, proxy), QStringLiteral("lost"));
    }

    void aStatementOnADeadLineEndsBesideALiveServer_runsWithTheServer_data()
    {
        QTest::addColumn<bool>("cut");
        QTest::addColumn<QString>("outcome");
        QTest::newRow("silent, mended while the statement waits") << true << "lost";
        QTest::newRow("a statement longer than the deadline on a live line") << false << "ran";
    }
    // A line gone silent and mended while a statement waits on it: the
    // middle box forwards new lines again, the statement's own stays dead,
    // and the server answers every question about itself. The statement
    // still ends with the loss within the desk's deadline; a statement that
    // is only long, on a line that lives, runs to its end.
    void aStatementOnADeadLineEndsBesideALiveServer_runsWithTheServer()
    {
        if (!jxctest::onServer())
            QSKIP("a line to a database server is cut; a SQLite file has none");
        QFETCH(bool, cut);
        QFETCH(QString, outcome);
        CutDesk line(QStringLiteral("deskline_mended"));
        QVERIFY(line.proxy.port() != 0);
        if (!line.refused.isEmpty())
            QSKIP(qPrintable(line.refused));
        jxctest::LineProxy &proxy = line.proxy;
        QSqlDatabase &desk = line.desk;
        std::thread mender;
        if (cut) {
            proxy.goSilent();
            mender = std::thread([&] {
                QThread::msleep(300);
                proxy.mend();
            });
        }
        const QString statement = cut ? QStringLiteral("select 1")
                                      : QStringLiteral("select pg_sleep(%1)").arg(kTestDeadline + 2);
        const QString ended = endsWithin(desk, statement, (3 * kTestDeadline + 5) * 1000, proxy);
        if (mender.joinable())
            mender.join();
        QCOMPARE(ended, outcome);
    }

    void aBoundedQuestionEnds_runsWithTheServer_data()
    {
        QTest::addColumn<bool>("silent");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("answered");
        QTest::addColumn<bool>("row");
        QTest::addColumn<QString>("value");
        QTest::newRow("a live line, a value") << false << "select $1::text || 'b'" << true << true << "ab";
        QTest::newRow("a live line, no row") << false << "select 1 where $1::text = 'x'" << true << false << "";
        QTest::newRow("a live line, a failed statement") << false << "select 1/($1::integer - 1)" << false << false
                                                         << "";
        QTest::newRow("a line gone silent after the greeting") << true << "select $1::text" << false << false << "";
    }
    // The line watch's own question (the state of a watched session): on a
    // live line it reads the answer; on a line that went silent after its
    // connection was made it gives up within its time instead of holding
    // the watch, and every statement the watch guards, for ever.
    void aBoundedQuestionEnds_runsWithTheServer()
    {
        if (!jxctest::onServer())
            QSKIP("a line to a database server is cut; a SQLite file has none");
        QFETCH(bool, silent);
        QFETCH(QString, sql);
        QFETCH(bool, answered);
        QFETCH(bool, row);
        QFETCH(QString, value);
        CutDesk line(QStringLiteral("deskline_question"));
        QVERIFY(line.proxy.port() != 0);
        if (!line.refused.isEmpty())
            QSKIP(qPrintable(line.refused));
        jxctest::LineProxy &proxy = line.proxy;
        QSqlDatabase &desk = line.desk;
        pg_conn *connection = db::detail::pgconnOfDriver(desk.driver());
        QVERIFY(connection);
        if (silent)
            proxy.goSilent();
        db::detail::LineAnswer answer;
        const QByteArray text = sql.toUtf8();
        const QString ended = endsWithin([&] { answer = db::detail::askWithin(connection, text.constData(), "a", 1500); },
                                         (2 * kTestDeadline + 5) * 1000, proxy);
        QCOMPARE(ended, QStringLiteral("ran"));
        QCOMPARE(answer.answered, answered);
        QCOMPARE(answer.row, row);
        QCOMPARE(QString::fromUtf8(answer.value), value);
    }

    // The operator's cancel of a statement whose line went silent returns at
    // once (the statement itself then ends with the loss by the line's
    // watch): the window that asked is never held by the request, which
    // would wait on the silent line for ever.
    void theCancelOnASilentLineReturns_runsWithTheServer()
    {
        if (!jxctest::onServer())
            QSKIP("a line to a database server is cut; a SQLite file has none");
        CutDesk line(QStringLiteral("deskline_cancel"));
        QVERIFY(line.proxy.port() != 0);
        if (!line.refused.isEmpty())
            QSKIP(qPrintable(line.refused));
        jxctest::LineProxy &proxy = line.proxy;
        QSqlDatabase &desk = line.desk;
        db::StatementCanceller canceller(desk);
        proxy.goSilent();
        bool asked = false;
        QCOMPARE(endsWithin([&] { asked = canceller.cancel(); }, 3000, proxy), QStringLiteral("ran"));
        QVERIFY(asked);
    }

    // A snapshot or the temporary tables of a lost session are not read on
    // a new one: the operation that relied on them ends with the loss.
    void aLostSessionIsNotResumed_runsWithTheServer_data()
    {
        QTest::addColumn<QString>("held");
        QTest::newRow("a read snapshot") << "snapshot";
        QTest::newRow("a temporary table") << "temporary";
    }
    void aLostSessionIsNotResumed_runsWithTheServer()
    {
        if (!jxctest::onServer())
            QSKIP("a session of a database server is lost; a SQLite file has none");
        QFETCH(QString, held);
        const QString otherName = QStringLiteral("deskline_other");
        QSqlDatabase other = jxctest::openOtherDeskConnection(otherName);
        const auto closeOther = qScopeGuard([&] {
            other = QSqlDatabase();
            db::closeConnection(otherName);
        });
        const auto endSession = [&] {
            const qint64 pid = db::getSqlValue(db::conn(), QStringLiteral("select pg_backend_pid()")).toLongLong();
            db::run(other, QStringLiteral("select pg_terminate_backend(?)"), {pid});
            QVERIFY(jxctest::waitForBackendGone(other, pid));
        };
        const auto lostAt = [](const QString &sql) {
            try {
                db::getSqlValue(db::conn(), sql);
                return QStringLiteral("ran");
            } catch (const ServerConnectionLost &) {
                return QStringLiteral("lost");
            } catch (const std::exception &e) {
                return QString::fromUtf8(e.what());
            }
        };
        if (held == QLatin1String("snapshot")) {
            {
                ReadSnapshot snapshot(db::conn());
                QCOMPARE(lostAt(QStringLiteral("select count(*) from jxc_goods")), QString("ran"));
                endSession();
                QCOMPARE(lostAt(QStringLiteral("select count(*) from jxc_goods")), QString("lost"));
                // Not read outside the snapshot on a new session either.
                QCOMPARE(lostAt(QStringLiteral("select count(*) from jxc_goods")), QString("lost"));
            }
        } else {
            db::run(db::conn(), QStringLiteral("create temp table if not exists jxc_stage (v integer)"));
            endSession();
            QCOMPARE(lostAt(QStringLiteral("select count(*) from temp.jxc_stage")), QString("lost"));
            // Opened again: the table is gone with the old session, which the
            // operator reads as the loss, not as the server's words.
            QCOMPARE(lostAt(QStringLiteral("select count(*) from temp.jxc_stage")), QString("lost"));
        }
        // The operation over, the desk works on a new session.
        QCOMPARE(lostAt(QStringLiteral("select 1")), QString("ran"));
    }

    // A statement that failed inside a transaction (its caller caught it)
    // leaves the transaction rolled back on a server: the commit throws.
    void aCommitAfterAFailedStatementThrows()
    {
        Transaction tx(db::conn());
        db::run(db::conn(), QStringLiteral("insert into jxc_log (log_note) values ('kept?')"));
        bool failed = false;
        try {
            db::run(db::conn(), QStringLiteral("insert into jxc_no_such_table (x) values (1)"));
        } catch (const DbError &) {
            failed = true;
        }
        QVERIFY(failed);
        if (!jxctest::onServer()) {
            // A file's transaction goes on after a failed statement.
            tx.commit();
            QCOMPARE(db::getSqlValue(QStringLiteral("select count(*) from jxc_log where log_note='kept?'")), QString("1"));
            return;
        }
        try {
            tx.commit();
            QFAIL("the commit of a rolled-back transaction returned");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), kTransactionFailedText);
        }
        QCOMPARE(db::getSqlValue(QStringLiteral("select count(*) from jxc_log where log_note='kept?'")), QString("0"));
        QCOMPARE(Transaction::depth(db::conn()), 0);
    }
};

JXC_TEST_CLASS(TestDeskLine)
#include "tst_deskline.moc"
