#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The Windows plug-ins, cross-built and run under wine: scripts/windows-test.sh [LINUX_BUILD]
#  1. the 32-bit (build-win32) and 64-bit (build-win64) Release DLLs with their exports, the Windows test
#     programs and kuvaro-host.exe;
#  2. one private wine prefix (build-win32/wine-prefix), made once and shared by both builds;
#  3. on one private Xvfb: the Windows test programs of both builds under wine (the DLL's floating-point
#     state, the registry, the Win32 window backend driven by xdotool).
# LINUX_BUILD (default build-release) is a native build with the plug-in, the host and the demo content, for
# the steps that compare the DLLs with the Linux plug-in. Prints how long each step took.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${KUVARO_JOBS:-$(nproc)}
linux=${1:-build-release}
export KUVARO_WINEPREFIX=$PWD/build-win32/wine-prefix
export KUVARO_LINUX_BUILD=$linux

step() {
    local name=$1
    shift
    local start=$SECONDS
    "$@"
    echo "time: $name took $((SECONDS - start)) s"
}

if [[ ${1:-} != --under-display ]]; then
    for build in win32 win64; do
        toolchain=cmake/mingw-i686.cmake
        [[ $build == win64 ]] && toolchain=cmake/mingw-x86_64.cmake
        echo "== $build: cross-building the DLL, kuvaro-host.exe and the test programs"
        step "$build configure" cmake -S . -B "build-$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=$toolchain \
            -DCMAKE_BUILD_TYPE=Release -DKUVARO_WERROR=ON -DKUVARO_WINDOWS_TESTS=ON
        step "$build build" cmake --build "build-$build" -j "$jobs" --target KUVARO kuvaro_windows_tests
        bash scripts/check-exports.sh windows "build-$build/KUVARO.dll"
        ls -l "build-$build/KUVARO.dll"
    done
    echo "== wine prefix"
    step "wine prefix" bash scripts/wine-prefix.sh "$KUVARO_WINEPREFIX"
    exec bash scripts/xvfb-test.sh bash "$0" --under-display
fi

for build in win32 win64; do
    echo "== $build: the test programs under wine"
    step "$build tests" ctest --test-dir "build-$build" --output-on-failure -j 2
done
WINEPREFIX=$KUVARO_WINEPREFIX wineserver -k || true
