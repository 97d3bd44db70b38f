// SPDX-License-Identifier: GPL-2.0-or-later
// The format-free instrument with a host and an editor of the test's own: an edit reaches the host as
// automation, a restored state as the values that changed, the editor's operations reach the editor, and an
// instrument without a host or an editor refuses those operations quietly.
#include "instrument/Instrument.h"
#include "support/TempFolder.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

namespace kuvaro {
namespace {

using test::ScopedEnvironment;
using test::TempFolder;

// Logs the calls the tests ask about and answers the rest with a refusal or nothing. The logs are
// never cleared between calls, so a test that drives the host twice sees the sums of both.
struct RecordingHost : InstrumentHost {
    struct Automation {
        std::int32_t index;
        float value;
    };
    std::vector<Automation> automated;
    std::vector<std::int32_t> changedByRestore;
    int restores = 0;

    void automate(std::int32_t index, float value) override { automated.push_back({index, value}); }
    void beginEdit(std::int32_t) override {}
    void endEdit(std::int32_t) override {}
    bool resizeWindow(int, int) override { return false; }
    // A default HostTime until a test fills it in; it stays as set, so successive blocks get the
    // same position unless the test moves it.
    HostTime answer; // what time() reports
    int timeRequests = 0;
    HostTime time() override {
        ++timeRequests;
        return answer;
    }
    void stateRestored(const float* before, const float* after, std::int32_t count) override {
        ++restores;
        EXPECT_EQ(count, kHostParameterCount);
        for (std::int32_t i = 0; i < count; ++i) {
            // Compares bits, not values: a NaN that stays the same NaN is no change, while 0.0
            // turning into -0.0 is one.
            if (std::memcmp(&before[i], &after[i], sizeof(float)) != 0) {
                changedByRestore.push_back(i);
            }
        }
    }
    int chooseFile(const FileChoice&) override { return kNoHostSelector; }
};

struct RecordingEditor : InstrumentEditor {
    // The instrument takes a factory function rather than an editor, so this is how a test gets at
    // the object made. Each make() overwrites it and nothing resets it: use it only while the
    // instrument it was made for lives.
    static inline RecordingEditor* made = nullptr;
    std::vector<std::int32_t> changes;
    std::vector<int> cursors;
    std::vector<double> scales;
    void* parent = nullptr;
    bool open = false;
    int idles = 0;

    void windowSize(int& width, int& height) const override {
        // The height depends on whether the window is open, so a size remembered from before
        // opening (394) can be told from a fresh one (579).
        width = 535;
        height = open ? 579 : 394;
    }
    bool openWindow(void* parentWindow) override {
        parent = parentWindow;
        open = true;
        return true;
    }
    void closeWindow() override { open = false; }
    bool windowOpen() const override { return open; }
    void idleWindow() override { ++idles; }
    bool wheel(float distance) override { return distance != 0.0f; }
    void parameterChanged(std::int32_t index, float) override { changes.push_back(index); }
    void setWaitCursor(int kind) override { cursors.push_back(kind); }
    void setScale(double factor) override { scales.push_back(factor); }

