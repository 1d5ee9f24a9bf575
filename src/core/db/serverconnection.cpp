#include "core/db/serverconnection.h"

#include "core/db/deskline.h"

#include "core/db/db.h"
#include "core/db/dbinternal.h"
#include "core/db/engine.h"
#include "core/db/serverspelling.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSaveFile>
#include <QSet>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QThread>
#include <QtEndian>

#include <libpq-fe.h>

#include <algorithm>
#include <mutex>
#include <vector>

using namespace Qt::StringLiterals;

namespace jxc::db {

QString detail::quotedServerName(const QString &name)
{
    static const QRegularExpression safe(u"^[A-Za-z_][A-Za-z0-9_]*$"_s);
    if (!safe.match(name).hasMatch())
        throw AppError(u"数据库名称或用户名不合法：%1"_s.arg(name));
    return u"\""_s + name + u"\""_s;
}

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
    a.sslRootCert = qEnvironmentVariable("PGSSLROOTCERT");
    return a;
}

bool reachedThroughLocalSocket(const ServerAddress &address)
{
    QString host = address.host.trimmed();
    if (host.isEmpty())
        host = qEnvironmentVariable("PGHOST").trimmed();
    // libpq's default is the socket folder it was built with; a list of
    // hosts is taken as reached over the network (TLS for each).
    return host.isEmpty() || ((host.startsWith(u'/') || host.startsWith(u'@')) && !host.contains(u','));
}

QString effectiveSslMode(const ServerAddress &address)
{
    static const QStringList modes{u"disable"_s, u"allow"_s, u"prefer"_s, u"require"_s, u"verify-ca"_s,
                                   u"verify-full"_s};
    const QString given = address.sslMode.trimmed();
    if (!given.isEmpty() && !modes.contains(given))
        throw AppError(u"数据库服务器的加密方式不合法：%1"_s.arg(given));
    if (reachedThroughLocalSocket(address))
        return u"disable"_s;
    // The name is checked unless the desk's own certificate file is used
    // with verify-ca, or the server is known by its pinned certificate.
    if (address.sslRootCert.trimmed().isEmpty())
        return u"verify-ca"_s;
    return given == u"verify-ca"_s ? given : u"verify-full"_s;
}

void checkCertificatePath(const QString &path)
{
    for (const QChar c : path) {
        // The driver turns ';' into the separator of its options; a control
        // character (a NUL, a line break) ends or splits the value.
        if (c == u';')
            throw AppError(u"服务器证书文件的路径中不能有分号（;），请把证书文件放到不含分号的路径下：%1"_s.arg(path));
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format)
            throw AppError(u"服务器证书文件的路径中有控制字符，请重新选择证书文件。"_s);
    }
}

namespace {

// A private folder of this run (mode 0700) for the pinned certificates
// libpq reads: nobody else can put another certificate in their place.
QString pinnedCertificateFile(const QByteArray &pem)
{
    static QMutex mutex;
    const QMutexLocker lock(&mutex);
    static QTemporaryDir folder(QDir::tempPath() + u"/jxc-pinned-XXXXXX"_s);
    if (!folder.isValid())
        throw AppError(u"无法建立存放服务器证书的临时文件夹。"_s);
    const QString path =
        folder.filePath(QString::fromLatin1(QCryptographicHash::hash(pem, QCryptographicHash::Sha256).toHex()) + u".pem"_s);
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == pem)
        return path;
    existing.close();
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(pem) != pem.size() || !file.commit())
        throw AppError(u"无法写入服务器证书的临时文件。"_s);
    return path;
}

} // namespace

