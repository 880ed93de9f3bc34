#!/usr/bin/env bash
# Installs what is needed, builds a sanitized Debug build and an optimised
# Release build, and runs every test in both.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"

# No test may reach a real display or sound card.
export SDL_VIDEODRIVER=offscreen
export SDL_AUDIODRIVER=dummy

# Usage: run_tests BUILD_FOLDER CMAKE_ARGS... -- CTEST_ARGS...
run_tests() {
    local build="$1"
    shift
    local configure=()
    while [ "$1" != "--" ]; do
        configure+=("$1")
        shift
    done
    shift
    cmake -S "$root" -B "$build" -G Ninja -DTALVO_BUILD_TESTS=ON "${configure[@]}"
    cmake --build "$build" --parallel "$(nproc)"
    (cd "$build" && ctest --output-on-failure --parallel "$(nproc)" "$@")
}

run_tests "$root/build-test" -DCMAKE_BUILD_TYPE=Debug -DTALVO_SANITIZE=ON -- "$@"
# Timing arithmetic, uninitialised values and aliasing show only when optimised.
# The benchmarks are built here too (not run), so that they cannot fall behind the code.
run_tests "$root/build-test-release" -DCMAKE_BUILD_TYPE=Release -DTALVO_SANITIZE=OFF -DTALVO_BUILD_BENCH=ON -- "$@"

# Fuzz targets: a build of their own with clang and libFuzzer. Each target runs
# over its seeds; any crash or sanitizer report fails the script. A random
# search stays out of the default run so that a test run is repeatable:
# set TALVO_FUZZ_SECONDS, or run scripts/fuzz.sh, to search as well.
"$root/scripts/fuzz.sh" "${TALVO_FUZZ_SECONDS:-0}"
