// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once

#include "vst/VstTypes.h"

extern "C" {
// The library's entry point: the host's callback in, the plug-in's record out (null on failure). CT: the
// thread that calls it is the plug-in's creating thread.
__attribute__((visibility("default"))) AEffect* VSTCALLBACK VSTPluginMain(audioMasterCallback audioMaster);
}

namespace kuvaro {
AEffect* createEffect(audioMasterCallback audioMaster);
}
