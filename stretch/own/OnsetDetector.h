// SPDX-License-Identifier: GPL-2.0-or-later
// Finds where hits begin: peaks of the rise in log-magnitude spectrum (spectral flux) above a level that
// follows the signal, each placed to a few frames at the steepest rise of its short-time energy.
// Threads: CT, one detector a conversion, on the conversion's thread.
#pragma once

#include <vector>

namespace kuvaro::own {

// channels: frame arrays of `length` frames each. Returns onset positions in frames, ascending.
std::vector<double> findOnsets(const std::vector<std::vector<float>>& channels, double sampleRate);

} // namespace kuvaro::own
