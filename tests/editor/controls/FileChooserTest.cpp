// SPDX-License-Identifier: GPL-2.0-or-later
// The editor's own file chooser in a headless window over a real folder: what it lists, the keyboard and
// the mouse, and the answers to paths that cannot be used (nothing is accepted, nothing hangs).
#include "editor/controls/FileChooser.h"
#include "support/TempFolder.h"
#include "toolkit/CFrame.h"
#include "toolkit/KitTypes.h"
#include "toolkit/headless/HeadlessBackend.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using kuvaro::test::TempFolder;

// Each test drives a real chooser through simulated input and checks what it did. The constructor
// fills a temporary folder, show() puts a chooser on the frame, and the input helpers hand events
// to the headless backend and then run the frame, so a test can check the result straight
// afterwards. Paths that the chooser accepts reach the tests through its callback, which appends
// them to a vector shared by the whole fixture. An empty vector therefore means that nothing was
// chosen.
class FileChooserTest : public ::testing::Test {
protected:
    // The names mix upper and lower case to exercise sorting and extension matching. The folder b
    // must exist before b/inner.fxp is written, because an ofstream creates no folders.
    FileChooserTest() {
        std::filesystem::create_directories(folder.file("songs/b"));
        std::filesystem::create_directories(folder.file("songs/A"));
        for (const char* name : {"x.fxp", "Y.FXP", "z.txt", ".hidden.fxp", "b/inner.fxp"}) {
            std::ofstream(folder.file(std::string("songs/") + name)) << "data";
        }
    }
    // Use the returned pointer only while the chooser is open: once it closes, the frame no longer
    // holds it.
    FileChooser* show(bool save, std::size_t maxLength = 1000) {
        auto* chooser =
            new FileChooser(CRect(0, 0, 535, 394), "Load program", folder.file("songs"), ".fxp", save,
                            maxLength, [this](const std::string& path) { accepted.push_back(path); });
        chooser->show(frame);
        frame.idle();
        return chooser;
    }
    kuvaro::HeadlessBackend& input() { return *kuvaro::headlessBackendOf(&frame); }
    void keys(const std::string& text) {
        input().type(text.c_str());
        input().run(frame);
    }
    void key(unsigned char virt) {
        input().keyVirtual(virt);
        input().run(frame);
    }
    // Presses 10 pixels in from the left edge at mid-height. With times at 2, both clicks are
    // entered before the frame runs, which makes them a double-click.
    void click(const CRect& r, int times = 1) {
        for (int i = 0; i < times; ++i) {
            input().click({r.left + 10, (r.top + r.bottom) / 2});
        }
        input().run(frame);
    }
    bool open() const { return frame.getModalView() != nullptr; }

    TempFolder folder;
    CFrame frame{CRect(0, 0, 535, 394), nullptr, nullptr};
    std::vector<std::string> accepted;
};

TEST_F(FileChooserTest, ListsTheFoldersThenTheProgramFilesAndLeavesOutTheRest) {
    FileChooser* chooser = show(false);
    std::vector<std::string> names;
    for (const kuvaro::FolderEntry& e : chooser->getEntries()) {
        names.push_back(e.name + (e.folder ? "/" : ""));
    }
    // Folders and files are each sorted without regard to case, and Y.FXP matches the .fxp filter.
    // The text file, the hidden file and the contents of b are left out.
    EXPECT_EQ(names, (std::vector<std::string>{"../", "A/", "b/", "x.fxp", "Y.FXP"}));
    EXPECT_EQ(frame.getFocusView(), chooser) << "the chooser takes the keys";
    EXPECT_TRUE(input().hasKeyboardFocus());
}

TEST_F(FileChooserTest, TheKeyboardAloneOpensAFolderAndTakesAFile) {
    FileChooser* chooser = show(false);
    // No row is selected at first, so three presses go through rows 0 (../) and 1 (A/) to row 2.
    key(VKEY_DOWN);
    key(VKEY_DOWN);
    key(VKEY_DOWN); // b/
    EXPECT_EQ(chooser->getTypedPath(), folder.file("songs/b"));
    key(VKEY_RETURN);
    EXPECT_EQ(chooser->getFolder(), folder.file("songs/b"));
    EXPECT_TRUE(accepted.empty());
    // Typed: Backspace takes back what the path does not need.
    keys("/inner.fxq");
    key(VKEY_BACK);
    keys("p");
    key(VKEY_RETURN);
    EXPECT_EQ(accepted, (std::vector<std::string>{folder.file("songs/b") + "/inner.fxp"}));
    EXPECT_FALSE(open());
    EXPECT_EQ(frame.getFocusView(), nullptr);
    EXPECT_EQ(frame.getNbViews(), 0) << "the chooser is gone";
}

