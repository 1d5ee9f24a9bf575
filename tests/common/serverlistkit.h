// A list of server account sets of a test's own: a list database on the
// test server (libpq's variables name it), kept as the server of this
// machine in the master database of the test's program folder. At the end
// every set database listed in it and the list database are dropped.
#pragma once

#include "fixture.h"

#include "core/db/db.h"
#include "core/db/engine.h"
#include "core/sets/accountset.h"
#include "core/sets/serversets.h"

#include <QCoreApplication>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QString>
#include <QTest>

namespace jxctest {

class TestServerList {
public:
    TestServerList()
    {
        jxc::db::ServerAddress m = jxc::db::serverAddressFromEnvironment();
        if (m.database.isEmpty())
            m.database = QStringLiteral("postgres");
        m_maintenance = QStringLiteral("serverlist_maint_%1").arg(QCoreApplication::applicationPid());
        jxc::db::openServerConnection(m_maintenance, m);
        m_address = m;
        m_address.database = QStringLiteral("jxclist%1_%2")
                                 .arg(QCoreApplication::applicationPid())
                                 .arg(QRandomGenerator::global()->generate() % 100000);
        jxc::db::createServerDatabase(maintenance(), m_address.database);
        // The owner makes the list; the desks read it as the desks' role.
        {
            jxc::db::ServerAddress owner = m;
            owner.database = m_address.database;
            const QString name = m_maintenance + QStringLiteral("_list");
            jxc::makeServerSetListTable(jxc::db::openServerConnection(name, owner), deskRole());
            jxc::db::closeConnection(name);
        }
        m_address.user = deskRole();
        const bool wasOpen = jxc::db::isZtConnected();
        if (!wasOpen)
            jxc::db::connectZtDatabase();
        jxc::setServerOfThisMachine(jxc::db::ztConn(), m_address);
        if (!wasOpen)
            jxc::db::closeZtDatabase();
    }
    ~TestServerList()
    {
        try {
            QStringList databases;
            {
                jxc::ServerSetList list(m_address);
                if (list.open() == jxc::db::ServerRefusal::None)
                    for (const jxc::AccountSet &set : list.list())
                        databases << set.dbName;
            }
            databases << m_address.database;
            for (const QString &d : databases)
                jxc::db::dropServerDatabase(maintenance(), d);
        } catch (...) {
            // The test cluster goes whole at the end of the run.
        }
        jxc::db::closeConnection(m_maintenance);
    }
    TestServerList(const TestServerList &) = delete;
    TestServerList &operator=(const TestServerList &) = delete;

    const jxc::db::ServerAddress &address() const { return m_address; }
    // The list's address as its owner (who adds and removes its rows).
    jxc::db::ServerAddress ownerAddress() const
    {
        jxc::db::ServerAddress a = jxc::db::serverAddressFromEnvironment();
        a.database = m_address.database;
        return a;
    }
    QSqlDatabase maintenance() const { return QSqlDatabase::database(m_maintenance, false); }
    bool hasDatabase(const QString &name) const
    {
        return !jxc::db::getSqlValue(maintenance(), QStringLiteral("select 1 from pg_database where datname=?"), {name})
                    .isEmpty();
    }

private:
    jxc::db::ServerAddress m_address;
    QString m_maintenance;
};

// A test's own server set as the only set the login offers, on server runs:
// a list of server sets of the test's own (the server of this machine in the
// master database, which must be there) names `database`, a set made by the
// fixture, and this machine's list of local sets is emptied (a desk that
// works server sets only). The list forgets the set again at the end: the
// fixture drops the database itself.
class ListedServerSet {
public:
    explicit ListedServerSet(const QString &database)
    {
        const bool wasOpen = jxc::db::isZtConnected();
        if (!wasOpen)
            jxc::db::connectZtDatabase();
        jxc::db::execSql(jxc::db::ztConn(), QStringLiteral("delete from jxc_xtzt"));
        if (!wasOpen)
            jxc::db::closeZtDatabase();
        jxc::ServerSetList list(m_server.ownerAddress());
        if (list.open() != jxc::db::ServerRefusal::None)
            qFatal("the test's list of server sets does not open");
        jxc::db::execSql(list.db(),
                         QStringLiteral("insert into jxc_xtzt (zt_sn,zt_name,zt_default,zt_forbid,zt_note,zt_dbname,"
                                        "zt_dbpwd,zt_ready) values ('100001','默认帐套',1,0,'',?,'',1)"),
                         {database});
    }
    ~ListedServerSet()
    {
        try {
            jxc::ServerSetList list(m_server.ownerAddress());
            if (list.open() == jxc::db::ServerRefusal::None)
                jxc::db::execSql(list.db(), QStringLiteral("delete from jxc_xtzt"));
        } catch (...) {
            // The test cluster goes whole at the end of the run.
        }
    }
    ListedServerSet(const ListedServerSet &) = delete;
    ListedServerSet &operator=(const ListedServerSet &) = delete;

private:
    TestServerList m_server;
};

} // namespace jxctest
