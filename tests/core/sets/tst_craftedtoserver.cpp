// Every crafted set file taken towards a server: the copy of this desk's set
// onto the server (复制本机帐套到数据库服务器) and a restore into a server set
// (恢复 of a server set in 帐套管理) refuse it for the reason the login gives,
// before anything of it runs there, and leave the file and everything beside
// it as they were, a pipe beside it holding nothing up.
#include "testregistry.h"

#include "craftedbooks.h"
#include "fifoguard.h"
#include "fixture.h"
#include "serverlistkit.h"

#include "core/base/context.h"
#include "core/base/prompt.h"
#include "core/db/bookfolder.h"
#include "core/db/db.h"
#include "core/db/engine.h"
#include "core/sets/accountset.h"
#include "core/sets/copytoserver.h"
#include "core/sets/restore.h"
#include "core/sets/schema.h"
#include "core/sets/serversets.h"

#include <QDir>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <unistd.h>

using namespace jxc;
namespace crafted = jxctest::crafted;

// The fixture of both roads: this desk's books folder with a clean set file
// every crafted one is made from, and a list of server sets of the test's.
class CraftedFixture : public QObject {
    Q_OBJECT

protected:

    std::unique_ptr<jxctest::TempAccountSet> m_set;
    std::unique_ptr<ScriptedPrompter> m_prompter;
    std::unique_ptr<jxctest::TestServerList> m_server;
    QString m_clean;

    // The copy of this desk's set file `file` through the manager's logic;
    // the new set's id, 0 when refused.
    qint64 copyToServer(const QString &file)
    {
        AccountSetLogic logic;
        logic.open();
        if (logic.openServer() != db::ServerRefusal::None)
            return -1;
        AccountSet local;
        local.name = QStringLiteral("本机帐套");
        local.dbName = file;
        return logic.copyToServer(local);
    }
    QList<AccountSet> listed() const
    {
        ServerSetList list(m_server->address());
        if (list.open() != db::ServerRefusal::None)
            return {};
        return list.list();
    }
    // The set databases of the test's list on the server.
    int setDatabases() const
    {
        return db::getSqlValue(m_server->maintenance(),
                               QStringLiteral("select count(*) from pg_database where starts_with(datname, ?)"),
                               {m_server->address().database + QLatin1Char('_')})
            .toInt();
    }
    static QStringList driverWords()
    {
        return {"unable", "malformed", "locked", "database", "disk", "i/o", "fetch", "such", "error"};
    }

private Q_SLOTS:
    void init()
    {
        if (!jxctest::onServer())
            QSKIP("restores into a server set: runs in the PostgreSQL pass");
        ctx().reset();
        m_set = std::make_unique<jxctest::TempAccountSet>(true);
        m_prompter = std::make_unique<ScriptedPrompter>();
        m_server = std::make_unique<jxctest::TestServerList>();
        m_clean = m_set->folder() + QStringLiteral("/clean.db");
        crafted::cleanSet(m_clean);
    }
    void cleanup()
    {
        db::closeConnection(QStringLiteral("restored"));
        m_server.reset();
        m_prompter.reset();
        m_set.reset();
    }

};

class TestCraftedCopyToServer : public CraftedFixture {
    Q_OBJECT

private Q_SLOTS:
    // Every crafted file the login refuses is refused by the copy to the
    // server for the same reason, in Chinese and without the file's path;
    // nothing of it reaches the server, and the file and everything beside
    // it are left as they were (content, mode, companions), a pipe beside it
    // holding nothing up.
    void craftedFilesAreRefusedAsAtTheLogin_data()
    {
        crafted::addKindRows(crafted::refusedKinds());
    }
    void craftedFilesAreRefusedAsAtTheLogin()
    {
        QFETCH(int, kind);
        const crafted::Kind &k = crafted::refusedKinds().at(kind);
        if (k.needsUnprivilegedUser && ::geteuid() == 0)
            QSKIP("the file system lets this user read every file");
        const QString reason = QString::fromUtf8(k.reason);
        const QString file = k.fileName ? QString::fromUtf8(k.fileName) : QStringLiteral("jxc_100002.db");
        const QString path = db::dataFolder() + QLatin1Char('/') + file;
        crafted::craft(k, m_clean, path);
        if (QTest::currentTestFailed())
            return;
        const QStringList before = crafted::stateOf(path);
        const QStringList pipes = crafted::pipesBeside(path);

        // The login's own check refuses it.
        {
            jxctest::FifoGuard guard(pipes);
            const AccountSetFileCheck atLogin = checkAccountSetFile(path, FileCheckPurpose::Open);
            QVERIFY2(!guard.stop(), "the login was held up by a pipe");
            QVERIFY(!atLogin.ok);
            QVERIFY2(atLogin.reason.contains(reason), qPrintable(atLogin.reason));
        }
        QCOMPARE(crafted::stateOf(path), before);

        qint64 id = 0;
        {
            jxctest::FifoGuard guard(pipes);
            id = copyToServer(file);
            QVERIFY2(!guard.stop(), "the copy was held up by a pipe");
        }
        QCOMPARE(id, 0);
        const QString shown = m_prompter->lastText();
        QVERIFY2(shown.startsWith(kCopyToServerFailedText), qPrintable(shown));
        QVERIFY2(shown.contains(reason), qPrintable(shown));
        QVERIFY2(!shown.contains(db::dataFolder()) && !shown.contains(m_set->folder()),
                 qPrintable(shown));
        for (const QString &word : driverWords())
            QVERIFY2(!shown.contains(word, Qt::CaseInsensitive), qPrintable(shown));
        QCOMPARE(crafted::stateOf(path), before);
        QVERIFY(listed().isEmpty());
        QCOMPARE(setDatabases(), 0);

        crafted::clear(path);
    }

};

