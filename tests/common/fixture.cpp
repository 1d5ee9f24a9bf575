#include "fixture.h"

#include "core/db/db.h"
#include "core/db/engine.h"
#include "core/db/servercatalog.h"
#include "core/sets/schema.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <atomic>
#include <QDir>
#include <QFile>

namespace jxctest {

namespace {

std::atomic<int> g_serial{0};

QString uniqueName(const QString &stem)
{
    return QStringLiteral("%1_%2_%3").arg(stem).arg(QCoreApplication::applicationPid()).arg(g_serial.fetch_add(1));
}

// The server's own database the tests connect to while they make and drop
// theirs.
jxc::db::ServerAddress maintenanceAddress()
{
    jxc::db::ServerAddress a = jxc::db::serverAddressFromEnvironment();
    if (a.database.isEmpty())
        a.database = QStringLiteral("postgres");
    return a;
}

// Runs `work` on a connection to the maintenance database, closed after.
template <typename Work>
void withMaintenance(Work work)
{
    const QString name = uniqueName(QStringLiteral("jxctest_maintenance"));
    {
        QSqlDatabase m = jxc::db::openServerConnection(name, maintenanceAddress());
        work(m);
    }
    jxc::db::closeConnection(name);
}

// The template the sets of this test program are copied from: built once
// by the schema code (whichever test process comes first, under a lock of
// the server) and named after the test program's build, so that a program
// built from other schema code never copies it.
QString templateDatabase()
{
    static const QString name = [] {
        const QFileInfo exe(QCoreApplication::applicationFilePath());
        const QByteArray stamp = (exe.absoluteFilePath() + QString::number(exe.size()) + QLatin1Char('@')
                                  + QString::number(exe.lastModified().toMSecsSinceEpoch()))
                                     .toUtf8();
        const QString tpl = QStringLiteral("jxct_template_")
            + QString::fromLatin1(QCryptographicHash::hash(stamp, QCryptographicHash::Sha1).toHex().left(16));
        withMaintenance([&](QSqlDatabase m) {
            jxc::db::run(m, QStringLiteral("select pg_advisory_lock(7002, 1)"));
            try {
                if (jxc::db::getSqlValue(m, QStringLiteral("select 1 from pg_database where datname=?"), {tpl})
                        .isEmpty()) {
                    // Built under another name and renamed when whole: a
                    // build that breaks off leaves no template behind.
                    const QString part = tpl + QStringLiteral("_part");
                    jxc::db::dropServerDatabase(m, part);
                    jxc::db::createServerDatabase(m, part);
                    jxc::db::ServerAddress a = maintenanceAddress();
                    a.database = part;
                    const QString conn = uniqueName(QStringLiteral("jxctest_template"));
                    {
                        QSqlDatabase t = jxc::db::openServerConnection(conn, a);
                        jxc::schema::createServerAccountSet(t);
                        // Copied with the template: the desks' rights on
                        // its objects (not on the database itself, whose
                        // PUBLIC rights a copy has anew).
                        jxc::db::grantDeskRights(t, deskRole());
                    }
                    jxc::db::closeConnection(conn);
                    jxc::db::run(m, QStringLiteral("ALTER DATABASE \"%1\" RENAME TO \"%2\"").arg(part, tpl));
                }
            } catch (...) {
                jxc::db::run(m, QStringLiteral("select pg_advisory_unlock(7002, 1)"));
                throw;
            }
            jxc::db::run(m, QStringLiteral("select pg_advisory_unlock(7002, 1)"));
        });
        return tpl;
    }();
    return name;
}

} // namespace

bool onServer() { return qEnvironmentVariable("JXC_TEST_ENGINE") == QStringLiteral("postgres"); }

QString deskRole()
{
    const QString desk = qEnvironmentVariable("JXC_PG_DESK");
    return desk.isEmpty() ? maintenanceAddress().user : desk;
}

jxc::db::ServerAddress deskAddress(const QString &database)
{
    jxc::db::ServerAddress a = maintenanceAddress();
    a.user = deskRole();
    a.database = database;
    return a;
}

namespace {
QString ownerConnectionName(const QString &database) { return QStringLiteral("jxctest_owner_") + database; }
} // namespace

QSqlDatabase ownerOf(const QSqlDatabase &like)
{
    if (!jxc::db::isPostgres(like))
        return like;
    const QString name = ownerConnectionName(like.databaseName());
    if (QSqlDatabase::contains(name)) {
        QSqlDatabase kept = QSqlDatabase::database(name, false);
        if (kept.isOpen())
            return kept;
    }
    jxc::db::ServerAddress a = maintenanceAddress();
    a.database = like.databaseName();
    return jxc::db::openServerConnection(name, a);
}

void asOwner(const QString &sql)
{
    const QSqlDatabase owner = ownerOf(jxc::db::conn());
    jxc::db::execSql(owner, sql);
    if (jxc::db::isPostgres(owner))
        jxc::db::grantDeskRights(owner, deskRole());
}

void closeOwnerConnection(const QString &database) { jxc::db::closeConnection(ownerConnectionName(database)); }

FreshSet::FreshSet(const QString &connectionName, SetRole role) : m_connection(connectionName), m_role(role)
{
    if (onServer()) {
        const QString tpl = templateDatabase();
        m_serverDatabase = uniqueName(QStringLiteral("jxct"));
        withMaintenance([&](QSqlDatabase m) { jxc::db::createServerDatabase(m, m_serverDatabase, tpl); });
    } else {
        m_path = m_dir.path() + QStringLiteral("/set.db");
        jxc::schema::createAccountSetDatabase(m_path);
    }
    open(false);
}

FreshSet::FreshSet(const QString &connectionName, const QString &path, bool asAccountSet)
    : m_connection(connectionName)
{
    if (onServer()) {
        const QString tpl = templateDatabase();
        m_serverDatabase = uniqueName(QStringLiteral("jxct"));
        withMaintenance([&](QSqlDatabase m) { jxc::db::createServerDatabase(m, m_serverDatabase, tpl); });
    } else {
        m_path = path.isEmpty() ? m_dir.path() + QStringLiteral("/set.db") : path;
        jxc::schema::createAccountSetDatabase(m_path);
    }
    open(asAccountSet);
}

void FreshSet::open(bool asAccountSet)
{
    if (onServer()) {
        jxc::db::ServerAddress a = deskAddress(m_serverDatabase);
        if (m_role == SetRole::Owner)
            a.user = maintenanceAddress().user;
        if (asAccountSet)
            jxc::db::connectServerDatabase(a);
        else
            jxc::db::openServerConnection(m_connection, a);
    } else if (asAccountSet) {
        jxc::db::connectDatabasePath(m_path);
    } else {
        jxc::db::openConnection(m_connection, m_path, false);
    }
}

namespace {

// Drops a test's server database. DROP DATABASE ... WITH (FORCE) refuses
// when a process of another role is connected to it, which an autovacuum
// worker may be; a plain DROP DATABASE ends such a worker itself and waits
// a few seconds for other sessions to leave. Tried again briefly, and a
// database that still cannot go is named on stderr, never left silently.
void dropTestDatabase(const QString &name)
{
    QString error;
    for (int attempt = 0; attempt < 10; ++attempt) {
        try {
            withMaintenance([&](QSqlDatabase m) {
                if (attempt == 0)
                    jxc::db::dropServerDatabase(m, name);
                else
                    jxc::db::run(m, QStringLiteral("DROP DATABASE IF EXISTS \"%1\"").arg(name));
            });
            return;
        } catch (const std::exception &e) {
            error = QString::fromUtf8(e.what());
        }
        if (attempt > 0)
            QThread::msleep(200);
    }
    qWarning("test database %s could not be dropped: %s", qPrintable(name), qPrintable(error));
}

} // namespace

FreshSet::~FreshSet()
{
    jxc::db::closeConnection(m_connection);
    if (!m_serverDatabase.isEmpty()) {
        closeOwnerConnection(m_serverDatabase);
        dropTestDatabase(m_serverDatabase);
    }
}

QSqlDatabase FreshSet::db() const { return QSqlDatabase::database(m_connection, false); }

QSqlDatabase FreshSet::openAnother(const QString &connectionName) const
{
    if (m_serverDatabase.isEmpty())
        return jxc::db::openConnection(connectionName, m_path, false);
    return jxc::db::openServerConnection(connectionName, deskAddress(m_serverDatabase));
}

TempAccountSet::TempAccountSet(bool withMaster)
{
    jxc::db::setProgramFolder(m_dir.path());
    m_set.reset(new FreshSet(QString::fromLatin1(jxc::db::kAccountConnection), dbPath(), true));
    if (withMaster)
        jxc::schema::createMasterDatabase(jxc::db::masterDatabasePath());
}

TempAccountSet::~TempAccountSet()
{
    jxc::db::closeZtDatabase();
    m_set.reset();
    jxc::db::closeDatabase();
    jxc::db::setProgramFolder(QString());
}

QString TempAccountSet::dbPath() const { return m_dir.path() + QStringLiteral("/data/jxc.db"); }

QStringList rowTexts(const QString &sql, const QVariantList &binds)
{
    QStringList out;
    QSqlQuery q = jxc::db::run(sql, binds);
    while (q.next()) {
        QStringList cells;
        for (int i = 0; i < q.record().count(); ++i)
            cells << jxc::db::fieldText(q, i);
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

qint64 processIoCounter(const char *field)
{
    QFile io(QStringLiteral("/proc/self/io"));
    if (!io.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray prefix = QByteArray(field) + ':';
    for (const QByteArray &line : io.readAll().split('\n')) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed().toLongLong();
    }
    return -1;
}

int openDescriptorCount()
{
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot).size());
}

} // namespace jxctest
