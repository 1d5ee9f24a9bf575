// Opening a module window by its name from a library that cannot see the
// shell (the stock query opens the ledger detail, a document list opens
// another document kind). The main window installs the function; without
// it (tests of a single library, a window shown on its own) the call
// shows the shell's notice and opens nothing.
#pragma once

#include <QString>
#include <functional>

namespace jxc {

// The notice of a function that is not available yet.
inline const QString kNotAvailableText = QStringLiteral("该功能尚未开放，敬请期待！");

using OpenWindowFunction = std::function<bool(const QString &windowName)>;

// Installs the opener and returns the previous one (empty restores the
// default).
OpenWindowFunction setOpenWindowFunction(OpenWindowFunction open);

// Shows the named window modally through the shell; false when it was not
// shown (no shell, or the window is not available: the shell shows its
// notice then).
bool openWindowByName(const QString &windowName);

} // namespace jxc
