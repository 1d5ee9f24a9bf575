#include "core/db/serverconnection.h"

#include "core/db/deskline.h"

#include "core/db/db.h"
#include "core/db/dbinternal.h"
#include "core/db/engine.h"
#include "core/db/serverspelling.h"

#include <QCoreApplication>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>
#include <QThread>

#include <libpq-fe.h>

#include <algorithm>
#include <mutex>
#include <vector>

using namespace Qt::StringLiterals;

namespace jxc::db {

namespace {

// A database or role name the program makes or names: letters, digits and
// '_' only, so it can stand quoted in a statement.
QString quotedName(const QString &name)
{
    static const QRegularExpression safe(u"^[A-Za-z_][A-Za-z0-9_]*$"_s);
    if (!safe.match(name).hasMatch())
        throw AppError(u"数据库名称不合法：%1"_s.arg(name));
    return u"\""_s + name + u"\""_s;
}

} // namespace

PGconn *detail::pgconnOfDriver(const QSqlDriver *driver)
{
    if (!driver)
        return nullptr;
    // The driver hands out its PGconn pointer in a variant (whose type name
    // is the driver's own declaration).
    const QVariant v = driver->handle();
    if (!v.isValid() || v.metaType().sizeOf() != int(sizeof(PGconn *)))
        return nullptr;
    return *static_cast<PGconn *const *>(v.constData());
}

PGconn *detail::pgconnOf(const QSqlDatabase &database)
{
    if (!database.isValid() || !database.isOpen() || engineOf(database) != Engine::Postgres)
        return nullptr;
    return pgconnOfDriver(database.driver());
}

// --- server connections -----------------------------------------------------

ServerAddress serverAddressFromEnvironment()
{
    ServerAddress a;
    a.host = qEnvironmentVariable("PGHOST");
    bool ok = false;
    const int port = qEnvironmentVariable("PGPORT").toInt(&ok);
    if (ok)
        a.port = port;
    a.database = qEnvironmentVariable("PGDATABASE");
    a.user = qEnvironmentVariable("PGUSER");
    a.sslMode = qEnvironmentVariable("PGSSLMODE");
    return a;
}

QList<QPair<QString, QString>> serverConnectionParameters(const ServerAddress &address)
{
    static const QStringList modes{u"disable"_s, u"allow"_s, u"prefer"_s, u"require"_s, u"verify-ca"_s,
                                   u"verify-full"_s};
    QString sslMode = address.sslMode.trimmed().isEmpty() ? u"prefer"_s : address.sslMode.trimmed();
    if (!modes.contains(sslMode))
        throw AppError(u"数据库服务器的加密方式不合法：%1"_s.arg(sslMode));
    QList<QPair<QString, QString>> parameters;
    const QString cert = address.sslRootCert.trimmed();
    if (!cert.isEmpty()) {
        // A pinned certificate means nothing unless libpq checks it.
        if (sslMode != u"verify-full"_s)
            sslMode = u"verify-ca"_s;
        // The driver turns ';' into the separator of its options.
        if (cert.contains(u';'))
            throw AppError(u"服务器证书文件的路径中不能有分号：%1"_s.arg(cert));
    }
    parameters.append({u"sslmode"_s, sslMode});
    if (!cert.isEmpty())
        parameters.append({u"sslrootcert"_s, cert});
    parameters.append({u"connect_timeout"_s, u"10"_s});
    parameters.append({u"application_name"_s, deskApplicationName()});
    return parameters;
}

int deskDeadlineSeconds()
{
    // A firm's network answers within milliseconds; a server that went away
    // or a cable pulled answers never. Half a minute rides out a switch
    // restarting or a wireless hiccup, yet a window waiting on a dead line
    // says so within it, and a lock a vanished desk held is free again in it.
    constexpr int kDeskDeadlineSeconds = 30;
    bool ok = false;
    const int seconds = qEnvironmentVariableIntValue("JXC_DESK_DEADLINE_SECONDS", &ok);
    return ok && seconds >= 2 ? seconds : kDeskDeadlineSeconds;
}

namespace {

// Keepalive probes after a third of the deadline of silence, then every
// sixth of it; the fourth unanswered one ends the line: a silent peer is
// given up after the deadline (10 + 4 * 5 s of 30 s).
int keepaliveIdle() { return std::max(1, deskDeadlineSeconds() / 3); }
int keepaliveInterval() { return std::max(1, deskDeadlineSeconds() / 6); }
constexpr int kKeepaliveCount = 4;

} // namespace

QList<QPair<QString, QString>> connectionDeadlineParameters()
{
    // Without these a desk would wait for a dead line as long as the
    // system's TCP does (hours). Data sent that nobody acknowledges within
    // the deadline ends the line too (tcp_user_timeout, in ms). (libpq
    // applies them to TCP connections only; a Unix socket has no network.)
    return {{u"keepalives"_s, u"1"_s},
            {u"keepalives_idle"_s, QString::number(keepaliveIdle())},
            {u"keepalives_interval"_s, QString::number(keepaliveInterval())},
            {u"keepalives_count"_s, QString::number(kKeepaliveCount)},
            {u"tcp_user_timeout"_s, QString::number(deskDeadlineSeconds() * 1000)}};
}

QStringList deskSessionDeadlineStatements()
{
    // The server's side of the same line: without them a session whose
    // desk vanished mid-save stays "idle in transaction" holding the set's
    // lock until the server's system keepalive (over two hours).
    const int ms = deskDeadlineSeconds() * 1000;
    return {u"SET tcp_keepalives_idle = %1"_s.arg(keepaliveIdle()),
            u"SET tcp_keepalives_interval = %1"_s.arg(keepaliveInterval()),
            u"SET tcp_keepalives_count = %1"_s.arg(kKeepaliveCount),
            u"SET tcp_user_timeout = %1"_s.arg(ms),
            u"SET idle_in_transaction_session_timeout = %1"_s.arg(ms),
            u"SET client_connection_check_interval = %1"_s.arg(keepaliveInterval() * 1000)};
}

namespace {

QMutex g_deskOperatorMutex;
QString g_deskOperator;

// A part of the desk's name: the characters a server keeps as they are and
// that never stand for the separator.
QString deskNamePart(const QString &text, int longest)
{
    QString part;
    for (const QChar c : text.trimmed().left(longest))
        part += (c.unicode() < 128 && (c.isLetterOrNumber() || c == u'.' || c == u'-' || c == u'_')) ? c : u'_';
    return part;
}

} // namespace

QString deskApplicationName()
{
    QString name = u"jxc/"_s + deskNamePart(QSysInfo::machineHostName(), 24) + u'/'
        + QString::number(QCoreApplication::applicationPid());
    const QMutexLocker lock(&g_deskOperatorMutex);
    if (!g_deskOperator.isEmpty())
        name += u'/' + deskNamePart(g_deskOperator, 16);
    return name;
}

QString deskShownName(const QString &applicationName)
{
    if (!applicationName.startsWith(u"jxc/"_s))
        return QString();
    const QString machine = applicationName.section(u'/', 1, 1);
    const QString operatorCode = applicationName.section(u'/', 3, 3);
    return operatorCode.isEmpty() ? machine : u"%1（操作员 %2）"_s.arg(machine, operatorCode);
}

void setDeskOperator(const QString &operatorCode, const QSqlDatabase &database)
{
    {
        const QMutexLocker lock(&g_deskOperatorMutex);
        g_deskOperator = operatorCode.trimmed();
    }
    if (database.isOpen() && engineOf(database) == Engine::Postgres)
        run(database, u"select set_config('application_name', ?, false)"_s, {deskApplicationName()});
}

namespace {

// A value of a libpq connection string, quoted as libpq reads it.
QString conninfoValue(QString value)
{
    value.replace(u'\\', u"\\\\"_s);
    value.replace(u'\'', u"\\'"_s);
    return u'\'' + value + u'\'';
}

} // namespace

namespace {

// How long a read of the program may run on a server. The longest reads of
// a firm's books (a year's purchase-sales-stock summary, a backup's copy of
// the ledger at a million rows) take well under a minute there; a read still
// running after five minutes is one that will not end in any time the
// operator waits for (a server overloaded or stuck, a network that fails in
// a way the keepalives do not see), and a message is better than a window
// frozen for good. Writes have no deadline (beginWrite lifts it for the
// transaction): cutting an import, an audit or a settlement off midway
// would only throw its work away, and their wait for the lock is bounded
// by the wait's own note.
const QString kReadDeadline = u"5min"_s;

// The session settings every server connection of the program has.
void prepareServerSession(const QSqlDatabase &database)
{
    // Floats as the shortest text that reads back to the same double
    // (the server's default since version 12, set here whatever the
    // server's configuration says): sums of the same rows read back the
    // same, and the program's rounding of a double's text is correct.
    run(database, u"SET extra_float_digits = 1"_s);
    // "table does not exist, skipping" and the like are not the operator's.
    run(database, u"SET client_min_messages = warning"_s);
    // Inside a quoted literal only the quote is special: the program
    // writes bound values into its statements (serverspelling.h).
    run(database, u"SET standard_conforming_strings = on"_s);
    run(database, u"SET statement_timeout = '%1'"_s.arg(kReadDeadline));
    for (const QString &statement : deskSessionDeadlineStatements())
        run(database, statement);
}

// Server connections found lost whose reopening failed (they are closed
// until a statement reopens them).
std::mutex g_lostMutex;
QSet<QString> g_lost;
// The check of a connection opened again (setReopenCheck).
std::function<void(const QSqlDatabase &)> g_reopenCheck;
// Connections with a SessionBound alive, and how many.
QHash<QString, int> g_sessionBound;
// Connections that made temporary tables, and those opened again since
// (their temporary tables went with the old session).
QSet<QString> g_temporaryTables;
QSet<QString> g_temporaryTablesGone;

// Runs a statement that writes without the read deadline (a database made
// or dropped copies or removes its files).
template <typename Work>
void withoutReadDeadline(const QSqlDatabase &database, Work work)
{
    run(database, u"SET statement_timeout = 0"_s);
    try {
        work();
    } catch (...) {
        try {
            run(database, u"SET statement_timeout = '%1'"_s.arg(kReadDeadline));
        } catch (...) {
            // The first error is the one to tell.
        }
        throw;
    }
    run(database, u"SET statement_timeout = '%1'"_s.arg(kReadDeadline));
}

// Opens the QPSQL connection made ready under `connectionName` (not yet
// open) and gives it the session settings every server connection of the
// program has; removes it again and throws when either fails.
QSqlDatabase openPreparedServerConnection(const QString &connectionName)
{
    return detail::openPrepared(connectionName, [](const QSqlDatabase &opened) {
        {
            // A connection of that name lost before is a new one now, with
            // no temporary tables yet.
            const std::lock_guard<std::mutex> lock(g_lostMutex);
            g_lost.remove(opened.connectionName());
            g_temporaryTables.remove(opened.connectionName());
            g_temporaryTablesGone.remove(opened.connectionName());
        }
        prepareServerSession(opened);
    });
}

} // namespace

QSqlDatabase openServerConnection(const QString &connectionName, const ServerAddress &address)
{
    QStringList options;
    for (const auto &[key, value] : serverConnectionParameters(address) + connectionDeadlineParameters())
        options << key + u'=' + conninfoValue(value);
    if (QSqlDatabase::contains(connectionName))
        closeConnection(connectionName);
    {
        QSqlDatabase database = QSqlDatabase::addDatabase(u"QPSQL"_s, connectionName);
        database.setHostName(address.host);
        database.setPort(address.port);
        database.setDatabaseName(address.database);
        database.setUserName(address.user);
        database.setPassword(address.password);
        database.setConnectOptions(options.join(u';'));
    }
    return openPreparedServerConnection(connectionName);
}

QSqlDatabase openAnotherServerConnection(const QSqlDatabase &like, const QString &connectionName)
{
    if (QSqlDatabase::contains(connectionName))
        closeConnection(connectionName);
    QSqlDatabase::cloneDatabase(like, connectionName);
    return openPreparedServerConnection(connectionName);
}

void createServerDatabase(QSqlDatabase maintenance, const QString &name, const QString &templateName)
{
    const QString sql = templateName.isEmpty()
        ? u"CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'"_s.arg(quotedName(name))
        : u"CREATE DATABASE %1 TEMPLATE %2"_s.arg(quotedName(name), quotedName(templateName));
    withoutReadDeadline(maintenance, [&] { run(maintenance, sql); });
}

void dropServerDatabase(QSqlDatabase maintenance, const QString &name)
{
    withoutReadDeadline(maintenance,
                        [&] { run(maintenance, u"DROP DATABASE IF EXISTS %1 WITH (FORCE)"_s.arg(quotedName(name))); });
}

// --- a lost connection ------------------------------------------------------------

bool detail::serverConnectionBroken(const QSqlDatabase &database)
{
    if (!database.isValid() || engineOf(database) != Engine::Postgres)
        return false;
    // The driver calls a connection that libpq found gone not open; its
    // handle stays until the connection is closed.
    if (PGconn *c = detail::pgconnOfDriver(database.driver()))
        return PQstatus(c) == CONNECTION_BAD;
    // Closed: lost, when a reopening failed.
    const std::lock_guard<std::mutex> lock(g_lostMutex);
    return g_lost.contains(database.connectionName());
}

bool detail::serverConnectionLost(const QSqlDatabase &database, const QSqlError &error)
{
    // libpq knows it, or the server said so with the codes of a session
    // that ends: a connection exception (class 08), its administrator's or
    // a crash's shutdown, a server that no longer takes connections
    // (57P01-57P03).
    const QString state = error.nativeErrorCode();
    const bool lost = serverConnectionBroken(database) || state.startsWith(u"08"_s) || state == u"57P01"_s
        || state == u"57P02"_s || state == u"57P03"_s;
    if (lost) {
        const std::lock_guard<std::mutex> lock(g_lostMutex);
        g_lost.insert(database.connectionName());
    }
    return lost;
}

void setReopenCheck(std::function<void(const QSqlDatabase &)> check) { g_reopenCheck = std::move(check); }

bool connectionLost(const QSqlDatabase &database) { return detail::serverConnectionBroken(database); }

SessionBound::SessionBound(const QSqlDatabase &database)
{
    if (!database.isValid() || engineOf(database) != Engine::Postgres)
        return;
    m_connection = database.connectionName();
    const std::lock_guard<std::mutex> lock(g_lostMutex);
    ++g_sessionBound[m_connection];
}

SessionBound::~SessionBound()
{
    if (m_connection.isEmpty())
        return;
    const std::lock_guard<std::mutex> lock(g_lostMutex);
    if (--g_sessionBound[m_connection] <= 0)
        g_sessionBound.remove(m_connection);
}

namespace {
std::mutex g_noteMutex;
ProgressNoteSink g_noteSink;
} // namespace

void progressNote(const QString &text)
{
    ProgressNoteSink sink;
    {
        const std::lock_guard<std::mutex> lock(g_noteMutex);
        sink = g_noteSink;
    }
    if (sink)
        sink(text);
}

ProgressNoteSink setProgressNoteSink(ProgressNoteSink sink)
{
    const std::lock_guard<std::mutex> lock(g_noteMutex);
    std::swap(sink, g_noteSink);
    return sink;
}

ScriptedProgressNotes::ScriptedProgressNotes()
{
    m_previous = setProgressNoteSink([this](const QString &text) { m_notes.append(text); });
}

ScriptedProgressNotes::~ScriptedProgressNotes() { setProgressNoteSink(m_previous); }

void detail::noteTemporaryTables(const QSqlDatabase &database)
{
    const std::lock_guard<std::mutex> lock(g_lostMutex);
    g_temporaryTables.insert(database.connectionName());
    g_temporaryTablesGone.remove(database.connectionName());
}

bool detail::temporaryTablesGone(const QSqlDatabase &database)
{
    const std::lock_guard<std::mutex> lock(g_lostMutex);
    return g_temporaryTablesGone.contains(database.connectionName());
}

void reopenIfLost(QSqlDatabase database)
{
    if (!database.isValid() || engineOf(database) != Engine::Postgres)
        return;
    const QString name = database.connectionName();
    const std::lock_guard<std::recursive_mutex> one(detail::serverConnectionMutex(name));
    if (!detail::serverConnectionBroken(database))
        return;
    const auto setLost = [&name](bool lost) {
        const std::lock_guard<std::mutex> lock(g_lostMutex);
        if (lost)
            g_lost.insert(name);
        else
            g_lost.remove(name);
    };
    setLost(true);
    // A transaction of the lost connection is gone with it: its statements
    // fail until it ends, and the connection is opened after that.
    if (Transaction::depth(database) > 0)
        return;
    // Only the connection's own thread opens it again: the account set's
    // reopening passes the check of the set held alone there, which a worker
    // thread cannot make for it (it knows no account-set connection).
    if (!database.driver() || database.driver()->thread() != QThread::currentThread())
        throw ServerConnectionLost(false);
    {
        // What the old session held (the set alone, a snapshot) a new one
        // would not: the operation that relied on it ends first.
        const std::lock_guard<std::mutex> lock(g_lostMutex);
        if (g_sessionBound.value(name) > 0)
            throw ServerConnectionLost(false);
    }
    // The server forgot the old session's prepared statements and temporary
    // tables; the driver keeps the address, user, password and options.
    forgetPreparedStatements(name);
    detail::forgetTransactions(name);
    database.close();
    if (!database.open())
        throw ServerConnectionLost(false);
    setLost(false);
    {
        const std::lock_guard<std::mutex> lock(g_lostMutex);
        if (g_temporaryTables.remove(name))
            g_temporaryTablesGone.insert(name);
    }
    try {
        prepareServerSession(database);
        // The driver opens it again with the name the desk had when it first
        // connected: the desk's name now (with its operator) for the list of
        // desks working in the set.
        run(database, u"select set_config('application_name', ?, false)"_s, {deskApplicationName()});
        if (g_reopenCheck)
            g_reopenCheck(database);
    } catch (...) {
        setLost(true);
        database.close();
        throw;
    }
}

// --- why a server refused -------------------------------------------------------

ServerRefusal classifyServerError(const QString &sqlState, const QString &message)
{
    // The server's codes first: they do not depend on any language.
    static const QHash<QString, ServerRefusal> byState{
        {u"28P01"_s, ServerRefusal::WrongPassword},  // invalid_password
        {u"28000"_s, ServerRefusal::WrongPassword},  // invalid_authorization_specification
        {u"3D000"_s, ServerRefusal::NoDatabase},     // invalid_catalog_name
        {u"08001"_s, ServerRefusal::Unreachable},    // sqlclient_unable_to_establish_sqlconnection
        {u"08006"_s, ServerRefusal::Unreachable},    // connection_failure
        {u"57P03"_s, ServerRefusal::Unreachable},    // cannot_connect_now (starting or stopping)
        {u"57P01"_s, ServerRefusal::Unreachable},    // admin_shutdown
        {u"42704"_s, ServerRefusal::ServerTooOld},   // undefined_object (an extension missing)
        {u"0A000"_s, ServerRefusal::ServerTooOld},   // feature_not_supported
    };
    const auto known = byState.constFind(sqlState.trimmed().toUpper());
    if (known != byState.cend())
        return *known;
    const QString m = message.toLower();
    const auto has = [&m](const char *words) { return m.contains(QLatin1String(words)); };
    if (has("no password supplied") || has("password is required"))
        return ServerRefusal::PasswordNeeded;
    if (has("password authentication failed") || has("authentication failed for user")
        || has("no pg_hba.conf entry") || (has("role \"") && has("does not exist")))
        return ServerRefusal::WrongPassword;
    if (has("database \"") && has("does not exist"))
        return ServerRefusal::NoDatabase;
    if (has("certificate") || has("ssl") || has("tls"))
        return ServerRefusal::CertificateRejected;
    if (has("extension \"citext\"") || has("citext"))
        return ServerRefusal::ServerTooOld;
    if (has("could not connect") || has("connection refused") || has("could not translate host name")
        || has("no such file or directory") || has("timeout expired") || has("network is unreachable")
        || has("no route to host") || has("server closed the connection") || has("the database system is"))
        return ServerRefusal::Unreachable;
    return ServerRefusal::Other;
}

namespace {

// A libpq connection of the probe's own, closed on every path.
struct PqConnection {
    PGconn *conn = nullptr;
    ~PqConnection()
    {
        if (conn)
            PQfinish(conn);
    }
};

// libpq's keyword and value arrays for an address (null-terminated);
// `forPing` asks for TLS only when the server offers it and pins nothing,
// so that a certificate that does not match is not taken for silence.
struct PqParameters {
    QList<QByteArray> keys;
    QList<QByteArray> values;
    std::vector<const char *> keyPointers;
    std::vector<const char *> valuePointers;

