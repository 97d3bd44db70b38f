// SPDX-License-Identifier: GPL-2.0-or-later
// A VST 2 host's keys in the kit's codes: every virtual key the kit knows, the modifier bits one by one and
// together, characters as they are, and the host's keys the kit has no code for refused.
#include "formats/vst2/VstKeys.h"

#include <gtest/gtest.h>

namespace {

CKeyCode translated(VstKeyCode host) {
    CKeyCode key{-1, 0xFF, 0xFF};
    EXPECT_TRUE(kuvaro::kitKeyOf(host, key));
    return key;
}

} // namespace

TEST(VstKeys, EveryVirtualKeyTheKitKnowsKeepsItsMeaning) {
    const struct {
        VstVirtualKey host;
        CVirtualKey kit;
    } keys[] = {
        {VstVirtualKey::back, VKEY_BACK},
        {VstVirtualKey::tab, VKEY_TAB},
        {VstVirtualKey::returnKey, VKEY_RETURN},
        {VstVirtualKey::enter, VKEY_ENTER},
        {VstVirtualKey::escape, VKEY_ESCAPE},
        {VstVirtualKey::space, VKEY_SPACE},
        {VstVirtualKey::home, VKEY_HOME},
        {VstVirtualKey::end, VKEY_END},
        {VstVirtualKey::left, VKEY_LEFT},
        {VstVirtualKey::right, VKEY_RIGHT},
        {VstVirtualKey::up, VKEY_UP},
        {VstVirtualKey::down, VKEY_DOWN},
        {VstVirtualKey::pageUp, VKEY_PAGEUP},
        {VstVirtualKey::pageDown, VKEY_PAGEDOWN},
        {VstVirtualKey::deleteKey, VKEY_DELETE},
        {VstVirtualKey::insert, VKEY_INSERT},
    };
    for (const auto& k : keys) {
        SCOPED_TRACE(static_cast<int>(k.host));
        const CKeyCode key = translated({0, static_cast<unsigned char>(k.host), 0});
        EXPECT_EQ(key.virt, k.kit);
        EXPECT_EQ(key.character, 0);
        EXPECT_EQ(key.modifier, 0);
    }
}

TEST(VstKeys, CharactersAndModifiersComeThrough) {
    const CKeyCode letter = translated({'a', 0, 0});
    EXPECT_EQ(letter.character, 'a');
    EXPECT_EQ(letter.virt, 0);
    const struct {
        unsigned char host;
        unsigned char kit;
    } modifiers[] = {
        {kVstModifierShift, MODIFIER_SHIFT},
        {kVstModifierAlternate, MODIFIER_ALTERNATE},
        {kVstModifierCommand, MODIFIER_COMMAND},
        {kVstModifierControl, MODIFIER_CONTROL},
        {kVstModifierShift | kVstModifierControl, MODIFIER_SHIFT | MODIFIER_CONTROL},
        // Bits the host has no meaning for are dropped.
        {0xF0, 0},
    };
    for (const auto& m : modifiers) {
        SCOPED_TRACE(static_cast<int>(m.host));
        EXPECT_EQ(translated({'Z', 0, m.host}).modifier, m.kit);
        EXPECT_EQ(translated({0, static_cast<unsigned char>(VstVirtualKey::left), m.host}).modifier, m.kit);
    }
}

TEST(VstKeys, TheHostsKeysTheKitHasNoCodeForAreRefused) {
    // The host's select, print, snapshot and help keys, its first function key and a code past them all.
    for (const unsigned char virt : {17, 18, 20, 23, 40, 255}) {
        SCOPED_TRACE(static_cast<int>(virt));
        CKeyCode key{};
        EXPECT_FALSE(kuvaro::kitKeyOf({'x', virt, 0}, key));
    }
}
