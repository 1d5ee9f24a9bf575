// A list of server account sets of a test's own: a list database on the
// test server (libpq's variables name it), kept as the server of this
// machine in the master database of the test's program folder. At the end
// every set database listed in it and the list database are dropped.
#pragma once

#include "fixture.h"

#include "core/accountset.h"
#include "core/db.h"
#include "core/engine.h"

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

} // namespace jxctest
