/*
 * Plays the gateway's side of a payment exchange on Qt's event loop, so it answers only while that
 * loop runs. Bytes of an accepted connection gather in m_buffers until head and body are complete;
 * the body is then parsed, recorded, checked and matched with a scripted answer. Wrong fields are
 * noted in problems and do not stop the reply, while a wrong sign gets a refusal instead of the
 * scripted answer. Answers have to be set before the client sends, or a NOT_SCRIPTED reply goes
 * out.
 */
#include "fakegateway.h"

#include "hosttool.h"
#include "testcertificates.h"
#include "trade/scanpay.h"

#include <QFile>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QTimer>
#include <QXmlStreamReader>
#include <memory>

namespace fakegw {

namespace {

// Bounds head and body together, for one connection's buffer.
constexpr qsizetype kMaxRequest = 64 * 1024;

QString name(const QString &pair) { return pair.section(u'=', 0, 0); }

// The sign is computed before it is appended, so it covers the other fields only. Values are cut
// at the first "=", so a value may itself contain one.
QByteArray replyXml(const Answer &a)
{
    QStringList fields = a.fields;
    QString sign = jxc::trade::signFields(fields, kKey);
    // Changes just the last character of a 32-character sign: one ending in 0 gets 1, one ending
    // in anything else gets 0, so the result never matches by chance.
    if (a.wrongSign)
        sign = sign.left(31) + (sign.endsWith(u'0') ? u'1' : u'0');
    fields.append(QStringLiteral("sign=") + sign);
    QString xml = QStringLiteral("<xml>");
    for (const QString &f : fields)
        xml += QStringLiteral("<%1><![CDATA[%2]]></%1>").arg(name(f), f.section(u'=', 1));
    return (xml + QStringLiteral("</xml>")).toUtf8();
}

} // namespace

// The second certificate is tried only after the first succeeds, so m_error keeps the first
// failure. The path getters may still return names after a failed openssl run; ask ok() first.
Certificates::Certificates()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    if (make(QStringLiteral("local"), QStringLiteral("/CN=127.0.0.1"), QStringLiteral("IP:127.0.0.1")))
        make(QStringLiteral("other"), QStringLiteral("/CN=gateway.example.invalid"),
             QStringLiteral("DNS:gateway.example.invalid"));
}

// The key is elliptic-curve and unencrypted (-nodes); served() and FakeGateway read it as QSsl::Ec
// with no passphrase, so a change of key type has to be made in all three places.
bool Certificates::make(const QString &name, const QString &subject, const QString &altName)
{
    const jxctest::HostToolRun p = jxctest::runHostTool(
        QStringLiteral("openssl"),
        {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("ec"),
             QStringLiteral("-pkeyopt"), QStringLiteral("ec_paramgen_curve:prime256v1"), QStringLiteral("-nodes"),
             QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), subject, QStringLiteral("-addext"),
             QStringLiteral("subjectAltName=") + altName, QStringLiteral("-keyout"), m_dir.filePath(name + ".key"),
             QStringLiteral("-out"), m_dir.filePath(name + ".pem")},
        20000);
    if (!p.ok()) {
        m_error = QStringLiteral("openssl failed: ") + QString::fromLocal8Bit(p.errors);
        return false;
    }
    return true;
}

bool Certificates::served() const
{
    QFile cert(localCert()), key(localKey());
    return cert.open(QIODevice::ReadOnly) && key.open(QIODevice::ReadOnly)
        && jxctest::qtServesCertificate(cert.readAll(), key.readAll(), QSsl::Ec);
}

Answer ok(const QStringList &fields)
{
    Answer a;
    a.fields = QStringList{QStringLiteral("status=0")} + fields;
    return a;
}

