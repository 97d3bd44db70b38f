// SPDX-License-Identifier: GPL-2.0-or-later
// Runs a file selection for a VstFileSelect record: through the host's selector when the host says it can
// ("openFileSelector"), else through the platform's own dialog. CT.
#pragma once

#include "vst/VstFileSelect.h"

class AudioEffectX;

class CFileSelector {
public:
    explicit CFileSelector(AudioEffectX* effect);
    // Gives a host selection back to the host (closeFileSelector), which frees what it allocated.
    ~CFileSelector();
    CFileSelector(const CFileSelector&) = delete;
    CFileSelector& operator=(const CFileSelector&) = delete;

    // The number of files chosen (the paths are in the record), 0 when cancelled or impossible.
    int run(VstFileSelect* select);
    bool usedHostSelector() const { return hostSelect != nullptr; }

private:
    AudioEffectX* effect;
    VstFileSelect* hostSelect = nullptr;
};
