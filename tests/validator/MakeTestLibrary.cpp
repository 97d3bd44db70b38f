// SPDX-License-Identifier: GPL-2.0-or-later
// Writes a small content library for the validator's runs: two categories of loud, steady loops (stereo and
// mono, plain and scrambled), so that every note of the browse bank sounds in every block.
#include "content/ZbkWriter.h"

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// A chord with a small offset: never exactly zero over a block, as a lost-block check needs.
std::vector<std::int16_t> tone(int frames, double frequency, double phase) {
    std::vector<std::int16_t> values(static_cast<std::size_t>(frames));
    for (int i = 0; i < frames; ++i) {
        const double t = i / 44100.0;
        const double v = 0.3 * std::sin(2 * M_PI * frequency * t + phase) +
                         0.2 * std::sin(2 * M_PI * frequency * 1.5 * t) + 0.05;
        values[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(v * 32767.0);
    }
    return values;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s FOLDER\n", argv[0]);
        return 2;
    }
    kuvaro::ZbkWriter writer;
    const int loops = writer.addCategory("Alpha Loops");
    const int other = writer.addCategory("Beta Phrases");
    const int sub = writer.addSubCategory(loops, "Steady");
    writer.addSubCategory(loops, "Second");
    const int phrases = writer.addSubCategory(other, "Phrases");
    for (int i = 0; i < 24; ++i) {
        kuvaro::ZbkSampleInfo info;
        info.name = "Loop " + std::to_string(i + 1);
        info.tempo = 100.0f + 5.0f * static_cast<float>(i % 8);
        info.scrambled = i % 3 == 0;
        const int frames = 22050 + 1000 * (i % 5);
        const double frequency = 110.0 * (1 + i % 6);
        if (i % 4 == 3) {
            writer.addSample(loops, sub, info, {tone(frames, frequency, 0.0)});
        } else {
            writer.addSample(loops, sub, info, {tone(frames, frequency, 0.0), tone(frames, frequency, 1.0)});
        }
    }
    kuvaro::ZbkSampleInfo phrase;
    phrase.name = "Phrase";
    writer.addSample(other, phrases, phrase, {tone(44100, 220.0, 0.5), tone(44100, 330.0, 0.0)});
    std::filesystem::create_directories(argv[1]);
    const std::string path = std::string(argv[1]) + "/KUVARO-DEMO.zbk";
    if (!writer.write(path)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}
