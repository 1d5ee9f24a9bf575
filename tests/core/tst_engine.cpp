// The engine layer on whichever engine the tests run: two desks' write
// transactions of one set follow each other (the second waits with the note
// and can be stopped) while reads do not wait, a running statement can be
// cancelled from another thread, an insert gives its row's id, temporary
// tables, and the program's rounding in SQL.
#include "fixture.h"
#include "testregistry.h"

#include "core/db.h"
#include "core/engine.h"
#include "core/progress.h"

#include <QElapsedTimer>
#include <QSqlRecord>
#include <QTest>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

using namespace jxc;

namespace {

// Progress that runs `atStep` when a wait's note reports its n-th step
// (and cancels as ScriptedProgress does).
class StepAction : public ScriptedProgress {
public:
    StepAction(int at, std::function<void()> action) : m_at(at), m_action(std::move(action)) {}
    bool step(qint64 done) override
    {
        if (++m_steps == m_at)
            m_action();
        return ScriptedProgress::step(done);
    }

private:
    int m_at;
    std::function<void()> m_action;
    int m_steps = 0;
};

QString notes(const QSqlDatabase &d)
{
    QSqlQuery q = db::run(d, "select log_note from jxc_log order by id");
    QStringList out;
    while (q.next())
        out << q.value(0).toString();
    return out.join(',');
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
        StepAction waiting(12, [&] { deskTx->commit(); });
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
#include "tst_engine.moc"
