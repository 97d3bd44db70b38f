// SPDX-License-Identifier: GPL-2.0-or-later
// The file selector takes the host's selector when the host has one, and its answer as it is (a cancel is not
// a reason to show another dialog); otherwise the platform's dialog.
#include "toolkit/CFileSelector.h"

#include "record/InstrumentHost.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// A host whose selector answers `answer`, writing `path` on a choice; kNoHostSelector for a host without one.
struct SelectorHost : kuvaro::InstrumentHost {
    int answer = kNoHostSelector;
    std::string path;
    int asked = 0;

    void automate(std::int32_t, float) override {}
    void beginEdit(std::int32_t) override {}
    void endEdit(std::int32_t) override {}
    bool resizeWindow(int, int) override { return false; }
    kuvaro::HostTime time() override { return {}; }
    void stateRestored(const float*, const float*, std::int32_t) override {}
    int chooseFile(const kuvaro::FileChoice& choice) override {
        ++asked;
        if (answer > 0) {
            std::snprintf(choice.result, choice.resultSize, "%s", path.c_str());
        }
        return answer;
    }
};

kuvaro::FileChoice loadChoice(char* path, std::size_t size) {
    kuvaro::FileChoice choice;
    choice.title = "Load program";
    choice.filter = "KUVARO programs|fxp|";
    choice.result = path;
    choice.resultSize = size;
    return choice;
}

} // namespace

TEST(FileSelector, TakesTheHostsAnswerWhenTheHostHasASelector) {
    struct Case {
        int answer;
        const char* chosen;
    } cases[] = {{1, "/tmp/song.fxp"}, {0, ""}, {-1, ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        SelectorHost host;
        host.answer = c.answer;
        host.path = c.chosen;
        char path[256] = {};
        CFileSelector selector(&host);
        EXPECT_EQ(selector.run(loadChoice(path, sizeof path)), c.answer);
        EXPECT_TRUE(selector.usedHostSelector());
        EXPECT_EQ(host.asked, 1);
        EXPECT_STREQ(path, c.chosen);
    }
}

TEST(FileSelector, FallsBackToThePlatformDialogWithoutTheHostsSelector) {
    SelectorHost host;
    // No buffer for the path: the platform dialog refuses at once, whatever the machine has.
    const kuvaro::FileChoice choice = loadChoice(nullptr, 0);
    CFileSelector selector(&host);
    EXPECT_EQ(selector.run(choice), 0);
    EXPECT_FALSE(selector.usedHostSelector());
    EXPECT_EQ(host.asked, 1);

    CFileSelector alone(nullptr);
    EXPECT_EQ(alone.run(choice), 0);
    EXPECT_FALSE(alone.usedHostSelector());

    // A second run after a host answer forgets the first.
    host.answer = 1;
    host.path = "/tmp/a.fxp";
    char path[64] = {};
    EXPECT_EQ(selector.run(loadChoice(path, sizeof path)), 1);
    EXPECT_TRUE(selector.usedHostSelector());
    host.answer = kuvaro::InstrumentHost::kNoHostSelector;
    EXPECT_EQ(selector.run(choice), 0);
    EXPECT_FALSE(selector.usedHostSelector());
}
