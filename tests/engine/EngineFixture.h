// SPDX-License-Identifier: GPL-2.0-or-later
// A program, a loaded-sample table with small synthetic samples, a guard and an engine, for the engine's
// tests and benchmarks.
#pragma once

#include "engine/SoundEngine.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace kuvaro::test {

// The values of one synthetic sample, frame by frame; guard values included so that the interpolation's
// reads past the ends are visible.
struct SampleShape {
    std::int32_t length = 64;
    bool stereo = false;
    std::int32_t sampleRate = 44100;
    std::uint32_t seed = 1; // pseudo-random content
};

class EngineFixture {
public:
    EngineFixture();

    // Gives the slot a selection of its own and puts a matching loaded sample into the table.
    const LoadedSample& loadSlot(int slot, const SampleShape& shape);
    // Every value of a sample, guards included, set to one constant.
    void fillConstant(int slot, std::int16_t value);

    void setParam(int slot, SlotParam param, float value) { program.setParam(slot, param, value); }

    // Eight zeroed output buffers of `frames` frames.
    void clearOutputs(std::int32_t frames);
    float* const* outputs() { return pointers_; }
    const std::vector<float>& output(int index) const { return buffers_[index]; }

    Program program{};
    LoadedSampleTable table;
    AudioGuard guard;
    std::unique_ptr<SoundEngine> engine;

private:
    std::vector<std::int16_t> blocks_[kSlotCount];
    std::vector<float> buffers_[8];
    float* pointers_[8]{};
};

int countVoices(const SoundEngine& engine, VoiceState state);

// A block's timed MIDI messages, built up one three-byte message at a time.
class MidiList {
public:
    MidiList& add(std::int32_t deltaFrames, int status, int data1, int data2);
    const MidiMessage* messages() const { return midi_.data(); }
    int count() const { return static_cast<int>(midi_.size()); }
    void clear() { midi_.clear(); }

private:
    std::vector<MidiMessage> midi_;
};

} // namespace kuvaro::test
