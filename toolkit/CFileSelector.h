// SPDX-License-Identifier: GPL-2.0-or-later
// Runs a file choice: through the host's own selector where the host has one (InstrumentHost::chooseFile),
// else through the platform's dialog. CT, the user-interface thread.
#pragma once

#include "platform/FileChoice.h"

namespace kuvaro {
class InstrumentHost;
}

class CFileSelector {
public:
    // host: asked first; null for none (then the platform's dialog alone).
    explicit CFileSelector(kuvaro::InstrumentHost* host) : host(host) {}

    // The number of files chosen into the choice's result, 0 when cancelled or when no dialog can be shown,
    // -1 when the host's selector found no room for the result.
    int run(const kuvaro::FileChoice& choice);
    // Whether the last run went to the host's selector.
    bool usedHostSelector() const { return hostSelector; }

private:
    kuvaro::InstrumentHost* host;
    bool hostSelector = false;
};