// Files that cannot be opened leave the server without a certificate, yet it still listens:
// listening() tells about the port only.
FakeGateway::FakeGateway(const QString &certFile, const QString &keyFile, int lifetimeMs)
    : m_server(new QSslServer(this))
{
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    QFile cert(certFile), key(keyFile);
    if (cert.open(QIODevice::ReadOnly) && key.open(QIODevice::ReadOnly)) {
        tls.setLocalCertificate(QSslCertificate(cert.readAll(), QSsl::Pem));
        tls.setPrivateKey(QSslKey(key.readAll(), QSsl::Ec, QSsl::Pem));
    }
    tls.setPeerVerifyMode(QSslSocket::VerifyNone);
    m_server->setSslConfiguration(tls);
    m_server->setHandshakeTimeout(5000);
    connect(m_server, &QTcpServer::pendingConnectionAvailable, this, &FakeGateway::accept);
    // Port 0 lets the system choose a free port, so port() and host() mean something only from
    // here on.
    m_server->listen(QHostAddress::LocalHost, 0);
    // The gateway goes away by itself.
    QTimer::singleShot(lifetimeMs, this, [this] {
        m_server->close();
        // keys() returns a copy, which the loop needs: abort() emits disconnected, and that
        // handler removes the socket from m_buffers.
        for (QTcpSocket *s : m_buffers.keys())
            s->abort();
    });
}

FakeGateway::~FakeGateway() { m_server->close(); }

bool FakeGateway::listening() const { return m_server->isListening(); }

quint16 FakeGateway::port() const { return m_server->serverPort(); }

void FakeGateway::accept()
{
    // One signal may stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        m_buffers.insert(socket, {});
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { readFrom(socket); });
        // The socket is still emitting here, so it is deleted later. Its drip timer is its child
        // and goes with it.
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            socket->deleteLater();
        });
    }
}

void FakeGateway::readFrom(QTcpSocket *socket)
{
    // Without this check operator[] would put back a buffer for a socket already removed.
    if (!m_buffers.contains(socket))
        return;
    QByteArray &buffer = m_buffers[socket];
    buffer += socket->readAll();
    if (buffer.size() > kMaxRequest) {
        // abort() removes the map entry that `buffer` refers to, so nothing may use it afterwards.
        socket->abort();
        return;
    }
    const qsizetype end = buffer.indexOf("\r\n\r\n");
    if (end < 0)
        return;
    const QList<QByteArray> lines = buffer.left(end).split('\n');
    // Stays 0 without the header. "Content-Length: 120" is cut after its 15-character name and
    // colon, which leaves 120.
    qsizetype length = 0;
    for (const QByteArray &l : lines)
        if (l.toLower().startsWith("content-length:"))
            length = l.mid(15).trimmed().toLongLong();
    // With the blank line found at 150 and a length of 200, the request is complete at 354 bytes.
    if (buffer.size() < end + 4 + length)
        return;
    const QByteArray requestLine = lines.value(0).trimmed();
    const QByteArray body = buffer.mid(end + 4, length);
    // Cleared before the reply, because an abort in handle() would leave the reference dangling.
    // The request line and body are already copies.
    buffer.clear();
    if (requestLine != "POST /pay/gateway HTTP/1.1") {
        problems.append(QStringLiteral("request line: ") + QString::fromLatin1(requestLine));
        socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
        socket->disconnectFromHost();
        return;
    }
    handle(socket, body);
}

// Reads the children of the root element in document order: <mch_id><![CDATA[77]]></mch_id> gives
// "mch_id=77", and text nested deeper is ignored. Only the first problem is kept, and the fields
// read so far are returned even then.
QStringList readRequest(const QByteArray &body, QString *problem)
{
    problem->clear();
    if (!body.startsWith("\xEF\xBB\xBF<xml> "))
        *problem = QStringLiteral("the body does not start with the byte-order mark and \"<xml> \"");
    QXmlStreamReader xml(body.mid(3));
    QStringList fields;
    QString current;
    QString value;
    int depth = 0;
    while (!xml.atEnd() && !xml.hasError()) {
        xml.readNext();
        if (xml.isStartElement()) {
            ++depth;
            if (depth == 2) {
                current = xml.name().toString();
                value.clear();
            }
        } else if (xml.isCharacters() && depth == 2) {
            if (!xml.isCDATA() && !xml.isWhitespace() && problem->isEmpty())
                *problem = QStringLiteral("a value outside CDATA: ") + current;
            value += xml.text();
        } else if (xml.isEndElement()) {
            if (depth == 2)
                fields.append(current + u'=' + value);
            --depth;
        }
    }
    if (xml.hasError() && problem->isEmpty())
        *problem = QStringLiteral("not well-formed: ") + xml.errorString();
    return fields;
}

