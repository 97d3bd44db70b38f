// SPDX-License-Identifier: GPL-2.0-or-later
// The real editor in a real X server (scripts/xvfb-test.sh starts one): the test is the host. Its window
// embeds the editor through the plug-in's effEditOpen; xdotool clicks, drags and double-clicks as a user
// would while the test idles the editor through effEditIdle; the plug-in's parameters and selections show
// what happened, and a screenshot of the editor's window is the headless picture of the same state. Quick
// clicks choose menu entries, a held key leaves the host's idle running and the display's sweep moving, a
// value the host sets moves the fader at the next idle, and a fresh window's first drag is stored. The
// window then opens and closes again and again while another thread renders audio, with no X error.
#include "editor/EditorFixture.h"
#include "record/ProgramExtension.h"
#include "support/X11HostFixture.h"

#include "editor/controls/BrowserList.h"
#include "toolkit/MenuPopup.h"
#include "toolkit/x11/X11SystemScale.h"

#include <X11/Xatom.h>

#include <atomic>
#include <cmath>
#include <numbers>

namespace kuvaro::test {
namespace {

// One gesture of the script, for xdotool (on the screen) and for the headless backend alike.
struct Gesture {
    enum Kind { click, doubleClick, drag } kind;
    CPoint from;
    CPoint to; // drag only
};

// Turn 0 is the top of the circle and turns grow clockwise, as y grows downwards. The radius is
// 125 pixels and each offset is rounded to the nearest pixel: a turn of 0.25 gives (x + 125, y),
// and 0.02 gives (x + 16, y - 124).
CPoint rim(CPoint centre, double turn) {
    const double a = 2.0 * std::numbers::pi * turn;
    return {centre.x + static_cast<int>(std::lround(125.0 * std::sin(a))),
            centre.y - static_cast<int>(std::lround(125.0 * std::cos(a)))};
}

} // namespace

// The fixture makes the plug-in but leaves the editor closed, so that a test can set the scale,
// the slots or the desktop's resources before it sends effEditOpen. The host window is as tall as
// the expanded editor, so the lower panel has room when it opens.
class EditorInX11 : public X11Host {
protected:
    EditorInX11() : X11Host(layout::kExpandedHeight) {}

    void SetUp() override {
        X11Host::SetUp();
        // A skip in the base's SetUp returns from that function alone, so this one has to stop by
        // itself before it makes a plug-in for a test that will not run.
        if (IsSkipped()) {
            return;
        }
        // The library is on disk before the plug-in is made, at the path KUVARO_CONTENT_PATH
        // already names.
        std::filesystem::create_directories(folder.file("library"));
        ASSERT_TRUE(writeLibrary(smallLibrary(), folder.file("library")));
        // The plug-in gets a plain callback, which reaches this test's recorder through `current`.
        // It is set before the constructor runs, so a host call made from there on finds the
        // recorder.
        RecordingHost::current = &recorder;
        plugin = std::make_unique<PlayerPlugin>(&RecordingHost::callback);
        plugin->resume();
    }
    void TearDown() override {
        // The plug-in goes first, while the recorder is still current and the base has not yet
        // taken down its side of the X11 set-up.
        plugin.reset();
        RecordingHost::current = nullptr;
        X11Host::TearDown();
    }

    // Index and value are fixed at 0 here. Calls that need them, such as effVendorSpecific with
    // its codes, go to the plug-in's dispatcher directly.
    VstIntPtr dispatch(std::int32_t opcode, void* ptr = nullptr) {
        return plugin->dispatcher(opcode, 0, 0, ptr, 0.0f);
    }
    OSEditor& editor() const { return *plugin->osEditor(); }
    float param(int slot, SlotParam p) const { return plugin->getParameter(parameterIndex(slot, p)); }
    // Looks the list up anew at every call, so no pointer to a control is kept across a rebuild of
    // the views. It needs an open editor, since the frame is dereferenced; -1 means that no such
    // list was found.
    int contentListMode() const {
        const auto* list =
            dynamic_cast<const BrowserList*>(findControl(*editor().getFrame(), layout::kTagContentList));
        return list ? list->getMode() : -1;
    }

