// SPDX-License-Identifier: GPL-2.0-or-later
// `kuvaro-host compare REFERENCE.wav OTHER.wav [--within DBFS] [--onsets]`: two renders of the same song by
// two builds of a plug-in. Without options they must agree sample for sample within one unit in the last
// place (what one compiler's arithmetic may differ from another's); with --within every sample within that
// level of the reference's (what two C libraries' sines and logarithms make of the same computation, run
// through a time-stretch engine); with --onsets each attack of either (a fourfold rise of energy) must have
// a rise of at least twofold in the other within 20 ms (the same beat grid, where two time-stretch engines
// make different samples and sharper or softer hits). CT.
#pragma once

#include <iosfwd>
#include <string>

namespace kuvaro::host {

struct CompareRule {
    bool onsets = false;
    bool byLevel = false; // --within: each difference at most withinDbfs, not 1 ULP
    double withinDbfs = -80.0;
};

int runCompare(const std::string& reference, const std::string& other, const CompareRule& rule,
               std::ostream& out, std::ostream& err);

} // namespace kuvaro::host
