// Account sets: a new set is a complete database built from the schema with
// its seed rows and its built-in operator logs in; its file exists before its
// row; the connection in use stays where it is; deletes refuse the default,
// built-in and current sets and take the -wal/-shm files along; the default
// flag; backup and restore of a set that is not in use.
#include "testregistry.h"

#include "fakepasswordserver.h"
#include "testcertificates.h"
#include "fixture.h"
#include "otherdesk.h"
#include "stepaction.h"
#include "serverlistkit.h"

#include "core/base/context.h"
#include "core/base/password.h"
#include "core/base/prompt.h"
#include "core/db/db.h"
#include "core/db/deskline.h"
#include "core/db/engine.h"
#include "core/db/progress.h"
#include "core/sets/accountset.h"
#include "core/sets/backup.h"
#include "core/sets/cleanup.h"
#include "core/sets/desks.h"
#include "core/sets/restore.h"
#include "core/sets/schema.h"
#include "core/sets/serversets.h"
#include "core/sets/setfilecheck.h"
#include "core/sets/settlement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

#include <functional>
#include <optional>
#include <thread>

using namespace jxc;

namespace {

QString zt(const QString &sql, const QVariantList &binds = {}) { return db::getSqlValue(db::ztConn(), sql, binds); }

// Row counts of every table of a database, by table.
QMap<QString, int> rowCounts(QSqlDatabase database)
{
    QMap<QString, int> counts;
    for (const QString &table : schema::allTableNames())
        counts[table] = db::getSqlValue(database, QString("select count(*) from %1").arg(table)).toInt();
    return counts;
}

void touch(const QString &path)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("x");
}

} // namespace

class TestAccountSet : public QObject {
    Q_OBJECT
    std::unique_ptr<jxctest::TempAccountSet> m_set;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    std::unique_ptr<AccountSetLogic> m_logic;

    qint64 addSet(const QString &name)
    {
        const qint64 id = m_logic->add(name, "备注");
        if (id == 0)
            qWarning("set not added: %s", qPrintable(m_prompter->lastText()));
        return id;
    }

private Q_SLOTS:
    void init()
    {
        ctx().reset();
        m_set = std::make_unique<jxctest::TempAccountSet>(true);
        m_prompter = std::make_unique<ScriptedPrompter>();
        ctx().gAdminName = "admin";
        ctx().gZtName = "默认帐套";
        ctx().gZtDbName = schema::kBuiltInSetDbName;
        m_logic = std::make_unique<AccountSetLogic>();
        m_logic->open();
    }
    void cleanup()
    {
        m_logic.reset();
        m_prompter.reset();
        m_set.reset();
        ctx().reset();
    }

    void newSetIsACompleteDatabaseThatLogsIn()
    {
        const QString inUse = db::conn().databaseName();
        const qint64 id = addSet("分公司(2024)");
        QVERIFY(id > 0);
        const std::optional<AccountSet> set = m_logic->byId(id);
        QVERIFY(set);
        QCOMPARE(set->sn, QString("100002"));
        QCOMPARE(set->dbName, QString("jxc_100002.db"));
        QCOMPARE(set->name, QString("分公司（2024）"));  // stored SQL-safe
        QVERIFY(!set->isDefault);
        QVERIFY(!set->forbidden);
        QCOMPARE(zt("select zt_dbpwd from jxc_xtzt where id=?", {id}), QString(""));

        // The connection in use is still on the set in use.
        QCOMPARE(db::conn().databaseName(), inUse);
        QCOMPARE(db::getSqlValue("select count(*) from jxc_admin"), QString("1"));

        const QString path = AccountSetLogic::dbPath(set->dbName);
        QVERIFY(QFileInfo(path).isFile());
        QSqlDatabase created = db::openConnection("created", path, false);
        // Every table with exactly the seed rows of a fresh account set.
        QCOMPARE(rowCounts(created), rowCounts(db::conn()));
        for (const QString &table : schema::allTableNames())
            QVERIFY2(db::tableExists(created, table), qPrintable(table));
        QVERIFY(db::getSqlValue(created, "select count(*) from jxc_goods").toInt() > 0);
        // The built-in operator logs in with an empty password.
        const std::optional<OperatorLogin> login = checkOperatorPassword("admin", "", created);
        QVERIFY(login);
        QCOMPARE(login->sn, QString("100001"));
        QVERIFY(!checkOperatorPassword("admin", "wrong", created));
        created = QSqlDatabase();
        db::closeConnection("created");

        // The next set takes the next code.
        const qint64 second = addSet("第三个");
        QCOMPARE(m_logic->byId(second)->dbName, QString("jxc_100003.db"));
    }

    void refusesAnEmptyName()
    {
        QCOMPARE(m_logic->add("   ", "x"), qint64(0));
        QCOMPARE(m_prompter->lastText(), kZtNameRequiredText);
        QCOMPARE(zt("select count(*) from jxc_xtzt"), QString("1"));
        QVERIFY(!QFileInfo::exists(AccountSetLogic::dbPath("jxc_100002.db")));
    }

    void databaseFirstThenRow()
    {
        // A leftover file that no set refers to is replaced by a new database.
        touch(AccountSetLogic::dbPath("jxc_100002.db"));
        touch(AccountSetLogic::dbPath("jxc_100002.db-wal"));
        const qint64 id = addSet("新帐套");
        QVERIFY(id > 0);
        QSqlDatabase created = db::openConnection("created", AccountSetLogic::dbPath("jxc_100002.db"), false);
        QCOMPARE(db::getSqlValue(created, "PRAGMA integrity_check"), QString("ok"));
        created = QSqlDatabase();
        db::closeConnection("created");

        // When the database cannot be built, no row is written.
        QVERIFY(QDir().mkpath(AccountSetLogic::dbPath("jxc_100003.db")));  // a folder in its way
        QVERIFY_THROWS_EXCEPTION(AppError, m_logic->add("建不成", ""));
        QCOMPARE(zt("select count(*) from jxc_xtzt where zt_sn='100003'"), QString("0"));
    }

