#include "core/sets/accountset.h"
#include "core/sets/serversets.h"

#include "core/base/prompt.h"
#include "core/db/columntypes.h"
#include "core/db/db.h"
#include "core/db/engine.h"
#include "core/db/servercatalog.h"
#include "core/sets/accountset_p.h"
#include "core/sets/desks.h"
#include "core/sets/restore.h"
#include "core/sets/schema.h"
#include "core/sets/setfilecheck.h"
#include "core/sets/upgrade.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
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

// Opens `connection` to `address` as `owner`: the password remembered in
// this run, else libpq's own (password file, or none needed), else asked
// through the prompt interface (at most three times). False when the
// operator cancels or the server refuses for another reason (said).
bool openAsOwnerRole(const QString &connection, db::ServerAddress address, const QString &owner, const QString &what)
{
    address.user = owner;
    address.password = rememberedServerPassword(address);
    for (int attempt = 0;; ++attempt) {
        try {
            db::openServerConnection(connection, address);
            if (!address.password.isEmpty())
                rememberServerPassword(address, address.password);
            return true;
        } catch (const DbError &e) {
            db::closeConnection(connection);
            const db::ServerRefusal why = db::classifyServerError(QString(), e.driverText());
            if (why != db::ServerRefusal::PasswordNeeded && why != db::ServerRefusal::WrongPassword) {
                prompt().information(serverRefusalText(why), kTitleSystem, PromptIcon::Warning);
                return false;
            }
            if (attempt > 0)
                prompt().information(kOwnerRefusedText.arg(owner), kTitleSystem, PromptIcon::Warning);
            if (attempt >= 3)
                return false;
        }
        const std::optional<QString> typed = prompt().password(kOwnerPasswordText.arg(what, owner));
        if (!typed)
            return false;
        address.password = *typed;
    }
}

// The desks that already heard that their role may change a set's
// structure (by database), so a run tells it once.
QMutex g_toldMutex;
QSet<QString> g_toldSingleRole;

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
        return QStringLiteral("数据库服务器的证书没有通过核对（与本机指定的服务器证书文件不符，或不是为该服务器地址签发的），"
                              "已拒绝连接，密码没有发出。");
    case db::ServerRefusal::NoTls:
        return QStringLiteral("数据库服务器没有提供加密连接，已拒绝连接，密码没有发出：本程序只通过加密连接登录网络上的"
                              "数据库服务器，请在服务器上启用 SSL。");
    case db::ServerRefusal::CertificateUnconfirmed:
        return QStringLiteral("数据库服务器的证书没有得到确认，没有连接，密码没有发出。");
    case db::ServerRefusal::CertificateChanged:
        return kServerCertificateChangedText;
    case db::ServerRefusal::NotOurBooks:
        return QStringLiteral("该数据库不是本程序的帐套（没有帐套的数据表或数据库版本），不能打开。");
    case db::ServerRefusal::VersionTooNew:
        return QStringLiteral("该帐套来自更高版本的程序，本程序只能使用%1及以前版本的帐套，请升级本程序。")
            .arg(QLatin1String(schema::kSchemaVersion));
    case db::ServerRefusal::ServerTooOld:
        return QStringLiteral("数据库服务器的版本太旧：需要 PostgreSQL 15 或更高版本，并提供 citext 扩展。");
    case db::ServerRefusal::NoRights:
        return QStringLiteral("登录数据库服务器的用户没有使用帐套列表或该帐套数据的权限，请与数据库服务器的管理员联系。");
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
        master, QStringLiteral("select * from jxc_ztserver order by id desc limit 1"));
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
    a.pinnedFingerprint = db::valueText(r.value(QStringLiteral("zs_fingerprint")));
    a.pinnedCertificate = db::valueText(r.value(QStringLiteral("zs_pincert"))).toLatin1();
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
        // Refused here rather than at the first connection (a path the
        // connection options cannot carry, a mode libpq does not know).
        try {
            db::checkCertificatePath(address->sslRootCert.trimmed());
            db::effectiveSslMode(*address);
        } catch (const AppError &e) {
            prompt().information(e.text(), kTitleSystem, PromptIcon::Warning);
            return false;
        }
    }
    schema::upgradeMasterDatabase(master);
    Transaction tx(master);
    db::execSql(master, QStringLiteral("delete from jxc_ztserver"));
    // Saved again, the server's certificate is confirmed again at the next
    // connection (the pinned fingerprint goes with the old settings).
    if (address)
        db::execSql(master,
                    QStringLiteral("insert into jxc_ztserver (zs_host,zs_port,zs_dbname,zs_user,zs_sslmode,zs_sslcert,"
                                   "zs_fingerprint,zs_pincert) values (?,?,?,?,?,?,?,?)"),
                    {address->host.trimmed(), address->port, address->database.trimmed(), address->user.trimmed(),
                     address->sslMode.trimmed(), address->sslRootCert.trimmed(), QString(), QString()});
    tx.commit();
    return true;
}

