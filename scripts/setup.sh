#!/usr/bin/env bash
# Installs the Debian packages the build needs (when missing), then configures and builds
# into build/. Sourced by run.sh and test.sh; package.sh sources it with KOLVI_NO_BUILD=1
# and builds its own way.
set -euo pipefail

KOLVI_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
BUILD_DIR="${BUILD_DIR:-$KOLVI_ROOT/build}"

packages=(cmake make g++ pkg-config qt6-base-dev libgl-dev libssl-dev libgtest-dev libgmock-dev
          qt6-translations-l10n fonts-wqy-microhei fonts-arphic-uming fonts-dejavu-core
          fonts-liberation coreutils strace xvfb xauth x11-utils xdotool openbox libx11-dev
          btrfs-progs xfsprogs dpkg-dev file lintian desktop-file-utils dosfstools fusefat
          exfat-fuse exfatprogs ntfs-3g fuse3 mtools appstream at-spi2-core dbus-daemon
          python3-pyatspi shared-mime-info ${KOLVI_EXTRA_PACKAGES:-})
source "$KOLVI_ROOT/scripts/packages.sh"
install_missing "${packages[@]}"

if [ -z "${KOLVI_NO_BUILD:-}" ]; then
  cmake -S "$KOLVI_ROOT" -B "$BUILD_DIR" -DCMAKE_BUILD_TYPE=RelWithDebInfo ${KOLVI_CMAKE_ARGS:-} >/dev/null
  cmake --build "$BUILD_DIR" -j"$(nproc)"
fi