    // Another program of this machine is adding a set: it holds the master
    // database's write lock, has written its row with the next code and
    // made its new file. This add waits for the lock, then takes the code
    // after it and leaves the other's file alone (it is no leftover).
    void twoDesksAddingAtOnceGetTwoCodes()
    {
        const QString otherFile = AccountSetLogic::dbPath("jxc_100002.db");
        QSqlDatabase other = db::openConnection("other_master", db::masterDatabasePath(), false);
        {
            std::optional<Transaction> otherTx(std::in_place, other);
            db::execSql(other,
                        "insert into jxc_xtzt (zt_sn,zt_name,zt_default,zt_forbid,zt_note,zt_dbname,zt_dbpwd) "
                        "values ('100002','另一台电脑',0,0,'','jxc_100002.db','')");
            touch(otherFile);
            jxctest::StepAction waiting(2, [&] {
                if (otherTx)
                    otherTx->commit();
            });
            const qint64 id = addSet("本机");
            QVERIFY(id > 0);
            QCOMPARE(m_logic->byId(id)->sn, QString("100003"));
            QCOMPARE(m_logic->byId(id)->dbName, QString("jxc_100003.db"));
            QVERIFY(!waiting.records().isEmpty());
            QCOMPARE(waiting.records().first().label, kWaitingForWriteText);
        }
        QCOMPARE(zt("select count(*) from jxc_xtzt where zt_sn='100002'"), QString("1"));
        QFile f(otherFile);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("x"));
        other = QSqlDatabase();
        db::closeConnection("other_master");
    }

    // The name a desk gives its server connections: the program, the
    // machine, the process and the operator's code, in characters a server
    // keeps as they are and short enough that none is cut off.
    void deskNameIsShortAndSafe_data()
    {
        QTest::addColumn<QString>("operatorCode");
        QTest::addColumn<QString>("tail");
        QTest::newRow("before a login") << "" << "";
        QTest::newRow("an operator") << "100001" << "/100001";
        QTest::newRow("unsafe characters") << "张三 1/2'" << "/___1_2_";
        QTest::newRow("a long code") << QString(40, 'A') << "/" + QString(16, 'A');
    }
    void deskNameIsShortAndSafe()
    {
        QFETCH(QString, operatorCode);
        QFETCH(QString, tail);
        struct Forget {
            ~Forget() { db::setDeskOperator(QString(), QSqlDatabase()); }
        } forget;
        db::setDeskOperator(operatorCode, db::conn());
        const QString name = db::deskApplicationName();
        static const QRegularExpression form("^jxc/[A-Za-z0-9._-]*/[0-9]+(/[A-Za-z0-9._-]+)?$");
        QVERIFY2(form.match(name).hasMatch(), qPrintable(name));
        QVERIFY(name.endsWith(QString::number(QCoreApplication::applicationPid()) + tail));
        QVERIFY(name.toUtf8().size() <= 63);
        // The session of a server connection carries it from the login on.
        if (db::isPostgres(db::conn()))
            QCOMPARE(db::getSqlValue("select current_setting('application_name')"), name);
    }

    void deleteRefusals_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<QString>("text");
        QTest::newRow("built-in set") << "builtin" << kZtDefaultNoDeleteText;
        QTest::newRow("built-in set, not default") << "builtin-nodefault" << kZtBuiltInNoDeleteText;
        QTest::newRow("default set") << "default" << kZtDefaultNoDeleteText;
        QTest::newRow("set in use") << "inuse" << kZtInUseNoDeleteText;
    }
    void deleteRefusals()
    {
        QFETCH(QString, which);
        QFETCH(QString, text);
        const qint64 added = addSet("另一个");
        const AccountSet set = *m_logic->byId(added);
        qint64 id = added;
        if (which.startsWith("builtin"))
            id = zt("select id from jxc_xtzt where zt_sn='100001'").toLongLong();
        if (which == "builtin-nodefault")
            QVERIFY(m_logic->modify(added, set.name, set.note, true));
        if (which == "default")
            QVERIFY(m_logic->modify(added, set.name, set.note, true));
        if (which == "inuse") {
            // Logged into the new set.
            db::connectDatabase(set.dbName);
            ctx().gZtDbName = set.dbName;
        }
        m_prompter->clear();
        QVERIFY(!m_logic->remove(id));
        QCOMPARE(m_prompter->texts(), QStringList{text});  // refused before the question
        QCOMPARE(zt("select count(*) from jxc_xtzt"), QString("2"));
        QVERIFY(QFileInfo::exists(AccountSetLogic::dbPath(set.dbName)));
    }

    void deleteTakesTheDatabaseFiles()
    {
        const qint64 id = addSet("将删除");
        const QString path = AccountSetLogic::dbPath(m_logic->byId(id)->dbName);
        // Another program has the set open: its -wal and -shm lie beside it.
        QSqlDatabase other = db::openConnection("other", path, false);
        db::execSql(other, "insert into jxc_log (log_note) values ('x')");
        QVERIFY(QFileInfo::exists(path + "-wal"));
        QVERIFY(QFileInfo::exists(path + "-shm"));
        other = QSqlDatabase();
        db::closeConnection("other");
        // The last connection to close removes them; put them back as a
        // program that ended abruptly leaves them.
        touch(path + "-wal");
        touch(path + "-shm");

        // "No" keeps everything.
        m_prompter->answer(PromptAnswer::No);
        QVERIFY(!m_logic->remove(id));
        QCOMPARE(m_prompter->lastText(), kZtDeleteQuestion);
        QVERIFY(QFileInfo::exists(path));

        QVERIFY(m_logic->remove(id));
        QCOMPARE(zt("select count(*) from jxc_xtzt where id=?", {id}), QString("0"));
        for (const char *suffix : {"", "-wal", "-shm"})
            QVERIFY2(!QFileInfo::exists(path + suffix), suffix);
        // The set in use keeps its books (a file on SQLite runs).
        if (!jxctest::onServer())
            QVERIFY(QFileInfo::exists(m_set->dbPath()));
        QCOMPARE(db::getSqlValue("select count(*) from jxc_admin"), QString("1"));
    }

    void oneDefaultSet()
    {
        const qint64 a = addSet("甲");
        const qint64 b = addSet("乙");
        QVERIFY(m_logic->modify(a, "甲", "", true));
        QCOMPARE(zt("select group_concat(zt_sn) from jxc_xtzt where zt_default<>0"), QString("100002"));
        QVERIFY(m_logic->modify(b, "乙", "", true));
        QCOMPARE(zt("select group_concat(zt_sn) from jxc_xtzt where zt_default<>0"), QString("100003"));
        // Unchecking the only default makes the built-in set the default again.
        QVERIFY(m_logic->modify(b, "乙", "", false));
        QCOMPARE(zt("select group_concat(zt_sn) from jxc_xtzt where zt_default<>0"), QString("100001"));
        // An empty name is refused and changes nothing.
        QVERIFY(!m_logic->modify(a, " ", "", true));
        QCOMPARE(zt("select zt_name from jxc_xtzt where id=?", {a}), QString("甲"));
    }

    void backupAndRestoreOfASetNotInUse()
    {
        const AccountSet set = *m_logic->byId(addSet("门店"));
        const QString path = AccountSetLogic::dbPath(set.dbName);
        auto note = [&] {
            QSqlDatabase d = db::openConnection("set", path, false);
            const QString v = db::getSqlValue(d, "select group_concat(log_note) from jxc_log");
            d = QSqlDatabase();
            db::closeConnection("set");
            return v;
        };
        auto write = [&](const QString &text) {
            QSqlDatabase d = db::openConnection("set", path, false);
            db::execSql(d, "delete from jxc_log");
            db::execSql(d, "insert into jxc_log (log_note) values (?)", {text});
            d = QSqlDatabase();
            db::closeConnection("set");
        };
        write("备份时");

        QTemporaryDir folder;
        QVERIFY(m_logic->backup(set, folder.path() + "/"));
        QCOMPARE(m_prompter->lastText(), kBackupDoneText);
        const QStringList files = QDir(folder.path()).entryList(QDir::Files);
        QCOMPARE(files.size(), 1);
        QVERIFY(isBackupFileName(files.first()));
        QVERIFY(files.first().startsWith("门店"));

        write("备份后");
        QVERIFY(m_logic->restore(set, folder.filePath(files.first())));
        QCOMPARE(m_prompter->lastText(), kRestoreDoneText);
        QCOMPARE(note(), QString("备份时"));
        QCOMPARE(QDir(db::sharedFolder()).entryList({"门店(恢复前)*.DAT"}, QDir::Files).size(), 1);

        // A foreign file is refused and the set keeps its data.
        const QString foreign = folder.filePath("foreign.DAT");
        touch(foreign);
        QVERIFY(!m_logic->restore(set, foreign));
        QVERIFY(m_prompter->lastText().startsWith("恢复失败："));
        QCOMPARE(note(), QString("备份时"));

        // An empty path, and the set in use, are refused.
        QVERIFY(!m_logic->restore(set, " "));
        QCOMPARE(m_prompter->lastText(), kRestorePathRequiredText);
        const AccountSet builtIn = *m_logic->byId(zt("select id from jxc_xtzt where zt_sn='100001'").toLongLong());
        QVERIFY(!m_logic->restore(builtIn, folder.filePath(files.first())));
        QCOMPARE(m_prompter->lastText(), kZtInUseRestoreText);
    }

    void backupIntoAFolderThatIsNotThereIsReported()
    {
        const AccountSet set = *m_logic->byId(addSet("门店"));
        QVERIFY(!m_logic->backup(set, m_set->folder() + "/nowhere"));
        QVERIFY(m_prompter->lastText().startsWith(backupFailedText(QString()).left(6)));
        QVERIFY(!m_logic->backup(set, ""));
        QCOMPARE(m_prompter->lastText(), kBackupPathRequiredText);
    }
};

