// SPDX-License-Identifier: GPL-2.0-or-later
// The plug-in's own editor in the built DLL, as a Windows host meets it (run under wine on Xvfb with the demo
// library, scripts/windows-test.sh): the window shows what the same editor draws headless in this process
// (the screenshot is left as editor-on-windows.png in the test folder, for the script to hold against the
// Linux build's picture); then a note played by the host selects its slot (the editor follows the last
// note), and a click from xdotool on the filter switch turns that slot's filter on and tells the host.
#include "editor/EditorLayout.h"
#include "editor/OSEditor.h"
#include "formats/vst2/PlayerPlugin.h"
#include "host/HostCallback.h"
#include "host/HostedPlugin.h"
#include "record/Program.h"
#include "support/HostedBlocks.h"
#include "support/PixelDifference.h"
#include "support/QuietHost.h"
#include "support/WineDesktop.h"
#include "toolkit/CFrame.h"
#include "toolkit/draw/PngWriter.h"
#include "toolkit/headless/HeadlessBackend.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdlib>
#include <string>

namespace kuvaro::test {
namespace {

// The editor just opened on a plug-in that has read the library, drawn by the headless backend.
Pixmap headlessEditor() {
    PlayerPlugin reference(&quietHost);
    reference.resume();
    OSEditor& editor = *reference.osEditor();
    editor.open(nullptr);
    headlessBackendOf(editor.getFrame())->run(*editor.getFrame());
    editor.idle();
    editor.idle();
    return headlessBackendOf(editor.getFrame())->getScreen();
}

TEST(PluginEditorInTheLibrary, TheWindowIsTheHeadlessPictureAndAClickTurnsTheFilterOn) {
    const char* library = std::getenv("KUVARO_TEST_CONTENT");
    if (!underWine() || !library || !*library) {
        GTEST_SKIP() << "needs wine, a display and the demo library (KUVARO_TEST_CONTENT): "
                        "scripts/windows-test.sh runs it";
    }
    // Both plug-ins, the DLL's and this process's, read the library from there and keep no setting of it.
    const std::string folder = std::string("Z:") + library + "/";
    ASSERT_EQ(_putenv_s("KUVARO_CONTENT_PATH", folder.c_str()), 0);
    const Pixmap reference = headlessEditor();

    registerTestHostClass();
    HWND window = makeHostWindow(layout::kWindowWidth, layout::kCollapsedHeight);
    if (!window) {
        unregisterTestHostClass();
        GTEST_SKIP() << "no window can be made (no display?)";
    }
    {
        host::HostedPlugin plugin;
        ASSERT_TRUE(plugin.create(KUVARO_PLUGIN_PATH, host::hostCallback)) << plugin.error();
        AEffect* effect = plugin.effect();
        plugin.setSampleRate(44100.0f);
        plugin.setBlockSize(512);
        plugin.resume();
        ASSERT_EQ(plugin.dispatch(effEditOpen, 0, 0, window), 1);
        HWND child = GetWindow(window, GW_CHILD);
        ASSERT_NE(child, nullptr) << "the editor is no child of the host's window";
        const auto idle = [&plugin] { plugin.dispatch(effEditIdle); };
        pumpFor(idle, 300);

        const Pixmap shot = screenshot(idle, child, layout::kWindowWidth, layout::kCollapsedHeight);
        EXPECT_EQ(differingPixels(shot, reference), 0);
        EXPECT_TRUE(writePng("Z:" + testFolder() + "/editor-on-windows.png", shot));

        // Note 36 plays slot 0, and the editor's follow switch is on in a new instance.
        sendNoteOn(plugin, 36, 100);
        OutputBlock block(512);
        block.render(plugin);
        pumpFor(idle, 200);

        const int filter = parameterIndex(0, FltAc);
        ASSERT_EQ(effect->getParameter(effect, filter), 0.0f);
        const CRect r = layout::switchRect(layout::kSwitches[0]);
        host::HostState& state = host::hostState();
        const int before = state.automations.load();
        EXPECT_TRUE(xdotool(
            idle, moveTo(onScreen(child, {(r.left + r.right) / 2, (r.top + r.bottom) / 2})) + " click 1",
            [&] { return effect->getParameter(effect, filter) == 1.0f; }));
        EXPECT_GT(state.automations.load(), before) << "the host was not told of the edit";
        EXPECT_EQ(state.lastAutomatedIndex.load(), filter);
        plugin.dispatch(effEditClose);
        EXPECT_EQ(GetWindow(window, GW_CHILD), nullptr);
        plugin.suspend();
    }
    DestroyWindow(window);
    unregisterTestHostClass();
}

} // namespace
} // namespace kuvaro::test
