#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The fuzzing step of CI: builds the libFuzzer targets (clang-19, AddressSanitizer + UndefinedBehaviorSanitizer)
# and runs each for a bounded time (KUVARO_FUZZ_SECONDS, default 30), KUVARO_FUZZ_JOBS of them at once (default
# 2). Each starts from its code-made seeds and the found inputs kept in fuzz/corpus/<target>/; what a run finds
# lands in build-fuzz/findings/<target>/ and fails the step. Reproduce one with
#   build-fuzz/fuzz/fuzz_<target> build-fuzz/findings/<target>/crash-...
# and, once fixed, keep it in fuzz/corpus/<target>/ so every CTest run replays it.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${KUVARO_JOBS:-$(nproc)}
seconds=${KUVARO_FUZZ_SECONDS:-30}
parallel=${KUVARO_FUZZ_JOBS:-2}
targets=(zbk_reader set_chunk program_file midi_events midi_file source_scanner)

export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
symbolizer=$(command -v llvm-symbolizer-19 || command -v llvm-symbolizer || true)
if [[ -n $symbolizer ]]; then
    export ASAN_SYMBOLIZER_PATH=$symbolizer
fi

# clang 19 flags libstdc++ 12's own use of get_temporary_buffer (std::stable_sort) as deprecated.
flags="-fsanitize=fuzzer-no-link -Wno-deprecated-declarations"
cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang-19 \
    -DCMAKE_CXX_COMPILER=clang++-19 -DKUVARO_SANITIZE=address -DKUVARO_FUZZ=ON -DKUVARO_BUILD_TESTS=OFF \
    -DKUVARO_BUILD_BENCH=OFF "-DCMAKE_C_FLAGS=$flags" "-DCMAKE_CXX_FLAGS=$flags"
cmake --build build-fuzz -j "$jobs" --target kuvaro_fuzz_seeds "${targets[@]/#/fuzz_}"

rm -rf build-fuzz/fuzz-seeds
build-fuzz/fuzz/kuvaro_fuzz_seeds build-fuzz/fuzz-seeds

run_target() {
    local target=$1
    local corpus=build-fuzz/corpus/$target findings=build-fuzz/findings/$target
    mkdir -p "$corpus" "$findings" fuzz/corpus/"$target"
    # Standard error (the plug-in's trace) is closed; libFuzzer and the sanitizers keep their own copy.
    if build-fuzz/fuzz/fuzz_"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -close_fd_mask=2 -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" \
        build-fuzz/fuzz-seeds/"$target" fuzz/corpus/"$target" >build-fuzz/fuzz-"$target".log 2>&1; then
        echo "fuzz: $target: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' build-fuzz/fuzz-"$target".log \
            | grep -o '[0-9]*$') runs in ${seconds} s, nothing found"
    else
        echo "fuzz: $target found a fault; its input is in $findings/" >&2
        tail -n 60 build-fuzz/fuzz-"$target".log >&2
        return 1
    fi
}
export -f run_target
export seconds

printf '%s\n' "${targets[@]}" | xargs -P "$parallel" -I{} bash -c 'run_target {}'
