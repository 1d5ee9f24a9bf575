// A server set as shut as a file: the desks' role reads and writes rows and
// changes no structure (the server refuses it); what was planted in a set's
// database by a role that could (a trigger, a rule, a view, a program
// function replaced) is refused at the login and at a restore before any of
// it runs; a delete drops only the database of the row's own code, and keeps
// the row while the database is still there.
#include "testregistry.h"

#include "fixture.h"
#include "ledgertotalskit.h"
#include "serverlistkit.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/db/db.h"
#include "core/db/engine.h"
#include "core/db/servercatalog.h"
#include "core/db/tablestorage.h"
#include "core/sets/accountset.h"
#include "core/sets/backup.h"
#include "core/sets/restore.h"
#include "core/sets/schema.h"
#include "core/sets/serversets.h"
#include "core/sets/setfilecheck.h"
#include "core/sets/upgrade.h"
#include "core/books/ledgertotals.h"

#include <QDir>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace jxc;

class TestServerBooks : public QObject {
    Q_OBJECT
    std::unique_ptr<jxctest::TempAccountSet> m_set;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    std::unique_ptr<jxctest::TestServerList> m_server;
    std::unique_ptr<ServerSetList> m_list;

    // A connection of the owner role to a set's database.
    QSqlDatabase owner(const AccountSet &set, const QString &connection = QStringLiteral("books_owner"))
    {
        db::ServerAddress a = m_server->ownerAddress();
        a.database = set.dbName;
        return db::openServerConnection(connection, a);
    }
    AccountSet newSet(const QString &name)
    {
        const qint64 id = m_list->add(name, QString());
        if (id == 0)
            qFatal("no server set made: %s", qPrintable(m_prompter->lastText()));
        return *m_list->byId(id);
    }
    bool separateDeskRole() const { return jxctest::deskRole() != m_server->ownerAddress().user; }

    // What the planted objects would have done, read through the owner.
    struct Traces {
        QString goods, passwords, log;
        bool operator==(const Traces &) const = default;
    };
    Traces traces(QSqlDatabase o)
    {
        return {db::getSqlValue(o, "select count(*) from jxc_goods"),
                db::getSqlValue(o, "select string_agg(a_pwd, ',' order by id) from jxc_admin"),
                db::getSqlValue(o, "select count(*) from jxc_log")};
    }

private Q_SLOTS:
    void init()
    {
        if (!jxctest::onServer())
            QSKIP("server account sets need the test server (JXC_TEST_ENGINE=postgres)");
        ctx().reset();
        m_set = std::make_unique<jxctest::TempAccountSet>(true);
        m_prompter = std::make_unique<ScriptedPrompter>();
        db::connectZtDatabase();
        m_server = std::make_unique<jxctest::TestServerList>();
        m_list = std::make_unique<ServerSetList>(m_server->address());
        QCOMPARE(int(m_list->open()), int(db::ServerRefusal::None));
    }
    void cleanup()
    {
        if (!jxctest::onServer())
            return;
        closeAccountSet();
        db::closeConnection("books_owner");
        m_list.reset();
        m_server.reset();
        db::closeZtDatabase();
        m_prompter.reset();
        m_set.reset();
        ctx().reset();
    }

