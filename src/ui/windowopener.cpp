/*
 * Holds one process-wide function that opens windows by name, and falls back to a notice while
 * none is installed.
 */
#include "ui/windowopener.h"

#include "core/base/prompt.h"

namespace jxc {

namespace {
OpenWindowFunction &opener()
{
    static OpenWindowFunction f;
    return f;
}
} // namespace

OpenWindowFunction setOpenWindowFunction(OpenWindowFunction open)
{
    // A moved-from std::function has unspecified content, so the slot is assigned at once.
    OpenWindowFunction old = std::move(opener());
    opener() = std::move(open);
    return old;
}

bool openWindowByName(const QString &windowName)
{
    if (opener())
        return opener()(windowName);
    prompt().information(kNotAvailableText, kTitleSystem, PromptIcon::Information);
    return false;
}

} // namespace jxc
