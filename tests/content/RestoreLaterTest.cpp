// SPDX-License-Identifier: GPL-2.0-or-later
// How much of a restore's conversion work the restore does itself: a bounded share, the shown slot's sample
// first, the rest left for the owner's thread (convertAwaiting), each slot silent until its audio comes in;
// and the budget every conversion's audio is held to.
#include "content/ContentLibrary.h"
#include "content/SampleAdaptation.h"
#include "content/ZbkWriter.h"

#include "ContentFixture.h"
#include "support/StderrCapture.h"

#include <algorithm>
#include <cstring>
#include <gtest/gtest.h>
#include <sched.h>
#include <thread>
#include <vector>

namespace kuvaro {
namespace {

using test::ContentFixture;
using test::frames;
using test::selectionOf;

class RestoreLater : public ContentFixture {
protected:
    // One mono sample recorded at 100 BPM.
    ContentLibrary& libraryWithContent() {
        ZbkWriter writer;
        writer.addCategory("Loops");
        writer.addSubCategory(0, "One");
        writer.addSample(0, 0, {"hundred", 100.0f, 44100, false}, {frames(3000, 1)});
        writeContent(writer);
        return loadedLibrary();
    }

    // The user bank holds sample 0 at these tempos (100 needs no conversion).
    static Program stateAt(const std::vector<float>& tempos) {
        Program state{};
        for (int slot = 0; slot < kSlotCount; ++slot) {
            writeSlotDefaults(state, slot);
            state.selections[slot] = emptySelection();
        }
        for (std::size_t i = 0; i < tempos.size(); ++i) {
            state.selections[kUserBankFirst + i] = selectionOf(0, 0, 0, tempos[i]);
        }
        return state;
    }

