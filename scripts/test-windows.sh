#!/usr/bin/env bash
# Builds the Windows test programs (build-windows.sh) and runs them with CTest under Wine,
# as a user that is not root: Wine lets root write and truncate read-only files, so only
# a plain user sees Windows' own read-only rules. Runs the 64-bit suite twice: in the default
# code page (1252), and in a Chinese locale where the ANSI code page is 936; and the 32-bit
# suite once, in 936, in a 32-bit Wine prefix (KOLVI_NO_WIN32=1 leaves it out).
# Arguments go to ctest (for instance -R Record).
set -euo pipefail

KOLVI_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
WIN_BUILD_DIR="${WIN_BUILD_DIR:-$KOLVI_ROOT/build-win}"
WIN32_BUILD_DIR="${WIN32_BUILD_DIR:-${WIN_BUILD_DIR%/}32}"
TEST_USER="${KOLVI_TEST_USER:-kolvitest}"
export WIN_BUILD_DIR WIN32_BUILD_DIR
"$KOLVI_ROOT/scripts/build-windows.sh"

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

# 32-bit programs need Wine's 32-bit half (wine32, of dpkg's i386 architecture) and a kernel
# that runs 32-bit Linux programs, which some (in containers, say) do not. There wine32 is not
# installed (Debian's wine command would take it for every program, and fail) and the 32-bit
# suite is skipped with its reason. The probe: a 32-bit program that only exits.
win32_skip=""
if [ -z "${KOLVI_NO_WIN32:-}" ]; then
  probe="$(mktemp)"
  perl -e 'my $at = 0x08048000; my $code = pack("C9", 0xB8, 1, 0, 0, 0, 0x31, 0xDB, 0xCD, 0x80);
    my $size = 52 + 32 + length($code);
    print pack("a4C12", "\x7FELF", 1, 1, 1, (0) x 9), pack("v2V5v6", 2, 3, 1, $at + 84, 52, 0, 0, 52, 32, 1, 0, 0, 0),
      pack("V8", 1, 0, $at, $at, $size, $size, 5, 0x1000), $code' >"$probe"
  chmod +x "$probe"
  if ! why="$("$probe" 2>&1)"; then
    win32_skip="this system does not run 32-bit Linux programs, which 32-bit Wine is (${why##*: })"
  fi
  rm -f "$probe"
  if [ -z "$win32_skip" ]; then
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
      echo "Adding the i386 architecture to dpkg, for wine32"
      $sudo dpkg --add-architecture i386
    fi
    source "$KOLVI_ROOT/scripts/packages.sh"
    install_missing wine32:i386
  fi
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
# from a copy of each build tree in a fresh folder of its own under /tmp, with CTest's
# paths turned to the copy, removed again however the run ends.
run_root="$(mktemp -d /tmp/kolvi-wintest.XXXXXX)"
trap 'rm -rf -- "$run_root"' EXIT
copy_tree() {  # build folder, name of its copy
  local from to="$run_root/$2"
  from="$(cd "$1" && pwd -P)"
  mkdir "$to"
  cp -a "$from/." "$to/"
  rm -rf "$to/Testing"
  find "$to" -name '*.cmake' -type f -print0 |
    KOLVI_FROM="$from" KOLVI_TO="$to" \
    xargs -0 -r perl -pi -e 's/\Q$ENV{KOLVI_FROM}\E/$ENV{KOLVI_TO}/g'
}
copy_tree "$WIN_BUILD_DIR" win64
[ -n "${KOLVI_NO_WIN32:-}${win32_skip}" ] || copy_tree "$WIN32_BUILD_DIR" win32
chown -R "$TEST_USER": "$run_root"

run_suite() {  # tree, locale, prefix name, Wine's architecture, ANSI code page, ctest arguments...
  local tree="$run_root/$1" lang="$2" prefix="$test_home/$3" arch="$4" codepage="$5"
  shift 5
  echo "== Windows tests (${tree##*/}) under Wine as $TEST_USER, LANG=$lang"
  "${run_as[@]}" env -i HOME="$test_home" USER="$TEST_USER" PATH=/usr/bin:/bin \
    LANG="$lang" LC_ALL="$lang" KOLVI_EXPECT_ACP="$codepage" WINEPREFIX="$prefix" WINEARCH="$arch" \
    WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=" \
    bash -c '
      set -e
      if [ ! -d "$WINEPREFIX" ]; then
        wineboot --init >/dev/null 2>&1
        # Headless: windows and boxes work without a display only with the null driver.
        wine reg add "HKCU\\Software\\Wine\\Drivers" /v Graphics /d null /f >/dev/null 2>&1
        wineserver -w
      fi
      wineserver -k 2>/dev/null || true  # one left by an interrupted run
      # A merge holds every piece of its set open, and Wine keeps a descriptor for each
      # handle of every program in its server: the server needs far more than 1024.
      ulimit -n "$(ulimit -Hn)" 2>/dev/null || true
      wineserver -p
      trap "wineserver -k" EXIT
      # Wine'"'"'s background programs start with the first program and keep its output open:
      # started here, they hold /dev/null, and CTest sees each test end when it ends.
      wine cmd /c exit >/dev/null 2>&1 </dev/null
      cd "$1"; shift
      ctest --output-on-failure -j2 "$@"
    ' _ "$tree" "$@"
}

run_suite win64 C.UTF-8 wine-1252 win64 1252 "$@"
run_suite win64 zh_CN.GBK wine-936 win64 936 "$@"
# The 32-bit program once, in the code page where most of what differs shows.
if [ -n "$win32_skip" ]; then
  echo "== 32-bit Windows tests skipped: $win32_skip"
elif [ -z "${KOLVI_NO_WIN32:-}" ]; then
  run_suite win32 zh_CN.GBK wine-936-x86 win32 936 "$@"
fi
