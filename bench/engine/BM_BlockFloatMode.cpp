// SPDX-License-Identifier: GPL-2.0-or-later
// What a block pays for its floating-point settings: the save, set and restore of the x87 and SSE control
// state alone, the C library's feholdexcept/fesetround/fesetenv for comparison, and a whole one-frame block
// of an engine without voices (where that cost weighs most).
#include "engine/BlockFloatMode.h"
#include "engine/EngineFixture.h"

#include <benchmark/benchmark.h>

#include <cfenv>

namespace kuvaro::test {
namespace {

void BM_BlockFloatMode(benchmark::State& state) {
    for (auto _ : state) {
        BlockFloatMode mode;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BlockFloatMode);

void BM_LibraryFloatEnvironment(benchmark::State& state) {
    for (auto _ : state) {
        std::fenv_t saved;
        std::feholdexcept(&saved);
        std::fesetround(FE_TOWARDZERO);
        benchmark::ClobberMemory();
        std::fesetenv(&saved);
    }
}
BENCHMARK(BM_LibraryFloatEnvironment);

void BM_OneFrameBlock(benchmark::State& state) {
    EngineFixture fx;
    fx.clearOutputs(1);
    for (auto _ : state) {
        fx.engine->process(fx.outputs(), 1);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_OneFrameBlock);

} // namespace
} // namespace kuvaro::test

BENCHMARK_MAIN();
