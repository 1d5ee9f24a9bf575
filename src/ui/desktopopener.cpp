/*
 * Keeps the program's current opener in a pointer that is never null, falling back to the system
 * one.
 */
#include "ui/desktopopener.h"

#include <QDesktopServices>

namespace jxc {

namespace {
class SystemOpener : public DesktopOpener {
public:
    bool open(const QUrl &url) override { return QDesktopServices::openUrl(url); }
};

SystemOpener g_system;
DesktopOpener *g_opener = &g_system;
} // namespace

DesktopOpener &desktopOpener() { return *g_opener; }

DesktopOpener *setDesktopOpener(DesktopOpener *opener)
{
    // Null stands for the default, so handing the result back later restores the earlier state.
    DesktopOpener *old = g_opener == &g_system ? nullptr : g_opener;
    g_opener = opener ? opener : &g_system;
    return old;
}

} // namespace jxc
