// SPDX-License-Identifier: GPL-2.0-or-later
#include "toolkit/CFileSelector.h"

#include "platform/NativeFileDialog.h"
#include "vst/AudioEffect.h"

// Prefers the host's file selector to the platform dialog and keeps the record of a successful
// host selection, because closing it passes that same record back. The record must therefore stay
// valid until the next host run or the destructor, whichever comes first.
CFileSelector::CFileSelector(AudioEffectX* effect) : effect(effect) {}

CFileSelector::~CFileSelector() {
    if (effect && hostSelect) {
        effect->closeFileSelector(hostSelect);
    }
}

int CFileSelector::run(VstFileSelect* select) {
    if (!select) {
        return 0;
    }
    select->nbReturnPath = 0;
    if (effect && effect->canHostDo("openFileSelector") == 1) {
        if (hostSelect) {
            effect->closeFileSelector(hostSelect);
            hostSelect = nullptr;
        }
        if (!effect->openFileSelector(select)) {
            return 0;
        }
        hostSelect = select;
        if (select->nbReturnPath > 0) {
            return select->nbReturnPath;
        }
        // Some hosts fill the path of a single choice without counting it.
        const bool single = select->command == kVstFileLoad || select->command == kVstFileSave;
        // The answer is 1 only for a load or save with a non-empty path; other uncounted results
        // give 0.
        return single && select->returnPath && select->returnPath[0] ? 1 : 0;
    }
    return kuvaro::runNativeFileDialog(*select);
}
