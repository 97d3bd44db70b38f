// SPDX-License-Identifier: GPL-2.0-or-later
// The instrument's whole stored state: one plain, packed, little-endian record that the host chunk and the
// program file carry byte for byte. Values are read and written whole through atomic references (RT and
// CT); selections change only under the audio guard (CT, OFF for the audio side); the helpers are pure.
#pragma once

#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace kuvaro {

static_assert(std::endian::native == std::endian::little, "the stored records are little-endian");

constexpr int kSlotCount = 48;
constexpr int kParamsPerSlot = 15;
constexpr int kParameterCount = kSlotCount * kParamsPerSlot;
constexpr int kBrowseBankFirst = 0; // slots 0..23, notes 36..59
constexpr int kUserBankFirst = 24;  // slots 24..47, notes 60..83
constexpr int kBankSize = 24;
constexpr int kFirstSlotNote = 36;

// The 15 parameters of a slot; parameter index = slot * 15 + number.
enum SlotParam : int {
    Start = 0,
    End = 1,
    Attac = 2,
    Volum = 3,
    Relea = 4,
    PbMde = 5,
    Rever = 6,
    FltAc = 7,
    FltTp = 8,
    FltSl = 9,
    Cutof = 10,
    Reson = 11,
    Lock = 12,
    Quant = 13,
    Outpu = 14,
};

constexpr int parameterIndex(int slot, SlotParam param) {
    return slot * kParamsPerSlot + param;
}

// Which sample a slot holds and what it is prepared for. What of it decides the audio (sameAudio) is the key
// of a loaded sample.
struct SlotSelection {
    std::int8_t category;    // 0..24, -1 none
    std::int8_t subCategory; // 0..63, -1 none
    std::int8_t sample;      // 0..23, -1 none
    std::uint8_t unused0;
    float tempo;              // beats per minute the sample is prepared for
    std::int32_t transpose;   // semitones
    std::int32_t fineTune;    // cents
    std::int32_t stretchMode; // 1 one band, 3 several bands
    std::uint8_t inversePitch;
    std::uint8_t unused1[3];

    // Loadable only when none of the three index bytes is 0xFF.
    bool isLoadable() const { return category != -1 && subCategory != -1 && sample != -1; }
};

static_assert(sizeof(SlotSelection) == 24);
static_assert(offsetof(SlotSelection, category) == 0);
static_assert(offsetof(SlotSelection, subCategory) == 1);
static_assert(offsetof(SlotSelection, sample) == 2);
static_assert(offsetof(SlotSelection, unused0) == 3);
static_assert(offsetof(SlotSelection, tempo) == 4);
static_assert(offsetof(SlotSelection, transpose) == 8);
static_assert(offsetof(SlotSelection, fineTune) == 12);
static_assert(offsetof(SlotSelection, stretchMode) == 16);
static_assert(offsetof(SlotSelection, inversePitch) == 20);
static_assert(offsetof(SlotSelection, unused1) == 21);

// The empty selection: FF FF FF 00, 120.0, 0, 0, 1, 0, unused 0.
constexpr SlotSelection emptySelection() {
    return SlotSelection{-1, -1, -1, 0, 120.0f, 0, 0, 1, 0, {0, 0, 0}};
}

// The tempos the editor lets a slot be prepared for; a restored state is held to them as well.
inline constexpr float kLowestSlotTempo = 60.0f;
inline constexpr float kHighestSlotTempo = 240.0f;

// The tempo bounded to kLowestSlotTempo..kHighestSlotTempo; one that is no number becomes 120, the tempo of
// an empty selection.
float boundedSlotTempo(float tempo);

// Selections are compared as keys in all 24 bytes.
inline bool sameKey(const SlotSelection& a, const SlotSelection& b) {
    return std::memcmp(&a, &b, sizeof(SlotSelection)) == 0;
}

// The shift in semitones a selection's audio is converted by: fine tune x 0.01 + transpose, in 32-bit floats.
inline float semitoneShift(const SlotSelection& selection) {
    return static_cast<float>(selection.fineTune) * 0.01f + static_cast<float>(selection.transpose);
}

// The selection with only what decides its audio: the unused bytes cleared, the stretch mode as one band (1)
// or several (3), the inverse-pitch flag as 0 or 1, and 0 where there is no shift for it to act on.
inline SlotSelection audioKey(const SlotSelection& selection) {
    SlotSelection key = selection;
    key.unused0 = 0;
    key.unused1[0] = key.unused1[1] = key.unused1[2] = 0;
    key.stretchMode = selection.stretchMode == 1 ? 1 : 3;
    key.inversePitch = selection.inversePitch != 0 && semitoneShift(selection) != 0.0f ? 1 : 0;
    return key;
}

// Any thread: whether two selections give the same audio, so that they share one loaded sample. Beside
// audioKey, a transpose and fine tune that make the same shift count as the same.
inline bool sameAudio(const SlotSelection& a, const SlotSelection& b) {
    SlotSelection x = audioKey(a);
    SlotSelection y = audioKey(b);
    if (semitoneShift(x) == semitoneShift(y)) {
        x.transpose = y.transpose;
        x.fineTune = y.fineTune;
    }
    return sameKey(x, y);
}

struct Program {
    char name[32];
    float values[kParameterCount];
    SlotSelection selections[kSlotCount];

    // Parameter values are written by the host, the editor and MIDI controllers while the audio thread reads
    // them; each access is one whole relaxed atomic float so the record stays plain.
    float value(int index) const {
        return std::atomic_ref<float>(const_cast<float&>(values[index])).load(std::memory_order_relaxed);
    }
    void setValue(int index, float v) {
        std::atomic_ref<float>(values[index]).store(v, std::memory_order_relaxed);
    }
    float param(int slot, SlotParam p) const { return value(parameterIndex(slot, p)); }
    void setParam(int slot, SlotParam p, float v) { setValue(parameterIndex(slot, p), v); }
};

static_assert(sizeof(Program) == 4064);
static_assert(offsetof(Program, name) == 0);
static_assert(offsetof(Program, values) == 32);
static_assert(offsetof(Program, selections) == 2912);
static_assert(std::atomic_ref<float>::required_alignment <= alignof(float));

constexpr std::size_t kProgramSize = sizeof(Program);

// Copies min(size, kProgramSize) bytes of a stored program over program, each byte to its place: the name and
// the selections byte for byte, every parameter value as one whole float (a value the bytes cover only in
// part keeps its other bytes), so that a thread reading values meanwhile never meets a torn one. data may be
// the program itself.
void copyProgramBytes(Program& program, const void* data, std::size_t size);

} // namespace kuvaro
