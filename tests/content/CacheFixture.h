// SPDX-License-Identifier: GPL-2.0-or-later
// Content libraries that keep converted audio in a scratch cache folder: the content file, instances that
// come and go as projects are opened, and what the folder holds.
#pragma once

#include "content/ContentLibrary.h"
#include "content/ZbkWriter.h"

#include "SampleFrames.h"
#include "support/TempFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace kuvaro::test {

// One plug-in's content side: its own program and guard over the shared content file and cache folder.
struct CacheInstance {
    CacheInstance(const std::filesystem::path& cache, std::uint64_t limit) {
        library.readContentPath();
        library.setSampleCacheFolder(cache, limit);
        EXPECT_TRUE(library.locateContent());
    }
    ~CacheInstance() { library.releaseSlotSamples(); }

    Program program{};
    AudioGuard guard;
    ContentLibrary library{program, guard, ContentHooks{}};
};

// The whole audio block of a loaded sample, guard values included.
inline std::vector<std::int16_t> blockOf(const LoadedSample& sample) {
    if (!sample.block) {
        return {};
    }
    const std::size_t values = (static_cast<std::size_t>(sample.header.length) + 3) *
                               static_cast<std::size_t>(sample.header.channels());
    return {sample.block, sample.block + values};
}

inline std::vector<char> fileBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void writeBytes(const std::filesystem::path& path, const std::vector<char>& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

class CacheFixture : public ::testing::Test {
protected:
    // A mono and a stereo loop of 3000 frames at 120 BPM; seed changes the audio, not the layout.
    void writeContent(int seed = 0, std::size_t frames = 3000) {
        ZbkWriter writer;
        writer.addCategory("Loops");
        writer.addSubCategory(0, "Mixed");
        writer.addSample(0, 0, {"mono", 120.0f, 44100, false}, {test::frames(frames, seed)});
        writer.addSample(0, 0, {"stereo", 120.0f, 44100, false},
                         {test::frames(frames, seed + 1), test::frames(frames, seed + 2)});
        ASSERT_TRUE(writer.write(contentFile()));
    }

    std::string contentFile() const { return content.file("KUVARO-DEMO.zbk"); }
    std::filesystem::path cacheFolder() const { return cache.path() / "KUVARO"; }

    std::unique_ptr<CacheInstance> instance(std::uint64_t limit = SampleCache::kDefaultSizeLimit) const {
        return std::make_unique<CacheInstance>(cacheFolder(), limit);
    }

    // The kept files, and everything in the folder (temporaries included).
    std::vector<std::filesystem::path> keptFiles() const {
        std::vector<std::filesystem::path> found;
        for (const std::filesystem::path& path : folderEntries()) {
            if (path.extension() == ".kvc") {
                found.push_back(path);
            }
        }
        return found;
    }
    std::vector<std::filesystem::path> folderEntries() const {
        std::vector<std::filesystem::path> found;
        std::error_code error;
        for (std::filesystem::directory_iterator it(cacheFolder(), error), end; !error && it != end;
             it.increment(error)) {
            found.push_back(it->path());
        }
        return found;
    }

    TempFolder content;
    TempFolder cache;

private:
    ScopedEnvironment contentPath_{"KUVARO_CONTENT_PATH", content.path().string() + "/"};
    ScopedEnvironment config_{"XDG_CONFIG_HOME", content.file("config")};
    ScopedEnvironment noDisplay_{"DISPLAY", ""};
};

} // namespace kuvaro::test
