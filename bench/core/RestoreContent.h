// SPDX-License-Identifier: GPL-2.0-or-later
// What the restore benchmarks' synthesised libraries are made of: a stereo loop's channels (a decaying
// 1500 Hz hit on each beat over a 110 Hz tone), and the plug-in pointed at the folder the library is in.
// Threads: the benchmark's main thread.
#pragma once

#include "support/TempFolder.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <vector>

namespace kuvaro::bench {

// One channel of a loop at tempo BPM, 44.1 kHz; sign -1 gives the other channel.
inline std::vector<std::int16_t> loopChannel(std::size_t frames, double tempo, double sign) {
    std::vector<std::int16_t> values(frames);
    const double beat = 60.0 / tempo * 44100.0;
    for (std::size_t f = 0; f < frames; ++f) {
        const double inBeat = std::fmod(static_cast<double>(f), beat) / 44100.0;
        const double v = 0.5 * std::exp(-inBeat * 40.0) * std::sin(2.0 * M_PI * 1500.0 * inBeat) +
                         0.2 * std::sin(2.0 * M_PI * 110.0 * static_cast<double>(f) / 44100.0);
        values[f] = static_cast<std::int16_t>(std::lround(sign * v * 32767.0));
    }
    return values;
}

// A stereo loop's two channels, as a library's sample takes them.
inline std::vector<std::vector<std::int16_t>> stereoLoop(std::size_t frames, double tempo) {
    return {loopChannel(frames, tempo, 1.0), loopChannel(frames, tempo, -1.0)};
}

// Plug-ins made from now on read their content file from folder and their settings from a folder in it,
// with no display to open an editor or a message on.
inline void useContentFolder(const test::TempFolder& folder) {
    std::filesystem::create_directories(folder.file("config"));
    ::setenv("KUVARO_CONTENT_PATH", (folder.path().string() + "/").c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", folder.file("config").c_str(), 1);
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
}

} // namespace kuvaro::bench
