// SPDX-License-Identifier: GPL-2.0-or-later
// kuvaro-host: a command-line VST 2 host for the instrument.
#include "host/InfoCommand.h"

#include <cstring>
#include <iostream>
#include <string>

namespace {

int usage(std::ostream& out, int status) {
    out << "usage: kuvaro-host info PLUGIN [--json]\n"
           "  info    load PLUGIN and print what it reports to a host\n";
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
    if (command == "info") {
        std::string plugin;
        bool json = false;
        for (int i = 2; i < argc; ++i) {
            if (std::strcmp(argv[i], "--json") == 0) {
                json = true;
            } else if (plugin.empty()) {
                plugin = argv[i];
            } else {
                std::cerr << "kuvaro-host: unexpected argument " << argv[i] << "\n";
                return usage(std::cerr, 2);
            }
        }
        if (plugin.empty()) {
            return usage(std::cerr, 2);
        }
        return kuvaro::host::runInfo(plugin, json, std::cout, std::cerr);
    }
    std::cerr << "kuvaro-host: unknown command " << command << "\n";
    return usage(std::cerr, 2);
}
