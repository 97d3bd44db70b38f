// SPDX-License-Identifier: GPL-2.0-or-later
// The stand-in of builds without a time-stretch engine, built here on its own.
#include "stretch/StretchEngine.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

namespace kuvaro {
namespace {

// Every run is refused at its first call, with one trace line, so the caller keeps the recording as it is.
TEST(StretchUnavailable, ConversionIsRefusedWithOneTraceLine) {
    std::vector<float> left(stretchBufferFrames, 0.25f), right(stretchBufferFrames, 0.25f);
    const std::array<float*, stretchMaxChannels> buffers{left.data(), right.data()};
    const StretchEngine& engine = noStretchEngine;
    std::vector<unsigned char> state(engine.stateSize(), 0);
    int position = 0, count = 4096;
    EXPECT_EQ(engine.delay(0.8, 1.19, 1.0, 3, 44100.0f), 0);

    test::ScopedEnvironment wanted{"KUVARO_TRACE", "1"};
    testing::internal::CaptureStderr();
    const int r = engine.process(0.8, 1.19, 1.0, 3, 44100.0f, 2, 1, 20000, position, count, buffers.data(),
                                 state.data());
    const std::string trace = testing::internal::GetCapturedStderr();
    engine.release(state.data());

    EXPECT_EQ(r, -1);
    EXPECT_NE(trace.find("stretchProcess(): no time-stretch engine in this build"), std::string::npos)
        << trace;
    EXPECT_EQ(std::count(trace.begin(), trace.end(), '\n'), 1) << trace;
    EXPECT_EQ(left[0], 0.25f);
}

} // namespace
} // namespace kuvaro
