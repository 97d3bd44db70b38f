// SPDX-License-Identifier: GPL-2.0-or-later
// AtomicFile at its limits: the longest temporary name its signal-safe list holds, and a target that
// appears while a file that must not replace anything is being written.
#include "tools/zbk/AtomicFile.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace kuvaro::zbk {
namespace {

namespace fs = std::filesystem;

std::string contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A folder below base whose own path is `length` bytes long, made of names the file system takes.
fs::path folderOfLength(const fs::path& base, std::size_t length) {
    fs::path folder = base;
    while (folder.string().size() < length) {
        const std::size_t left = length - folder.string().size() - 1;
        std::size_t take = std::min<std::size_t>(left, 200);
        // A name of nothing would only add a separator: leave the last name at least one byte.
        if (left - take == 1) {
            --take;
        }
        folder /= std::string(take, 'd');
    }
    fs::create_directories(folder);
    return folder;
}

// The temporary name is the target's folder, "/.", its name and ".XXXXXX", and it must fit the list's
// 4096-byte entries with its NUL: 4095 bytes do, 4096 are refused before anything is written.
TEST(AtomicFile, TemporaryNameFitsTheSignalListExactly) {
    test::TempFolder folder;
    const struct {
        std::size_t temporaryLength;
        bool opens;
    } cases[] = {{4094, true}, {4095, true}, {4096, false}, {4097, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.temporaryLength);
        const fs::path parent = folderOfLength(folder.path(), c.temporaryLength - 30);
        const std::size_t name = c.temporaryLength - parent.string().size() - std::string("/..XXXXXX").size();
        const fs::path target = parent / std::string(name, 'n');
        AtomicFile file(target);
        std::string error;
        ASSERT_EQ(file.open(error), c.opens) << error;
        if (c.opens) {
            EXPECT_EQ(file.temporaryPath().size(), c.temporaryLength);
            std::ofstream(file.temporaryPath()) << "whole";
            ASSERT_TRUE(file.commit(error)) << error;
            EXPECT_EQ(contents(target), "whole");
        } else {
            EXPECT_NE(error.find("the path is too long"), std::string::npos) << error;
            EXPECT_FALSE(fs::exists(target));
        }
    }
}

// Existing::keep: what appears at the target between open and commit (a file, a link, a link to nothing)
// stays, and the commit says why it failed; Existing::replace replaces the file and keeps the link.
TEST(AtomicFile, KeepNeverReplacesWhatAppearedAtTheTarget) {
    test::TempFolder folder;
    const fs::path target = folder.path() / "take.wav";
    const fs::path original = folder.path() / "original.wav";
    const struct {
        const char* what;
        void (*arrange)(const fs::path& target, const fs::path& original);
    } cases[] = {
        {"a file", [](const fs::path& t, const fs::path&) { std::ofstream(t) << "recording"; }},
        {"a link to a file",
         [](const fs::path& t, const fs::path& o) {
             std::ofstream(o) << "recording";
             fs::create_symlink(o, t);
         }},
        {"a link to nothing", [](const fs::path& t, const fs::path& o) { fs::create_symlink(o, t); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(target);
        fs::remove(original);
        AtomicFile file(target, AtomicFile::Existing::keep);
        std::string error;
        ASSERT_TRUE(file.open(error)) << error;
        std::ofstream(file.temporaryPath()) << "extracted";
        const std::string temporary = file.temporaryPath();
        c.arrange(target, original);
        const bool linked = fs::is_symlink(target);
        const std::string before = fs::exists(target) ? contents(target) : "";

        EXPECT_FALSE(file.commit(error));
        EXPECT_NE(error.find(target.string() + " exists"), std::string::npos) << error;
        EXPECT_FALSE(fs::exists(temporary));
        EXPECT_EQ(fs::is_symlink(target), linked);
        EXPECT_EQ(fs::exists(target) ? contents(target) : "", before);
        EXPECT_EQ(fs::exists(original) ? contents(original) : "none",
                  linked && !before.empty() ? "recording" : "none");
    }
    // Nothing there: the file arrives whole.
    fs::remove(target);
    AtomicFile file(target, AtomicFile::Existing::keep);
    std::string error;
    ASSERT_TRUE(file.open(error)) << error;
    std::ofstream(file.temporaryPath()) << "extracted";
    ASSERT_TRUE(file.commit(error)) << error;
    EXPECT_EQ(contents(target), "extracted");
}

} // namespace
} // namespace kuvaro::zbk