JXC_TEST_CLASS(TestAccountSet)

// The server of this machine as the master database keeps it: every
// setting but the password, which stays in memory.
class TestServerOfThisMachine : public QObject {
    Q_OBJECT
    std::unique_ptr<jxctest::TempAccountSet> m_set;
    std::unique_ptr<ScriptedPrompter> m_prompter;

private Q_SLOTS:
    void init()
    {
        m_set = std::make_unique<jxctest::TempAccountSet>(true);
        m_prompter = std::make_unique<ScriptedPrompter>();
        db::connectZtDatabase();
    }
    void cleanup()
    {
        db::closeZtDatabase();
        m_prompter.reset();
        m_set.reset();
    }

    void keptWithoutThePassword()
    {
        QVERIFY(!serverOfThisMachine(db::ztConn()));
        db::ServerAddress a;
        a.host = "db.example.lan";
        a.port = 6543;
        a.database = "jxc_books";
        a.user = "clerk";
        a.sslMode = "require";
        a.sslRootCert = "/etc/jxc/server.pem";
        a.password = "Secret-1234";
        QVERIFY(setServerOfThisMachine(db::ztConn(), a));
        std::optional<db::ServerAddress> kept = serverOfThisMachine(db::ztConn());
        QVERIFY(kept);
        QCOMPARE(kept->host, a.host);
        QCOMPARE(kept->port, a.port);
        QCOMPARE(kept->database, a.database);
        QCOMPARE(kept->user, a.user);
        QCOMPARE(kept->sslMode, a.sslMode);
        QCOMPARE(kept->sslRootCert, a.sslRootCert);
        QCOMPARE(kept->password, QString());
        db::closeZtDatabase();
        QFile master(db::masterDatabasePath());
        QVERIFY(master.open(QIODevice::ReadOnly));
        QVERIFY(!master.readAll().contains("Secret-1234"));
        master.close();
        db::connectZtDatabase();

        // Typed at login, the password is there for the rest of the run.
        rememberServerPassword(*kept, "Secret-1234");
        QCOMPARE(serverOfThisMachine(db::ztConn())->password, QString("Secret-1234"));
        rememberServerPassword(*kept, QString());
        QCOMPARE(serverOfThisMachine(db::ztConn())->password, QString());

        // Set to none, no server is kept.
        QVERIFY(setServerOfThisMachine(db::ztConn(), std::nullopt));
        QVERIFY(!serverOfThisMachine(db::ztConn()));
    }

