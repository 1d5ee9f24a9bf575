// The note an audit shows while it posts a document's lines.
#pragma once

#include <QString>

namespace jxc {

// Shown (with how far it is) while an audit posts the lines of a document:
// a document of thousands of lines takes seconds, and the window keeps
// painting meanwhile.
inline const QString kAuditProgressText = QStringLiteral("正在审核单据，请稍候……");

} // namespace jxc
