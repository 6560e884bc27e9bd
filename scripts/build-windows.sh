#!/usr/bin/env bash
# Cross-builds the Windows program (kolvi.exe, when ui/win32 is there) and the Windows test
# programs into build-win/ with mingw-w64, installing the Debian packages that are missing.
set -euo pipefail

KOLVI_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
WIN_BUILD_DIR="${WIN_BUILD_DIR:-$KOLVI_ROOT/build-win}"

packages=(cmake make g++-mingw-w64-x86-64-posix wine64 wine googletest locales fonts-wine
          fonts-wqy-microhei)
source "$KOLVI_ROOT/scripts/packages.sh"
install_missing "${packages[@]}"

cmake -S "$KOLVI_ROOT" -B "$WIN_BUILD_DIR" -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$KOLVI_ROOT/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build "$WIN_BUILD_DIR" -j"$(nproc)"
if [ -f "$WIN_BUILD_DIR/ui/win32/kolvi.exe" ]; then
  echo "Built $WIN_BUILD_DIR/ui/win32/kolvi.exe and $WIN_BUILD_DIR/cli/kolvi-cli.exe"
fi
