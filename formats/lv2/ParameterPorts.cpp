// SPDX-License-Identifier: GPL-2.0-or-later
#include "formats/lv2/ParameterPorts.h"

#include "engine/TickFormulas.h"
#include "record/Program.h"
#include "record/SlotParameters.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace kuvaro::lv2 {
namespace {

// Slot parameters fill the indexes from 0 up, slot after slot: index = slot * kParamsPerSlot +
// param. Indexes from this count on have no slot and carry no unit.
constexpr int kSlotParameterCount = kSlotCount * kParamsPerSlot;

// What a host's parameter list shows after the slot's number; the stored short names are cut to five
// letters for VST 2's eight characters.
constexpr const char* kReadableNames[kParamsPerSlot] = {
    "Start",       "End",          "Attack", "Volume",    "Release", "One Shot", "Reverse", "Filter On",
    "Filter Type", "Filter Slope", "Cutoff", "Resonance", "Lock",    "Quantize", "Output",
};

// The unit a port shows its value in: the one of the VST 2 host's text for the parameter, computed by the
// same formulas (engine/TickFormulas.h), at the controllers' reset scale.
enum class Unit { none, percent, milliseconds, decibels, hertz };

// The one place that decides a parameter's unit. The port's range and both conversions ask it, so
// a parameter moved to another unit changes in all of them together.
Unit unitOf(std::int32_t index) {
    if (index < 0 || index >= kSlotParameterCount) {
        return Unit::none;
    }
    switch (static_cast<SlotParam>(index % kParamsPerSlot)) {
    case Start:
    case End:
    case Reson:
        return Unit::percent;
    case Attac:
    case Relea:
        return Unit::milliseconds;
    case Volum:
        return Unit::decibels;
    case Cutof:
        return Unit::hertz;
    default:
        return Unit::none;
    }
}

const char* unitName(Unit unit) {
    switch (unit) {
    case Unit::percent:
        return "pc";
    case Unit::milliseconds:
        return "ms";
    case Unit::decibels:
        return "db";
    case Unit::hertz:
        return "hz";
    case Unit::none:
        break;
    }
    // Null tells parameterPort to leave the range and default in stored values.
    return nullptr;
}

// "Filter On" in the first slot becomes slot01_filter_on. Hosts identify ports by symbol, so
// rewording a readable name also renames the port for saved sessions.
std::string symbolOf(int slot, const char* readable) {
    char text[64];
    std::snprintf(text, sizeof text, "slot%02d_", slot + 1);
    std::string symbol = text;
    for (const char* c = readable; *c; ++c) {
        // The cast is required: isalnum and tolower are undefined for negative char values.
        if (std::isalnum(static_cast<unsigned char>(*c))) {
            symbol += static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
        } else if (*c == ' ') {
            symbol += '_';
        }
    }
    return symbol;
}

// For menus that store the entry's number itself: three entries give the values 0, 1 and 2 and a
// maximum of 2. N comes from the array, so a longer table widens the range.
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
            // Fractions, so unlike menu() the port is not marked integer and keeps its maximum of
            // 1: the third choice has the value 2 / 6, about 0.333. Skipping the separator without
            // counting it keeps later choices in step with the stored values.
            port.scalePoints.push_back({static_cast<float>(choice) / 6.0f, entry});
            ++choice;
        }
    }
}

} // namespace

ParameterPort parameterPort(std::int32_t index) {
    ParameterPort port;
    // Tested before the slot range, so the switch gets its own name wherever its index lies.
    if (index == kHostTempoParameter) {
        port.symbol = "host_tempo";
        port.name = kHostTempoName;
        port.toggled = true;
        return port;
    }
    if (index < 0 || index >= kSlotParameterCount) {
        char text[64];
        // Any other index still gets a usable port: 300 gives param300 and "Parameter 301", with
        // the range 0 to 1.
        std::snprintf(text, sizeof text, "param%03d", static_cast<int>(index));
        port.symbol = text;
        std::snprintf(text, sizeof text, "Parameter %d", static_cast<int>(index) + 1);
        port.name = text;
        return port;
    }
    // Index kParamsPerSlot + 2 is slot 1, param 2, and shows as "Slot 02 Attack".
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
    port.unit = unitName(unitOf(index));
    if (port.unit) {
        // The ends of the stored range are converted, so the limits follow from the same formulas
        // as the values: 0 to 100 for a percent port. The default was set as a stored value above
        // and is converted last.
        port.minimum = portValueOf(index, 0.0f);
        port.maximum = portValueOf(index, 1.0f);
        port.defaultValue = portValueOf(index, port.defaultValue);
    }
    return port;
}

float portValueOf(std::int32_t index, float stored) {
    switch (unitOf(index)) {
    case Unit::percent:
        return stored * 100.0f;
    case Unit::milliseconds:
        return segmentTicks(stored, 1.0f); // a control tick is 1 ms of output
    case Unit::decibels: {
        const float gain = gainCurve(clampedTo(stored, 0.0f, 1.0f));
        // log10 of 0 is minus infinity, so silence is given the floor instead, and so is any gain
        // quieter than it.
        return gain > 0.0f ? std::max(20.0f * std::log10(gain), kVolumeFloorDb) : kVolumeFloorDb;
    }
    case Unit::hertz:
        return cutoffHz(clampedTo(stored, 0.0f, 1.0f));
    case Unit::none:
        break;
    }
    return stored;
}

float storedValueOf(std::int32_t index, float port) {
    switch (unitOf(index)) {
    case Unit::percent:
        return port / 100.0f;
    case Unit::milliseconds:
        // Undoes a cubic curve that starts at 10 ms: 1010 ms gives 1000 / 8000 = 0.125, whose cube
        // root is 0.5. Times under 10 ms store 0, and those over 8010 ms store 1.
        return std::cbrt(clampedTo((port - 10.0f) / 8000.0f, 0.0f, 1.0f));
    case Unit::decibels: {
        // The floor itself must store exactly 0, as the formula below would leave a small gain
        // there. Negated so that NaN ends here too.
        if (!(port > kVolumeFloorDb)) {
            return 0.0f;
        }
        // The gain curve g = v / (4 - 3 v) turned round: v = 4 g / (1 + 3 g).
        const float gain = std::pow(10.0f, std::min(port, 0.0f) / 20.0f);
        // -20 dB is a gain of 0.1, which stores 0.4 / 1.3, about 0.308. Values above 0 dB were cut
        // to 0 dB and store 1.
        return clampedTo(4.0f * gain / (1.0f + 3.0f * gain), 0.0f, 1.0f);
    }
    case Unit::hertz:
        // The cube root undoes a cubic curve: 2756.25 Hz is 0.125 of 22050 and stores 0.5.
        return std::cbrt(clampedTo(port / 22050.0f, 0.0f, 1.0f));
    case Unit::none:
        break;
    }
    return port;
}

} // namespace kuvaro::lv2
