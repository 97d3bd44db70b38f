// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/ErrorBox.h"
#include "platform/NativeFileDialog.h"
#include "vst/VstFileSelect.h"

#include "FakeDialogProgram.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>

namespace kuvaro {
namespace {

using test::FakeDialogProgram;

// Runs the native dialog and the error box against a fake program that logs its arguments, so the
// tests can check the exact command as well as the answer. A selection record with its own buffers
// goes in, and the printed paths come back in its result buffer with a count. Displays and
// programs are taken away through the environment to reach the cases where no dialog can open.
bool contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// The record points into this object's own arrays, so an instance has to stay where it was built;
// a copy would still point at the old one.
struct Selection {
    VstFileType types[2]{};
    char initial[64] = "/music/lib";
    char result[256];
    VstFileSelect select{};

    explicit Selection(std::int32_t command, const char* title) {
        std::strcpy(types[0].name, "ZBK");
        std::strcpy(types[0].macType, ".zbk");
        std::strcpy(types[0].dosType, "zbk");
        std::strcpy(types[0].unixType, "zbk");
        std::strcpy(types[1].name, "all");
        std::strcpy(types[1].dosType, "*");
        std::strcpy(types[1].unixType, "*");
        // Filled with a non-zero byte so that the terminators the tests find must have been
        // written by the call.
        std::memset(result, 'x', sizeof result);
        select.command = command;
        select.nbFileTypes = 2;
        select.fileTypes = types;
        std::strcpy(select.title, title);
        select.initialPath = initial;
        select.returnPath = result;
        select.sizeReturnPath = sizeof result;
    }
};

TEST(NativeFileDialog, ZenityGetsItsArgumentsAsAListAndAnswersOnePath) {
    FakeDialogProgram zenity("zenity", "/music/lib/KUVARO-DEMO.zbk\n", 0);
    // Text that a shell would run: it must reach the program as it is.
    Selection selection(kVstFileLoad, "Locate $(touch pwned); echo `id`");
    EXPECT_EQ(runNativeFileDialog(selection.select), 1);
    EXPECT_STREQ(selection.result, "/music/lib/KUVARO-DEMO.zbk");
    EXPECT_EQ(selection.select.nbReturnPath, 1);

    const auto runs = zenity.runs();
    ASSERT_EQ(runs.size(), 1u);
    const auto& args = runs[0];
    EXPECT_TRUE(contains(args, "--file-selection"));
    EXPECT_TRUE(contains(args, "--title=Locate $(touch pwned); echo `id`"));
    // The start folder gets a trailing slash here, which makes zenity open that folder rather than
    // preselect an entry named lib.
    EXPECT_TRUE(contains(args, "--filename=/music/lib/"));
    // The extension is offered in lower and upper case, but the plain star below is passed once,
    // as it has no case.
    EXPECT_TRUE(contains(args, "--file-filter=ZBK | *.zbk *.ZBK"));
    EXPECT_TRUE(contains(args, "--file-filter=all | *"));
    EXPECT_FALSE(contains(args, "--save"));
    // A shell would have created the file in the working directory; the fake's folder is checked
    // as well.
    EXPECT_FALSE(std::filesystem::exists("pwned"));
    EXPECT_FALSE(std::filesystem::exists(zenity.folder().file("pwned")));
}

TEST(NativeFileDialog, SaveAndSeveralFiles) {
    {
        FakeDialogProgram zenity("zenity", "/tmp/song.fxp\n", 0);
        Selection selection(kVstFileSave, "Save program");
        EXPECT_EQ(runNativeFileDialog(selection.select), 1);
        EXPECT_STREQ(selection.result, "/tmp/song.fxp");
        EXPECT_TRUE(contains(zenity.runs().at(0), "--save"));
    }
    {
        FakeDialogProgram zenity("zenity", "/a/one.fxp\n/a/two.fxp\n", 0);
        Selection selection(kVstMultipleFilesLoad, "Load");
        EXPECT_EQ(runNativeFileDialog(selection.select), 2);
        // Zenity's lines become terminated strings in a row, closed by an extra zero: 11 + 11 + 1
        // = 23 bytes.
        EXPECT_EQ(std::memcmp(selection.result, "/a/one.fxp\0/a/two.fxp\0\0", 23), 0);
        const auto args = zenity.runs().at(0);
        EXPECT_TRUE(contains(args, "--multiple"));
        EXPECT_TRUE(contains(args, "--separator=\n"));
    }
}

TEST(NativeFileDialog, PathsThatDoNotFitAreLeftOutNotCut) {
    FakeDialogProgram zenity("zenity", "/a/one.fxp\n/a/a-much-longer-name.fxp\n", 0);
    Selection selection(kVstMultipleFilesLoad, "Load");
    // The first path takes 11 bytes and the end mark one, 12 in all; the second would need 26
    // more. It is dropped whole, since a shortened path would name another file.
    selection.select.sizeReturnPath = 20; // room for the first path and the end mark only
    EXPECT_EQ(runNativeFileDialog(selection.select), 1);
    EXPECT_EQ(std::memcmp(selection.result, "/a/one.fxp\0\0", 12), 0);

    Selection single(kVstFileLoad, "Load");
    // Even the shorter path needs 11 bytes, so nothing fits and the result is an empty string,
    // just as after a cancel.
    single.select.sizeReturnPath = 8;
    EXPECT_EQ(runNativeFileDialog(single.select), 0);
    EXPECT_STREQ(single.result, "");
}

TEST(NativeFileDialog, CancelledOrUnavailableCountsAsNone) {
    {
        FakeDialogProgram zenity("zenity", "", 1); // the user pressed Cancel
        Selection selection(kVstFileLoad, "Load");
        EXPECT_EQ(runNativeFileDialog(selection.select), 0);
        EXPECT_STREQ(selection.result, "");
        EXPECT_EQ(selection.select.nbReturnPath, 0);
    }
    {
        FakeDialogProgram zenity("zenity", "/x\n", 0);
        // Declared after the fake, which sets DISPLAY itself, so that the empty value is the one
        // in force. An empty variable counts as no display, and the program is then not even
        // started.
        test::ScopedEnvironment noX("DISPLAY", "");
        test::ScopedEnvironment noWayland("WAYLAND_DISPLAY", "");
        Selection selection(kVstFileLoad, "Load");
        EXPECT_EQ(runNativeFileDialog(selection.select), 0);
        EXPECT_TRUE(zenity.runs().empty());
    }
    {
        // The fake still provides a display and narrows the PATH to its folder, so the zero comes
        // from the missing programs alone.
        FakeDialogProgram nothing("not-a-dialog", "", 0); // PATH without zenity or kdialog
        Selection selection(kVstFileLoad, "Load");
        EXPECT_EQ(runNativeFileDialog(selection.select), 0);
    }
}

TEST(NativeFileDialog, KdialogWhenZenityIsMissing) {
    FakeDialogProgram kdialog("kdialog", "/music/lib/KUVARO-DEMO.zbk\n", 0);
    Selection selection(kVstFileLoad, "Locate");
    EXPECT_EQ(runNativeFileDialog(selection.select), 1);
    EXPECT_STREQ(selection.result, "/music/lib/KUVARO-DEMO.zbk");
    // The whole list is compared, so order and extra arguments matter. Kdialog takes the folder
    // without a trailing slash and all filters as one argument, a line for each, with the patterns
    // before the name.
    const std::vector<std::string> expected{"--title", "Locate", "--getopenfilename", "/music/lib",
                                            "*.zbk *.ZBK|ZBK\n*|all"};
    EXPECT_EQ(kdialog.runs().at(0), expected);
}

TEST(ErrorBox, ShownByTheDialogProgramWithPlainText) {
    FakeDialogProgram zenity("zenity", "", 0);
    // Markup, quotes and shell syntax must all arrive unchanged; without the no-markup option
    // zenity would read the tags as formatting.
    showErrorBox("KUVARO critical error", "a <b>bold</b> & \"quoted\" $(text)");
    const std::vector<std::string> expected{"--error", "--no-markup", "--title=KUVARO critical error",
                                            "--text=a <b>bold</b> & \"quoted\" $(text)"};
    EXPECT_EQ(zenity.runs().at(0), expected);

    test::ScopedEnvironment noX("DISPLAY", "");
    test::ScopedEnvironment noWayland("WAYLAND_DISPLAY", "");
    showErrorBox("caption", "no display: returns at once");
    // Still one run, the one from the first call: without a display the second box starts no
    // program.
    EXPECT_EQ(zenity.runs().size(), 1u);
}

} // namespace
} // namespace kuvaro
