// SPDX-License-Identifier: GPL-2.0-or-later
#include "content/ContentLibrary.h"
#include "content/ZbkWriter.h"

#include "ContentFixture.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace kuvaro {
namespace {

using test::ContentFixture;
using test::frames;
using test::selectionOf;

class SampleLoading : public ContentFixture {
protected:
    // Category 0 "Loops", sub-category 0 with a plain and a scrambled copy of the same stereo audio and a
    // mono sample; sub-category 1 with one sample whose audio the tests may damage.
    void writeLibrary() {
        ZbkWriter writer;
        writer.addCategory("Loops");
        writer.addSubCategory(0, "Pairs");
        writer.addSubCategory(0, "Damaged");
        left = frames(300, 1);
        right = frames(300, 2);
        writer.addSample(0, 0, {"plain", 120.0f, 44100, false}, {left, right});
        writer.addSample(0, 0, {"scrambled", 120.0f, 44100, true}, {left, right});
        writer.addSample(0, 0, {"mono", 90.0f, 22050, false}, {frames(50, 3)});
        writer.addSample(0, 1, {"damaged", 120.0f, 44100, false}, {frames(100, 4)});
        writeContent(writer);
    }

    // The raw values of an entry's block: (length + 3) per channel, guards included.
    static std::vector<std::int16_t> blockOf(const LoadedSample& entry) {
        const std::size_t count = (entry.header.length + 3) * entry.header.channels();
        return {entry.data - 1, entry.data - 1 + count};
    }

