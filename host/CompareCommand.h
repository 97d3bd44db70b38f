// SPDX-License-Identifier: GPL-2.0-or-later
// `kuvaro-host compare REFERENCE.wav OTHER.wav [--onsets]`: two renders of the same song by two builds of a
// plug-in. Without --onsets they must agree sample for sample within one unit in the last place (what one
// compiler's arithmetic may differ from another's); with --onsets their attacks must fall at the same times
// within 20 ms (the same beat grid, where two time-stretch engines make different samples). CT.
#pragma once

#include <iosfwd>
#include <string>

namespace kuvaro::host {

int runCompare(const std::string& reference, const std::string& other, bool onsets, std::ostream& out,
               std::ostream& err);

} // namespace kuvaro::host
