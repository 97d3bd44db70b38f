// SPDX-License-Identifier: GPL-2.0-or-later
// The Host tempo switch in the time-stretch section: a click writes the parameter as one host gesture, a
// value the host sets moves the switch at the next idle, and the tempo field shows the host's tempo once the
// slots follow it.
#include "editor/EditorFixture.h"

#include "toolkit/CTextEdit.h"

#include <algorithm>
#include <thread>

namespace kuvaro::test {
namespace {

std::string fieldText(const CTextEdit* field) {
    char text[CTextEdit::maxLength + 1] = {};
    field->getText(text);
    return text;
}

} // namespace

TEST_F(EditorTest, TheHostTempoSwitchWritesItsParameterAsOneHostGesture) {
    open();
    const CControl* button = view(layout::kTagHostTempo);
    ASSERT_NE(button, nullptr) << "the switch is in the upper panel, shown without the browser";
    for (const float value : {1.0f, 0.0f}) {
        SCOPED_TRACE(value);
        host.calls.clear();
        click(layout::kTagHostTempo);
        EXPECT_EQ(plugin->getParameter(kHostTempoParameter), value);
        EXPECT_EQ(button->getValue(), value);
        std::vector<std::int32_t> heard;
        for (const RecordingHost::Call& call : host.calls) {
            if (call.opcode == audioMasterBeginEdit || call.opcode == audioMasterAutomate ||
                call.opcode == audioMasterEndEdit) {
                heard.push_back(call.opcode);
                EXPECT_EQ(call.index, kHostTempoParameter);
            }
        }
        EXPECT_EQ(heard,
                  (std::vector<std::int32_t>{audioMasterBeginEdit, audioMasterAutomate, audioMasterEndEdit}));
        ASSERT_EQ(host.of(audioMasterAutomate).size(), 1u);
        EXPECT_EQ(host.of(audioMasterAutomate)[0].opt, value);
    }
}

TEST_F(EditorTest, AHostChangeOfTheHostTempoSwitchMovesItAtTheNextIdle) {
    open();
    const CControl* button = view(layout::kTagHostTempo);
    ASSERT_NE(button, nullptr);
    // The host's automation on its own thread; values from 0.5 are on.
    for (const auto& [value, shown] : {std::pair{1.0f, 1.0f}, {0.3f, 0.0f}, {0.5f, 1.0f}, {0.0f, 0.0f}}) {
        SCOPED_TRACE(value);
        host.calls.clear();
        std::thread([&] { plugin->setParameter(kHostTempoParameter, value); }).join();
        editor->idle();
        EXPECT_EQ(button->getValue(), shown);
        EXPECT_TRUE(host.of(audioMasterAutomate).empty() && host.of(audioMasterBeginEdit).empty())
            << "nothing goes back to the host";
    }
}

TEST_F(EditorTest, TheTempoFieldShowsTheHostsTempoOnceTheSlotsFollowIt) {
    open();
    ASSERT_EQ(editor->getSelectedSlot(), 0);
    const auto* tempo = view<CTextEdit>(layout::kTagTempo);
    ASSERT_NE(tempo, nullptr);
    // A host that plays at 100 BPM and renders offline: a block waits for the conversion its tempo calls
    // for, so the blocks below are enough for the tempo to hold and the slots to follow.
    VstTimeInfo time{};
    time.sampleRate = 44100.0;
    time.flags = kVstTransportPlaying | kVstTempoValid;
    time.tempo = 100.0;
    host.time = &time;
    render(40);
    editor->idle();
    EXPECT_EQ(fieldText(tempo), "120.00") << "off, the slot keeps its own tempo";

    click(layout::kTagHostTempo);
    render(40);
    ASSERT_EQ(plugin->instrument().followedHostTempo(), 100.0f);
    editor->idle();
    EXPECT_EQ(fieldText(tempo), "100.00");

    time.tempo = 87.5;
    render(40);
    ASSERT_EQ(plugin->instrument().followedHostTempo(), 87.5f);
    editor->idle();
    EXPECT_EQ(fieldText(tempo), "87.50");
    host.time = nullptr;
}

} // namespace kuvaro::test
