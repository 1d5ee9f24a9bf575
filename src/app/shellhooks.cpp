/*
 * Holds the one shared hook set, created empty on the first call and filled through the returned
 * reference.
 */
#include "app/shellhooks.h"

namespace jxc {

ShellHooks &shellHooks()
{
    static ShellHooks hooks;
    return hooks;
}

} // namespace jxc
