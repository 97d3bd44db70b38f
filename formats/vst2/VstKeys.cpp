// SPDX-License-Identifier: GPL-2.0-or-later
#include "formats/vst2/VstKeys.h"

namespace kuvaro {
namespace {

// Converts a host key record into the kit's through two lookup tables, one for virtual keys and
// one for modifier bits. The character is copied first, the virtual key is looked up next and the
// modifiers are added last. A virtual key without a table entry ends the conversion before the
// modifiers are read.
struct KeyPair {
    VstVirtualKey host;
    CVirtualKey kit;
};

constexpr KeyPair kKeys[] = {
    {VstVirtualKey::back, VKEY_BACK},        {VstVirtualKey::tab, VKEY_TAB},
    {VstVirtualKey::clear, VKEY_CLEAR},      {VstVirtualKey::returnKey, VKEY_RETURN},
    {VstVirtualKey::pause, VKEY_PAUSE},      {VstVirtualKey::escape, VKEY_ESCAPE},
    {VstVirtualKey::space, VKEY_SPACE},      {VstVirtualKey::next, VKEY_NEXT},
    {VstVirtualKey::end, VKEY_END},          {VstVirtualKey::home, VKEY_HOME},
    {VstVirtualKey::left, VKEY_LEFT},        {VstVirtualKey::up, VKEY_UP},
    {VstVirtualKey::right, VKEY_RIGHT},      {VstVirtualKey::down, VKEY_DOWN},
    {VstVirtualKey::pageUp, VKEY_PAGEUP},    {VstVirtualKey::pageDown, VKEY_PAGEDOWN},
    {VstVirtualKey::enter, VKEY_ENTER},      {VstVirtualKey::insert, VKEY_INSERT},
    {VstVirtualKey::deleteKey, VKEY_DELETE},
};

struct ModifierPair {
    unsigned char host;
    unsigned char kit;
};

constexpr ModifierPair kModifiers[] = {
    {kVstModifierShift, MODIFIER_SHIFT},
    {kVstModifierAlternate, MODIFIER_ALTERNATE},
    {kVstModifierCommand, MODIFIER_COMMAND},
    {kVstModifierControl, MODIFIER_CONTROL},
};

} // namespace

bool kitKeyOf(const VstKeyCode& host, CKeyCode& key) {
    key = CKeyCode{host.character, 0, 0};
    // Zero marks a plain character key, which skips the table and so can't be refused.
    if (host.virt != 0) {
        const KeyPair* pair = nullptr;
        for (const KeyPair& candidate : kKeys) {
            if (static_cast<unsigned char>(candidate.host) == host.virt) {
                pair = &candidate;
            }
        }
        // By now key is already overwritten, so after false it holds just the character.
        if (!pair) {
            return false;
        }
        key.virt = pair->kit;
    }
    // Modifiers combine, so shift with control sets both kit bits; host bits outside the table are
    // dropped.
    for (const ModifierPair& modifier : kModifiers) {
        if (host.modifier & modifier.host) {
            key.modifier = static_cast<unsigned char>(key.modifier | modifier.kit);
        }
    }
    return true;
}

} // namespace kuvaro
