// A server account set's connection: where it lives (the address and the
// connection's parameters, the desk's name on the server), opening it with
// the session every statement of the program expects, the deadlines that
// bound a wait for a network gone silent, opening it again after it was
// lost, and why a server refused it. Databases of a server are made and
// dropped here too.
#pragma once

#include <functional>

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSqlDatabase>
#include <QString>

namespace jxc::db {

// --- server connections -----------------------------------------------------

enum class ServerRefusal;  // why a server refused (below)

// Where a server account set lives. The password is never stored by the
// program: empty, libpq reads its password file (~/.pgpass, mode 0600, or
// PGPASSFILE); otherwise it is what the operator typed at login.
struct ServerAddress {
    QString host;     // a name, an address, or a socket folder (starting with '/')
    int port = 5432;
    QString database;
    QString user;
    // How a server reached over the network proves itself: "verify-ca"
    // checks its certificate against sslRootCert only; anything else (empty,
    // or a weaker libpq mode kept by an older desk) is "verify-full", which
    // checks the server's name too. A socket on this machine needs neither.
    QString sslMode;
    // The certificate file the desk trusts (the server's own, or the
    // authority that signed it). Empty: the server's certificate is trusted
    // on first use, by the fingerprint pinned below.
    QString sslRootCert;
    // Trust on first use: the SHA-256 fingerprint of the server's own
    // certificate ("AB:CD:..", as openssl x509 -fingerprint -sha256 shows
    // it) and the PEM of the self-signed certificate its chain ends in
    // (libpq checks the chain against it before a password is sent).
    QString pinnedFingerprint;
    QByteArray pinnedCertificate;
    QString password;
};

// Whether an address is a socket on this machine (a folder starting with
// '/' or '@'; empty: libpq's default, unless PGHOST names a host): no
// network, no TLS needed. Any other host is reached over TCP and only with
// TLS whose certificate was checked.
bool reachedThroughLocalSocket(const ServerAddress &address);
// The sslmode a connection to an address uses: "disable" for a local
// socket, else "verify-ca" or "verify-full" (see ServerAddress::sslMode).
QString effectiveSslMode(const ServerAddress &address);
// A certificate file path the connection options can carry: not empty of
// meaning, without ';' (the driver's separator of its options) and without
// control characters. Throws AppError (in the operator's words) otherwise.
void checkCertificatePath(const QString &path);

// The libpq connection parameters of an address beyond host, port,
// database, user and password: hostaddr (empty: PGHOSTADDR never
// redirects), sslmode (effectiveSslMode), sslrootcert (the desk's file, or
// the pinned certificate written to a private file of this run), gssencmode
// (off: TLS is the only encryption), connect_timeout and application_name.
// Throws AppError for an sslmode libpq does not know or a certificate path
// it cannot take.
QList<QPair<QString, QString>> serverConnectionParameters(const ServerAddress &address);

// What a server reached over TCP shows before anything secret is sent: a
// connection of its own asks for TLS (PostgreSQL's SSLRequest) and reads
// the server's certificate. Checked against the desk's certificate file
// when one is given (the name too, for verify-full) or against the pinned
// fingerprint; only then does it send a startup (user and database, no
// password) to learn whether the server offers SCRAM with channel binding.
struct ServerCertificate {
    // None, Unreachable, NoTls, CertificateRejected (the handshake or the
    // desk's file refused it; a chain without a self-signed end when nothing
    // is given), CertificateChanged (the pinned fingerprint differs).
    ServerRefusal refusal{};
    QString fingerprint;     // SHA-256 of the server's own certificate
    QByteArray anchorPem;    // the self-signed certificate its chain ends in
    QString subject;         // the certificate's common name, for the operator
    bool scramWithBinding = false;  // the server offers SCRAM-SHA-256-PLUS
};
ServerCertificate inspectServerCertificate(const ServerAddress &address);

// How an open server connection is protected, as libpq reports it.
struct ConnectionSecurity {
    bool open = false;
    bool localSocket = false;
    bool tls = false;
    QString protocol;   // e.g. "TLSv1.3"
    QString sslMode;
    bool channelBinding = false;  // channel_binding=require
};
ConnectionSecurity connectionSecurity(const QSqlDatabase &database);

// The desk's name on the server, the application_name of its connections:
// "jxc/<machine>/<process id>" and, after a login, "/<operator's code>";
// letters, digits, '.', '-' and '_' only (others become '_'), well within
// the server's 63 bytes. Other desks list it (pg_stat_activity).
QString deskApplicationName();
// After a login: the operator's code goes into the name of the desk's
// connections opened from now on and into the session of `database` when it
// is an open server connection ('' forgets the operator).
void setDeskOperator(const QString &operatorCode, const QSqlDatabase &database);

// The libpq parameters that bound how long a connection waits for a network
// that no longer answers (keepalives, tcp_user_timeout); every server
// connection of the program has them besides serverConnectionParameters.
QList<QPair<QString, QString>> connectionDeadlineParameters();

// Before a statement outside a transaction: a server connection found lost
// (libpq's CONNECTION_BAD, or closed after a reopening that failed) is
// opened again with its address, options and session settings, and the
// statements prepared on the old one are forgotten. Nothing for a working
// connection, a SQLite one, or inside a transaction (whose statements fail
// with the loss: the server rolled the transaction back). Throws
// ServerConnectionLost while the server cannot be reached.
void reopenIfLost(QSqlDatabase database);
// A check of a server connection opened again by reopenIfLost, run before
// the statement that reopened it: it throws to refuse the connection (which
// is closed again and stays lost). The account-set layer refuses so an
// account set another desk holds alone (a restore running).
void setReopenCheck(std::function<void(const QSqlDatabase &)> check);

// --- why a server refused -------------------------------------------------------

enum class ServerRefusal {
    None,
    Unreachable,          // no answer at that host and port
    PasswordNeeded,       // the server asks for a password and none was given
    WrongPassword,        // the server refused the user or the password
    NoDatabase,           // no database of that name on the server
    CertificateRejected,  // the server's certificate failed the check against the desk's file
    NoTls,                // a server over the network that offers no TLS
    CertificateUnconfirmed,  // trust on first use: the operator has not confirmed the fingerprint
    CertificateChanged,   // the pinned fingerprint differs from the server's certificate
    NotOurBooks,          // a database without the program's tables or version
    VersionTooNew,        // books of a later version of the program
    ServerTooOld,         // older than PostgreSQL 15, or without citext
    NoRights,             // the role may not read or write what it needs (the list, the books)
    Other,
};

// The operator's words for a refusal are the sets room's
// (serverRefusalText in core/sets): it decides the refusals of the books.
// What a failed connection means, from the server's SQLSTATE when the
// driver reports one, else from libpq's message (server and client texts as
// PostgreSQL writes them in English; the certificate checks' words come
// from OpenSSL).
ServerRefusal classifyServerError(const QString &sqlState, const QString &message);
// Tries an address: over TCP first its certificate (inspectServerCertificate;
// nothing pinned and no file: CertificateUnconfirmed), then with libpq
// itself: whether the server answers at all (PQping, local sockets), whether it lets the user in (a missing password told apart from
// a wrong one), and whether it is new enough (15 or later, citext
// available). None when the program can work with it.
ServerRefusal probeServer(const ServerAddress &address);
// The smallest server version the program works with (PQserverVersion).
inline constexpr int kOldestServerVersion = 150000;

// The address libpq's own variables give (PGHOST, PGPORT, PGUSER, PGDATABASE,
// PGSSLMODE): what tools and the tests reach.
ServerAddress serverAddressFromEnvironment();

// Opens a PostgreSQL connection under a connection name of the caller's and
// prepares its session the way every statement of the program expects it
// (UTF-8, float texts that read back exactly, no notices). Over TCP the
// server's certificate is inspected first: nothing is sent to a server
// without TLS, with a certificate that fails the check or that nobody
// confirmed; channel_binding=require where it offers SCRAM with binding.
// Throws DbError when the server cannot be reached or refuses the login.
QSqlDatabase openServerConnection(const QString &connectionName, const ServerAddress &address);
// A second connection to the server database `like` is connected to (same
// address, user, password and settings), under `connectionName`.
QSqlDatabase openAnotherServerConnection(const QSqlDatabase &like, const QString &connectionName);
// Opens the account-set connection on a server account set.
void connectServerDatabase(const ServerAddress &address);

// Makes a new, empty server database for an account set (through a
// connection to another database of the same server, e.g. "postgres"):
// UTF-8 with the byte order of the "C" locale, so that texts sort and compare
// exactly as in a SQLite file; `templateName` copies an existing database.
void createServerDatabase(QSqlDatabase maintenance, const QString &name, const QString &templateName = {});
// Drops a server database (its connections are ended by the server).
void dropServerDatabase(QSqlDatabase maintenance, const QString &name);

} // namespace jxc::db
