// SPDX-License-Identifier: GPL-2.0-or-later
// Hands the paths a native dialog returned to the file-selection record.
// Threads: CT, on the record of the caller's own dialog.
#pragma once

#include <string>
#include <vector>

struct VstFileSelect;

namespace kuvaro {

// Writes the paths into the record's returnPath (sizeReturnPath bytes): for several files one after the
// other, each ending in a NUL, with one more NUL at the end; otherwise the first path alone. A path that does
// not fit is left out rather than cut, so a caller never sees a truncated path. Sets nbReturnPath and returns
// it.
int storeSelectedPaths(VstFileSelect& select, const std::vector<std::string>& paths);

} // namespace kuvaro
