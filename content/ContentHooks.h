// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

namespace kuvaro {

struct LoadedSample;

// What the content library asks of its owner: stopping voices before audio changes, the wait cursor, and a
// thread for conversions left for later. Called on the content library's thread (CT, never RT): the voice
// stops under the guard, the cursor from whichever control thread loads samples (a worker too), so it must
// not wait for the user-interface thread.
struct ContentHooks {
    void* owner = nullptr;
    void (*stopHeldSlotVoices)(void* owner, int slot) = nullptr;
    void (*stopSampleVoices)(void* owner, const LoadedSample& sample) = nullptr;
    // Under the guard: the voices playing `from` (previousLength frames long) go on in the audio of `to`
    // (SoundEngine::moveSampleVoices).
    void (*moveSampleVoices)(void* owner, const LoadedSample& from, const LoadedSample& to,
                             int previousLength) = nullptr;
    void (*setEditorCursor)(void* owner, int kind) = nullptr;
    // Asks for ContentLibrary::convertAwaiting on a thread of the owner's, soon; false when the owner has
    // none (then nothing is left for later).
    bool (*convertLater)(void* owner) = nullptr;
};

} // namespace kuvaro
