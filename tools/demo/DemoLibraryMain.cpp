// SPDX-License-Identifier: GPL-2.0-or-later
// kuvaro-demo-library OUT_DIR: synthesises the demo library into a folder tree of WAV files for kuvaro-zbk.
#include "tools/demo/library/DemoLibrary.h"
#include "tools/demo/library/LibraryWriter.h"

#include <chrono>
#include <cstdio>
#include <exception>
#include <string>

// Builds the library description, checks it, and only then synthesises it into the given folder,
// so a library with problems writes nothing. Messages go to stderr and the closing summary to
// stdout. The exit status is 0 for success or --help, 1 for a failure and 2 for wrong usage.
int main(int argc, char** argv) {
    using namespace kuvaro::demo;
    if (argc != 2 || std::string(argv[1]) == "--help") {
        std::fprintf(stderr,
                     "usage: kuvaro-demo-library OUT_DIR\n"
                     "Synthesises the demo library into OUT_DIR/<Category>/<Sub-category>/<Name>.wav.\n");
        // Two arguments can only mean --help here, which is not an error.
        return argc == 2 ? 0 : 2;
    }
    try {
        const auto started = std::chrono::steady_clock::now();
        const Library library = demoLibrary();
        const std::vector<std::string> problems = checkLibrary(library);
        // Prints the whole list before giving up, so one run shows every problem found.
        for (const std::string& problem : problems) {
            std::fprintf(stderr, "kuvaro-demo-library: %s\n", problem.c_str());
        }
        if (!problems.empty()) {
            return 1;
        }
        LibraryStatistics statistics;
        std::string error;
        if (!writeLibrary(library, argv[1], statistics, error)) {
            std::fprintf(stderr, "kuvaro-demo-library: %s\n", error.c_str());
            return 1;
        }
        // Covers building, checking and writing; the steady clock is unaffected by changes to the
        // system time.
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::printf(
            "kuvaro-demo-library: %d samples in %zu categories, %.1f s of audio, %.1f MB, written to %s "
            "in %.1f s\n",
            statistics.samples, library.size(), statistics.seconds,
            static_cast<double>(statistics.bytes) / 1e6, argv[1], elapsed);
        return 0;
    } catch (const std::exception& failure) {
        // Only a fault in the tables themselves (a bad note or chord name) ends up here.
        std::fprintf(stderr, "kuvaro-demo-library: %s\n", failure.what());
        return 1;
    }
}
