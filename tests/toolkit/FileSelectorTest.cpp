// SPDX-License-Identifier: GPL-2.0-or-later
// The file selector takes the host's selector when the host offers one, and gives it back afterwards;
// otherwise it leaves the host alone and uses the platform's dialog.
#include "HostRecorder.h"

#include "toolkit/CFileSelector.h"

#include <gtest/gtest.h>

namespace {

VstFileSelect loadSelection(char* path, int size) {
    VstFileSelect select{};
    select.command = kVstFileLoad;
    select.returnPath = path;
    select.sizeReturnPath = size;
    std::strcpy(select.title, "Load program");
    return select;
}

} // namespace

TEST(FileSelector, UsesTheHostsSelectorWhenOfferedAndClosesItAfterwards) {
    HostRecorder::reset();
    HostRecorder::offersFileSelector = true;
    HostRecorder::chosenPath = "/tmp/song.fxp";
    RecordedPlugin plugin;
    char path[256] = {};
    VstFileSelect select = loadSelection(path, sizeof path);
    {
        CFileSelector selector(&plugin);
        EXPECT_EQ(selector.run(&select), 1);
        EXPECT_TRUE(selector.usedHostSelector());
        EXPECT_STREQ(path, "/tmp/song.fxp");
        EXPECT_EQ(HostRecorder::count(audioMasterOpenFileSelector), 1);
        EXPECT_EQ(HostRecorder::count(audioMasterCloseFileSelector), 0);
    }
    EXPECT_EQ(HostRecorder::count(audioMasterCloseFileSelector), 1);

    // The host's selector cancelled: nothing chosen, nothing to give back.
    HostRecorder::chosenPath.clear();
    path[0] = 0;
    {
        CFileSelector selector(&plugin);
        EXPECT_EQ(selector.run(&select), 0);
        EXPECT_FALSE(selector.usedHostSelector());
    }
    EXPECT_EQ(HostRecorder::count(audioMasterCloseFileSelector), 1);
}

TEST(FileSelector, FallsBackToThePlatformDialogWithoutTheHostsSelector) {
    HostRecorder::reset();
    RecordedPlugin plugin;
    // No buffer for the path: the platform dialog refuses at once, whatever the machine has.
    VstFileSelect select = loadSelection(nullptr, 0);
    CFileSelector selector(&plugin);
    EXPECT_EQ(selector.run(&select), 0);
    EXPECT_EQ(HostRecorder::count(audioMasterCanDo), 1);
    EXPECT_EQ(HostRecorder::count(audioMasterOpenFileSelector), 0);
    EXPECT_EQ(CFileSelector(nullptr).run(&select), 0);
    EXPECT_EQ(selector.run(nullptr), 0);
}
