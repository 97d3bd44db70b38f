// SPDX-License-Identifier: GPL-2.0-or-later
// kuvaro-lv2-turtle BUNDLE_DIR: writes manifest.ttl and KUVARO.ttl into the bundle folder, at build time.
#include "formats/lv2/BundleTurtle.h"

#include <cstdio>
#include <fstream>
#include <string>

namespace {

bool writeFile(const std::string& path, void (*write)(std::ostream&)) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    write(out);
    // Closing before the test matters: buffered text may reach the disk only here, so a full disk
    // shows up in the stream state afterwards. A failed open also leaves that state bad, so the
    // one test below covers opening, writing and closing.
    out.close();
    if (!out) {
        std::fprintf(stderr, "kuvaro-lv2-turtle: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: kuvaro-lv2-turtle BUNDLE_DIR\n");
        return 2;
    }
    const std::string folder = argv[1];
    // The && stops at the first failure: without manifest.ttl, KUVARO.ttl is not attempted.
    const bool written =
        writeFile(folder + "/manifest.ttl",
                  [](std::ostream& out) { kuvaro::lv2::writeManifest(out, "KUVARO.ttl"); }) &&
        writeFile(folder + "/KUVARO.ttl", [](std::ostream& out) { kuvaro::lv2::writePluginTurtle(out); });
    return written ? 0 : 1;
}
