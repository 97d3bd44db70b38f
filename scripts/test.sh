#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Sets up, builds everything and runs the whole suite:
#  1. the checked build (clang, AddressSanitizer + UndefinedBehaviorSanitizer, fuzzing coverage): plug-in, host,
#     tools, demo content and every test, the validator among them; then bounded fuzz runs on it;
#  2. the threading tests under ThreadSanitizer (gcc);
#  3. the plain Release build a user makes (gcc, no sanitizer, warnings not errors), whose plug-in
#     the realtime checks then validate in a realtime-checked host;
#  4. the Windows plug-ins, 32 and 64 bit, cross-built and tested under wine (scripts/windows-test.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

jobs=${KUVARO_JOBS:-$(nproc)}
export KUVARO_JOBS=$jobs
export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Every run converts afresh: no converted audio is kept between runs (or taken from an earlier one).
export KUVARO_CACHE=off

# Each step says when it starts, so a slow run shows where its time went.
step() {
    echo "== $* (at $((SECONDS / 60)) min $((SECONDS % 60)) s)"
}

step "checked build and the whole suite"
bash scripts/configure-checked.sh build-test
cmake --build build-test -j "$jobs"
ctest --test-dir build-test --output-on-failure -j "$jobs"

step "fuzzing"
# Three at a time: on a small machine the six 30-s runs then take a minute.
FUZZ_BUILD=build-test KUVARO_FUZZ_JOBS=${KUVARO_FUZZ_JOBS:-3} bash scripts/fuzz.sh

step "ThreadSanitizer"
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKUVARO_WERROR=ON -DKUVARO_SANITIZE=thread \
    -DKUVARO_BUILD_BENCH=OFF -DKUVARO_BUILD_TOOLS=OFF -DKUVARO_THREADING_TESTS_ONLY=ON
cmake --build build-tsan -j "$jobs" --target kuvaro_threading_tests
ctest --test-dir build-tsan --output-on-failure -L threading

step "plain Release build with the benchmarks (Debian's gcc, as a user configures it: warnings are not errors)"
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DKUVARO_BUILD_TESTS=OFF
cmake --build build-release -j "$jobs"

step "realtime checks"
PLUGIN_BUILD=build-release bash scripts/sanitize.sh

step "Windows plug-ins under wine"
bash scripts/windows-test.sh build-release
step "done"
