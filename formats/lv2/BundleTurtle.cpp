// SPDX-License-Identifier: GPL-2.0-or-later
#include "formats/lv2/BundleTurtle.h"

#include "formats/lv2/ParameterPorts.h"
#include "formats/lv2/PortLayout.h"
#include "record/PluginIdentity.h"

#include <cstdio>
#include <string>

namespace kuvaro::lv2 {
namespace {

// Writes two Turtle documents as plain text: a short manifest, and the full description of the
// plug-in, its ports, port groups and UI. Small helpers turn floats, strings and group names into
// Turtle tokens, and the port writers each add entries to one shared port list. The text is valid
// only when the pieces follow the order in writePluginTurtle: prefixes, groups, the open plug-in
// statement, its ports, then the closing full stop.
constexpr const char* kPrefixes = "@prefix atom: <http://lv2plug.in/ns/ext/atom#> .\n"
                                  "@prefix doap: <http://usefulinc.com/ns/doap#> .\n"
                                  "@prefix foaf: <http://xmlns.com/foaf/0.1/> .\n"
                                  "@prefix log: <http://lv2plug.in/ns/ext/log#> .\n"
                                  "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
                                  "@prefix midi: <http://lv2plug.in/ns/ext/midi#> .\n"
                                  "@prefix opts: <http://lv2plug.in/ns/ext/options#> .\n"
                                  "@prefix pg: <http://lv2plug.in/ns/ext/port-groups#> .\n"
                                  "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
                                  "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
                                  "@prefix state: <http://lv2plug.in/ns/ext/state#> .\n"
                                  "@prefix time: <http://lv2plug.in/ns/ext/time#> .\n"
                                  "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n"
                                  "@prefix units: <http://lv2plug.in/ns/extensions/units#> .\n"
                                  "@prefix urid: <http://lv2plug.in/ns/ext/urid#> .\n"
                                  "@prefix work: <http://lv2plug.in/ns/ext/worker#> .\n"
                                  "\n";

// A number as Turtle reads it: always with a decimal point, so that it is an xsd:decimal and not an
// integer, with the digits that give the float back.
std::string number(float value) {
    // Nine significant digits are enough to tell any two floats apart, so 0.1f becomes 0.100000001
    // and reads back as the same float.
    char text[48];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
    std::string s = text;
    // A whole number prints without a point: 1 gives "1", which becomes "1.0" here, while 0.5
    // already has its point and passes unchanged.
    if (s.find_first_of(".e") == std::string::npos) {
        s += ".0";
    } else if (s.find('e') != std::string::npos) {
        // Turtle reads a number with an exponent as a double, so the value is printed again in
        // fixed notation: 0.00001f first gives 9.99999975e-06, then 0.000010000000.
        std::snprintf(text, sizeof text, "%.12f", static_cast<double>(value));
        s = text;
    }
    return s;
}

// Wraps text as a Turtle string literal. A quote or backslash gets a backslash before it, since a
// bare quote would end the literal early; other characters pass through as they are.
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') {
            out += '\\';
        }
        out += c;
    }
    return out + "\"";
}

// The fragment runs the pair's two output numbers, counted from 1, together: pair 0 ends in
// #out12, pair 1 in #out34. Definitions, port references and the main output all use this
// function, so their names cannot drift apart.
std::string groupUri(std::uint32_t pair) {
    return std::string("<") + kPluginUri + "#out" + std::to_string(2 * pair + 1) +
           std::to_string(2 * pair + 2) + ">";
}

