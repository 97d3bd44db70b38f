// SPDX-License-Identifier: GPL-2.0-or-later
// The editor follows the plug-in and is ready to edit: values the host sets (automation, a program change
// sets them the same way) reach the views at the next idle without a word back to the host; a fresh window
// has a slot selected and its first edit is stored; an empty library leaves the slot controls inactive.
// Gestures let the idle run (a preview held, a key held) and a window closed mid-gesture ends the gesture
// cleanly.
#include "editor/EditorFixture.h"
#include "record/ProgramExtension.h"

#include "editor/controls/BrowserList.h"
#include "editor/controls/Fader.h"
#include "editor/controls/LoopDisplay.h"
#include "editor/controls/MenuField.h"
#include "toolkit/COptionMenu.h"

namespace kuvaro::test {

namespace {

bool hostHeardEdits(const RecordingHost& host) {
    return !host.of(audioMasterAutomate).empty() || !host.of(audioMasterBeginEdit).empty() ||
           !host.of(audioMasterEndEdit).empty();
}

} // namespace

TEST_F(EditorTest, AValueTheHostSetsReachesTheViewsAtTheNextIdleAndNothingGoesBack) {
    open();
    ASSERT_EQ(editor->getSelectedSlot(), 0);
    const auto* display = view<LoopDisplay>(layout::kTagDisplay);
    struct Case {
        const char* what;
        SlotParam p;
        float value;
        std::function<bool()> shown;
    };
    const Case cases[] = {
        {"a fader", Volum, 0.25f, [&] { return view(Volum)->getValue() == 0.25f; }},
        {"a switch", FltAc, 1.0f, [&] { return view(FltAc)->getValue() == 1.0f; }},
        {"a menu", FltTp, 2.0f, [&] { return view(FltTp)->getValue() == 2.0f; }},
        {"the lock flag", Lock, 1.0f, [&] { return display->getLock(); }},
        {"the start marker", Start, 0.5f, [&] { return display->getStart() == 0.5f; }},
        {"the quantize grid", Quant, 1.0f,
         [&] {
             return display->getGridLength() == 0.03125f && view<MenuField>(Quant)->getNormValue() == 1.0f;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        host.calls.clear();
        // As the host's automation does: on its own thread, outside any idle.
        std::thread([&] { plugin->setParameter(parameterIndex(0, c.p), c.value); }).join();
        EXPECT_FALSE(c.shown());
        editor->idle();
        EXPECT_TRUE(c.shown());
        EXPECT_FALSE(hostHeardEdits(host));
    }
    // A value of another slot leaves the selected slot's views alone.
    plugin->setParameter(parameterIndex(5, Volum), 0.75f);
    editor->idle();
    EXPECT_EQ(view(Volum)->getValue(), 0.25f);
}

TEST_F(EditorTest, AFreshWindowIsReadyToEditAndItsFirstFaderDragIsStored) {
    open();
    EXPECT_EQ(editor->getSelectedSlot(), 0);
    CControl* volume = view(Volum);
    ASSERT_TRUE(volume->isActive());
    const float before = param(0, Volum);
    const CRect r = volume->getViewSize();
    input().press({(r.left + r.right) / 2, r.top + 5});
    input().move({(r.left + r.right) / 2, r.top + 30});
    input().release({(r.left + r.right) / 2, r.top + 30});
    run();
    EXPECT_NE(param(0, Volum), before);
    EXPECT_FLOAT_EQ(param(0, Volum), volume->getValue());
    // Stored in the state the host saves.
    void* chunk = nullptr;
    const std::int32_t size = plugin->getChunk(&chunk, false);
    ASSERT_EQ(size, static_cast<std::int32_t>(kChunkSize)) << "the program, then its extension";
    Program saved;
    std::memcpy(&saved, chunk, sizeof saved);
    EXPECT_FLOAT_EQ(saved.value(parameterIndex(0, Volum)), volume->getValue());
}

TEST_F(EditorTest, TheCategoryMenuChecksTheBrowsePosition) {
    open();
    click(layout::kTagExpandBar);
    const auto* menu = view<COptionMenu>(layout::kTagCategoryMenu);
    ASSERT_NE(menu, nullptr);
    // The window opens on "bass / Lines"; the menu's categories are sorted: "bass", "Drums", "Empty".
    const auto checked = [&] {
        std::vector<std::pair<int, int>> found;
        for (int i = 0; i < menu->getNbEntries(); ++i) {
            if (menu->isCheckEntry(i)) {
                found.push_back({i, -1});
            }
            const COptionMenu* sub = menu->getSubMenu(i);
            for (int u = 0; sub && u < sub->getNbEntries(); ++u) {
                if (sub->isCheckEntry(u)) {
                    found.push_back({i, u});
                }
            }
        }
        return found;
    };
    EXPECT_EQ(checked(), (std::vector<std::pair<int, int>>{{0, -1}, {0, 0}}));
    // "Drums / Fills" through the lists.
    input().doubleClick(cellPoint(layout::kTagContentList, 1));
    run();
    input().doubleClick(cellPoint(layout::kTagContentList, 1));
    run();
    ASSERT_STREQ(editor->getCategoryText(), "Drums / Fills");
    EXPECT_EQ(checked(), (std::vector<std::pair<int, int>>{{1, -1}, {1, 1}}));
}

TEST_F(EditorTest, APreviewHeldSoundsUntilItsReleaseAndTheIdleRunsMeanwhile) {
    open();
    click(layout::kTagExpandBar);
    queuedNotes();
    // The play icon of the sample list's first row.
    const CRect r = view(layout::kTagSampleList)->getViewSize();
    frame()->onPress({r.left + 4, r.top + 5}, kLButton);
    EXPECT_EQ(queuedNotes(), (std::vector<Note>{{36, 1.0f}}));
    // The host's idle keeps coming while the button is held: the voice shows as the activity light.
    for (int i = 0; i < 5; ++i) {
        render(1);
        editor->idle();
    }
    EXPECT_EQ(view(layout::kTagActivityLight)->getValue(), 1.0f);
    EXPECT_EQ(view<BrowserList>(layout::kTagSampleList)->getItem(0)->kind, kItemSamplePlaying);
    EXPECT_TRUE(queuedNotes().empty());
    frame()->onRelease({r.left + 4, r.top + 5}, 0);
    EXPECT_EQ(queuedNotes(), (std::vector<Note>{{36, 0.0f}}));
}

TEST_F(EditorTest, AWindowClosedMidGestureEndsItCleanly) {
    struct Case {
        const char* what;
        std::function<void()> start; // the events up to the moment the window closes
        std::function<void()> check;
    };
    const Case cases[] = {
        {"a key held: its note ends", [&] { frame()->onPress(keyPoint(3), kLButton); },
         [&] {
             const auto notes = queuedNotes();
             ASSERT_FALSE(notes.empty());
             EXPECT_EQ(notes.back(), (Note{63, 0.0f}));
         }},
        {"a fader held: its host gesture ends",
         [&] {
             const CRect f = view(Volum)->getViewSize();
             frame()->onPress({(f.left + f.right) / 2, (f.top + f.bottom) / 2}, kLButton);
         },
         [&] {
             EXPECT_EQ(host.indices(audioMasterBeginEdit).size(), host.indices(audioMasterEndEdit).size());
             EXPECT_FALSE(host.indices(audioMasterEndEdit).empty());
         }},
        {"a menu open: it closes unchosen", [&] { frame()->onPress(centre(view(FltTp)), kLButton); }, [] {}},
        {"a sample dragged onto a key: nothing is dropped",
         [&] {
             const CPoint row = cellPoint(layout::kTagSampleList, 1);
             const int views = frame()->getNbViews();
             frame()->onPress(row, kLButton);
             frame()->onMove({row.x, row.y - 40}, kLButton); // beyond the threshold: the drag starts
             frame()->onMove(keyPoint(0), kLButton);
             EXPECT_EQ(frame()->getNbViews(), views + 1) << "the drag icon is in the frame";
         },
         [&] {
             for (int slot = kUserBankFirst; slot < kSlotCount; ++slot) {
                 EXPECT_EQ(selection(slot).category, -1) << slot;
             }
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open();
        if (!editor->isExpanded()) {
            click(layout::kTagExpandBar);
        }
        queuedNotes();
        host.calls.clear();
        const float filterType = param(0, FltTp);
        c.start();
        ASSERT_NE(frame()->getGesture(), nullptr);
        editor->close();
        EXPECT_EQ(frame(), nullptr);
        c.check();
        EXPECT_EQ(param(0, FltTp), filterType);
    }
}

TEST_F(EditorTest, TheHostsEscapeClosesAnOpenMenuAndOtherwiseTheHostsKeysAreRefused) {
    open();
    CKeyCode escape{0, VKEY_ESCAPE, 0};
    CKeyCode letter{'a', 0, 0};
    EXPECT_EQ(plugin->dispatcher(effEditKeyDown, 'a', 0, nullptr, 0.0f), 0);
    frame()->onPress(centre(view(FltTp)), kLButton);
    frame()->onRelease(centre(view(FltTp)), 0);
    ASSERT_FALSE(input().getPopups().empty());
    EXPECT_FALSE(editor->onKeyDown(letter));
    EXPECT_FALSE(input().getPopups().empty());
    EXPECT_TRUE(editor->onKeyDown(escape));
    EXPECT_TRUE(input().getPopups().empty());
    EXPECT_EQ(frame()->getGesture(), nullptr);
    EXPECT_FALSE(editor->onKeyDown(escape));
}

TEST_F(EditorTest, TheHostsKeyOpcodesReachTheEditorInItsOwnCodes) {
    open();
    const auto escape = static_cast<VstIntPtr>(VstVirtualKey::escape);
    const auto openMenu = [&] {
        frame()->onPress(centre(view(FltTp)), kLButton);
        frame()->onRelease(centre(view(FltTp)), 0);
        ASSERT_FALSE(input().getPopups().empty());
    };
    // Without a menu nothing takes the host's keys, Escape included.
    EXPECT_EQ(plugin->dispatcher(effEditKeyDown, 0, escape, nullptr, 0.0f), 0);
    openMenu();
    // A letter, a key the kit has no code for (the host's F1) and a key let go leave the menu open.
    EXPECT_EQ(plugin->dispatcher(effEditKeyDown, 'a', 0, nullptr, 0.0f), 0);
    EXPECT_EQ(plugin->dispatcher(effEditKeyDown, 0, 40, nullptr, 0.0f), 0);
    EXPECT_EQ(plugin->dispatcher(effEditKeyUp, 0, escape, nullptr, 0.0f), 0);
    EXPECT_FALSE(input().getPopups().empty());
    // Escape with a modifier held still closes it.
    EXPECT_EQ(plugin->dispatcher(effEditKeyDown, 0, escape, nullptr, static_cast<float>(kVstModifierShift)),
              1);
    EXPECT_TRUE(input().getPopups().empty());
    EXPECT_EQ(frame()->getGesture(), nullptr);
}

class EditorWithoutLibrary : public EditorTest {
protected:
    EditorWithoutLibrary() : EditorTest(LibraryLayout{{}, 11025}) {}
};

TEST_F(EditorWithoutLibrary, TheSlotControlsAreInactiveLookItAndTakeNoInput) {
    open();
    EXPECT_EQ(editor->getSelectedSlot(), -1);
    CControl* volume = view(Volum);
    EXPECT_FALSE(volume->isActive());
    EXPECT_FALSE(view(layout::kTagDisplay)->isActive());
    EXPECT_FALSE(view(FltAc)->isActive());
    EXPECT_TRUE(view(layout::kTagExpandBar)->isActive());
    // Dimmed: every pixel of the fader at most half as bright as the window's background there.
    const CRect r = volume->getViewSize();
    const Pixmap& screen = input().getScreen();
    for (int y = r.top; y < r.bottom; ++y) {
        for (int x = r.left; x < r.right; ++x) {
            EXPECT_EQ(screen.at(x, y) & 0x808080u, 0u) << x << "," << y;
        }
    }
    host.calls.clear();
    input().press({(r.left + r.right) / 2, r.top + 5});
    input().move({(r.left + r.right) / 2, r.top + 40});
    input().release({(r.left + r.right) / 2, r.top + 40});
    run();
    EXPECT_FALSE(hostHeardEdits(host));
    EXPECT_EQ(frame()->getGesture(), nullptr);
    // Quantize names the display's own grid.
    const auto* display = view<LoopDisplay>(layout::kTagDisplay);
    EXPECT_FLOAT_EQ(view<MenuField>(Quant)->getNormValue(), display->getQuantize());
    EXPECT_STREQ(view<MenuField>(Quant)->getEntryText(view<MenuField>(Quant)->getCurrent()), "1/8");
}

} // namespace kuvaro::test
