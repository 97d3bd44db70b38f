// SPDX-License-Identifier: GPL-2.0-or-later
// The plug-in on the demo library the build makes, with its editor open (headless) and expanded, driven by
// scripted clicks as a user would: shared by the editor's benchmarks.
#pragma once

#include "editor/EditorLayout.h"
#include "editor/OSEditor.h"
#include "editor/controls/BrowserList.h"
#include "formats/vst2/PlayerPlugin.h"
#include "support/OneMidiEvent.h"
#include "toolkit/CFrame.h"
#include "toolkit/ControlLookup.h"
#include "toolkit/headless/HeadlessBackend.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kuvaro::bench {

namespace layout = kuvaro::layout;

// Wraps one plug-in instance and its editor so that a benchmark can click, send MIDI and render
// audio with single calls. Construction sets the environment, builds and resumes the plug-in,
// opens the editor and clicks the expand bar. Clicks are aimed by looking up a control's tag in
// the frame and taking its centre, and each one is followed by run(), so its effects are in place
// when the call returns.
inline VstIntPtr VSTCALLBACK benchHost(AEffect*, std::int32_t opcode, std::int32_t, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? 2400 : 0;
}

struct EditorBench {
    std::string config = (std::filesystem::temp_directory_path() / "kuvaro-bench-config").string();
    std::unique_ptr<PlayerPlugin> plugin;
    OSEditor* editor = nullptr;
    HeadlessBackend* input = nullptr;
    // The demo library was found and read.
    bool ready = false;

    // The window at `percent` (100, 150 or 200).
    explicit EditorBench(int percent = 100) {
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        ::setenv("KUVARO_CONTENT_PATH", KUVARO_DEMO_DIR "/", 1);
        ::setenv("DISPLAY", "", 1);
        plugin = std::make_unique<PlayerPlugin>(&benchHost);
        plugin->resume();
        ready = plugin->instrument().content().contentLoaded();
        editor = plugin->osEditor();
        editor->setHostScale(percent / 100.0);
        open();
        click(centreOf(layout::kTagExpandBar));
    }
    ~EditorBench() { plugin.reset(); }

    void open() {
        editor->open(nullptr);
        input = headlessBackendOf(editor->getFrame());
    }
    CControl* view(int tag) const { return findControl(*editor->getFrame(), tag); }
    CPoint centreOf(int tag) const {
        const CRect& r = view(tag)->getViewSize();
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    void run() {
        input->run(*editor->getFrame());
        editor->idle();
    }
    // The window pixel of editor pixel `p`.
    CPoint at(CPoint p) const { return editor->getFrame()->getScale().toDevice(p); }
    void click(CPoint where, int buttons = kLButton) {
        input->click(at(where), buttons);
        run();
    }
    // Double-clicks the content list's row named `name` (it must be in view).
    bool openRow(const char* name) {
        auto* list = dynamic_cast<BrowserList*>(view(layout::kTagContentList));
        for (int i = 0; i < list->getItemCount(); ++i) {
            if (std::strncmp(list->getItem(i)->name, name, kNameSize) == 0) {
                const CRect& r = list->getViewSize();
                const int k = i - list->getFirstVisible();
                input->doubleClick(at({r.left + list->getColumnWidth() / 2,
                                       r.top + k * list->getRowHeight() + list->getRowHeight() / 2}));
                run();
                return true;
            }
        }
        return false;
    }
    // Plays a MIDI message in the next block.
    void midi(int status, int data1, int data2) {
        test::OneMidiEvent event(status, data1, data2);
        plugin->processEvents(event.list());
    }
    void render(int frames = 512) {
        static std::vector<std::vector<float>> buffers(8, std::vector<float>(8192));
        float* pointers[8];
        for (int i = 0; i < 8; ++i) {
            pointers[i] = buffers[static_cast<std::size_t>(i)].data();
        }
        plugin->processReplacing(nullptr, pointers, frames);
    }
};

} // namespace kuvaro::bench
