// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/ErrorBox.h"
#include "platform/NativeFileDialog.h"

#include "FakeDialogProgram.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>

namespace kuvaro {
namespace {

using test::FakeDialogProgram;

// Runs the native file dialog and the error box against a script that takes the place of zenity or
// kdialog. Each test first builds a FakeDialogProgram, which redirects PATH and DISPLAY, then
// makes the call, and then compares the returned count, the result buffer and the arguments the
// script logged. The fake must therefore exist before the call and stay alive until its log has
// been read.
bool contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

enum class Kind { load, save, several };

// Not to be copied: select.result points into the object itself, so a copy's dialog would write to
// the original's buffer.
struct Selection {
    char initial[64] = "/music/lib";
    char result[256];
    FileChoice select;

    explicit Selection(Kind kind, const char* title) {
        // Filled with non-zero bytes so that every terminator a test finds must have been written
        // by the dialog code.
        std::memset(result, 'x', sizeof result);
        select.title = title;
        select.filter = "ZBK|zbk|all|*|";
        select.folder = initial;
        select.save = kind == Kind::save;
        select.multiple = kind == Kind::several;
        select.result = result;
        select.resultSize = sizeof result;
    }
};

TEST(NativeFileDialog, ZenityGetsItsArgumentsAsAListAndAnswersOnePath) {
    FakeDialogProgram zenity("zenity", "/music/lib/KUVARO-DEMO.zbk\n", 0);
    // Text that a shell would run: it must reach the program as it is.
    Selection selection(Kind::load, "Locate $(touch pwned); echo `id`");
    EXPECT_EQ(runNativeFileDialog(selection.select), 1);
    EXPECT_STREQ(selection.result, "/music/lib/KUVARO-DEMO.zbk");

    const auto runs = zenity.runs();
    // An assertion, not an expectation, because runs[0] below needs an entry.
    ASSERT_EQ(runs.size(), 1u);
    const auto& args = runs[0];
    EXPECT_TRUE(contains(args, "--file-selection"));
    EXPECT_TRUE(contains(args, "--title=Locate $(touch pwned); echo `id`"));
    // The folder was given without its final slash; zenity needs one to open the folder instead of
    // preselecting an entry named lib.
    EXPECT_TRUE(contains(args, "--filename=/music/lib/"));
    // The filter string holds name and extension in pairs: "ZBK|zbk" becomes a pattern in both
    // cases, while "*" stays a single pattern.
    EXPECT_TRUE(contains(args, "--file-filter=ZBK | *.zbk *.ZBK"));
    EXPECT_TRUE(contains(args, "--file-filter=all | *"));
    EXPECT_FALSE(contains(args, "--save"));
    EXPECT_FALSE(std::filesystem::exists("pwned"));
    EXPECT_FALSE(std::filesystem::exists(zenity.folder().file("pwned")));
}

TEST(NativeFileDialog, SaveAndSeveralFiles) {
    {
        FakeDialogProgram zenity("zenity", "/tmp/song.fxp\n", 0);
        Selection selection(Kind::save, "Save program");
        EXPECT_EQ(runNativeFileDialog(selection.select), 1);
        EXPECT_STREQ(selection.result, "/tmp/song.fxp");
        // at(0) throws if the program was never started, so the test fails cleanly where [0] would
        // be undefined.
        EXPECT_TRUE(contains(zenity.runs().at(0), "--save"));
    }
    {
        FakeDialogProgram zenity("zenity", "/a/one.fxp\n/a/two.fxp\n", 0);
        Selection selection(Kind::several, "Load");
        EXPECT_EQ(runNativeFileDialog(selection.select), 2);
        // 23 bytes: two paths of 10 characters, each with its terminator, make 22, and one more
        // zero ends the list.
        EXPECT_EQ(std::memcmp(selection.result, "/a/one.fxp\0/a/two.fxp\0\0", 23), 0);
        const auto args = zenity.runs().at(0);
        EXPECT_TRUE(contains(args, "--multiple"));
        // The separator is a real newline, which replaces zenity's default of a vertical bar.
        EXPECT_TRUE(contains(args, "--separator=\n"));
    }
}

TEST(NativeFileDialog, PathsThatDoNotFitAreLeftOutNotCut) {
    FakeDialogProgram zenity("zenity", "/a/one.fxp\n/a/a-much-longer-name.fxp\n", 0);
    Selection selection(Kind::several, "Load");
    selection.select.resultSize = 20; // room for the first path and the end mark only
    EXPECT_EQ(runNativeFileDialog(selection.select), 1);
    // The first path takes 11 bytes with its terminator and the end mark one more. The second
    // would need another 26, but only 8 of the 20 are left.
    EXPECT_EQ(std::memcmp(selection.result, "/a/one.fxp\0\0", 12), 0);

    Selection single(Kind::load, "Load");
    // Even the first path needs 11 bytes, so 8 must give no path and an empty string, not a
    // shortened name that could point at another file.
    single.select.resultSize = 8;
    EXPECT_EQ(runNativeFileDialog(single.select), 0);
    EXPECT_STREQ(single.result, "");
}

TEST(NativeFileDialog, CancelledOrUnavailableCountsAsNone) {
    {
        FakeDialogProgram zenity("zenity", "", 1); // the user pressed Cancel
        Selection selection(Kind::load, "Load");
        EXPECT_EQ(runNativeFileDialog(selection.select), 0);
        EXPECT_STREQ(selection.result, "");
    }
    {
        FakeDialogProgram zenity("zenity", "/x\n", 0);
        // Must come after the fake, whose constructor sets DISPLAY to ":99".
        test::ScopedEnvironment noX("DISPLAY", "");
        test::ScopedEnvironment noWayland("WAYLAND_DISPLAY", "");
        Selection selection(Kind::load, "Load");
        EXPECT_EQ(runNativeFileDialog(selection.select), 0);
        // The script would have answered "/x", so an empty log shows that the missing display was
        // noticed before anything was started.
        EXPECT_TRUE(zenity.runs().empty());
    }
    {
        // DISPLAY is still set by the fake here, so the missing program alone accounts for the 0.
        FakeDialogProgram nothing("not-a-dialog", "", 0); // PATH without zenity or kdialog
        Selection selection(Kind::load, "Load");
        EXPECT_EQ(runNativeFileDialog(selection.select), 0);
    }
}

TEST(NativeFileDialog, KdialogWhenZenityIsMissing) {
    FakeDialogProgram kdialog("kdialog", "/music/lib/KUVARO-DEMO.zbk\n", 0);
    Selection selection(Kind::load, "Locate");
    EXPECT_EQ(runNativeFileDialog(selection.select), 1);
    EXPECT_STREQ(selection.result, "/music/lib/KUVARO-DEMO.zbk");
    // The whole list is compared because kdialog takes the folder and filter by position. Its
    // filter puts the patterns before the name, the reverse of zenity's, with one filter per line.
    const std::vector<std::string> expected{"--title", "Locate", "--getopenfilename", "/music/lib",
                                            "*.zbk *.ZBK|ZBK\n*|all"};
    EXPECT_EQ(kdialog.runs().at(0), expected);
}

TEST(ErrorBox, ShownByTheDialogProgramWithPlainText) {
    FakeDialogProgram zenity("zenity", "", 0);
    showErrorBox("KUVARO critical error", "a <b>bold</b> & \"quoted\" $(text)");
    // With --no-markup zenity shows the tags and the ampersand literally instead of parsing them.
    const std::vector<std::string> expected{"--error", "--no-markup", "--title=KUVARO critical error",
                                            "--text=a <b>bold</b> & \"quoted\" $(text)"};
    EXPECT_EQ(zenity.runs().at(0), expected);

    test::ScopedEnvironment noX("DISPLAY", "");
    test::ScopedEnvironment noWayland("WAYLAND_DISPLAY", "");
    showErrorBox("caption", "no display: returns at once");
    // The log still holds the run from the first box, so a count of 1 means the second call
    // started nothing.
    EXPECT_EQ(zenity.runs().size(), 1u);
}

} // namespace
} // namespace kuvaro
