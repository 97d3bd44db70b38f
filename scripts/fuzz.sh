#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The fuzzing step of CI: builds the libFuzzer targets (clang-19, AddressSanitizer + UndefinedBehaviorSanitizer)
# and runs each for a bounded time (KUVARO_FUZZ_SECONDS, default 30), KUVARO_FUZZ_JOBS of them at once (default
# 2). Each starts from its code-made seeds and the found inputs kept in fuzz/corpus/<target>/; what a run finds
# lands in <build>/findings/<target>/ and fails the step. Reproduce one with
#   <build>/fuzz/fuzz_<target> <build>/findings/<target>/crash-...
# and, once fixed, keep it in fuzz/corpus/<target>/ so every CTest run replays it.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs=${KUVARO_JOBS:-$(nproc)}
seconds=${KUVARO_FUZZ_SECONDS:-30}
parallel=${KUVARO_FUZZ_JOBS:-2}
targets=(zbk_reader set_chunk program_file midi_events host_time midi_file source_scanner zbk_builder song_length)

export ASAN_OPTIONS=detect_leaks=1:halt_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
symbolizer=$(command -v llvm-symbolizer-19 || command -v llvm-symbolizer || true)
if [[ -n $symbolizer ]]; then
    export ASAN_SYMBOLIZER_PATH=$symbolizer
fi

# The fuzz targets live in the checked build (FUZZ_BUILD, default build-fuzz), configured here unless it is.
fuzz_build=${FUZZ_BUILD:-build-fuzz}
if [[ ! -f "$fuzz_build/CMakeCache.txt" ]]; then
    bash scripts/configure-checked.sh "$fuzz_build"
fi
cmake --build "$fuzz_build" -j "$jobs" --target kuvaro_fuzz_seeds "${targets[@]/#/fuzz_}"

rm -rf "$fuzz_build"/fuzz-seeds
"$fuzz_build"/fuzz/kuvaro_fuzz_seeds "$fuzz_build"/fuzz-seeds

run_target() {
    local target=$1
    local corpus="$fuzz_build"/corpus/$target findings="$fuzz_build"/findings/$target
    mkdir -p "$corpus" "$findings" fuzz/corpus/"$target"
    # Standard error (the plug-in's trace) is closed; libFuzzer and the sanitizers keep their own copy.
    if "$fuzz_build"/fuzz/fuzz_"$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -close_fd_mask=2 -print_final_stats=1 -artifact_prefix="$findings/" "$corpus" \
        "$fuzz_build"/fuzz-seeds/"$target" fuzz/corpus/"$target" >"$fuzz_build"/fuzz-"$target".log 2>&1; then
        echo "fuzz: $target: $(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$fuzz_build"/fuzz-"$target".log \
            | grep -o '[0-9]*$') runs in ${seconds} s, nothing found"
    else
        echo "fuzz: $target found a fault; its input is in $findings/" >&2
        tail -n 60 "$fuzz_build"/fuzz-"$target".log >&2
        return 1
    fi
}
export -f run_target
export seconds fuzz_build

printf '%s\n' "${targets[@]}" | xargs -P "$parallel" -I{} bash -c 'run_target {}'