    // A server over the network without TLS never gets the password (typed
    // or from the password file), with a certificate file or without.
    void noPasswordToAServerWithoutTls_data()
    {
        QTest::addColumn<QString>("cert");
        QTest::newRow("no certificate file") << "";
        QTest::newRow("a certificate file") << "/etc/jxc/server.pem";
    }
    void noPasswordToAServerWithoutTls()
    {
        QFETCH(QString, cert);
        jxctest::FakePasswordServer asking;
        db::ServerAddress a;
        a.host = "127.0.0.1";
        a.port = asking.port();
        a.database = "jxc";
        a.user = "clerk";
        a.password = "secret";
        a.sslRootCert = cert;
        ServerSetList list(a);
        QCOMPARE(int(list.open()), int(db::ServerRefusal::NoTls));
        QVERIFY(!list.isOpen());
        QCOMPARE(asking.passwordsOffered(), 0);
        QVERIFY(m_prompter->records().isEmpty());
    }

    // Trust on first use: the server's certificate is shown once (its
    // SHA-256 fingerprint in the question), pinned in the master database
    // when confirmed, and a later certificate that differs is refused with
    // the warning, before any password.
    void serverCertificateTrustedOnFirstUse()
    {
        using Certs = jxctest::TestCertificates;
        if (!Certs::available())
            QSKIP(Certs::whyMissing());
        jxctest::FakePasswordServer server(Certs::pem("server"), Certs::key("server"));
        db::ServerAddress a;
        a.host = "127.0.0.1";
        a.port = server.port();
        a.database = "jxc";
        a.user = "clerk";
        QVERIFY(setServerOfThisMachine(db::ztConn(), a));
        rememberServerPassword(a, "secret");
        const auto openList = [] {
            ServerSetList list(*serverOfThisMachine(db::ztConn()));
            return list.open();
        };
        // Declined: nothing sent, nothing pinned.
        m_prompter->answer(PromptAnswer::No);
        QCOMPARE(int(openList()), int(db::ServerRefusal::CertificateUnconfirmed));
        QCOMPARE(m_prompter->records().size(), 1);
        QCOMPARE(m_prompter->records().first().kind, QString("question"));
        QVERIFY2(m_prompter->lastText().contains(Certs::fingerprint("server")), qPrintable(m_prompter->lastText()));
        QVERIFY(serverOfThisMachine(db::ztConn())->pinnedFingerprint.isEmpty());
        QCOMPARE(server.passwordsOffered(), 0);
        // Confirmed: pinned, and the password goes to that server.
        m_prompter->clear();
        m_prompter->answer(PromptAnswer::Yes);
        QCOMPARE(int(openList()), int(db::ServerRefusal::WrongPassword));
        QCOMPARE(serverOfThisMachine(db::ztConn())->pinnedFingerprint, Certs::fingerprint("server"));
        QVERIFY(server.passwordsOffered() > 0);
        // Shown once: the next connection asks nothing.
        m_prompter->clear();
        QCOMPARE(int(openList()), int(db::ServerRefusal::WrongPassword));
        QVERIFY(m_prompter->records().isEmpty());
        // Another certificate at that address: refused with the warning,
        // nothing sent, nothing asked.
        const int offered = server.passwordsOffered();
        server.setCertificate(Certs::pem("other"), Certs::key("other"));
        QCOMPARE(int(openList()), int(db::ServerRefusal::CertificateChanged));
        QCOMPARE(serverRefusalText(db::ServerRefusal::CertificateChanged), kServerCertificateChangedText);
        QVERIFY(m_prompter->records().isEmpty());
        QCOMPARE(serverOfThisMachine(db::ztConn())->pinnedFingerprint, Certs::fingerprint("server"));
        // The set's own connection (a login to a server set) likewise.
        db::ServerAddress set = *serverOfThisMachine(db::ztConn());
        set.database = "jxc_100001";
        QCOMPARE(int(db::probeServer(set)), int(db::ServerRefusal::CertificateChanged));
        QVERIFY_THROWS_EXCEPTION(DbError, db::openServerConnection("accountset_changed", set));
        QCOMPARE(server.passwordsOffered(), offered);
        // Saved again in the server dialog, it is shown for confirmation again.
        QVERIFY(setServerOfThisMachine(db::ztConn(), a));
        QVERIFY(serverOfThisMachine(db::ztConn())->pinnedFingerprint.isEmpty());
        rememberServerPassword(a, QString());
    }

