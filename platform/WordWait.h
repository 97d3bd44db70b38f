// SPDX-License-Identifier: GPL-2.0-or-later
// Sleeping until a 32-bit word changes, and waking its sleeper, with no lock on the waking side: what a
// realtime thread may use to hand work to a thread of the plug-in's own.
#pragma once

#include <atomic>
#include <cstdint>

namespace kuvaro {

// CT: returns once `word` no longer holds `expected`; it may also return early, so callers look again.
void waitWhileEqual(const std::atomic<std::uint32_t>& word, std::uint32_t expected);
// Any thread (RT): wakes one thread waiting on `word`; never allocates, locks or waits.
void wakeOneWaiter(std::atomic<std::uint32_t>& word);

} // namespace kuvaro
