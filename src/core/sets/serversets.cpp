#include "core/sets/accountset.h"
#include "core/sets/serversets.h"

#include "core/base/prompt.h"
#include "core/db/columntypes.h"
#include "core/db/db.h"
#include "core/db/engine.h"
#include "core/sets/accountset_p.h"
#include "core/sets/desks.h"
#include "core/sets/restore.h"
#include "core/sets/schema.h"
#include "core/sets/setfilecheck.h"
#include "core/sets/upgrade.h"

#include <QHash>
#include <QMutex>
#include <QSqlQuery>
#include <QUuid>

namespace jxc {

using accountsets::MasterForChecks;
using accountsets::rowToSet;
using accountsets::storedText;

namespace {

const QString kServerTable = QStringLiteral("jxc_ztserver");

// Passwords typed in this run, by server and user.
QMutex g_passwordsMutex;
QHash<QString, QString> &typedPasswords()
{
    static QHash<QString, QString> passwords;
    return passwords;
}

QString passwordKey(const db::ServerAddress &a)
{
    return a.host + QLatin1Char('\n') + QString::number(a.port) + QLatin1Char('\n') + a.user;
}

// The list's table on the server `list` is connected to: the master
// database's columns, and whether the set's database is made.
QString serverListTableSql(const QSqlDatabase &list)
{
    return QStringLiteral("create table if not exists jxc_xtzt (%1, zt_sn citext, zt_name citext, "
                          "zt_default numeric(1,0) default 0, zt_forbid numeric(1,0) default 0, zt_note text, "
                          "zt_dbname text unique, zt_dbpwd text, zt_ready numeric(1,0) default 0)")
        .arg(db::idColumn(list));
}

// A server database name from the list database and a code: what
// createServerDatabase accepts, in lower case as the server keeps it.
QString serverSetDatabaseName(const QString &listDatabase, const QString &code)
{
    QString stem;
    for (const QChar c : listDatabase.toLower())
        stem += (c.isLetterOrNumber() && c.unicode() < 128) || c == QLatin1Char('_') ? c : QLatin1Char('_');
    if (stem.isEmpty() || stem.at(0).isDigit())
        stem.prepend(QStringLiteral("jxc_"));
    return stem.left(40) + QLatin1Char('_') + code;
}

QString nextServerCode(const QString &largest)
{
    if (largest.isEmpty())
        return QStringLiteral("100001");
    bool ok = false;
    const qint64 n = largest.trimmed().toLongLong(&ok);
    if (!ok || n >= 999999)
        throw AppError(QStringLiteral("服务器上的帐套编号已用完，无法再建立新帐套！"));
    return QString::number(n + 1);
}

// The largest code of the list's rows and of the server's databases of
// the list's sets: a code is given again only when its row and its
// database are both gone. (A delete removes the row first and drops the
// database after; an add meanwhile must not make a database of that name
// that the delete then drops.)
QString largestServerCode(QSqlDatabase list, const QString &listDatabase)
{
    qint64 largest = 0;
    QSqlQuery rows = db::run(list, QStringLiteral("select zt_sn from jxc_xtzt"));
    while (rows.next())
        largest = qMax(largest, rows.value(0).toString().trimmed().toLongLong());
    const QString prefix = serverSetDatabaseName(listDatabase, QString());
    QSqlQuery databases =
        db::run(list, QStringLiteral("select datname from pg_database where starts_with(datname, ?)"), {prefix});
    while (databases.next()) {
        bool ok = false;
        const qint64 code = databases.value(0).toString().mid(prefix.size()).toLongLong(&ok);
        if (ok)
            largest = qMax(largest, code);
    }
    return largest > 0 ? QString::number(largest) : QString();
}

AccountSet serverRowToSet(const QVariantMap &row)
{
    AccountSet set = rowToSet(row);
    set.onServer = true;
    set.ready = db::boolText(row.value(QStringLiteral("zt_ready"))) == QLatin1String("True");
    return set;
}

} // namespace

QString serverRefusalText(db::ServerRefusal refusal)
{
    switch (refusal) {
    case db::ServerRefusal::None:
        return QString();
    case db::ServerRefusal::Unreachable:
        return QStringLiteral("无法连接数据库服务器：请检查服务器地址和端口是否正确，服务器是否已启动，网络是否通畅。");
    case db::ServerRefusal::PasswordNeeded:
        return QStringLiteral("数据库服务器要求输入密码，请输入登录数据库服务器的密码。");
    case db::ServerRefusal::WrongPassword:
        return QStringLiteral("数据库服务器拒绝登录：用户名或密码不正确，或服务器不允许本机以该用户登录。");
    case db::ServerRefusal::NoDatabase:
        return QStringLiteral("数据库服务器上没有该帐套的数据库，请检查数据库名称。");
    case db::ServerRefusal::CertificateRejected:
        return QStringLiteral("数据库服务器的证书与本机指定的证书不符（或服务器没有提供加密连接），已拒绝连接。");
    case db::ServerRefusal::NotOurBooks:
        return QStringLiteral("该数据库不是本程序的帐套（没有帐套的数据表或数据库版本），不能打开。");
    case db::ServerRefusal::VersionTooNew:
        return QStringLiteral("该帐套来自更高版本的程序，本程序只能使用%1及以前版本的帐套，请升级本程序。")
            .arg(QLatin1String(schema::kSchemaVersion));
    case db::ServerRefusal::ServerTooOld:
        return QStringLiteral("数据库服务器的版本太旧：需要 PostgreSQL 15 或更高版本，并提供 citext 扩展。");
    case db::ServerRefusal::Other:
        break;
    }
    return QStringLiteral("无法连接数据库服务器，请检查服务器的设置。");
}


bool codeNamesServerSet(const QString &code) { return code.startsWith(kServerSetCodePrefix); }

QString serverSetCode(const QString &database) { return kServerSetCodePrefix + database; }

QString serverSetDatabase(const QString &code)
{
    return codeNamesServerSet(code) ? code.mid(kServerSetCodePrefix.size()) : QString();
}

std::optional<db::ServerAddress> serverOfThisMachine(QSqlDatabase master)
{
    if (!master.isOpen() || !db::tableExists(master, kServerTable))
        return std::nullopt;
    const QList<QVariantMap> rows = db::selectRows(
        master, QStringLiteral("select zs_host,zs_port,zs_dbname,zs_user,zs_sslmode,zs_sslcert from jxc_ztserver "
                               "order by id desc limit 1"));
    if (rows.isEmpty())
        return std::nullopt;
    const QVariantMap &r = rows.first();
    db::ServerAddress a;
    a.host = db::valueText(r.value(QStringLiteral("zs_host")));
    a.port = r.value(QStringLiteral("zs_port")).toInt();
    if (a.port <= 0)
        a.port = 5432;
    a.database = db::valueText(r.value(QStringLiteral("zs_dbname")));
    a.user = db::valueText(r.value(QStringLiteral("zs_user")));
    a.sslMode = db::valueText(r.value(QStringLiteral("zs_sslmode")));
    a.sslRootCert = db::valueText(r.value(QStringLiteral("zs_sslcert")));
    a.password = rememberedServerPassword(a);
    return a;
}

bool setServerOfThisMachine(QSqlDatabase master, const std::optional<db::ServerAddress> &address)
{
    if (address) {
        const QString &missing = address->host.trimmed().isEmpty()       ? kServerHostRequiredText
            : address->database.trimmed().isEmpty() ? kServerDatabaseRequiredText
            : address->user.trimmed().isEmpty()     ? kServerUserRequiredText
                                                    : QString();
        if (!missing.isEmpty()) {
            prompt().information(missing);
            return false;
        }
        // Refused here rather than at the first connection.
        db::serverConnectionParameters(*address);
    }
    Transaction tx(master);
    db::run(master, QStringLiteral("create table if not exists jxc_ztserver (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                                   "zs_host VARCHAR(255), zs_port INTEGER, zs_dbname VARCHAR(64), "
                                   "zs_user VARCHAR(64), zs_sslmode VARCHAR(16), zs_sslcert VARCHAR(255))"));
    db::execSql(master, QStringLiteral("delete from jxc_ztserver"));
    if (address)
        db::execSql(master,
                    QStringLiteral("insert into jxc_ztserver (zs_host,zs_port,zs_dbname,zs_user,zs_sslmode,zs_sslcert) "
                                   "values (?,?,?,?,?,?)"),
                    {address->host.trimmed(), address->port, address->database.trimmed(), address->user.trimmed(),
                     address->sslMode.trimmed(), address->sslRootCert.trimmed()});
    tx.commit();
    return true;
}

void rememberServerPassword(const db::ServerAddress &address, const QString &password)
{
    const QMutexLocker lock(&g_passwordsMutex);
    if (password.isEmpty())
        typedPasswords().remove(passwordKey(address));
    else
        typedPasswords().insert(passwordKey(address), password);
}

QString rememberedServerPassword(const db::ServerAddress &address)
{
    const QMutexLocker lock(&g_passwordsMutex);
    return typedPasswords().value(passwordKey(address));
}

db::ServerRefusal serverBooksRefusal(QSqlDatabase database)
{
    try {
        if (db::getSqlValue(database, QStringLiteral("select current_setting('server_version_num')")).toInt()
            < db::kOldestServerVersion)
            return db::ServerRefusal::ServerTooOld;
        for (const QString &table : requiredAccountSetTables())
            if (!db::tableExists(database, table))
                return db::ServerRefusal::NotOurBooks;
        if (!db::columnExists(database, QStringLiteral("jxc_xtcs"), QStringLiteral("cs_employdate")))
            return db::ServerRefusal::NotOurBooks;
        const QList<QVariantMap> rows =
            db::selectRows(database, QStringLiteral("select cs_employdate from jxc_xtcs limit 1"));
        if (rows.isEmpty())
            return db::ServerRefusal::NotOurBooks;
        const QString version = db::valueText(rows.first().value(QStringLiteral("cs_employdate")));
        if (version > QLatin1String(schema::kSchemaVersion))
            return db::ServerRefusal::VersionTooNew;
    } catch (const DbError &) {
        return db::ServerRefusal::NotOurBooks;
    }
    return db::ServerRefusal::None;
}

QString connectServerAccountSet(const QString &database, db::ServerRefusal *refusal)
{
    db::ServerRefusal why = db::ServerRefusal::None;
    const auto refused = [&](db::ServerRefusal r) {
        if (refusal)
            *refusal = r;
        return serverRefusalText(r);
    };
    std::optional<db::ServerAddress> server;
    {
        MasterForChecks master;
        server = serverOfThisMachine(master.db());
    }
    closeAccountSet();
    if (!server || database.trimmed().isEmpty()) {
        if (refusal)
            *refusal = db::ServerRefusal::Other;
        return kServerNotSetText;
    }
    db::ServerAddress address = *server;
    address.database = database;
    try {
        db::connectServerDatabase(address);
    } catch (const DbError &e) {
        why = db::probeServer(address);
        if (why == db::ServerRefusal::None)
            why = db::classifyServerError(QString(), e.driverText());
        return refused(why);
    } catch (const AppError &e) {
        if (refusal)
            *refusal = db::ServerRefusal::Other;
        return e.text();
    }
    why = serverBooksRefusal(db::conn());
    if (why != db::ServerRefusal::None) {
        db::closeDatabase();
        return refused(why);
    }
    if (!openToDesks(db::conn())) {
        db::closeDatabase();
        if (refusal)
            *refusal = db::ServerRefusal::Other;
        return kSetBusyAloneText;
    }
    // The account set's connection opened again after a loss passes the
    // same door as a login: not while another desk holds the set alone.
    db::setReopenCheck([](const QSqlDatabase &reopened) {
        // By its name: a worker thread knows no account-set connection of its
        // own (db::conn() is invalid there), and is never the one to reopen.
        if (reopened.connectionName() == QLatin1String(db::kAccountConnection) && !openToDesks(reopened))
            throw AppError(kSetBusyAloneText);
    });
    if (refusal)
        *refusal = db::ServerRefusal::None;
    return QString();
}

ServerSetList::ServerSetList(const db::ServerAddress &listAddress)
    : m_address(listAddress),
      m_connection(QStringLiteral("jxc_serverlist_") + QUuid::createUuid().toString(QUuid::Id128).left(12))
{
}

ServerSetList::~ServerSetList() { close(); }

db::ServerRefusal ServerSetList::open()
{
    close();
    try {
        QSqlDatabase list = db::openServerConnection(m_connection, m_address);
        if (!db::tableExists(list, QStringLiteral("jxc_xtzt"))) {
            Transaction tx(list);
            db::run(list, QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext"));
            db::run(list, serverListTableSql(list));
            tx.commit();
        }
    } catch (const DbError &e) {
        close();
        const db::ServerRefusal why = db::probeServer(m_address);
        return why == db::ServerRefusal::None ? db::classifyServerError(QString(), e.driverText()) : why;
    }
    return db::ServerRefusal::None;
}

bool ServerSetList::isOpen() const { return db().isOpen(); }

void ServerSetList::close() { db::closeConnection(m_connection); }

QSqlDatabase ServerSetList::db() const { return QSqlDatabase::database(m_connection, false); }

QList<AccountSet> ServerSetList::list() const
{
    QList<AccountSet> sets;
    for (const QVariantMap &row : db::selectRows(db(), QStringLiteral("select * from jxc_xtzt order by id")))
        sets.append(serverRowToSet(row));
    return sets;
}

std::optional<AccountSet> ServerSetList::byId(qint64 id) const
{
    const QList<QVariantMap> rows = db::selectRows(db(), QStringLiteral("select * from jxc_xtzt where id=?"), {id});
    if (rows.isEmpty())
        return std::nullopt;
    return serverRowToSet(rows.first());
}

db::ServerAddress ServerSetList::setAddress(const AccountSet &set) const
{
    db::ServerAddress a = m_address;
    a.database = set.dbName;
    return a;
}

qint64 ServerSetList::add(const QString &name, const QString &note)
{
    if (name.trimmed().isEmpty()) {
        prompt().information(kZtNameRequiredText);
        return 0;
    }
    QSqlDatabase list = db();
    QString database;
    qint64 id = 0;
    {
        // The write transaction of the list takes its lock: another desk's
        // add waits here until its row is committed, and so reads its code.
        Transaction tx(list);
        const QString code = nextServerCode(largestServerCode(list, m_address.database));
        database = serverSetDatabaseName(m_address.database, code);
        id = db::insertReturningId(
            list,
            QStringLiteral("insert into jxc_xtzt (zt_sn,zt_name,zt_default,zt_forbid,zt_note,zt_dbname,zt_dbpwd,"
                           "zt_ready) values (?,?,?,?,?,?,?,?)"),
            {code, storedText(name), 0, 0, storedText(note), database, QString(QLatin1String("")), 0});
        tx.commit();
    }
    // A database cannot be made inside a transaction: the row above keeps
    // the code meanwhile, unfinished, so no desk offers it.
    try {
        db::createServerDatabase(list, database);
        // The set's books are its owner's alone (the desks' role): other
        // roles of the server may neither connect to its database nor make
        // temporary tables there. The name is made of [a-z0-9_] only.
        db::run(list, QStringLiteral("REVOKE CONNECT, TEMPORARY ON DATABASE \"%1\" FROM PUBLIC").arg(database));
        const QString conn = m_connection + QStringLiteral("_new");
        try {
            db::ServerAddress address = m_address;
            address.database = database;
            QSqlDatabase created = db::openServerConnection(conn, address);
            schema::createServerAccountSet(created);
        } catch (...) {
            db::closeConnection(conn);
            throw;
        }
        db::closeConnection(conn);
        Transaction tx(list);
        db::execSql(list, QStringLiteral("update jxc_xtzt set zt_ready=1 where id=?"), {id});
        tx.commit();
    } catch (...) {
        try {
            AccountSet made;
            made.id = id;
            made.dbName = database;
            discard(made);
        } catch (...) {
            // The row stays unfinished; the manager lists it for deleting.
        }
        throw;
    }
    return id;
}

bool ServerSetList::modify(qint64 id, const QString &name, const QString &note)
{
    if (name.trimmed().isEmpty()) {
        prompt().information(kZtNameRequiredText);
        return false;
    }
    Transaction tx(db());
    db::execSql(db(), QStringLiteral("update jxc_xtzt set zt_name=?,zt_note=? where id=?"),
                {storedText(name), storedText(note), id});
    tx.commit();
    return true;
}

bool ServerSetList::remove(qint64 id)
{
    const std::optional<AccountSet> set = byId(id);
    if (!set)
        return false;
    if (AccountSetLogic::isInUse(*set)) {
        prompt().information(kZtInUseNoDeleteText);
        return false;
    }
    // A connection of this desk to the set holds it alone from the check of
    // the other desks to the drop (which ends that connection too). A set
    // whose database cannot be reached has nobody working in it.
    const QString name = m_connection + QStringLiteral("_alone");
    struct Close {
        QString name;
        ~Close() { db::closeConnection(name); }
    } close{name};
    QSqlDatabase held;
    if (set->ready) {
        try {
            held = db::openServerConnection(name, setAddress(*set));
        } catch (const DbError &) {
            held = QSqlDatabase();
        }
    }
    SetAlone alone(held);
    if (!alone.grantedOrSay())
        return false;
    if (!prompt().question(kZtDeleteQuestion))
        return false;
    discard(*set);
    if (held.isValid())
        alone.connectionEnded();
    return true;
}

void ServerSetList::discard(const AccountSet &set)
{
    // The row first: no desk is offered a set whose database is going.
    {
        Transaction tx(db());
        db::execSql(db(), QStringLiteral("delete from jxc_xtzt where id=?"), {set.id});
        tx.commit();
    }
    try {
        db::dropServerDatabase(db(), set.dbName);
    } catch (const std::exception &) {
        prompt().information(QStringLiteral("帐套已删除，但服务器上该帐套的数据库无法删除，请联系数据库管理员删除数据库 %1。")
                                 .arg(set.dbName),
                             kTitleSystem, PromptIcon::Warning);
    }
}

// --- the manager's sets on the server of this machine ------------------------

db::ServerRefusal AccountSetLogic::openServer()
{
    m_server.reset();
    m_serverNote.clear();
    const std::optional<db::ServerAddress> address = serverOfThisMachine(db::ztConn());
    m_serverSet = address.has_value();
    if (!address)
        return db::ServerRefusal::None;
    m_server = std::make_unique<ServerSetList>(*address);
    const db::ServerRefusal why = m_server->open();
    if (why != db::ServerRefusal::None) {
        m_server.reset();
        m_serverNote = serverRefusalText(why);
    }
    return why;
}

bool AccountSetLogic::setServer(const std::optional<db::ServerAddress> &address)
{
    const std::optional<db::ServerAddress> before = serverOfThisMachine(db::ztConn());
    if (!setServerOfThisMachine(db::ztConn(), address))
        return false;
    if (address)
        rememberServerPassword(*address, address->password);
    const db::ServerRefusal why = openServer();
    if (why == db::ServerRefusal::None)
        return true;
    prompt().information(m_serverNote, kTitleSystem, PromptIcon::Warning);
    if (!address || (why == db::ServerRefusal::PasswordNeeded && address->password.isEmpty()))
        return true;
    // Refused: what was kept before comes back (with its password of the
    // run), and its list is connected again as it was.
    if (!before || before->host != address->host || before->port != address->port || before->user != address->user)
        rememberServerPassword(*address, QString());
    setServerOfThisMachine(db::ztConn(), before);
    if (before)
        rememberServerPassword(*before, before->password);
    openServer();
    return false;
}

qint64 AccountSetLogic::addOnServer(const QString &name, const QString &note)
{
    if (!serverConnected()) {
        prompt().information(m_serverNote.isEmpty() ? kServerNotSetText : m_serverNote, kTitleSystem,
                             PromptIcon::Warning);
        return 0;
    }
    return m_server->add(name, note);
}

} // namespace jxc