    // A certificate path the connection options cannot carry is refused
    // when the server is kept, not by the login's list later.
    void certificatePathRefusedWhenKept_data()
    {
        QTest::addColumn<QString>("cert");
        QTest::newRow("separator") << "/etc/jxc;1/server.pem";
        QTest::newRow("line break") << "/etc/jxc/server\n.pem";
    }
    void certificatePathRefusedWhenKept()
    {
        QFETCH(QString, cert);
        db::ServerAddress a;
        a.host = "db.lan";
        a.database = "jxc";
        a.user = "clerk";
        a.sslRootCert = cert;
        QVERIFY(!setServerOfThisMachine(db::ztConn(), a));
        QVERIFY2(m_prompter->lastText().contains("服务器证书文件"), qPrintable(m_prompter->lastText()));
        QVERIFY(!serverOfThisMachine(db::ztConn()));
    }

    void incompleteServerRefused_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("database");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("text");
        QTest::newRow("no host") << " " << "jxc" << "clerk" << kServerHostRequiredText;
        QTest::newRow("no list database") << "db" << "" << "clerk" << kServerDatabaseRequiredText;
        QTest::newRow("no user") << "db" << "jxc" << "" << kServerUserRequiredText;
    }
    void incompleteServerRefused()
    {
        QFETCH(QString, host);
        QFETCH(QString, database);
        QFETCH(QString, user);
        QFETCH(QString, text);
        db::ServerAddress a;
        a.host = host;
        a.database = database;
        a.user = user;
        QVERIFY(!setServerOfThisMachine(db::ztConn(), a));
        QCOMPARE(m_prompter->lastText(), text);
        QVERIFY(!serverOfThisMachine(db::ztConn()));
    }
};

JXC_TEST_CLASS(TestServerOfThisMachine)


// Server account sets need a database server: on SQLite runs every test
// here is skipped. The list lives in a list database of the test's own; the
// master database of the machine is a file as always.
class TestServerAccountSetsNeedAServer : public QObject {
    Q_OBJECT
    std::unique_ptr<jxctest::TempAccountSet> m_set;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    std::unique_ptr<jxctest::TestServerList> m_server;
    std::unique_ptr<ServerSetList> m_list;
    db::ServerAddress m_listAddress;

    QSqlDatabase maintenance() const { return m_server->maintenance(); }
    // Another desk's connection to a set, named as that desk's program
    // names it.
    QSqlDatabase desk(const QString &connection, const AccountSet &set, const QString &deskName)
    {
        QSqlDatabase d = db::openServerConnection(connection, m_list->setAddress(set));
        db::run(d, "select set_config('application_name', ?, false)", {deskName});
        return d;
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
        m_listAddress = m_server->address();
        m_list = std::make_unique<ServerSetList>(m_listAddress);
        QCOMPARE(int(m_list->open()), int(db::ServerRefusal::None));
    }
    void cleanup()
    {
        if (!jxctest::onServer())
            return;
        closeAccountSet();
        m_list.reset();
        m_server.reset();
        db::closeZtDatabase();
        m_prompter.reset();
        m_set.reset();
        ctx().reset();
    }

    // A set made on the server is listed, has its own database with the
    // seed rows, and logs in through the server of this machine.
    void madeListedAndLoggedInto()
    {
        const qint64 id = m_list->add("分店(2025)", "服务器");
        QVERIFY2(id > 0, qPrintable(m_prompter->lastText()));
        const AccountSet set = *m_list->byId(id);
        QCOMPARE(set.sn, QString("100001"));
        QCOMPARE(set.name, QString("分店（2025）"));
        QVERIFY(set.onServer);
        QVERIFY(set.ready);
        QCOMPARE(set.dbName, m_listAddress.database + "_100001");
        QVERIFY(m_server->hasDatabase(set.dbName));

        // Another desk sees it in the list.
        ServerSetList other(m_listAddress);
        QCOMPARE(int(other.open()), int(db::ServerRefusal::None));
        QCOMPARE(other.list().size(), 1);
        QCOMPARE(other.list().first().dbName, set.dbName);

        db::ServerRefusal why = db::ServerRefusal::Other;
        QCOMPARE(connectServerAccountSet(set.dbName, &why), QString());
        QCOMPARE(int(why), int(db::ServerRefusal::None));
        QVERIFY(db::isPostgres(db::conn()));
        QCOMPARE(db::conn().databaseName(), set.dbName);
        QCOMPARE(db::getSqlValue("select count(*) from jxc_admin"), QString("1"));
        QVERIFY(AccountSetLogic::isInUse(set));

        QCOMPARE(m_list->byId(m_list->add("第二个", ""))->sn, QString("100002"));
    }

