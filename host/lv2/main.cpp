// SPDX-License-Identifier: GPL-2.0-or-later
// kuvaro-lv2-host: a small command-line LV2 host for the instrument's bundle, through lilv.
#include "host/lv2/Lv2RenderCommand.h"

#include <iostream>
#include <string>

namespace {

// Picks the command from the first argument and turns its outcome into the process's exit status.
// Help prints the usage to standard output with status 0; a missing or unknown command, or a line
// that does not parse, prints it to standard error with status 2. Otherwise the status is the
// render's own.
int usage(std::ostream& out, int status) {
    out << "usage: kuvaro-lv2-host render BUNDLE --midi SONG.mid --out OUT.wav [--rate HZ] [--block N]\n"
           "                              [--program FILE.fxp | --chunk FILE] [--content DIR] [--tail "
           "SECONDS]\n"
           "                              [--tempo BPM] [--save-chunk FILE] [--uri PLUGIN_URI]\n"
           "  render  play a MIDI file through the bundle's plug-in (its state restored from the program's\n"
           "          chunk) and write its outputs to a WAV file; --save-chunk writes the program its state\n"
           "          holds afterwards; the plug-in sees the transport playing at the song's tempo map\n"
           "          (120 BPM without), or at --tempo\n";
    return status;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        return usage(std::cerr, 2);
    }
    const std::string command = argv[1];
    if (command == "--help" || command == "-h" || command == "help") {
        return usage(std::cout, 0);
    }
    if (command == "render") {
        kuvaro::host::Lv2RenderOptions options;
        std::string error;
        // Skips the program name and the command, so the parser's argv[0] is already the first
        // real argument: "render a.lv2 --midi s.mid --out o.wav" arrives as 5 arguments starting
        // with a.lv2.
        if (!kuvaro::host::parseLv2RenderOptions(argc - 2, argv + 2, options, error)) {
            std::cerr << "kuvaro-lv2-host: " << error << "\n";
            return usage(std::cerr, 2);
        }
        return kuvaro::host::runLv2Render(options, std::cout, std::cerr);
    }
    std::cerr << "kuvaro-lv2-host: unknown command " << command << "\n";
    return usage(std::cerr, 2);
}