QList<QPair<QString, QString>> serverConnectionParameters(const ServerAddress &address)
{
    const QString sslMode = effectiveSslMode(address);
    const QString cert = address.sslRootCert.trimmed();
    checkCertificatePath(cert);
    QList<QPair<QString, QString>> parameters;
    // An empty hostaddr: PGHOSTADDR never sends a socket address's
    // connection (no TLS) over the network.
    parameters.append({u"hostaddr"_s, QString()});
    parameters.append({u"sslmode"_s, sslMode});
    if (sslMode != u"disable"_s) {
        if (!cert.isEmpty())
            parameters.append({u"sslrootcert"_s, cert});
        else if (!address.pinnedCertificate.isEmpty())
            parameters.append({u"sslrootcert"_s, pinnedCertificateFile(address.pinnedCertificate)});
        else
            // Nothing to check against: a file that does not exist, so that
            // libpq refuses rather than trust ~/.postgresql/root.crt.
            parameters.append({u"sslrootcert"_s, u"/nonexistent/jxc-unconfirmed-server.pem"_s});
        parameters.append({u"gssencmode"_s, u"disable"_s});
    }
    parameters.append({u"connect_timeout"_s, u"10"_s});
    parameters.append({u"application_name"_s, deskApplicationName()});
    return parameters;
}

namespace {

qint32 int32At(const QByteArray &bytes, int at) { return qFromBigEndian<qint32>(bytes.constData() + at); }

QByteArray int32Bytes(qint32 value)
{
    char b[4];
    qToBigEndian<qint32>(value, b);
    return QByteArray(b, 4);
}

// Reads exactly `n` bytes within the deadline.
bool readExactly(QSslSocket &socket, QByteArray &to, qint64 n, const QDeadlineTimer &deadline)
{
    to.clear();
    while (to.size() < n) {
        if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            return false;
        to.append(socket.read(n - to.size()));
        if (deadline.hasExpired() && to.size() < n)
            return false;
    }
    return true;
}

QString fingerprintText(const QSslCertificate &certificate)
{
    const QByteArray hex = certificate.digest(QCryptographicHash::Sha256).toHex().toUpper();
    QStringList pairs;
    for (int i = 0; i + 1 < hex.size(); i += 2)
        pairs << QString::fromLatin1(hex.mid(i, 2));
    return pairs.join(u':');
}

// Whether the server offers SCRAM with channel binding: a startup with the
// user and database, the first answer read, the connection dropped before
// any password (a server logs nothing for a client that leaves there).
bool offersScramWithBinding(QSslSocket &socket, const ServerAddress &address, const QDeadlineTimer &deadline)
{
    if (address.user.trimmed().isEmpty())
        return false;
    QByteArray body = int32Bytes(196608);  // protocol 3.0
    body += QByteArray("user") + '\0' + address.user.trimmed().toUtf8() + '\0';
    if (!address.database.trimmed().isEmpty())
        body += QByteArray("database") + '\0' + address.database.trimmed().toUtf8() + '\0';
    body += '\0';
    socket.write(int32Bytes(qint32(body.size() + 4)) + body);
    if (!socket.waitForBytesWritten(int(qMax<qint64>(1, deadline.remainingTime()))))
        return false;
    QByteArray head;
    if (!readExactly(socket, head, 5, deadline) || head.at(0) != 'R')
        return false;
    const qint32 length = int32At(head, 1);
    if (length < 8 || length > 4096)
        return false;
    QByteArray rest;
    if (!readExactly(socket, rest, length - 4, deadline) || int32At(rest, 0) != 10)  // AuthenticationSASL
        return false;
    return rest.mid(4).split('\0').contains(QByteArray("SCRAM-SHA-256-PLUS"));
}

} // namespace

