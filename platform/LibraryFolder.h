// SPDX-License-Identifier: GPL-2.0-or-later
// The folder of the library this code is linked into: the plug-in's DLL or shared object as the host loaded
// it (a program, when the code is linked into one). Unlike the process's current folder, a host's dialogs
// never change it. CT.
#pragma once

#include <cstddef>

namespace kuvaro {

// Writes the folder, with its trailing separator, into text (size bytes with the NUL); false, with text
// empty, when the system does not say or it does not fit.
bool libraryFolder(char* text, std::size_t size);

} // namespace kuvaro
