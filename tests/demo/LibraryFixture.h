// SPDX-License-Identifier: GPL-2.0-or-later
// The whole demo library, written once per test program into a temporary folder that every test reads.
#pragma once

#include "support/TempFolder.h"
#include "tools/demo/library/DemoLibrary.h"
#include "tools/demo/library/LibraryWriter.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace kuvaro::demo::test {

// Writes the library on first use and keeps folder, tables, statistics and outcome in static
// members, so all tests of the suite work on the same files. A test that changes the folder must
// restore it.
class WrittenLibrary : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!folder_) {
            folder_ = std::make_unique<kuvaro::test::TempFolder>();
            library_ = std::make_unique<Library>(demoLibrary());
            std::string error;
            // root() needs folder_ to be set already. The outcome is stored, and SetUp then fails
            // each test with the writer's message.
            written_ = writeLibrary(*library_, root(), statistics_, error);
            error_ = error;
        }
    }
    void SetUp() override { ASSERT_TRUE(written_) << error_; }

    static std::filesystem::path root() { return folder_->path() / "Demo Library"; }
    static const Library& library() { return *library_; }
    static const LibraryStatistics& statistics() { return statistics_; }

private:
    static inline std::unique_ptr<kuvaro::test::TempFolder> folder_;
    static inline std::unique_ptr<Library> library_;
    static inline LibraryStatistics statistics_;
    static inline bool written_ = false;
    static inline std::string error_;
};

} // namespace kuvaro::demo::test