    static InstrumentEditor* make(Instrument&) { return made = new RecordingEditor; }
    // Has the same signature as make, to stand for a factory that fails.
    static InstrumentEditor* refuse(Instrument&) { return nullptr; }
};

class InstrumentTest : public ::testing::Test {
protected:
    // Must stay the first member: the two environment variables below are built from its paths,
    // and members are initialised in the order of declaration.
    TempFolder folder;
    ScopedEnvironment config{"XDG_CONFIG_HOME", folder.file("config")};
    // Nothing here creates this folder, so the instrument has no content to play and its blocks
    // are silent.
    ScopedEnvironment content{"KUVARO_CONTENT_PATH", folder.file("no-content")};
    // Belongs to the fixture and so outlives the Instrument each test body builds with a pointer
    // to it.
    RecordingHost host;
};

TEST_F(InstrumentTest, AnEditReachesTheHostAndARestoredStateReportsWhatChanged) {
    Instrument instrument(&host);
    instrument.automate(parameterIndex(3, Volum), 0.25f);
    EXPECT_EQ(instrument.parameter(parameterIndex(3, Volum)), 0.25f);
    ASSERT_EQ(host.automated.size(), 1u);
    EXPECT_EQ(host.automated[0].index, parameterIndex(3, Volum));
    EXPECT_EQ(host.automated[0].value, 0.25f);
    // A value set by the host is not sent back to it.
    instrument.setParameter(parameterIndex(4, Volum), 0.5f);
    EXPECT_EQ(host.automated.size(), 1u);

    const void* data = nullptr;
    // Asserted rather than expected, so that the copy below never reads from a chunk of another
    // size.
    ASSERT_EQ(instrument.getChunk(&data), kProgramSize + sizeof(ProgramExtension));
    Program state;
    // Takes only the program from the front of the chunk, without the extension. It already holds
    // the two volumes set above, so just the two values edited next differ from the instrument's.
    std::memcpy(&state, data, sizeof state);
    state.setValue(parameterIndex(0, Start), 0.125f);
    state.setValue(parameterIndex(47, Outpu), 0.75f);
    instrument.setChunk(&state, sizeof state);
    EXPECT_EQ(host.restores, 1);
    // In ascending index order, because stateRestored walks the parameters from 0 up.
    EXPECT_EQ(host.changedByRestore,
              (std::vector<std::int32_t>{parameterIndex(0, Start), parameterIndex(47, Outpu)}));
    EXPECT_EQ(instrument.parameter(parameterIndex(0, Start)), 0.125f);
    // The same state again changes nothing.
    instrument.setChunk(&state, sizeof state);
    // The host is told of a restore even when no value differs; the list still holds the two
    // entries of the first one.
    EXPECT_EQ(host.restores, 2);
    EXPECT_EQ(host.changedByRestore.size(), 2u);
}

TEST_F(InstrumentTest, TheEditorsOperationsReachTheEditor) {
    Instrument instrument(&host, &RecordingEditor::make);
    ASSERT_TRUE(instrument.hasEditor());
    RecordingEditor& editor = *RecordingEditor::made;
    EXPECT_TRUE(editor.changes.empty()) << "the construction's own values are not news";
    int width = 0;
    int height = 0;
    ASSERT_TRUE(instrument.editorSize(width, height));
    EXPECT_EQ(height, 394);
    // Only its address matters: it serves as an opaque window handle that the editor stores and
    // never reads through.
    int parentWindow = 0;
    EXPECT_TRUE(instrument.openEditor(&parentWindow));
    EXPECT_EQ(editor.parent, &parentWindow);
    instrument.editorSize(width, height);
    EXPECT_EQ(height, 579) << "the size is asked again each time";
    instrument.idleEditor();
    EXPECT_EQ(editor.idles, 1);
    EXPECT_TRUE(instrument.editorWheel(-1.0f));
    instrument.setParameter(parameterIndex(5, Reson), 0.5f);
    instrument.setProgram(0); // a program change re-applies every value
    // One change from setParameter and one for each parameter from setProgram, whether or not its
    // value differs. The exact sum also shows that opening, idling and the wheel reported none.
    EXPECT_EQ(editor.changes.size(), 1u + kParameterCount);
    instrument.setEditorCursor(1);
    EXPECT_EQ(editor.cursors, std::vector<int>{1});
    instrument.setEditorScale(2.0);
    EXPECT_EQ(editor.scales, std::vector<double>{2.0});
    instrument.closeEditor();
    EXPECT_FALSE(editor.open);
}

TEST_F(InstrumentTest, WithoutHostOrEditorTheirOperationsDoNothing) {
    Instrument alone(nullptr);
    alone.automate(7, 0.5f);
    EXPECT_EQ(alone.parameter(7), 0.5f);
    // Marker values: a refused editorSize has to leave its arguments alone.
    int width = -1;
    int height = -1;
    EXPECT_FALSE(alone.hasEditor());
    // Having no factory is not a failure; a factory that returns null, as below, is.
    EXPECT_FALSE(alone.editorFailed());
    EXPECT_FALSE(alone.editorSize(width, height));
    EXPECT_EQ(width, -1);
    EXPECT_FALSE(alone.openEditor(nullptr));
    EXPECT_FALSE(alone.editorWheel(1.0f));
    // These calls give no result to check: the test passes if they return without reaching for the
    // missing editor or host.
    alone.setEditorScale(2.0);
    alone.idleEditor();
    alone.closeEditor();
    Program state{};
    alone.setChunk(&state, sizeof state);

    Instrument refused(&host, &RecordingEditor::refuse);
    EXPECT_TRUE(refused.editorFailed());
    EXPECT_FALSE(refused.openEditor(nullptr));
}

TEST_F(InstrumentTest, UnusableRatesAndOddBlocksAreRefusedOrRendered) {
    Instrument instrument(&host);
    // NAN and INFINITY need cases of their own: every ordered comparison with NaN is false, and
    // infinity is greater than zero.
    for (const float rate : {0.0f, -1.0f, NAN, INFINITY}) {
        EXPECT_FALSE(instrument.setSampleRate(rate)) << rate;
    }
    // The refused rates have left the initial one in place.
    EXPECT_EQ(instrument.sampleRate(), 44100.0f);
    EXPECT_TRUE(instrument.setSampleRate(768000.0f));
    EXPECT_EQ(instrument.sampleRate(), 768000.0f);
    instrument.resume();
    // Filled with 0.5 so that a zero later proves the sample was written; 8192 frames is the
    // largest block below.
    std::vector<std::vector<float>> buffers(kOutputCount, std::vector<float>(8192, 0.5f));
    float* outputs[kOutputCount];
    for (int i = 0; i < kOutputCount; ++i) {
        outputs[i] = buffers[static_cast<std::size_t>(i)].data();
    }
    const std::uint8_t note[3] = {0x90, 60, 100};
    // 1 << 20 is 1048576, while all the blocks below together hold 8200 frames.
    const MidiMessage late = makeMidiMessage(1 << 20, note, 3); // past every block
    for (const std::int32_t frames : {1, 8192, 0, 7, -5}) {
        instrument.processMidi(&late, 1);
        instrument.process(outputs, frames);
    }
    // A null output array has to be noticed before any channel pointer is read from it.
    instrument.process(nullptr, 64);
    EXPECT_EQ(buffers[0][0], 0.0f) << "replacing: silence without content";
    // Only the block of 8192 frames reaches this sample, whereas sample 0 is written again by the
    // later block of 7.
    EXPECT_EQ(buffers[0][8191], 0.0f);
}

// The host's time, asked once for each block that renders, reaches the engine: a playing transport lays the
// control ticks on the song's grid (at 44.1 kHz, from song frame 1000 the ticks after a block of 100 frames
// come at 1103), a stopped one leaves them running on from there.
TEST_F(InstrumentTest, EachBlockAsksTheHostForItsTimeOnce) {
    Instrument instrument(&host);
    instrument.resume();
    std::vector<std::vector<float>> buffers(kOutputCount, std::vector<float>(100));
    float* outputs[kOutputCount];
    for (int i = 0; i < kOutputCount; ++i) {
        outputs[i] = buffers[static_cast<std::size_t>(i)].data();
    }
    host.answer.flags = HostTime::kPlaying | HostTime::kSamplePositionValid;
    host.answer.samplePosition = 1000.0;
    // Leaves out whatever was asked during construction and resume.
    host.timeRequests = 0;
    instrument.process(outputs, 100);
    // The block covers song frames 1000 to 1099, so the next frame is 1100 and the tick at 1103 is
    // 3 frames away.
    EXPECT_EQ(instrument.engine().tickCountdown(), 3.0f);
    // The answer still says 1000, so this block is laid on the same grid and ends with the
    // countdown at 3 again.
    instrument.processAdding(outputs, 100);
    instrument.process(outputs, 0);
    instrument.process(nullptr, 100);
    EXPECT_EQ(host.timeRequests, 2) << "blocks that render nothing ask nothing";
    // Stopped, yet still with a valid position of 1000: following it would give 3 again instead of
    // the 35 below.
    host.answer.flags = HostTime::kSamplePositionValid;
    instrument.process(outputs, 100);
    // The tick after 1191 comes 44 frames on, at 1235, which is 35 past the next frame, 1200.
    EXPECT_EQ(instrument.engine().tickCountdown(), 35.0f) << "frames 1100..1199 tick at 1103, 1147, 1191";
}

} // namespace
} // namespace kuvaro
