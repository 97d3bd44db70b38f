// SPDX-License-Identifier: GPL-2.0-or-later
// Opening only plain files on Windows: a folder, a device and a FIFO (which wine shows as a file of the
// drive it maps) are refused at once, for reading and for writing; a file opens and reads whole, and is
// made or emptied for writing.
#include "platform/RegularFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <iterator>
#include <string>

namespace kuvaro {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::FILE* openForWriting(const fs::path& path) {
    return createRegularFile(path.string().c_str());
}

// Whether the path opened, for reading unless told. An open that waits cannot be called off (and its thread
// cannot be joined): the program says so and ends with a failure.
bool opens(const fs::path& path, std::FILE* (*open)(const fs::path&) = openRegularFile) {
    auto done = std::async(std::launch::async, [path, open] {
        std::FILE* file = open(path);
        if (file) {
            std::fclose(file);
        }
        return file != nullptr;
    });
    if (done.wait_for(5s) != std::future_status::ready) {
        std::fprintf(stderr, "FAIL  opening %s waits\n", path.string().c_str());
        std::fflush(stderr);
        std::_Exit(3);
    }
    return done.get();
}

TEST(RegularFile, OnlyPlainFilesOpenAndNothingWaits) {
    const char* tmp = std::getenv("KUVARO_TEST_TMP");
    ASSERT_NE(tmp, nullptr);
    const fs::path folder = fs::path(tmp) / "regular-file";
    fs::create_directories(folder);
    std::ofstream(folder / "plain.bin", std::ios::binary) << "whole";
    const struct {
        const char* what;
        fs::path path;
        bool opens;
    } cases[] = {
        {"a plain file", folder / "plain.bin", true},      {"a folder", folder, false},
        {"a missing file", folder / "missing.bin", false}, {"the null device", "NUL", false},
        {"a FIFO", fs::path(tmp) / "fifo", false}, // made by the test's fixture
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(opens(c.path), c.opens);
    }
    std::FILE* file = openRegularFile((folder / "plain.bin").string().c_str());
    ASSERT_NE(file, nullptr);
    char text[8] = {};
    EXPECT_EQ(std::fread(text, 1, sizeof text, file), 5u);
    EXPECT_STREQ(text, "whole");
    std::fclose(file);
}

TEST(RegularFile, OnlyPlainFilesAreWrittenAndNothingWaits) {
    const char* tmp = std::getenv("KUVARO_TEST_TMP");
    ASSERT_NE(tmp, nullptr);
    const fs::path folder = fs::path(tmp) / "regular-file-written";
    fs::remove_all(folder);
    fs::create_directories(folder);
    std::ofstream(folder / "plain.bin", std::ios::binary) << "longer before";
    const struct {
        const char* what;
        fs::path path;
        bool opens;
    } cases[] = {
        {"a plain file", folder / "plain.bin", true},
        {"a missing file", folder / "new.bin", true},
        {"a folder", folder, false},
        {"a missing folder on the way", folder / "missing" / "new.bin", false},
        {"the null device", "NUL", false},
        {"a FIFO", fs::path(tmp) / "fifo", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(opens(c.path, openForWriting), c.opens);
    }
    EXPECT_EQ(fs::file_size(folder / "new.bin"), 0u);
    EXPECT_EQ(fs::file_size(folder / "plain.bin"), 0u);
    std::FILE* file = createRegularFile((folder / "plain.bin").string().c_str());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(std::fwrite("new", 1, 3, file), 3u);
    EXPECT_EQ(std::fclose(file), 0);
    std::ifstream in(folder / "plain.bin", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new");
}

} // namespace
} // namespace kuvaro
