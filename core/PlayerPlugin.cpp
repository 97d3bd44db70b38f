// SPDX-License-Identifier: GPL-2.0-or-later
#include "core/PlayerPlugin.h"

namespace kuvaro {

PlayerPlugin::PlayerPlugin(audioMasterCallback audioMaster) : OS(audioMaster) {}

PlayerPlugin::~PlayerPlugin() = default;

void PlayerPlugin::setParameter(std::int32_t index, float value) {
    OS::setParameter(index, value);
}

void PlayerPlugin::setEditorCursor(int kind) {
    OS::setEditorCursor(kind);
}

} // namespace kuvaro
