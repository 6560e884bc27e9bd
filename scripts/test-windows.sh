#!/usr/bin/env bash
# Builds the Windows test programs (build-windows.sh) and runs them with CTest under Wine,
# as a user that is not root: Wine lets root write and truncate read-only files, so only
# a plain user sees Windows' own read-only rules. Runs the suite twice: in the default
# code page (1252), and in a Chinese locale where the ANSI code page is 936.
# Arguments go to ctest (for instance -R Record).
set -euo pipefail

KOLVI_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
WIN_BUILD_DIR="${WIN_BUILD_DIR:-$KOLVI_ROOT/build-win}"
TEST_USER="${KOLVI_TEST_USER:-kolvitest}"
export WIN_BUILD_DIR
"$KOLVI_ROOT/scripts/build-windows.sh"

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

# The Chinese locale: Wine takes its ANSI code page from LANG.
if ! locale -a 2>/dev/null | grep -qix 'zh_CN.gbk'; then
  $sudo localedef -i zh_CN -f GBK zh_CN.GBK
fi

run_as=()
if [ "$(id -un)" != "$TEST_USER" ]; then
  if ! id "$TEST_USER" >/dev/null 2>&1; then
    $sudo useradd --create-home --shell /bin/bash "$TEST_USER"
  fi
  [ "$(id -u)" -eq 0 ] || [ "$(id -un)" = "$TEST_USER" ] || {
    echo "run as root or as $TEST_USER" >&2; exit 1; }
  run_as=($sudo runuser -u "$TEST_USER" --)
fi
test_home="$(getent passwd "$TEST_USER" | cut -d: -f6)"

# The test user may not even enter the checkout (one under /root, say): the tests run
# from a copy of the build tree in a fresh folder of its own under /tmp, with CTest's
# paths turned to the copy, removed again however the run ends.
WIN_BUILD_DIR="$(cd "$WIN_BUILD_DIR" && pwd -P)"
run_dir="$(mktemp -d /tmp/kolvi-wintest.XXXXXX)"
trap 'rm -rf -- "$run_dir"' EXIT
cp -a "$WIN_BUILD_DIR/." "$run_dir/"
rm -rf "$run_dir/Testing"
find "$run_dir" -name '*.cmake' -type f -print0 |
  KOLVI_FROM="$WIN_BUILD_DIR" KOLVI_TO="$run_dir" \
  xargs -0 -r perl -pi -e 's/\Q$ENV{KOLVI_FROM}\E/$ENV{KOLVI_TO}/g'
chown -R "$TEST_USER": "$run_dir"

run_suite() {  # locale, prefix name, ANSI code page the programs must see, ctest arguments...
  local lang="$1" prefix="$test_home/$2" codepage="$3"
  shift 3
  echo "== Windows tests under Wine as $TEST_USER, LANG=$lang"
  "${run_as[@]}" env -i HOME="$test_home" USER="$TEST_USER" PATH=/usr/bin:/bin \
    LANG="$lang" LC_ALL="$lang" KOLVI_EXPECT_ACP="$codepage" WINEPREFIX="$prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
    bash -c '
      set -e
      if [ ! -d "$WINEPREFIX" ]; then
        wineboot --init >/dev/null 2>&1
        # Headless: windows and boxes work without a display only with the null driver.
        wine reg add "HKCU\\Software\\Wine\\Drivers" /v Graphics /d null /f >/dev/null 2>&1
        wineserver -w
      fi
      wineserver -k 2>/dev/null || true  # one left by an interrupted run
      wineserver -p
      trap "wineserver -k" EXIT
      # Wine'"'"'s background programs start with the first program and keep its output open:
      # started here, they hold /dev/null, and CTest sees each test end when it ends.
      wine cmd /c exit >/dev/null 2>&1 </dev/null
      cd "$1"; shift
      ctest --output-on-failure -j2 "$@"
    ' _ "$run_dir" "$@"
}

run_suite C.UTF-8 wine-1252 1252 "$@"
run_suite zh_CN.GBK wine-936 936 "$@"