    PqParameters(const ServerAddress &address, bool forPing)
    {
        add("host", address.host);
        add("port", QString::number(address.port));
        add("dbname", address.database);
        add("user", address.user);
        if (!forPing && !address.password.isEmpty())
            add("password", address.password);
        for (const auto &[key, value] : serverConnectionParameters(address)) {
            if (forPing && key == u"sslrootcert"_s)
                continue;
            add(key.toUtf8().constData(), forPing && key == u"sslmode"_s ? u"prefer"_s : value);
        }
        for (int i = 0; i < keys.size(); ++i) {
            keyPointers.push_back(keys.at(i).constData());
            valuePointers.push_back(values.at(i).constData());
        }
        keyPointers.push_back(nullptr);
        valuePointers.push_back(nullptr);
    }
    void add(const char *key, const QString &value)
    {
        if (value.isEmpty())
            return;
        keys.append(QByteArray(key));
        values.append(value.toUtf8());
    }
};

} // namespace

ServerRefusal probeServer(const ServerAddress &address)
{
    const PqParameters ping(address, true);
    if (PQpingParams(ping.keyPointers.data(), ping.valuePointers.data(), 0) == PQPING_NO_RESPONSE)
        return ServerRefusal::Unreachable;
    const PqParameters parameters(address, false);
    PqConnection c;
    c.conn = PQconnectdbParams(parameters.keyPointers.data(), parameters.valuePointers.data(), 0);
    if (!c.conn)
        return ServerRefusal::Other;
    if (PQstatus(c.conn) != CONNECTION_OK) {
        if (PQconnectionNeedsPassword(c.conn))
            return ServerRefusal::PasswordNeeded;
        const ServerRefusal r = classifyServerError(QString(), QString::fromUtf8(PQerrorMessage(c.conn)));
        // The server answered the ping: silence now is the TLS handshake's.
        if (r == ServerRefusal::Unreachable && !address.sslRootCert.isEmpty())
            return ServerRefusal::CertificateRejected;
        return r;
    }
    if (PQserverVersion(c.conn) < kOldestServerVersion)
        return ServerRefusal::ServerTooOld;
    PGresult *res = PQexec(c.conn, "select 1 from pg_available_extensions where name = 'citext'");
    const bool hasCitext = PQresultStatus(res) == PGRES_TUPLES_OK && PQntuples(res) == 1;
    PQclear(res);
    return hasCitext ? ServerRefusal::None : ServerRefusal::ServerTooOld;
}

} // namespace jxc::db
