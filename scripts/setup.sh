#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Installs every Debian package the project builds, tests and runs with. Idempotent; run as root.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git
    clang clang-format libclang-rt-19-dev clang-19
    libgtest-dev libgmock-dev libbenchmark-dev
    librubberband-dev rubberband-cli
    libsndfile1-dev libsamplerate0-dev
    g++-mingw-w64-i686 binutils-mingw-w64-i686 g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64
    libx11-dev fonts-liberation libstb-dev libfreetype-dev libxsimd-dev
    xvfb xdotool x11-apps imagemagick sox locales-all
    zip unzip
    lv2-dev liblilv-dev lilv-utils sordi
    # A real LV2 host for the suite, headless (ardour7-lua, ardour7-export): 55 MB to fetch, 212 MB installed.
    ardour
)

# Wine runs the Windows builds' tests: the 64-bit loader and, for the 32-bit DLL, the i386 side.
windows_packages=(wine wine64 wine32:i386)

missing=()
for package in "${packages[@]}" "${windows_packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$package")
    fi
done

if ((${#missing[@]} > 0)); then
    if [[ $(id -u) -ne 0 ]]; then
        echo "setup: these packages are missing and installing them needs root: ${missing[*]}" >&2
        exit 1
    fi
    export DEBIAN_FRONTEND=noninteractive
    if ! dpkg --print-foreign-architectures | grep -qx i386; then
        dpkg --add-architecture i386
    fi
    apt-get update
    apt-get install -y --no-install-recommends "${missing[@]}"
fi
