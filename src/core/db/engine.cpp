#include "core/db/engine.h"

#include "core/db/db.h"
#include "core/db/dbinternal.h"
#include "core/db/serverspelling.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QHash>
#include <QMutex>
#include <QSysInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSet>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QThread>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <cerrno>
#include <optional>
#include <poll.h>
#include <mutex>
#include <vector>

using namespace Qt::StringLiterals;

namespace jxc::db {

namespace {

// The class of the program's advisory locks on a server (the first key of
// pg_advisory_xact_lock(int, int)); the second key is the account set's:
// its database's name, hashed by the server.
constexpr int kLockClass = 0x6a7863;
const QString kSetLockKey = u"%1, hashtext(current_database())"_s.arg(kLockClass);
// An attempt at the lock that found it taken (any number but 0).
constexpr int kLockTaken = 1;
// How long the desk queued for the lock waits before the note shows, and
// then between the note's steps, in ms (the pace of detail::waitWhileBusy).
constexpr int kFirstLockTryMs = 1000;
constexpr int kNextLockTryMs = 200;
// A write off the program's thread waits this long for the lock, as a SQLite
// connection's busy timeout does.
const QString kOffThreadLockWait = u"10s"_s;

bool onProgramThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

// A database or role name the program makes or names: letters, digits and
// '_' only, so it can stand quoted in a statement.
QString quotedName(const QString &name)
{
    static const QRegularExpression safe(u"^[A-Za-z_][A-Za-z0-9_]*$"_s);
    if (!safe.match(name).hasMatch())
        throw AppError(u"数据库名称不合法：%1"_s.arg(name));
    return u"\""_s + name + u"\""_s;
}

// The PGconn of a QPSQL driver, also of a connection libpq found gone (the
// driver keeps it until the connection is closed); null for any other.
PGconn *pgconnOfDriver(const QSqlDriver *driver)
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

PGconn *pgconnOf(const QSqlDatabase &database)
{
    if (!database.isValid() || !database.isOpen() || engineOf(database) != Engine::Postgres)
        return nullptr;
    return pgconnOfDriver(database.driver());
}

} // namespace

Engine engineOf(const QSqlDatabase &database)
{
    return database.driverName() == u"QPSQL"_s ? Engine::Postgres : Engine::Sqlite;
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

QList<QPair<QString, QString>> connectionDeadlineParameters()
{
    // A firm's network answers within milliseconds; a server that went away
    // or a cable pulled answers never, and without these a desk would wait
    // for it as long as the system's TCP does (hours). Probes start after
    // 10 s of silence and go every 5 s; the fourth unanswered one ends the
    // connection: a silent peer is given up after 30 s. Data sent that
    // nobody acknowledges for 30 s ends it too (tcp_user_timeout, in ms).
    // Half a minute rides out a switch restarting or a wireless hiccup,
    // yet a window waiting on a dead line says so within it. (libpq applies
    // them to TCP connections only; a Unix socket has no network.)
    return {{u"keepalives"_s, u"1"_s},
            {u"keepalives_idle"_s, u"10"_s},
            {u"keepalives_interval"_s, u"5"_s},
            {u"keepalives_count"_s, u"4"_s},
            {u"tcp_user_timeout"_s, u"30000"_s}};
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
}

// Server connections found lost whose reopening failed (they are closed
// until a statement reopens them).
std::mutex g_lostMutex;
QSet<QString> g_lost;
// The check of a connection opened again (setReopenCheck).
std::function<void(const QSqlDatabase &)> g_reopenCheck;
// Connections whose running statement a StatementCanceller was asked to stop.
QSet<QString> g_cancelAsked;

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

// Opens a QPSQL connection made ready (not yet open) and gives it the
// session settings every server connection of the program has; removes it
// again and throws when either fails.
QSqlDatabase openPreparedServerConnection(QSqlDatabase database, const QString &connectionName)
{
    if (!database.open()) {
        const QSqlError e = database.lastError();
        const QString name = database.databaseName();
        database = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw DbError(detail::driverText(e), name);
    }
    {
        // A connection of that name lost before is a new one now.
        const std::lock_guard<std::mutex> lock(g_lostMutex);
        g_lost.remove(connectionName);
    }
    try {
        prepareServerSession(database);
    } catch (...) {
        database.close();
        database = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
        throw;
    }
    return database;
}

} // namespace

QSqlDatabase openServerConnection(const QString &connectionName, const ServerAddress &address)
{
    QStringList options;
    for (const auto &[key, value] : serverConnectionParameters(address) + connectionDeadlineParameters())
        options << key + u'=' + conninfoValue(value);
    if (QSqlDatabase::contains(connectionName))
        closeConnection(connectionName);
    QSqlDatabase database = QSqlDatabase::addDatabase(u"QPSQL"_s, connectionName);
    database.setHostName(address.host);
    database.setPort(address.port);
    database.setDatabaseName(address.database);
    database.setUserName(address.user);
    database.setPassword(address.password);
    database.setConnectOptions(options.join(u';'));
    return openPreparedServerConnection(database, connectionName);
}

QSqlDatabase openAnotherServerConnection(const QSqlDatabase &like, const QString &connectionName)
{
    if (QSqlDatabase::contains(connectionName))
        closeConnection(connectionName);
    return openPreparedServerConnection(QSqlDatabase::cloneDatabase(like, connectionName), connectionName);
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
    if (PGconn *c = pgconnOfDriver(database.driver()))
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

bool detail::takeCancelAsked(const QSqlDatabase &database)
{
    const std::lock_guard<std::mutex> lock(g_lostMutex);
    return g_cancelAsked.remove(database.connectionName());
}

void setReopenCheck(std::function<void(const QSqlDatabase &)> check) { g_reopenCheck = std::move(check); }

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
    // The server forgot the old session's prepared statements and temporary
    // tables; the driver keeps the address, user, password and options.
    forgetPreparedStatements(name);
    detail::forgetTransactions(name);
    database.close();
    if (!database.open())
        throw ServerConnectionLost(false);
    setLost(false);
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

// --- writes -------------------------------------------------------------------

bool isWriteStatement(const QString &sql)
{
    static const QRegularExpression write(
        u"^\\s*(insert|update|delete|replace|create|drop|alter|truncate)\\b(?!\\s+database\\b)"_s,
        QRegularExpression::CaseInsensitiveOption);
    // A temporary table is the session's own: writing it changes no books
    // and takes no lock (a report that stages rows never waits for a desk).
    static const QRegularExpression temporary(
        u"^\\s*(create\\s+(temp|temporary)\\b|drop\\s+table\\s+(if\\s+exists\\s+)?(temp|pg_temp)\\.|"
        "(insert(\\s+or\\s+\\w+)?\\s+into|delete\\s+from|update|truncate(\\s+table)?)\\s+(temp|pg_temp)\\.)"_s,
        QRegularExpression::CaseInsensitiveOption);
    return write.match(sql).hasMatch() && !temporary.match(sql).hasMatch();
}

qint64 detail::serverLastValue(const QSqlDriver *driver)
{
    PGconn *c = pgconnOfDriver(driver);
    if (!c)
        return 0;
    PGresult *r = PQexec(c, "select lastval()");
    qint64 id = 0;
    if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) == 1)
        id = QByteArray(PQgetvalue(r, 0, 0)).toLongLong();
    PQclear(r);
    return id;
}