    // Another desk adding at the same time holds the list's lock: this
    // add waits for it and takes the next code, never the same one.
    void twoDesksNeverGetOneCode()
    {
        ServerSetList other(m_server->ownerAddress());
        QCOMPARE(int(other.open()), int(db::ServerRefusal::None));
        std::optional<Transaction> deskTx(std::in_place, other.db());
        db::execSql(other.db(),
                    "insert into jxc_xtzt (zt_sn,zt_name,zt_default,zt_forbid,zt_dbname,zt_ready) "
                    "values ('100001','另一台电脑',0,0,?,0)",
                    {m_listAddress.database + "_100001"});
        jxctest::StepAction waiting(8, [&] { deskTx->commit(); });
        const qint64 id = m_list->add("本机", "");
        QVERIFY(id > 0);
        QCOMPARE(m_list->byId(id)->sn, QString("100002"));
        QCOMPARE(waiting.records().size(), 1);
        QCOMPARE(waiting.records().first().label, kWaitingForWriteText);
    }

    // The row goes first and the database after it; the set the program is
    // connected to is refused.
    void deleteRowThenDatabase()
    {
        const AccountSet set = *m_list->byId(m_list->add("将删除", ""));
        QCOMPARE(connectServerAccountSet(set.dbName), QString());
        m_prompter->clear();
        QVERIFY(!m_list->remove(set.id));
        QCOMPARE(m_prompter->texts(), QStringList{kZtInUseNoDeleteText});
        QVERIFY(m_server->hasDatabase(set.dbName));

        closeAccountSet();
        m_prompter->answer(PromptAnswer::No);
        QVERIFY(!m_list->remove(set.id));
        QVERIFY(m_list->byId(set.id));

        QVERIFY(m_list->remove(set.id));
        QVERIFY(!m_list->byId(set.id));
        QVERIFY(!m_server->hasDatabase(set.dbName));
    }

    // A code whose database is still on the server is not given again,
    // even when no row of the list has it any more: another desk's delete
    // may be about to drop that database (its row goes first), and a
    // database the list does not know is never dropped by an add.
    void aCodeWhoseDatabaseIsThereIsNotGivenAgain()
    {
        const AccountSet first = *m_list->byId(m_list->add("第一个", ""));
        const AccountSet second = *m_list->byId(m_list->add("第二个", ""));
        QCOMPARE(second.sn, QString("100002"));
        // Another desk deleted the second set's row and has not yet dropped
        // its database.
        db::execSql(m_list->ownerDb(), "delete from jxc_xtzt where id=?", {second.id});
        QSqlDatabase other = db::openServerConnection("acct_other", m_list->setAddress(second));
        db::execSql(other, "insert into jxc_log (log_note) values ('另一台电脑的数据')");
        other = QSqlDatabase();
        db::closeConnection("acct_other");

        const AccountSet third = *m_list->byId(m_list->add("第三个", ""));
        QCOMPARE(third.sn, QString("100003"));
        QVERIFY(third.ready);
        QVERIFY(m_server->hasDatabase(second.dbName));
        other = db::openServerConnection("acct_other", m_list->setAddress(second));
        QCOMPARE(db::getSqlValue(other, "select count(*) from jxc_log where log_note='另一台电脑的数据'"),
                 QString("1"));
        other = QSqlDatabase();
        db::closeConnection("acct_other");
        QVERIFY(m_server->hasDatabase(first.dbName));
        db::dropServerDatabase(maintenance(), second.dbName);
    }

    // A new set's database is its owner's alone: other roles of the server
    // may neither connect to it nor make temporary tables there (through
    // PUBLIC, nor in the list database once the owner made the list); the
    // desks' role connects and makes its temporary tables.
    void newSetClosedToOtherRoles()
    {
        const AccountSet set = *m_list->byId(m_list->add("只给本公司", ""));
        const auto may = [&](const QString &role, const QString &database, const char *right) {
            return db::getSqlValue(maintenance(),
                                   "select case when has_database_privilege(?, ?, ?) then 1 else 0 end",
                                   {role, database, QString::fromLatin1(right)})
                == "1";
        };
        for (const char *right : {"CONNECT", "TEMPORARY"}) {
            for (const QString role : {"public", "pg_monitor"}) {
                QVERIFY2(!may(role, m_listAddress.database, right), right);
                QVERIFY2(!may(role, set.dbName, right), qPrintable(role + " " + right));
            }
            QVERIFY2(may(m_listAddress.user.isEmpty() ? db::getSqlValue(maintenance(), "select current_user")
                                                      : m_listAddress.user,
                         set.dbName, right),
                     right);
        }
        QCOMPARE(db::getSqlValue(maintenance(),
                                 "select count(*) from pg_database d, aclexplode(d.datacl) a "
                                 "where d.datname=? and a.grantee=0",
                                 {set.dbName}),
                 QString("0"));
        QCOMPARE(connectServerAccountSet(set.dbName), QString());
        db::run("create temporary table jxc_mine (x integer)");
        QCOMPARE(db::getSqlValue("select count(*) from pg_temp.jxc_mine"), QString("0"));
    }

    // The desks working in a set are the program's connections of other
    // processes, named by machine and operator, each desk once, in the
    // order they came; this program's own connections and other programs'
    // are not among them.
    void otherDesksListedByName()
    {
        const AccountSet set = *m_list->byId(m_list->add("门店", ""));
        QSqlDatabase mine = db::openServerConnection("acct_mine", m_list->setAddress(set));
        db::openServerConnection("acct_mine_report", m_list->setAddress(set));
        QVERIFY(otherDesksInSet(mine).isEmpty());
        desk("acct_a1", set, "jxc/kasse-2/4242/100001");
        desk("acct_a2", set, "jxc/kasse-2/4242/100001");  // the same desk's report
        desk("acct_b", set, "jxc/lager/777");              // not logged in yet
        desk("acct_c", set, "psql");
        const QList<DeskAtWork> desks = otherDesksInSet(mine);
        QCOMPARE(desks.size(), 2);
        QCOMPARE(otherDesksText(desks), kSetInUseElsewhereText + "kasse-2（admin）、lager");
        for (const char *c : {"acct_mine", "acct_mine_report", "acct_a1", "acct_a2", "acct_b", "acct_c"})
            db::closeConnection(c);
    }