db::ServerRefusal confirmServerCertificate(db::ServerAddress &address)
{
    if (db::reachedThroughLocalSocket(address) || !address.sslRootCert.trimmed().isEmpty())
        return db::ServerRefusal::None;
    const db::ServerCertificate seen = db::inspectServerCertificate(address);
    if (seen.refusal != db::ServerRefusal::None || !address.pinnedFingerprint.isEmpty())
        return seen.refusal;
    if (!prompt().question(serverCertificateQuestion(address, seen.fingerprint, seen.subject), kTitleQuestion,
                           PromptIcon::Warning))
        return db::ServerRefusal::CertificateUnconfirmed;
    address.pinnedFingerprint = seen.fingerprint;
    address.pinnedCertificate = seen.anchorPem;
    // Pinned in the master database for this server's row.
    MasterForChecks master;
    if (master.db().isOpen()) {
        schema::upgradeMasterDatabase(master.db());
        Transaction tx(master.db());
        db::execSql(master.db(),
                    QStringLiteral("update jxc_ztserver set zs_fingerprint=?,zs_pincert=? where zs_host=? and zs_port=?"),
                    {seen.fingerprint, QString::fromLatin1(seen.anchorPem), address.host.trimmed(), address.port});
        tx.commit();
    }
    return db::ServerRefusal::None;
}

QString serverCertificateQuestion(const db::ServerAddress &address, const QString &fingerprint, const QString &subject)
{
    return QStringLiteral("第一次连接数据库服务器 %1:%2，本机还不认识它的证书。\n\n证书名称：%3\nSHA-256 指纹：\n%4\n\n"
                          "请与服务器管理员核对这个指纹（服务器上运行 openssl x509 -noout -fingerprint -sha256 -in "
                          "server.crt 可以看到），完全一致时才选择“是”。本机将记住这个证书，以后只把密码发给持有它的服务器。\n\n"
                          "是否信任该服务器证书？")
        .arg(address.host.trimmed())
        .arg(address.port)
        .arg(subject.isEmpty() ? QStringLiteral("（无）") : subject, fingerprint);
}