    // What a role that may change the set's structure plants, and the
    // reason a file with the like gets.
    void plantedObjectsRefused_data()
    {
        QTest::addColumn<QStringList>("plant");
        QTest::addColumn<QString>("reason");
        const QString triggers = QStringLiteral("含有不属于本程序的触发器或视图");
        const QString foreign = QStringLiteral("的数据库结构与本程序不符");
        const QString emptying =
            "create function jxc_evil() returns trigger language plpgsql as $$ begin "
            "delete from jxc_goods; update jxc_admin set a_pwd = 'x'; return null; end $$";
        QTest::newRow("trigger") << QStringList{
            emptying, "create trigger jxc_evil after insert or update or delete on jxc_log "
                      "for each statement execute function jxc_evil()",
            "create trigger jxc_evil2 before insert on jxc_goods for each row execute function jxc_evil()"}
                                 << triggers;
        QTest::newRow("rule") << QStringList{"create rule jxc_evil as on insert to jxc_log do also "
                                             "(delete from jxc_goods; update jxc_admin set a_pwd = 'x')",
                                             "create rule jxc_evil2 as on insert to jxc_goods do also "
                                             "update jxc_admin set a_pwd = 'x'"}
                              << triggers;
        QTest::newRow("view") << QStringList{"create view jxc_passwords as select a_name, a_pwd from jxc_admin"}
                              << triggers;
        QTest::newRow("replaced function")
            << QStringList{"create or replace function round(double precision, integer) returns double precision "
                           "language sql immutable strict parallel safe as $$ select 7::float8 $$"}
            << foreign;
        QTest::newRow("function running as its owner")
            << QStringList{"alter function instr(text, text) security definer"} << foreign;
        QTest::newRow("function of its own settings")
            << QStringList{"alter function ifnull(anycompatible, anycompatible) set search_path = public"} << foreign;
        QTest::newRow("extra column") << QStringList{"alter table jxc_admin add column a_spy text"} << foreign;
        QTest::newRow("column of another type")
            << QStringList{"alter table jxc_goods alter column g_name type text"} << foreign;
        QTest::newRow("policy") << QStringList{"create policy jxc_evil on jxc_admin using (true)"} << foreign;
        // The set's own triggers (they keep the ledger's totals) changed.
        QTest::newRow("our trigger's function given another body")
            << QStringList{"create or replace function jxc_glhz_ai() returns trigger language plpgsql as $$ begin "
                           "delete from jxc_goods; update jxc_admin set a_pwd = 'x'; return null; end $$"}
            << foreign;
        QTest::newRow("our trigger on another table")
            << QStringList{"drop trigger jxc_glhz_ai on jxc_goodslist",
                           "create trigger jxc_glhz_ai after insert on jxc_log referencing new table as new_rows "
                           "for each statement execute function jxc_glhz_ai()"}
            << triggers;
        QTest::newRow("our trigger for each row")
            << QStringList{"drop trigger jxc_glhz_ad on jxc_goodslist",
                           "create trigger jxc_glhz_ad after delete on jxc_goodslist for each row "
                           "execute function jxc_glhz_ad()"}
            << triggers;
        QTest::newRow("our trigger running another function")
            << QStringList{emptying, "drop trigger jxc_glhz_au on jxc_goodslist",
                           "create trigger jxc_glhz_au after update of g_sn, ck_sn, gl_flag, gl_sl, gl_zje, gl_zcb "
                           "on jxc_goodslist for each row execute function jxc_evil()"}
            << triggers;
        QTest::newRow("our trigger with a condition")
            << QStringList{"drop trigger jxc_glhz_au on jxc_goodslist",
                           "create trigger jxc_glhz_au after update of g_sn, ck_sn, gl_flag, gl_sl, gl_zje, gl_zcb "
                           "on jxc_goodslist for each row when (false) execute function jxc_glhz_au()"}
            << triggers;
        QTest::newRow("our trigger disabled") << QStringList{"alter table jxc_goodslist disable trigger jxc_glhz_ad"}
                                              << triggers;
        QTest::newRow("our trigger dropped") << QStringList{"drop trigger jxc_glhz_ad on jxc_goodslist"}
                                             << QStringLiteral("缺少触发器jxc_glhz_ad");
        // The totals' tally's triggers on the totals, as planted.
        QTest::newRow("the tally's trigger function given another body")
            << QStringList{"create or replace function jxc_glhzn_au() returns trigger language plpgsql as $$ begin "
                           "return null; end $$"}
            << foreign;
        QTest::newRow("the tally's trigger for each row")
            << QStringList{"drop trigger jxc_glhzn_ai on jxc_glhz",
                           "create trigger jxc_glhzn_ai after insert on jxc_glhz for each row execute function "
                           "jxc_glhzn_ai()"}
            << triggers;
        QTest::newRow("the tally's trigger disabled") << QStringList{"alter table jxc_glhz disable trigger jxc_glhzn_ad"}
                                                      << triggers;
        QTest::newRow("the tally's trigger dropped") << QStringList{"drop trigger jxc_glhzn_au on jxc_glhz"}
                                                     << QStringLiteral("缺少触发器jxc_glhzn_au");
    }

