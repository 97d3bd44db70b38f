// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/demo/library/LibraryModel.h"

#include <algorithm>
#include <cctype>
#include <cmath>

namespace kuvaro::demo {
namespace {

// Holds the naming and timing rules for samples: reading a tempo from a name, turning bars into
// frames, and comparing names without regard to case.
std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

} // namespace

double tempoInName(const std::string& name) {
    const std::string text = lower(name);
    // A "bpm" with no digit directly before it is passed over and the search goes on: "EP Stabs
    // 124bpm" gives 124.
    for (std::size_t at = text.find("bpm"); at != std::string::npos; at = text.find("bpm", at + 1)) {
        std::size_t digits = at;
        while (digits > 0 && std::isdigit(static_cast<unsigned char>(text[digits - 1]))) {
            --digits;
        }
        if (digits < at) {
            return std::stod(text.substr(digits, at - digits));
        }
    }
    return 0.0;
}

std::size_t loopFrames(double bpm, int bars, int rate) {
    // Four bars at 90 bpm and 44100 Hz are 16 beats, or 470400 frames.
    return static_cast<std::size_t>(std::llround(bars * kBeatsPerBar * 60.0 / bpm * rate));
}

std::string fileName(const SampleRecipe& sample) {
    return sample.name + ".wav";
}

bool nameOrderLess(const std::string& a, const std::string& b) {
    return lower(a) < lower(b);
}

} // namespace kuvaro::demo
