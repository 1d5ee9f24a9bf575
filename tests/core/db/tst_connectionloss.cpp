// A desk whose connection to the database server is lost (its backend ended
// by another desk or by the server, the server restarted): the statement that
// meets the loss says so in the program's words, a transaction in flight
// leaves nothing behind and is not taken for committed, and the next
// statement opens the connection again with the same address and session.
// A read that runs past its deadline ends with the program's message; writes
// are not cut by it. A statement the server refuses is no lost connection.
#include "fixture.h"
#include "otherdesk.h"
#include "serverlistkit.h"
#include "testregistry.h"

#include "core/db/db.h"
#include "core/db/engine.h"
#include "core/db/worktable.h"
#include "core/sets/serversets.h"

#include <QElapsedTimer>
#include <QScopeGuard>
#include <QTest>

using namespace jxc;

namespace {

// The session settings a statement of the program relies on, as the
// server reports them for a connection.
QString sessionSettings(const QSqlDatabase &d)
{
    QStringList out;
    for (const char *name : {"extra_float_digits", "client_min_messages", "standard_conforming_strings",
                             "statement_timeout", "application_name", "DateStyle", "TimeZone", "client_encoding"})
        out << db::getSqlValue(d, QStringLiteral("select current_setting(?)"), {QString::fromLatin1(name)});
    return out.join(u'|');
}

// What the operator reads must be the program's own words, not libpq's.
void checkNoDriverText(const QString &text)
{
    for (const char *word : {"server", "connection", "terminat", "FATAL", "closed", "timeout", "cancel"})
        QVERIFY2(!text.contains(QLatin1String(word), Qt::CaseInsensitive), qPrintable(text));
}

} // namespace

class TestConnectionLoss : public QObject {
    Q_OBJECT
    std::unique_ptr<jxctest::TempAccountSet> m_set;
    QSqlDatabase m_other;

    QSqlDatabase here() const { return db::conn(); }

    // Another desk's connection ends the backend of `d`, as the server's
    // administrator or a restart would; returns once the backend is gone.
    void endBackendOf(const QSqlDatabase &d)
    {
        const qint64 pid = db::getSqlValue(d, QStringLiteral("select pg_backend_pid()")).toLongLong();
        QCOMPARE(db::getSqlValue(m_other, QStringLiteral("select pg_terminate_backend(?)::int"), {pid}), QString("1"));
        QVERIFY2(jxctest::waitForBackendGone(m_other, pid), "the ended backend stays");
    }
    int logRows() { return db::getSqlValue(m_other, QStringLiteral("select count(*) from jxc_log")).toInt(); }

private Q_SLOTS:
    void init()
    {
        m_set = std::make_unique<jxctest::TempAccountSet>(true);
        m_other = jxctest::openOtherDeskConnection(QStringLiteral("loss_other"));
    }
    void cleanup()
    {
        m_other = QSqlDatabase();
        db::closeConnection(QStringLiteral("loss_other"));
        m_set.reset();
    }

    void theNextStatementReconnects_runsWithTheServer_data()
    {
        QTest::addColumn<bool>("list");
        QTest::newRow("the account set") << false;
        QTest::newRow("the list of server sets") << true;
    }
    // The first statement after the loss says so in the program's words;
    // the one after it runs on a new connection to the same database with
    // the same session settings, and the statements kept prepared on the
    // old one are prepared again.
    void theNextStatementReconnects_runsWithTheServer()
    {
        if (!jxctest::onServer())
            QSKIP("a connection to a database server is lost; a SQLite file has none");
        QFETCH(bool, list);
        std::unique_ptr<jxctest::TestServerList> server;
        std::unique_ptr<ServerSetList> sets;
        QSqlDatabase d = here();
        if (list) {
            server = std::make_unique<jxctest::TestServerList>();
            sets = std::make_unique<ServerSetList>(server->address());
            QCOMPARE(sets->open(), db::ServerRefusal::None);
            d = sets->db();
        }
        const QString kept = QStringLiteral("select count(*) from pg_class where relname<>?");
        db::StatementCache cache(d);
        QVERIFY(cache.value(kept, {QStringLiteral("x")}).toInt() > 0);
        const QString database = db::getSqlValue(d, QStringLiteral("select current_database()"));
        const QString pid = db::getSqlValue(d, QStringLiteral("select pg_backend_pid()"));
        // The desk is named with its operator after a login, also on the
        // connection opened again (other desks list it so).
        db::setDeskOperator(QStringLiteral("op7"), d);
        const auto forget = qScopeGuard([] { db::setDeskOperator(QString(), QSqlDatabase()); });
        const QString desk = db::deskApplicationName();
        QVERIFY(desk.endsWith(QStringLiteral("/op7")));
        const QString settings = sessionSettings(d);

        endBackendOf(d);
        try {
            db::getSqlValue(d, QStringLiteral("select count(*) from pg_class"));
            QFAIL("read on a lost connection");
        } catch (const DbError &e) {
            QCOMPARE(e.message(), kServerConnectionLostText);
            QVERIFY(dynamic_cast<const ServerConnectionLost *>(&e));
            QVERIFY(!static_cast<const ServerConnectionLost &>(e).outcomeUnknown());
        }
        checkNoDriverText(kServerConnectionLostText);

        QVERIFY(cache.value(kept, {QStringLiteral("x")}).toInt() > 0);
        QVERIFY(db::getSqlValue(d, QStringLiteral("select pg_backend_pid()")) != pid);
        QCOMPARE(db::getSqlValue(d, QStringLiteral("select current_database()")), database);
        QCOMPARE(sessionSettings(d), settings);
        QCOMPARE(db::getSqlValue(d, QStringLiteral("select current_setting('application_name')")), desk);
        if (list)
            QCOMPARE(sets->list().size(), 0);
    }

