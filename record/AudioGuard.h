// SPDX-License-Identifier: GPL-2.0-or-later
// The one exclusion between user-interface work on samples, voices and the program, and block rendering.
// It keeps the two sides apart, not two threads of the user-interface side: guarded work is done by one
// thread at a time (the content library's lock keeps the host's threads, the editor and the worker apart).
#pragma once

#include <atomic>
#include <cstdint>

namespace kuvaro {

class AudioGuard {
public:
    // UI side (CT). Nests; only the outermost enter waits. Returns once no block is rendering, and no block
    // starts rendering until the matching leave.
    void enter();
    void leave();

    // Audio side (RT): brackets one block. beginBlock returns false when the guard is held; the block must
    // then render nothing.
    bool beginBlock();
    void endBlock();

    std::int32_t depth() const { return depth_.load(); }
    bool skipped() const { return skipped_.load(); }
    bool inProcess() const { return inProcess_.load(); }

private:
    const float nominalSampleRate_ = 44100.0f;
    const std::int32_t nominalBlockSize_ = 1024;
    std::atomic<std::int32_t> depth_{0};
    std::atomic<bool> skipped_{false};
    std::atomic<bool> inProcess_{false};
};

// RAII holder for scoped guarded work.
class AudioGuardScope {
public:
    explicit AudioGuardScope(AudioGuard& guard) : guard_(guard) { guard_.enter(); }
    ~AudioGuardScope() { guard_.leave(); }
    AudioGuardScope(const AudioGuardScope&) = delete;
    AudioGuardScope& operator=(const AudioGuardScope&) = delete;

private:
    AudioGuard& guard_;
};

} // namespace kuvaro
