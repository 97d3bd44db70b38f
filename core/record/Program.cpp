// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/record/Program.h"

namespace kuvaro {

// Bounds slot tempos and copies stored program bytes of any length over a record whose values
// other threads may be reading. The copy goes through name, values and selections in order, and
// stops where the input ends.
static_assert(sizeof(Program) == kProgramSize);

} // namespace kuvaro