    std::vector<std::int16_t> left, right;
};

TEST_F(SampleLoading, ScrambledAndPlainAudioGiveTheSameSamples) {
    writeLibrary();
    ContentLibrary& content = loadedLibrary();
    const LoadedSample* plain = content.acquireSample(selectionOf(0, 0, 0, 120.0f));
    const LoadedSample* scrambled = content.acquireSample(selectionOf(0, 0, 1, 120.0f));
    ASSERT_TRUE(plain && plain->data);
    ASSERT_TRUE(scrambled && scrambled->data);
    EXPECT_NE(plain, scrambled);
    EXPECT_EQ(blockOf(*plain), blockOf(*scrambled));
    EXPECT_TRUE(scrambled->header.scrambled());

    // As stored by the writer: per channel the last frame, the frames, the first two frames.
    std::vector<std::int16_t> expected{left.back()};
    expected.insert(expected.end(), left.begin(), left.end());
    expected.insert(expected.end(), {left[0], left[1], right.back()});
    expected.insert(expected.end(), right.begin(), right.end());
    expected.insert(expected.end(), {right[0], right[1]});
    EXPECT_EQ(blockOf(*plain), expected);
    EXPECT_EQ(plain->header.length, 300);
    EXPECT_EQ(plain->header.lengthFloat, 300.0f);
    EXPECT_EQ(plain->refCount, 1);
}

TEST_F(SampleLoading, SelectionsShareOneEntryWhenTheyGiveTheSameAudio) {
    writeLibrary();
    ContentLibrary& content = loadedLibrary();
    const SlotSelection selection = selectionOf(0, 0, 2, 90.0f);
    LoadedSample* first = content.acquireSample(selection);
    LoadedSample* second = content.acquireSample(selection);
    ASSERT_TRUE(first && first->data);
    EXPECT_EQ(first, second);
    EXPECT_EQ(first->refCount, 2);
    EXPECT_EQ(loadCount(), 1); // read once

    // Against a selection of the mono sample prepared for 100 BPM, shifted by 2 semitones, several bands.
    SlotSelection shifted = selectionOf(0, 0, 2, 100.0f);
    shifted.transpose = 2;
    shifted.stretchMode = 3;
    struct Case {
        const char* what;
        void (*change)(SlotSelection&);
        bool shared;
    };
    const Case cases[] = {
        {"an unused byte", [](SlotSelection& s) { s.unused0 = 9; }, true},
        {"the last unused byte", [](SlotSelection& s) { s.unused1[2] = 7; }, true},
        {"another mode of several bands", [](SlotSelection& s) { s.stretchMode = 2; }, true},
        {"the same shift from transpose and fine tune",
         [](SlotSelection& s) { s.transpose = 1, s.fineTune = 100; }, true},
        {"one band", [](SlotSelection& s) { s.stretchMode = 1; }, false},
        {"another tempo", [](SlotSelection& s) { s.tempo = 101.0f; }, false},
        {"another shift", [](SlotSelection& s) { s.fineTune = 1; }, false},
        {"the formants kept", [](SlotSelection& s) { s.inversePitch = 1; }, false},
    };
    LoadedSample* base = content.acquireSample(shifted);
    ASSERT_TRUE(base && base->data);
    for (const Case& c : cases) {
        SlotSelection other = shifted;
        c.change(other);
        const int loadsBefore = loadCount();
        LoadedSample* entry = content.acquireSample(other);
        ASSERT_TRUE(entry) << c.what;
        EXPECT_EQ(entry == base, c.shared) << c.what;
        EXPECT_EQ(loadCount(), loadsBefore + (c.shared ? 0 : 1)) << c.what;
        EXPECT_EQ(content.samples().findLoadedSample(other), entry) << c.what;
        content.releaseSample(other);
    }
    EXPECT_EQ(base->refCount, 1);

    // The formant flag's value beyond on and off, and the flag with no shift for it to act on, change
    // nothing.
    SlotSelection formants = shifted;
    formants.inversePitch = 1;
    LoadedSample* kept = content.acquireSample(formants);
    formants.inversePitch = 255;
    EXPECT_EQ(content.acquireSample(formants), kept);
    SlotSelection unshifted = selection;
    unshifted.inversePitch = 1;
    EXPECT_EQ(content.acquireSample(unshifted), first);

    // An empty index byte acquires nothing.
    SlotSelection empty = selection;
    empty.sample = -1;
    EXPECT_EQ(content.acquireSample(empty), nullptr);
}

TEST_F(SampleLoading, LastReleaseStopsVoicesBeforeTheAudioIsFreed) {
    writeLibrary();
    ContentLibrary& content = loadedLibrary();
    const SlotSelection selection = selectionOf(0, 0, 0, 120.0f);
    LoadedSample* entry = content.acquireSample(selection);
    content.acquireSample(selection);
    const auto index = std::to_string(entry - content.samples().entries);
    log.clear();

    content.releaseSample(selection);
    EXPECT_TRUE(log.empty()); // one holder is left: nothing stops, the audio stays
    EXPECT_TRUE(entry->data);
    EXPECT_EQ(entry->refCount, 1);

    content.releaseSample(selection);
    EXPECT_EQ(log, std::vector<std::string>{"stop " + index + " with audio"});
    EXPECT_EQ(entry->data, nullptr);
    EXPECT_EQ(entry->block, nullptr);
    EXPECT_EQ(entry->refCount, 0);
    EXPECT_EQ(content.samples().findLoadedSample(selection), nullptr);
    // The header survives the release.
    EXPECT_STREQ(entry->header.name, "plain");

    log.clear();
    content.releaseSample(selection); // nothing holds it any more
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(entry->refCount, 0);
}

TEST_F(SampleLoading, TableOf48EntriesThenNone) {
    writeLibrary();
    ContentLibrary& content = loadedLibrary();
    for (int i = 0; i < kLoadedSampleCount; ++i) {
        // Selections of samples the file lacks: each holds an entry of its own, with no audio to read.
        ASSERT_TRUE(content.acquireSample(selectionOf(0, 2 + i / kMaxSamples, i % kMaxSamples, 90.0f)));
    }
    EXPECT_EQ(content.acquireSample(selectionOf(0, 0, 0, 120.0f)), nullptr);
    // A selection already loaded still gets its entry.
    EXPECT_EQ(content.acquireSample(selectionOf(0, 2, 5, 90.0f))->refCount, 2);
}

TEST_F(SampleLoading, WithoutContentEntriesCountButHoldNoAudio) {
    writeLibrary();
    ContentLibrary& content = makeLibrary(); // never located
    LoadedSample* entry = content.acquireSample(selectionOf(0, 0, 0, 120.0f));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->refCount, 1);
    EXPECT_EQ(entry->data, nullptr);
    EXPECT_EQ(loadCount(), 0);
    // A key that names no sample of the catalogue gets no audio either.
    ASSERT_TRUE(content.locateContent());
    LoadedSample* missing = content.acquireSample(selectionOf(3, 0, 0, 120.0f));
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->refCount, 1);
    EXPECT_EQ(missing->data, nullptr);
}

