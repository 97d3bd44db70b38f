// SPDX-License-Identifier: GPL-2.0-or-later
// The Win32 backend inside a plug-in DLL, as a host meets it (run under wine on Xvfb): the gallery plug-in's
// editor opens in the host's window, a click from xdotool on a switch changes a parameter the host is told
// of, the window shows what the headless frame draws (the screenshot is left as gallery-on-windows.png in
// the test folder), and once the editor is closed and the library unloaded, no window, class or timer of it
// is left.
#include "host/HostCallback.h"
#include "host/HostedPlugin.h"
#include "support/PixelDifference.h"
#include "support/WineDesktop.h"
#include "toolkit/draw/PngWriter.h"
#include "toolkit/headless/HeadlessBackend.h"
#include "tools/gallery/GalleryEditor.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdio>
#include <string>

namespace kuvaro::test {
namespace {

Pixmap headlessGallery() {
    GalleryEditor reference(false);
    reference.open(nullptr);
    reference.idle();
    return headlessBackendOf(reference.getFrame())->getScreen();
}

// The name the kit gives its editor's window class in the module `module`.
std::string editorClassOf(HMODULE module) {
    char name[64];
    std::snprintf(name, sizeof name, "KUVARO.Editor.%p", static_cast<void*>(module));
    return name;
}

bool classRegistered(HMODULE module, const std::string& name) {
    WNDCLASSEXA info{};
    info.cbSize = sizeof info;
    return GetClassInfoExA(module, name.c_str(), &info) != 0;
}

TEST(EditorInTheLibrary, AClickChangesAParameterAndNothingStaysOnceTheLibraryIsUnloaded) {
    if (!underWine()) {
        GTEST_SKIP() << "drives the display with xdotool: runs under wine (scripts/windows-test.sh)";
    }
    registerTestHostClass();
    HWND window = makeHostWindow(535, 394);
    if (!window) {
        unregisterTestHostClass();
        GTEST_SKIP() << "no window can be made (no display?)";
    }
    HMODULE module = nullptr;
    std::string editorClass;
    {
        host::HostedPlugin plugin;
        ASSERT_TRUE(plugin.create(KUVARO_GALLERY_PLUGIN_PATH, host::hostCallback)) << plugin.error();
        AEffect* effect = plugin.effect();
        ASSERT_TRUE(effect->flags & effFlagsHasEditor);
        module = GetModuleHandleA(KUVARO_GALLERY_PLUGIN_PATH);
        ASSERT_NE(module, nullptr);
        editorClass = editorClassOf(module);
        ERect* rect = nullptr;
        plugin.dispatch(effEditGetRect, 0, 0, &rect);
        ASSERT_NE(rect, nullptr);
        EXPECT_EQ(rect->right - rect->left, 535);
        EXPECT_EQ(rect->bottom - rect->top, 394);

        const auto idle = [&plugin] { plugin.dispatch(effEditIdle); };
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            plugin.dispatch(effEditOpen, 0, 0, window);
            HWND child = GetWindow(window, GW_CHILD);
            ASSERT_NE(child, nullptr) << "the editor is no child of the host's window";
            EXPECT_TRUE(classRegistered(module, editorClass));
            pumpFor(idle, 300);
            if (round == 0) {
                const Pixmap shot = screenshot(idle, child, 535, 394);
                EXPECT_EQ(differingPixels(shot, headlessGallery()), 0);
                // For scripts/windows-test.sh, which holds it against the Linux build's gallery picture.
                EXPECT_TRUE(writePng("Z:" + testFolder() + "/gallery-on-windows.png", shot));
                host::HostState& state = host::hostState();
                const int before = state.automations.load();
                EXPECT_TRUE(xdotool(idle, moveTo(onScreen(child, {142, 162})) + " click 1",
                                    [&] { return state.automations.load() > before; }));
                EXPECT_EQ(state.lastAutomatedIndex.load(), 7);
                EXPECT_EQ(effect->getParameter(effect, 7), 1.0f) << "the filter switch's parameter";
            }
            plugin.dispatch(effEditClose);
            EXPECT_EQ(GetWindow(window, GW_CHILD), nullptr);
            EXPECT_FALSE(classRegistered(module, editorClass)) << "registered beyond effEditClose";
        }
    }
    EXPECT_EQ(GetModuleHandleA(KUVARO_GALLERY_PLUGIN_PATH), nullptr) << "the library stays loaded";
    // A timer left behind would now call into the unloaded library.
    pumpFor({}, 200);
    DestroyWindow(window);
    unregisterTestHostClass();
}

} // namespace
} // namespace kuvaro::test
