#!/usr/bin/env bash
# Cross-builds the Windows program (kolvi.exe, when ui/win32 is there) and the Windows test
# programs with mingw-w64: 64-bit into build-win/, 32-bit into build-win32/ (KOLVI_NO_WIN32=1
# leaves the 32-bit one out), installing the Debian packages that are missing.
set -euo pipefail

KOLVI_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
WIN_BUILD_DIR="${WIN_BUILD_DIR:-$KOLVI_ROOT/build-win}"
WIN32_BUILD_DIR="${WIN32_BUILD_DIR:-${WIN_BUILD_DIR%/}32}"

packages=(cmake make g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix wine64 wine googletest
          locales fonts-wine fonts-wqy-microhei)
source "$KOLVI_ROOT/scripts/packages.sh"
install_missing "${packages[@]}"

build() {  # build folder, toolchain file
  cmake -S "$KOLVI_ROOT" -B "$1" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$KOLVI_ROOT/cmake/$2" >/dev/null
  cmake --build "$1" -j"$(nproc)"
  if [ -f "$1/ui/win32/kolvi.exe" ]; then
    echo "Built $1/ui/win32/kolvi.exe and $1/cli/kolvi-cli.exe"
  fi
}
build "$WIN_BUILD_DIR" mingw-w64-x86_64.cmake
[ -n "${KOLVI_NO_WIN32:-}" ] || build "$WIN32_BUILD_DIR" mingw-w64-i686.cmake
