#!/usr/bin/env bash
# Starts the program on a private Xvfb with an accessibility bus of its own, as a desktop with
# a screen reader does, and checks its AT-SPI tree (atspi_tree.py).
# Usage: atspi_tree.sh PROGRAM
set -euo pipefail
program="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
for tool in Xvfb dbus-run-session /usr/libexec/at-spi-bus-launcher; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/setup.sh installs it)"; exit 1; }
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null ||
  { echo "FAIL: python3-pyatspi is missing (scripts/setup.sh installs it)"; exit 1; }

if [ -z "${KOLVI_IN_SESSION:-}" ]; then
  export KOLVI_IN_SESSION=1
  exec dbus-run-session -- "$0" "$@"
fi

pids=()
cleanup() { for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done; wait 2>/dev/null || true; }
trap cleanup EXIT

display_file="$(mktemp)"
Xvfb -displayfd 9 -nolisten tcp -screen 0 1024x768x24 9>"$display_file" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.1; done
export DISPLAY=":$(tr -d '\n' <"$display_file")"
rm -f "$display_file"
[ "$DISPLAY" != ":" ] || { echo "FAIL: Xvfb did not start"; exit 1; }

/usr/libexec/at-spi-bus-launcher --launch-immediately 2>/dev/null &
pids+=($!)
sleep 0.5
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb "$program" 2>/dev/null &
pids+=($!)
/usr/bin/python3 "$here/atspi_tree.py"
