// SPDX-License-Identifier: GPL-2.0-or-later
// `kuvaro-host render`: plays a Standard MIDI File through the plug-in block by block and writes the result.
// Threads: CT, the host's main thread, which also renders (a host of one thread).
#pragma once

#include "host/RenderSettings.h"
#include "host/SongLength.h"

#include <iosfwd>
#include <string>

namespace kuvaro::host {

struct RenderOptions : RenderSettings {
    std::string plugin;
    bool mixdown = false; // a stereo mixdown of the four pairs instead of the eight outputs
    double maxSeconds = kDefaultMaxSongSeconds; // longer songs are refused
    std::ostream* progress = nullptr;           // a progress line for long renders (a terminal)
};

// Parses the command line after "render"; on failure error says what is wrong.
bool parseRenderOptions(int argc, char** argv, RenderOptions& options, std::string& error);

int runRender(const RenderOptions& options, std::ostream& out, std::ostream& err);

} // namespace kuvaro::host