// Each entry opens with a comma because it continues the port list that writePluginTurtle started
// with the event port; it cannot stand first in a list.
void writeAudioPorts(std::ostream& out) {
    for (std::uint32_t i = 0; i < kAudioPortCount; ++i) {
        const std::uint32_t pair = i / 2;
        // Ports count from 0 but symbols and names from 1. With i = 3 the symbol is out4, the pair
        // is 1 (outputs 3 and 4) and the side is right.
        out << ", [\n"
            << "        a lv2:AudioPort, lv2:OutputPort ;\n"
            << "        lv2:index " << kFirstAudioPort + i << " ;\n"
            << "        lv2:symbol \"out" << i + 1 << "\" ;\n"
            << "        lv2:name \"" << kProductName << "-" << i + 1 << "\" ;\n"
            << "        pg:group " << groupUri(pair) << " ;\n"
            << "        lv2:designation " << (i % 2 == 0 ? "pg:left" : "pg:right") << "\n"
            << "    ]";
    }
}

// The index is the parameter's own, from 0; controlPortOf turns it into the LV2 port number. The
// maximum is written without a terminator, so every optional property below must begin with its
// own semicolon.
void writeControlPort(std::ostream& out, std::int32_t index) {
    const ParameterPort port = parameterPort(index);
    out << ", [\n"
        << "        a lv2:InputPort, lv2:ControlPort ;\n"
        << "        lv2:index " << controlPortOf(index) << " ;\n"
        << "        lv2:symbol " << quoted(port.symbol) << " ;\n"
        << "        lv2:name " << quoted(port.name) << " ;\n"
        << "        lv2:default " << number(port.defaultValue) << " ;\n"
        << "        lv2:minimum " << number(port.minimum) << " ;\n"
        << "        lv2:maximum " << number(port.maximum);
    if (port.toggled) {
        out << " ;\n        lv2:portProperty lv2:toggled";
    }
    if (port.integer) {
        out << " ;\n        lv2:portProperty lv2:integer";
    }
    if (port.enumeration) {
        out << " ;\n        lv2:portProperty lv2:enumeration";
    }
    // The unit is pasted into a prefixed name without quoting, so it has to be a term of the LV2
    // units vocabulary.
    if (port.unit) {
        out << " ;\n        units:unit units:" << port.unit;
    }
    // The first point writes the predicate and later ones follow as further objects after a comma.
    // With no points neither is written and the entry still closes properly.
    for (std::size_t i = 0; i < port.scalePoints.size(); ++i) {
        out << (i == 0 ? " ;\n        lv2:scalePoint " : " ,\n            ") << "[ rdfs:label "
            << quoted(port.scalePoints[i].label) << " ; rdf:value " << number(port.scalePoints[i].value)
            << " ]";
    }
    out << "\n    ]";
}

// Set by the host while it renders faster than real time: a block may then wait for the conversion its tempo
// calls for.
void writeFreeWheelingPort(std::ostream& out) {
    // The designation is what lets a host recognise the port and drive it itself; the default of 0
    // means normal, real-time running.
    out << ", [\n"
        << "        a lv2:InputPort, lv2:ControlPort ;\n"
        << "        lv2:index " << kFreeWheelingPort << " ;\n"
        << "        lv2:symbol \"free_wheeling\" ;\n"
        << "        lv2:name \"Free-wheeling\" ;\n"
        << "        lv2:designation lv2:freeWheeling ;\n"
        << "        lv2:default " << number(0.0f) << " ;\n"
        << "        lv2:minimum " << number(0.0f) << " ;\n"
        << "        lv2:maximum " << number(1.0f) << " ;\n"
        << "        lv2:portProperty lv2:toggled\n"
        << "    ]";
}

} // namespace

// Declares its own prefixes because each Turtle file is read by itself. The plug-in and the UI
// both point at pluginTurtle, since writePluginTurtle describes both subjects in one file.
void writeManifest(std::ostream& out, const char* pluginTurtle) {
    out << "@prefix lv2: <http://lv2plug.in/ns/lv2core#> .\n"
        << "@prefix rdf: <http://www.w3.org/1999/02/22-rdf-syntax-ns#> .\n"
           "@prefix rdfs: <http://www.w3.org/2000/01/rdf-schema#> .\n"
        << "@prefix ui: <http://lv2plug.in/ns/extensions/ui#> .\n\n"
        << "<" << kPluginUri << ">\n"
        << "    a lv2:Plugin ;\n"
        << "    lv2:binary <" << kPluginBinary << "> ;\n"
        << "    rdfs:seeAlso <" << pluginTurtle << "> .\n\n"
        << "<" << kUiUri << ">\n"
        << "    a ui:X11UI ;\n"
        << "    ui:binary <" << kUiBinary << "> ;\n"
        << "    rdfs:seeAlso <" << pluginTurtle << "> .\n";
}

