// SPDX-License-Identifier: GPL-2.0-or-later
#include "PluginFixture.h"
#include "record/PluginVersion.h"

#include <cstring>
#include <dlfcn.h>
#include <string>

namespace kuvaro::test {
namespace {

// Checks what a host learns from the plug-in before it plays a note: the fields of the effect
// record and the dispatcher's answers about texts, parameters, pins and abilities. The fixture
// creates an instance for these tests, and they query it without ever resuming it. Parameter
// indexes run through 48 slots of 15, so parameter p of slot s (from 1) is 15 * (s - 1) + p, and
// 720 is the global Host tempo. The last two tests bypass the fixture and call the library's entry
// function themselves, once with hosts it must refuse and once under both exported names.
TEST_F(PluginTest, RecordFields) {
    EXPECT_EQ(effect->magic, kEffectMagic);
    EXPECT_EQ(effect->uniqueID, fourCharacters("KUV1"));
    EXPECT_EQ(effect->numPrograms, 1);
    EXPECT_EQ(effect->numParams, 721) << "the slots' 720, then Host tempo";
    EXPECT_EQ(effect->numInputs, 0);
    EXPECT_EQ(effect->numOutputs, 8);
    EXPECT_EQ(effect->version, 1);
    // Synth, chunks, replacing and an editor.
    EXPECT_EQ(effect->flags,
              effFlagsHasEditor | effFlagsIsSynth | effFlagsProgramChunks | effFlagsCanReplacing);
    EXPECT_NE(effect->processReplacing, nullptr);
    EXPECT_EQ(plugin.dispatch(effGetPlugCategory), kPlugCategSynth);
    EXPECT_EQ(plugin.dispatch(effGetVstVersion), 2300);
    // The project's version, as VST 2 versions go: 1.0.0 is 1000, 1.2.3 would be 1203.
    EXPECT_EQ(plugin.dispatch(effGetVendorVersion),
              KUVARO_VERSION_MAJOR * 1000 + KUVARO_VERSION_MINOR * 100 + KUVARO_VERSION_PATCH);
    // The equality above would also hold for a lower version; this bound demands at least the
    // value of 1.0.0.
    EXPECT_GE(plugin.dispatch(effGetVendorVersion), 1000);
}

TEST_F(PluginTest, NamesAndLabels) {
    EXPECT_EQ(plugin.text(effGetEffectName), "KUVARO");
    EXPECT_EQ(plugin.text(effGetProductString), "KUVARO");
    EXPECT_EQ(plugin.text(effGetVendorString), "Halvo");
    // The indexes sit on slot borders: 14 is the last parameter of slot 1 and 15 the first of slot
    // 2, while 359 = 15 * 23 + 14 ends slot 24.
    const struct {
        int index;
        const char* name;
    } names[] = {{0, "01:Start"},  {1, "01:End"},     {13, "01:Quant"}, {14, "01:Outpu"},
                 {15, "02:Start"}, {359, "24:Outpu"}, {719, "48:Outpu"}};
    for (const auto& [index, name] : names) {
        EXPECT_EQ(plugin.text(effGetParamName, index), name) << index;
    }
    EXPECT_EQ(plugin.text(effGetParamName, 720), "HostTemp");
    EXPECT_EQ(plugin.text(effGetParamDisplay, 720), "off");
    EXPECT_EQ(plugin.text(effGetParamLabel, 720), "");
    // Value texts and labels: see PluginTextTest; outside the parameters every text is empty.
    for (const int index : {721, -1}) {
        EXPECT_EQ(plugin.text(effGetParamName, index), "");
        EXPECT_EQ(plugin.text(effGetParamDisplay, index), "");
        EXPECT_EQ(plugin.text(effGetParamLabel, index), "");
    }
}

// The near misses differ from an accepted string by one missing letter or by case, so a prefix or
// case-blind match would fail here. In VST 2, -1 is a definite no, whereas 0 would mean "don't
// know".
TEST_F(PluginTest, CanDoIsWholeStringAndCaseSensitive) {
    const struct {
        const char* text;
        int answer;
    } cases[] = {{"receiveVstEvents", 1},
                 {"receiveVstMidiEvent", 1},
                 {"sendVstMidiEvent", -1}, // it sends none: a
                                           // host must not give
                                           // it a MIDI output
                 {"offline", -1},
                 {"receiveVstEvent", -1},
                 {"ReceiveVstEvents", -1},
                 {"", -1}};
    for (const auto& [text, answer] : cases) {
        EXPECT_EQ(plugin.canDo(text), answer) << text;
    }
}

// Hosts that ask get the full name and the slot as its group; the 8-character names stay as they were.
TEST_F(PluginTest, ParameterPropertiesGiveFullNamesGroupedBySlot) {
    const struct {
        int index;
        const char* label;
        const char* shortLabel;
        const char* shortName;
    } cases[] = {
        {0, "Slot 01 Start", "Start", "01:Start"},
        {2, "Slot 01 Attack", "Attac", "01:Attac"},
        {14 + 15 * 9, "Slot 10 Output", "Outpu", "10:Outpu"},
        {5 + 15 * 23, "Slot 24 Playback Mode", "PbMde", "24:PbMde"},
        {9 + 15 * 47, "Slot 48 Filter Slope", "FltSl", "48:FltSl"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        VstParameterProperties properties{};
        ASSERT_EQ(plugin.dispatch(effGetParameterProperties, c.index, 0, &properties), 1);
        EXPECT_STREQ(properties.label, c.label);
        EXPECT_STREQ(properties.shortLabel, c.shortLabel);
        // Categories count from 1, which leaves 0 for a parameter in no group. Index 14 + 15 * 9 =
        // 149 gives 149 / 15 = 9, so category 10.
        EXPECT_EQ(properties.category, c.index / 15 + 1);
        EXPECT_EQ(properties.numParametersInCategory, 15);
        // The first seven characters of the full name are the group's name: "Slot 10 Output" gives
        // "Slot 10".
        EXPECT_EQ(std::string(properties.categoryLabel), std::string(c.label).substr(0, 7));
        EXPECT_EQ(properties.flags, kVstParameterSupportsDisplayCategory);
        EXPECT_EQ(plugin.text(effGetParamName, c.index), c.shortName);
    }
    // The global switch after the slots: its full name, a switch, in no slot's group.
    VstParameterProperties hostTempo{};
    ASSERT_EQ(plugin.dispatch(effGetParameterProperties, 720, 0, &hostTempo), 1);
    EXPECT_STREQ(hostTempo.label, "Host tempo");
    // One letter shorter than the "HostTemp" of effGetParamName, because this eight-character
    // field must also hold the terminating null.
    EXPECT_STREQ(hostTempo.shortLabel, "HostTem");
    EXPECT_EQ(hostTempo.flags, kVstParameterIsSwitch);
    EXPECT_EQ(hostTempo.category, 0);
    EXPECT_EQ(plugin.text(effGetParamName, 720), "HostTemp");
    for (const int index : {721, -1}) {
        VstParameterProperties properties{};
        // A marker that shows whether a refused index still writes to the caller's structure.
        properties.label[0] = 'q';
        EXPECT_EQ(plugin.dispatch(effGetParameterProperties, index, 0, &properties), 0);
        EXPECT_EQ(properties.label[0], 'q');
    }
    EXPECT_EQ(plugin.dispatch(effGetParameterProperties, 0, 0, nullptr), 0);
}

TEST_F(PluginTest, OutputPins) {
    for (int i = 0; i < 8; ++i) {
        VstPinProperties pin{};
        // Fills the field without a terminating null, so it serves only as a marker and must not
        // be read as a string.
        std::memset(pin.shortLabel, 'q', sizeof pin.shortLabel);
        ASSERT_EQ(plugin.dispatch(effGetOutputProperties, i, 0, &pin), 1);
        EXPECT_EQ(std::string(pin.label), "KUVARO-" + std::to_string(i + 1));
        EXPECT_EQ(pin.flags, kVstPinIsActive | kVstPinIsStereo);
        EXPECT_EQ(pin.shortLabel[0], 'q'); // other fields untouched
    }
    // 8 is the first index past the last output. Input 0 is refused as well, in line with the
    // record's numInputs of 0.
    VstPinProperties pin{};
    EXPECT_EQ(plugin.dispatch(effGetOutputProperties, 8, 0, &pin), 0);
    EXPECT_EQ(plugin.dispatch(effGetOutputProperties, -1, 0, &pin), 0);
    EXPECT_EQ(plugin.dispatch(effGetInputProperties, 0, 0, &pin), 0);
}

TEST_F(PluginTest, VendorSpecificWithoutEditorAnswersZero) {
    EXPECT_EQ(
        plugin.dispatch(effVendorSpecific, fourCharacters("stCA"), fourCharacters("Whee"), nullptr, 1.0f), 0);
}

// Says yes to everything except the version question, so the version answer alone can be the
// ground for refusal.
VstIntPtr VSTCALLBACK refusingHost(AEffect*, std::int32_t opcode, std::int32_t, VstIntPtr, void*, float) {
    return opcode == audioMasterVersion ? 0 : 1;
}

TEST(PluginEntry, RefusesHostsWithoutVersionOrCallback) {
    host::PluginLibrary library;
    ASSERT_TRUE(library.load(KUVARO_PLUGIN_PATH)) << library.error();
    EXPECT_EQ(library.entry()(refusingHost), nullptr);
    EXPECT_EQ(library.entry()(nullptr), nullptr);
}

TEST(PluginEntry, BothEntryNamesGiveAnInstance) {
    // RTLD_LOCAL keeps the library's symbols, "main" among them, out of the global lookup scope;
    // dlsym finds them through the handle.
    void* handle = ::dlopen(KUVARO_PLUGIN_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(handle, nullptr);
    for (const char* name : {"VSTPluginMain", "main"}) {
        auto entry = reinterpret_cast<host::PluginEntry>(::dlsym(handle, name));
        ASSERT_NE(entry, nullptr) << name;
        AEffect* effect = entry(host::hostCallback);
        ASSERT_NE(effect, nullptr) << name;
        EXPECT_EQ(effect->uniqueID, fourCharacters("KUV1"));
        // The instance must be closed before dlclose, since its dispatcher lies in the library
        // that may then be unmapped.
        effect->dispatcher(effect, effClose, 0, 0, nullptr, 0.0f);
    }
    ::dlclose(handle);
}

} // namespace
} // namespace kuvaro::test
