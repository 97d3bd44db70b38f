// SPDX-License-Identifier: GPL-2.0-or-later
// `kuvaro-lv2-host render`: plays a Standard MIDI File through an LV2 bundle's plug-in block by block, in
// the order and at the frames `kuvaro-host render` uses for a VST 2 plug-in, and writes the eight outputs;
// optionally writes the program the plug-in's state holds afterwards.
// Threads: CT, the host's main thread, which also renders.
#pragma once

#include "host/RenderSettings.h"

#include <iosfwd>
#include <string>

namespace kuvaro::host {

struct Lv2RenderOptions : RenderSettings {
    std::string bundle;
    std::string uri = "urn:halvo:kuvaro";
    std::string saveChunk; // where the program saved after the render goes, or empty
};

// Parses the command line after "render"; on failure error says what is wrong.
bool parseLv2RenderOptions(int argc, char** argv, Lv2RenderOptions& options, std::string& error);

int runLv2Render(const Lv2RenderOptions& options, std::ostream& out, std::ostream& err);

} // namespace kuvaro::host
