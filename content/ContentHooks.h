// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

namespace kuvaro {

struct LoadedSample;

// What the content library asks of its owner: stopping voices before audio changes, and the wait cursor.
// Called on the content library's thread (CT, never RT): the voice stops under the guard, the cursor from
// whichever control thread loads samples (a worker too), so it must not wait for the user-interface thread.
struct ContentHooks {
    void* owner = nullptr;
    void (*stopHeldSlotVoices)(void* owner, int slot) = nullptr;
    void (*stopSampleVoices)(void* owner, const LoadedSample& sample) = nullptr;
    void (*setEditorCursor)(void* owner, int kind) = nullptr;
};

} // namespace kuvaro
