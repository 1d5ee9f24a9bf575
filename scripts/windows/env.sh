# Shared settings of the Windows cross-build (sourced, not run).
# JXC_WIN_CACHE: the folder outside the checkout that keeps what is built once
# (Debian's sources, Qt, the libraries); a second run reuses it.
: "${JXC_WIN_CACHE:=/var/cache/jxc-windows}"
JXC_WIN_SRC="$JXC_WIN_CACHE/src"          # unpacked source packages
JXC_WIN_WORK="$JXC_WIN_CACHE/work"        # build folders of the libraries
JXC_WIN_DEPS="$JXC_WIN_CACHE/deps"        # SQLite, zlib, OpenSSL, libpq, ... (bin/ lib/ include/)
JXC_WIN_QT="$JXC_WIN_CACHE/qt6"           # Qt for Windows
JXC_WIN_TOOLCHAIN="$JXC_WIN_CACHE/toolchain.cmake"
JXC_WIN_JOBS="${JXC_WIN_JOBS:-${JXC_JOBS:-4}}"
JXC_WIN_HOST=x86_64-w64-mingw32
export JXC_WIN_CACHE JXC_WIN_SRC JXC_WIN_WORK JXC_WIN_DEPS JXC_WIN_QT JXC_WIN_TOOLCHAIN JXC_WIN_JOBS

shopt -s inherit_errexit

# stamp FILE: true when FILE exists (the step that makes it is done).
stamp() { [ -e "$1" ]; }

# fetch_source PKG: unpacks Debian's source package PKG under $JXC_WIN_SRC once
# and prints the unpacked folder.
fetch_source() {
  local pkg="$1" dir="$JXC_WIN_SRC/$1"
  if [ ! -e "$dir/.unpacked" ]; then
    rm -rf "$dir"; mkdir -p "$dir"
    ( cd "$dir" && apt-get -o Dir::Etc::SourceList="$JXC_WIN_CACHE/apt/sources.list" \
        -o Dir::Etc::SourceParts=/nonexistent -o Dir::State::Lists="$JXC_WIN_CACHE/apt/lists" \
        source -qq "$pkg" >&2 ) || return 1
    touch "$dir/.unpacked"
  fi
  [ -e "$dir/.unpacked" ] || return 1
  find "$dir" -mindepth 1 -maxdepth 1 -type d | head -1
}
