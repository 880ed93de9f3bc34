#!/usr/bin/env bash
# Installs what is needed, builds a sanitized Debug build and runs every test.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"

build="$root/build-test"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTALVO_SANITIZE=ON -DTALVO_BUILD_TESTS=ON
cmake --build "$build" --parallel "$(nproc)"

# No test may reach a real display or sound card.
export SDL_VIDEODRIVER=offscreen
export SDL_AUDIODRIVER=dummy
cd "$build"
ctest --output-on-failure --parallel "$(nproc)" "$@"

# Fuzz targets: a second build with clang and libFuzzer. Each target runs
# over its seeds; any crash or sanitizer report fails the script. A random
# search stays out of the default run so that a test run is repeatable:
# set TALVO_FUZZ_SECONDS, or run scripts/fuzz.sh, to search as well.
"$root/scripts/fuzz.sh" "${TALVO_FUZZ_SECONDS:-0}"