ServerCertificate inspectServerCertificate(const ServerAddress &address)
{
    ServerCertificate seen;
    if (!QSslSocket::supportsSsl()) {
        seen.refusal = ServerRefusal::CertificateRejected;
        return seen;
    }
    const QDeadlineTimer deadline(10000);
    const auto remaining = [&deadline] { return int(qMax<qint64>(1, deadline.remainingTime())); };
    QSslSocket socket;
    const QString host = address.host.trimmed().isEmpty() ? qEnvironmentVariable("PGHOST").trimmed()
                                                          : address.host.trimmed();
    socket.connectToHost(host, quint16(address.port));
    if (!socket.waitForConnected(remaining())) {
        seen.refusal = ServerRefusal::Unreachable;
        return seen;
    }
    socket.write(int32Bytes(8) + int32Bytes(80877103));  // SSLRequest
    QByteArray answer;
    if (!socket.waitForBytesWritten(remaining()) || !readExactly(socket, answer, 1, deadline)) {
        seen.refusal = ServerRefusal::Unreachable;
        return seen;
    }
    if (answer != "S") {
        seen.refusal = ServerRefusal::NoTls;
        return seen;
    }
    const QString file = address.sslRootCert.trimmed();
    QSslConfiguration configuration = socket.sslConfiguration();
    configuration.setProtocol(QSsl::TlsV1_2OrLater);
    if (!file.isEmpty()) {
        const QList<QSslCertificate> trusted = QSslCertificate::fromPath(file, QSsl::Pem);
        if (trusted.isEmpty()) {
            seen.refusal = ServerRefusal::CertificateRejected;
            return seen;
        }
        configuration.setCaCertificates(trusted);
        configuration.setPeerVerifyMode(QSslSocket::VerifyPeer);
    } else {
        // Read only: the fingerprint decides below, before anything is sent.
        configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
    }
    socket.setSslConfiguration(configuration);
    socket.setPeerVerifyName(host);
    const bool nameChecked = effectiveSslMode(address) == u"verify-full"_s;
    QObject::connect(&socket, &QSslSocket::sslErrors, &socket, [&socket, nameChecked](const QList<QSslError> &errors) {
        if (nameChecked)
            return;
        for (const QSslError &e : errors)
            if (e.error() != QSslError::HostNameMismatch)
                return;
        socket.ignoreSslErrors();
    });
    socket.startClientEncryption();
    if (!socket.waitForEncrypted(remaining())) {
        seen.refusal = ServerRefusal::CertificateRejected;
        return seen;
    }
    const QList<QSslCertificate> chain = socket.peerCertificateChain();
    if (chain.isEmpty()) {
        seen.refusal = ServerRefusal::CertificateRejected;
        return seen;
    }
    seen.fingerprint = fingerprintText(chain.first());
    seen.subject = chain.first().subjectInfo(QSslCertificate::CommonName).join(u", "_s);
    if (chain.last().isSelfSigned())
        seen.anchorPem = chain.last().toPem();
    if (file.isEmpty()) {
        if (seen.anchorPem.isEmpty()) {
            // Signed by an authority the server does not show: only its
            // certificate file can vouch for it.
            seen.refusal = ServerRefusal::CertificateRejected;
            return seen;
        }
        if (address.pinnedFingerprint.isEmpty())
            return seen;  // first use: nothing more before the operator confirms
        if (address.pinnedFingerprint.compare(seen.fingerprint, Qt::CaseInsensitive) != 0) {
            seen.refusal = ServerRefusal::CertificateChanged;
            return seen;
        }
    }
    seen.scramWithBinding = offersScramWithBinding(socket, address, deadline);
    socket.abort();
    return seen;
}

