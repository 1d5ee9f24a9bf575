#!/usr/bin/env bash
# Writes the CMake toolchain file of the cross-build: Windows x86-64 through
# Debian's mingw-w64 compilers with posix threads (the win32-thread GCC 12
# has no std::thread or std::mutex), libraries looked up only in the
# mingw-w64 root, the libraries built here and Qt for Windows.
set -euo pipefail
. "$(dirname "$0")/env.sh"
mkdir -p "$JXC_WIN_CACHE"
cat > "$JXC_WIN_TOOLCHAIN.new" <<EOT
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER x86_64-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER x86_64-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER x86_64-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/x86_64-w64-mingw32 $JXC_WIN_QT $JXC_WIN_DEPS)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
EOT
mv "$JXC_WIN_TOOLCHAIN.new" "$JXC_WIN_TOOLCHAIN"
