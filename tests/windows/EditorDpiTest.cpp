// SPDX-License-Identifier: GPL-2.0-or-later
// The plug-in's editor in a real Win32 window under wine (scripts/windows-test.sh): the window system tells
// the editor's window that its resolution changed, and the editor builds its window again at the new scale
// at its next idle, with the host asked for the new size; a host's own scale then comes first.
#include "editor/EditorLayout.h"
#include "editor/OSEditor.h"
#include "formats/vst2/PlayerPlugin.h"
#include "support/WineDesktop.h"
#include "toolkit/CFrame.h"
#include "toolkit/win32/Win32Backend.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <utility>
#include <vector>

namespace kuvaro::test {
namespace {

std::vector<std::pair<int, int>> resizes;

VstIntPtr VSTCALLBACK resizingHost(AEffect*, std::int32_t opcode, std::int32_t index, VstIntPtr value, void*,
                                   float) {
    if (opcode == audioMasterVersion) {
        return 2400;
    }
    if (opcode == audioMasterSizeWindow) {
        resizes.emplace_back(index, static_cast<int>(value));
        return 1;
    }
    return 0;
}

HWND editorWindow(OSEditor& editor) {
    auto* backend = dynamic_cast<Win32Backend*>(editor.getFrame()->getBackend());
    return backend ? static_cast<HWND>(backend->windowHandle()) : nullptr;
}

std::pair<int, int> clientSize(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    return {client.right - client.left, client.bottom - client.top};
}

// The host window's own child windows (the editor's).
int children(HWND window) {
    int count = 0;
    for (HWND child = GetWindow(window, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        ++count;
    }
    return count;
}

TEST(EditorDpi, AResolutionChangeRebuildsTheWindowAtTheNewScaleAtTheNextIdle) {
    if (!underWine()) {
        GTEST_SKIP() << "needs wine and a display: scripts/windows-test.sh runs it";
    }
    registerTestHostClass();
    HWND host = makeHostWindow(layout::kWindowWidth, layout::kCollapsedHeight);
    if (!host) {
        unregisterTestHostClass();
        GTEST_SKIP() << "no window can be made (no display?)";
    }
    {
        PlayerPlugin plugin(&resizingHost);
        OSEditor& editor = *plugin.osEditor();
        ASSERT_TRUE(editor.open(host));
        const auto idle = [&editor] { editor.idle(); };
        pumpFor(idle, 100);
        const int percent = editor.getScale().percent;
        HWND before = editorWindow(editor);
        ASSERT_NE(before, nullptr);
        EXPECT_EQ(clientSize(before), (std::pair{535 * percent / 100, 394 * percent / 100}));

        // 192 dots per inch: 200 %. The message only records it; the window changes at the next idle.
        resizes.clear();
        SendMessageA(before, 0x02E0 /* WM_DPICHANGED */, MAKEWPARAM(192, 192), 0);
        EXPECT_EQ(editorWindow(editor), before);
        pumpFor(idle, 100);
        HWND after = editorWindow(editor);
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(editor.getScale().percent, 200);
        // The host embedded that window: it stays, at the new size.
        EXPECT_EQ(after, before) << "the scale change replaced the window the host embedded";
        EXPECT_TRUE(IsWindow(before));
        EXPECT_EQ(clientSize(after), (std::pair{1070, 788}));
        ASSERT_FALSE(resizes.empty());
        EXPECT_EQ(resizes.back(), (std::pair{1070, 788}));
        EXPECT_EQ(children(host), 1) << "the host's window holds one editor window";

        // A resolution no step matches goes to the nearest one; the host's scale comes before the system's.
        SendMessageA(after, 0x02E0, MAKEWPARAM(150, 150), 0);
        pumpFor(idle, 100);
        EXPECT_EQ(editor.getScale().percent, 150);
        editor.setHostScale(1.0);
        pumpFor(idle, 100);
        EXPECT_EQ(editorWindow(editor), before);
        EXPECT_EQ(clientSize(editorWindow(editor)), (std::pair{535, 394}));
        editor.close();
        EXPECT_EQ(children(host), 0);
    }
    DestroyWindow(host);
    unregisterTestHostClass();
}

} // namespace
} // namespace kuvaro::test
