// SPDX-License-Identifier: GPL-2.0-or-later
// The settings store. Windows keeps the value in the registry under HKEY_LOCAL_MACHINE; elsewhere the same
// key path and value name live in a small text file under $XDG_CONFIG_HOME (default ~/.config).
#pragma once

#include <cstddef>

namespace kuvaro {

constexpr std::size_t kRegistryTextSize = 260;

// Reads a string value into text (kRegistryTextSize bytes). The text is empty when the value cannot be read
// or does not fit in 259 bytes.
bool readRegistryString(const char* keyPath, const char* valueName, char* text);

// Writes a string value, creating the key when needed. An empty text is not written.
bool writeRegistryString(const char* keyPath, const char* valueName, const char* text);

} // namespace kuvaro
