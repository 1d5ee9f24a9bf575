/*
 * Builds the text pieces of a gateway request (nonce, joined text, MD5 and XML body), writes files
 * to the tmp folder and reduces a typed gateway address to its host and port. joinSignParams and
 * makeCdataXml both read entries through splitEntry, so they see the same name and value for an
 * entry. No function here keeps state between calls.
 */
#include "core/base/request.h"

#include "core/db/db.h"

#include <QCryptographicHash>
#include <QDir>
#include <QRandomGenerator>
#include <QSaveFile>
#include <QUrl>

namespace jxc {

namespace {

void splitEntry(const QString &entry, QString &name, QString &value)
{
    // Only the first "=" separates: "a=b=c" gives the name "a" and the value "b=c".
    const qsizetype eq = entry.indexOf(QLatin1Char('='));
    if (eq < 0) {
        name = entry;
        value.clear();
    } else {
        name = entry.left(eq);
        value = entry.mid(eq + 1);
    }
}

} // namespace

QString makeNonceStr()
{
    QRandomGenerator *rng = QRandomGenerator::system();
    QString out;
    out.reserve(32);
    for (int i = 0; i < 32; ++i)
        out += kNonceAlphabet.at(int(rng->bounded(quint32(kNonceAlphabet.size()))));
    return out;
}

QString joinSignParams(const QStringList &params)
{
    QString out;
    for (qsizetype i = 0; i < params.size(); ++i) {
        QString name, value;
        splitEntry(params.at(i), name, value);
        if (i > 0)
            out += QLatin1Char('&');
        // An entry without "=" gains one here: "a" is joined as "a=".
        out += name + QLatin1Char('=') + value;
    }
    return out;
}

QString makeCdataXml(const QStringList &params)
{
    QString out = QStringLiteral("<xml> ");
    for (const QString &entry : params) {
        QString name, value;
        splitEntry(entry, name, value);
        // "]]>" would end the section: close it after "]]" and open the next
        // one for ">" (the standard split; the parsed text is unchanged).
        value.replace(QStringLiteral("]]>"), QStringLiteral("]]]]><![CDATA[>"));
        // The name is written as it stands, so the caller must pass a valid XML element name.
        out += QLatin1Char('<') + name + QStringLiteral("><![CDATA[") + value + QStringLiteral("]]></") + name
            + QLatin1Char('>');
    }
    return out + QStringLiteral("</xml>");
}

QString md5UpperHex(const QString &text)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Md5).toHex().toUpper());
}

QString tmpFolder() { return db::sharedFolder() + QStringLiteral("/tmp"); }

void writeTmpUtf8File(const QString &fileName, const QString &content)
{
    try {
        // The name is appended to the folder path, so a separator or ".." could lead out of the
        // tmp folder.
        if (fileName.isEmpty() || fileName == QLatin1String(".") || fileName == QLatin1String("..")
            || fileName.contains(QLatin1Char('/')) || fileName.contains(QLatin1Char('\\'))
            || fileName.contains(QChar(0)))
            return;
        const QString folder = tmpFolder();
        if (!QDir().mkpath(folder))
            return;
        // QSaveFile replaces the target only on commit, so a failed or short write leaves an
        // earlier file of that name intact.
        QSaveFile file(folder + QLatin1Char('/') + fileName);
        if (!file.open(QIODevice::WriteOnly))
            return;
        QByteArray bytes("\xEF\xBB\xBF", 3);
        bytes += content.toUtf8();
        if (file.write(bytes) != bytes.size()) {
            file.cancelWriting();
            return;
        }
        file.commit();
    } catch (...) {
        // Swallowed, as designed: the content is simply not written.
    }
}

bool gatewayHostFromText(const QString &text, QString *host)
{
    host->clear();
    const QString t = text.trimmed();
    if (t.isEmpty())
        return true;
    const qsizetype scheme = t.indexOf(QStringLiteral("://"));
    if (scheme >= 0 && t.left(scheme).compare(QLatin1String("https"), Qt::CaseInsensitive) != 0)
        return false;
    const QString whole = scheme >= 0 ? QStringLiteral("https") + t.mid(scheme) : QStringLiteral("https://") + t;
    const QUrl url(whole, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment())
        return false;
    const QString path = url.path();
    if (!path.isEmpty() && path != QLatin1String("/") && path != QLatin1String("/pay/gateway"))
        return false;
    // The authority as written must be the whole of what QUrl read: no
    // spaces or other characters it would have mended quietly.
    const QString name = url.host(QUrl::FullyEncoded);
    // A colon can occur in the host because QUrl returns an IPv6 address without its brackets;
    // they are put back below.
    for (const QChar c : name)
        if (!(c.isLetterOrNumber() || c == u'.' || c == u'-' || c == u':' || c == u'_'))
            return false;
    *host = name.contains(u':') ? u'[' + name + u']' : name;
    if (url.port() > 0)
        *host += u':' + QString::number(url.port());
    else if (whole.section(u'/', 2, 2).endsWith(u':'))
        return false;
    return true;
}

} // namespace jxc
