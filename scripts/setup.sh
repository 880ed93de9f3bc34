#!/usr/bin/env bash
# Installs every Debian package the project builds, tests and runs with.
# Idempotent: apt-get runs only when a package is missing.
set -euo pipefail

PACKAGES=(
    build-essential cmake ninja-build pkg-config git
    libsdl2-dev libgl-dev libegl-dev libgl1-mesa-dri
    libpng-dev zlib1g-dev libjpeg62-turbo-dev
    libogg-dev libvorbis-dev libopenjp2-7-dev
    libopenmpt-dev
    libfreetype-dev fonts-dejavu-core
    libgtest-dev libgmock-dev libbenchmark-dev
    libpixman-1-dev clang
    xvfb xauth
    libcairo2-dev
    libclang-rt-14-dev  # clang's sanitizer and libFuzzer runtimes: only a recommend of clang
    libopengl-dev       # libOpenGL.so, which CMake's OpenGL package links
    libfluidsynth-dev timgm6mb-soundfont
)

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -gt 0 ]; then
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $SUDO apt-get update -q
    $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
