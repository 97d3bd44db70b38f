// SPDX-License-Identifier: GPL-2.0-or-later
// Editing slots through the window: the edit set (marked keys and the selected slot, all 48 with Alt or the
// command key) with the host's edit gestures, the menus' and switches' values, the loop / one-shot pair,
// marker drags on the display, and the keys with their Shift ranges, Control marks and Alt "show in the
// browser". Judged through the plug-in's parameters, selections and queued notes.
#include "editor/EditorFixture.h"

#include "editor/controls/KeyButton.h"
#include "editor/controls/LoopDisplay.h"
#include "editor/controls/MenuField.h"
#include "toolkit/MenuPopup.h"

#include <set>

namespace kuvaro::test {

namespace {

// The slots whose parameter `p` is no longer the default `fallback`.
std::set<int> slotsChanged(const EditorTest& test, SlotParam p, float fallback,
                           float (EditorTest::*read)(int, SlotParam) const) {
    std::set<int> changed;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        if ((test.*read)(slot, p) != fallback) {
            changed.insert(slot);
        }
    }
    return changed;
}

std::set<int> allSlots() {
    std::set<int> all;
    for (int slot = 0; slot < kSlotCount; ++slot) {
        all.insert(slot);
    }
    return all;
}

} // namespace

class EditorEdits : public EditorTest {
protected:
    void SetUp() override {
        EditorTest::SetUp();
        open();
        click(layout::kTagExpandBar);
        click(layout::kTagFollow); // off: host notes do not move the selection
    }
    // Chooses entry `index` of the menu with this tag from its pop-up, which opens below the menu.
    void chooseEntry(int tag, int index) {
        auto* menu = view<COptionMenu>(tag);
        ASSERT_NE(menu, nullptr);
        const CRect r = menu->getViewSize();
        int y = r.bottom + kMenuBorder;
        for (int i = 0; i < index; ++i) {
            y += menu->isSeparator(i) ? kMenuSeparatorHeight : kMenuRowHeight;
        }
        y += kMenuRowHeight / 2;
        input().click(centre(menu));
        input().move({r.left + 10, y});
        input().click({r.left + 10, y});
        run();
    }
    // A click on the Volume fader's track, `buttons` held.
    void volumeFaderClick(int y, int buttons = kLButton) {
        const CRect r = view(Volum)->getViewSize();
        input().click({(r.left + r.right) / 2, y}, buttons);
        run();
    }
    std::set<int> volumeWritten() const { return slotsChanged(*this, Volum, 0.8f, &EditorTest::param); }
};

