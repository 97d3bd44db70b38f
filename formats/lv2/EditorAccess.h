// SPDX-License-Identifier: GPL-2.0-or-later
// How the UI binary reaches the editor that lives in the plug-in binary. The plug-in's LV2 handle points at
// this plain record; a UI given the handle through the host's instance-access feature checks the record's
// mark and size (both binaries come from one build) and drives the editor through its functions, so that
// the UI binary links nothing of the instrument.
//
// Threads: every function CT, the host's UI thread (the one that instantiated the UI).
#pragma once

#include <lv2/ui/ui.h>

#include <cstdint>

namespace kuvaro::lv2 {

// What the UI hands the plug-in side: the host's write function for control ports, its resize and touch
// features (null where the host offers none).
struct UiLink {
    LV2UI_Controller controller = nullptr;
    LV2UI_Write_Function write = nullptr;
    const LV2UI_Resize* resize = nullptr;
    const LV2UI_Touch* touch = nullptr;
};

inline constexpr std::uint32_t kEditorAccessMark = 0x4B55564Cu; // "KUVL"

struct EditorAccess {
    std::uint32_t mark = kEditorAccessMark;
    std::uint32_t size = sizeof(EditorAccess);
    void* plugin = nullptr;
    // Opens the editor in `parent` (an X11 window id) and keeps the link until close. False when the
    // plug-in has no editor or the window could not be made.
    bool (*open)(void* plugin, void* parent, const UiLink& link) = nullptr;
    void (*close)(void* plugin) = nullptr;
    // One idle cycle: the editor's, then the values the host should hear of (a restored state).
    void (*idle)(void* plugin) = nullptr;
    // A control port's value as the host shows it now.
    void (*portEvent)(void* plugin, std::uint32_t port, float value) = nullptr;
    void (*windowSize)(void* plugin, int& width, int& height) = nullptr;
    // The host's scale for the window (ui:scaleFactor, 1.0 is 100 %); the editor takes the nearest step it
    // has. Before open the window opens at it; an open window is built again at it (after a gesture in
    // progress) and asks the host for the new size.
    void (*setScale)(void* plugin, double factor) = nullptr;
};

} // namespace kuvaro::lv2