    // Runs the gesture with xdotool while the editor idles, until `done` holds.
    bool perform(Window child, const Gesture& g, const std::function<bool()>& done) {
        // Gestures are given in the editor window's own coordinates, while xdotool moves the
        // pointer on the screen.
        const CPoint from = onScreen(child, g.from);
        std::string command = moveTo(from) + " sleep 0.1 ";
        switch (g.kind) {
        case Gesture::click:
            command += "click 1";
            break;
        case Gesture::doubleClick:
            // The 120 ms between the two clicks keep them apart as a user's would be, yet near
            // enough to count as one double-click.
            command += "click --repeat 2 --delay 120 1";
            break;
        case Gesture::drag: {
            const CPoint to = onScreen(child, g.to);
            // A stop half-way gives the drag a movement between press and end. replay() moves
            // through the same midpoint, so both editors see the same path.
            const CPoint half((from.x + to.x) / 2, (from.y + to.y) / 2);
            command +=
                "mousedown 1 sleep 0.2 " + moveTo(half) + " sleep 0.2 " + moveTo(to) + " sleep 0.2 mouseup 1";
            break;
        }
        }
        // xdotool runs on a thread of its own because this thread has to keep idling the editor;
        // waiting for the command here would leave its events unhandled until the gesture was
        // over.
        std::thread gesture = xdotool(command);
        const bool reached = pump(editor(), 8000, done);
        // `done` can hold before the script has ended, for example before the button is released.
        // The join waits for the rest of the script, and the idling after it lets the editor take
        // the last events before the next gesture starts.
        gesture.join();
        pump(editor(), 150);
        // Tells whether `done` held within the time limit, not whether it still holds after the
        // extra idling.
        return reached;
    }
    // The same gesture through the headless backend of another editor.
    static void replay(HeadlessBackend& input, CFrame& frame, const Gesture& g) {
        // The points go in unchanged, as the headless backend takes window coordinates. The events
        // are handed to the frame by the run() at the end.
        switch (g.kind) {
        case Gesture::click:
            input.click(g.from);
            break;
        case Gesture::doubleClick:
            input.doubleClick(g.from);
            break;
        case Gesture::drag:
            input.press(g.from);
            input.move({(g.from.x + g.to.x) / 2, (g.from.y + g.to.y) / 2});
            input.move(g.to);
            input.release(g.to);
            break;
        }
        input.run(frame);
    }

