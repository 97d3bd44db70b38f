// SPDX-License-Identifier: GPL-2.0-or-later
// Converted audio kept between instances: found again exactly, never taken from a file that is damaged, cut
// short, foreign or made from other content, and kept within its size limit.
#include "CacheFixture.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace kuvaro {
namespace {

using test::blockOf;
using test::CacheFixture;
using test::CacheInstance;
using test::selectionOf;

const SlotSelection kMonoSlower = selectionOf(0, 0, 0, 100.0f);
const SlotSelection kStereoFaster = selectionOf(0, 0, 1, 150.0f);

class SampleCacheTest : public CacheFixture {
protected:
    void SetUp() override { writeContent(); }

    // What a fresh instance loads for the selection, and whether the cache gave it.
    struct Loaded {
        std::vector<std::int16_t> block;
        std::int32_t length = 0;
        float lengthFloat = 0.0f;
        std::uint32_t hits = 0;
        std::uint32_t stores = 0;
    };
    Loaded loadFresh(const SlotSelection& selection, std::uint64_t limit = SampleCache::kDefaultSizeLimit) {
        auto fresh = instance(limit);
        const LoadedSample* sample = fresh->library.acquireSample(selection);
        EXPECT_NE(sample, nullptr);
        Loaded loaded;
        if (sample) {
            loaded = {blockOf(*sample), sample->header.length, sample->header.lengthFloat,
                      fresh->library.sampleCache().hits(), fresh->library.sampleCache().stores()};
            fresh->library.releaseSample(selection);
        }
        return loaded;
    }
};

TEST_F(SampleCacheTest, ConversionKeptByOneInstanceIsFoundByTheNext) {
    const Loaded first = loadFresh(kStereoFaster);
    EXPECT_EQ(first.hits, 0u);
    EXPECT_EQ(first.stores, 1u);
    EXPECT_EQ(first.length, 2400); // 3000 frames at 120 BPM prepared for 150
    ASSERT_EQ(keptFiles().size(), 1u);
    EXPECT_EQ(folderEntries().size(), 1u); // no temporary left behind

    const Loaded again = loadFresh(kStereoFaster);
    EXPECT_EQ(again.hits, 1u);
    EXPECT_EQ(again.stores, 0u);
    EXPECT_EQ(again.block, first.block); // guard values included
    EXPECT_EQ(again.length, first.length);
    EXPECT_EQ(again.lengthFloat, 2400.0f);

    // Audio that needs no conversion is not kept; a selection that differs in a byte the audio does not
    // depend on finds the same file, another conversion of the same sample is a file of its own.
    loadFresh(selectionOf(0, 0, 1, 120.0f));
    EXPECT_EQ(keptFiles().size(), 1u);
    SlotSelection otherByte = kStereoFaster;
    otherByte.unused1[2] = 1;
    EXPECT_EQ(loadFresh(otherByte).hits, 1u);
    SlotSelection otherTempo = kStereoFaster;
    otherTempo.tempo = 140.0f;
    EXPECT_EQ(loadFresh(otherTempo).hits, 0u);
    EXPECT_EQ(keptFiles().size(), 2u);
}

TEST_F(SampleCacheTest, UntrustworthyFileIsIgnoredAndWrittenAnew) {
    const Loaded reference = loadFresh(kMonoSlower);
    ASSERT_EQ(keptFiles().size(), 1u);
    const std::filesystem::path kept = keptFiles()[0];
    const std::vector<char> good = test::fileBytes(kept);
    loadFresh(kStereoFaster);
    std::filesystem::path foreignFile;
    for (const std::filesystem::path& path : keptFiles()) {
        if (path != kept) {
            foreignFile = path;
        }
    }
    const std::vector<char> foreign = test::fileBytes(foreignFile);
    ASSERT_GT(good.size(), 200u);

    const auto changed = [&](std::size_t offset) {
        std::vector<char> bytes = good;
        bytes[offset] = static_cast<char>(bytes[offset] ^ 0x20);
        return bytes;
    };
    std::vector<char> longer = good;
    longer.insert(longer.end(), 16, 0);
    const struct {
        const char* what;
        std::vector<char> bytes;
    } cases[] = {
        {"a flipped audio byte", changed(good.size() / 2)},
        {"a flipped key byte", changed(20)},
        {"a flipped length byte", changed(100)},
        {"another magic", changed(0)},
        {"cut short", std::vector<char>(good.begin(), good.end() - 7)},
        {"only the header", std::vector<char>(good.begin(), good.begin() + 120)},
        {"empty", {}},
        {"longer", longer},
        {"another key's file", foreign},
        {"not ours at all", std::vector<char>(good.size(), 'x')},
    };
    for (const auto& c : cases) {
        test::writeBytes(kept, c.bytes);
        const Loaded loaded = loadFresh(kMonoSlower);
        EXPECT_EQ(loaded.hits, 0u) << c.what;
        EXPECT_EQ(loaded.stores, 1u) << c.what;
        EXPECT_EQ(loaded.block, reference.block) << c.what;
        EXPECT_EQ(test::fileBytes(kept), good) << c.what << ": written anew";
    }
    EXPECT_EQ(loadFresh(kMonoSlower).hits, 1u);
}

TEST_F(SampleCacheTest, ChangedContentFileIsNeverServedTheOldConversion) {
    const Loaded old = loadFresh(kMonoSlower);
    const struct {
        const char* what;
        int seed;
        std::size_t frames;
    } changes[] = {
        {"other audio in the same layout", 7, 3000}, // same size and directory: only the time tells
        {"longer samples", 7, 3300},                 // another size and directory
    };
    for (const auto& change : changes) {
        const auto before = std::filesystem::last_write_time(contentFile());
        writeContent(change.seed, change.frames);
        // A file system whose clock is coarse could give the new file the old time.
        std::filesystem::last_write_time(contentFile(), before + std::chrono::seconds(2));

        const Loaded loaded = loadFresh(kMonoSlower);
        EXPECT_EQ(loaded.hits, 0u) << change.what;
        EXPECT_NE(loaded.block, old.block) << change.what;
        // What it gives is the new content's conversion, as an instance without the cache converts it.
        CacheInstance uncached(std::filesystem::path(), 0);
        const LoadedSample* sample = uncached.library.acquireSample(kMonoSlower);
        ASSERT_NE(sample, nullptr);
        EXPECT_EQ(loaded.block, blockOf(*sample)) << change.what;
        uncached.library.releaseSample(kMonoSlower);
        EXPECT_EQ(loadFresh(kMonoSlower).hits, 1u) << change.what;
    }
}

TEST_F(SampleCacheTest, FullCacheLetsTheLeastRecentlyUsedGo) {
    const SlotSelection a = selectionOf(0, 0, 0, 100.0f);
    const SlotSelection b = selectionOf(0, 0, 0, 110.0f);
    const SlotSelection c = selectionOf(0, 0, 0, 130.0f);
    loadFresh(a);
    const std::uint64_t oneFile = std::filesystem::file_size(keptFiles()[0]);
    // Room for the three conversions (all near 3000 frames) only when the largest is left out.
    const std::uint64_t limit = oneFile * 2 + oneFile / 4;
    loadFresh(b, limit);
    EXPECT_EQ(keptFiles().size(), 2u);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(loadFresh(a, limit).hits, 1u); // a is used again: b is now the least recently used
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    loadFresh(c, limit);

    EXPECT_EQ(keptFiles().size(), 2u);
    EXPECT_EQ(loadFresh(a, limit).hits, 1u);
    EXPECT_EQ(loadFresh(c, limit).hits, 1u);
    EXPECT_EQ(loadFresh(b, limit).hits, 0u);
}

// Another instance's temporary file (a conversion being written: "<key>.kvc.XXXXXX") counts toward the limit
// while it may still become a file; one older than an hour belongs to a writer that died and goes at the next
// eviction. Files that are not the cache's are neither counted nor removed.
TEST_F(SampleCacheTest, OtherInstancesTemporaryFilesCountUntilTheyAreAbandoned) {
    const SlotSelection a = selectionOf(0, 0, 0, 100.0f);
    const SlotSelection b = selectionOf(0, 0, 0, 110.0f);
    using std::chrono::minutes;
    const struct {
        const char* name;
        minutes age;
        bool removed; // by the eviction that keeping b makes
        bool counted; // toward the limit: then a, the least recently used, makes room
    } cases[] = {
        {"0123456789abcdef.kvc.Ab12Cd", minutes(0), false, true},
        {"0123456789abcdef.kvc.Ab12Cd", minutes(59), false, true},
        {"0123456789abcdef.kvc.Ab12Cd", minutes(61), true, false},
        {"0123456789abcdef.kvc.Ab12Cd", minutes(24 * 60), true, false},
        {"notes.txt", minutes(24 * 60), false, false},
        {"0123456789abcdef.kvc-old", minutes(24 * 60), false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(c.age.count()) + " minutes old");
        std::filesystem::remove_all(cacheFolder());
        loadFresh(a);
        ASSERT_EQ(keptFiles().size(), 1u);
        const std::uint64_t oneFile = std::filesystem::file_size(keptFiles()[0]);
        const std::filesystem::path other = cacheFolder() / c.name;
        test::writeBytes(other, std::vector<char>(oneFile, 'x'));
        std::filesystem::last_write_time(other, std::filesystem::file_time_type::clock::now() - c.age);

        // Room for a and b, not for a third file as large.
        loadFresh(b, oneFile * 2 + oneFile / 2);
        EXPECT_EQ(!std::filesystem::exists(other), c.removed);
        EXPECT_EQ(loadFresh(a).hits, c.counted ? 0u : 1u);
    }
}

TEST_F(SampleCacheTest, NoFolderKeepsNothing) {
    CacheInstance uncached(std::filesystem::path(), 0);
    ASSERT_NE(uncached.library.acquireSample(kMonoSlower), nullptr);
    EXPECT_EQ(uncached.library.sampleCache().stores(), 0u);
    EXPECT_FALSE(std::filesystem::exists(cacheFolder()));
}

} // namespace
} // namespace kuvaro
