#!/usr/bin/env bash
# Builds the libFuzzer targets with clang and runs them.
# Usage: scripts/fuzz.sh [SECONDS [TARGET_REGEX]]
#   SECONDS       search time per target after its seeds (default 600; 0: seeds only)
#   TARGET_REGEX  only targets whose name matches (e.g. gif_reader)
# New inputs collect in build-fuzz/tests/fuzz/<target>.work/corpus, crashes in
# .../artifacts; replay one with build-fuzz/tests/fuzz/<target> FILE.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-600}"
filter="${2:-}"

build="$root/build-fuzz"
CC=clang CXX=clang++ cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTALVO_FUZZ=ON -DTALVO_BUILD_TESTS=OFF
cmake --build "$build" --parallel "$(nproc)"

cd "$build"
TALVO_FUZZ_SECONDS="$seconds" ctest --output-on-failure --parallel "$(nproc)" -L fuzz \
    ${filter:+-R "fuzz_.*(${filter})"}
