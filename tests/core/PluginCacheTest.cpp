// SPDX-License-Identifier: GPL-2.0-or-later
// Where the built plug-in keeps converted audio, as the environment of a host's process decides.
#include "PluginFixture.h"
#include "support/TestLibrary.h"

#include <filesystem>
#include <optional>
#include <vector>

namespace kuvaro::test {
namespace {

// Every kept conversion below the folder.
std::vector<std::filesystem::path> keptBelow(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> found;
    // The walk covers all levels below the folder, so a file kept in an unexpected place is found
    // too. The folder has to exist, or the iterator throws.
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        if (entry.path().extension() == ".kvc") {
            found.push_back(entry.path());
        }
    }
    return found;
}

// Each case sets up its own folders and environment, lets the built plug-in load a program that
// needs one conversion, and then looks where the converted file ended up.
TEST(PluginCache, TheEnvironmentChoosesTheFolderOrNone) {
    const struct {
        const char* what;
        std::optional<std::string> cacheSwitch; // KUVARO_CACHE, unset when empty
        std::optional<std::string> xdgCache;    // XDG_CACHE_HOME below the scratch folder, or as it stands
        bool xdgBelowScratch;
        const char* keptIn; // below the scratch folder, or null for nowhere
    } cases[] = {
        {"XDG_CACHE_HOME", std::nullopt, "xdg", true, "xdg/KUVARO"},
        {"no XDG_CACHE_HOME", std::nullopt, std::nullopt, false, "home/.cache/KUVARO"},
        {"a relative XDG_CACHE_HOME", std::nullopt, "relative/cache", false, "home/.cache/KUVARO"},
        {"switched on", "on", "xdg", true, "xdg/KUVARO"},
        {"KUVARO_CACHE=off", "off", "xdg", true, nullptr},
        {"KUVARO_CACHE=0", "0", "xdg", true, nullptr},
    };
    for (const auto& c : cases) {
        // A new folder per case keeps one case's files out of the next one's count. Declared
        // first, it is destroyed last, after the plug-in and the environment settings that point
        // into it.
        TempFolder scratch;
        std::filesystem::create_directories(scratch.file("content"));
        ASSERT_TRUE(writeTestLibrary(scratch.file("content")));
        ScopedEnvironment contentPath{"KUVARO_CONTENT_PATH", scratch.file("content") + "/"};
        ScopedEnvironment config{"XDG_CONFIG_HOME", scratch.file("config")};
        ScopedEnvironment home{"HOME", scratch.file("home")};
        std::optional<ScopedEnvironment> cacheSwitch, xdgCache;
        // The form without a value is for a variable that has to be unset. The optionals keep
        // either setting in force until the end of the case.
        c.cacheSwitch ? cacheSwitch.emplace("KUVARO_CACHE", *c.cacheSwitch)
                      : cacheSwitch.emplace("KUVARO_CACHE");
        if (c.xdgCache) {
            xdgCache.emplace("XDG_CACHE_HOME", c.xdgBelowScratch ? scratch.file(*c.xdgCache) : *c.xdgCache);
        } else {
            xdgCache.emplace("XDG_CACHE_HOME");
        }

        host::HostedPlugin plugin;
        ASSERT_TRUE(plugin.create(KUVARO_PLUGIN_PATH, host::hostCallback)) << plugin.error();
        Program program = testProgram();
        program.selections[kUserBankFirst].tempo = 100.0f; // converted, not played as recorded
        std::vector<unsigned char> chunk = programBytes(program);
        plugin.dispatch(effSetChunk, 0, static_cast<VstIntPtr>(chunk.size()), chunk.data());
        plugin.destroy();

        // The whole scratch folder is searched, not just the expected place, so a second copy
        // elsewhere fails the count of one.
        const std::vector<std::filesystem::path> kept = keptBelow(scratch.path());
        if (c.keptIn) {
            ASSERT_EQ(kept.size(), 1u) << c.what;
            EXPECT_EQ(kept[0].parent_path(), scratch.path() / c.keptIn) << c.what;
        } else {
            EXPECT_TRUE(kept.empty()) << c.what;
        }
        // A relative XDG_CACHE_HOME would resolve against the working directory, so nothing may
        // have been created there.
        EXPECT_FALSE(std::filesystem::exists("relative")) << c.what;
    }
}

} // namespace
} // namespace kuvaro::test
