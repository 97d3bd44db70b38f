// SPDX-License-Identifier: GPL-2.0-or-later
#include "instrument/ParameterText.h"

#include "engine/TickFormulas.h"
#include "record/SlotParameters.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace kuvaro {
namespace {

// Size of the caller's buffer, terminator included. copyText cuts to it, so neither public
// function can write past a buffer this large, whatever a formula or menu yields.
constexpr std::size_t kTextSize = kParameterTextLength + 1;

// Cuts silently: a 12-character source keeps its first 8.
void copyText(char* text, const char* source) {
    const std::size_t length = std::min(std::strlen(source), kTextSize - 1);
    std::memcpy(text, source, length);
    text[length] = 0;
}

// Fixed-point with the given decimals and a decimal point whatever the host's locale; a value that rounds to
// zero shows no sign.
void copyNumber(char* text, float value, int decimals) {
    char digits[32];
    // Right for 0 or 1 decimals only, the two counts used here; a third would need its own scale.
    const double scale = decimals > 0 ? 10.0 : 1.0;
    double v = static_cast<double>(value);
    // With one decimal, -0.04 gives 0.4 here and becomes plain zero; otherwise it would print as
    // "-0.0".
    if (std::abs(v) * scale < 0.5) {
        v = 0.0;
    }
    // to_chars writes no terminator, so one byte is held back for it.
    const auto result =
        std::to_chars(digits, digits + sizeof digits - 1, v, std::chars_format::fixed, decimals);
    *result.ptr = 0;
    copyText(text, digits);
}

// One decimal below 100, whole numbers above, so that every length and frequency fits.
void copyMagnitude(char* text, float value) {
    // The choice is made before rounding: 99.96 shows as "100.0", 100 as "100".
    copyNumber(text, value, value < 100.0f ? 1 : 0);
}

void copyPercent(char* text, float fraction) {
    copyNumber(text, clampedTo(fraction, 0.0f, 1.0f) * 100.0f, 1);
}

template <std::size_t N> const char* entry(const char* const (&entries)[N], float value) {
    // N comes from the array itself, so the last index passed on follows the menu's length.
    return entries[truncatedIndex(value, static_cast<std::int32_t>(N) - 1)];
}

void copyDecibels(char* text, float volume) {
    const float gain = gainCurve(clampedTo(volume, 0.0f, 1.0f));
    // Silence has no finite logarithm. The negated test also sends a NaN gain here.
    if (!(gain > 0.0f)) {
        copyText(text, "-inf");
        return;
    }
    // A gain of 0.5 gives -6.02 and shows as "-6.0".
    copyNumber(text, 20.0f * std::log10(gain), 1);
}

void copyOutputPair(char* text, float outpu) {
    const std::int32_t first = firstOutputOfPair(outpu) + 1;
    // Each output is a single digit, which holds for 8 outputs: a zero-based first output of 6
    // reads "7+8".
    const char pair[] = {static_cast<char>('0' + first), '+', static_cast<char>('0' + first + 1), 0};
    copyText(text, pair);
}

} // namespace

int quantizeChoice(float value) {
    // The factor stays just under 7 so that a full 1.0 truncates to 6, the last choice; 0.5 gives
    // 3.495, choice 3.
    return truncatedIndex(6.99f * value, 6);
}

void parameterDisplay(std::int32_t index, float value, char* text) {
    // Set first, so an early return or an unmatched case still leaves a terminated text.
    text[0] = 0;
    if (index < 0 || index >= kParameterCount) {
        return;
    }
    // The remainder drops the slot, so every slot shares these cases.
    switch (static_cast<SlotParam>(index % kParamsPerSlot)) {
    case Start:
    case End:
    case Reson:
        copyPercent(text, value);
        break;
    case Attac:
    case Relea:
        // At the controllers' reset scale; one control tick is 1 ms of output.
        copyMagnitude(text, segmentTicks(value, 1.0f));
        break;
    case Volum:
        copyDecibels(text, value);
        break;
    case PbMde:
        copyText(text, playsOnce(value) ? "one-shot" : "loop");
        break;
    case Rever:
        copyText(text, playsReversed(value) ? "reverse" : "forward");
        break;
    case FltAc:
        copyText(text, filterSwitchedOn(value) ? "on" : "off");
        break;
    case FltTp:
        copyText(text, entry(kFilterTypeEntries, value));
        break;
    case FltSl:
        copyText(text, entry(kSlopeEntries, value));
        break;
    case Cutof:
        copyMagnitude(text, cutoffHz(clampedTo(value, 0.0f, 1.0f)));
        break;
    case Lock:
        copyText(text, keepsLength(value) ? "on" : "off");
        break;
    case Quant: {
        // The menu's separator is no choice: choice c is entry c + 1 from "1 bar" on.
        const int choice = quantizeChoice(value);
        copyText(text, kQuantizeEntries[choice == 0 ? 0 : choice + 1]);
        break;
    }
    case Outpu:
        copyOutputPair(text, value);
        break;
    }
}

void parameterLabel(std::int32_t index, char* text) {
    // Ordered by SlotParam value, and must stay in step with the units parameterDisplay formats
    // in.
    static constexpr const char* kLabels[kParamsPerSlot] = {"%", "%", "ms", "dB", "ms", "", "", "",
                                                            "",  "",  "Hz", "%",  "",   "", ""};
    // The range test comes first because a negative index would give a negative remainder and read
    // before the table.
    copyText(text, index >= 0 && index < kParameterCount ? kLabels[index % kParamsPerSlot] : "");
}

} // namespace kuvaro