class TestCraftedToServer : public CraftedFixture {
    Q_OBJECT

private Q_SLOTS:
    void craftedFilesAreRefusedByARestoreIntoAServerSet_data()
    {
        crafted::addKindRows(crafted::refusedKinds());
    }
    void craftedFilesAreRefusedByARestoreIntoAServerSet()
    {
        QFETCH(int, kind);
        const crafted::Kind &k = crafted::refusedKinds().at(kind);
        if (k.needsUnprivilegedUser && ::geteuid() == 0)
            QSKIP("the file system lets this user read every file");
        const QString reason = QString::fromUtf8(k.reason);
        const QString folder = m_set->folder() + QStringLiteral("/选 的 文件");
        QVERIFY(QDir().mkpath(folder));
        const QString path = folder + QLatin1Char('/') + (k.fileName ? QString::fromUtf8(k.fileName) : QStringLiteral("crafted.DAT"));
        crafted::craft(k, m_clean, path);
        if (QTest::currentTestFailed())
            return;
        const QStringList before = crafted::stateOf(path);
        const QStringList pipes = crafted::pipesBeside(path);

        ServerSetList list(m_server->address());
        QCOMPARE(int(list.open()), int(db::ServerRefusal::None));
        const qint64 made = list.add(QStringLiteral("服务器帐套"), QString());
        QVERIFY(made > 0);
        db::ServerAddress address = m_server->address();
        address.database = list.byId(made)->dbName;
        QSqlDatabase server = db::openServerConnection(QStringLiteral("restored"), address);
        db::execSql(server, QStringLiteral("insert into jxc_goods (g_sn,g_name) values ('S1','服务器上的商品')"));
        const auto books = [&] {
            return db::getSqlValue(server, QStringLiteral("select string_agg(g_sn||'='||g_name, ',' order by id) "
                                                          "from jxc_goods"))
                + QLatin1Char('|')
                + db::getSqlValue(server, QStringLiteral("select string_agg(a_name||'='||a_pwd, ',' order by id) "
                                                         "from jxc_admin"))
                + QLatin1Char('|')
                + db::getSqlValue(server, QStringLiteral("select string_agg(log_note, ',' order by id) from jxc_log"));
        };
        const QString booksBefore = books();

        QTemporaryDir safety;
        RestoreOutcome restored;
        {
            jxctest::FifoGuard guard(pipes);
            restored = restoreServerSet(path, server, QStringLiteral("服务器帐套"), safety.path());
            QVERIFY2(!guard.stop(), "the restore was held up by a pipe");
        }
        if (k.restoreTakes) {
            // Planner statistics are left out of the restored books.
            QVERIFY2(restored.done, qPrintable(restored.error));
        } else {
            QVERIFY(!restored.done);
            QVERIFY2(restored.error.contains(reason), qPrintable(restored.error));
            QVERIFY2(restored.error.contains(QStringLiteral("不能用于恢复")), qPrintable(restored.error));
            for (const char *word : {"unable", "malformed", "locked", "database", "error"})
                QVERIFY2(!restored.error.contains(QLatin1String(word), Qt::CaseInsensitive), qPrintable(restored.error));
            QCOMPARE(books(), booksBefore);
            QCOMPARE(QDir(safety.path()).entryList(QDir::Files), QStringList());
        }
        QCOMPARE(serverSchemaRefusal(server, true), QString());
        server = QSqlDatabase();
        db::closeConnection(QStringLiteral("restored"));
        QCOMPARE(crafted::stateOf(path), before);
    }
};

JXC_TEST_CLASS(TestCraftedCopyToServer)
JXC_TEST_CLASS(TestCraftedToServer)
#include "tst_craftedtoserver.moc"
