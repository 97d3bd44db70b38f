// SPDX-License-Identifier: GPL-2.0-or-later
#include "stretch/CheckedStretch.h"
#include "stretch/SignalMeasures.h"

#include <gtest/gtest.h>

#include <thread>

namespace kuvaro::test {
namespace {

// Runs two different conversions alone, then both at once on two threads, and expects the same
// output each time. The sequential results are the reference, so the test checks that concurrent
// runs do not disturb each other, not that the sound is right.
class StretchThreads : public testing::TestWithParam<const StretchEngine*> {};

// Independent conversions may run on separate threads, each with its own state: the results equal those
// of the same conversions one after the other.
TEST_P(StretchThreads, ParallelConversionsEqualSequentialOnes) {
    const Channels loop{clickTrack(120.0, 6, 44100.0, 0), tone(330.0, 132300, 44100.0, 0.3)};
    const Channels voice{vowel(140.0, 50000, 44100.0)};
    const StretchRequest fine{0.8, std::pow(2.0, 3.0 / 12.0), 1.0, 3, 44100.0f};
    // Here the third value is the reciprocal of the second (about 0.749 and 1.335), whereas fine
    // leaves it at 1.0.
    const StretchRequest fast{1.25, std::pow(2.0, -5.0 / 12.0), std::pow(2.0, 5.0 / 12.0), 1, 48000.0f};

    const Channels firstAlone = runStretch(*GetParam(), loop, fine).output;
    const Channels secondAlone = runStretch(*GetParam(), voice, fast).output;

    for (int round = 0; round < 2; ++round) {
        // Each thread assigns only its own result, and both are joined before the comparison reads
        // them.
        Channels first, second;
        std::thread a([&] { first = runStretch(*GetParam(), loop, fine).output; });
        std::thread b([&] { second = runStretch(*GetParam(), voice, fast).output; });
        a.join();
        b.join();
        EXPECT_EQ(first, firstAlone);
        EXPECT_EQ(second, secondAlone);
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, StretchThreads, testing::ValuesIn(testedEngines),
                         [](const testing::TestParamInfo<const StretchEngine*>& info) {
                             // GoogleTest needs these names unique and made of letters, digits and
                             // underscores.
                             return std::string(info.param->name);
                         });

} // namespace
} // namespace kuvaro::test