ConnectionSecurity connectionSecurity(const QSqlDatabase &database)
{
    ConnectionSecurity security;
    PGconn *c = detail::pgconnOf(database);
    if (!c || PQstatus(c) != CONNECTION_OK)
        return security;
    security.open = true;
    const QString host = QString::fromUtf8(PQhost(c));
    security.localSocket = host.startsWith(u'/') || host.startsWith(u'@');
    security.tls = PQsslInUse(c) != 0;
    if (security.tls)
        security.protocol = QString::fromUtf8(PQsslAttribute(c, "protocol"));
    if (PQconninfoOption *options = PQconninfo(c)) {
        for (PQconninfoOption *o = options; o->keyword; ++o) {
            const QByteArray key(o->keyword);
            const QString value = o->val ? QString::fromUtf8(o->val) : QString();
            if (key == "sslmode")
                security.sslMode = value;
            else if (key == "channel_binding")
                security.channelBinding = value == u"require"_s;
        }
        PQconninfoFree(options);
    }
    return security;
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
    // Every statement the connection prepared is planned for the values of
    // each run. Left to itself the server switches a statement to a plan
    // made without its values from its sixth run on, and a period's read
    // then walks the whole ledger the same way for a day as for ten years
    // (a window's search took four times as long from its sixth time).
    run(database, u"SET plan_cache_mode = %1"_s.arg(QLatin1String(detail::kSessionPlanMode)));
    // No statement of the program is compiled by the server's just-in-time
    // compiler: the reads priced past its threshold are single passes of a
    // few hundred ms over a whole ledger, and compiling one cost 0.15-0.2 s
    // of it (worktable.h). Off for the session, the planner scopes that turn
    // it off find it off and send nothing for it.
    run(database, u"SET jit = off"_s);
    detail::newSessionSettings(database, {{u"jit"_s, u"off"_s}});
    // The values a statement takes by its rows' keys (db::RowValues), one
    // row per key with its numbers as an array: made once with the session, outside any transaction, so that no write
    // spends a statement on it. Only where the role may make temporary
    // tables: a set's database grants the desks' role that, the list's
    // database does not (a desk only reads and renames sets there, and no
    // statement of the list takes row values), so the desks' role keeps no
    // right it does not use.
    run(database, u"DO $$ BEGIN IF has_database_privilege(current_database(), 'TEMPORARY') THEN "
                  "CREATE TEMP TABLE IF NOT EXISTS jxc_row_values (k bigint primary key, v double precision[]) "
                  "ON COMMIT DELETE ROWS; END IF; END $$"_s);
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

// Gives a connection just opened the settings of the program's sessions.
// The temporary tables these make come with every session, so they are no
// operation's own: the connection counts as having made none, and as one
// whose operations' tables went with the old session when `tablesGone`.
void prepareNewSession(const QSqlDatabase &database, bool tablesGone)
{
    prepareServerSession(database);
    const std::lock_guard<std::mutex> lock(g_lostMutex);
    g_temporaryTables.remove(database.connectionName());
    if (tablesGone)
        g_temporaryTablesGone.insert(database.connectionName());
    else
        g_temporaryTablesGone.remove(database.connectionName());
}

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
        }
        prepareNewSession(opened, false);
    });
}

} // namespace

namespace {

// Over TCP: the server's certificate checked on a connection of its own
// before the one that carries the password (libpq checks it again there,
// against the same file or pinned certificate). The parameters gain
// channel_binding=require where the server offers SCRAM with binding.
// Throws DbError (nothing sent) when the server is not to be trusted.
void checkBeforePassword(const ServerAddress &address, QList<QPair<QString, QString>> &parameters)
{
    if (reachedThroughLocalSocket(address))
        return;
    const ServerCertificate seen = inspectServerCertificate(address);
    QString why;
    switch (seen.refusal) {
    case ServerRefusal::None:
        if (address.sslRootCert.trimmed().isEmpty() && address.pinnedFingerprint.isEmpty())
            why = u"数据库服务器的证书尚未确认，没有连接（密码没有发出）。"_s;
        break;
    case ServerRefusal::Unreachable:
        why = u"could not connect to server %1 port %2"_s.arg(address.host).arg(address.port);
        break;
    case ServerRefusal::NoTls:
        why = u"数据库服务器没有提供加密连接，没有连接（密码没有发出）。"_s;
        break;
    case ServerRefusal::CertificateChanged:
        why = u"数据库服务器的证书与已确认的证书不同，已拒绝连接（密码没有发出）。"_s;
        break;
    default:
        why = u"数据库服务器的证书没有通过核对，已拒绝连接（密码没有发出）。"_s;
        break;
    }
    if (!why.isEmpty())
        throw DbError(why, address.database);
    if (seen.scramWithBinding)
        parameters.append({u"channel_binding"_s, u"require"_s});
}

} // namespace

