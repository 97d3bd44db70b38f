// SPDX-License-Identifier: GPL-2.0-or-later
// A file choice through a VST 2 host's own file selector (audioMasterOpenFileSelector), for the hosts that
// offer one. CT, the user-interface thread.
#pragma once

#include "record/InstrumentHost.h"

class AudioEffectX;

namespace kuvaro {

// The number of files chosen into the choice's result, 0 when cancelled; InstrumentHost::kNoHostSelector
// when the host has no selector ("openFileSelector" not among what it can do). With several files the host
// hands over its own list, which is copied into the result and given back to the host.
int chooseFileThroughHost(AudioEffectX& effect, const FileChoice& choice);

} // namespace kuvaro
