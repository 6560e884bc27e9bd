#!/usr/bin/env bash
# Builds the program and starts it: build/kolvi.
set -euo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/setup.sh"
exec "$BUILD_DIR/kolvi" "$@"