    // The desk's account-set connection lost while another desk holds the
    // set alone: a page read on a worker thread that meets the loss does
    // not open the connection again (it could not check the door), so it
    // neither reads nor writes; the program's thread's reopening is refused
    // at the door; once the other desk lets go the desk works again.
    void aWorkerReconnectCannotPassTheSetHeldAlone()
    {
        const AccountSet set = *m_list->byId(m_list->add("门店", ""));
        QCOMPARE(connectServerAccountSet(set.dbName), QString());
        QSqlDatabase other = desk("acct_alone", set, "jxc/lager/777");
        const auto closeOther = qScopeGuard([&] {
            other = QSqlDatabase();
            db::closeConnection("acct_alone");
        });
        auto alone = std::make_unique<SetAlone>(other);
        QVERIFY(alone->granted());
        const qint64 pid = db::getSqlValue("select pg_backend_pid()").toLongLong();
        db::run(other, "select pg_terminate_backend(?)", {pid});
        QVERIFY(jxctest::waitForBackendGone(other, pid));

        const QSqlDatabase account = db::conn();
        QStringList aside;
        std::thread worker([&] {
            for (const char *sql : {"select count(*) from jxc_goods", "insert into jxc_log (log_note) values ('aside')"}) {
                try {
                    db::run(account, QString::fromLatin1(sql));
                    aside << "ran";
                } catch (const ServerConnectionLost &) {
                    aside << "lost";
                } catch (const std::exception &e) {
                    aside << QString::fromUtf8(e.what());
                }
            }
        });
        worker.join();
        QCOMPARE(aside, QStringList({"lost", "lost"}));
        try {
            db::getSqlValue("select count(*) from jxc_goods");
            QFAIL("the program's thread reopened a set another desk holds alone");
        } catch (const AppError &e) {
            QCOMPARE(e.text(), kSetBusyAloneText);
        } catch (const ServerConnectionLost &) {
        }
        alone.reset();
        QCOMPARE(db::getSqlValue("select count(*) from jxc_log where log_note='aside'"), QString("0"));
    }

    // The desk that holds the set alone loses its connection mid-operation:
    // its lock went with the session, so the operation's statements fail
    // with the loss and are not run on a new session (where another desk may
    // have come in); granted() says so; after the operation the desk works.
    void theHolderOfTheSetAloneEndsAtItsLoss()
    {
        const AccountSet set = *m_list->byId(m_list->add("门店", ""));
        QCOMPARE(connectServerAccountSet(set.dbName), QString());
        QSqlDatabase other = desk("acct_ender", set, "psql");
        const auto closeOther = qScopeGuard([&] {
            other = QSqlDatabase();
            db::closeConnection("acct_ender");
        });
        {
            SetAlone alone(db::conn());
            QVERIFY(alone.granted());
            const qint64 pid = db::getSqlValue("select pg_backend_pid()").toLongLong();
            db::run(other, "select pg_terminate_backend(?)", {pid});
            QVERIFY(jxctest::waitForBackendGone(other, pid));
            for (int i = 0; i < 2; ++i) {
                try {
                    db::execSql("insert into jxc_log (log_note) values ('alone')");
                    QFAIL("a statement of the set held alone ran on a new session");
                } catch (const ServerConnectionLost &) {
                }
            }
            QVERIFY(!alone.granted());
        }
        QCOMPARE(db::getSqlValue("select count(*) from jxc_log where log_note='alone'"), QString("0"));
    }