namespace {

// Waits until the server's answer to the statement sent on `c` has come, up
// to `ms`; true when it has (or the connection failed: the answer is then
// its error).
bool awaitAnswer(PGconn *c, int ms)
{
    QDeadlineTimer deadline(ms);
    for (;;) {
        if (!PQconsumeInput(c) || !PQisBusy(c))
            return true;
        const qint64 left = deadline.remainingTime();
        if (left <= 0)
            return false;
        pollfd p{PQsocket(c), POLLIN, 0};
        if (::poll(&p, 1, int(left)) < 0 && errno != EINTR)
            return true;
    }
}

// Reads every result of the statement sent on `c`; the error of a failed
// one (with the server's SQLSTATE), none when it succeeded.
std::optional<QSqlError> drainAnswer(PGconn *c)
{
    std::optional<QSqlError> error;
    while (PGresult *r = PQgetResult(c)) {
        if (PQresultStatus(r) != PGRES_TUPLES_OK && PQresultStatus(r) != PGRES_COMMAND_OK && !error) {
            const char *state = PQresultErrorField(r, PG_DIAG_SQLSTATE);
            error = QSqlError(QString::fromUtf8(PQresultErrorMessage(r)).trimmed(), QString(),
                              QSqlError::StatementError, QString::fromLatin1(state ? state : ""));
        }
        PQclear(r);
    }
    if (!error && PQstatus(c) == CONNECTION_BAD)
        error = QSqlError(QString::fromUtf8(PQerrorMessage(c)).trimmed(), QString(), QSqlError::ConnectionError);
    return error;
}

// The set's lock on the program's thread, in the write transaction just
// begun: taken at once when free; else the desk queues for it on the server
// (one statement that waits, keeping its place, so the desks are served in
// turn and each goes on the moment the holder commits) while the note shows
// after a second and 取消 withdraws from the queue.
void waitForSetLock(const QSqlDatabase &database)
{
    {
        QSqlQuery q = run(database, u"SELECT pg_try_advisory_xact_lock(%1)"_s.arg(kSetLockKey));
        if (q.next() && q.value(0).toBool())
            return;
    }
    PGconn *c = pgconnOf(database);
    const QByteArray wait = u"SELECT pg_advisory_xact_lock(%1)"_s.arg(kSetLockKey).toUtf8();
    if (!c || !PQsendQuery(c, wait.constData()))
        throwStatementError(database,
                            QSqlError(c ? QString::fromUtf8(PQerrorMessage(c)).trimmed() : QString(), QString(),
                                      QSqlError::ConnectionError),
                            QString::fromUtf8(wait));
    bool answered = false;
    const auto withdraw = qScopeGuard([&] {
        if (answered)
            return;
        // Stopped or failed while queued: the statement is cancelled and its
        // answer read, so the connection is free for the rollback.
        if (PGcancel *cancel = PQgetCancel(c)) {
            char error[256];
            PQcancel(cancel, error, sizeof error);
            PQfreeCancel(cancel);
        }
        drainAnswer(c);
    });
    int tries = 0;
    detail::waitWhileBusy(
        nullptr,
        [&] { return awaitAnswer(c, tries++ == 0 ? kFirstLockTryMs : kNextLockTryMs) ? 0 : kLockTaken; },
        [](int code) { return code == kLockTaken; }, kDatabaseBusyText);
    answered = true;
    // A failure (the connection lost meanwhile among them) is told as every
    // statement's is.
    if (const std::optional<QSqlError> error = drainAnswer(c))
        throwStatementError(database, *error, QString::fromUtf8(wait));
}

} // namespace

