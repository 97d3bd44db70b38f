// SPDX-License-Identifier: GPL-2.0-or-later
// The value is the user's first (HKEY_CURRENT_USER), the machine's (HKEY_LOCAL_MACHINE) second: a host
// without administrator rights cannot write the machine's, and a setting that never sticks would bring the
// error box and the locate dialog back every session. A 32-bit plug-in on 64-bit Windows sees the 32-bit
// view of the machine's software key (Software\WOW6432Node\...); the user's software key is shared.
#include "platform/Registry.h"

#include <cstring>
#include <initializer_list>
#include <windows.h>

namespace kuvaro {
namespace {

bool readFrom(HKEY root, const char* keyPath, const char* valueName, char* text) {
    text[0] = 0;
    HKEY key = nullptr;
    if (RegOpenKeyExA(root, keyPath, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
        return false;
    }
    DWORD size = kRegistryTextSize - 1;
    const LONG result =
        RegQueryValueExA(key, valueName, nullptr, nullptr, reinterpret_cast<BYTE*>(text), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS) {
        text[0] = 0;
        return false;
    }
    text[size < kRegistryTextSize ? size : kRegistryTextSize - 1] = 0;
    return true;
}

bool writeTo(HKEY root, const char* keyPath, const char* valueName, const char* text) {
    HKEY key = nullptr;
    if (RegCreateKeyExA(root, keyPath, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
        return false;
    }
    const LONG result = RegSetValueExA(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                                       static_cast<DWORD>(std::strlen(text) + 1));
    RegCloseKey(key);
    RegFlushKey(root);
    return result == ERROR_SUCCESS;
}

} // namespace

bool readRegistryString(const char* keyPath, const char* valueName, char* text) {
    return readFrom(HKEY_CURRENT_USER, keyPath, valueName, text) ||
           readFrom(HKEY_LOCAL_MACHINE, keyPath, valueName, text);
}

int readRegistryStrings(const char* keyPath, const char* valueName,
                        char (&texts)[kRegistryPlaces][kRegistryTextSize]) {
    int count = 0;
    for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
        count += readFrom(root, keyPath, valueName, texts[count]) ? 1 : 0;
    }
    return count;
}

bool writeRegistryString(const char* keyPath, const char* valueName, const char* text) {
    if (!text || !*text) {
        return false;
    }
    const bool stored = writeTo(HKEY_CURRENT_USER, keyPath, valueName, text);
    // Where the host may, the machine's value follows, for the readers that look only there; refused (no
    // administrator rights), it is left as it was.
    writeTo(HKEY_LOCAL_MACHINE, keyPath, valueName, text);
    return stored;
}

} // namespace kuvaro
