// SPDX-License-Identifier: GPL-2.0-or-later
// Loading through the real time-stretch engine: the lengths the slot's tempo asks for, the guard frames, and
// a phrase's silent end that stays silent.
#include "content/ContentLibrary.h"
#include "content/ZbkWriter.h"

#include "ContentFixture.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>

namespace kuvaro {
namespace {

using test::ContentFixture;
using test::selectionOf;

class Conversion : public ContentFixture {
protected:
    // A 60 BPM recording of 88200 frames (two seconds of a 220 Hz tone), in mono and in stereo.
    void writeLibrary() {
        std::vector<std::int16_t> tone(88200);
        for (std::size_t i = 0; i < tone.size(); ++i) {
            tone[i] =
                static_cast<std::int16_t>(std::lround(8000.0 * std::sin(2.0 * M_PI * 220.0 * i / 44100.0)));
        }
        ZbkWriter writer;
        writer.addCategory("Tones");
        writer.addSubCategory(0, "Sine");
        writer.addSample(0, 0, {"mono", 60.0f, 44100, false}, {tone});
        writer.addSample(0, 0, {"stereo", 60.0f, 44100, true}, {tone, tone});
        writeContent(writer);
    }

    static void expectGuards(const LoadedSample& sample) {
        const std::int64_t n = sample.header.length;
        for (int c = 0; c < sample.header.channels(); ++c) {
            const std::int16_t* frames = sample.data + c * (n + 3);
            EXPECT_EQ(frames[-1], frames[n - 1]) << "channel " << c;
            EXPECT_EQ(frames[n], frames[0]) << "channel " << c;
            EXPECT_EQ(frames[n + 1], frames[1]) << "channel " << c;
        }
    }
};

TEST_F(Conversion, SlotTempoSetsTheNewLength) {
    writeLibrary();
    ContentLibrary& content = loadedLibrary();
    const struct {
        int sample;
        float tempo;
        int transpose;
        std::int32_t length;
    } cases[] = {{0, 120.0f, 0, 44100}, {0, 40.0f, 0, 132300}, {1, 120.0f, 0, 44100}, {0, 60.0f, 12, 88200}};
    for (const auto& c : cases) {
        SlotSelection selection = selectionOf(0, 0, c.sample, c.tempo);
        selection.transpose = c.transpose;
        const LoadedSample* sample = content.acquireSample(selection);
        ASSERT_TRUE(sample && sample->data);
        EXPECT_EQ(sample->header.length, c.length) << c.tempo << " " << c.transpose;
        EXPECT_EQ(sample->header.lengthFloat, static_cast<float>(c.length));
        EXPECT_EQ(sample->header.tempo, 60.0f); // the recording's, as recorded
        expectGuards(*sample);
        // Converted audio, not silence.
        int loud = 0;
        for (std::int32_t i = 0; i < sample->header.length; ++i) {
            loud += std::abs(sample->data[i]) > 4000;
        }
        EXPECT_GT(loud, c.length / 4);
    }
}

// A one-shot phrase at 120 BPM: two hits, at 0 and 0.25 s, of 40 ms each, then 0.71 s of silence to its end.
// The engine is fed it going round, so its first hit comes again right after the end; nothing of it may
// sound in the converted silence, which a one-shot play of the phrase would hear as a ghost hit.
TEST_F(Conversion, APhrasesSilentEndStaysSilentAndItsHitsStay) {
    constexpr int kRate = 44100;
    constexpr int kHit = kRate * 40 / 1000;
    std::vector<std::int16_t> phrase(kRate);
    for (const int start : {0, kRate / 4}) {
        for (int i = 0; i < kHit; ++i) {
            const double decay = std::exp(-5.0 * i / kHit);
            phrase[static_cast<std::size_t>(start + i)] = static_cast<std::int16_t>(
                std::lround(20000.0 * decay * std::sin(2.0 * M_PI * 1000.0 * i / kRate)));
        }
    }
    ZbkWriter writer;
    writer.addCategory("Phrases");
    writer.addSubCategory(0, "Hits");
    writer.addSample(0, 0, {"phrase", 120.0f, kRate, true}, {phrase, phrase});
    writeContent(writer);
    ContentLibrary& content = loadedLibrary();
    for (const float tempo : {90.0f, 150.0f, 120.0f}) {
        SlotSelection selection = selectionOf(0, 0, 0, tempo);
        selection.transpose = tempo == 120.0f ? 3 : 0;
        const LoadedSample* sample = content.acquireSample(selection);
        ASSERT_TRUE(sample && sample->data);
        const std::int32_t n = sample->header.length;
        const double ratio = 120.0 / tempo;
        const auto at = [&](double seconds) { return static_cast<std::int32_t>(seconds * ratio * kRate); };
        for (int c = 0; c < 2; ++c) {
            const std::int16_t* frames = sample->data + c * (n + 3);
            const auto loudest = [&](std::int32_t from, std::int32_t to) {
                int peak = 0;
                for (std::int32_t i = std::max(from, 0); i < std::min(to, n); ++i) {
                    peak = std::max(peak, std::abs(int{frames[i]}));
                }
                return peak;
            };
            EXPECT_GT(loudest(0, at(0.04)), 8000) << tempo << " BPM: the first hit";
            EXPECT_GT(loudest(at(0.25) - at(0.01), at(0.29)), 8000) << tempo << " BPM: the second hit";
            // 20 ms past the second hit's end (in the recording's time) to the very end: silence.
            EXPECT_EQ(loudest(at(0.31), n), 0) << tempo << " BPM, channel " << c;
        }
    }
}

TEST_F(Conversion, RetuningGivesTheSlotItsOwnEntry) {
    writeLibrary();
    ContentLibrary& content = loadedLibrary();
    content.placeSample(24, 0, 0, 0);
    content.placeSlotCopy(25, 24);
    const LoadedSample* shared = content.samples().findLoadedSample(program.selections[24]);
    ASSERT_TRUE(shared);
    EXPECT_EQ(shared->refCount, 2);

    content.retuneSlot(25, 120.0f, 0, 0, 3, false);
    const LoadedSample* own = content.samples().findLoadedSample(program.selections[25]);
    ASSERT_TRUE(own && own->data);
    EXPECT_NE(own, shared);
    EXPECT_EQ(shared->refCount, 1);
    EXPECT_EQ(own->header.length, 44100);
    EXPECT_EQ(program.selections[25].stretchMode, 3);
}

// A restored program converts its slots side by side; the audio equals that of converting them one by one.
TEST_F(Conversion, SlotsRestoredTogetherEqualSlotsLoadedOneByOne) {
    writeLibrary();
    ContentLibrary& content = loadedLibrary();
    const struct {
        int sample;
        float tempo;
        int transpose, mode;
    } slots[] = {{0, 90.0f, 0, 1}, {1, 75.0f, 3, 3}, {0, 60.0f, -5, 1}, {1, 120.0f, 0, 3}, {0, 90.0f, 0, 1}};
    for (int slot = 0; slot < 5; ++slot) {
        SlotSelection& selection = program.selections[kUserBankFirst + slot];
        selection = selectionOf(0, 0, slots[slot].sample, slots[slot].tempo);
        selection.transpose = slots[slot].transpose;
        selection.stretchMode = slots[slot].mode;
    }
    content.acquireSlotSamples();
    const Program restored = program;

    std::unique_ptr<ContentLibrary> together = std::move(library);
    ContentLibrary& oneByOne = loadedLibrary(); // empties the program's slots
    for (int slot = 0; slot < 5; ++slot) {
        const SlotSelection& selection = restored.selections[kUserBankFirst + slot];
        const LoadedSample* expected = oneByOne.acquireSample(selection);
        const LoadedSample* actual = together->samples().findLoadedSample(selection);
        ASSERT_TRUE(expected && expected->data && actual && actual->data) << slot;
        ASSERT_EQ(actual->header.length, expected->header.length) << slot;
        const std::size_t values = (expected->header.length + 3) * expected->header.channels();
        EXPECT_EQ(std::memcmp(actual->data - 1, expected->data - 1, values * 2), 0) << slot;
    }
    // Slots 0 and 4 share one entry.
    EXPECT_EQ(together->samples().findLoadedSample(restored.selections[kUserBankFirst])->refCount, 2);
}

} // namespace
} // namespace kuvaro