void beginWrite(const QSqlDatabase &database)
{
    if (engineOf(database) == Engine::Sqlite) {
        sqlite3 *h = detail::sqliteOf(database);
        if (!h) {
            run(database, u"BEGIN IMMEDIATE"_s);
            return;
        }
        const int rc = detail::untilNotBusy(h, [h] { return sqlite3_exec(h, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr); });
        if (rc != SQLITE_OK)
            throw DbError(detail::rawErrorText(h), database.databaseName(), u"BEGIN IMMEDIATE"_s);
        return;
    }
    // Read committed: after the lock every statement sees what the desk that
    // held it committed (a snapshot taken before the lock would not).
    run(database, u"BEGIN ISOLATION LEVEL READ COMMITTED"_s);
    try {
        // A write runs as long as it needs: the read deadline is lifted
        // for the transaction.
        run(database, u"SET LOCAL statement_timeout = 0"_s);
        if (onProgramThread()) {
            waitForSetLock(database);
        } else {
            // Nobody to show the note to: wait as long as a SQLite connection
            // would, then fail as it does.
            run(database, u"SET LOCAL lock_timeout = '%1'"_s.arg(kOffThreadLockWait));
            run(database, u"SELECT pg_advisory_xact_lock(%1)"_s.arg(kSetLockKey));
            run(database, u"SET LOCAL lock_timeout = DEFAULT"_s);
        }
    } catch (...) {
        try {
            run(database, u"ROLLBACK"_s);
        } catch (...) {
            // The connection reports its state at the next statement.
        }
        throw;
    }
}

