// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

namespace kuvaro {

struct LoadedSample;

// What the content library asks of its owner: stopping voices before audio changes, and the wait cursor.
struct ContentHooks {
    void* owner = nullptr;
    void (*stopHeldSlotVoices)(void* owner, int slot) = nullptr;
    void (*stopSampleVoices)(void* owner, const LoadedSample& sample) = nullptr;
    void (*setEditorCursor)(void* owner, int kind) = nullptr;
};

} // namespace kuvaro
