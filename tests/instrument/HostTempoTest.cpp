// SPDX-License-Identifier: GPL-2.0-or-later
// The host's tempo as the audio thread publishes it: only a tempo that has held for 250 ms wakes the worker,
// bounded to the slots' range, and bad values leave the last good tempo.
#include "instrument/HostTempo.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kuvaro {
namespace {

HostTime withTempo(double bpm) {
    HostTime time;
    time.flags = HostTime::kPlaying | HostTime::kSamplePositionValid | HostTime::kTempoValid;
    time.tempo = bpm;
    return time;
}

// The block (1-based) of 512 frames at 44.1 kHz at which publish first says to wake, or 0 within `blocks`.
int firstWake(HostTempo& tempo, double bpm, int blocks) {
    for (int b = 1; b <= blocks; ++b) {
        if (tempo.publish(withTempo(bpm), 512, 44100.0f)) {
            return b;
        }
    }
    return 0;
}

TEST(HostTempo, ATempoWakesTheWorkerOnceItHasHeldAQuarterOfASecond) {
    HostTempo tempo;
    // 0.25 s at 44.1 kHz is 11025 frames: the 22nd block of 512 completes it.
    EXPECT_EQ(firstWake(tempo, 100.0, 100), 22);
    EXPECT_EQ(tempo.steadyTempo(), 100.0f);
    EXPECT_FALSE(tempo.steadyWasBounded());
    // Held on, it wakes the worker again every quarter of a second, for slots filled meanwhile.
    EXPECT_EQ(firstWake(tempo, 100.0, 100), 22);
    // A new tempo starts the wait again.
    EXPECT_EQ(firstWake(tempo, 90.0, 100), 22);
    EXPECT_EQ(tempo.steadyTempo(), 90.0f);
}

TEST(HostTempo, ARampConvertsNothingUntilItEnds) {
    HostTempo tempo;
    for (int b = 0; b < 200; ++b) {
        EXPECT_FALSE(tempo.publish(withTempo(100.0 + 0.1 * b), 512, 44100.0f)) << b;
    }
    EXPECT_EQ(tempo.steadyTempo(), 0.0f);
    EXPECT_EQ(firstWake(tempo, 120.0, 100), 22);
}

TEST(HostTempo, TempoOutsideTheSlotsRangeIsBoundedAndBadOnesIgnored) {
    HostTempo tempo;
    EXPECT_GT(firstWake(tempo, 1e9, 100), 0);
    EXPECT_EQ(tempo.steadyTempo(), 240.0f);
    EXPECT_TRUE(tempo.steadyWasBounded());
    EXPECT_GT(firstWake(tempo, 12.0, 100), 0);
    EXPECT_EQ(tempo.steadyTempo(), 60.0f);
    EXPECT_GT(firstWake(tempo, 100.0, 100), 0);
    EXPECT_FALSE(tempo.steadyWasBounded());
    HostTime none;
    HostTime unflagged = withTempo(140.0);
    unflagged.flags &= ~HostTime::kTempoValid;
    for (int b = 0; b < 100; ++b) {
        for (const double bad : {0.0, -120.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
            EXPECT_FALSE(tempo.publish(withTempo(bad), 512, 44100.0f)) << bad;
        }
        EXPECT_FALSE(tempo.publish(none, 512, 44100.0f));
        EXPECT_FALSE(tempo.publish(unflagged, 512, 44100.0f));
        EXPECT_FALSE(tempo.publish(withTempo(100.0), 0, 44100.0f));
    }
    EXPECT_EQ(tempo.steadyTempo(), 100.0f) << "the last good tempo stays";
}

TEST(HostTempo, TheSwitchIsOnFromHalf) {
    HostTempo tempo;
    EXPECT_FALSE(tempo.on());
    for (const float value : {0.5f, 1.0f, 7.0f}) {
        tempo.setSwitch(value);
        EXPECT_TRUE(tempo.on()) << value;
        EXPECT_EQ(tempo.switchValue(), value);
    }
    for (const float value : {0.0f, 0.49f, -1.0f, std::nanf("")}) {
        tempo.setSwitch(value);
        EXPECT_FALSE(tempo.on()) << value;
    }
}

} // namespace
} // namespace kuvaro
