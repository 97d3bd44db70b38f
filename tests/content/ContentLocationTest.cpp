// SPDX-License-Identifier: GPL-2.0-or-later
#include "content/ContentLibrary.h"
#include "platform/Registry.h"

#include "ContentFixture.h"
#include "FakeHost.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace kuvaro {
namespace {

using test::ContentFixture;
using test::FakeHost;
using test::ScopedEnvironment;
using test::TempFolder;

// Caption and text joined by a colon and a space, the way the fixture's error box records them, so
// a whole box compares as one string.
constexpr const char* kBox =
    "KUVARO critical error: Couldn't locate KUVARO-DEMO.ZBK-file!\nPlease locate the file "
    "manually.";

// Covers where the library looks for its content file and what it does when the file is not there.
// The library reads its folder inside makeLibrary(), so a test has to store a path or set the
// environment before calling it.
class ContentLocation : public ContentFixture {
protected:
    // The folder comes from the settings store, as in a normal run.
    ContentLocation() : noOverride_("KUVARO_CONTENT_PATH", "") {}

    // A single category with one sample is enough to tell a found file from a missing one and to
    // give selectFirstCategory() something to select.
    void writeLibrary() {
        ZbkWriter writer;
        writer.addCategory("Only");
        writer.addSubCategory(0, "Sub");
        writer.addSample(0, 0, {"one", 120.0f, 44100, false}, {test::frames(10, 1)});
        writeContent(writer);
    }

    // The form in which the library reports and stores a folder; the fixture's own path has no
    // separator at its end.
    std::string folderWithSeparator() const { return folder.path().string() + "/"; }

