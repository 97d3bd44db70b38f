// SPDX-License-Identifier: GPL-2.0-or-later
// Running the content tool as a user does, and the audio files its tests read and write.
#pragma once

#include "support/TempFolder.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sndfile.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace kuvaro {

namespace fs = std::filesystem;

struct ToolRun {
    int status;
    std::string output;
};

// Runs kuvaro-zbk through the shell, after shell commands in setup (such as a file size limit).
inline ToolRun runTool(const std::string& arguments, const test::TempFolder& folder,
                       const std::string& setup = "") {
    const std::string log = folder.file("tool.log");
    const int status =
        std::system((setup + std::string(KUVARO_ZBK_TOOL) + " " + arguments + " >" + log + " 2>&1").c_str());
    std::ifstream in(log);
    std::stringstream text;
    text << in.rdbuf();
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, text.str()};
}

// A test tone with a different pitch per channel, written in the given format.
inline void writeSource(const fs::path& file, int rate, int channels, int format, sf_count_t frames) {
    fs::create_directories(file.parent_path());
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* sound = sf_open(file.c_str(), SFM_WRITE, &info);
    ASSERT_NE(sound, nullptr) << sf_strerror(nullptr);
    std::vector<double> samples(static_cast<std::size_t>(frames * channels));
    for (sf_count_t i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            samples[static_cast<std::size_t>(i * channels + c)] =
                0.5 * std::sin(2 * M_PI * (220.0 * (c + 1)) * static_cast<double>(i) / rate);
        }
    }
    sf_writef_double(sound, samples.data(), frames);
    sf_close(sound);
}

struct Audio {
    SF_INFO info{};
    std::vector<short> samples;
};

inline Audio readAudio(const fs::path& file) {
    Audio audio;
    SNDFILE* sound = sf_open(file.c_str(), SFM_READ, &audio.info);
    if (!sound) {
        return audio;
    }
    audio.samples.resize(static_cast<std::size_t>(audio.info.frames * audio.info.channels));
    sf_readf_short(sound, audio.samples.data(), audio.info.frames);
    sf_close(sound);
    return audio;
}

} // namespace kuvaro
