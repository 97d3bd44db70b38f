// SPDX-License-Identifier: GPL-2.0-or-later
// Samples read from the content file and converted before the audio guard is taken: a slot operation
// prepares what it is about to load while blocks go on rendering, and under the guard the loaded-sample
// table takes the prepared audio instead of reading and converting it there. CT only, one thread at a time.
#pragma once

#include "content/LoadedSample.h"

#include <vector>

namespace kuvaro {

class PreparedSamples {
public:
    PreparedSamples() = default;
    ~PreparedSamples() { clear(); }
    PreparedSamples(const PreparedSamples&) = delete;
    PreparedSamples& operator=(const PreparedSamples&) = delete;

    // Entries keyed by `keys` (each once), to be filled by the caller (header and audio); valid until the
    // next call or clear.
    std::vector<LoadedSample*> make(const std::vector<SlotSelection>& keys);

    // Moves the audio prepared for entry.key into `entry` (header, block, data), which must hold none;
    // false when nothing was prepared for that key (a key whose audio could not be read was prepared: the
    // entry then gets no audio). Takes no time worth the guard.
    bool takeInto(LoadedSample& entry);

    // Frees what was prepared and not taken.
    void clear();
    bool empty() const { return entries_.empty(); }

private:
    std::vector<LoadedSample> entries_;
    std::vector<bool> taken_;
};

} // namespace kuvaro
