// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "stretch/StretchDriver.h"

#include <gtest/gtest.h>

namespace kuvaro::test {

// Every engine this build has, for tests that run each of them.
inline const StretchEngine* const testedEngines[] = {&ownStretchEngine, &rubberBandStretchEngine};

// One run through the driver; any breach of the buffer bounds, the output range or the run's end fails the
// calling test.
inline StretchResult runStretch(const StretchEngine& engine, const Channels& input,
                                const StretchRequest& request, std::int64_t wantedOverride = -1,
                                std::vector<unsigned char>* kept = nullptr) {
    StretchResult result = driveStretch(engine, input, request, wantedOverride, kept);
    EXPECT_EQ(result.fault, "");
    return result;
}

} // namespace kuvaro::test
