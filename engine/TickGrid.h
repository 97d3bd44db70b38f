// SPDX-License-Identifier: GPL-2.0-or-later
// The control ticks laid on the song's timeline: tick k falls on the first frame at or after k x rate x 0.001
// frames from song position 0, so a song's ticks fall on the same frames whenever and in whatever blocks it
// is rendered. Pure functions: any thread.
#pragma once

#include "record/InstrumentHost.h"

#include <cstdint>

namespace kuvaro {

// Song positions from 0 up to this bound (more than 250 days at 48 kHz) lay the grid; the integer products
// below stay exact there at every rate the engine accepts.
inline constexpr std::int64_t kLastSongFrame = std::int64_t{1} << 40;

// The rate in millihertz, the unit in which the grid's arithmetic is exact.
std::int64_t gridRate(float rate);

// The frame of tick k (k >= 0) at a rate of gridRate millihertz.
std::int64_t songTickFrame(std::int64_t k, std::int64_t gridRate);

// How far tick k's exact time, k x rate x 0.001 frames, lies before its frame: 0 up to below 1.
float songTickLead(std::int64_t k, std::int64_t gridRate);

// The first tick whose frame is at or after `frame` (0..kLastSongFrame).
std::int64_t firstSongTickFrom(std::int64_t frame, std::int64_t gridRate);

// The song frame of the block's first frame when the host's transport runs and says where it is: its
// sample position rounded to a frame, or -1 without one (no transport, stopped, not a finite position, below
// 0 or beyond kLastSongFrame).
std::int64_t songFrameOf(const HostTime& time);

} // namespace kuvaro