QSqlDatabase openServerConnection(const QString &connectionName, const ServerAddress &address)
{
    QList<QPair<QString, QString>> parameters = serverConnectionParameters(address);
    checkBeforePassword(address, parameters);
    QStringList options;
    for (const auto &[key, value] : parameters + connectionDeadlineParameters())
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
        ? u"CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE 'C' LC_CTYPE 'C'"_s.arg(detail::quotedServerName(name))
        : u"CREATE DATABASE %1 TEMPLATE %2"_s.arg(detail::quotedServerName(name), detail::quotedServerName(templateName));
    withoutReadDeadline(maintenance, [&] { run(maintenance, sql); });
}

void dropServerDatabase(QSqlDatabase maintenance, const QString &name)
{
    withoutReadDeadline(maintenance,
                        [&] { run(maintenance, u"DROP DATABASE IF EXISTS %1 WITH (FORCE)"_s.arg(detail::quotedServerName(name))); });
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
    bool tablesGone = false;
    {
        const std::lock_guard<std::mutex> lock(g_lostMutex);
        tablesGone = g_temporaryTables.remove(name) || g_temporaryTablesGone.contains(name);
    }
    try {
        prepareNewSession(database, tablesGone);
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
        {u"42501"_s, ServerRefusal::NoRights},       // insufficient_privilege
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
    if (has("permission denied"))
        return ServerRefusal::NoRights;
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

// libpq's connection text for an address and its parameters (a text, not
// keyword arrays: an empty value given there stands, where an array's empty
// value lets libpq's environment variables in).
QByteArray pqConnectionText(const ServerAddress &address, const QList<QPair<QString, QString>> &parameters)
{
    QStringList parts;
    const auto add = [&parts](const QString &key, const QString &value) {
        parts << key + u'=' + conninfoValue(value);
    };
    if (!address.host.isEmpty())
        add(u"host"_s, address.host);
    add(u"port"_s, QString::number(address.port));
    if (!address.database.isEmpty())
        add(u"dbname"_s, address.database);
    if (!address.user.isEmpty())
        add(u"user"_s, address.user);
    if (!address.password.isEmpty())
        add(u"password"_s, address.password);
    for (const auto &[key, value] : parameters)
        add(key, value);
    return parts.join(u' ').toUtf8();
}

} // namespace

ServerRefusal probeServer(const ServerAddress &address)
{
    QList<QPair<QString, QString>> parameters = serverConnectionParameters(address);
    if (reachedThroughLocalSocket(address)) {
        // The ping goes through the same socket; a server asking for a
        // password there is on this machine.
        if (PQping(pqConnectionText(address, parameters).constData()) == PQPING_NO_RESPONSE)
            return ServerRefusal::Unreachable;
    } else {
        const ServerCertificate seen = inspectServerCertificate(address);
        if (seen.refusal != ServerRefusal::None)
            return seen.refusal;
        if (address.sslRootCert.trimmed().isEmpty() && address.pinnedFingerprint.isEmpty())
            return ServerRefusal::CertificateUnconfirmed;
        if (seen.scramWithBinding)
            parameters.append({u"channel_binding"_s, u"require"_s});
    }
    PqConnection c;
    c.conn = PQconnectdb(pqConnectionText(address, parameters).constData());
    if (!c.conn)
        return ServerRefusal::Other;
    if (PQstatus(c.conn) != CONNECTION_OK) {
        if (PQconnectionNeedsPassword(c.conn))
            return ServerRefusal::PasswordNeeded;
        const ServerRefusal r = classifyServerError(QString(), QString::fromUtf8(PQerrorMessage(c.conn)));
        // The server answered the inspection: silence now is the TLS
        // handshake's.
        if (r == ServerRefusal::Unreachable && !reachedThroughLocalSocket(address))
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
