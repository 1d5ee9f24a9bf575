// Request-building routines of the payment gateway: the nonce,
// the text that is signed, the XML body with CDATA sections and the UTF-8
// file writer of the tmp folder. The exchange itself (fields, sending,
// replies) belongs to the payment dialog of subsystem 3.
//
// A parameter list is a QStringList of "name=value" entries, read in list
// order (name = text before the first "=", value = text after it; an entry
// without "=" is a name with an empty value); the routines never sort it.
#pragma once

#include <QString>
#include <QStringList>

namespace jxc {

inline const QString kNonceAlphabet =
    QStringLiteral("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ");

// 32 characters drawn uniformly from kNonceAlphabet with the system's
// cryptographically seeded generator (QRandomGenerator::system()).
QString makeNonceStr();
// name=value pairs joined with "&" in list order ('' for an empty list).
QString joinSignParams(const QStringList &params);
// "<xml> " + "<name><![CDATA[value]]></name>" per entry + "</xml>". A value
// holding "]]>" is split across CDATA sections ("]]" ends one, ">" starts the
// next), so the body stays well-formed; other values byte for byte.
QString makeCdataXml(const QStringList &params);
// MD5 of the UTF-8 bytes of `text`, upper-case hexadecimal (the signature).
QString md5UpperHex(const QString &text);
// The gateway address setting (cs_wxhost) as it is kept: "host" or
// "host:port". Accepts that form or an https address pasted whole
// ("https://host[:port]" with no path, "/" or "/pay/gateway"), and gives
// host[:port] of it ('' for an empty text). False for any other text
// (another scheme or path, a user, a query, a bad host or port).
bool gatewayHostFromText(const QString &text, QString *host);
// The refusal of an address gatewayHostFromText does not take, with the
// form expected.
inline const QString kGatewayHostForm = QStringLiteral(
    "网关地址格式不正确！\r\n\r\n请填写：主机名[:端口]，例如 pay.example.com 或 pay.example.com:8443；"
    "\r\n也可粘贴完整地址 https://主机名[:端口]/pay/gateway。");

// The "tmp" folder beside the books' folder (db::sharedFolder).
QString tmpFolder();
// Writes EF BB BF and the UTF-8 content to tmp/<fileName> (created or
// replaced, the folder made when missing). Errors are swallowed: no message,
// the file is simply not written. A name holding "/" or "\", or "." / "..",
// is not written.
void writeTmpUtf8File(const QString &fileName, const QString &content);

} // namespace jxc