qint64 insertReturningId(QSqlDatabase database, const QString &insertSql, const QVariantList &binds)
{
    if (engineOf(database) == Engine::Sqlite)
        return lastInsertId(run(database, insertSql, binds));
    QSqlQuery q = run(database, insertSql + u" RETURNING id"_s, binds);
    return q.next() ? q.value(0).toLongLong() : 0;
}

// --- spellings ------------------------------------------------------------------

QString tempTable(const QSqlDatabase &database, const QString &name)
{
    return (engineOf(database) == Engine::Postgres ? u"pg_temp."_s : u"temp."_s) + name;
}

void emptyTemporaryTable(QSqlDatabase database, const QString &name)
{
    run(database, (engineOf(database) == Engine::Postgres ? u"truncate table "_s : u"delete from "_s)
                      + tempTable(database, name));
}

QString caseInsensitiveLike(const QSqlDatabase &database)
{
    return engineOf(database) == Engine::Postgres ? u"ilike"_s : u"like"_s;
}

QString serverColumnType(const QString &declared)
{
    const QString d = declared.simplified().toUpper();
    // Codes, numbers, names and flags compare without regard to case: citext
    // (in a database of the "C" locale it folds ASCII letters only and sorts
    // the folded bytes, exactly as SQLite's NOCASE does).
    if (d.endsWith(u" COLLATE NOCASE"_s))
        return u"citext"_s;
    if (d == u"INTEGER"_s || d == u"BIGINT"_s)
        return u"bigint"_s;
    // Yes/no columns: 0/1 numbers that compare with integers as on SQLite;
    // the precision (1,0) is what tells the program's reads that the column
    // is a yes/no one (db::isYesNoField).
    if (d == u"BOOLEAN"_s)
        return u"numeric(1,0)"_s;
    if (d == u"REAL"_s)
        return u"double precision"_s;
    // Widths are the editors' business (schema::columnDefinition); SQLite
    // does not enforce them, so the server does not either.
    static const QRegularExpression text(u"^(N?VARCHAR\\(\\d+\\)|TEXT|DATETIME)$"_s);
    if (text.match(d).hasMatch())
        return u"text"_s;
    throw AppError(u"数据库结构中没有这种列类型：%1"_s.arg(declared));
}

QString idColumnDefinition(Engine engine)
{
    return engine == Engine::Postgres ? u"id bigint GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY"_s
                                      : u"id INTEGER PRIMARY KEY AUTOINCREMENT"_s;
}

// --- the schema as the database describes it -----------------------------------

QStringList tableNames(const QSqlDatabase &database)
{
    QStringList names;
    QSqlQuery q = engineOf(database) == Engine::Postgres
        ? run(database, u"select tablename from pg_tables where schemaname = current_schema() order by tablename"_s)
        : run(database, u"select name from sqlite_master where type='table' and name not like 'sqlite\\_%' escape '\\' "
                        "order by name"_s);
    while (q.next())
        names << q.value(0).toString();
    return names;
}

