// SPDX-License-Identifier: GPL-2.0-or-later
// What the tests of the host's time play, through either format: the test sample on four slots and output
// pairs, a two-bar loop recorded at 120 BPM, and where an output starts to sound.
#pragma once

#include "content/ZbkWriter.h"
#include "record/Program.h"
#include "support/TestLibrary.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace kuvaro::test {

// The first frame from `from` on that is not silent, -1 for none.
inline int firstSounding(const std::vector<float>& output, std::size_t from = 0) {
    for (std::size_t i = from; i < output.size(); ++i) {
        if (output[i] != 0.0f) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// The test sample in slots 24..27 on the four output pairs: slot 24 as it is, 25 filtered, 26 reversed with
// an attack, 27 with a release.
inline Program fourSlotProgram(bool oneShot) {
    Program program = testProgram();
    for (int slot = 25; slot <= 27; ++slot) {
        program.selections[slot] = program.selections[24];
    }
    for (int slot = 24; slot <= 27; ++slot) {
        program.setParam(slot, Outpu, static_cast<float>(slot - 24));
        program.setParam(slot, PbMde, oneShot ? 1.0f : 0.0f);
    }
    program.setParam(25, FltAc, 1.0f);
    program.setParam(25, Cutof, 0.5f);
    program.setParam(26, Rever, 1.0f);
    program.setParam(26, Attac, 0.2f);
    program.setParam(27, Relea, 0.3f);
    return program;
}

constexpr std::int32_t kLoopFrames = 176400; // two bars of 4/4 at 120 BPM, 44.1 kHz

// folder/KUVARO-DEMO.zbk holding one loop: a sine, two bars long at 120 BPM.
inline bool writeLoopLibrary(const std::string& folder) {
    std::vector<std::int16_t> loop(kLoopFrames);
    for (std::int32_t i = 0; i < kLoopFrames; ++i) {
        loop[static_cast<std::size_t>(i)] = static_cast<std::int16_t>(12000.0 * std::sin(i * 0.0628));
    }
    ZbkWriter writer;
    const int category = writer.addCategory("Loops");
    const int sub = writer.addSubCategory(category, "Two bars");
    ZbkSampleInfo info;
    info.name = "Sine 120bpm";
    info.tempo = 120.0f;
    writer.addSample(category, sub, info, {loop});
    return writer.write(folder + "/KUVARO-DEMO.zbk");
}

} // namespace kuvaro::test
