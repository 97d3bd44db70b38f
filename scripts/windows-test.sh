#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The Windows plug-ins, cross-built and run under wine: scripts/windows-test.sh [LINUX_BUILD]
#  1. the 32-bit (build-win32) and 64-bit (build-win64) Release DLLs with their exports, the Windows test
#     programs and kuvaro-host.exe; and a Linux plug-in with the DLLs' own time-stretch engine
#     (build-linux-own);
#     and the Windows zip of both DLLs, the demo library and the README's Windows section
#     (scripts/windows-zip.sh);
#  2. one private wine prefix (build-win32/wine-prefix), made once and shared by both builds;
#  3. on one private Xvfb: the Windows test programs of both builds under wine (the DLL's floating-point
#     state, the engine's lanes against its one-voice kernels, the registry, the Win32 window backend driven by xdotool, the gallery's and the plug-in's own
#     editor in their windows against the Linux build's pictures), then the validator as a Windows program
#     on each DLL with the demo content;
#  4. the demo song rendered by each DLL and by the Linux plug-ins: with every loop at its own tempo
#     (nothing converted) the renders must agree within 1 ULP; with the song's program (every loop
#     converted) the DLL's render must be the Linux one with the same engine within -80 dBFS, attack for
#     attack. How its attacks fall against the Linux default engine's (another engine: other transients) is
#     printed as information.
# LINUX_BUILD (default build-release) is a native build with the plug-in, the host, the tools and the demo
# content. Prints how long each step took.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=${KUVARO_JOBS:-$(nproc)}
if [[ ${1:-} == --under-display ]]; then
    linux=$KUVARO_LINUX_BUILD
else
    linux=${1:-build-release}
fi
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
        # The Linux build's artwork tool draws the same bitmaps: the cross builds need not build their own.
        artwork=()
        [[ -x $linux/resources/kuvaro-artwork ]] && artwork=(-DKUVARO_ARTWORK_TOOL="$(cd "$linux" && pwd)/resources/kuvaro-artwork")
        step "$build configure" cmake -S . -B "build-$build" -G Ninja -DCMAKE_TOOLCHAIN_FILE=$toolchain \
            -DCMAKE_BUILD_TYPE=Release -DKUVARO_WERROR=ON -DKUVARO_WINDOWS_TESTS=ON "${artwork[@]}"
        step "$build build" cmake --build "build-$build" -j "$jobs" --target KUVARO kuvaro-host kuvaro_windows_tests
        bash scripts/check-exports.sh windows "build-$build/KUVARO.dll"
        ls -l "build-$build/KUVARO.dll"
    done
    echo "== the Linux plug-in with the DLLs' time-stretch engine"
    step "linux-own configure" cmake -S . -B build-linux-own -G Ninja -DCMAKE_BUILD_TYPE=Release \
        -DKUVARO_STRETCH=own -DKUVARO_BUILD_TESTS=OFF -DKUVARO_BUILD_BENCH=OFF "${artwork[@]}"
    step "linux-own build" cmake --build build-linux-own -j "$jobs" --target KUVARO
    echo "== the Windows zip"
    step "zip" bash scripts/windows-zip.sh "$linux"
    echo "== wine prefix"
    step "wine prefix" bash scripts/wine-prefix.sh "$KUVARO_WINEPREFIX"
    exec bash scripts/xvfb-test.sh bash "$0" --under-display
fi

root=$PWD
linux=$(cd "$linux" && pwd)
demo=$linux/demo
work=$root/build-win32/compare
rm -rf "$work"
mkdir -p "$work"
windowsHost() {
    bash scripts/wine-run.sh "$root/build-$1/host/kuvaro-host.exe" "${@:2}"
}