void writePluginTurtle(std::ostream& out) {
    // Turtle needs a prefix declared before its first use, so this comes ahead of everything else.
    out << kPrefixes;
    // The groups are subjects of their own, each ended by a full stop, and so must be finished
    // before the plug-in's statement opens. The symbol puts an underscore between the numbers, as
    // in out1_2, unlike the group's URI.
    for (std::uint32_t pair = 0; pair < kAudioPortCount / 2; ++pair) {
        out << groupUri(pair) << "\n"
            << "    a pg:OutputGroup, pg:StereoGroup ;\n"
            << "    lv2:symbol \"out" << 2 * pair + 1 << "_" << 2 * pair + 2 << "\" ;\n"
            << "    lv2:name \"Outputs " << 2 * pair + 1 << "+" << 2 * pair + 2 << "\" .\n\n";
    }
    // This statement stays open across the port writers below. The event port leads the list
    // without a comma, and the later ports attach themselves to it.
    out << "<" << kPluginUri << ">\n"
        << "    a lv2:Plugin, lv2:InstrumentPlugin, doap:Project ;\n"
        << "    doap:name \"" << kProductName << "\" ;\n"
        << "    doap:license <http://usefulinc.com/doap/licenses/gpl> ;\n"
        << "    doap:maintainer [ foaf:name \"" << kVendorName << "\" ] ;\n"
        << "    lv2:project <" << kPluginUri << "> ;\n"
        << "    lv2:minorVersion 0 ;\n"
        << "    lv2:microVersion 0 ;\n"
        << "    lv2:requiredFeature urid:map ;\n"
        << "    lv2:optionalFeature lv2:hardRTCapable, opts:options, log:log, work:schedule ;\n"
        << "    lv2:extensionData state:interface, work:interface ;\n"
        << "    pg:mainOutput " << groupUri(0) << " ;\n"
        << "    ui:ui <" << kUiUri << "> ;\n"
        << "    lv2:port [\n"
        << "        a lv2:InputPort, atom:AtomPort ;\n"
        << "        lv2:index " << kEventPort << " ;\n"
        << "        lv2:symbol \"events\" ;\n"
        << "        lv2:name \"Events\" ;\n"
        << "        atom:bufferType atom:Sequence ;\n"
        << "        atom:supports midi:MidiEvent, time:Position ;\n"
        << "        lv2:designation lv2:control\n"
        << "    ]";
    // Hosts identify ports by lv2:index and not by their place in the text, so the indices written
    // here have to agree with the numbers connectPort receives.
    writeAudioPorts(out);
    for (std::int32_t index = 0; index < static_cast<std::int32_t>(kControlPortCount); ++index) {
        writeControlPort(out, index);
    }
    writeFreeWheelingPort(out);
    // The full stop ends the port list and the plug-in's statement together; a port written after
    // it would break the file. The UI requires instance-access because it reaches the editor
    // through the plug-in's handle.
    out << " .\n\n"
        << "<" << kUiUri << ">\n"
        << "    a ui:X11UI ;\n"
        << "    lv2:requiredFeature ui:parent, ui:idleInterface, <http://lv2plug.in/ns/ext/instance-access> "
           ";\n"
        << "    lv2:optionalFeature ui:resize, ui:touch, opts:options, urid:map ;\n"
        << "    lv2:extensionData ui:idleInterface, opts:interface ;\n"
        << "    opts:supportedOption ui:scaleFactor .\n";
}

} // namespace kuvaro::lv2
