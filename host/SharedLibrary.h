// SPDX-License-Identifier: GPL-2.0-or-later
// The system's loader, as PluginLibrary uses it: dlopen on POSIX, LoadLibrary on Windows. CT.
#pragma once

#include <string>

namespace kuvaro::host {

// The loaded library, or null with the loader's reason in `error`.
void* openSharedLibrary(const std::string& path, std::string& error);
void* findSharedLibrarySymbol(void* library, const char* name);
void closeSharedLibrary(void* library);

} // namespace kuvaro::host
