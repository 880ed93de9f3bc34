#!/usr/bin/env bash
# Installs what is needed, builds Release and starts the game.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"

build="$root/build-release"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTALVO_BUILD_TESTS=OFF
cmake --build "$build" --parallel "$(nproc)"

game="$build/bin/kravella"
# The data folder the build generates; the game reads it through TALVO_RESOURCE_DIR.
data="$build/game/Resources"
if [ ! -x "$game" ]; then
    echo "The build made no game executable at $game." >&2
    exit 1
fi
if [ ! -f "$data/properties/resources.xml" ]; then
    echo "The game's data folder $data is missing: the build did not generate it, so the game cannot start." >&2
    exit 1
fi
export TALVO_RESOURCE_DIR="$data"
exec "$game" "$@"
