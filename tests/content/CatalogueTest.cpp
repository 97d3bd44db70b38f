// SPDX-License-Identifier: GPL-2.0-or-later
#include "content/Catalogue.h"
#include "content/ZbkWriter.h"

#include "ContentFixture.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>

namespace kuvaro {
namespace {

using test::frames;
using test::TempFolder;

// Two categories, the second with no sub-categories of its own ahead of a third.
ZbkWriter smallLibrary() {
    ZbkWriter writer;
    const int drums = writer.addCategory("Drums");
    writer.addCategory("Empty");
    const int bass = writer.addCategory("Bass");
    // Sub-category numbers start again in each category: Funk and Rock are 0 and 1 under Drums,
    // and Deep is 0 under Bass. The tests read the records back by these numbers.
    const int funk = writer.addSubCategory(drums, "Funk");
    const int rock = writer.addSubCategory(drums, "Rock");
    const int deep = writer.addSubCategory(bass, "Deep");
    // The four lengths differ (10, 7, 5 and 3 frames), so records that change places do not look
    // alike. Two frame lists make a stereo sample, and the last flag of the description is what
    // scrambled() reports.
    writer.addSample(drums, funk, {"Funk 1", 96.0f, 44100, false}, {frames(10, 1)});
    writer.addSample(drums, funk, {"Funk 2", 100.0f, 22050, true}, {frames(7, 2), frames(7, 3)});
    writer.addSample(drums, rock, {"Rock 1", 120.0f, 44100, false}, {frames(5, 4)});
    writer.addSample(bass, deep, {"Deep 1", 90.0f, 48000, false}, {frames(3, 5)});
    return writer;
}

// A stream opened for output alone truncates, so a short byte list written over a longer file
// leaves no old tail behind.
void writeBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Overwrites four bytes in the machine's own byte order. memcpy has no alignment demands, so any
// offset will do as long as the caller keeps offset + 4 within bytes.
void putInt(std::vector<std::uint8_t>& bytes, std::size_t offset, std::int32_t value) {
    std::memcpy(bytes.data() + offset, &value, sizeof value);
}

// The state a refused read must leave: no category, sub-category or first sample answers, the
// count is 0 and the catalogue does not report itself held.
bool tablesEmpty(const Catalogue& catalogue) {
    for (int c = 0; c < kMaxCategories; ++c) {
        if (catalogue.category(c)) {
            return false;
        }
        // Asked even though the category is already known to be absent, so that an entry left
        // filled behind it can still show.
        for (int s = 0; s < kMaxSubCategories; ++s) {
            if (catalogue.subCategory(c, s) || catalogue.sample(c, s, 0)) {
                return false;
            }
        }
    }
    return !catalogue.held() && catalogue.categoryCount() == 0;
}

TEST(Catalogue, TablesFollowTheFileOrder) {
    TempFolder folder;
    const std::string path = folder.file("KUVARO-DEMO.zbk");
    std::vector<std::uint8_t> bytes = smallLibrary().bytes();
    // The stored float length is ignored: the reader takes the integer one.
    const std::size_t firstSample = 16 + 3 * 28 + 3 * 36;
    const float bogus = 12345.0f;
    // The sample records start at 16 + 84 + 108 = 208, so this lands on byte 244, inside the
    // record of Funk 1. Its lengthFloat must still come back as 10 below.
    std::memcpy(bytes.data() + firstSample + 36, &bogus, sizeof bogus);
    writeBytes(path, bytes);

    auto catalogue = std::make_unique<Catalogue>();
    ASSERT_TRUE(catalogue->readContentDirectory(path.c_str()));
    EXPECT_EQ(catalogue->categoryCount(), 3);
    ASSERT_TRUE(catalogue->category(1));
    EXPECT_STREQ(catalogue->category(1)->name, "Empty");
    // Sub-category records carry no category number here; they are dealt out in file order by the
    // counts 2, 0 and 1. A reader that stumbled over the 0 would put Deep under the wrong
    // category.
    EXPECT_EQ(catalogue->category(1)->subCategoryCount, 0);
    EXPECT_EQ(catalogue->subCategory(1, 0), nullptr);
    EXPECT_STREQ(catalogue->subCategory(0, 1)->name, "Rock");
    EXPECT_STREQ(catalogue->subCategory(2, 0)->name, "Deep");
    EXPECT_EQ(catalogue->subCategory(0, 2), nullptr);
    EXPECT_EQ(catalogue->category(3), nullptr);

    const SampleRecord* funk2 = catalogue->sample(0, 0, 1);
    ASSERT_TRUE(funk2);
    EXPECT_STREQ(funk2->name, "Funk 2");
    EXPECT_EQ(funk2->tempo, 100.0f);
    EXPECT_EQ(funk2->sampleRate, 22050);
    EXPECT_EQ(funk2->length, 7);
    EXPECT_TRUE(funk2->stereo());
    EXPECT_TRUE(funk2->scrambled());
    EXPECT_EQ(catalogue->sample(0, 0, 0)->lengthFloat, 10.0f);
    EXPECT_STREQ(catalogue->sample(2, 0, 0)->name, "Deep 1");
    EXPECT_EQ(catalogue->sample(2, 0, 1), nullptr);
    // Numbers outside the tables name nothing, negative ones included.
    EXPECT_EQ(catalogue->sample(-1, 0, 0), nullptr);
    // These three numbers are one past the last index of their tables, which hold 24 samples, 64
    // sub-categories and 25 categories.
    EXPECT_EQ(catalogue->sample(0, 0, 24), nullptr);
    EXPECT_EQ(catalogue->subCategory(0, 64), nullptr);
    EXPECT_EQ(catalogue->category(25), nullptr);

    // Read once: a second call succeeds without the file.
    std::filesystem::remove(path);
    EXPECT_TRUE(catalogue->readContentDirectory(path.c_str()));
    EXPECT_STREQ(catalogue->sample(0, 1, 0)->name, "Rock 1");
}

// A header without records is valid content, not a damaged file, so the read succeeds and the file
// is just the 16 header bytes.
TEST(Catalogue, EmptyFileGivesAnEmptyCatalogue) {
    TempFolder folder;
    const std::string path = folder.file("KUVARO-DEMO.zbk");
    ASSERT_TRUE(ZbkWriter().write(path));
    EXPECT_EQ(std::filesystem::file_size(path), 16u);
    auto catalogue = std::make_unique<Catalogue>();
    ASSERT_TRUE(catalogue->readContentDirectory(path.c_str()));
    // held() tells a catalogue that was read and found empty from one that was refused; the count
    // is 0 in both cases.
    EXPECT_TRUE(catalogue->held());
    EXPECT_EQ(catalogue->categoryCount(), 0);
    EXPECT_EQ(catalogue->category(0), nullptr);
}

// The check word has only an upper bound, and it is compared as a signed number: 100,000,000 still
// passes, one more does not, and negative values pass down to INT32_MIN.
TEST(Catalogue, CheckWordBounds) {
    TempFolder folder;
    const std::string path = folder.file("KUVARO-DEMO.zbk");
    const struct {
        std::int32_t checkWord;
        bool accepted;
    } cases[] = {
        {100'000'000, true}, {100'000'001, false}, {-1, true}, {INT32_MIN, true}, {INT32_MAX, false}};
    for (const auto& c : cases) {
        ZbkWriter writer = smallLibrary();
        writer.setCheckWord(c.checkWord);
        ASSERT_TRUE(writer.write(path));
        // A new catalogue for each case, because one that has read its file once answers later
        // calls without reading again.
        auto catalogue = std::make_unique<Catalogue>();
        EXPECT_EQ(catalogue->readContentDirectory(path.c_str()), c.accepted) << c.checkWord;
        EXPECT_EQ(catalogue->held(), c.accepted);
    }
}

TEST(Catalogue, NameFillingItsWholeFieldIsCutToText) {
    TempFolder folder;
    const std::string path = folder.file("KUVARO-DEMO.zbk");
    std::vector<std::uint8_t> bytes = smallLibrary().bytes();
    std::memset(bytes.data() + 16, 'A', kNameSize); // the first category's name, no NUL
    writeBytes(path, bytes);
    auto catalogue = std::make_unique<Catalogue>();
    ASSERT_TRUE(catalogue->readContentDirectory(path.c_str()));
    // The memset fills the name up to the count that follows it at byte 24. The reader gives up
    // the last character for the terminator, so 24 letters come back as 23 and the name cannot run
    // on into the count.
    EXPECT_EQ(std::string(catalogue->category(0)->name), std::string(23, 'A'));
}

// Damaged directories: each is refused, leaves the tables empty, and a later good file is still read.
TEST(Catalogue, DamagedDirectoriesAreRefused) {
    // The offsets come to 16, 100 and 208, and the four sample records end at 432. The lambdas
    // below use them without a capture, which the language allows only because they are constants
    // with constant initialisers.
    const std::size_t categories = 16, subCategories = 16 + 3 * 28, samples = subCategories + 3 * 36;
    // The cuts fall inside a record: 46 bytes end in the second category, 386 in the fourth
    // sample. The planted counts break one rule at a time. A first category with 1 sub-category
    // brings the sum to 2 against the header's 3, and a Rock with 2 samples brings it to 5 against
    // 4. With 200 samples the directory would need 208 + 200 * 56 = 11408 bytes, far more than the
    // file has.
    const struct {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> damage;
    } cases[] = {
        {"missing file", [](auto& bytes) { bytes.clear(); }},
        {"shorter than the header", [](auto& bytes) { bytes.resize(15); }},
        {"truncated inside the categories", [](auto& bytes) { bytes.resize(categories + 30); }},
        {"truncated inside the samples", [](auto& bytes) { bytes.resize(samples + 56 * 3 + 10); }},
        {"negative category count", [](auto& bytes) { putInt(bytes, 4, -1); }},
        {"negative sample total", [](auto& bytes) { putInt(bytes, 12, -5); }},
        {"26 categories", [](auto& bytes) { putInt(bytes, 4, 26); }},
        {"huge counts",
         [](auto& bytes) {
             // 25 categories are still allowed, so the refusal has to come from the other totals.
             // INT32_MAX records of 56 bytes do not fit a 32-bit size, so a wrapped product could
             // pass for a short directory.
             putInt(bytes, 4, 25);
             putInt(bytes, 8, INT32_MAX);
             putInt(bytes, 12, INT32_MAX);
         }},
        {"directory longer than the file", [](auto& bytes) { putInt(bytes, 12, 200); }},
        {"sub-category counts do not add up", [](auto& bytes) { putInt(bytes, categories + 24, 1); }},
        {"negative sub-category count", [](auto& bytes) { putInt(bytes, categories + 28 + 24, -1); }},
        {"sample counts do not add up", [](auto& bytes) { putInt(bytes, subCategories + 36 + 24, 2); }},
        {"negative sample count", [](auto& bytes) { putInt(bytes, subCategories + 24, -2); }},
    };
    TempFolder folder;
    const std::string path = folder.file("KUVARO-DEMO.zbk");
    const std::vector<std::uint8_t> good = smallLibrary().bytes();
    for (const auto& c : cases) {
        std::vector<std::uint8_t> bytes = good;
        c.damage(bytes);
        // The previous case left a good file here. It has to go first, since the missing-file case
        // empties the bytes and then writes nothing.
        std::filesystem::remove(path);
        if (!bytes.empty()) {
            writeBytes(path, bytes);
        }
        auto catalogue = std::make_unique<Catalogue>();
        EXPECT_FALSE(catalogue->readContentDirectory(path.c_str())) << c.what;
        EXPECT_TRUE(tablesEmpty(*catalogue)) << c.what;
        // The same catalogue is used again on purpose: a refusal must not count as the one read
        // that later calls rely on.
        writeBytes(path, good);
        EXPECT_TRUE(catalogue->readContentDirectory(path.c_str())) << c.what;
        EXPECT_EQ(catalogue->categoryCount(), 3) << c.what;
    }
}

// A directory written record by record: sampleCounts[c] lists the sample counts of category c's
// sub-categories. The header's totals add up and every record is there, so the only fault a test can plant is
// a record's own count beyond the tables.
std::vector<std::uint8_t> directoryOf(const std::vector<std::vector<int>>& sampleCounts) {
    std::vector<CategoryRecord> categories;
    std::vector<SubCategoryRecord> subCategories;
    for (const std::vector<int>& counts : sampleCounts) {
        categories.push_back({"C", static_cast<std::int32_t>(counts.size())});
        for (const int count : counts) {
            subCategories.push_back({"S", count, {}});
        }
    }
    int sampleTotal = 0;
    for (const SubCategoryRecord& sub : subCategories) {
        sampleTotal += sub.sampleCount;
    }
    // The check word is 0, which is within its bound, and the totals are taken from the records
    // themselves so that they agree.
    const ZbkHeader header{0, static_cast<std::int32_t>(categories.size()),
                           static_cast<std::int32_t>(subCategories.size()), sampleTotal};
    std::vector<std::uint8_t> bytes(sizeof header);
    std::memcpy(bytes.data(), &header, sizeof header);
    // Copies whole records as they lie in memory, which is the file's layout. sizeof does not
    // evaluate records[0], so an empty list is fine and adds nothing.
    const auto append = [&bytes](const auto& records) {
        const auto* data = reinterpret_cast<const std::uint8_t*>(records.data());
        bytes.insert(bytes.end(), data, data + records.size() * sizeof records[0]);
    };
    append(categories);
    append(subCategories);
    // Zeroed records are enough, and no audio follows them: reading the directory does not need
    // it.
    append(std::vector<SampleRecord>(static_cast<std::size_t>(sampleTotal)));
    return bytes;
}

// Counts beyond the tables are refused by the bound on each record, before any table entry is filled.
TEST(Catalogue, RecordCountsBeyondTheTablesAreRefusedByTheirOwnBound) {
    // Numbers in the reasons count from 0, so category 1 is the second one. The entry ahead of the
    // bad record is within the limits, which shows that the right record is named.
    const struct {
        const char* what;
        std::vector<std::vector<int>> sampleCounts;
        const char* reason;
    } cases[] = {
        {"65 sub-categories in a category",
         {{1}, std::vector<int>(65, 0)},
         "category 1 has 65 sub-categories"},
        {"25 samples in a sub-category", {{2, 25}}, "sub-category record 1 has 25 samples"},
    };
    TempFolder folder;
    const std::string path = folder.file("KUVARO-DEMO.zbk");
    test::ScopedEnvironment traced("KUVARO_TRACE", "1"); // the reason is read from the trace
    for (const auto& c : cases) {
        writeBytes(path, directoryOf(c.sampleCounts));
        auto catalogue = std::make_unique<Catalogue>();
        // Capturing starts just before the read and ends just after it, so the text holds this
        // case's trace alone. A refusal by some other check would also return false; only the
        // reason tells them apart.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(catalogue->readContentDirectory(path.c_str())) << c.what;
        const std::string trace = testing::internal::GetCapturedStderr();
        EXPECT_NE(trace.find(c.reason), std::string::npos) << c.what << ": " << trace;
        EXPECT_TRUE(tablesEmpty(*catalogue)) << c.what;
    }
    // At the limits the same layout is read.
    writeBytes(path, directoryOf({std::vector<int>(64, 0), {24}}));
    // 64 sub-categories and 24 samples fill their tables exactly, so the last valid sample index
    // is 23.
    auto catalogue = std::make_unique<Catalogue>();
    EXPECT_TRUE(catalogue->readContentDirectory(path.c_str()));
    EXPECT_EQ(catalogue->category(0)->subCategoryCount, 64);
    EXPECT_TRUE(catalogue->sample(1, 0, 23));
}

TEST(ZbkWriter, LaysOutGuardedBlocksAndRefusesWhatTheTablesCannotHold) {
    ZbkWriter writer;
    const int category = writer.addCategory("C");
    const int sub = writer.addSubCategory(category, "S");
    ASSERT_EQ(writer.addSample(category, sub, {"plain", 120.0f, 44100, false}, {{1, 2, 3, 4}}), 0);
    // Left and right values alternate, and the writer has to split them into one block per
    // channel.
    const std::int16_t interleaved[] = {10, -10, 20, -20, 30, -30};
    ASSERT_EQ(writer.addInterleavedSample(category, sub, {"stereo", 120.0f, 44100, false}, interleaved, 3, 2),
              1);
    const std::vector<std::uint8_t> bytes = writer.bytes();
    // One category, one sub-category and two sample records put the audio at byte 192. Each
    // channel takes its frames plus three guard values: 7 words for the mono sample and 2 * 6 for
    // the stereo one.
    const std::size_t audio = 16 + 28 + 36 + 2 * 56;
    ASSERT_EQ(bytes.size(), audio + (4 + 3) * 2 + (3 + 3) * 2 * 2);
    std::vector<std::int16_t> words((bytes.size() - audio) / 2);
    std::memcpy(words.data(), bytes.data() + audio, words.size() * 2);
    // A channel is stored as its last value, its frames, then its first two values again, as in 4,
    // 1 2 3 4, 1 2. The left channel is complete before the right one starts.
    const std::vector<std::int16_t> expected{4,  1,  2,  3,   4,   1,   2,   30,  10, 20,
                                             30, 10, 20, -30, -10, -20, -30, -10, -20};
    EXPECT_EQ(words, expected);
    std::uint32_t secondOffset = 0;
    // The second sample record starts at 136 and keeps its audio offset at byte 52 of the record.
    // The offset counts from the start of the file and points at the leading guard value: 192 + 14
    // = 206.
    std::memcpy(&secondOffset, bytes.data() + 16 + 28 + 36 + 56 + 52, 4);
    EXPECT_EQ(secondOffset, audio + 7 * 2);

    // Refused additions return -1: an unknown category, an unknown sub-category, and channels of
    // unequal length.
    EXPECT_EQ(writer.addSubCategory(5, "no such category"), -1);
    EXPECT_EQ(writer.addSample(category, 3, {"x"}, {{1}}), -1);
    EXPECT_EQ(writer.addSample(category, sub, {"mismatched"}, {{1, 2}, {1}}), -1);
    // Starts at 1 because category 0 was added at the top; the loop fills the table to its last
    // place.
    for (int c = 1; c < kMaxCategories; ++c) {
        EXPECT_EQ(writer.addCategory("more"), c);
    }
    EXPECT_EQ(writer.addCategory("one too many"), -1);
}

} // namespace
} // namespace kuvaro
