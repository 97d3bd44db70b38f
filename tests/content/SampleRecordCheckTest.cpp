// SPDX-License-Identifier: GPL-2.0-or-later
// The reader's checks of every sample record: a record whose numbers are unusable, or whose audio points into
// the header, the directory, past the file or into another sample's audio, keeps its place in the catalogue
// but never has its audio read; the others load as before.
#include "content/Catalogue.h"
#include "content/ContentFile.h"
#include "content/SampleAudio.h"
#include "content/ZbkWriter.h"

#include "SampleFrames.h"
#include "support/TempFolder.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <limits>

namespace kuvaro {
namespace {

using test::frames;

// Records A (mono, 10 frames), B (stereo, 8 frames) and C (mono, 6 frames), their audio laid out in that
// order and the file ending with C's.
constexpr std::size_t kRecord0 = 16 + 28 + 36;
constexpr std::uint32_t kAudioStart = kRecord0 + 3 * 56;
constexpr std::uint32_t kOffsetA = kAudioStart, kOffsetB = kOffsetA + 13 * 2,
                        kOffsetC = kOffsetB + 11 * 2 * 2;
constexpr std::size_t kFileSize = kOffsetC + 9 * 2;

std::vector<std::uint8_t> threeSamples() {
    ZbkWriter writer;
    writer.addCategory("Drums");
    writer.addSubCategory(0, "Kit");
    writer.addSample(0, 0, {"A", 120.0f, 44100, false}, {frames(10, 1)});
    writer.addSample(0, 0, {"B", 96.0f, 48000, true}, {frames(8, 2), frames(8, 3)});
    writer.addSample(0, 0, {"C", 90.0f, 44100, false}, {frames(6, 4)});
    return writer.bytes();
}

template <typename T> void put(std::vector<std::uint8_t>& bytes, int record, std::size_t field, T value) {
    std::memcpy(bytes.data() + kRecord0 + 56 * std::size_t(record) + field, &value, sizeof value);
}
void putOffset(std::vector<std::uint8_t>& bytes, int record, std::uint32_t offset) {
    put(bytes, record, 52, offset);
}

class SampleRecordCheck : public ::testing::Test {
protected:
    // Reads the file into a fresh catalogue and loads each sample's audio as the plug-in's loader does; true
    // for each sample whose audio arrived.
    std::vector<bool> load(const std::vector<std::uint8_t>& bytes) {
        {
            std::ofstream out(path, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
        }
        catalogue = std::make_unique<Catalogue>();
        EXPECT_TRUE(catalogue->readContentDirectory(path.c_str()));
        ContentFile file(path.c_str());
        std::vector<bool> loaded;
        for (int i = 0; i < 3; ++i) {
            const SampleRecord* record = catalogue->sample(0, 0, i);
            EXPECT_TRUE(record) << i; // a refused sample keeps its place
            LoadedSample entry{};
            entry.header = *record;
            readSampleAudio(file, entry);
            loaded.push_back(entry.data != nullptr);
            EXPECT_EQ(entry.data == nullptr, record->refused()) << i;
            EXPECT_EQ(catalogue->sampleProblem(0, 0, i).empty(), !record->refused()) << i;
            freeSampleAudio(entry);
        }
        return loaded;
    }

    test::TempFolder folder;
    const std::string path = folder.file("KUVARO-DEMO.zbk");
    std::unique_ptr<Catalogue> catalogue;
};

TEST_F(SampleRecordCheck, RefusedRecordsKeepTheirPlaceButNeverTheirAudio) {
    const float infinity = std::numeric_limits<float>::infinity();
    const struct {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> damage;
        std::vector<bool> loaded;
        int faulty;          // a sample whose problem text is checked
        const char* problem; // part of that text
    } cases[] = {
        {"A's audio points into the header",
         [](auto& b) { putOffset(b, 0, 4); },
         {false, true, true},
         0,
         "points into the header (bytes 0 to 15)"},
        {"A's audio points into the directory",
         [](auto& b) { putOffset(b, 0, kRecord0 + 10); },
         {false, true, true},
         0,
         "points into the directory (bytes 16 to 247)"},
        {"A's audio runs into B's",
         [](auto& b) { putOffset(b, 0, kOffsetA + 2); },
         {false, false, true},
         0,
         "overlaps the audio of \"B\" (record 1"},
        {"C's audio is A's",
         [](auto& b) { putOffset(b, 2, kOffsetA); },
         {false, true, false},
         2,
         "overlaps the audio of \"A\" (record 0, bytes 248 to 273)"},
        // A reaches to the end of the file: B lies inside it, and C begins where B ends, still inside A.
        {"A's audio covers B's and C's",
         [](auto& b) { put(b, 0, 32, std::int32_t{41}); },
         {false, false, false},
         2,
         "overlaps the audio of \"A\""},
        {"A points into the middle of B",
         [](auto& b) { putOffset(b, 0, kOffsetB + 4); },
         {false, false, true},
         1,
         "overlaps the audio of \"A\""},
        {"mono A flagged stereo",
         [](auto& b) { put(b, 0, 40, kSampleFlagStereo); },
         {false, false, true},
         0,
         "flagged stereo, but the space holds one channel"},
        {"mono C, the last, flagged stereo",
         [](auto& b) { put(b, 2, 40, kSampleFlagStereo); },
         {true, true, false},
         2,
         "runs past the end of the file (336 bytes); it is flagged stereo"},
        {"a rate of 1 Hz",
         [](auto& b) { put(b, 1, 28, std::int32_t{1}); },
         {true, false, true},
         1,
         "a sample rate of 1 Hz (a recording has 1000 to 384000)"},
        {"an infinite tempo",
         [=](auto& b) { put(b, 1, 24, infinity); },
         {true, false, true},
         1,
         "a tempo of inf bpm"},
        {"a tempo that is not a number",
         [](auto& b) { put(b, 1, 24, std::nanf("")); },
         {true, false, true},
         1,
         "a tempo of nan bpm"},
        {"a tempo of 0.001",
         [](auto& b) { put(b, 2, 24, 0.001f); },
         {true, true, false},
         2,
         "a tempo of 0.001 bpm (a recording has 24 to 960)"},
        {"no frames",
         [](auto& b) { put(b, 0, 32, std::int32_t{0}); },
         {false, true, true},
         0,
         "a length of 0 frames"},
        {"longer than a sample may be",
         [](auto& b) { put(b, 1, 32, std::int32_t{1 << 28}); },
         {true, false, true},
         1,
         "more than a sample may hold"},
    };
    const std::vector<std::uint8_t> good = threeSamples();
    ASSERT_EQ(good.size(), kFileSize);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> bytes = good;
        c.damage(bytes);
        EXPECT_EQ(load(bytes), c.loaded);
        EXPECT_NE(catalogue->sampleProblem(0, 0, c.faulty).find(c.problem), std::string::npos)
            << catalogue->sampleProblem(0, 0, c.faulty);
        // A refused sample is still listed with its numbers.
        EXPECT_STREQ(catalogue->sample(0, 0, c.faulty)->name, c.faulty == 0   ? "A"
                                                              : c.faulty == 1 ? "B"
                                                                              : "C");
    }
}

TEST_F(SampleRecordCheck, ValuesAtTheLimitsAndTheStoredRefusedBitAreAccepted) {
    const struct {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> change;
    } cases[] = {
        {"as written", [](auto&) {}},
        {"rates at the limits",
         [](auto& b) {
             put(b, 0, 28, kMinRecordRate);
             put(b, 1, 28, kMaxRecordRate);
         }},
        {"tempos at the limits",
         [](auto& b) {
             put(b, 0, 24, kMinRecordTempo);
             put(b, 2, 24, kMaxRecordTempo);
         }},
        // The bit is the reader's own: whatever a file stores there means nothing.
        {"refused bit stored in the file", [](auto& b) { put(b, 0, 40, kSampleFlagRefused); }},
        // Unused space between blocks is no fault.
        {"a gap before C",
         [](auto& b) {
             putOffset(b, 2, kOffsetC + 2);
             b.resize(b.size() + 2);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::uint8_t> bytes = threeSamples();
        c.change(bytes);
        EXPECT_EQ(load(bytes), (std::vector<bool>{true, true, true}));
    }
}

// The hostile file of a few kilobytes on disk: a sparse hole after the directory, and every sample of the
// sub-category pointing at it with a length that fills it. Reading every sample must not hold more audio than
// the file is long.
TEST_F(SampleRecordCheck, SamplesSharingOneSparseBlockAreAllRefused) {
    constexpr int kSamples = 4;
    constexpr std::int32_t kLength = 1 << 20;
    const ZbkHeader header{0, 1, 1, kSamples};
    CategoryRecord category{"Sparse", 1};
    SubCategoryRecord sub{"Shared", kSamples, {}};
    const std::uint32_t audio =
        sizeof header + sizeof category + sizeof sub + kSamples * sizeof(SampleRecord);
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(&header), sizeof header);
        out.write(reinterpret_cast<const char*>(&category), sizeof category);
        out.write(reinterpret_cast<const char*>(&sub), sizeof sub);
        for (int i = 0; i < kSamples; ++i) {
            SampleRecord record{"Hole", 120.0f, 44100, kLength, 0.0f, kSampleFlagStereo, {}, audio};
            out.write(reinterpret_cast<const char*>(&record), sizeof record);
        }
    }
    const std::uint64_t fileSize = audio + (std::uint64_t{kLength} + 3) * 2 * 2;
    std::filesystem::resize_file(path, fileSize);

    Catalogue sparse;
    ASSERT_TRUE(sparse.readContentDirectory(path.c_str()));
    ContentFile file(path.c_str());
    std::uint64_t held = 0;
    for (int i = 0; i < kSamples; ++i) {
        LoadedSample entry{};
        entry.header = *sparse.sample(0, 0, i);
        readSampleAudio(file, entry);
        held += entry.data ? (std::uint64_t(entry.header.length) + 3) * 2 * 2 : 0;
        freeSampleAudio(entry);
        EXPECT_NE(sparse.sampleProblem(0, 0, i).find("overlaps the audio of \"Hole\""), std::string::npos)
            << i;
    }
    EXPECT_EQ(held, 0u);
}

} // namespace
} // namespace kuvaro
