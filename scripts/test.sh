#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Sets up, builds everything (Linux plug-in, host, tools, tests, the Windows DLL) and runs the whole suite.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh

jobs=${KUVARO_JOBS:-$(nproc)}
export KUVARO_JOBS=$jobs

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"

# The 32-bit Windows plug-in: the same sources, cross-built.
cmake -S . -B build-win32 -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release
cmake --build build-win32 -j "$jobs" --target KUVARO
bash scripts/check-exports.sh windows build-win32/KUVARO.dll

cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKUVARO_SANITIZE=thread \
    -DKUVARO_BUILD_BENCH=OFF -DKUVARO_BUILD_TOOLS=OFF -DKUVARO_THREADING_TESTS_ONLY=ON
cmake --build build-tsan -j "$jobs" --target kuvaro_threading_tests

ctest --test-dir build --output-on-failure -j "$jobs"
ctest --test-dir build-tsan --output-on-failure -L threading

# Sanitizer builds (AddressSanitizer + UndefinedBehaviorSanitizer, the realtime checker) and short fuzz runs.
PLUGIN_BUILD=build bash scripts/sanitize.sh
bash scripts/fuzz.sh
