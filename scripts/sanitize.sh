#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The realtime step of CI: kuvaro-host built with clang-19 and the realtime checker's runtime, validating a
# normally built plug-in (PLUGIN_BUILD, default the same build folder) with the test library; the checker's
# self-test and an instrument that allocates in its audio path must trip it.
# AddressSanitizer + UndefinedBehaviorSanitizer and ThreadSanitizer run from scripts/test.sh: the whole suite
# in the checked build (scripts/configure-checked.sh; a leak fails), the threading tests in a ThreadSanitizer
# build.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${KUVARO_JOBS:-$(nproc)}
plugin_build=${PLUGIN_BUILD:-build-rtsan}
rtsan_runtime=/usr/lib/llvm-19/lib/clang/19/lib/linux/libclang_rt.rtsan-x86_64.a
symbolizer=$(command -v llvm-symbolizer-19 || command -v llvm-symbolizer || true)

export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export RTSAN_OPTIONS=halt_on_error=1
if [[ -n $symbolizer ]]; then
    export ASAN_SYMBOLIZER_PATH=$symbolizer
    export RTSAN_OPTIONS=$RTSAN_OPTIONS:external_symbolizer_path=$symbolizer
fi

echo "== RealtimeSanitizer"
# clang 19 flags libstdc++ 12's own use of get_temporary_buffer (std::stable_sort) as deprecated.
cmake -S . -B build-rtsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang-19 \
    -DCMAKE_CXX_COMPILER=clang++-19 -DKUVARO_WERROR=ON -DKUVARO_BUILD_BENCH=OFF "-DCMAKE_CXX_FLAGS=-DKUVARO_REALTIME_CHECKS=1 -Wno-deprecated-declarations" \
    "-DCMAKE_EXE_LINKER_FLAGS=-Wl,--whole-archive $rtsan_runtime -Wl,--no-whole-archive -ldl -lrt"
cmake --build build-rtsan -j "$jobs" --target kuvaro-host kuvaro_faulty_plugin kuvaro_make_test_library \
    kuvaro-lv2-host
cmake --build "$plugin_build" -j "$jobs" --target KUVARO kuvaro_lv2_bundle demo_content

rthost=build-rtsan/host/kuvaro-host
library=build-rtsan/test-library
build-rtsan/tests/validator/kuvaro_make_test_library "$library"
# On a private Xvfb, so that the editor opens, idles and closes while another thread renders.
bash scripts/xvfb-test.sh "$rthost" validate "$plugin_build/KUVARO.so" --quick --seed 11 --content "$library" |
    tee build-rtsan/validate.txt
grep -q "^PASS  realtime.self-test" build-rtsan/validate.txt
grep -q "^PASS  lifecycle.editor " build-rtsan/validate.txt
"$rthost" validate "$plugin_build/KUVARO.so" --quick --seed 12

# The LV2 plug-in's run(), through our LV2 host with the same bracket: the demo song in blocks of 256.
demo="$plugin_build/demo"
build-rtsan/host/lv2/kuvaro-lv2-host render "$plugin_build/KUVARO.lv2" --midi "$demo/demo-song.mid" \
    --program "$demo/demo-song.fxp" --content "$demo" --block 256 --out build-rtsan/lv2-demo-song.wav

# The check must be able to fail: an instrument that allocates while rendering is caught.
if KUVARO_FAULT=allocate "$rthost" validate build-rtsan/tests/validator/kuvaro_faulty_plugin.so --quick \
    --seed 13 >build-rtsan/allocating.txt 2>&1; then
    echo "sanitize: an instrument that allocates in its audio path passed the realtime checks" >&2
    exit 1
fi
grep -q "Real-time violation" build-rtsan/allocating.txt
echo "sanitize: all sanitizer runs clean"