QString serverSecurityText(const db::ServerAddress &address, const QSqlDatabase &open)
{
    if (db::reachedThroughLocalSocket(address))
        return QStringLiteral("本机套接字连接（不经网络，无需加密）");
    const db::ConnectionSecurity security = db::connectionSecurity(open);
    QString how;
    if (!address.sslRootCert.trimmed().isEmpty())
        how = db::effectiveSslMode(address) == QLatin1String("verify-full")
            ? QStringLiteral("按服务器证书文件核对证书和服务器地址（verify-full）")
            : QStringLiteral("按服务器证书文件核对证书（verify-ca）");
    else if (!address.pinnedFingerprint.isEmpty())
        how = QStringLiteral("核对首次连接时确认的服务器证书（verify-ca，SHA-256 指纹 %1）").arg(address.pinnedFingerprint);
    else
        how = QStringLiteral("首次连接时显示服务器证书的指纹，确认后记住该证书");
    if (!security.open)
        return QStringLiteral("尚未连接；将使用 TLS 加密，%1").arg(how);
    QString text = QStringLiteral("TLS 加密（%1），%2").arg(security.protocol, how);
    if (security.channelBinding)
        text += QStringLiteral("，SCRAM 通道绑定");
    return text;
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
    } catch (const DbError &e) {
        return e.saysNoRights() ? db::ServerRefusal::NoRights : db::ServerRefusal::NotOurBooks;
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
    // The catalog first: nothing of the set is read or run before it passed.
    QStringList missing;
    QString version;
    try {
        const QString foreign = serverSchemaRefusal(db::conn(), true, &missing);
        // A database without the tables every set has is no set at all
        // (whatever else it holds).
        for (const QString &table : requiredAccountSetTables())
            if (missing.contains(QStringLiteral("表") + table)) {
                db::closeDatabase();
                return refused(db::ServerRefusal::NotOurBooks);
            }
        if (!foreign.isEmpty()) {
            db::closeDatabase();
            if (refusal)
                *refusal = db::ServerRefusal::NotOurBooks;
            return foreign;
        }
        why = serverBooksRefusal(db::conn());
        if (why == db::ServerRefusal::None)
            version = db::getSqlValue(db::conn(), QStringLiteral("select cs_employdate from jxc_xtcs"));
    } catch (const DbError &) {
        why = db::ServerRefusal::NotOurBooks;
    }
    if (why != db::ServerRefusal::None) {
        db::closeDatabase();
        return refused(why);
    }
    const QString desk = db::sessionRole(db::conn());
    const QString owner = db::databaseOwner(db::conn());
    if ((version < QLatin1String(schema::kSchemaVersion) || !missing.isEmpty()) && owner != desk) {
        // The desks' role changes no structure: the owner upgrades the set
        // (and gives the desks their rights on what the upgrade made).
        const QString name = QStringLiteral("jxc_upgrade_") + QUuid::createUuid().toString(QUuid::Id128).left(12);
        struct Close {
            QString name;
            ~Close() { db::closeConnection(name); }
        } close{name};
        if (!openAsOwnerRole(name, address, owner, QStringLiteral("升级该帐套的数据库结构"))) {
            db::closeDatabase();
            if (refusal)
                *refusal = db::ServerRefusal::Other;
            return kUpgradeNeedsOwnerText.arg(owner);
        }
        try {
            QSqlDatabase upgrading = QSqlDatabase::database(name, false);
            schema::upgradeSchema(upgrading);
            db::grantDeskRights(upgrading, desk);
        } catch (const std::exception &e) {
            db::closeDatabase();
            if (refusal)
                *refusal = db::ServerRefusal::Other;
            return accountsets::errorText(e);
        }
        const QString foreign = serverSchemaRefusal(db::conn(), true);
        if (!foreign.isEmpty()) {
            db::closeDatabase();
            if (refusal)
                *refusal = db::ServerRefusal::NotOurBooks;
            return foreign;
        }
    }
    if (db::sessionMayChangeStructure(db::conn())) {
        const QMutexLocker lock(&g_toldMutex);
        if (!g_toldSingleRole.contains(database)) {
            g_toldSingleRole.insert(database);
            prompt().information(kSingleRoleText.arg(desk), kTitleSystem, PromptIcon::Warning);
        }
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

void makeServerSetListTable(QSqlDatabase owner, const QString &deskRole)
{
    if (!db::tableExists(owner, QStringLiteral("jxc_xtzt"))) {
        Transaction tx(owner);
        db::run(owner, QStringLiteral("CREATE EXTENSION IF NOT EXISTS citext"));
        db::run(owner, serverListTableSql(owner));
        tx.commit();
    }
    db::grantDeskListRights(owner, deskRole);
}

db::ServerRefusal ServerSetList::open()
{
    close();
    const db::ServerRefusal trust = confirmServerCertificate(m_address);
    if (trust != db::ServerRefusal::None)
        return trust;
    try {
        QSqlDatabase list = db::openServerConnection(m_connection, m_address);
        // The desks' role makes nothing: the owner's first new set makes the
        // list (until then it is empty).
        if (!db::tableExists(list, QStringLiteral("jxc_xtzt")) && db::databaseOwner(list) == db::sessionRole(list))
            makeServerSetListTable(list, m_address.user);
    } catch (const DbError &e) {
        close();
        const db::ServerRefusal why = db::probeServer(m_address);
        return why == db::ServerRefusal::None ? db::classifyServerError(QString(), e.driverText()) : why;
    } catch (const AppError &) {
        close();
        return db::ServerRefusal::Other;
    }
    return db::ServerRefusal::None;
}

bool ServerSetList::isOpen() const { return db().isOpen(); }

void ServerSetList::close()
{
    db::closeConnection(m_connection + QStringLiteral("_owner"));
    // The holds on sets being made go with the session.
    m_making.clear();
    db::closeConnection(m_connection);
}

QSqlDatabase ServerSetList::db() const { return QSqlDatabase::database(m_connection, false); }

QSqlDatabase ServerSetList::ownerDb() const { return QSqlDatabase::database(m_connection + QStringLiteral("_owner"), false); }

bool ServerSetList::openAsOwner(const QString &what)
{
    if (ownerDb().isOpen())
        return true;
    const QString owner = db::databaseOwner(db());
    if (!openAsOwnerRole(m_connection + QStringLiteral("_owner"), m_address, owner, what))
        return false;
    m_ownerAddress = m_address;
    m_ownerAddress.user = owner;
    m_ownerAddress.password = rememberedServerPassword(m_ownerAddress);
    try {
        makeServerSetListTable(ownerDb(), m_address.user);
    } catch (...) {
        db::closeConnection(m_connection + QStringLiteral("_owner"));
        throw;
    }
    return true;
}

db::ServerAddress ServerSetList::ownerSetAddress(const AccountSet &set) const
{
    db::ServerAddress a = m_ownerAddress;
    a.database = set.dbName;
    return a;
}

QString ServerSetList::databaseOfRow(const AccountSet &set) const
{
    static const QRegularExpression code(QStringLiteral("^[0-9]{1,9}$"));
    const QString sn = set.sn.trimmed();
    if (!code.match(sn).hasMatch())
        throw AppError(QStringLiteral("帐套编号不合法：%1").arg(sn));
    return serverSetDatabaseName(m_address.database, sn);
}

namespace {

// The advisory lock (session level, on the list database) that the desk
// making a set holds on the set's list row from the insert until the set is
// ready (or gone): a row left unfinished whose lock is free belongs to a
// desk that ended in the middle (killed, crashed, its connection lost).
constexpr int kMakingLockClass = 0x6a7865;

QString makingLock(const char *function, qint64 id)
{
    return QStringLiteral("select %1(%2, %3)").arg(QLatin1String(function)).arg(kMakingLockClass).arg(id);
}

} // namespace

void ServerSetList::holdWhileMaking(qint64 id)
{
    db::run(db(), makingLock("pg_advisory_lock", id));
    m_making.insert(id);
}

void ServerSetList::releaseMaking(qint64 id)
{
    if (!m_making.remove(id))
        return;
    try {
        db::run(db(), makingLock("pg_advisory_unlock", id));
    } catch (const std::exception &) {
        // A lost connection has given the lock up with its session.
    }
}

int ServerSetList::removeAbandoned() const
{
    // Only the owner of the sets drops a database: a desk's listing leaves
    // the unfinished rows (offered to no desk) for the owner's next one.
    QSqlDatabase owner = ownerDb();
    if (!owner.isOpen()) {
        if (db::databaseOwner(db()) != db::sessionRole(db()))
            return 0;
        owner = db();
    }
    int removed = 0;
    const QList<QVariantMap> rows =
        db::selectRows(db(), QStringLiteral("select * from jxc_xtzt where zt_ready is null or zt_ready<>1 order by id"));
    for (const QVariantMap &row : rows) {
        const AccountSet set = serverRowToSet(row);
        if (m_making.contains(set.id))
            continue;
        QSqlQuery taken = db::run(db(), makingLock("pg_try_advisory_lock", set.id));
        if (!taken.next() || !taken.value(0).toBool())
            continue;  // a desk is making it now
        try {
            // The database first: a row whose database could not be dropped
            // stays for the next listing.
            if (db::dropSetDatabase(owner, databaseOfRow(set))) {
                Transaction tx(owner);
                db::execSql(owner,
                            QStringLiteral("delete from jxc_xtzt where id=? and (zt_ready is null or zt_ready<>1)"),
                            {set.id});
                tx.commit();
                ++removed;
            }
        } catch (const std::exception &) {
            // Left for the next listing or the administrator; no desk is
            // offered it meanwhile.
        }
        try {
            db::run(db(), makingLock("pg_advisory_unlock", set.id));
        } catch (const std::exception &) {
            // Given up with the session.
        }
    }
    return removed;
}

QList<AccountSet> ServerSetList::list() const
{
    // What a desk that ended in the middle of making a set left is cleaned
    // up first (the list's own row included: nothing of it is used).
    try {
        removeAbandoned();
    } catch (const std::exception &) {
        // A list that cannot be cleaned is still listed; unfinished sets
        // are never offered at a login.
    }
    QList<AccountSet> sets;
    if (!db::tableExists(db(), QStringLiteral("jxc_xtzt")))
        return sets;
    for (const QVariantMap &row : db::selectRows(db(), QStringLiteral("select * from jxc_xtzt order by id")))
        sets.append(serverRowToSet(row));
    return sets;
}

std::optional<AccountSet> ServerSetList::byId(qint64 id) const
{
    if (!db::tableExists(db(), QStringLiteral("jxc_xtzt")))
        return std::nullopt;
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

qint64 ServerSetList::add(const QString &name, const QString &note, bool ready)
{
    if (name.trimmed().isEmpty()) {
        prompt().information(kZtNameRequiredText);
        return 0;
    }
    if (!openAsOwner(QStringLiteral("在数据库服务器上建立帐套")))
        return 0;
    QSqlDatabase list = ownerDb();
    QString database;
    QString code;
    qint64 id = 0;
    {
        // The write transaction of the list takes its lock: another desk's
        // add waits here until its row is committed, and so reads its code.
        Transaction tx(list);
        code = nextServerCode(largestServerCode(list, m_address.database));
        database = serverSetDatabaseName(m_address.database, code);
        id = db::insertReturningId(
            list,
            QStringLiteral("insert into jxc_xtzt (zt_sn,zt_name,zt_default,zt_forbid,zt_note,zt_dbname,zt_dbpwd,"
                           "zt_ready) values (?,?,?,?,?,?,?,?)"),
            {code, storedText(name), 0, 0, storedText(note), database, QString(QLatin1String("")), 0});
        // Held before the row is seen: a listing never takes a set being
        // made for one left behind.
        holdWhileMaking(id);
        tx.commit();
    }
    // A database cannot be made inside a transaction: the row above keeps
    // the code meanwhile, unfinished, so no desk offers it.
    try {
        db::createServerDatabase(list, database);
        // The set's books are its owner's and the desks' role's alone: other
        // roles of the server may neither connect to its database nor make
        // temporary tables there. The name is made of [a-z0-9_] only.
        db::run(list, QStringLiteral("REVOKE CONNECT, TEMPORARY ON DATABASE \"%1\" FROM PUBLIC").arg(database));
        const QString conn = m_connection + QStringLiteral("_new");
        try {
            db::ServerAddress address = m_ownerAddress;
            address.database = database;
            QSqlDatabase created = db::openServerConnection(conn, address);
            schema::createServerAccountSet(created);
            // Brought to the program's version here, by the owner: a desk's
            // first login then finds nothing to upgrade (the desks' role
            // could not).
            schema::upgradeSchema(created);
            db::grantDeskRights(created, m_address.user);
        } catch (...) {
            db::closeConnection(conn);
            throw;
        }
        db::closeConnection(conn);
        if (ready)
            markReady(id);
    } catch (...) {
        try {
            AccountSet made;
            made.id = id;
            made.sn = code;
            made.dbName = database;
            discard(made);
        } catch (...) {
            // The row stays unfinished; the manager lists it for deleting.
        }
        throw;
    }
    return id;
}

void ServerSetList::markReady(qint64 id)
{
    {
        // The desks' role may change a row's name and remark only.
        QSqlDatabase list = ownerDb().isOpen() ? ownerDb() : db();
        Transaction tx(list);
        db::execSql(list, QStringLiteral("update jxc_xtzt set zt_ready=1 where id=?"), {id});
        tx.commit();
    }
    releaseMaking(id);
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
    // the other desks to the drop. A set whose database cannot be reached
    // has nobody working in it.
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
    if (!openAsOwner(QStringLiteral("删除服务器上的帐套")))
        return false;
    // The drop waits for no session: this desk's own goes first.
    if (held.isValid()) {
        alone.release();
        held.close();
    }
    discard(*set);
    return true;
}

void ServerSetList::discard(const AccountSet &set)
{
    QSqlDatabase list = ownerDb().isOpen() ? ownerDb() : db();
    const QString database = databaseOfRow(set);
    // Marked first: no desk is offered a set whose database is going.
    {
        Transaction tx(list);
        db::execSql(list, QStringLiteral("update jxc_xtzt set zt_ready=0 where id=?"), {set.id});
        tx.commit();
    }
    releaseMaking(set.id);
    QString why;
    bool dropped = false;
    try {
        dropped = db::dropSetDatabase(list, database, &why);
    } catch (const std::exception &e) {
        why = accountsets::errorText(e);
    }
    if (!dropped) {
        prompt().information(
            QStringLiteral("服务器上该帐套的数据库 %1 暂时无法删除（%2）。该帐套已标记为未建成，不会再提供给各电脑登录，"
                           "请稍后在“帐套管理”中再删除一次。")
                .arg(database, why),
            kTitleSystem, PromptIcon::Warning);
        return;
    }
    Transaction tx(list);
    db::execSql(list, QStringLiteral("delete from jxc_xtzt where id=?"), {set.id});
    tx.commit();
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
        return why;
    }
    // The older single-role setup works, but is said every time.
    try {
        if (db::sessionMayChangeStructure(m_server->db()))
            m_serverNote = kSingleRoleText.arg(address->user);
    } catch (const DbError &) {
        // Read again at the next opening.
    }
    return why;
}

QString AccountSetLogic::serverSecurityText() const
{
    if (m_server)
        return jxc::serverSecurityText(m_server->address(), m_server->db());
    const std::optional<db::ServerAddress> address = serverOfThisMachine(db::ztConn());
    return address ? jxc::serverSecurityText(*address, QSqlDatabase()) : kServerNotSetText;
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
    if (why == db::ServerRefusal::WrongPassword) {
        // The server answered (and its certificate was confirmed): the
        // address is kept, the refused password is not.
        rememberServerPassword(*address, QString());
        return true;
    }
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
