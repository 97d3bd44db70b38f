// SPDX-License-Identifier: GPL-2.0-or-later
// The settings store. Windows keeps the value in the registry, the user's (HKEY_CURRENT_USER) read first and
// always written, the machine's (HKEY_LOCAL_MACHINE) read second and written where the rights allow;
// elsewhere the same key path and value name live in a small text file under $XDG_CONFIG_HOME (default
// ~/.config). CT.
#pragma once

#include <cstddef>

namespace kuvaro {

constexpr std::size_t kRegistryTextSize = 260;

// Reads a string value into text (kRegistryTextSize bytes). The text is empty when the value cannot be read
// or does not fit in 259 bytes.
bool readRegistryString(const char* keyPath, const char* valueName, char* text);

// Every place's own value, in the order they count (on Windows the user's, then the machine's; elsewhere
// the one file), each read as readRegistryString reads it: a caller can look past a value that is stale.
// Returns how many were read, into texts[0] and on.
constexpr int kRegistryPlaces = 2;
int readRegistryStrings(const char* keyPath, const char* valueName,
                        char (&texts)[kRegistryPlaces][kRegistryTextSize]);

// Writes a string value, creating the key when needed; true when the value was stored where the next read
// finds it. An empty text is not written.
bool writeRegistryString(const char* keyPath, const char* valueName, const char* text);

} // namespace kuvaro