# One wine server for the whole run, started and warmed up before the tests: test programs that start at
# once in a fresh prefix otherwise race to start it (seen as two programs hanging until their time-out).
# The prefix's set-up leaves its own server running for a few seconds (and `wineserver -p` refuses to start
# beside it): that one goes first.
WINEPREFIX=$KUVARO_WINEPREFIX wineserver -k 2>/dev/null || true
WINEPREFIX=$KUVARO_WINEPREFIX wineserver -w
WINEPREFIX=$KUVARO_WINEPREFIX WINEDEBUG=-all wineserver -p
step "wine start" bash scripts/wine-run.sh cmd /c exit
trap 'WINEPREFIX=$KUVARO_WINEPREFIX wineserver -k || true' EXIT

# The editor tests' screenshots, from the display, against the Linux build's own pictures: samePicture
# LINUX.png WINDOWS.png WHAT.
samePicture() {
    if cmp -s "$1" "$2"; then
        echo "PASS  $3 is the Linux build's picture, pixel for pixel"
    else
        echo "FAIL  $3 differs from $1 (see $2)" >&2
        exit 1
    fi
}

# The plug-in's own editor test reads the demo library.
export KUVARO_TEST_CONTENT=$demo
for build in win32 win64; do
    echo "== $build: the test programs under wine"
    # A skipped editor test passes in ctest: without this, an earlier run's picture would pass for it.
    rm -f "build-$build/test-tmp/gallery-on-windows.png" "build-$build/test-tmp/editor-on-windows.png"
    step "$build tests" ctest --test-dir "build-$build" --output-on-failure -j 2
    samePicture "$linux/tools/gallery/gallery.png" "build-$build/test-tmp/gallery-on-windows.png" \
        "the gallery in the $build DLL's window"
    samePicture "$linux/tools/pictures/editor-collapsed.png" "build-$build/test-tmp/editor-on-windows.png" \
        "the $build KUVARO.dll's editor in its window"
    echo "== $build: kuvaro-host.exe validate"
    step "$build validate" windowsHost "$build" validate "Z:$root/build-$build/KUVARO.dll" --content "Z:$demo" \
        --quick --seed 1
done

echo "== the demo song by the DLLs and by the Linux plug-in"
"$linux/tools/demo/kuvaro-demo-song" --library "$demo/source" --midi "$work/song.mid" --program "$work/song.fxp" \
    --unconverted-program "$work/unconverted.fxp"
# render OUT PROGRAM FOLDER-PREFIX HOST...: the Windows host gets its paths on drive Z:.
render() {
    local out=$1 program=$2 drive=$3
    shift 3
    "$@" --midi "$drive$work/song.mid" --program "$drive$program" --content "$drive$demo" --out "$drive$out" \
        2>/dev/null | grep -E '^peak'
}
compare() {
    "$linux/host/kuvaro-host" compare "$@"
}
for program in song unconverted; do
    render "$work/linux-$program.wav" "$work/$program.fxp" "" "$linux/host/kuvaro-host" render "$linux/KUVARO.so"
done
render "$work/linux-own-song.wav" "$work/song.fxp" "" "$linux/host/kuvaro-host" render \
    "$root/build-linux-own/KUVARO.so"
for build in win32 win64; do
    for program in song unconverted; do
        render "$work/$build-$program.wav" "$work/$program.fxp" Z: windowsHost "$build" render \
            "Z:$root/build-$build/KUVARO.dll"
    done
    echo "-- $build, nothing converted:"
    compare "$work/linux-unconverted.wav" "$work/$build-unconverted.wav"
    echo "-- $build, every loop converted to the song's tempo, against the Linux plug-in with the same engine:"
    compare "$work/linux-own-song.wav" "$work/$build-song.wav" --within -80
    compare "$work/linux-own-song.wav" "$work/$build-song.wav" --onsets
    echo "-- $build, every loop converted, against the Linux plug-in with its default engine (information):"
    compare "$work/linux-song.wav" "$work/$build-song.wav" --onsets | sed -E 's/^(PASS|FAIL)  /INFO  with another engine, /' || true
done
rm -rf "$work"
