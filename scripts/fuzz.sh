#!/usr/bin/env bash
# Builds the libFuzzer targets in fuzz/ with clang and runs each for a bounded time
# (seconds, default 20). A crash fails the run and leaves its input in build-fuzz/.
set -euo pipefail
ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
SECONDS_EACH="${1:-20}"
OUT="$ROOT/build-fuzz"

source "$ROOT/scripts/packages.sh"
install_missing clang-14 libclang-rt-14-dev

mkdir -p "$OUT"
core=(platform/errors.cpp platform/convert.cpp platform/paths.cpp platform/casefold.cpp
      platform/files_common.cpp platform/files_posix.cpp
      platform/sha256_common.cpp pieceset/pieceset.cpp pieceset/helpers.cpp SaveDialog/drives.cpp
      runs/Manifest.cpp)
cd "$ROOT"
for target in ${KOLVI_FUZZ_TARGETS:-record convert paths manifest}; do
  clang++-14 -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=all \
    -I"$ROOT" "fuzz/${target}_fuzz.cpp" "${core[@]}" -o "$OUT/${target}_fuzz"
  mkdir -p "$OUT/corpus-$target"
  echo "fuzzing $target for ${SECONDS_EACH}s"
  (cd "$OUT" && "./${target}_fuzz" -max_total_time="$SECONDS_EACH" -print_final_stats=0 \
      -artifact_prefix="$OUT/${target}-" "corpus-$target" 2>&1 | tail -n 3)
done
echo "fuzzing passed"