TEST_F(FileChooserTest, EscapeAndCancelChooseNothing) {
    show(false);
    key(VKEY_ESCAPE);
    EXPECT_FALSE(open());
    show(true);
    click(FileChooser::kCancelButton);
    EXPECT_FALSE(open());
    EXPECT_TRUE(accepted.empty());
}

TEST_F(FileChooserTest, AClickChoosesARowAndADoubleClickOpensOrTakesIt) {
    FileChooser* chooser = show(false);
    click(FileChooser::rowRect(3));
    EXPECT_EQ(chooser->getSelectedRow(), 3);
    EXPECT_EQ(chooser->getTypedPath(), folder.file("songs/x.fxp"));
    EXPECT_TRUE(open());
    click(FileChooser::rowRect(0), 2); // ".." opens the folder above
    EXPECT_EQ(chooser->getFolder(), folder.path().string());
    // The field now holds the folder just opened, so OK opens the same one again.
    click(FileChooser::kOkButton);
    EXPECT_TRUE(open()) << "OK on a folder opens it";
    EXPECT_EQ(chooser->getFolder(), folder.path().string());
    // Back in songs/, a double-click on a file takes it.
    keys("/songs");
    key(VKEY_RETURN);
    click(FileChooser::rowRect(4), 2);
    EXPECT_EQ(accepted, (std::vector<std::string>{folder.file("songs/Y.FXP")}));
}

TEST_F(FileChooserTest, APathThatCannotBeUsedGetsAMessageAndNothingIsTaken) {
    const std::string missing = folder.file("songs/none.fxp");
    // Room for every case's path but the last.
    const std::size_t limit = folder.file("songs").size() + 40;
    // Opening a pipe that has no writer would block. The assertion matters because a pipe that was
    // not created would give the same message as a missing file, and the case would prove nothing.
    ASSERT_EQ(::mkfifo(folder.file("songs/pipe.fxp").c_str(), 0600), 0);
    struct Case {
        bool save;
        std::string path;
        std::string says;
    };
    const Case cases[] = {
        {false, "", "Type a file name"},
        {true, "", "Type a file name"},
        {false, missing, "cannot be read"},
        {false, folder.file("songs/pipe.fxp"), "cannot be read"}, // a pipe is not opened: no hang
        {true, folder.file("songs/no-folder/new.fxp"), "does not exist"},
        {true, folder.file("songs/new-folder/"), "does not exist"},
        {false, folder.file(std::string(60, 'a')), "longer than " + std::to_string(limit) + " characters"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        FileChooser* chooser = show(c.save, limit);
        // Clear what the chooser proposes, then type the case's path.
        for (std::size_t i = chooser->getTypedPath().size(); i > 0; --i) {
            input().keyVirtual(VKEY_BACK);
        }
        input().type(c.path.c_str());
        input().keyVirtual(VKEY_RETURN);
        input().run(frame);
        EXPECT_NE(chooser->getMessage().find(c.says), std::string::npos) << chooser->getMessage();
        EXPECT_TRUE(open());
        EXPECT_TRUE(accepted.empty());
        // Closes this chooser so that the next case starts with a fresh one on the same frame.
        key(VKEY_ESCAPE);
    }
}

TEST_F(FileChooserTest, ClosingTheWindowWhileItIsOpenAcceptsNothing) {
    {
        // This frame is local to the block, so it is destroyed with the chooser still open, while
        // the vector that the callback writes to lives on to be checked.
        auto owned = std::make_unique<CFrame>(CRect(0, 0, 535, 394), nullptr, nullptr);
        auto* chooser =
            new FileChooser(CRect(0, 0, 535, 394), "Save program", folder.file("songs"), ".fxp", true, 1000,
                            [this](const std::string& path) { accepted.push_back(path); });
        chooser->show(*owned);
        owned->idle();
    }
    EXPECT_TRUE(accepted.empty());
}

} // namespace