    const LoadedSample* sampleOf(int slot) const {
        return library->samples().findLoadedSample(program.selections[slot]);
    }
    bool hasAudio(int slot) const {
        const LoadedSample* sample = sampleOf(slot);
        return sample && sample->data;
    }
    std::vector<std::int16_t> audioOf(int slot) const {
        const LoadedSample* sample = sampleOf(slot);
        return sample && sample->data
                   ? std::vector<std::int16_t>(sample->data, sample->data + sample->header.length)
                   : std::vector<std::int16_t>{};
    }
    // The work of converting sample 0 for one tempo.
    std::uint64_t workAt(float tempo) const {
        return estimateConversion(*library->catalogue().sample(0, 0, 0), selectionOf(0, 0, 0, tempo)).work;
    }
};

const std::vector<float> kTempos{120.0f, 100.0f, 150.0f, 80.0f, 200.0f};
constexpr std::int32_t kLengths[] = {2500, 3000, 2000, 3750, 1500};

TEST_F(RestoreLater, RestoreDoesItsShareAndTheWorkerTheRest) {
    // Everything at once first, for the audio each slot must end with.
    ContentLibrary& content = libraryWithContent();
    const Program state = stateAt(kTempos);
    content.restoreProgram(&state, sizeof state);
    std::vector<std::vector<std::int16_t>> expected;
    for (std::size_t i = 0; i < kTempos.size(); ++i) {
        expected.push_back(audioOf(kUserBankFirst + static_cast<int>(i)));
        ASSERT_EQ(expected.back().size(), static_cast<std::size_t>(kLengths[i])) << i;
    }
    content.releaseSlotSamples();
    EXPECT_EQ(content.convertedAudio().held(), 0u);

    // With a thread for the rest, room for one conversion, and slot 26 (150 BPM) on show.
    convertsLater = true;
    content.setRestoreWork(workAt(150.0f));
    content.setShownSlot(kUserBankFirst + 2);
    const std::uint32_t revision = content.audioRevision();
    content.restoreProgram(&state, sizeof state);
    EXPECT_GE(laterRequests.load(), 1);
    EXPECT_TRUE(hasAudio(kUserBankFirst + 1)) << "no conversion needed";
    EXPECT_TRUE(hasAudio(kUserBankFirst + 2)) << "the shown slot comes first";
    for (const int later : {0, 3, 4}) {
        ASSERT_TRUE(sampleOf(kUserBankFirst + later)) << later;
        EXPECT_FALSE(hasAudio(kUserBankFirst + later)) << later << ": silent until converted";
    }
    EXPECT_EQ(content.awaitingCount(), 3);
    EXPECT_EQ(content.audioRevision(), revision);

    std::thread worker([&] { content.convertAwaiting(); });
    worker.join();
    EXPECT_EQ(content.awaitingCount(), 0);
    EXPECT_EQ(content.audioRevision(), revision + 3);
    for (std::size_t i = 0; i < kTempos.size(); ++i) {
        EXPECT_EQ(audioOf(kUserBankFirst + static_cast<int>(i)), expected[i]) << i;
        EXPECT_EQ(sampleOf(kUserBankFirst + static_cast<int>(i))->refCount, 1) << i;
    }
    for (const std::string& line : log) {
        EXPECT_EQ(line.find("UNGUARDED"), std::string::npos) << line;
    }
}

TEST_F(RestoreLater, WithoutAThreadTheRestoreDoesEverything) {
    ContentLibrary& content = libraryWithContent();
    content.setRestoreWork(0);
    const Program state = stateAt(kTempos);
    content.restoreProgram(&state, sizeof state);
    EXPECT_EQ(content.awaitingCount(), 0);
    for (std::size_t i = 0; i < kTempos.size(); ++i) {
        EXPECT_EQ(audioOf(kUserBankFirst + static_cast<int>(i)).size(), static_cast<std::size_t>(kLengths[i]))
            << i;
    }
}

// A restore that comes before the worker has run: what the first one left is forgotten, and only what the
// second one needs is converted and swapped in; the same state again keeps its wait.
TEST_F(RestoreLater, ALaterRestoreDecidesWhatTheWorkerConverts) {
    ContentLibrary& content = libraryWithContent();
    convertsLater = true;
    content.setRestoreWork(0);
    const Program first = stateAt({120.0f, 150.0f});
    const Program second = stateAt({80.0f, 100.0f, 120.0f});
    content.restoreProgram(&first, sizeof first);
    EXPECT_EQ(content.awaitingCount(), 2);
    content.restoreProgram(&second, sizeof second);
    EXPECT_EQ(content.awaitingCount(), 2); // 80 and 120; 100 needs no conversion
    content.restoreProgram(&second, sizeof second);
    EXPECT_EQ(content.awaitingCount(), 2);
    content.convertAwaiting();
    EXPECT_EQ(content.awaitingCount(), 0);
    int holders = 0;
    for (const LoadedSample& entry : content.samples().entries) {
        holders += entry.refCount;
        EXPECT_EQ(entry.refCount > 0, entry.data != nullptr);
    }
    EXPECT_EQ(holders, 3);
    EXPECT_EQ(audioOf(kUserBankFirst).size(), 3750u);
    EXPECT_EQ(audioOf(kUserBankFirst + 2).size(), 2500u);
}

// What the worker converts first: the shown slot's sample, then the samples of slots a note asked for, then
// the rest in slot order. On one processor one conversion runs at a time, and with a budget that has room for
// any one of them but not for two, the one that came first is the one converted.
TEST_F(RestoreLater, TheShownSlotAndTheSlotsNotesAskForComeFirst) {
    ContentLibrary& content = libraryWithContent();
    convertsLater = true;
    content.setRestoreWork(0);
    content.convertedAudio().setLimit((2500 + 3) * sizeof(std::int16_t)); // 120 BPM, the longest
    const Program state = stateAt({120.0f, 125.0f, 130.0f, 135.0f, 140.0f});
    const struct {
        int shown;
        std::vector<int> notes;
        int converted;
    } cases[] = {
        {28, {25, 27}, 28},
        {-1, {27, 25, -1}, 25}, // -1: no slot, ignored
        {-1, {}, 24},
        {26, {}, 26},
    };
    for (const auto& c : cases) {
        content.restoreProgram(&state, sizeof state);
        ASSERT_EQ(content.awaitingCount(), 5);
        content.setShownSlot(c.shown);
        for (const int slot : c.notes) {
            content.noteWanted(slot);
        }
        std::thread worker([&] {
            cpu_set_t all;
            ASSERT_EQ(sched_getaffinity(0, sizeof all, &all), 0);
            int first = 0;
            while (!CPU_ISSET(first, &all)) {
                ++first;
            }
            cpu_set_t one;
            CPU_ZERO(&one);
            CPU_SET(first, &one);
            ASSERT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
            content.convertAwaiting();
        });
        worker.join();
        EXPECT_EQ(content.awaitingCount(), 0);
        for (int slot = kUserBankFirst; slot < kUserBankFirst + 5; ++slot) {
            EXPECT_EQ(audioOf(slot).size() != 3000u, slot == c.converted)
                << "slot " << slot << ", case " << c.converted;
        }
    }
}

// At the plug-in's end: the worker's conversions stop, and nothing more is converted or swapped in.
TEST_F(RestoreLater, StoppedConversionsSwapNothingIn) {
    ContentLibrary& content = libraryWithContent();
    convertsLater = true;
    content.setRestoreWork(0);
    const Program state = stateAt({120.0f, 150.0f});
    content.restoreProgram(&state, sizeof state);
    ASSERT_EQ(content.awaitingCount(), 2);
    content.stopConversions();
    content.convertAwaiting();
    EXPECT_EQ(content.awaitingCount(), 2);
    EXPECT_FALSE(hasAudio(kUserBankFirst));
    EXPECT_FALSE(hasAudio(kUserBankFirst + 1));
}

// The budget of converted audio: a conversion that does not fit keeps the recording's own audio, and the
// trace says which and why; what a released slot held is given back.
TEST_F(RestoreLater, ConvertedAudioBeyondTheBudgetIsLeftUnconvertedWithATraceLine) {
    ContentLibrary& content = libraryWithContent();
    const std::uint64_t oneConversion = (3750 + 3) * sizeof(std::int16_t); // 80 BPM
    content.convertedAudio().setLimit(oneConversion);
    const Program state = stateAt({80.0f, 150.0f});
    test::ScopedEnvironment traced{"KUVARO_TRACE", "1"};
    std::string trace;
    {
        test::StderrCapture capture(folder.file("stderr"));
        content.restoreProgram(&state, sizeof state);
        trace = capture.written();
    }
    // The two convert side by side: whichever reserves first fits, and the other keeps the recording's own
    // audio.
    const std::size_t slower = audioOf(kUserBankFirst).size();
    const std::size_t faster = audioOf(kUserBankFirst + 1).size();
    EXPECT_TRUE((slower == 3750u && faster == 3000u) || (slower == 3000u && faster == 2000u))
        << slower << " " << faster;
    EXPECT_EQ(content.convertedAudio().held(), (slower == 3750u ? 3753u : 2003u) * sizeof(std::int16_t));
    EXPECT_NE(
        trace.find("adaptSample: hundred left unconverted: its 0.0 MiB of converted audio would pass the "
                   "budget of 0 MiB for converted audio"),
        std::string::npos)
        << trace;
    const int unconvertedSlot = slower == 3750u ? 26 : 25; // as the parameter names number them
    EXPECT_NE(
        trace.find("ContentLibrary: slot " + std::to_string(unconvertedSlot) +
                   " plays hundred at its recording's tempo and pitch: the budget for converted audio has "
                   "no room for its conversion"),
        std::string::npos)
        << trace;
    content.releaseSlotSamples();
    EXPECT_EQ(content.convertedAudio().held(), 0u);

    // With room again, the same state converts both.
    content.convertedAudio().setLimit(ConvertedAudioBudget::kDefaultLimit);
    content.restoreProgram(&state, sizeof state);
    EXPECT_EQ(audioOf(kUserBankFirst + 1).size(), 2000u);
}

} // namespace
} // namespace kuvaro
