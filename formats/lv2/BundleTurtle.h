// SPDX-License-Identifier: GPL-2.0-or-later
// The Turtle of the KUVARO.lv2 bundle, written from the port layout and the parameter table at build time
// so that the bundle always describes the binary built beside it. CT.
#pragma once

#include <ostream>

namespace kuvaro::lv2 {

// manifest.ttl: the plug-in and its UI, with their binaries, pointing at the plug-in's file.
void writeManifest(std::ostream& out, const char* pluginTurtle);
// The plug-in's file: its ports, port groups, features, extensions and the UI's requirements.
void writePluginTurtle(std::ostream& out);

} // namespace kuvaro::lv2