QStringList indexNames(const QSqlDatabase &database)
{
    QStringList names;
    QSqlQuery q = engineOf(database) == Engine::Postgres
        ? run(database, u"select indexname from pg_indexes where schemaname = current_schema()"_s)
        : run(database, u"select name from sqlite_master where type='index'"_s);
    while (q.next())
        names << q.value(0).toString();
    return names;
}

QList<ColumnInfo> tableColumns(const QSqlDatabase &database, const QString &table)
{
    QList<ColumnInfo> columns;
    if (engineOf(database) == Engine::Postgres) {
        QSqlQuery q = run(database,
                          u"select a.attname, format_type(a.atttypid, a.atttypmod), a.attnotnull, a.atthasdef, "
                          "a.attidentity <> '', exists (select 1 from pg_index i where i.indrelid = c.oid "
                          "and i.indisprimary and a.attnum = any(i.indkey)) "
                          "from pg_class c join pg_namespace n on n.oid = c.relnamespace "
                          "join pg_attribute a on a.attrelid = c.oid "
                          "where n.nspname = current_schema() and c.relname = lower(?) and c.relkind = 'r' "
                          "and a.attnum > 0 and not a.attisdropped order by a.attnum"_s,
                          {table});
        while (q.next()) {
            ColumnInfo c;
            c.name = q.value(0).toString();
            c.type = q.value(1).toString();
            c.caseInsensitive = c.type == u"citext"_s;
            c.notNull = q.value(2).toBool();
            c.hasDefault = q.value(3).toBool();
            c.autoIncrement = q.value(4).toBool();
            c.primaryKey = q.value(5).toBool();
            columns << c;
        }
        return columns;
    }
    sqlite3 *h = detail::sqliteOf(database);
    QSqlQuery q = run(database, u"select name, type, \"notnull\", dflt_value is not null, pk from pragma_table_info(?) "
                                "order by cid"_s,
                      {table});
    while (q.next()) {
        ColumnInfo c;
        c.name = q.value(0).toString();
        c.type = q.value(1).toString();
        c.notNull = q.value(2).toInt() != 0;
        c.hasDefault = q.value(3).toInt() != 0;
        c.primaryKey = q.value(4).toInt() != 0;
        const char *type = nullptr;
        const char *collation = nullptr;
        int notNull = 0, pk = 0, autoinc = 0;
        if (h && sqlite3_table_column_metadata(h, nullptr, table.toUtf8().constData(), c.name.toUtf8().constData(),
                                               &type, &collation, &notNull, &pk, &autoinc)
                     == SQLITE_OK) {
            c.caseInsensitive = qstricmp(collation, "NOCASE") == 0;
            c.autoIncrement = autoinc != 0;
        }
        columns << c;
    }
    return columns;
}