// Damaged audio: the entry is still counted, holds no audio, and nothing reads outside the file or the block.
TEST_F(SampleLoading, BadAudioGivesNoAudio) {
    const std::size_t damagedRecord = 16 + 28 + 2 * 36 + 3 * 56;
    const struct {
        const char* what;
        std::function<void(std::vector<std::uint8_t>&)> damage;
    } cases[] = {
        {"offset beyond the file",
         [](auto& bytes) {
             const std::uint32_t offset = 0xFFFFFF00u;
             std::memcpy(bytes.data() + damagedRecord + 52, &offset, 4);
         }},
        {"audio running past the end", [](auto& bytes) { bytes.resize(bytes.size() - 1); }},
        {"negative length",
         [](auto& bytes) {
             const std::int32_t length = -3;
             std::memcpy(bytes.data() + damagedRecord + 32, &length, 4);
         }},
        // Samples may not share audio (or the plug-in could be made to hold the same bytes many times over),
        // nor read the directory as audio.
        {"audio of another sample",
         [](auto& bytes) {
             const std::uint32_t plain = damagedRecord + 56;
             std::memcpy(bytes.data() + damagedRecord + 52, &plain, 4);
         }},
        {"audio inside the directory",
         [](auto& bytes) {
             const std::uint32_t offset = damagedRecord;
             std::memcpy(bytes.data() + damagedRecord + 52, &offset, 4);
         }},
        {"length beyond the file",
         [](auto& bytes) {
             const std::int32_t length = INT32_MAX;
             std::memcpy(bytes.data() + damagedRecord + 32, &length, 4);
         }},
    };
    for (const auto& c : cases) {
        writeLibrary();
        std::vector<std::uint8_t> bytes;
        {
            std::ifstream in(contentFile(), std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), {});
        }
        c.damage(bytes);
        {
            std::ofstream out(contentFile(), std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
        }
        library.reset();
        ContentLibrary& content = loadedLibrary();
        LoadedSample* entry = content.acquireSample(selectionOf(0, 1, 0, 120.0f));
        ASSERT_TRUE(entry) << c.what;
        EXPECT_EQ(entry->refCount, 1) << c.what;
        EXPECT_EQ(entry->data, nullptr) << c.what;
        // The other samples of the file still load.
        const LoadedSample* good = content.acquireSample(selectionOf(0, 0, 2, 90.0f));
        EXPECT_TRUE(good && good->data) << c.what;
    }
}

// Random damage anywhere in the file: whatever the reader accepts loads without reading outside the file or a
// block (the sanitizer builds watch), and every loaded sample's audio is as long as its header says.
TEST_F(SampleLoading, RandomlyDamagedFilesNeverCrash) {
    writeLibrary();
    std::vector<std::uint8_t> good;
    {
        std::ifstream in(contentFile(), std::ios::binary);
        good.assign(std::istreambuf_iterator<char>(in), {});
    }
    std::uint32_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 1664525u + 1013904223u;
        return seed >> 8;
    };
    int accepted = 0;
    for (int round = 0; round < 300; ++round) {
        std::vector<std::uint8_t> bytes = good;
        const int changes = 1 + static_cast<int>(next() % 4);
        for (int i = 0; i < changes; ++i) {
            // Mostly the header and directory, where the damage matters most.
            const std::size_t span = next() % 4 == 0 ? bytes.size() : 16 + 28 + 2 * 36 + 4 * 56;
            bytes[next() % span] = static_cast<std::uint8_t>(next());
        }
        if (next() % 8 == 0) {
            bytes.resize(next() % bytes.size());
        }
        {
            std::ofstream out(contentFile(), std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
        }
        library.reset();
        ContentLibrary& content = makeLibrary();
        if (!content.locateContent()) {
            continue;
        }
        ++accepted;
        const Catalogue& catalogue = content.catalogue();
        for (int c = 0; c < catalogue.categoryCount(); ++c) {
            for (int sub = 0; sub < catalogue.category(c)->subCategoryCount; ++sub) {
                content.selectSubCategory(c, sub);
                for (int slot = 0; slot < kBankSize; ++slot) {
                    const LoadedSample* sample = content.samples().findLoadedSample(program.selections[slot]);
                    if (sample && sample->data) {
                        const std::int64_t values =
                            (std::int64_t{sample->header.length} + 3) * sample->header.channels();
                        EXPECT_EQ(sample->data[values - 2], sample->data[values - 2]); // readable to the end
                    }
                }
            }
        }
    }
    EXPECT_GT(accepted, 10);
}

TEST_F(SampleLoading, FileThatVanishesAfterTheDirectoryGivesNoAudio) {
    writeLibrary();
    ContentLibrary& content = loadedLibrary();
    std::filesystem::remove(contentFile());
    LoadedSample* entry = content.acquireSample(selectionOf(0, 0, 0, 120.0f));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->data, nullptr);
    EXPECT_EQ(entry->refCount, 1);

    // Replaced by a file too short for the audio the directory names.
    std::ofstream(contentFile(), std::ios::binary) << "short";
    entry = content.acquireSample(selectionOf(0, 0, 1, 120.0f));
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->data, nullptr);
}

TEST_F(SampleLoading, UnchangedTempoAndPitchKeepTheFileAudioAndShowTheWaitCursor) {
    writeLibrary();
    ContentLibrary& content = loadedLibrary();
    const LoadedSample* mono = content.acquireSample(selectionOf(0, 0, 2, 90.0f));
    ASSERT_TRUE(mono && mono->data);
    const std::vector<std::int16_t> audio = frames(50, 3);
    std::vector<std::int16_t> expected{audio.back()};
    expected.insert(expected.end(), audio.begin(), audio.end());
    expected.insert(expected.end(), {audio[0], audio[1]});
    EXPECT_EQ(blockOf(*mono), expected);
    EXPECT_EQ(log, (std::vector<std::string>{"cursor 1", "cursor 0"}));
}

} // namespace
} // namespace kuvaro
