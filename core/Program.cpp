// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/Program.h"

namespace kuvaro {

static_assert(sizeof(Program) == kProgramSize);

} // namespace kuvaro
