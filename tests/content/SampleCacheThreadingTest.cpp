// SPDX-License-Identifier: GPL-2.0-or-later
// Two plug-in instances filling one cache folder at once, as two projects opened side by side do: neither
// ever loads a wrong byte, and what is left in the folder is whole.
#include "CacheFixture.h"

#include <atomic>
#include <thread>

namespace kuvaro {
namespace {

using test::blockOf;
using test::CacheInstance;
using test::selectionOf;

class SampleCacheThreading : public test::CacheFixture {
protected:
    void SetUp() override {
        writeContent();
        for (int i = 0; i < kSelections; ++i) {
            selections[i] = selectionOf(0, 0, i % 2, 100.0f + 7.0f * static_cast<float>(i));
            CacheInstance uncached(std::filesystem::path(), 0);
            const LoadedSample* sample = uncached.library.acquireSample(selections[i]);
            ASSERT_NE(sample, nullptr);
            expected[i] = blockOf(*sample);
        }
    }

    // Two instances restore the same program, all slots at once, several times over, starting together.
    void fillAtOnce(std::uint64_t limit) {
        std::atomic<int> ready{0};
        const auto restore = [&](int rounds) {
            CacheInstance instance(cacheFolder(), limit);
            for (int slot = 0; slot < kSlotCount; ++slot) {
                instance.program.selections[slot] = slot < kSelections ? selections[slot] : emptySelection();
            }
            ready.fetch_add(1);
            while (ready.load() < 2) {
                std::this_thread::yield();
            }
            for (int round = 0; round < rounds; ++round) {
                instance.library.acquireSlotSamples();
                for (int i = 0; i < kSelections; ++i) {
                    const LoadedSample* sample = instance.library.samples().findLoadedSample(selections[i]);
                    ASSERT_NE(sample, nullptr);
                    EXPECT_EQ(blockOf(*sample), expected[i]) << "selection " << i << ", round " << round;
                }
                instance.library.releaseSlotSamples();
            }
        };
        std::thread first(restore, 3);
        std::thread second(restore, 3);
        first.join();
        second.join();
    }

    static constexpr int kSelections = 6;
    SlotSelection selections[kSelections];
    std::vector<std::int16_t> expected[kSelections];
};

TEST_F(SampleCacheThreading, TwoInstancesFillingOneFolderLoadOnlyRightAudio) {
    fillAtOnce(SampleCache::kDefaultSizeLimit);
    EXPECT_EQ(keptFiles().size(), static_cast<std::size_t>(kSelections));
    EXPECT_EQ(folderEntries().size(), static_cast<std::size_t>(kSelections)); // no temporaries left
    CacheInstance later(cacheFolder(), SampleCache::kDefaultSizeLimit);
    for (int i = 0; i < kSelections; ++i) {
        const LoadedSample* sample = later.library.acquireSample(selections[i]);
        ASSERT_NE(sample, nullptr);
        EXPECT_EQ(blockOf(*sample), expected[i]);
    }
    EXPECT_EQ(later.library.sampleCache().hits(), static_cast<std::uint32_t>(kSelections));
}

TEST_F(SampleCacheThreading, EvictingWhileTheOtherInstanceReadsAndWrites) {
    // Room for about half the conversions: both instances keep evicting what the other just kept.
    CacheInstance probe(cacheFolder(), SampleCache::kDefaultSizeLimit);
    probe.library.acquireSample(selections[0]);
    const std::uint64_t oneFile = std::filesystem::file_size(keptFiles()[0]);
    std::filesystem::remove_all(cacheFolder());
    fillAtOnce(oneFile * 3);

    std::uint64_t total = 0;
    for (const std::filesystem::path& path : folderEntries()) {
        EXPECT_EQ(path.extension(), ".kvc") << path;
        total += std::filesystem::file_size(path);
    }
    EXPECT_LE(total, oneFile * 4);
}

} // namespace
} // namespace kuvaro
