// SPDX-License-Identifier: GPL-2.0-or-later
// EnvironmentOverride: what it sets holds for its scope, and afterwards every variable is as it was, whether
// it had a value or was not set at all, also when one is set twice.
#include "host/Environment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace kuvaro::host {
namespace {

std::string valueOf(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "(unset)";
}

TEST(EnvironmentOverride, PutsBackWhatWasThere) {
    setEnvironment("KUVARO_TEST_KEPT", "before");
    setEnvironment("KUVARO_TEST_ABSENT", nullptr);
    {
        EnvironmentOverride environment;
        environment.set("KUVARO_TEST_KEPT", "first");
        environment.set("KUVARO_TEST_KEPT", "second");
        environment.set("KUVARO_TEST_ABSENT", "now");
        EXPECT_EQ(valueOf("KUVARO_TEST_KEPT"), "second");
        EXPECT_EQ(valueOf("KUVARO_TEST_ABSENT"), "now");
    }
    EXPECT_EQ(valueOf("KUVARO_TEST_KEPT"), "before");
    EXPECT_EQ(valueOf("KUVARO_TEST_ABSENT"), "(unset)");
    setEnvironment("KUVARO_TEST_KEPT", nullptr);
}

TEST(EnvironmentOverride, RemovesForItsScope) {
    setEnvironment("KUVARO_TEST_KEPT", "before");
    {
        EnvironmentOverride environment;
        environment.set("KUVARO_TEST_KEPT", nullptr);
        EXPECT_EQ(valueOf("KUVARO_TEST_KEPT"), "(unset)");
    }
    EXPECT_EQ(valueOf("KUVARO_TEST_KEPT"), "before");
    setEnvironment("KUVARO_TEST_KEPT", nullptr);
}

} // namespace
} // namespace kuvaro::host
