// SPDX-License-Identifier: GPL-2.0-or-later
// The platform's own file dialog, for hosts that offer no file selector of their own.
// Threads: CT, the user-interface thread; returns when the dialog is closed.
#pragma once

#include "platform/FileChoice.h"

#include <cstddef>

namespace kuvaro {

// Runs a modal dialog for the choice: load, save, several files or a folder, its title, file types and
// folder. Writes the chosen paths into the choice's result (see storeSelectedPaths). Returns the number of
// files chosen, 0 when cancelled or when no dialog can be shown (no display, no dialog program installed).
int runNativeFileDialog(const FileChoice& choice);

// Whether runNativeFileDialog can show a dialog at all (a display and a dialog program where it needs them).
bool nativeFileDialogAvailable();

// The longest path, in bytes without its NUL, that the platform's file functions take.
std::size_t maxPathLength();

} // namespace kuvaro