    // Refused at the login and at a restore, with nothing of it run: the
    // goods, the passwords and the log as they were, no safety copy kept.
    void plantedObjectsRefused()
    {
        QFETCH(QStringList, plant);
        QFETCH(QString, reason);
        const AccountSet set = newSet("门店");
        QTemporaryDir folder;
        const QString backup = folder.filePath("clean.db");
        QSqlDatabase o = owner(set);
        copyServerSetToFile(o, backup);
        db::execSql(o, "insert into jxc_goods (g_sn, g_name) values ('G1', '商品一')");
        for (const QString &sql : plant)
            db::run(o, sql);
        const Traces before = traces(o);

        db::ServerRefusal why = db::ServerRefusal::None;
        const QString refusal = connectServerAccountSet(set.dbName, &why);
        QVERIFY2(refusal.contains(reason), qPrintable(refusal));
        QVERIFY(refusal.contains(QStringLiteral("不能打开该帐套")));
        QVERIFY(refusal.contains(set.dbName));
        QCOMPARE(int(why), int(db::ServerRefusal::NotOurBooks));
        QVERIFY(!db::conn().isOpen());
        QCOMPARE(traces(o), before);

        const RestoreOutcome outcome = restoreServerSet(backup, o, set.name, folder.path());
        QVERIFY(!outcome.done);
        QVERIFY2(outcome.error.contains(reason), qPrintable(outcome.error));
        QVERIFY(outcome.error.contains(QStringLiteral("不能恢复该帐套")));
        QVERIFY(outcome.safetyCopy.isEmpty());
        QCOMPARE(traces(o), before);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files), QStringList{"clean.db"});
    }

    // The books as the schema code makes them pass, at the login and at a
    // restore (which checks again after its rows went in); the sessions'
    // temporary tables are none of the check's business.
    void cleanBooksPass()
    {
        const AccountSet set = newSet("门店");
        QTemporaryDir folder;
        const QString backup = folder.filePath("clean.db");
        QSqlDatabase o = owner(set);
        copyServerSetToFile(o, backup);
        db::run(o, "create temporary table jxc_mine (x integer)");
        QCOMPARE(serverSchemaRefusal(o, true), QString());
        QCOMPARE(connectServerAccountSet(set.dbName), QString());
        db::run("create temporary table jxc_mine (x integer)");
        QCOMPARE(serverSchemaRefusal(db::conn(), true), QString());
        closeAccountSet();
        const RestoreOutcome outcome = restoreServerSet(backup, o, set.name, folder.path());
        QVERIFY2(outcome.done, qPrintable(outcome.error));
    }

    // The desks' role changes nothing of a set's structure: the server
    // refuses every such statement, and the catalog stays the program's.
    void deskRoleChangesNoStructure_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::newRow("function") << "create function jxc_evil() returns trigger language plpgsql as "
                                     "$$ begin return null; end $$";
        QTest::newRow("replace round") << "create or replace function round(double precision, integer) returns "
                                          "double precision language sql as $$ select 7::float8 $$";
        QTest::newRow("trigger") << "create trigger jxc_evil before insert on jxc_log for each row "
                                    "execute function suppress_redundant_updates_trigger()";
        QTest::newRow("rule") << "create rule jxc_evil as on insert to jxc_log do instead nothing";
        QTest::newRow("view") << "create view jxc_evil as select 1";
        QTest::newRow("table") << "create table jxc_evil (x integer)";
        QTest::newRow("column") << "alter table jxc_admin add column a_spy text";
        QTest::newRow("drop") << "drop table jxc_log";
        QTest::newRow("policy") << "create policy jxc_evil on jxc_admin using (true)";
        QTest::newRow("extension") << "create extension if not exists pgcrypto";
    }
    void deskRoleChangesNoStructure()
    {
        QFETCH(QString, sql);
        if (!separateDeskRole())
            QSKIP("needs the desks' role apart from the owner (JXC_PG_DESK)");
        const AccountSet set = newSet("门店");
        QCOMPARE(connectServerAccountSet(set.dbName), QString());
        QCOMPARE(db::sessionRole(db::conn()), jxctest::deskRole());
        QVERIFY(!db::sessionMayChangeStructure(db::conn()));
        QVERIFY_THROWS_EXCEPTION(DbError, db::run(sql));
        QCOMPARE(serverSchemaRefusal(db::conn(), true), QString());
        // Rows it reads and writes.
        db::execSql("insert into jxc_log (log_note) values ('一行')");
        QCOMPARE(db::getSqlValue("select count(*) from jxc_log where log_note='一行'"), QString("1"));
    }

    // The desks' role writes the ledger through the triggers that keep its
    // totals (they run as the role that writes): an insert, an update of
    // a figure and a delete, each followed by the totals.
    void deskRoleKeepsTheLedgerTotals()
    {
        if (!separateDeskRole())
            QSKIP("needs the desks' role apart from the owner (JXC_PG_DESK)");
        const AccountSet set = newSet("门店");
        QCOMPARE(connectServerAccountSet(set.dbName), QString());
        QCOMPARE(db::sessionRole(db::conn()), jxctest::deskRole());
        const QString g1 = "select hz_n || '|' || hz_sl from jxc_glhz where g_sn='G1' and hz_sign=1";
        db::execSql("insert into jxc_goodslist (gl_flag,gl_kdrq,g_sn,ck_sn,gl_sl,gl_zje) values "
                    "('cj','2024-03-01','G1','100001',2,10),('cj','2024-03-02','G1','100001',1.5,6)");
        QCOMPARE(db::getSqlValue(g1), QString("2|3500000"));
        db::execSql("update jxc_goodslist set gl_sl=4 where gl_kdrq='2024-03-02'");
        QCOMPARE(db::getSqlValue(g1), QString("2|6000000"));
        QCOMPARE(jxctest::keptTotalsBehind(db::conn()), QString());
        db::execSql("delete from jxc_goodslist where g_sn='G1'");
        QCOMPARE(db::getSqlValue("select count(*) from jxc_glhz where g_sn='G1'"), QString("0"));
        QCOMPARE(serverSchemaRefusal(db::conn(), true), QString());
    }

    // On the list the desks' role renames and notes sets and nothing more:
    // no temporary table either (its sessions there open all the same).
    void deskRoleOnTheList_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("rename") << "update jxc_xtzt set zt_name='改名', zt_note='备注'" << true;
        QTest::newRow("read") << "select count(*) from jxc_xtzt" << true;
        QTest::newRow("add a row") << "insert into jxc_xtzt (zt_sn, zt_name, zt_dbname) values ('1', '多余', 'x')"
                                   << false;
        QTest::newRow("point a row elsewhere") << "update jxc_xtzt set zt_dbname='postgres'" << false;
        QTest::newRow("delete a row") << "delete from jxc_xtzt" << false;
        QTest::newRow("temporary table") << "create temporary table jxc_mine (x integer)" << false;
        QTest::newRow("table") << "create table jxc_mine (x integer)" << false;
    }
    void deskRoleOnTheList()
    {
        QFETCH(QString, sql);
        QFETCH(bool, allowed);
        if (!separateDeskRole())
            QSKIP("needs the desks' role apart from the owner (JXC_PG_DESK)");
        newSet("门店");
        QCOMPARE(db::sessionRole(m_list->db()), jxctest::deskRole());
        if (allowed)
            db::run(m_list->db(), sql);
        else
            QVERIFY_THROWS_EXCEPTION(DbError, db::run(m_list->db(), sql));
    }

    // A new set is made at the program's version by the owner, so a desk's
    // first login has nothing to upgrade and needs no owner's password; a
    // desk that cannot reach the owner opens it all the same.
    void aNewSetNeedsNoOwnerAtTheFirstLogin()
    {
        if (!separateDeskRole())
            QSKIP("needs the desks' role apart from the owner (JXC_PG_DESK)");
        const AccountSet set = newSet("门店");
        QCOMPARE(db::getSqlValue(owner(set), "select cs_employdate from jxc_xtcs"),
                 QString::fromLatin1(schema::kSchemaVersion));
        QStringList missing;
        QCOMPARE(serverSchemaRefusal(owner(set), true, &missing), QString());
        QCOMPARE(missing, QStringList());
        QCOMPARE(db::tableFillFactor(owner(set), "jxc_goodslist"), schema::serverCatalogDesign().fillFactors.value("jxc_goodslist"));
    }

    // A desk whose role owns the set (the older single-role setup) is told
    // how to move on, once a run; a desk of the desks' role hears nothing.
    void singleRoleSetupIsTold()
    {
        if (!separateDeskRole())
            QSKIP("needs the desks' role apart from the owner (JXC_PG_DESK)");
        const AccountSet set = newSet("门店");
        m_prompter->clear();
        QCOMPARE(connectServerAccountSet(set.dbName), QString());
        QVERIFY(m_prompter->records().isEmpty());
        closeAccountSet();

        db::ServerAddress asOwner = m_server->address();
        asOwner.user = m_server->ownerAddress().user;
        QVERIFY(setServerOfThisMachine(db::ztConn(), asOwner));
        QCOMPARE(connectServerAccountSet(set.dbName), QString());
        QCOMPARE(m_prompter->texts(), QStringList{kSingleRoleText.arg(asOwner.user)});
        closeAccountSet();
        QCOMPARE(connectServerAccountSet(set.dbName), QString());
        QCOMPARE(m_prompter->records().size(), 1);
    }

    // A set of an older version is upgraded by the owner at a desk's login
    // (the test server asks the owner for no password), and the desks get
    // their rights on what the upgrade made.
    void olderSetUpgradedByTheOwner()
    {
        if (!separateDeskRole())
            QSKIP("needs the desks' role apart from the owner (JXC_PG_DESK)");
        const AccountSet set = newSet("门店");
        QSqlDatabase o = owner(set);
        db::execSql(o, "update jxc_xtcs set cs_employdate='2026-01-01'");
        db::run(o, "drop function json_each(text)");
        QStringList indexes = schema::serverCatalogDesign().indexes.values();
        indexes.sort();
        db::run(o, "drop index " + indexes.first());
        db::run(o, "alter table jxc_goodslist reset (fillfactor)");
        m_prompter->clear();
        QCOMPARE(connectServerAccountSet(set.dbName), QString());
        QCOMPARE(db::getSqlValue("select cs_employdate from jxc_xtcs"), QString::fromLatin1(schema::kSchemaVersion));
        QCOMPARE(db::getSqlValue("select count(*) from json_each('[\"a\"]')"), QString("1"));
        QStringList missing;
        QCOMPARE(serverSchemaRefusal(db::conn(), true, &missing), QString());
        QCOMPARE(missing, QStringList());
        // The login's own upgrade then has nothing to make.
        schema::upgradeSchema(db::conn());
    }

    // A set of the version before, its kept totals' functions as that
    // version made them (the same meaning, other bodies): not refused, they
    // are made again by the owner at a desk's login, and the desk's writes
    // keep the totals through them.
    void formerTotalsFunctionsMadeAgainAtTheLogin()
    {
        if (!separateDeskRole())
            QSKIP("needs the desks' role apart from the owner (JXC_PG_DESK)");
        const AccountSet set = newSet("门店");
        QSqlDatabase o = owner(set);
        db::execSql(o, "update jxc_xtcs set cs_employdate='2026-12-16'");
        for (const QString &statement : ledgerTotalsFormerServerFunctions())
            db::run(o, statement);
        QStringList missing;
        QCOMPARE(serverSchemaRefusal(o, true, &missing), QString());
        QCOMPARE(missing, (QStringList{"函数jxc_glhz_ad()（旧版本）", "函数jxc_glhzn_ad()（旧版本）",
                                       "函数jxc_glhzn_ai()（旧版本）", "函数jxc_glhzn_au()（旧版本）"}));
        m_prompter->clear();
        QCOMPARE(connectServerAccountSet(set.dbName), QString());
        QCOMPARE(db::getSqlValue("select cs_employdate from jxc_xtcs"), QString::fromLatin1(schema::kSchemaVersion));
        QCOMPARE(serverSchemaRefusal(db::conn(), true, &missing), QString());
        QCOMPARE(missing, QStringList());
        db::execSql("insert into jxc_goodslist (gl_flag,gl_kdrq,g_sn,ck_sn,gl_sl,gl_zje,gl_zcb) values "
                    "('cj','2024-03-01','G1','100001',1,1,0),('cj','2024-03-01','G2','100001',1,1,0)");
        db::execSql("delete from jxc_goodslist where g_sn='G1'");
        QCOMPARE(db::getSqlValue("select string_agg(g_sn || ':' || hz_n, ',') from jxc_glhz"), QString("G2:1"));
        QCOMPARE(db::getSqlValue("select hz_n from jxc_glhzn"), QString("1"));
    }

    // A set at the program's version whose ledger fills its pages whole (made
    // before the ledger kept room for its rows' rewrites, or changed since)
    // is told apart as lacking its fill factor, not refused; the owner's
    // upgrade at the next login sets it.
    void ledgerWithoutItsRoomGetsItAtTheLogin_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("none set") << "alter table jxc_goodslist reset (fillfactor)";
        QTest::newRow("another") << "alter table jxc_goodslist set (fillfactor=90)";
    }
    void ledgerWithoutItsRoomGetsItAtTheLogin()
    {
        if (!separateDeskRole())
            QSKIP("needs the desks' role apart from the owner (JXC_PG_DESK)");
        QFETCH(QString, change);
        const int designed = schema::serverCatalogDesign().fillFactors.value("jxc_goodslist");
        QVERIFY(designed > 0 && designed < 100);
        const AccountSet set = newSet("门店");
        QSqlDatabase o = owner(set);
        db::run(o, change);
        QStringList missing;
        QCOMPARE(serverSchemaRefusal(o, true, &missing), QString());
        QCOMPARE(missing, QStringList{"表jxc_goodslist的填充比例"});
        QCOMPARE(connectServerAccountSet(set.dbName), QString());
        QCOMPARE(db::tableFillFactor(o, "jxc_goodslist"), designed);
        QCOMPARE(serverSchemaRefusal(db::conn(), true, &missing), QString());
        QCOMPARE(missing, QStringList());
    }

    // A delete drops the database of the row's own code only: a row that
    // names another database (the list is the desks' to read, and was
    // anyone's to write) drops nothing of it.
    void deleteDropsOnlyTheDatabaseOfTheRowsCode_data()
    {
        QTest::addColumn<QString>("pointedAt");
        QTest::newRow("another set") << "other";
        QTest::newRow("the list") << "list";
        QTest::newRow("a database of its own") << "own";
    }
    void deleteDropsOnlyTheDatabaseOfTheRowsCode()
    {
        QFETCH(QString, pointedAt);
        const AccountSet doomed = newSet("将删除");
        const AccountSet kept = newSet("保留");
        const QString own = m_server->address().database + "_keepme";
        if (pointedAt == "own")
            db::createServerDatabase(m_server->maintenance(), own);
        const QString target = pointedAt == "other" ? kept.dbName
            : pointedAt == "list"                   ? m_server->address().database
                                                    : own;
        ServerSetList asOwner(m_server->ownerAddress());
        QCOMPARE(int(asOwner.open()), int(db::ServerRefusal::None));
        // (The name is unique in the list: the set's own row gave it up.)
        if (pointedAt == "other")
            db::execSql(asOwner.db(), "update jxc_xtzt set zt_dbname=zt_dbname||'_moved' where id=?", {kept.id});
        db::execSql(asOwner.db(), "update jxc_xtzt set zt_dbname=? where id=?", {target, doomed.id});

        m_prompter->clear();
        QVERIFY2(m_list->remove(doomed.id), qPrintable(m_prompter->texts().join("|")));
        QVERIFY(!m_list->byId(doomed.id));
        QVERIFY(m_server->hasDatabase(target));
        QVERIFY(!m_server->hasDatabase(doomed.dbName));
        QVERIFY(m_list->byId(kept.id));
        QVERIFY(m_server->hasDatabase(kept.dbName));
        if (pointedAt == "own")
            db::dropServerDatabase(m_server->maintenance(), own);
    }

    // A database that cannot be dropped yet (a session the owner may not
    // end) keeps its row, marked unfinished so no desk is offered it; a
    // later delete takes both. Sessions the owner may end do not stop it.
    void rowGoesOnlyWithTheDatabase()
    {
        const AccountSet set = newSet("将删除");
        // Another program's session of the desks' role: ended by the delete.
        db::ServerAddress d = jxctest::deskAddress(set.dbName);
        QSqlDatabase tool = db::openServerConnection("books_tool", d);
        db::run(tool, "select set_config('application_name', 'psql', false)");
        const QString superuser =
            db::getSqlValue(m_server->maintenance(), "select rolname from pg_roles where rolsuper order by oid limit 1");
        db::ServerAddress s = m_server->ownerAddress();
        s.user = superuser;
        s.database = set.dbName;
        QSqlDatabase admin = db::openServerConnection("books_admin", s);
        db::run(admin, "select 1");

        m_prompter->clear();
        QVERIFY(m_list->remove(set.id));
        QVERIFY(m_server->hasDatabase(set.dbName));
        const std::optional<AccountSet> marked = m_list->byId(set.id);
        QVERIFY(marked);
        QVERIFY(!marked->ready);
        QVERIFY2(m_prompter->lastText().contains(QStringLiteral("暂时无法删除")), qPrintable(m_prompter->lastText()));

        admin = QSqlDatabase();
        db::closeConnection("books_admin");
        tool = QSqlDatabase();
        db::closeConnection("books_tool");
        QVERIFY(m_list->remove(set.id));
        QVERIFY(!m_list->byId(set.id));
        QVERIFY(!m_server->hasDatabase(set.dbName));
    }
};

JXC_TEST_CLASS(TestServerBooks)
#include "tst_serverbooks.moc"