    void aTransactionInFlightLeavesNothing_runsWithTheServer_data()
    {
        QTest::addColumn<QString>("when");
        QTest::addColumn<bool>("unknown");  // the commit was sent: whether it took is not known
        QTest::newRow("ended between two writes by another desk") << "between" << false;
        QTest::newRow("ended while a statement runs") << "statement" << false;
        QTest::newRow("ended while the commit runs") << "commit" << true;
    }
    // Nothing of the transaction is on the server, the program does not
    // take it for committed (the commit's loss says that its outcome is not
    // known), no transaction is left open, and the next write works.
    void aTransactionInFlightLeavesNothing_runsWithTheServer()
    {
        if (!jxctest::onServer())
            QSKIP("a connection to a database server is lost; a SQLite file has none");
        QFETCH(QString, when);
        QFETCH(bool, unknown);
        if (when == QStringLiteral("commit")) {
            // The backend ends itself while its commit runs the deferred
            // checks, before the commit is written.
            // Planted by the owner: the desks' role makes no trigger.
            db::run(jxctest::ownerOf(m_other), QStringLiteral("create function jxct_end_at_commit() returns trigger language plpgsql "
                                            "as $$ begin perform pg_terminate_backend(pg_backend_pid()); "
                                            "perform pg_sleep(5); return null; end $$"));
            db::run(jxctest::ownerOf(m_other), QStringLiteral("create constraint trigger jxct_end_at_commit after insert on jxc_log "
                                            "deferrable initially deferred for each row "
                                            "execute function jxct_end_at_commit()"));
        }
        const int before = logRows();
        try {
            Transaction tx(here());
            db::execSql(here(), QStringLiteral("insert into jxc_log (log_note) values (?)"), {QStringLiteral("a")});
            if (when == QStringLiteral("between"))
                endBackendOf(here());
            if (when == QStringLiteral("statement"))
                db::run(here(), QStringLiteral("select pg_terminate_backend(pg_backend_pid()), pg_sleep(5)"));
            db::execSql(here(), QStringLiteral("insert into jxc_log (log_note) values (?)"), {QStringLiteral("b")});
            tx.commit();
            QFAIL("committed on a lost connection");
        } catch (const ServerConnectionLost &e) {
            QCOMPARE(e.outcomeUnknown(), unknown);
            QCOMPARE(e.message(), unknown ? kServerCommitUnknownText : kServerConnectionLostText);
        }
        checkNoDriverText(kServerCommitUnknownText);
        QCOMPARE(Transaction::depth(here()), 0);
        QCOMPARE(logRows(), before);
        if (when == QStringLiteral("commit"))
            db::run(jxctest::ownerOf(m_other), QStringLiteral("drop trigger jxct_end_at_commit on jxc_log"));
        db::execSql(here(), QStringLiteral("insert into jxc_log (log_note) values (?)"), {QStringLiteral("after")});
        QCOMPARE(logRows(), before + 1);
    }

