#!/usr/bin/env bash
# Builds a release build into build-release/ with Debian's compiler and linker flags and packs
# it into build-release/kolvi_<version>_amd64.deb, then has lintian check the package.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
OUT="${PACKAGE_BUILD_DIR:-$ROOT/build-release}"
KOLVI_NO_BUILD=1 source "$ROOT/scripts/setup.sh"

# The flags a Debian build uses: hardening, and source paths relative to the tree.
cd "$ROOT"
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags="$(dpkg-buildflags --get LDFLAGS)"

cmake -S "$ROOT" -B "$OUT" -DCMAKE_BUILD_TYPE=Release -DKOLVI_TESTS=OFF -DKOLVI_BENCH=OFF \
  -DKOLVI_SANITIZE=OFF "-DCMAKE_CXX_FLAGS=$cxxflags" "-DCMAKE_EXE_LINKER_FLAGS=$ldflags" >/dev/null
cmake --build "$OUT" -j"$(nproc)" --target kolvi kolvi_package_docs

cd "$OUT"
rm -f kolvi_*.deb
cpack -G DEB >/dev/null
deb=("$OUT"/kolvi_*.deb)
lintian --fail-on error,warning --info "${deb[0]}"
echo "Built ${deb[0]}"
echo "Install it with: sudo apt-get install ${deb[0]}"
