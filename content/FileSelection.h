// SPDX-License-Identifier: GPL-2.0-or-later
// A file choice as the file-selection record that VST 2 hosts' selectors and the platform's dialog take.
// Threads: CT, on the caller's own records.
#pragma once

#include "record/InstrumentHost.h"
#include "vst/VstFileSelect.h"

namespace kuvaro {

// The most file types one selection offers.
inline constexpr int kMaxFileTypes = 16;

// Fills select for the choice: its command, title, folder, result buffer and the filter's file types, which
// go into types (kMaxFileTypes of room): one per pair of the filter, up to the first pair without an
// extension; without any, the one type "all" (*). select points into types and the choice's buffers.
void describeFileChoice(const FileChoice& choice, VstFileSelect& select, VstFileType* types);

} // namespace kuvaro
