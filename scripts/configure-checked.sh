#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# Configures the checked build that CI tests and fuzzes: clang 19 with AddressSanitizer and
# UndefinedBehaviorSanitizer, coverage instrumentation for libFuzzer, and the fuzz targets.
#   configure-checked.sh BUILD_DIR
set -euo pipefail
cd "$(dirname "$0")/.."
dir=$1
# clang 19 flags libstdc++ 12's own use of get_temporary_buffer (std::stable_sort) as deprecated.
flags="-O1 -gline-tables-only -fsanitize=fuzzer-no-link -Wno-deprecated-declarations"
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=None -DCMAKE_C_COMPILER=clang-19 -DCMAKE_CXX_COMPILER=clang++-19 \
    "-DCMAKE_C_FLAGS=$flags" "-DCMAKE_CXX_FLAGS=$flags" -DKUVARO_WERROR=ON -DKUVARO_SANITIZE=address -DKUVARO_FUZZ=ON \
    -DKUVARO_BUILD_BENCH=OFF