void FakeGateway::handle(QTcpSocket *socket, const QByteArray &body)
{
    QString problem;
    const QStringList fields = readRequest(body, &problem);
    // Recorded before the checks, so malformed and repeated requests count too.
    requests.append(fields);
    if (!problem.isEmpty())
        problems.append(problem);

    // The set and the order of the fields, sign last and right.
    QStringList names;
    for (const QString &f : fields)
        names.append(name(f));
    const bool payment = fields.contains(QStringLiteral("service=") + jxc::trade::kPayService);
    const QStringList order = payment ? QStringList{"auth_code", "mch_id", "nonce_str", "body", "out_trade_no",
                                                    "total_fee", "service", "mch_create_ip", "sign"}
                                      : QStringList{"mch_id", "nonce_str", "out_trade_no", "service", "sign"};
    QStringList expected;
    // Only "body" may be absent, and only a payment lists it; every other name must be there, in
    // this order.
    for (const QString &n : order)
        if (names.contains(n) || (n != QLatin1String("body")))
            expected.append(n);
    if (names != expected)
        problems.append(QStringLiteral("fields: ") + names.join(u','));
    const QStringList unsigned_ = fields.mid(0, fields.size() - 1);
    const QString sign = fields.isEmpty() ? QString() : fields.last().section(u'=', 1);
    Answer a;
    // A wrong sign is not added to problems; it shows in the 400 reply. The scripted answer stays
    // unused.
    if (sign != jxc::trade::signFields(unsigned_, kKey)) {
        a.fields = {QStringLiteral("status=400"), QStringLiteral("err_msg=签名错误"), QStringLiteral("message=Authentication failed")};
    } else {
        a = answerFor(fields);
    }
    // Directly connected slots run before any reply byte is written and already find the request
    // in requests.
    Q_EMIT requestSeen();

    if (a.drop) {
        socket->abort();  // the request was taken; the client hears nothing back
        return;
    }
    // An empty but non-null raw is sent as an empty body.
    const QByteArray content = a.raw.isNull() ? replyXml(a) : a.raw;
    // Captures copies, since a delayed send runs after handle() has returned.
    auto send = [socket, a, content] {
        const QByteArray reason = a.httpStatus == 200 ? "OK" : "Internal Server Error";
        const QByteArray response = "HTTP/1.1 " + QByteArray::number(a.httpStatus) + ' ' + reason +
                                    "\r\nContent-Type: text/xml; charset=UTF-8\r\nConnection: close\r\nContent-Length: " +
                                    QByteArray::number(content.size()) + "\r\n\r\n" + content;
        if (a.dripMs > 0) {
            // One byte at a time, for as long as the client listens.
            auto *drip = new QTimer(socket);
            // The counter is shared because the lambda cannot change its own captures. A 300-byte
            // response at 100 ms a byte needs 30 s, longer than the default lifetime.
            auto sent = std::make_shared<qsizetype>(0);
            QObject::connect(drip, &QTimer::timeout, socket, [socket, drip, response, sent] {
                socket->write(response.mid((*sent)++, 1));
                if (*sent >= response.size()) {
                    drip->stop();
                    socket->disconnectFromHost();
                }
            });
            drip->start(a.dripMs);
            return;
        }
        socket->write(response);
        socket->disconnectFromHost();
    };
    if (a.delayMs > 0)
        QTimer::singleShot(a.delayMs, socket, send);  // dropped when the client has gone
    else
        send();
}

// A payment's answer stays and is given again for a repeated auth_code; each query uses up one
// queued answer. A request with no auth_code value is looked up as a query.
Answer FakeGateway::answerFor(const QStringList &fields)
{
    QString authCode, outTradeNo;
    for (const QString &f : fields) {
        if (name(f) == QLatin1String("auth_code"))
            authCode = f.section(u'=', 1);
        else if (name(f) == QLatin1String("out_trade_no"))
            outTradeNo = f.section(u'=', 1);
    }
    if (!authCode.isEmpty()) {
        if (m_payments.contains(authCode))
            return m_payments.value(authCode);
    } else {
        QList<Answer> &queue = m_queries[outTradeNo];
        if (!queue.isEmpty())
            return queue.takeFirst();
    }
    return ok({QStringLiteral("result_code=1"), QStringLiteral("err_code=NOT_SCRIPTED"),
               QStringLiteral("err_msg=未设定的请求")});
}

} // namespace fakegw
