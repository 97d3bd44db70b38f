// SPDX-License-Identifier: GPL-2.0-or-later
// What the instrument asks of the host it runs in, whatever the plug-in format: the one small interface each
// format's adapter implements (formats/vst2 through the VST 2 callback; an LV2 adapter through its
// features and ports) and hands down to the instrument, the content library and the editor. Declared at the
// bottom, beside the records, so that every layer may call it without reaching up.
//
// Threads: RT may be called on the audio thread and must be realtime-safe (no allocation, lock, wait or
// I/O); CT comes on a thread that may block (the user-interface thread or a host thread that is not
// rendering). An adapter without a way to do a thing does nothing and reports that it did not.
#pragma once

#include "platform/FileChoice.h"

#include <cstddef>
#include <cstdint>

namespace kuvaro {

// The host's transport for the block in hand. Only what the flags say is valid may be read.
struct HostTime {
    enum Flag : std::uint32_t {
        kPlaying = 1u << 0,             // the transport runs
        kSamplePositionValid = 1u << 1, // samplePosition is known
        kTempoValid = 1u << 2,          // tempo is known
        kOffline = 1u << 3,             // the host renders offline: a block may wait for work it needs
    };
    std::uint32_t flags = 0;
    double samplePosition = 0.0; // frames since the song's start, at the block's first frame
    double tempo = 0.0;          // beats per minute

    bool playing() const { return (flags & kPlaying) != 0; }
    bool hasSamplePosition() const { return (flags & kSamplePositionValid) != 0; }
    bool hasTempo() const { return (flags & kTempoValid) != 0; }
    bool offline() const { return (flags & kOffline) != 0; }
};

class InstrumentHost {
public:
    // chooseFile's answer when the host has no selector of its own: the caller uses the platform's dialog.
    static constexpr int kNoHostSelector = -2;

    virtual ~InstrumentHost() = default;

    // CT: the user set parameter `index` (0..719) to `value` (0..1) in the editor; the instrument holds the
    // value already. The host records it as automation (VST 2: audioMasterAutomate).
    virtual void automate(std::int32_t index, float value) = 0;
    // CT: an edit gesture on parameter `index` begins or ends (a fader held, then let go).
    virtual void beginEdit(std::int32_t index) = 0;
    virtual void endEdit(std::int32_t index) = 0;

    // CT, the editor's thread: the editor's window became width x height pixels; asks the host to resize
    // the window around it. True when the host did.
    virtual bool resizeWindow(int width, int height) = 0;

    // RT, at most once per block: the host's transport and tempo for this block; no flags when unknown.
    virtual HostTime time() = 0;

    // CT, never the audio thread: a state was restored (a chunk, a program file). before and after hold
    // the `count` parameter values from before it and now; the host learns of those that changed and
    // re-reads what it shows (VST 2: audioMasterAutomate for each, then updateDisplay).
    virtual void stateRestored(const float* before, const float* after, std::int32_t count) = 0;

    // CT, the user-interface thread: runs the host's own file selector. Returns the number of files chosen,
    // 0 when cancelled, -1 when there is no room for the result, kNoHostSelector when the host has none.
    virtual int chooseFile(const FileChoice& choice) = 0;
};

} // namespace kuvaro