QList<IndexInfo> tableIndexes(const QSqlDatabase &database, const QString &table)
{
    QList<IndexInfo> indexes;
    if (engineOf(database) == Engine::Postgres) {
        QSqlQuery q = run(database,
                          u"select i.relname, x.indisunique, coalesce(pg_get_expr(x.indpred, x.indrelid), ''), "
                          "(select string_agg(a.attname, ',' order by k.n) from unnest(x.indkey) with ordinality "
                          "as k(attnum, n) join pg_attribute a on a.attrelid = x.indrelid and a.attnum = k.attnum) "
                          "from pg_index x join pg_class i on i.oid = x.indexrelid "
                          "join pg_class c on c.oid = x.indrelid join pg_namespace n on n.oid = c.relnamespace "
                          "where n.nspname = current_schema() and c.relname = lower(?) and not x.indisprimary "
                          "order by i.relname"_s,
                          {table});
        while (q.next())
            indexes << IndexInfo{q.value(0).toString(), q.value(3).toString().split(u',', Qt::SkipEmptyParts),
                                 q.value(1).toBool(), q.value(2).toString()};
        return indexes;
    }
    QSqlQuery q = run(database, u"select l.name, l.\"unique\", coalesce(m.sql, '') from pragma_index_list(?) l "
                                "left join sqlite_master m on m.type = 'index' and m.name = l.name "
                                "where l.origin = 'c' order by l.name"_s,
                      {table});
    while (q.next()) {
        IndexInfo info{q.value(0).toString(), {}, q.value(1).toInt() != 0, {}};
        const QString sql = q.value(2).toString();
        static const QRegularExpression where(u"\\)\\s+where\\s+(.*)$"_s, QRegularExpression::CaseInsensitiveOption
                                                                              | QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpressionMatch m = where.match(sql);
        if (m.hasMatch())
            info.where = m.captured(1).trimmed();
        QSqlQuery c = run(database, u"select name from pragma_index_info(?) order by seqno"_s, {info.name});
        while (c.next())
            info.columns << c.value(0).toString();
        indexes << info;
    }
    return indexes;
}

// --- cancel -------------------------------------------------------------------

struct StatementCanceller::Handle {
    sqlite3 *sqlite = nullptr;
    PGcancel *server = nullptr;
    QString connection;
};

StatementCanceller::StatementCanceller(const QSqlDatabase &database) : m_handle(std::make_unique<Handle>())
{
    m_handle->connection = database.connectionName();
    if (PGconn *c = pgconnOf(database)) {
        m_handle->server = PQgetCancel(c);
        const std::lock_guard<std::mutex> lock(g_lostMutex);
        g_cancelAsked.remove(m_handle->connection);
    } else {
        m_handle->sqlite = detail::sqliteOf(database);
    }
}

StatementCanceller::~StatementCanceller()
{
    if (m_handle->server)
        PQfreeCancel(m_handle->server);
}

bool StatementCanceller::cancel()
{
    if (m_handle->server) {
        {
            // The statement's end is the operator's cancel, not its deadline.
            const std::lock_guard<std::mutex> lock(g_lostMutex);
            g_cancelAsked.insert(m_handle->connection);
        }
        char message[256];
        return PQcancel(m_handle->server, message, int(sizeof message)) == 1;
    }
    if (m_handle->sqlite) {
        sqlite3_interrupt(m_handle->sqlite);
        return true;
    }
    return false;
}

// --- id counters and read snapshots -------------------------------------------

qint64 idCounter(const QSqlDatabase &database, const QString &table)
{
    if (isPostgres(database))
        return getSqlValue(database,
                           QStringLiteral("select coalesce(pg_sequence_last_value(pg_get_serial_sequence(?,'id')::regclass),0)"),
                           {table})
            .toLongLong();
    if (!tableExists(database, QStringLiteral("sqlite_sequence")))
        return 0;
    return getSqlValue(database, QStringLiteral("select seq from sqlite_sequence where name=?"), {table}).toLongLong();
}

void setIdCounter(const QSqlDatabase &database, const QString &table, qint64 value)
{
    if (isPostgres(database)) {
        // A sequence starts at 1: "none given yet" is 1 not yet called.
        if (value >= 1)
            run(database, QStringLiteral("select setval(pg_get_serial_sequence(?,'id')::regclass,?::bigint,true)"),
                {table, value});
        else
            run(database, QStringLiteral("select setval(pg_get_serial_sequence(?,'id')::regclass,1,false)"), {table});
        return;
    }
    // Every table with an id counter has one: AUTOINCREMENT made it.
    if (execSql(database, QStringLiteral("update sqlite_sequence set seq=? where name=?"), {value, table}) == 0)
        execSql(database, QStringLiteral("insert into sqlite_sequence (name,seq) values (?,?)"), {table, value});
}

void beginReadSnapshot(QSqlDatabase database)
{
    reopenIfLost(database);
    if (!database.transaction())
        throwStatementError(database, database.lastError(), u"BEGIN"_s);
    if (isPostgres(database))
        run(database, QStringLiteral("set transaction isolation level repeatable read, read only"));
}

void endReadSnapshot(QSqlDatabase database)
{
    // Nothing was written: ending the read commits nothing.
    database.rollback();
}

} // namespace jxc::db
