// SPDX-License-Identifier: GPL-2.0-or-later
#include "engine/EngineFixture.h"

namespace kuvaro::test {

// Builds a playable engine without sample files: the same plain settings in every slot, synthetic
// samples in memory the fixture owns, and output buffers that a block adds into. The engine works
// on the fixture's own program and table, so a slot loaded or a parameter set after construction
// still reaches it. Call clearOutputs with at least the block's frame count before process, since
// it sizes the buffers and sets their pointers.
EngineFixture::EngineFixture() {
    for (int slot = 0; slot < kSlotCount; ++slot) {
        program.selections[slot] = emptySelection();
        program.setParam(slot, Start, 0.0f);
        program.setParam(slot, End, 1.0f);
        program.setParam(slot, Volum, 0.8f);
        program.setParam(slot, Cutof, 1.0f);
        program.setParam(slot, Quant, 5.0f / 7.0f);
    }
    engine = std::make_unique<SoundEngine>(program, table, guard);
    engine->setSampleRate(44100.0f);
    engine->reset();
}

const LoadedSample& EngineFixture::loadSlot(int slot, const SampleShape& shape) {
    SlotSelection key = emptySelection();
    key.category = static_cast<std::int8_t>(slot / 24);
    key.subCategory = static_cast<std::int8_t>(slot % 24);
    key.sample = static_cast<std::int8_t>(slot % 24);
    program.selections[slot] = key;

    const int channels = shape.stereo ? 2 : 1;
    std::vector<std::int16_t>& block = blocks_[slot];
    // Three extra frames hold the guards: a mono sample of 64 frames has 67 values, one before
    // data and two after its last frame.
    block.assign(static_cast<std::size_t>(shape.length + 3) * channels, 0);
    std::uint32_t state = shape.seed * 2654435761u + 12345u;
    for (std::int16_t& value : block) {
        // Unsigned arithmetic wraps by definition, so a given seed yields the same content on
        // every run.
        state = state * 1664525u + 1013904223u;
        value = static_cast<std::int16_t>(state >> 16);
    }

    LoadedSample& entry = table.entries[slot];
    entry = LoadedSample{};
    entry.header.sampleRate = shape.sampleRate;
    entry.header.length = shape.length;
    entry.header.lengthFloat = static_cast<float>(shape.length);
    entry.header.flags = shape.stereo ? kSampleFlagStereo : 0;
    entry.header.tempo = 120.0f;
    entry.data = block.data() + 1;
    entry.block = block.data();
    entry.key = key;
    entry.refCount = 1;
    return entry;
}

void EngineFixture::fillConstant(int slot, std::int16_t value) {
    // Writes in place, so the table entry's pointers stay valid; a slot that was never loaded has
    // no values to change.
    for (std::int16_t& v : blocks_[slot]) {
        v = value;
    }
}

void EngineFixture::clearOutputs(std::int32_t frames) {
    for (int i = 0; i < 8; ++i) {
        buffers_[i].assign(static_cast<std::size_t>(frames), 0.0f);
        // assign may move the storage, so the pointer has to be taken again after it.
        pointers_[i] = buffers_[i].data();
    }
}

int countVoices(const SoundEngine& engine, VoiceState state) {
    int count = 0;
    for (int i = 0; i < kVoiceCount; ++i) {
        if (engine.voices()[i].state == state) {
            ++count;
        }
    }
    return count;
}

MidiList& MidiList::add(std::int32_t deltaFrames, int status, int data1, int data2) {
    const std::uint8_t bytes[3] = {static_cast<std::uint8_t>(status), static_cast<std::uint8_t>(data1),
                                   static_cast<std::uint8_t>(data2)};
    midi_.push_back(makeMidiMessage(deltaFrames, bytes, 3));
    return *this;
}

} // namespace kuvaro::test
