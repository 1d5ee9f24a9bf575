// Search codes: the upper-case pinyin initials of the Chinese
// characters of a name, other characters kept (ASCII letters upper-cased).
//
// A text is converted to GB2312 (platform::toGb2312Bytes) character by
// character; a character that GB2312 cannot encode contributes nothing (as do
// characters without an initial), so GBK-only characters give nothing.
#pragma once

#include <QByteArray>
#include <QString>

namespace jxc {

// The search code of a text (getPyjm of the design, on a QString).
QString getPyjm(const QString &text);
// The designed byte algorithm on GB2312/GBK bytes.
QString getPyjmBytes(const QByteArray &ansi);
// Initial of one double-byte character: "A".."Z", " " (three level-2 holes)
// or '' (none).
QString getPyInitial(unsigned char lead, unsigned char trail);
// The GB2312 bytes of a text; characters that cannot be encoded are left out.
QByteArray toGb2312(const QString &text);

} // namespace jxc
