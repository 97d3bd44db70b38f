// SPDX-License-Identifier: GPL-2.0-or-later
// A VST 2 host's key (effEditKeyDown, effEditKeyUp) as the kit's key record. Any thread (pure).
#pragma once

#include "toolkit/KitTypes.h"
#include "vst/AEffEditor.h"

namespace kuvaro {

// The host's key in the kit's codes; false for a virtual key the kit has no code for (the key is then
// refused).
bool kitKeyOf(const VstKeyCode& host, CKeyCode& key);

} // namespace kuvaro