TEST_F(EditorEdits, AFaderEditWritesTheEditSetWithOneHostGesturePerParameter) {
    struct Case {
        const char* what;
        std::vector<int> controlKeys; // keys Control-clicked first (each marks its slot and selects it)
        int modifiers;                // held while the fader is clicked
        std::set<int> written;
    };
    const Case cases[] = {
        {"two marked keys and slot 30 selected", {2, 4, 6}, 0, {26, 28, 30}},
        {"Alt writes every slot", {2}, kAlt, allSlots()},
        {"the command key writes every slot", {}, kApple, allSlots()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh state: every slot back to its defaults, no marks.
        for (int slot = 0; slot < kSlotCount; ++slot) {
            plugin->setParameter(parameterIndex(slot, Volum), 0.8f);
        }
        clickKey(6);
        for (int key : c.controlKeys) {
            clickKey(key, kLButton | kControl);
        }
        host.calls.clear();
        volumeFaderClick(100, kLButton | c.modifiers);
        const float value = view(Volum)->getValue();
        ASSERT_NE(value, 0.8f);
        EXPECT_EQ(volumeWritten(), c.written);
        for (int slot : c.written) {
            EXPECT_FLOAT_EQ(param(slot, Volum), value);
        }
        // The host hears begin and end of an edit for exactly the parameters written, and their automation.
        std::set<std::int32_t> expected;
        for (int slot : c.written) {
            expected.insert(parameterIndex(slot, Volum));
        }
        const auto begun = host.indices(audioMasterBeginEdit);
        const auto ended = host.indices(audioMasterEndEdit);
        const auto automated = host.indices(audioMasterAutomate);
        EXPECT_EQ(std::set<std::int32_t>(begun.begin(), begun.end()), expected);
        EXPECT_EQ(begun.size(), expected.size());
        EXPECT_EQ(std::set<std::int32_t>(ended.begin(), ended.end()), expected);
        EXPECT_EQ(std::set<std::int32_t>(automated.begin(), automated.end()), expected);
    }
    // Nothing selected and no marks: an edit writes nothing.
    click(layout::kTagNew);
    host.calls.clear();
    volumeFaderClick(140);
    EXPECT_TRUE(host.of(audioMasterAutomate).empty());
}

// The end of an edit closes the gestures only of the parameter that opened them: an end for another one (a
// control's late or stray end) leaves them open, and the host hears each end once.
TEST_F(EditorEdits, AnEndOfEditForAnotherParameterLeavesTheOpenGestureOpen) {
    clickKey(6);
    clickKey(2, kLButton | kControl);
    clickKey(4, kLButton | kControl); // slots 26 and 28 marked, 28 selected, 30 unmarked by the first click
    const std::set<std::int32_t> volume = {parameterIndex(26, Volum), parameterIndex(28, Volum)};
    const auto ended = [&] {
        const auto indices = host.indices(audioMasterEndEdit);
        return std::multiset<std::int32_t>(indices.begin(), indices.end());
    };
    host.calls.clear();
    editor->beginEdit(Volum);
    const auto begun = host.indices(audioMasterBeginEdit);
    ASSERT_EQ(std::set<std::int32_t>(begun.begin(), begun.end()), volume);
    const struct {
        const char* what;
        std::int32_t tag;
    } others[] = {{"another slot parameter", Attac}, {"the first parameter", Start}, {"the last", Outpu}};
    for (const auto& other : others) {
        SCOPED_TRACE(other.what);
        editor->endEdit(other.tag);
        EXPECT_TRUE(ended().empty());
    }
    editor->endEdit(Volum);
    EXPECT_EQ(ended(), std::multiset<std::int32_t>(volume.begin(), volume.end()));
    editor->endEdit(Volum); // closed already: nothing more
    EXPECT_EQ(ended().size(), volume.size());
}

TEST_F(EditorEdits, ControlClickOnAFaderPutsTheSlotDefault) {
    clickKey(6);
    volumeFaderClick(90);
    ASSERT_NE(param(30, Volum), 0.8f);
    volumeFaderClick(140, kLButton | kControl);
    EXPECT_FLOAT_EQ(param(30, Volum), 0.8f);
}

TEST_F(EditorEdits, MenusWriteTheirEntriesAndTheQuantizeMenuItsShareOfTheChoices) {
    clickKey(6); // slot 30
    auto* display = view<LoopDisplay>(layout::kTagDisplay);
    struct Case {
        int tag;
        int entry;
        SlotParam param;
        float value;
    };
    const Case cases[] = {
        {Quant, 7, Quant, 1.0f},        // "1/32"
        {Quant, 2, Quant, 1.0f / 6.0f}, // "1 bar" (the separator does not count)
        {Quant, 0, Quant, 0.0f},        // "off"
        {FltTp, 2, FltTp, 2.0f},        // "band"
        {FltSl, 1, FltSl, 1.0f},        // "24db"
        {Outpu, 3, Outpu, 3.0f},        // "7+8"
    };
    for (const Case& c : cases) {
        chooseEntry(c.tag, c.entry);
        EXPECT_FLOAT_EQ(param(30, c.param), c.value) << "tag " << c.tag << " entry " << c.entry;
        if (c.tag == Quant) {
            EXPECT_EQ(display->isGridOn(), c.entry != 0);
        }
    }
    // "1/32" set the grid length; "off" keeps it.
    EXPECT_FLOAT_EQ(display->getGridLength(), 1.0f);
    chooseEntry(Quant, 7);
    EXPECT_FLOAT_EQ(display->getGridLength(), 0.03125f);
    chooseEntry(Quant, 0);
    EXPECT_FLOAT_EQ(display->getGridLength(), 0.03125f);
    EXPECT_FALSE(display->isGridOn());
}

TEST_F(EditorEdits, LoopAndOneShotSwitchesActAsAPair) {
    clickKey(6);
    CControl* loop = view(PbMde, 0);
    CControl* oneShot = view(PbMde, 1);
    ASSERT_TRUE(loop && oneShot);
    // The slot loops: its loop switch is on and takes no clicks.
    EXPECT_EQ(loop->getValue(), 1.0f);
    EXPECT_FALSE(loop->getMouseEnabled());

    input().click(centre(oneShot));
    run();
    EXPECT_EQ(param(30, PbMde), 1.0f);
    EXPECT_EQ(loop->getValue(), 0.0f);
    EXPECT_TRUE(loop->getMouseEnabled());
    EXPECT_EQ(oneShot->getValue(), 1.0f);
    EXPECT_FALSE(oneShot->getMouseEnabled());

    // Clicking the chosen one again changes nothing.
    host.calls.clear();
    input().click(centre(oneShot));
    run();
    EXPECT_TRUE(host.of(audioMasterAutomate).empty());
    EXPECT_EQ(param(30, PbMde), 1.0f);

    input().click(centre(loop));
    run();
    EXPECT_EQ(param(30, PbMde), 0.0f);
    EXPECT_FALSE(loop->getMouseEnabled());
    EXPECT_TRUE(oneShot->getMouseEnabled());
}

TEST_F(EditorEdits, SwitchesWriteZeroOrOneAndLockAndReverseReachTheDisplay) {
    clickKey(6);
    auto* display = view<LoopDisplay>(layout::kTagDisplay);
    for (SlotParam p : {FltAc, Rever, Lock}) {
        click(p);
        EXPECT_EQ(param(30, p), 1.0f) << p;
        click(p);
        EXPECT_EQ(param(30, p), 0.0f) << p;
    }
    click(Rever);
    click(Lock);
    EXPECT_TRUE(display->getReverse());
    EXPECT_TRUE(display->getLock());
}

TEST_F(EditorEdits, DraggingAMarkerWritesStartAndEndToTheEditSet) {
    // Offsets from the display's centre at the rim (radius 125): twelve, three, six and nine o'clock, and the
    // points half-way that a drag passes.
    const struct {
        const char* what;
        CPoint press; // just beside the marker, on its handle's side
        CPoint via;
        CPoint to;
        SlotParam moved;
        float expected;
    } cases[] = {
        // The start marker at the top (its handle clockwise of it), dragged to three o'clock.
        {"the start marker", {6, -125}, {90, -88}, {125, 0}, Start, 0.25f},
        // The end marker at six o'clock (its handle some 17 pixels anticlockwise of it), dragged to nine.
        {"the end marker", {17, 124}, {-88, 88}, {-125, 0}, End, 0.75f},
    };
    CControl* display = view(layout::kTagDisplay);
    const auto* loop = dynamic_cast<LoopDisplay*>(display);
    const CRect r = display->getViewSize();
    const CPoint centrePoint((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    const auto at = [&](CPoint offset) { return CPoint(centrePoint.x + offset.x, centrePoint.y + offset.y); };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        for (const int slot : {28, 30}) {
            plugin->setParameter(parameterIndex(slot, Start), 0.0f);
            plugin->setParameter(parameterIndex(slot, End), 0.5f);
        }
        clickKey(6);
        clickKey(4, kLButton | kControl); // marks slot 28 and selects it
        input().press(at(c.press));
        input().move(at(c.via));
        input().move(at(c.to));
        input().release(at(c.to));
        run();
        const float dragged = c.moved == Start ? loop->getStart() : loop->getEnd();
        EXPECT_NEAR(dragged, c.expected, 0.02f);
        EXPECT_FLOAT_EQ(param(28, Start), loop->getStart());
        EXPECT_FLOAT_EQ(param(28, End), loop->getEnd());
        // The other marker stayed; slot 30 lost its mark with the plain click that selected it first.
        EXPECT_FLOAT_EQ(c.moved == Start ? loop->getEnd() : loop->getStart(), c.moved == Start ? 0.5f : 0.0f);
        EXPECT_FLOAT_EQ(param(30, c.moved), c.moved == Start ? 0.0f : 0.5f);
    }
}

TEST_F(EditorEdits, KeysPlayTheirNoteMarkRangesAndSelectTheirSlot) {
    queuedNotes();
    // Right after construction the range starts at slot 24.
    clickKey(6, kLButton | kShift);
    for (int k = 0; k < layout::kKeyCount; ++k) {
        EXPECT_EQ(view<KeyButton>(layout::kTagFirstKey + k)->getKeyState() == kKeyMarked, k <= 6) << k;
    }
    EXPECT_EQ(editor->getSelectedSlot(), 30);
    // A press plays the key with the velocity of the hit point, the release stops it.
    const auto notes = queuedNotes();
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].note, 66);
    EXPECT_GT(notes[0].velocity, 0.8f);
    EXPECT_EQ(notes[1], (Note{66, 0.0f}));

    // Control on a marked key unmarks it (empty slot: empty key) and moves the anchor there.
    clickKey(3, kLButton | kControl);
    EXPECT_EQ(view<KeyButton>(layout::kTagFirstKey + 3)->getKeyState(), kKeyEmpty);
    EXPECT_EQ(view<KeyButton>(layout::kTagFirstKey + 4)->getKeyState(), kKeyMarked);
    // Shift from the new anchor (27) back to 25: a plain range again, the other marks dropped.
    clickKey(1, kLButton | kShift);
    for (int k = 0; k < layout::kKeyCount; ++k) {
        EXPECT_EQ(view<KeyButton>(layout::kTagFirstKey + k)->getKeyState() == kKeyMarked, k >= 1 && k <= 3)
            << k;
    }
    // A plain click drops every mark.
    clickKey(9);
    for (int k = 0; k < layout::kKeyCount; ++k) {
        EXPECT_NE(view<KeyButton>(layout::kTagFirstKey + k)->getKeyState(), kKeyMarked) << k;
    }
    EXPECT_EQ(editor->getSelectedSlot(), 33);
}

TEST_F(EditorEdits, AKeyReleaseQueuesItsNoteOffAndStillSelectsTheSlot) {
    // Press on one key, slide to the next and let go there: each key is selected as it reports.
    queuedNotes();
    input().press(keyPoint(0));
    input().move(keyPoint(2));
    input().release(keyPoint(2));
    run();
    const auto notes = queuedNotes();
    ASSERT_EQ(notes.size(), 4u);
    EXPECT_EQ(notes[0].note, 60);
    EXPECT_EQ(notes[1], (Note{60, 0.0f}));
    EXPECT_EQ(notes[2].note, 62);
    EXPECT_EQ(notes[3], (Note{62, 0.0f}));
    EXPECT_EQ(editor->getSelectedSlot(), 26);
}

} // namespace kuvaro::test
