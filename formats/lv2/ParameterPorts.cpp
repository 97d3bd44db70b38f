// SPDX-License-Identifier: GPL-2.0-or-later
#include "formats/lv2/ParameterPorts.h"

#include "record/Program.h"
#include "record/SlotParameters.h"

#include <cctype>
#include <cstdio>
#include <iterator>

namespace kuvaro::lv2 {
namespace {

constexpr int kSlotParameterCount = kSlotCount * kParamsPerSlot;

// What a host's parameter list shows after the slot's number; the stored short names are cut to five
// letters for VST 2's eight characters.
constexpr const char* kReadableNames[kParamsPerSlot] = {
    "Start",       "End",          "Attack", "Volume",    "Release", "One Shot", "Reverse", "Filter On",
    "Filter Type", "Filter Slope", "Cutoff", "Resonance", "Lock",    "Quantize", "Output",
};

bool isPercent(int param) {
    return param == Start || param == End || param == Reson;
}

float scaleOf(std::int32_t index) {
    return index >= 0 && index < kSlotParameterCount && isPercent(index % kParamsPerSlot) ? 100.0f : 1.0f;
}

std::string symbolOf(int slot, const char* readable) {
    char text[64];
    std::snprintf(text, sizeof text, "slot%02d_", slot + 1);
    std::string symbol = text;
    for (const char* c = readable; *c; ++c) {
        if (std::isalnum(static_cast<unsigned char>(*c))) {
            symbol += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
        } else if (*c == ' ') {
            symbol += '_';
        }
    }
    return symbol;
}

template <std::size_t N> void menu(ParameterPort& port, const char* const (&entries)[N]) {
    port.integer = true;
    port.enumeration = true;
    port.maximum = static_cast<float>(N - 1);
    for (std::size_t i = 0; i < N; ++i) {
        port.scalePoints.push_back({static_cast<float>(i), entries[i]});
    }
}

// The quantize menu stores choice / 6 over its choices, its separator not counted.
void quantizeMenu(ParameterPort& port) {
    port.enumeration = true;
    int choice = 0;
    for (const char* entry : kQuantizeEntries) {
        if (std::string(entry) != "-") {
            port.scalePoints.push_back({static_cast<float>(choice) / 6.0f, entry});
            ++choice;
        }
    }
}

} // namespace

ParameterPort parameterPort(std::int32_t index) {
    ParameterPort port;
    if (index < 0 || index >= kSlotParameterCount) {
        char text[64];
        std::snprintf(text, sizeof text, "param%03d", static_cast<int>(index));
        port.symbol = text;
        std::snprintf(text, sizeof text, "Parameter %d", static_cast<int>(index) + 1);
        port.name = text;
        return port;
    }
    const int slot = index / kParamsPerSlot;
    const int param = index % kParamsPerSlot;
    char name[64];
    std::snprintf(name, sizeof name, "Slot %02d %s", slot + 1, kReadableNames[param]);
    port.name = name;
    port.symbol = symbolOf(slot, kReadableNames[param]);
    // Outpu keeps its value when a slot gets a sample; a new program holds 0 there.
    port.defaultValue = param < kDefaultedParams ? kSlotDefaults[param] : 0.0f;
    switch (static_cast<SlotParam>(param)) {
    case PbMde:
    case Rever:
    case FltAc:
    case Lock:
        port.toggled = true;
        break;
    case FltTp:
        menu(port, kFilterTypeEntries);
        break;
    case FltSl:
        menu(port, kSlopeEntries);
        break;
    case Outpu:
        menu(port, kOutputEntries);
        break;
    case Quant:
        quantizeMenu(port);
        break;
    default:
        break;
    }
    if (isPercent(param)) {
        port.unit = "pc";
    }
    const float scale = scaleOf(index);
    port.minimum *= scale;
    port.maximum *= scale;
    port.defaultValue *= scale;
    return port;
}

float portValueOf(std::int32_t index, float stored) {
    return stored * scaleOf(index);
}

float storedValueOf(std::int32_t index, float port) {
    return port / scaleOf(index);
}

} // namespace kuvaro::lv2