    // Renders one block on the calling thread, as a host's audio would between two idles.
    void renderBlock() {
        // Eight output channels of 256 samples. The pointers stay valid because the buffers are
        // not resized after they are collected.
        std::vector<std::vector<float>> buffers(8, std::vector<float>(256));
        std::vector<float*> pointers;
        for (auto& b : buffers) {
            pointers.push_back(b.data());
        }
        plugin->processReplacing(nullptr, pointers.data(), 256);
    }
    // Counts the recorded host calls with this opcode since the recorder was last cleared.
    std::size_t calls(std::int32_t opcode) const {
        std::size_t n = 0;
        for (const RecordingHost::Call& call : recorder.calls) {
            n += call.opcode == opcode ? 1 : 0;
        }
        return n;
    }
    CPoint middleOf(const CRect& r) const { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

    // The order of these members matters: both environment variables are built from paths in
    // `folder`, so it has to come before them. The recorder is declared before the plug-in, and so
    // outlives it.
    TempFolder folder;
    ScopedEnvironment config{"XDG_CONFIG_HOME", folder.file("config")};
    ScopedEnvironment content{"KUVARO_CONTENT_PATH", folder.file("library") + "/"};
    RecordingHost recorder;
    std::unique_ptr<PlayerPlugin> plugin;
};

TEST_F(EditorInX11, ClicksDragsAndDoubleClicksReachThePluginAndTheScreenIsTheHeadlessPicture) {
    // The error count belongs to the backend class and not to one editor, so a test compares it
    // with its value at the start instead of with zero.
    const int errorsBefore = X11Backend::ignoredErrors();
    ASSERT_EQ(dispatch(effEditOpen, reinterpret_cast<void*>(host)), 1);
    const Window child = childOf(editor());
    ASSERT_NE(child, 0u) << "the editor did not get the X11 backend";
    pump(editor(), 300);

    const CRect displayRect = layout::kViews[0].rect;
    const CPoint centre((displayRect.left + displayRect.right) / 2,
                        (displayRect.top + displayRect.bottom) / 2);
    // This fader is the one that changes Volum, as the step "volume down" checks.
    const CRect volume = layout::faderRect(layout::kFaders[4]);
    const CRect filter = layout::switchRect(layout::kSwitches[0]);
    // Content rows are 18 pixels high from y 431, sample cells 100 x 13 from (180, 431).
    struct Step {
        const char* what;
        Gesture gesture;
        std::function<bool()> done;
    };
    // The steps build on each other and cannot be reordered: the lists need the lower panel,
    // "Fills" appears after "Drums" is opened, and the edits go to the slot selected by then. y
    // 458 is the middle of the second content row (449 to 467). x 330 lies in the second sample
    // column, as (330 - 180) / 100 is 1, hence sample 1. The drags also wait until the frame has
    // no gesture, so that the release has been handled too.
    const Step steps[] = {
        {"expand", {Gesture::click, {267, 378}, {}}, [&] { return editor().isLowerPanelShown(); }},
        {"open Drums",
         {Gesture::doubleClick, {100, 431 + 18 + 9}, {}},
         [&] { return contentListMode() == kItemSubCategory; }},
        {"open Fills",
         {Gesture::doubleClick, {100, 431 + 18 + 9}, {}},
         [&] { return plugin->instrument().program().selections[0].subCategory == 1; }},
        {"send Fills 1 to the keys",
         {Gesture::doubleClick, {330, 437}, {}},
         [&] { return plugin->instrument().program().selections[24].sample == 1; }},
        {"filter on",
         {Gesture::click, {(filter.left + filter.right) / 2, (filter.top + filter.bottom) / 2}, {}},
         [&] { return param(1, FltAc) == 1.0f; }},
        {"volume down",
         {Gesture::drag, {(volume.left + volume.right) / 2, 100}, {(volume.left + volume.right) / 2, 140}},
         [&] { return param(1, Volum) < 0.5f && editor().getFrame()->getGesture() == nullptr; }},
        {"start marker to three o'clock",
         {Gesture::drag, rim(centre, 0.02), rim(centre, 0.25)},
         [&] { return param(1, Start) == 0.25f && editor().getFrame()->getGesture() == nullptr; }},
    };
    // A step that fails does not stop the loop, so later steps may fail in its wake; the first
    // name reported is the one to look at.
    for (const Step& step : steps) {
        EXPECT_TRUE(perform(child, step.gesture, step.done)) << step.what;
    }
    // The browse bank holds "Drums / Fills", slot 24 a copy of its second sample, slot 1 the edits.
    EXPECT_EQ(plugin->instrument().program().selections[0].category, 0);
    EXPECT_EQ(plugin->instrument().program().selections[24].subCategory, 1);
    EXPECT_EQ(editor().getSelectedSlot(), 1);
    EXPECT_EQ(param(1, End), 1.0f);

    // The same gestures on another plug-in, headless, give the same picture.
    RecordingHost::current = nullptr;
    // With `current` cleared, the host calls of this second plug-in do not mix with those of the
    // plug-in under test.
    PlayerPlugin reference(&RecordingHost::callback);
    reference.resume();
    // Without a parent window the editor gets the headless backend, which the replay below drives.
    reference.osEditor()->open(nullptr);
    CFrame& frame = *reference.osEditor()->getFrame();
    for (const Step& step : steps) {
        // An idle after each gesture lets this editor catch up before the next one, as the pumping
        // does for the editor on the screen.
        replay(*headlessBackendOf(&frame), frame, step.gesture);
        reference.osEditor()->idle();
    }
    reference.osEditor()->idle();
    // The drags end on the same pixel, so the values must be exactly equal; a difference here
    // would also explain a differing picture.
    EXPECT_EQ(reference.getParameter(parameterIndex(1, Volum)), param(1, Volum));
    RecordingHost::current = &recorder;
    // Idles once more so that the window has drawn its last state before the screenshot is taken.
    pump(editor(), 200);
    EXPECT_EQ(differingPixels(screenshot(child, layout::kWindowWidth, layout::kExpandedHeight),
                              headlessBackendOf(&frame)->getScreen()),
              0);
    dispatch(effEditClose);
    EXPECT_EQ(X11Backend::ignoredErrors(), errorsBefore);
}

TEST_F(EditorInX11, AZeroLengthClickOnAMenuEntryChoosesIt) {
    ASSERT_EQ(dispatch(effEditOpen, reinterpret_cast<void*>(host)), 1);
    const Window child = childOf(editor());
    ASSERT_NE(child, 0u);
    pump(editor(), 300);
    ASSERT_EQ(editor().getSelectedSlot(), 0);
    // The filter type menu opens below its field; "notch" is its fourth entry. xdotool's clicks have no
    // time between press and release.
    const CRect field = layout::kMenus[layout::kFilterTypeMenu].rect;
    // Entries are counted from 0: past the border and three full rows, then half a row into the
    // next, which is entry 3. The parameter takes that index as its value, so 3.0 is expected
    // below.
    const CPoint notch(field.left + 10, field.bottom + kMenuBorder + 3 * kMenuRowHeight + kMenuRowHeight / 2);
    const std::string command = moveTo(onScreen(child, middleOf(field))) + " click 1 sleep 0.4 " +
                                moveTo(onScreen(child, notch)) + " sleep 0.2 click 1";
    std::thread clicks = xdotool(command);
    EXPECT_TRUE(pump(editor(), 8000, [&] { return param(0, FltTp) == 3.0f; }));
    clicks.join();
    pump(editor(), 150);
    // An open menu counts as the frame's gesture, so null shows that it has gone. The loop below
    // uses the same sign for opening and closing.
    EXPECT_EQ(editor().getFrame()->getGesture(), nullptr) << "the menu closed with the choice";

    // Escape, and a click outside the editor's window, close the menu unchosen.
    for (const std::string& close :
         {std::string("key Escape"),
          moveTo(onScreen(child, {500, layout::kCollapsedHeight + 40})) + " click 1"}) {
        // The point at 40 pixels below the collapsed height is outside the editor but still inside
        // the taller host window, so the click reaches the X server as one on another window.
        SCOPED_TRACE(close);
        std::thread open = xdotool(moveTo(onScreen(child, middleOf(field))) + " click 1");
        EXPECT_TRUE(pump(editor(), 4000, [&] { return editor().getFrame()->getGesture() != nullptr; }));
        open.join();
        pump(editor(), 200);
        std::thread closing = xdotool(close);
        EXPECT_TRUE(pump(editor(), 4000, [&] { return editor().getFrame()->getGesture() == nullptr; }));
        closing.join();
        // The choice made before is still there: a menu closed without a choice must not write the
        // parameter.
        EXPECT_EQ(param(0, FltTp), 3.0f);
    }
    dispatch(effEditClose);
}

TEST_F(EditorInX11, WhileAKeyIsHeldTheHostsIdleRunsAndTheSweepMoves) {
    // Slot 24 (the first key) holds the browse bank's first sample.
    plugin->instrument().content().placeSlotCopy(24, 0);
    ASSERT_NE(plugin->instrument().program().selections[24].category, -1);
    ASSERT_EQ(dispatch(effEditOpen, reinterpret_cast<void*>(host)), 1);
    const Window child = childOf(editor());
    ASSERT_NE(child, 0u);
    pump(editor(), 200);
    // The keys are in the lower panel, so it has to be open before the press; when it is shown
    // already, a click on the bar would close it.
    if (!editor().isLowerPanelShown()) {
        EXPECT_TRUE(
            perform(child, {Gesture::click, {267, 378}, {}}, [&] { return editor().isLowerPanelShown(); }));
    }
    const layout::KeyGeometry key = layout::keyGeometry(0);
    // Near the left edge and the bottom of the first key, 8 pixels in and 4 up.
    const CPoint press(key.rect.left + 8, key.rect.bottom - 4);
    const CRect display = layout::kViews[0].rect;

    std::thread hold = xdotool(moveTo(onScreen(child, press)) + " sleep 0.1 mousedown 1 sleep 1.5 mouseup 1");
    // The host's loop: a block of audio and an idle every few milliseconds, a screenshot of the display
    // now and then while the key sounds.
    int idles = 0;
    std::vector<Picture> shots;
    auto last = std::chrono::steady_clock::now();
    const auto start = last;
    // Four seconds are the upper limit for a key that never sounds; normally the loop ends at the
    // fifth screenshot.
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(4000)) {
        renderBlock();
        editor().idle();
        ++idles;
        bool sounding = false;
        for (int v = 0; v < kVoiceCount; ++v) {
            // The engine is asked, not the mouse script: a screenshot counts only while a voice is
            // really held. renderBlock() and this check run on the same thread, so no block is
            // rendered in between.
            sounding = sounding || plugin->instrument().engine().voiceView(v).held;
        }
        // More than 150 ms lie between two shots, so the sweep has time to move visibly, and five
        // of them fit into the 1.5 seconds of the hold.
        if (sounding && std::chrono::steady_clock::now() - last > std::chrono::milliseconds(150)) {
            shots.push_back(screenshot(child, layout::kWindowWidth, layout::kExpandedHeight));
            last = std::chrono::steady_clock::now();
        }
        if (shots.size() >= 5) {
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    const int idlesWhileHeld = idles;
    hold.join();
    pump(editor(), 200);
    ASSERT_GE(shots.size(), 3u) << "the key did not sound for long enough";
    int changes = 0;
    for (std::size_t i = 1; i < shots.size(); ++i) {
        // Compares the display's rectangle alone, so that a change elsewhere in the window is not
        // taken for the sweep.
        changes += differingPixels(shots[i], shots[i - 1], display) > 0 ? 1 : 0;
    }
    // One pair of equal neighbours is allowed: five shots make four pairs, and three of them must
    // differ.
    EXPECT_GE(changes, static_cast<int>(shots.size()) - 2) << "the sweep stood still";
    EXPECT_GT(idlesWhileHeld, 50);
    EXPECT_EQ(editor().getFrame()->getGesture(), nullptr);
    dispatch(effEditClose);
}

TEST_F(EditorInX11, AValueTheHostSetsMovesTheFaderAtTheNextIdleWithoutAnAutomateCall) {
    ASSERT_EQ(dispatch(effEditOpen, reinterpret_cast<void*>(host)), 1);
    const Window child = childOf(editor());
    ASSERT_NE(child, 0u);
    pump(editor(), 300);
    const CRect volume = layout::faderRect(layout::kFaders[4]);
    const Picture before = screenshot(child, layout::kWindowWidth, layout::kCollapsedHeight);
    recorder.calls.clear();
    // The new value lies on the far side of the middle, at least 0.4 from the old one, so the
    // handle is sure to move by many pixels.
    plugin->setParameter(parameterIndex(0, Volum), param(0, Volum) > 0.5f ? 0.1f : 0.9f);
    // A single idle and no pumping: the change has to be on the screen after this one call.
    editor().idle();
    const Picture after = screenshot(child, layout::kWindowWidth, layout::kCollapsedHeight);
    EXPECT_GT(differingPixels(after, before, volume), 20);
    // Equal counts for the whole window and for the fader's rectangle mean that no pixel outside
    // the rectangle changed.
    EXPECT_EQ(differingPixels(after, before), differingPixels(after, before, volume))
        << "only the fader moved";
    // Automation calls tell the host about a user's edit. Sending them for a value the host itself
    // set would report its own change back to it.
    EXPECT_EQ(calls(audioMasterAutomate), 0u);
    EXPECT_EQ(calls(audioMasterBeginEdit), 0u);
    dispatch(effEditClose);
}

TEST_F(EditorInX11, AFreshWindowsFirstFaderDragIsStoredInTheChunk) {
    ASSERT_EQ(dispatch(effEditOpen, reinterpret_cast<void*>(host)), 1);
    const Window child = childOf(editor());
    ASSERT_NE(child, 0u);
    pump(editor(), 300);
    const float before = param(0, Volum);
    const CRect volume = layout::faderRect(layout::kFaders[4]);
    const int x = (volume.left + volume.right) / 2;
    EXPECT_TRUE(perform(child, {Gesture::drag, {x, 100}, {x, 140}}, [&] {
        return param(0, Volum) != before && editor().getFrame()->getGesture() == nullptr;
    }));
    void* chunk = nullptr;
    ASSERT_EQ(plugin->dispatcher(effGetChunk, 0, 0, &chunk, 0.0f), static_cast<VstIntPtr>(kChunkSize));
    Program saved;
    // The chunk starts with the bytes of a Program. They are copied into an object of that type,
    // so the plug-in keeps its memory and the values can be read in the normal way.
    std::memcpy(&saved, chunk, sizeof saved);
    EXPECT_NE(saved.value(parameterIndex(0, Volum)), before);
    EXPECT_FLOAT_EQ(saved.value(parameterIndex(0, Volum)), param(0, Volum));
    dispatch(effEditClose);
}

TEST_F(EditorInX11, AWindowClosedWhileAFaderIsHeldEndsTheGestureAndLaterEventsGoNowhere) {
    const int errorsBefore = X11Backend::ignoredErrors();
    ASSERT_EQ(dispatch(effEditOpen, reinterpret_cast<void*>(host)), 1);
    const Window child = childOf(editor());
    ASSERT_NE(child, 0u);
    pump(editor(), 300);
    const CRect volume = layout::faderRect(layout::kFaders[4]);
    const CPoint handle = onScreen(child, {(volume.left + volume.right) / 2, 100});
    const CPoint below = onScreen(child, {(volume.left + volume.right) / 2, 150});
    recorder.calls.clear();
    // The button goes down on the fader, the host closes the window, then the pointer moves and lets go.
    std::thread gesture = xdotool(moveTo(handle) + " sleep 0.1 mousedown 1 sleep 0.6 " + moveTo(below) +
                                  " sleep 0.2 mouseup 1");
    // The wait ends as soon as the press has started a gesture, so the close falls into the 0.6
    // seconds in which the button is still down.
    EXPECT_TRUE(pump(editor(), 4000, [&] { return editor().getFrame()->getGesture() != nullptr; }));
    dispatch(effEditClose);
    EXPECT_EQ(editor().getFrame(), nullptr);
    // Every edit that was begun has been ended, although no release arrived. The next check
    // excludes the empty case of 0 and 0.
    EXPECT_EQ(calls(audioMasterBeginEdit), calls(audioMasterEndEdit));
    EXPECT_GT(calls(audioMasterEndEdit), 0u);
    // Read after the close, so that a change made later by the pointer's movement or release would
    // show.
    const float closedAt = param(0, Volum);
    // The host keeps idling a closed editor while the release happens elsewhere.
    for (int i = 0; i < 60; ++i) {
        dispatch(effEditIdle);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The script must be finished before the window opens again, or its last events could reach
    // the new window.
    gesture.join();
    EXPECT_EQ(param(0, Volum), closedAt);
    // A window opened again starts without a gesture.
    ASSERT_EQ(dispatch(effEditOpen, reinterpret_cast<void*>(host)), 1);
    pump(editor(), 200);
    EXPECT_EQ(editor().getFrame()->getGesture(), nullptr);
    dispatch(effEditClose);
    EXPECT_EQ(X11Backend::ignoredErrors(), errorsBefore);
}

TEST_F(EditorInX11, TheWindowOpensAndClosesAgainAndAgainWhileAudioRenders) {
    const int errorsBefore = X11Backend::ignoredErrors();
    // These two atomics are all that the test's own code shares between the threads, besides the
    // plug-in itself.
    std::atomic<bool> rendering{true};
    std::atomic<int> blocks{0};
    std::thread audio([&] {
        std::vector<std::vector<float>> buffers(8, std::vector<float>(256));
        std::vector<float*> pointers;
        for (auto& b : buffers) {
            pointers.push_back(b.data());
        }
        // One note is queued before the first block, so that the rendering starts with something
        // to play.
        OneMidiEvent note(0x90, 36, 100);
        plugin->processEvents(note.list());
        while (rendering.load()) {
            plugin->processReplacing(nullptr, pointers.data(), 256);
            blocks.fetch_add(1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    for (int round = 0; round < 8; ++round) {
        ERect* rect = nullptr;
        // The size is asked for before the window opens, as a host does to make room for it.
        dispatch(effEditGetRect, &rect);
        ASSERT_NE(rect, nullptr);
        ASSERT_EQ(dispatch(effEditOpen, reinterpret_cast<void*>(host)), 1);
        EXPECT_NE(childOf(editor()), 0u);
        // The flag follows the window in each round: set once effEditOpen has returned and cleared
        // once effEditClose has.
        EXPECT_TRUE(plugin->instrument().editorOpen());
        pump(editor(), 60);
        dispatch(effEditClose);
        EXPECT_FALSE(plugin->instrument().editorOpen());
    }
    rendering.store(false);
    audio.join();
    EXPECT_GT(blocks.load(), 0);
    EXPECT_EQ(X11Backend::ignoredErrors(), errorsBefore);
}

} // namespace kuvaro::test

namespace kuvaro::test {

// The host tells the scale through its vendor-specific call; the window, the host's rectangle and a click at
// twice the 100 % point follow.
TEST_F(EditorInX11, At200PercentTheWindowIsTwiceAsLargeAndClicksLandAtTwiceTheirPoints) {
    // Twice 535 by 579, the size of the expanded editor, so that it fits at 200 % as well.
    XResizeWindow(display, host, 1070, 1158);
    XSync(display, False);
    EXPECT_EQ(
        plugin->dispatcher(effVendorSpecific, fourCharacters("PreS"), fourCharacters("AeCs"), nullptr, 2.0f),
        1);
    ERect* rect = nullptr;
    dispatch(effEditGetRect, &rect);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->right - rect->left, 1070);
    // Still collapsed: 2 * 394 is 788. After the click on the bar the height is 2 * 579, which is
    // 1158.
    EXPECT_EQ(rect->bottom - rect->top, 788);
    ASSERT_EQ(dispatch(effEditOpen, reinterpret_cast<void*>(host)), 1);
    const Window child = childOf(editor());
    ASSERT_NE(child, 0u);
    // Asks the X server for the real size instead of the editor for the size it believes in. XSync
    // first makes the server work through this connection's earlier requests.
    const auto size = [&] {
        XSync(display, False);
        XWindowAttributes attributes{};
        XGetWindowAttributes(display, child, &attributes);
        return std::pair{attributes.width, attributes.height};
    };
    EXPECT_EQ(size(), (std::pair{1070, 788}));
    pump(editor(), 100);
    const CRect bar = layout::kExpandBarCollapsed;
    // The sum of two edges is twice their middle, which is the bar's centre in the pixels of the
    // 200 % window.
    const CPoint doubled((bar.left + bar.right), (bar.top + bar.bottom));
    std::thread user = xdotool(moveTo(onScreen(child, doubled)) + " click 1");
    EXPECT_TRUE(pump(editor(), 5000, [&] { return editor().isExpanded(); }));
    user.join();
    EXPECT_EQ(size(), (std::pair{1070, 1158}));
    dispatch(effEditGetRect, &rect);
    EXPECT_EQ(rect->bottom - rect->top, 1158);
    dispatch(effEditClose);
}

// A scale the host tells while the window is open rebuilds the editor inside the window the host embedded:
// that window is never destroyed, takes the new size, and the new views get its input.
TEST_F(EditorInX11, AScaleToldWhileTheWindowIsOpenKeepsTheWindowTheHostEmbedded) {
    XResizeWindow(display, host, 1070, 1158);
    // SubstructureNotifyMask makes the server report the end of a child window to the host window.
    // It is selected before the editor opens, so no DestroyNotify can be missed.
    XSelectInput(display, host, StructureNotifyMask | SubstructureNotifyMask);
    ASSERT_EQ(dispatch(effEditOpen, reinterpret_cast<void*>(host)), 1);
    const Window child = childOf(editor());
    ASSERT_NE(child, 0u);
    pump(editor(), 100);
    const auto size = [&] {
        XSync(display, False);
        XWindowAttributes attributes{};
        XGetWindowAttributes(display, child, &attributes);
        return std::pair{attributes.width, attributes.height};
    };
    // Takes the matching events out of the queue while it counts them, so a call tells how many
    // windows were destroyed since the previous call.
    const auto destroyed = [&] {
        XSync(display, False);
        int count = 0;
        for (XEvent event; XCheckTypedWindowEvent(display, host, DestroyNotify, &event);) {
            ++count;
        }
        return count;
    };
    EXPECT_EQ(destroyed(), 0);

    EXPECT_EQ(
        plugin->dispatcher(effVendorSpecific, fourCharacters("PreS"), fourCharacters("AeCs"), nullptr, 2.0f),
        1);
    pump(editor(), 200);
    EXPECT_EQ(editor().getFrame()->getScale().percent, 200);
    // The same window id, together with no DestroyNotify, shows that the window was kept and not
    // replaced by a new one.
    EXPECT_EQ(childOf(editor()), child);
    EXPECT_EQ(destroyed(), 0) << "the window the host embedded was destroyed by the scale change";
    EXPECT_EQ(size(), (std::pair{1070, 788}));
    ERect* rect = nullptr;
    dispatch(effEditGetRect, &rect);
    ASSERT_NE(rect, nullptr);
    EXPECT_EQ(rect->bottom - rect->top, 788);

    // Input in the kept window reaches the views built for 200 %.
    const CRect bar = layout::kExpandBarCollapsed;
    std::thread user =
        xdotool(moveTo(onScreen(child, CPoint(bar.left + bar.right, bar.top + bar.bottom))) + " click 1");
    EXPECT_TRUE(pump(editor(), 5000, [&] { return editor().isExpanded(); }));
    user.join();
    EXPECT_EQ(size(), (std::pair{1070, 1158}));

    // And back: the same window, at the 100 % size.
    EXPECT_EQ(
        plugin->dispatcher(effVendorSpecific, fourCharacters("PreS"), fourCharacters("AeCs"), nullptr, 1.0f),
        1);
    pump(editor(), 200);
    EXPECT_EQ(childOf(editor()), child);
    EXPECT_EQ(destroyed(), 0);
    // The panel opened at 200 % stays open through the change, so the height is 579 and not the
    // collapsed 394.
    EXPECT_EQ(size(), (std::pair{535, 579}));
    dispatch(effEditClose);
    EXPECT_EQ(destroyed(), 1) << "closing the editor destroys its window";
}

// Without a scale from the host the desktop's Xft.dpi gives it.
TEST_F(EditorInX11, TheDesktopsXftDpiGivesTheScaleWhereTheHostTellsNone) {
    const Atom resources = XInternAtom(display, "RESOURCE_MANAGER", False);
    const char text[] = "Xft.antialias:\t1\nXft.dpi:\t144\n";
    // The property holds plain bytes, so the length leaves out the terminating zero of the array.
    // The sync after it makes sure that the server has the text before the editor opens.
    XChangeProperty(display, DefaultRootWindow(display), resources, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(text), static_cast<int>(sizeof text - 1));
    XSync(display, False);
    ASSERT_EQ(dispatch(effEditOpen, reinterpret_cast<void*>(host)), 1);
    // Removed right after the open, so that a later test does not take its scale from it. The
    // checks below therefore rest on what the editor read while opening.
    XDeleteProperty(display, DefaultRootWindow(display), resources);
    XSync(display, False);
    ERect* rect = nullptr;
    dispatch(effEditGetRect, &rect);
    // 144 / 96 is 150 %, and 535 * 1.5 is 802.5, which is cut to 802.
    EXPECT_EQ(rect->right - rect->left, 802);
    EXPECT_EQ(editor().getScale().percent, 150);
    dispatch(effEditClose);
}

TEST(XftDpi, TheResourceLineGivesThePercentage) {
    struct Case {
        const char* resources;
        int percent;
    };
    // The percentage is the dpi divided by 96 and rounded to the nearest whole: 120.5 gives 125.52
    // and so 126. A result of 0 means that there is no usable value: no text, no number, a
    // negative or absurdly large one, or a name that merely contains or begins with "Xft.dpi". The
    // entry may stand between others and needs no line end after it.
    const Case cases[] = {
        {"Xft.dpi:\t96\n", 100},
        {"Xcursor.size:\t24\nXft.dpi:\t192\nXft.hinting:\t1\n", 200},
        {"Xft.dpi: 144", 150},
        {"Xft.dpi:\t120.5\n", 126},
        {"", 0},
        {nullptr, 0},
        {"Xft.dpi:\n", 0},
        {"Xft.dpi:\tlarge\n", 0},
        {"Xft.dpi:\t-96\n", 0},
        {"Xft.dpi:\t1e30\n", 0},
        {"XXft.dpi:\t192\n", 0},
        {"Xft.dpix:\t192\n", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(xftDpiPercent(c.resources), c.percent) << (c.resources ? c.resources : "(null)");
    }
}

} // namespace kuvaro::test
