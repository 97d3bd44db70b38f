// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

namespace kuvaro {

// Hands one finished trace line to the platform's debug output, in a single write.
void debugOutput(const char* line);

} // namespace kuvaro
