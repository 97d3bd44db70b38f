// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/Registry.h"

#include "support/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace kuvaro {
namespace {

// Checks text values that are stored by key and name in KUVARO/settings.ini below the folder named
// by XDG_CONFIG_HOME. Each test points that variable at its own temporary folder before the first
// call, so it starts without a settings file. Values are written and read back into a fixed-size
// buffer, with both the result and the text checked.
constexpr const char* kKey = "Software\\Drumbel\\KUVARO Demo\\";

TEST(Registry, WriteThenReadAndReplace) {
    test::TempFolder config;
    test::ScopedEnvironment env("XDG_CONFIG_HOME", config.path().string());
    // The filler shows that a failed read empties the buffer instead of leaving old text in it.
    char text[kRegistryTextSize] = "junk";
    EXPECT_FALSE(readRegistryString(kKey, "ContentPath", text));
    EXPECT_STREQ(text, "");

    ASSERT_TRUE(writeRegistryString(kKey, "ContentPath", "/lib/one/"));
    ASSERT_TRUE(writeRegistryString(kKey, "Other", "x"));
    // The same name under another key is a separate value, and neither write may replace the
    // other.
    ASSERT_TRUE(writeRegistryString("Software\\Elsewhere\\", "ContentPath", "/not/ours/"));
    ASSERT_TRUE(writeRegistryString(kKey, "ContentPath", "/lib/two/"));
    ASSERT_TRUE(readRegistryString(kKey, "ContentPath", text));
    EXPECT_STREQ(text, "/lib/two/");
    ASSERT_TRUE(readRegistryString("Software\\Elsewhere\\", "ContentPath", text));
    EXPECT_STREQ(text, "/not/ours/");

    // Written through a temporary file and a rename: nothing else is left in the folder.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(config.path() / "KUVARO")) {
        EXPECT_EQ(entry.path().filename(), "settings.ini");
        ++files;
    }
    EXPECT_EQ(files, 1);
}

TEST(Registry, RefusesWhatCannotBeStoredOrRead) {
    test::TempFolder config;
    test::ScopedEnvironment env("XDG_CONFIG_HOME", config.path().string());
    char text[kRegistryTextSize];
    EXPECT_FALSE(writeRegistryString(kKey, "ContentPath", ""));
    EXPECT_FALSE(writeRegistryString(kKey, "ContentPath", "two\nlines"));
    // A refused write does not even create the file.
    EXPECT_FALSE(std::filesystem::exists(config.path() / "KUVARO" / "settings.ini"));

    // A value of 259 characters or more does not fit and counts as missing.
    ASSERT_TRUE(writeRegistryString(kKey, "ContentPath", std::string(259, 'a').c_str()));
    // The write above was accepted; the length limit applies on reading, where 258 characters are
    // the most that fit.
    EXPECT_FALSE(readRegistryString(kKey, "ContentPath", text));
    EXPECT_STREQ(text, "");
    ASSERT_TRUE(writeRegistryString(kKey, "ContentPath", std::string(258, 'a').c_str()));
    EXPECT_TRUE(readRegistryString(kKey, "ContentPath", text));
    EXPECT_EQ(std::string(text).size(), 258u);
}

TEST(Registry, DamagedFileReadsAsMissing) {
    test::TempFolder config;
    test::ScopedEnvironment env("XDG_CONFIG_HOME", config.path().string());
    std::filesystem::create_directories(config.path() / "KUVARO");
    // A section without its closing bracket, a name without an equals sign, and control bytes used
    // as a name.
    std::ofstream(config.path() / "KUVARO" / "settings.ini") << "[unterminated\nContentPath\n\x01\x02=\n";
    char text[kRegistryTextSize];
    EXPECT_FALSE(readRegistryString(kKey, "ContentPath", text));
    // Damage does not block later writes: the new value is stored and found again.
    ASSERT_TRUE(writeRegistryString(kKey, "ContentPath", "/ok/"));
    EXPECT_TRUE(readRegistryString(kKey, "ContentPath", text));
    EXPECT_STREQ(text, "/ok/");
}

} // namespace
} // namespace kuvaro
