#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The sanitizer steps of CI:
#  1. AddressSanitizer + UndefinedBehaviorSanitizer (gcc): every unit test, the fuzz corpora's replays and
#     `kuvaro-host validate --quick` with and without content, all built with the sanitizers; a leak fails
#     (each validator module ends its process normally, so the leak checker looks at what the plug-in left).
#  2. RealtimeSanitizer: kuvaro-host built with clang-19 and the realtime checker's runtime, validating the
#     normally built plug-in (PLUGIN_BUILD, default build/) with the test library; the checker's self-test
#     and an instrument that allocates in its audio path must trip it.
# ThreadSanitizer runs from scripts/test.sh (the tests labelled threading).
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${KUVARO_JOBS:-$(nproc)}
plugin_build=${PLUGIN_BUILD:-build}
rtsan_runtime=/usr/lib/llvm-19/lib/clang/19/lib/linux/libclang_rt.rtsan-x86_64.a
symbolizer=$(command -v llvm-symbolizer-19 || command -v llvm-symbolizer || true)

export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export RTSAN_OPTIONS=halt_on_error=1
if [[ -n $symbolizer ]]; then
    export ASAN_SYMBOLIZER_PATH=$symbolizer
    export RTSAN_OPTIONS=$RTSAN_OPTIONS:external_symbolizer_path=$symbolizer
fi

echo "== AddressSanitizer + UndefinedBehaviorSanitizer"
# gcc 12 reports false "may be used uninitialized" inside the standard library (std::regex) when the
# sanitizers instrument it. Line tables only (-g1): reports keep file and line, the build stays quicker.
cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKUVARO_SANITIZE=address \
    -DKUVARO_BUILD_BENCH=OFF "-DCMAKE_CXX_FLAGS=-Wno-maybe-uninitialized" \
    "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG" "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
# Every test program, the fuzz replays, the plug-in and the host. The demo content (minutes of generation
# under the sanitizers), and the song render and the validation that need it, are left to the normal build.
mapfile -t targets < <(ninja -C build-asan -t targets all |
    sed -n -E 's#^((tests|fuzz)/[^:]*): CXX_(EXECUTABLE|MODULE_LIBRARY)_LINKER.*#\1#p' | sed -E 's#.*/##; s#\.so$##')
cmake --build build-asan -j "$jobs" --target KUVARO kuvaro-host "${targets[@]}"
ctest --test-dir build-asan --output-on-failure -j "$jobs" -E '^(kuvaro_demo_song_render|kuvaro_validate_demo)$'

echo "== RealtimeSanitizer"
# clang 19 flags libstdc++ 12's own use of get_temporary_buffer (std::stable_sort) as deprecated.
cmake -S . -B build-rtsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang-19 \
    -DCMAKE_CXX_COMPILER=clang++-19 -DKUVARO_BUILD_BENCH=OFF "-DCMAKE_CXX_FLAGS=-DKUVARO_REALTIME_CHECKS=1 -Wno-deprecated-declarations" \
    "-DCMAKE_EXE_LINKER_FLAGS=-Wl,--whole-archive $rtsan_runtime -Wl,--no-whole-archive -ldl -lrt"
cmake --build build-rtsan -j "$jobs" --target kuvaro-host kuvaro_faulty_plugin kuvaro_make_test_library
cmake --build "$plugin_build" -j "$jobs" --target KUVARO

rthost=build-rtsan/host/kuvaro-host
library=build-rtsan/test-library
build-rtsan/tests/validator/kuvaro_make_test_library "$library"
"$rthost" validate "$plugin_build/KUVARO.so" --quick --seed 11 --content "$library" | tee build-rtsan/validate.txt
grep -q "^PASS  realtime.self-test" build-rtsan/validate.txt
"$rthost" validate "$plugin_build/KUVARO.so" --quick --seed 12

# The check must be able to fail: an instrument that allocates while rendering is caught.
if KUVARO_FAULT=allocate "$rthost" validate build-rtsan/tests/validator/kuvaro_faulty_plugin.so --quick \
    --seed 13 >build-rtsan/allocating.txt 2>&1; then
    echo "sanitize: an instrument that allocates in its audio path passed the realtime checks" >&2
    exit 1
fi
grep -q "Real-time violation" build-rtsan/allocating.txt
echo "sanitize: all sanitizer runs clean"
