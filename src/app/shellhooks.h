// Hooks of the shell that later windows fill: the skin steps and the tip of
// the day. An empty hook does nothing.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace jxc {

struct ShellHooks {
    // Applies a skin by name (the first skin of jxc_skin before the login).
    std::function<void(const QString &skinName)> changeSkin;
    // Applies the logged-in operator's own skin (last step of the login).
    std::function<void()> setAdminSkin;
    // Shows the tip of the day modally (after login, when cs_mryt is not off).
    std::function<void(QWidget *parent)> showTipOfDay;
};

ShellHooks &shellHooks();

} // namespace jxc