    // Asks the settings store and not the library, so it shows what writeContentPath() really left
    // there.
    static std::string storedPath() {
        char text[kRegistryTextSize];
        readRegistryString(kSettingsKeyPath, kContentPathValue, text);
        return text;
    }

private:
    // Built after the base fixture has pointed the same variable at its folder, so the empty value
    // is the one in force when a test body runs.
    ScopedEnvironment noOverride_;
};

TEST_F(ContentLocation, StoredFolderWithTheFileNeedsNoBoxAndIsWrittenBack) {
    writeLibrary();
    ASSERT_TRUE(writeRegistryString(kSettingsKeyPath, kContentPathValue, folderWithSeparator().c_str()));
    FakeHost host;
    ContentLibrary& content = makeLibrary();
    content.setHost(host.owner());
    EXPECT_STREQ(content.contentPath(), folderWithSeparator().c_str());
    EXPECT_TRUE(content.locateContent());
    EXPECT_TRUE(content.contentLoaded());
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(host.seen.empty());
    EXPECT_TRUE(content.locateContent()); // read once

    ASSERT_TRUE(writeRegistryString(kSettingsKeyPath, kContentPathValue, "/changed/meanwhile/"));
    content.writeContentPath();
    EXPECT_EQ(storedPath(), folderWithSeparator());
}

TEST_F(ContentLocation, StoredFolderWithoutItsSeparatorIsThatFolder) {
    writeLibrary();
    // As a user types it: the file name must not be glued onto the folder's last name.
    ASSERT_TRUE(writeRegistryString(kSettingsKeyPath, kContentPathValue, folder.path().string().c_str()));
    ContentLibrary& content = makeLibrary();
    EXPECT_STREQ(content.contentPath(), folderWithSeparator().c_str());
    EXPECT_TRUE(content.locateContent());
    EXPECT_TRUE(boxes.empty());
    content.writeContentPath();
    EXPECT_EQ(storedPath(), folderWithSeparator());

    // A folder written the Windows way gets the same kind of separator.
    const struct {
        const char* stored;
        const char* folder;
    } cases[] = {{"C:\\KUVARO", "C:\\KUVARO\\"}, {"D:/Loops", "D:/Loops/"}, {"C:\\Lib\\", "C:\\Lib\\"}};
    // makeLibrary() builds a new library for each case, which reads the path just stored. The
    // separator follows the kind already in the path, and a path that ends in one is left alone.
    // These folders need not exist, since nothing is located in them.
    for (const auto& c : cases) {
        ASSERT_TRUE(writeRegistryString(kSettingsKeyPath, kContentPathValue, c.stored));
        EXPECT_STREQ(makeLibrary().contentPath(), c.folder) << c.stored;
    }
}

TEST_F(ContentLocation, BoxAndDialogUntilTheFileIsFound) {
    writeLibrary();
    TempFolder elsewhere;
    ASSERT_TRUE(
        writeRegistryString(kSettingsKeyPath, kContentPathValue, (elsewhere.path().string() + "/").c_str()));
    std::filesystem::create_directory(elsewhere.path() / "other");
    FakeHost host;
    // First a file of another name in a folder without the content file, then the content file itself.
    host.answers = {{(elsewhere.path() / "other" / "notes.zbk").string()}, {contentFile()}};
    ContentLibrary& content = makeLibrary();
    content.setHost(host.owner());

    EXPECT_TRUE(content.locateContent());
    EXPECT_EQ(boxes, (std::vector<std::string>{kBox, kBox}));
    ASSERT_EQ(host.seen.size(), 2u);
    for (const auto& seen : host.seen) {
        EXPECT_EQ(seen.command, kVstFileLoad);
        EXPECT_EQ(seen.title, "Locate KUVARO-DEMO.ZBK-file");
        EXPECT_EQ(seen.initialPath, ""); // the system's default folder every time
        ASSERT_EQ(seen.types.size(), 1u);
        EXPECT_STREQ(seen.types[0].name, "*.zbk");
        EXPECT_STREQ(seen.types[0].dosType, "ZBK");
    }
    EXPECT_STREQ(content.contentPath(), folderWithSeparator().c_str());
    EXPECT_TRUE(content.contentLoaded());
    EXPECT_FALSE(content.locateCancelled());
    EXPECT_EQ(guard.depth(), 0);

    content.selectFirstCategory();
    EXPECT_EQ(program.selections[0].category, 0);
    content.writeContentPath();
    EXPECT_EQ(storedPath(), folderWithSeparator());
}

TEST_F(ContentLocation, CancelEndsTheSearchForGood) {
    TempFolder empty;
    ASSERT_TRUE(
        writeRegistryString(kSettingsKeyPath, kContentPathValue, (empty.path().string() + "/").c_str()));
    FakeHost host;
    host.answers = {{}};
    ContentLibrary& content = makeLibrary();
    content.setHost(host.owner());
    EXPECT_FALSE(content.locateContent());
    EXPECT_TRUE(content.locateCancelled());
    EXPECT_FALSE(content.contentLoaded());
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_STREQ(content.contentPath(), ""); // the dialog emptied it

    // Later attempts show nothing, even once the file exists.
    writeLibrary();
    EXPECT_FALSE(content.locateContent());
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(host.seen.size(), 1u);
    content.selectFirstCategory();
    EXPECT_EQ(program.selections[0].category, -1);

    content.writeContentPath();
    EXPECT_EQ(storedPath(), empty.path().string() + "/"); // not overwritten
}

TEST_F(ContentLocation, WithoutAnyDialogTheSearchCountsAsCancelled) {
    // No owner, and the fixture leaves no display: the platform's dialog cannot be shown.
    ContentLibrary& content = makeLibrary();
    EXPECT_FALSE(content.locateContent());
    EXPECT_TRUE(content.locateCancelled());
    // A single box: a dialog that cannot be shown ends the search instead of bringing the box up
    // again and again.
    EXPECT_EQ(boxes, std::vector<std::string>{kBox});
}

TEST_F(ContentLocation, EnvironmentFolderTakesThePlaceOfTheStoredOne) {
    writeLibrary();
    ASSERT_TRUE(writeRegistryString(kSettingsKeyPath, kContentPathValue, "/stored/elsewhere/"));
    // Replaces the empty value set by the fixture, and has to come before makeLibrary(), which
    // reads it.
    ScopedEnvironment override("KUVARO_CONTENT_PATH", folder.path().string()); // no trailing separator
    ContentLibrary& content = makeLibrary();
    EXPECT_STREQ(content.contentPath(), folderWithSeparator().c_str());
    EXPECT_TRUE(content.locateContent());
    EXPECT_TRUE(boxes.empty());
    // A scripted run does not become the user's setting.
    content.writeContentPath();
    EXPECT_EQ(storedPath(), "/stored/elsewhere/");
}

// Without a setting the plug-in looks beside its own library (linked into this test program, the program's
// folder), never in the current folder, which a host's dialogs change.
TEST_F(ContentLocation, NoSettingMeansTheLibrarysOwnFolderNotTheCurrentOne) {
    writeLibrary();
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(folder.path());
    ContentLibrary& content = makeLibrary(); // nothing stored, no override
    const std::string program = std::filesystem::canonical("/proc/self/exe").parent_path().string() + "/";
    EXPECT_STREQ(content.contentPath(), program.c_str());
    EXPECT_FALSE(content.locateContent()) << "read from the current folder";
    std::filesystem::current_path(previous);
    EXPECT_EQ(boxes, std::vector<std::string>{kBox});
}
TEST_F(ContentLocation, TooLongFolderCountsAsMissing) {
    const std::string longFolder = "/" + std::string(250, 'x') + "/";
    ASSERT_TRUE(writeRegistryString(kSettingsKeyPath, kContentPathValue, longFolder.c_str()));
    FakeHost host;
    ContentLibrary& content = makeLibrary();
    content.setHost(host.owner());
    EXPECT_STREQ(content.contentPath(), longFolder.c_str());
    EXPECT_FALSE(content.locateContent());
    EXPECT_EQ(boxes.size(), 1u);
}

} // namespace
} // namespace kuvaro
