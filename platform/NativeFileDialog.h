// SPDX-License-Identifier: GPL-2.0-or-later
// The platform's own file dialog, for hosts that offer no file selector of their own.
// Threads: CT, the user-interface thread; returns when the dialog is closed.
#pragma once

#include <cstddef>

struct VstFileSelect;

namespace kuvaro {

// Runs a modal dialog for the selection record: its command (load, save, several files), title, file types
// and initial path. Writes the chosen path into returnPath (sizeReturnPath bytes) — for several files, the
// paths one after the other, each ending in a NUL, with one more NUL at the end — and sets nbReturnPath.
// Returns the number of files chosen, 0 when cancelled or when no dialog can be shown (no display, no dialog
// program installed).
int runNativeFileDialog(VstFileSelect& select);

// Whether runNativeFileDialog can show a dialog at all (a display and a dialog program where it needs them).
bool nativeFileDialogAvailable();

// The longest path, in bytes without its NUL, that the platform's file functions take.
std::size_t maxPathLength();

} // namespace kuvaro
