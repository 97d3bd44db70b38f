// SPDX-License-Identifier: GPL-2.0-or-later
// The editor's window over its life: the two heights with the lower panel attached or kept detached, what
// survives a closed window, the has-editor protocol of the plug-in (rectangle, setParameter, the wait
// cursor), and the idle cycle that mirrors playback with its redraw limits.
#include "editor/EditorFixture.h"

#include "editor/controls/BitmapButton.h"
#include "editor/controls/KeyButton.h"
#include "editor/controls/LoopDisplay.h"
#include "toolkit/CBitmap.h"
#include "toolkit/COnOffButton.h"
#include "toolkit/CTextEdit.h"

#include <thread>

namespace kuvaro::test {

namespace {

ERect* editorRect(PlayerPlugin& plugin) {
    ERect* rect = nullptr;
    plugin.dispatcher(effEditGetRect, 0, 0, &rect, 0.0f);
    return rect;
}

} // namespace

TEST_F(EditorTest, WindowHeightAndLowerPanelFollowTheExpandBarAcrossWindows) {
    // The rectangle answers before the first open.
    ASSERT_NE(editorRect(*plugin), nullptr);
    EXPECT_EQ(editorRect(*plugin)->bottom, 394);
    EXPECT_EQ(editorRect(*plugin)->right, 535);

    open();
    EXPECT_EQ(frame()->getViewSize().height(), 394);
    // Lower-panel views exist but are not in the frame.
    EXPECT_EQ(view(layout::kTagKeyboard), nullptr);
    EXPECT_EQ(view(layout::kTagContentList), nullptr);
    EXPECT_FALSE(editor->isLowerPanelShown());

    struct Step {
        int height;
        bool panel;
    };
    for (const Step step : {Step{579, true}, Step{394, false}, Step{579, true}}) {
        click(layout::kTagExpandBar);
        EXPECT_EQ(frame()->getViewSize().height(), step.height);
        EXPECT_EQ(editorRect(*plugin)->bottom, step.height);
        EXPECT_EQ(view(layout::kTagKeyboard) != nullptr, step.panel);
        EXPECT_EQ(view(layout::kTagSampleList) != nullptr, step.panel);
        EXPECT_EQ(view(layout::kTagFirstKey + 23) != nullptr, step.panel);
        // The bar's bottom edge is the window's, and it stands released.
        EXPECT_EQ(view(layout::kTagExpandBar)->getViewSize().bottom, step.height);
        EXPECT_EQ(view(layout::kTagExpandBar)->getValue(), 0.0f);
        EXPECT_EQ(host.of(audioMasterSizeWindow).back().value, step.height);
    }
    editor->close();
    // A closed window keeps its height for the next open.
    EXPECT_EQ(editorRect(*plugin)->bottom, 579);
    open();
    EXPECT_EQ(frame()->getViewSize().height(), 579);
    EXPECT_NE(view(layout::kTagKeyboard), nullptr);
}

TEST_F(EditorTest, AHostThatRefusesTheResizeStillGetsTheWholeWindow) {
    host.acceptsResize = false;
    open();
    click(layout::kTagExpandBar);
    // The editor stays expanded; the host reads the new size when it next opens the window.
    EXPECT_TRUE(editor->isExpanded());
    EXPECT_EQ(frame()->getViewSize().height(), 579);
    EXPECT_EQ(editorRect(*plugin)->bottom, 579);
    EXPECT_NE(view(layout::kTagSampleList), nullptr);
}

TEST_F(EditorTest, ReopeningKeepsTheFollowSwitchAndTheSelectedSlot) {
    open();
    EXPECT_EQ(editor->getSelectedSlot(), 0); // nothing saved yet: slot 0, ready to edit
    click(layout::kTagExpandBar);
    clickKey(6); // slot 30
    click(layout::kTagFollow);
    ASSERT_EQ(view(layout::kTagFollow)->getValue(), 0.0f);
    editor->close();
    EXPECT_EQ(plugin->instrument().savedSelectedSlot, 30);
    EXPECT_EQ(plugin->instrument().savedFollowValue, 0.0f);
    EXPECT_FALSE(plugin->instrument().editorOpen());

    open();
    EXPECT_TRUE(plugin->instrument().editorOpen());
    EXPECT_EQ(editor->getSelectedSlot(), 30);
    EXPECT_EQ(view(layout::kTagFollow)->getValue(), 0.0f);
}

TEST_F(EditorTest, CloseWithoutAWindowDoesNothingAndThePluginClosesAnOpenWindow) {
    editor->close();
    EXPECT_EQ(frame(), nullptr);
    EXPECT_FALSE(plugin->instrument().editorOpen());

    open();
    click(layout::kTagExpandBar);
    ASSERT_TRUE(plugin->instrument().editorOpen());
    // Held past the plug-in: once it is gone, this reference is the bar's only one and the bar's the
    // bitmap's, so neither the frame nor the editor's bitmaps kept anything (the checked build also finds
    // any other view or bitmap left behind).
    CControl* bar = view(layout::kTagExpandBar);
    ASSERT_NE(bar, nullptr);
    bar->remember();
    plugin.reset();
    EXPECT_EQ(bar->getNbReference(), 1);
    EXPECT_EQ(bar->getBackground()->getNbReference(), 1);
    bar->forget();
}

TEST_F(EditorTest, SetParameterPostsAnUpdateOnlyWhileTheWindowIsOpen) {
    // Stored either way; with no window nothing is drawn.
    plugin->setParameter(parameterIndex(3, Volum), 0.25f);
    EXPECT_EQ(param(3, Volum), 0.25f);
    open();
    plugin->setParameter(parameterIndex(3, Volum), 0.5f);
    EXPECT_EQ(param(3, Volum), 0.5f);
    // The host's own change is not echoed back as automation.
    EXPECT_TRUE(host.of(audioMasterAutomate).empty());
}

TEST_F(EditorTest, TheWaitCursorShowsOnlyThroughTheWindowsOwnThread) {
    plugin->instrument().setEditorCursor(1); // no window: nothing happens
    open();
    plugin->instrument().setEditorCursor(1);
    EXPECT_EQ(input().getCursor(), 1);
    plugin->instrument().setEditorCursor(0);
    EXPECT_EQ(input().getCursor(), 0);
    // A host thread that restores a state loads samples too; the window is left alone then.
    std::thread([&] { plugin->instrument().setEditorCursor(1); }).join();
    EXPECT_EQ(input().getCursor(), 0);
}

TEST_F(EditorTest, FollowSelectsTheLastPlayedSlotAndMarksOnlyUserBankKeys) {
    open();
    click(layout::kTagExpandBar);
    struct Case {
        int note;
        int selected; // -1: unchanged from the case before
        int markedKey;
    };
    const Case cases[] = {
        {35, -1, -1}, // below the slots: nothing
        {84, -1, -1}, // above them: nothing
        {40, 4, -1},  // browse bank: selected, no key marked
        {62, 26, 2},  // user bank: selected and its key marked
        {36, 0, -1},  // browse bank again: the mark goes
    };
    int selected = editor->getSelectedSlot();
    for (const Case& c : cases) {
        hostMidi(0x90, c.note, 100);
        render(1);
        editor->idle();
        if (c.selected >= 0) {
            selected = c.selected;
        }
        EXPECT_EQ(editor->getSelectedSlot(), selected) << "note " << c.note;
        for (int k = 0; k < layout::kKeyCount; ++k) {
            EXPECT_EQ(view<KeyButton>(layout::kTagFirstKey + k)->getKeyState() == kKeyMarked,
                      k == c.markedKey)
                << "note " << c.note << " key " << k;
        }
        hostMidi(0x80, c.note, 0);
        render(1);
    }
    // With the follow switch off a note changes nothing.
    click(layout::kTagFollow);
    hostMidi(0x90, 41, 100);
    render(1);
    editor->idle();
    EXPECT_EQ(editor->getSelectedSlot(), 0);
}

TEST_F(EditorTest, PlayPositionShowsOnlyForAVoiceOfTheSelectedSlotsSample) {
    open();
    click(layout::kTagExpandBar);
    auto* display = view<LoopDisplay>(layout::kTagDisplay);
    click(layout::kTagFollow); // off: the notes below do not move the selection
    // The browse bank holds the first category by name: "bass / Lines", two samples.
    editor->selectSlot(1);
    editor->idle();
    EXPECT_EQ(display->getPlayPosition(), -1.0f);

    hostMidi(0x90, 37, 127); // slot 1
    render(4);
    editor->idle();
    const float playing = display->getPlayPosition();
    EXPECT_GT(playing, 0.0f);
    EXPECT_LT(playing, 1.0f);

    // Another slot's voice is not this slot's position.
    hostMidi(0x80, 37, 0);
    hostMidi(0x90, 36, 127);
    render(2);
    editor->idle();
    EXPECT_EQ(display->getPlayPosition(), -1.0f);
    // The activity light is on while any voice is held.
    EXPECT_EQ(view(layout::kTagActivityLight)->getValue(), 1.0f);
    hostMidi(0x80, 36, 0);
    render(1);
    editor->idle();
    EXPECT_EQ(view(layout::kTagActivityLight)->getValue(), 0.0f);
}

TEST_F(EditorTest, IdleRedrawsOnlyWhatChanged) {
    open();
    click(layout::kTagExpandBar);
    auto* display = view<LoopDisplay>(layout::kTagDisplay);
    click(layout::kTagFollow);
    clickKey(0); // slot 24, empty: the display shows no sample
    editor->idle();

    // Nothing changed: no picture is built again and nothing new reaches the screen.
    const int builds = display->getStaticBuilds();
    const Pixmap before = input().getScreen();
    for (int i = 0; i < 10; ++i) {
        editor->idle();
    }
    EXPECT_EQ(display->getStaticBuilds(), builds);
    EXPECT_EQ(differingPixels(input().getScreen(), before, before.bounds()), 0);

    // A controller that moves the shown slot's start reaches the display through the marker revision.
    hostMidi(0xB0, 16, 64); // slot 24's Start to 0.5
    render(1);
    editor->idle();
    EXPECT_FLOAT_EQ(display->getStart(), 0.5f);

    // A held note of the slot: the sweep is redrawn at most once per 50 ms of the window's clock.
    editor->selectSlot(1);
    hostMidi(0x90, 37, 127);
    std::vector<std::uint32_t> redraws;
    for (int i = 0; i < 40; ++i) {
        render(1, 64);
        input().wait(5);
        editor->idle();
        if (redraws.empty() || redraws.back() != display->getLastSweepRedraw()) {
            redraws.push_back(display->getLastSweepRedraw());
        }
    }
    ASSERT_GT(redraws.size(), 2u);
    for (std::size_t i = 2; i < redraws.size(); ++i) {
        EXPECT_GE(redraws[i] - redraws[i - 1], LoopDisplay::kSweepInterval);
    }
}

TEST_F(EditorTest, ARestoredStateRefreshesEveryViewOnTheNextIdleOrOnTheNextOpen) {
    open();
    click(layout::kTagExpandBar);
    clickKey(3); // slot 27: selected and shown
    // A state in which slot 27 has another volume, holds a sample, and slot 24 is empty.
    std::vector<unsigned char> state(sizeof(Program));
    std::memcpy(state.data(), &plugin->instrument().program(), sizeof(Program));
    Program changed;
    std::memcpy(&changed, state.data(), sizeof changed);
    changed.setParam(27, Volum, 0.3f);
    changed.selections[27] = plugin->instrument().program().selections[0];
    changed.selections[27].tempo = 100.0f;
    const Pixmap before = input().getScreen();
    plugin->setChunk(&changed, sizeof changed, false);
    editor->idle();
    EXPECT_FLOAT_EQ(view(Volum)->getValue(), 0.3f);
    EXPECT_EQ(view<KeyButton>(layout::kTagFirstKey + 3)->getKeyState(), kKeyFilled);
    EXPECT_STREQ(view<CTextEdit>(layout::kTagTempo)->getTextPointer(), "100.00");
    // The display shows the restored sample's ring where the empty slot showed a thin circle.
    EXPECT_GT(differingPixels(input().getScreen(), before, view(layout::kTagDisplay)->getViewSize()), 2000);

    // Restored while closed: the next open shows it.
    editor->close();
    changed.setParam(27, Volum, 0.9f);
    plugin->setChunk(&changed, sizeof changed, false);
    open();
    EXPECT_FLOAT_EQ(view(Volum)->getValue(), 0.9f);
}

TEST_F(EditorTest, EveryAboutAreaShowsTheArtworkInTheSamePlaceAtBothHeights) {
    open();
    const CBitmap artwork(kBitmapAbout);
    for (bool expand : {false, true}) {
        if (expand) {
            click(layout::kTagExpandBar);
        }
        for (int area = 0; area < 3; ++area) {
            click(layout::kTagAbout, kLButton, area);
            CView* shown = frame()->getModalView();
            ASSERT_NE(shown, nullptr) << "area " << area;
            EXPECT_EQ(shown->getViewSize(), layout::kAboutArtwork);
            // The artwork's corner pixels where the area shows it, whatever the window's height.
            const CRect& at = layout::kAboutArtwork;
            EXPECT_EQ(input().getScreen().at(at.left + 5, at.top + 5), artwork.getPixmap().at(5, 5));
            EXPECT_EQ(input().getScreen().at(at.right - 5, at.bottom - 5),
                      artwork.getPixmap().at(at.width() - 5, at.height() - 5));
            // The next click anywhere hides it.
            input().click({300, 200});
            run();
            EXPECT_EQ(frame()->getModalView(), nullptr);
        }
    }
}

// A host that resumes on its audio thread while the content is missing: the box waits for the editor's idle
// on the user-interface thread (here not the creating one, which would do it at its next host call).
TEST(EditorResume, TheIdleShowsTheBoxOfAResumeMadeOnAnotherThread) {
    TempFolder folder;
    ScopedEnvironment config{"XDG_CONFIG_HOME", folder.file("config")};
    ScopedEnvironment content{"KUVARO_CONTENT_PATH", folder.file("missing") + "/"};
    ScopedEnvironment noDisplay{"DISPLAY", ""};
    RecordingHost host;
    RecordingHost::current = &host;
    {
        PlayerPlugin plugin(&RecordingHost::callback);
        std::vector<std::string> boxes;
        plugin.instrument().content().setErrorBox(
            {&boxes, [](void* context, const char*, const char* text) {
                 static_cast<std::vector<std::string>*>(context)->push_back(text);
             }});
        std::thread audio([&] { plugin.resume(); });
        audio.join();
        EXPECT_TRUE(boxes.empty());
        std::thread ui([&] {
            OSEditor* editor = plugin.osEditor();
            ASSERT_TRUE(editor->open(nullptr));
            editor->idle();
            editor->close();
        });
        ui.join();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_NE(boxes[0].find("Couldn't locate KUVARO-DEMO.ZBK-file!"), std::string::npos) << boxes[0];
        // The user cancelled the host's file selector: no second box at the next idle.
        plugin.osEditor()->idle();
        EXPECT_EQ(boxes.size(), 1u);
    }
    RecordingHost::current = nullptr;
}

} // namespace kuvaro::test
