// SPDX-License-Identifier: GPL-2.0-or-later
// Older Linux hosts look for the entry point under the name "main". C++ reserves ::main, so the symbol is
// bound by its assembler name instead. (The Windows build exports it through its module-definition file.)
#include "formats/vst2/PluginEntry.h"

extern "C" __attribute__((visibility("default"))) AEffect*
vstPluginMainAlias(audioMasterCallback audioMaster) __asm__("main");

extern "C" AEffect* vstPluginMainAlias(audioMasterCallback audioMaster) {
    return VSTPluginMain(audioMaster);
}