    // Restore, clean-up, settlement and delete of a server set are refused
    // while another desk works in it, naming the desk, and leave the books
    // as they were; once the desk has gone they run.
    void aloneOperationsRefusedWhileAnotherDeskWorks_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::newRow("restore") << "restore";
        QTest::newRow("clean-up") << "cleanup";
        QTest::newRow("settlement") << "settlement";
        QTest::newRow("delete") << "delete";
    }
    void aloneOperationsRefusedWhileAnotherDeskWorks()
    {
        QFETCH(QString, operation);
        AccountSetLogic logic;
        logic.open();
        QCOMPARE(int(logic.openServer()), int(db::ServerRefusal::None));
        const AccountSet set = *logic.serverList()->byId(logic.addOnServer("门店", ""));
        QTemporaryDir out;
        QVERIFY(logic.backup(set, out.path()));
        const QString file = out.filePath(QDir(out.path()).entryList({"*.DAT"}, QDir::Files).value(0));
        {
            QSqlDatabase d = db::openServerConnection("acct_marker", logic.serverList()->setAddress(set));
            db::execSql(d, "insert into jxc_log (log_time,a_name,log_note) values ('1999-01-01','admin','备份后')");
        }
        db::closeConnection("acct_marker");
        const auto marked = [&] {
            if (!m_server->hasDatabase(set.dbName))
                return false;
            QSqlDatabase d = db::openServerConnection("acct_marker", logic.serverList()->setAddress(set));
            const bool there = db::getSqlValue(d, "select count(*) from jxc_log where log_note='备份后'") == "1";
            d = QSqlDatabase();
            db::closeConnection("acct_marker");
            return there;
        };
        const auto attempt = [&] {
            if (operation == "restore")
                return logic.restore(set, file);
            if (operation == "delete")
                return logic.removeSet(set);
            // Clean-up and settlement work on the set this desk is logged into.
            if (!connectServerAccountSet(set.dbName).isEmpty())
                return false;
            ctx().gZtName = set.name;
            const bool done = operation == "cleanup"
                ? cleanupWithPrompts(CleanupChoice::KeepBasicInfo, out.path()) == CleanupResult::Done
                : settleWithPrompts("2000-12-31", out.path()) == SettlementResult::Done;
            closeAccountSet();
            return done;
        };

        desk("acct_other", set, "jxc/kasse-2/4242/100001");
        m_prompter->clear();
        QVERIFY(!attempt());
        QCOMPARE(m_prompter->texts(), QStringList{kSetInUseElsewhereText + "kasse-2（admin）"});
        QVERIFY(marked());

        jxctest::closeOtherDeskConnection("acct_other", maintenance());
        m_prompter->clear();
        QVERIFY2(attempt(), qPrintable(m_prompter->texts().join(" | ")));
        QVERIFY(!marked());
    }

    // While a desk has the set alone no other desk logs in (it connects,
    // finds the set held and leaves again), and no second desk has it alone;
    // a desk that connected before it is named and keeps working.
    void aDeskDoesNotSlipInWhileTheSetIsHeldAlone()
    {
        const AccountSet set = *m_list->byId(m_list->add("门店", ""));
        QSqlDatabase holder = db::openServerConnection("acct_holder", m_list->setAddress(set));
        {
            SetAlone alone(holder);
            QVERIFY(alone.granted());
            db::ServerRefusal why = db::ServerRefusal::None;
            QCOMPARE(connectServerAccountSet(set.dbName, &why), kSetBusyAloneText);
            QCOMPARE(int(why), int(db::ServerRefusal::Other));
            QVERIFY(!db::conn().isOpen());
            QVERIFY(!openToDesks(desk("acct_late", set, "jxc/lager/777")));
            // Its session leaves the server's list a moment after the close:
            // the set held alone below must not still see that desk.
            jxctest::closeOtherDeskConnection("acct_late", holder);
            QSqlDatabase second = db::openServerConnection("acct_second", m_list->setAddress(set));
            const SetAlone again(second);
            QVERIFY(!again.granted());
            QCOMPARE(again.refusal(), kSetBusyAloneText);
        }
        db::closeConnection("acct_second");
        QCOMPARE(connectServerAccountSet(set.dbName), QString());
        {
            // A desk whose connection was lost while another held the set
            // alone does not come back in by reconnecting; it does after.
            const QString pid = db::getSqlValue(db::conn(), "select pg_backend_pid()");
            SetAlone alone(holder);
            QVERIFY2(alone.granted(), qPrintable(alone.refusal()));
            db::run(holder, "select pg_terminate_backend(?)", {pid.toLongLong()});
            QVERIFY_THROWS_EXCEPTION(DbError, db::getSqlValue(db::conn(), "select 1"));
            try {
                db::getSqlValue(db::conn(), "select 1");
                QFAIL("reconnected while the set is held alone");
            } catch (const AppError &e) {
                QCOMPARE(e.text(), kSetBusyAloneText);
            }
        }
        QCOMPARE(db::getSqlValue(db::conn(), "select 1"), QString("1"));
        closeAccountSet();

        QSqlDatabase early = desk("acct_early", set, "jxc/kasse-2/4242");
        {
            const SetAlone alone(holder);
            QVERIFY(!alone.granted());
            QCOMPARE(alone.refusal(), kSetInUseElsewhereText + "kasse-2");
        }
        QVERIFY(openToDesks(early));
        holder = QSqlDatabase();
        early = QSqlDatabase();
        db::closeConnection("acct_holder");
        db::closeConnection("acct_early");
    }

    void refusedConnectionsSayWhy_data()
    {
        QTest::addColumn<QString>("which");
        QTest::addColumn<int>("refusal");
        using R = db::ServerRefusal;
        QTest::newRow("not our books") << "list" << int(R::NotOurBooks);
        QTest::newRow("version too new") << "newer" << int(R::VersionTooNew);
        QTest::newRow("no such database") << "missing" << int(R::NoDatabase);
        QTest::newRow("server not reachable") << "unreachable" << int(R::Unreachable);
    }
    void refusedConnectionsSayWhy()
    {
        QFETCH(QString, which);
        QFETCH(int, refusal);
        QString database = m_listAddress.database;
        if (which == "newer") {
            const AccountSet set = *m_list->byId(m_list->add("更新的", ""));
            QCOMPARE(connectServerAccountSet(set.dbName), QString());
            db::execSql("update jxc_xtcs set cs_employdate=?", {"2999-01-01"});
            closeAccountSet();
            database = set.dbName;
        } else if (which == "missing") {
            database = m_listAddress.database + "_999999";
        } else if (which == "unreachable") {
            db::ServerAddress a = m_listAddress;
            a.host = "/nonexistent-jxc-folder";
            QVERIFY(setServerOfThisMachine(db::ztConn(), a));
        }
        db::ServerRefusal why = db::ServerRefusal::None;
        const QString text = connectServerAccountSet(database, &why);
        QCOMPARE(int(why), refusal);
        QCOMPARE(text, serverRefusalText(db::ServerRefusal(refusal)));
        QVERIFY(!db::conn().isOpen());
    }
};

JXC_TEST_CLASS(TestServerAccountSetsNeedAServer)
#include "tst_accountset.moc"
