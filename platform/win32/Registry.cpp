// SPDX-License-Identifier: GPL-2.0-or-later
#include "platform/Registry.h"

#include <cstring>
#include <windows.h>

namespace kuvaro {

bool readRegistryString(const char* keyPath, const char* valueName, char* text) {
    text[0] = 0;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS) {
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

bool writeRegistryString(const char* keyPath, const char* valueName, const char* text) {
    if (!text || !*text) {
        return false;
    }
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, keyPath, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                        &key, nullptr) != ERROR_SUCCESS) {
        return false;
    }
    RegFlushKey(HKEY_LOCAL_MACHINE);
    const LONG result = RegSetValueExA(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(text),
                                       static_cast<DWORD>(std::strlen(text) + 1));
    RegCloseKey(key);
    RegFlushKey(HKEY_LOCAL_MACHINE);
    return result == ERROR_SUCCESS;
}

} // namespace kuvaro
