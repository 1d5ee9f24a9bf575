// "Open with the desktop": the help page, the product's web page and any
// other document the shell hands to the system's default viewer go through
// this one interface, so tests can replace it and never start a viewer.
#pragma once

#include <QUrl>

namespace jxc {

class DesktopOpener {
public:
    virtual ~DesktopOpener() = default;
    // Opens a web address or a local file (QUrl::fromLocalFile) with the
    // system's default handler; false when no handler took it.
    virtual bool open(const QUrl &url) = 0;
};

// The program's opener (QDesktopServices unless replaced).
DesktopOpener &desktopOpener();
// Installs an opener and returns the previous one; nullptr restores the
// default. The caller keeps ownership.
DesktopOpener *setDesktopOpener(DesktopOpener *opener);

} // namespace jxc
