// SPDX-License-Identifier: GPL-2.0-or-later
// A one-sample content library and a program that puts its sample into the first user slot, for tests that
// play sound through the built plug-in.
#pragma once

#include "content/ZbkWriter.h"
#include "record/Program.h"
#include "record/SlotParameters.h"

#include <cstring>
#include <string>
#include <vector>

namespace kuvaro::test {

constexpr int kTestSampleFrames = 4410;
constexpr std::int16_t kTestSampleValue = 16384; // 0.5
constexpr float kTestSampleTempo = 120.0f;

// Writes folder/KUVARO-DEMO.zbk holding one mono 44100 Hz sample of a constant 0.5 (easy to find onsets in).
inline bool writeTestLibrary(const std::string& folder) {
    ZbkWriter writer;
    const int category = writer.addCategory("Test");
    const int sub = writer.addSubCategory(category, "Tone");
    ZbkSampleInfo info;
    info.name = "Level 120bpm";
    info.tempo = kTestSampleTempo;
    writer.addSample(category, sub, info, {std::vector<std::int16_t>(kTestSampleFrames, kTestSampleValue)});
    return writer.write(folder + "/KUVARO-DEMO.zbk");
}

// The default program with the test sample in slot 24 (note 60), prepared for its own tempo.
inline Program testProgram() {
    Program program{};
    for (int slot = 0; slot < kSlotCount; ++slot) {
        writeSlotDefaults(program, slot);
        program.selections[slot] = emptySelection();
    }
    SlotSelection& selection = program.selections[kUserBankFirst];
    selection.category = 0;
    selection.subCategory = 0;
    selection.sample = 0;
    selection.tempo = kTestSampleTempo;
    return program;
}

inline std::vector<unsigned char> programBytes(const Program& program) {
    std::vector<unsigned char> bytes(sizeof program);
    std::memcpy(bytes.data(), &program, sizeof program);
    return bytes;
}

} // namespace kuvaro::test
