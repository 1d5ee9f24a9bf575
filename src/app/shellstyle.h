// The look shared by every window of the program: style, palette and font.
#pragma once

class QApplication;

namespace jxc {

void applyShellStyle(QApplication &app);

} // namespace jxc
