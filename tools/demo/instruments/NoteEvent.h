// SPDX-License-Identifier: GPL-2.0-or-later
// One played note: when, how long the key is held, which pitch and how hard.
#pragma once

namespace kuvaro::demo {

struct NoteEvent {
    double time = 0.0;     // seconds from the start of the sample
    double gate = 0.1;     // seconds held
    double pitch = 60.0;   // MIDI note number
    double velocity = 1.0; // 0..1
};

} // namespace kuvaro::demo
