// SPDX-License-Identifier: GPL-2.0-or-later
// The real editor in a real X server (scripts/xvfb-test.sh starts one): the test is the host. Its window
// embeds the editor through the plug-in's effEditOpen; xdotool clicks, drags and double-clicks as a user
// would while the test idles the editor through effEditIdle; the plug-in's parameters and selections show
// what happened, and a screenshot of the editor's window is the headless picture of the same state. The
// window then opens and closes again and again while another thread renders audio, with no X error.
#include "editor/EditorFixture.h"
#include "support/X11HostFixture.h"

#include "editor/controls/BrowserList.h"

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

CPoint rim(CPoint centre, double turn) {
    const double a = 2.0 * std::numbers::pi * turn;
    return {centre.x + static_cast<int>(std::lround(125.0 * std::sin(a))),
            centre.y - static_cast<int>(std::lround(125.0 * std::cos(a)))};
}

} // namespace

class EditorInX11 : public X11Host {
protected:
    EditorInX11() : X11Host(layout::kExpandedHeight) {}

    void SetUp() override {
        X11Host::SetUp();
        if (IsSkipped()) {
            return;
        }
        std::filesystem::create_directories(folder.file("library"));
        ASSERT_TRUE(writeLibrary(smallLibrary(), folder.file("library")));
        RecordingHost::current = &recorder;
        plugin = std::make_unique<PlayerPlugin>(&RecordingHost::callback);
        plugin->resume();
    }
    void TearDown() override {
        plugin.reset();
        RecordingHost::current = nullptr;
        X11Host::TearDown();
    }

    VstIntPtr dispatch(std::int32_t opcode, void* ptr = nullptr) {
        return plugin->dispatcher(opcode, 0, 0, ptr, 0.0f);
    }
    OSEditor& editor() const { return *plugin->osEditor(); }
    float param(int slot, SlotParam p) const { return plugin->getParameter(parameterIndex(slot, p)); }
    int contentListMode() const {
        const auto* list =
            dynamic_cast<const BrowserList*>(findControl(*editor().getFrame(), layout::kTagContentList));
        return list ? list->getMode() : -1;
    }

    // Runs the gesture with xdotool while the editor idles, until `done` holds.
    bool perform(Window child, const Gesture& g, const std::function<bool()>& done) {
        const CPoint from = onScreen(child, g.from);
        std::string command = moveTo(from) + " sleep 0.1 ";
        switch (g.kind) {
        case Gesture::click:
            command += "click 1";
            break;
        case Gesture::doubleClick:
            command += "click --repeat 2 --delay 120 1";
            break;
        case Gesture::drag: {
            const CPoint to = onScreen(child, g.to);
            const CPoint half((from.x + to.x) / 2, (from.y + to.y) / 2);
            command +=
                "mousedown 1 sleep 0.2 " + moveTo(half) + " sleep 0.2 " + moveTo(to) + " sleep 0.2 mouseup 1";
            break;
        }
        }
        std::thread gesture = xdotool(command);
        const bool reached = pump(editor(), 8000, done);
        gesture.join();
        pump(editor(), 150);
        return reached;
    }
    // The same gesture through the headless backend of another editor.
    static void replay(HeadlessBackend& input, CFrame& frame, const Gesture& g) {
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

    TempFolder folder;
    ScopedEnvironment config{"XDG_CONFIG_HOME", folder.file("config")};
    ScopedEnvironment content{"KUVARO_CONTENT_PATH", folder.file("library") + "/"};
    RecordingHost recorder;
    std::unique_ptr<PlayerPlugin> plugin;
};

TEST_F(EditorInX11, ClicksDragsAndDoubleClicksReachThePluginAndTheScreenIsTheHeadlessPicture) {
    const int errorsBefore = X11Backend::ignoredErrors();
    ASSERT_EQ(dispatch(effEditOpen, reinterpret_cast<void*>(host)), 1);
    const Window child = childOf(editor());
    ASSERT_NE(child, 0u) << "the editor did not get the X11 backend";
    pump(editor(), 300);

    const CRect displayRect = layout::kViews[0].rect;
    const CPoint centre((displayRect.left + displayRect.right) / 2,
                        (displayRect.top + displayRect.bottom) / 2);
    const CRect volume = layout::faderRect(layout::kFaders[4]);
    const CRect filter = layout::switchRect(layout::kSwitches[0]);
    // Content rows are 18 pixels high from y 431, sample cells 100 x 13 from (180, 431).
    struct Step {
        const char* what;
        Gesture gesture;
        std::function<bool()> done;
    };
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
         [&] { return param(1, Volum) < 0.5f && !editor().getFrame()->inMouseLoop(); }},
        {"start marker to three o'clock",
         {Gesture::drag, rim(centre, 0.02), rim(centre, 0.25)},
         [&] { return param(1, Start) == 0.25f && !editor().getFrame()->inMouseLoop(); }},
    };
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
    PlayerPlugin reference(&RecordingHost::callback);
    reference.resume();
    reference.osEditor()->open(nullptr);
    CFrame& frame = *reference.osEditor()->getFrame();
    for (const Step& step : steps) {
        replay(*headlessBackendOf(&frame), frame, step.gesture);
        reference.osEditor()->idle();
    }
    reference.osEditor()->idle();
    EXPECT_EQ(reference.getParameter(parameterIndex(1, Volum)), param(1, Volum));
    RecordingHost::current = &recorder;
    pump(editor(), 200);
    EXPECT_EQ(differingPixels(screenshot(child, layout::kWindowWidth, layout::kExpandedHeight),
                              headlessBackendOf(&frame)->getScreen()),
              0);
    dispatch(effEditClose);
    EXPECT_EQ(X11Backend::ignoredErrors(), errorsBefore);
}

TEST_F(EditorInX11, TheWindowOpensAndClosesAgainAndAgainWhileAudioRenders) {
    const int errorsBefore = X11Backend::ignoredErrors();
    std::atomic<bool> rendering{true};
    std::atomic<int> blocks{0};
    std::thread audio([&] {
        std::vector<std::vector<float>> buffers(8, std::vector<float>(256));
        std::vector<float*> pointers;
        for (auto& b : buffers) {
            pointers.push_back(b.data());
        }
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
        dispatch(effEditGetRect, &rect);
        ASSERT_NE(rect, nullptr);
        ASSERT_EQ(dispatch(effEditOpen, reinterpret_cast<void*>(host)), 1);
        EXPECT_NE(childOf(editor()), 0u);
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
