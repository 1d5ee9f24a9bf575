#!/usr/bin/env bash
# Builds, once, everything the Windows program links against into the cache
# (each step leaves a stamp; a second run skips what is done).
set -euo pipefail
here="$(dirname "$0")"
. "$here/env.sh"
bash "$here/toolchain.sh"
for step in sqlite zlib openssl libpq qt iconv freexl libzip xlsxwriter; do
  echo "windows: $step"
  bash "$here/$step.sh"
done
