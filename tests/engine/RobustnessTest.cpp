// SPDX-License-Identifier: GPL-2.0-or-later
// Strange input never makes the engine read outside a sample, hang or produce non-finite sound: stored
// parameters of any float value, tiny samples, unusual recorded and host rates, and random MIDI.
#include "engine/EngineFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kuvaro::test {
namespace {

// Sixty rounds each build a fresh fixture, fill slots 24 to 47 with random sample shapes and
// parameters, and then feed twelve blocks of MIDI, direct keyboard notes and rendering. The
// outputs and the final voice positions are checked once, after the round's last block. Every
// choice comes from one generator with a fixed seed, so an added or removed draw changes all the
// later rounds.
constexpr float kOddValues[] = {std::numeric_limits<float>::quiet_NaN(),
                                std::numeric_limits<float>::infinity(),
                                -std::numeric_limits<float>::infinity(),
                                -1.0f,
                                0.0f,
                                0.001f,
                                0.5f,
                                0.999f,
                                1.0f,
                                1.0000001f,
                                3.0f,
                                7.0f,
                                1e30f};
constexpr std::int32_t kLengths[] = {1, 2, 3, 5, 64};
constexpr std::int32_t kRecordedRates[] = {1, 8000, 22050, 44100, 48000, 192000, 2000000000, 0, -5};
constexpr float kHostRates[] = {44100.0f, 48000.0f, 8000.0f, 1000.0f, 192000.0f};

// The arithmetic wraps modulo 2^32. With an odd multiplier and an odd increment the lowest bit of
// the state simply alternates, so the low eight bits are dropped before callers take small
// remainders such as % 2.
struct Random {
    std::uint32_t state;
    std::uint32_t next() {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    }
    template <typename T, std::size_t N> T pick(const T (&values)[N]) { return values[next() % N]; }
};

TEST(Robustness, OddParametersSamplesAndRatesStayInsideAndFinite) {
    Random random{12345};
    for (int round = 0; round < 60; ++round) {
        EngineFixture fx;
        fx.engine->setSampleRate(random.pick(kHostRates));
        for (int slot = 24; slot < 48; ++slot) {
            fx.loadSlot(slot, SampleShape{random.pick(kLengths), random.next() % 2 == 0,
                                          random.pick(kRecordedRates), random.next()});
            for (int p = 0; p < kParamsPerSlot; ++p) {
                // About a third of the parameters get an odd value, the others a step from 0 to 1
                // inclusive (999 / 999).
                const float v = random.next() % 3 == 0 ? random.pick(kOddValues)
                                                       : static_cast<float>(random.next() % 1000) / 999.0f;
                fx.setParam(slot, static_cast<SlotParam>(p), v);
            }
        }
        fx.clearOutputs(300);
        for (int block = 0; block < 12; ++block) {
            MidiList list;
            for (int e = 0; e < 6; ++e) {
                const int status = static_cast<int>(0x80 + (random.next() % 7) * 0x10);
                // Offsets run from -50 to 349, so events fall before and beyond a block of at most
                // 299 frames, and data bytes reach 255, past MIDI's limit of 127.
                list.add(static_cast<std::int32_t>(random.next() % 400) - 50, status,
                         static_cast<int>(random.next() % 256), static_cast<int>(random.next() % 256));
            }
            fx.engine->processMidi(list.messages(), list.count());
            fx.engine->keyboardNote(static_cast<int>(random.next() % 100), random.pick(kOddValues));
            // A block may have zero frames; the longest, 299, fits the 300 cleared above.
            fx.engine->process(fx.outputs(), static_cast<std::int32_t>(random.next() % 300));
        }
        for (int out = 0; out < 8; ++out) {
            for (float s : fx.output(out)) {
                ASSERT_TRUE(std::isfinite(s)) << "round " << round << ", output " << out;
            }
        }
        for (int v = 0; v < kVoiceCount; ++v) {
            const Voice& voice = fx.engine->voices()[v];
            if (voice.state != VoiceState::Idle && voice.sample != nullptr) {
                const double len = voice.sample->header.length;
                // A position equal to the length is accepted. NaN fails both comparisons and so
                // the assertion.
                ASSERT_TRUE(voice.position >= 0.0 && voice.position <= len)
                    << voice.position << " of " << len;
            }
        }
    }
}

} // namespace
} // namespace kuvaro::test
