#!/usr/bin/env bash
# Builds a release build into build-release/ with Debian's compiler and linker flags and packs
# it into build-release/kolvi_<version>_amd64.deb, then has lintian check the package.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
OUT="${PACKAGE_BUILD_DIR:-$ROOT/build-release}"
KOLVI_NO_BUILD=1 source "$ROOT/scripts/setup.sh"

# The flags a Debian build uses: hardening, source paths relative to the tree, and -O2 (the
# release type adds only NDEBUG; g++ 12 at -O3 warns falsely about std::string copies).
cd "$ROOT"
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags="$(dpkg-buildflags --get LDFLAGS)"

cmake -S "$ROOT" -B "$OUT" -DCMAKE_BUILD_TYPE=Release -DKOLVI_TESTS=OFF -DKOLVI_BENCH=OFF \
  -DKOLVI_SANITIZE=OFF -DCMAKE_CXX_FLAGS_RELEASE=-DNDEBUG "-DCMAKE_CXX_FLAGS=$cxxflags" \
  "-DCMAKE_EXE_LINKER_FLAGS=$ldflags" >/dev/null
# Everything the default target holds: cpack would build what is missing anyway.
cmake --build "$OUT" -j"$(nproc)"

cd "$OUT"
rm -f kolvi_*.deb
cpack -G DEB >/dev/null
deb=("$OUT"/kolvi_*.deb)
lintian --fail-on error,warning --info "${deb[0]}"
echo "Built ${deb[0]}"
echo "Install it with: sudo apt-get install ${deb[0]}"
