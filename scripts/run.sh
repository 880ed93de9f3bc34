#!/usr/bin/env bash
# Installs what is needed, builds Release and starts the game.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"

build="$root/build-release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALVO_BUILD_TESTS=OFF
cmake --build "$build" --parallel "$(nproc)"

game="$build/game/Kravella"
if [ ! -x "$game" ]; then
    echo "Built the framework; the game itself is not written yet, so there is nothing to run."
    exit 0
fi
exec "$game" "$@"
