// SPDX-License-Identifier: GPL-2.0-or-later
#include "stretch/CheckedStretch.h"
#include "stretch/SignalMeasures.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstdint>
#include <vector>

namespace kuvaro::test {
namespace {

class StretchRelease : public testing::TestWithParam<const StretchEngine*> {};

// Bytes the C heap holds right now. Sanitizer builds keep a heap of their own that mallinfo2 does not see;
// there the runs still happen and the leak checker judges them at exit.
std::int64_t heapInUse() {
    const struct mallinfo2 info = mallinfo2();
    return static_cast<std::int64_t>(info.uordblks + info.hblkhd);
}

bool heapIsCounted() {
    std::vector<char> probe(1 << 20);
    const std::int64_t before = heapInUse();
    std::vector<char> more(1 << 20);
    return heapInUse() - before >= (1 << 20);
}

const Channels& loop() {
    static const Channels input{clickTrack(120.0, 8, 44100.0, 0), tone(220.0, 176400, 44100.0, 0.4)};
    return input;
}

// The caller only frees the state block, so the engine must be gone once a run has delivered its N frames,
// and stretchRelease must free it when the caller stops sooner. A run that stops early without it does
// hold the engine: the measure sees what a leak would be.
TEST_P(StretchRelease, NoRunLeavesItsEngineBehind) {
    const bool counted = heapIsCounted();
    constexpr std::int64_t noise = 16 * 1024;
    for (const int mode : {1, 3}) {
        SCOPED_TRACE("mode " + std::to_string(mode));
        const StretchRequest request{0.8, 1.19, 1.0 / 1.19, mode, 44100.0f};
        runStretch(*GetParam(), loop(), request);

        std::vector<unsigned char> state;
        std::int64_t before = heapInUse();
        runStretch(*GetParam(), loop(), request, -1, &state);
        if (counted) {
            EXPECT_LT(heapInUse() - before, noise) << "a completed run kept its engine";
        }

        const std::int64_t early = stretchedLength(176400, 0.8) / 3;
        before = heapInUse();
        runStretch(*GetParam(), loop(), request, early, &state);
        if (counted) {
            EXPECT_GT(heapInUse() - before, 100 * 1024)
                << "a run stopped early holds its engine until released";
        }
        GetParam()->release(state.data());
        if (counted) {
            EXPECT_LT(heapInUse() - before, noise)
                << "stretchRelease left " << heapInUse() - before << " bytes";
        }
        GetParam()->release(state.data());

        before = heapInUse();
        runStretch(*GetParam(), loop(), request, early);
        if (counted) {
            EXPECT_LT(heapInUse() - before, noise) << "released after an early stop";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, StretchRelease, testing::ValuesIn(testedEngines),
                         [](const testing::TestParamInfo<const StretchEngine*>& info) {
                             return std::string(info.param->name);
                         });

} // namespace
} // namespace kuvaro::test
