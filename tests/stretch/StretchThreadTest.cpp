// SPDX-License-Identifier: GPL-2.0-or-later
#include "stretch/CheckedStretch.h"
#include "stretch/SignalMeasures.h"

#include <gtest/gtest.h>

#include <thread>

namespace kuvaro::test {
namespace {

// Independent conversions may run on separate threads, each with its own state: the results equal those
// of the same conversions one after the other.
TEST(StretchThreads, ParallelConversionsEqualSequentialOnes) {
    const Channels loop{clickTrack(120.0, 6, 44100.0, 0), tone(330.0, 132300, 44100.0, 0.3)};
    const Channels voice{vowel(140.0, 50000, 44100.0)};
    const StretchRequest fine{0.8, std::pow(2.0, 3.0 / 12.0), 1.0, 3, 44100.0f};
    const StretchRequest fast{1.25, std::pow(2.0, -5.0 / 12.0), std::pow(2.0, 5.0 / 12.0), 1, 48000.0f};

    const Channels firstAlone = runStretch(loop, fine).output;
    const Channels secondAlone = runStretch(voice, fast).output;

    for (int round = 0; round < 2; ++round) {
        Channels first, second;
        std::thread a([&] { first = runStretch(loop, fine).output; });
        std::thread b([&] { second = runStretch(voice, fast).output; });
        a.join();
        b.join();
        EXPECT_EQ(first, firstAlone);
        EXPECT_EQ(second, secondAlone);
    }
}

} // namespace
} // namespace kuvaro::test
