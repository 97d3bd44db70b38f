// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/InfoCommand.h"

#include "host/HostCallback.h"
#include "host/HostedPlugin.h"

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace kuvaro::host {
namespace {

// Loads a plug-in, asks it about itself and prints the answers as text or JSON. All questions are
// asked in one pass that fills an Info, and both printers work from that snapshot without calling
// the plug-in. The tables below fix which flag bits get a name and which canDo questions are
// asked, and in what order. The instance is queried without being opened or resumed, and it closes
// when runInfo returns.
struct FlagName {
    std::int32_t bit;
    const char* name;
};

// A bit missing here gets no name, but still shows in the flags number of both formats.
constexpr FlagName kFlagNames[] = {
    {effFlagsHasEditor, "has-editor"},           {effFlagsCanReplacing, "can-replacing"},
    {effFlagsProgramChunks, "program-chunks"},   {effFlagsIsSynth, "is-synth"},
    {effFlagsNoSoundInStop, "no-sound-in-stop"}, {effFlagsCanDoubleReplacing, "can-double-replacing"},
};

// Each text is sent to the plug-in as written and is also the key in the output, so editing one
// changes both.
constexpr const char* kCanDoTexts[] = {
    "receiveVstEvents", "receiveVstMidiEvent", "sendVstEvents", "sendVstMidiEvent", "receiveVstTimeInfo",
    "offline",          "midiProgramNames",    "bypass"};

// Holds an owned copy of the label, so the plug-in's pin structure can be discarded after the
// query.
struct Pin {
    std::string label;
    std::int32_t flags;
};

// outputs can be shorter than record.numOutputs, since pins the plug-in does not describe are left
// out.
struct Info {
    std::string entryName;
    AEffect record{};
    std::string effectName, vendor, product;
    std::int32_t vendorVersion = 0, vstVersion = 0, category = 0;
    std::string programName;
    std::vector<std::string> parameters;
    std::vector<Pin> outputs;
    std::vector<std::pair<std::string, std::int32_t>> canDo;
};

// Reads the ID as four characters, highest byte first, with a question mark for each byte outside
// printable ASCII: 0x41424301 gives "ABC?".
std::string idText(std::int32_t id) {
    std::string text;
    for (int shift = 24; shift >= 0; shift -= 8) {
        const unsigned char c = static_cast<unsigned char>(static_cast<std::uint32_t>(id) >> shift);
        text += (c >= 32 && c < 127) ? static_cast<char>(c) : '?';
    }
    return text;
}

// The unsigned cast prints -1 as 0xffffffff, which with its terminator takes 11 of the 16 bytes.
std::string hex(std::int32_t value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%x", static_cast<unsigned>(value));
    return buffer;
}

// Joins names in table order, whatever the order of the bits; with no known bit set the result is
// empty.
std::string flagNames(std::int32_t flags) {
    std::string names;
    for (const FlagName& flag : kFlagNames) {
        if (flags & flag.bit) {
            names += names.empty() ? "" : ", ";
            names += flag.name;
        }
    }
    return names;
}

// Both formats print this word and not the number, so all categories other than these two look the
// same in the output.
std::string categoryName(std::int32_t category) {
    switch (category) {
    case kPlugCategEffect:
        return "effect";
    case kPlugCategSynth:
        return "synth";
    default:
        return "unknown";
    }
}

// Escapes quotes, backslashes and control characters, and adds the outer quotes. Bytes from 0x80
// up are copied as they are, which keeps UTF-8 sequences intact.
std::string jsonString(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            // Room for the backslash, the u, four digits and the terminator, seven bytes in all; a
            // tab ends in 0009.
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", static_cast<unsigned char>(c));
            out += buffer;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// Needs a plug-in whose create succeeded, because it dereferences effect() unchecked.
Info collect(const HostedPlugin& plugin) {
    Info info;
    info.entryName = plugin.entryName();
    // A copy, so the counts that bound the loops below stay fixed even if the plug-in changes its
    // own record while answering.
    info.record = *plugin.effect();
    info.effectName = plugin.text(effGetEffectName);
    info.vendor = plugin.text(effGetVendorString);
    info.product = plugin.text(effGetProductString);
    info.vendorVersion = static_cast<std::int32_t>(plugin.dispatch(effGetVendorVersion));
    info.vstVersion = static_cast<std::int32_t>(plugin.dispatch(effGetVstVersion));
    info.category = static_cast<std::int32_t>(plugin.dispatch(effGetPlugCategory));
    info.programName = plugin.text(effGetProgramName);
    for (std::int32_t i = 0; i < info.record.numParams; ++i) {
        info.parameters.push_back(plugin.text(effGetParamName, i));
    }
    for (std::int32_t i = 0; i < info.record.numOutputs; ++i) {
        VstPinProperties pin{};
        // A zero answer means the plug-in does not describe this pin, and the pin is skipped.
        if (plugin.dispatch(effGetOutputProperties, i, 0, &pin)) {
            // The plug-in may have filled the label to its last byte without a terminator.
            pin.label[sizeof pin.label - 1] = 0;
            info.outputs.push_back({pin.label, pin.flags});
        }
    }
    for (const char* text : kCanDoTexts) {
        info.canDo.emplace_back(text, plugin.canDo(text));
    }
    return info;
}

// Shows the ID and flags both decoded and in hex, whereas printJson gives the ID decoded and the
// flags as a plain number.
void printText(const Info& info, const std::string& path, std::ostream& out) {
    const AEffect& r = info.record;
    out << "plug-in:        " << path << " (entry point " << info.entryName << ")\n"
        << "unique ID:      " << idText(r.uniqueID) << " (" << hex(r.uniqueID) << ")\n"
        << "effect name:    " << info.effectName << "\n"
        << "vendor:         " << info.vendor << " (version " << info.vendorVersion << ")\n"
        << "product:        " << info.product << "\n"
        << "VST version:    " << info.vstVersion << "\n"
        << "category:       " << categoryName(info.category) << "\n"
        << "version:        " << r.version << "\n"
        << "flags:          " << hex(r.flags) << " (" << flagNames(r.flags) << ")\n"
        << "programs:       " << r.numPrograms << " (current: \"" << info.programName << "\")\n"
        << "inputs:         " << r.numInputs << "\n"
        << "outputs:        " << r.numOutputs << "\n";
    for (std::size_t i = 0; i < info.outputs.size(); ++i) {
        out << "  output " << i << ":     " << info.outputs[i].label << " (flags " << info.outputs[i].flags
            << ")\n";
    }
    out << "initial delay:  " << r.initialDelay << "\n"
        << "parameters:     " << r.numParams << "\n";
    for (std::size_t i = 0; i < info.parameters.size(); ++i) {
        out << "  " << i << ": " << info.parameters[i] << "\n";
    }
    out << "canDo:\n";
    for (const auto& [text, answer] : info.canDo) {
        // The answer is printed as returned, so values other than 0 and 1 stay visible.
        out << "  " << text << ": " << answer << "\n";
    }
}

// Every string goes through jsonString, including the path, whose backslashes would otherwise
// break the syntax.
void printJson(const Info& info, const std::string& path, std::ostream& out) {
    const AEffect& r = info.record;
    out << "{\n  \"plugin\": " << jsonString(path) << ",\n  \"entryPoint\": " << jsonString(info.entryName)
        << ",\n  \"uniqueId\": " << jsonString(idText(r.uniqueID))
        << ",\n  \"effectName\": " << jsonString(info.effectName)
        << ",\n  \"vendor\": " << jsonString(info.vendor) << ",\n  \"vendorVersion\": " << info.vendorVersion
        << ",\n  \"product\": " << jsonString(info.product) << ",\n  \"vstVersion\": " << info.vstVersion
        << ",\n  \"category\": " << jsonString(categoryName(info.category))
        << ",\n  \"version\": " << r.version << ",\n  \"flags\": " << r.flags
        << ",\n  \"programs\": " << r.numPrograms << ",\n  \"programName\": " << jsonString(info.programName)
        << ",\n  \"inputs\": " << r.numInputs << ",\n  \"outputs\": " << r.numOutputs
        << ",\n  \"initialDelay\": " << r.initialDelay << ",\n  \"outputPins\": [";
    for (std::size_t i = 0; i < info.outputs.size(); ++i) {
        // The comma comes before each element except the first, so an empty list prints as a valid
        // empty array.
        out << (i ? ", " : "") << "{\"label\": " << jsonString(info.outputs[i].label)
            << ", \"flags\": " << info.outputs[i].flags << "}";
    }
    out << "],\n  \"parameters\": [";
    for (std::size_t i = 0; i < info.parameters.size(); ++i) {
        out << (i ? ", " : "") << jsonString(info.parameters[i]);
    }
    out << "],\n  \"canDo\": {";
    for (std::size_t i = 0; i < info.canDo.size(); ++i) {
        out << (i ? ", " : "") << jsonString(info.canDo[i].first) << ": " << info.canDo[i].second;
    }
    out << "}\n}\n";
}

} // namespace

// When create fails, nothing is written to out, so a reader of the JSON gets no partial document.
int runInfo(const std::string& pluginPath, bool json, std::ostream& out, std::ostream& err) {
    HostedPlugin plugin;
    if (!plugin.create(pluginPath, hostCallback)) {
        err << "kuvaro-host: " << plugin.error() << "\n";
        return 1;
    }
    const Info info = collect(plugin);
    if (json) {
        printJson(info, pluginPath, out);
    } else {
        printText(info, pluginPath, out);
    }
    return 0;
}

} // namespace kuvaro::host
