// SPDX-License-Identifier: GPL-2.0-or-later
#include "content/FileDialog.h"

#include "FakeDialogProgram.h"
#include "FakeHost.h"

#include <cstring>
#include <gtest/gtest.h>

namespace kuvaro {
namespace {

using test::FakeHost;

// Drives the dialog against a scripted host and checks both directions: the record the host
// receives and what comes back as result text, count and remembered folder. The last test takes
// the host's selector away, so that a fake dialog program on the PATH has to answer instead.
TEST(FileDialog, FillsTheSelectionRecord) {
    FakeHost host;
    FileDialog dialog(host.owner());
    char result[260];
    const struct {
        bool save, multiple;
        const char* title;
        std::int32_t command;
        const char* shownTitle;
    } cases[] = {{false, false, nullptr, kVstFileLoad, "Load"},
                 {true, false, nullptr, kVstFileSave, "Save"},
                 {true, true, nullptr, kVstMultipleFilesLoad, "Load"},
                 {false, true, "Pick", kVstMultipleFilesLoad, "Pick"},
                 {true, false, "Save program", kVstFileSave, "Save program"}};
    // No answers are queued, so each run is cancelled, yet the host has recorded its request. The
    // third case sets both flags: several files wins over save, in the command and in the default
    // title.
    for (const auto& c : cases) {
        dialog.setFolder("/start/here");
        dialog.run(result, sizeof result, c.title, "KUVARO programs|fxp|", c.save, c.multiple);
        const auto& seen = host.seen.back();
        EXPECT_EQ(seen.command, c.command);
        EXPECT_EQ(seen.title, c.shownTitle);
        EXPECT_EQ(seen.initialPath, "/start/here");
        ASSERT_EQ(seen.types.size(), 1u);
        EXPECT_STREQ(seen.types[0].name, "KUVARO programs");
        // Only the Mac type gets a leading dot; the filter text gives the extension without one.
        EXPECT_STREQ(seen.types[0].macType, ".fxp");
        EXPECT_STREQ(seen.types[0].dosType, "fxp");
        EXPECT_STREQ(seen.types[0].unixType, "fxp");
    }
    EXPECT_EQ(host.closes, 0); // every dialog was cancelled: nothing to close
}

TEST(FileDialog, FiltersEndAtTheFirstPairWithoutExtension) {
    FakeHost host;
    FileDialog dialog(host.owner());
    char result[64];
    // In the fourth case B has an empty extension, so the list stops there and C is lost although
    // its pair is complete. A last extension counts even without its closing bar. A null or empty
    // filter becomes one type that matches everything.
    const struct {
        const char* filter;
        std::vector<std::pair<std::string, std::string>> types;
    } cases[] = {{"*.zbk|ZBK|", {{"*.zbk", "ZBK"}}},
                 {"A|a|B|b|", {{"A", "a"}, {"B", "b"}}},
                 {"A|a|B|", {{"A", "a"}}},
                 {"A|a|B||C|c|", {{"A", "a"}}},
                 {"A|a", {{"A", "a"}}},
                 {nullptr, {{"all", "*"}}},
                 {"", {{"all", "*"}}}};
    for (const auto& c : cases) {
        dialog.run(result, sizeof result, "t", c.filter, false, false);
        const auto& types = host.seen.back().types;
        ASSERT_EQ(types.size(), c.types.size()) << (c.filter ? c.filter : "null");
        for (std::size_t i = 0; i < types.size(); ++i) {
            EXPECT_EQ(types[i].name, c.types[i].first);
            EXPECT_EQ(types[i].dosType, c.types[i].second);
        }
    }
}

TEST(FileDialog, ChosenFileSetsTheFolder) {
    FakeHost host;
    FileDialog dialog(host.owner());
    // The folder is the path up to its last separator, slash or backslash. A bare name has none
    // and so leaves the folder empty, while the closing empty answer is a cancel, which clears the
    // result but keeps the folder.
    host.answers = {{"/lib/sounds/KUVARO-DEMO.zbk"}, {"C:\\Lib\\song.fxp"}, {"bare-name.fxp"}, {}};
    char result[260];
    EXPECT_EQ(dialog.run(result, sizeof result, nullptr, nullptr, false, false), 1);
    EXPECT_STREQ(result, "/lib/sounds/KUVARO-DEMO.zbk");
    EXPECT_STREQ(dialog.folder(), "/lib/sounds");
    EXPECT_EQ(dialog.run(result, sizeof result, nullptr, nullptr, false, false), 1);
    EXPECT_STREQ(dialog.folder(), "C:\\Lib");
    EXPECT_EQ(dialog.run(result, sizeof result, nullptr, nullptr, false, false), 1);
    EXPECT_STREQ(dialog.folder(), "");
    dialog.setFolder("/kept");
    EXPECT_EQ(dialog.run(result, sizeof result, nullptr, nullptr, false, false), 0); // cancelled
    EXPECT_STREQ(result, "");
    EXPECT_STREQ(dialog.folder(), "/kept");
    // One close for each of the three accepted dialogs; the cancelled one gets none.
    EXPECT_EQ(host.closes, 3);
    dialog.setFolder(nullptr);
    EXPECT_STREQ(dialog.folder(), "");
    EXPECT_EQ(dialog.run(result, 1, nullptr, nullptr, false, false), -1); // no room for a result
}

TEST(FileDialog, SeveralFilesFromTheHostsListAsOneText) {
    FakeHost host;
    FileDialog dialog(host.owner());
    host.answers = {{"/a/one.fxp", "/a/two.fxp", "/a/three.fxp"}};
    // The first two paths take 11 bytes each with their terminators, 22 in all, and the end mark
    // makes 23. The third needs 13 more, which 26 bytes cannot hold.
    char result[26];
    EXPECT_EQ(dialog.run(result, sizeof result, nullptr, nullptr, false, true), 2); // the third does not fit
    EXPECT_EQ(std::memcmp(result, "/a/one.fxp\0/a/two.fxp\0\0", 23), 0);
    EXPECT_FALSE(host.seen.back().callerBuffer); // the host allocates its list
    EXPECT_STREQ(dialog.folder(), "/a");
    EXPECT_EQ(host.closes, 1);
}

TEST(FileDialog, PlatformDialogWithoutTheHostsSelector) {
    // Must outlive both dialogs below, since each of them starts the program once.
    test::FakeDialogProgram zenity("zenity", "/picked/file.zbk\n", 0);
    char result[260];
    FileDialog alone;
    EXPECT_EQ(alone.run(result, sizeof result, "Locate", "*.zbk|ZBK|", false, false), 1);
    EXPECT_STREQ(result, "/picked/file.zbk");

    FakeHost host;
    // The host now answers -1 when asked about the selector, so it must never see an open request,
    // and the folder has to come from the program's answer.
    host.offersSelector = false;
    FileDialog dialog(host.owner());
    EXPECT_EQ(dialog.run(result, sizeof result, "Locate", "*.zbk|ZBK|", false, false), 1);
    EXPECT_TRUE(host.seen.empty());
    EXPECT_EQ(zenity.runs().size(), 2u);
    EXPECT_STREQ(dialog.folder(), "/picked");
}

} // namespace
} // namespace kuvaro
