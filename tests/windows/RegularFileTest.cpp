// SPDX-License-Identifier: GPL-2.0-or-later
// Opening only plain files on Windows: a folder, a device and a FIFO (which wine shows as a file of the
// drive it maps) are refused at once; a file opens and reads whole.
#include "platform/RegularFile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <string>

namespace kuvaro {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Whether the path opened. An open that waits cannot be called off (and its thread cannot be joined): the
// program says so and ends with a failure.
bool opens(const fs::path& path) {
    auto done = std::async(std::launch::async, [path] {
        std::FILE* file = openRegularFile(path);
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

} // namespace
} // namespace kuvaro