    // The planner scopes' record of the session's values does not outlive
    // the session: on the connection opened again, a scope puts back the
    // new session's own value, not the one the old session had.
    void scopesKnowTheNewSession()
    {
        if (!jxctest::onServer())
            QSKIP("a connection to a database server is lost; a SQLite file has none");
        const auto workMem = [this] { return db::getSqlValue(here(), QStringLiteral("select current_setting('work_mem')")); };
        const QString own = workMem();
        db::execSql(here(), QStringLiteral("select set_config('work_mem', '5MB', false)"));
        QVERIFY(own != QStringLiteral("5MB"));
        {
            const db::ListReadScope read(here(), true);
        }
        QCOMPARE(workMem(), QStringLiteral("5MB"));
        endBackendOf(here());
        try {
            db::getSqlValue(here(), QStringLiteral("select 1"));
            QFAIL("read on a lost connection");
        } catch (const ServerConnectionLost &) {
        }
        QCOMPARE(workMem(), own);
        {
            const db::ListReadScope read(here(), true);
            QCOMPARE(workMem(), QStringLiteral("32MB"));
            QCOMPARE(db::getSqlValue(here(), QStringLiteral("select current_setting('jit')")), QStringLiteral("off"));
        }
        QCOMPARE(workMem(), own);
    }

    // A statement the engine refuses is reported as before: no lost
    // connection, and the connection is not opened again for it.
    void aRefusedStatementIsNoLostConnection()
    {
        const QString pid =
            jxctest::onServer() ? db::getSqlValue(here(), QStringLiteral("select pg_backend_pid()")) : QString();
        try {
            db::run(here(), QStringLiteral("select no_such_column from jxc_log"));
            QFAIL("ran a wrong statement");
        } catch (const DbError &e) {
            QVERIFY(!dynamic_cast<const ServerConnectionLost *>(&e));
            QVERIFY(e.message() != kServerConnectionLostText);
        }
        QCOMPARE(db::getSqlValue(here(), QStringLiteral("select count(*) from jxc_dw")), QString("2"));
        if (jxctest::onServer())
            QCOMPARE(db::getSqlValue(here(), QStringLiteral("select pg_backend_pid()")), pid);
    }

    // A network that stops answering ends a connection within a deadline:
    // TCP keepalives find a silent peer and a send nobody acknowledges
    // fails, both within a minute.
    void theNetworkHasDeadlines()
    {
        QMap<QString, QString> p;
        for (const auto &[key, value] : db::connectionDeadlineParameters())
            p.insert(key, value);
        QCOMPARE(p.value("keepalives"), QString("1"));
        const int idle = p.value("keepalives_idle").toInt();
        const int interval = p.value("keepalives_interval").toInt();
        const int count = p.value("keepalives_count").toInt();
        QVERIFY(idle > 0 && interval > 0 && count > 0);
        QVERIFY(idle + interval * count <= 60);
        const int userTimeoutMs = p.value("tcp_user_timeout").toInt();
        QVERIFY(userTimeoutMs > 0 && userTimeoutMs <= 60000);
        if (jxctest::onServer())
            for (auto it = p.cbegin(); it != p.cend(); ++it)
                QVERIFY2(here().connectOptions().contains(it.key() + u'=' + u'\'' + it.value() + u'\''),
                         qPrintable(here().connectOptions()));
    }

    // A read that runs past the read deadline ends with the program's
    // message and leaves the connection working; a write transaction, and a
    // write outside one, run as long as they need; the deadline holds again
    // for the reads after them.
    void aLongReadEndsAtItsDeadline_runsWithTheServer()
    {
        if (!jxctest::onServer())
            QSKIP("a SQLite file answers at once or not at all; reads have no deadline there");
        QCOMPARE(db::getSqlValue(here(), QStringLiteral("select current_setting('statement_timeout')")),
                 QString("5min"));
        db::run(here(), QStringLiteral("set statement_timeout = '300ms'"));
        const auto readEndsAtTheDeadline = [this] {
            QElapsedTimer clock;
            clock.start();
            try {
                db::run(here(), QStringLiteral("select pg_sleep(3)"));
                QFAIL("the read ran past its deadline");
            } catch (const DbError &e) {
                QVERIFY(!dynamic_cast<const ServerConnectionLost *>(&e));
                QCOMPARE(e.message(), kReadDeadlineText);
            }
            QVERIFY(clock.elapsed() < 2500);
        };
        readEndsAtTheDeadline();
        checkNoDriverText(kReadDeadlineText);
        QCOMPARE(db::getSqlValue(here(), QStringLiteral("select count(*) from jxc_dw")), QString("2"));
        {
            Transaction tx(here());
            db::run(here(), QStringLiteral("select pg_sleep(0.6)"));
            db::execSql(here(), QStringLiteral("insert into jxc_log (log_note) values (?)"), {QStringLiteral("in")});
            tx.commit();
        }
        db::execSql(here(), QStringLiteral("insert into jxc_log (log_note) select ? from pg_sleep(0.6)"),
                    {QStringLiteral("alone")});
        QCOMPARE(logRows(), 2);
        readEndsAtTheDeadline();
    }
};

JXC_TEST_CLASS(TestConnectionLoss)
#include "tst_connectionloss.moc"
