// SPDX-License-Identifier: GPL-2.0-or-later
#include "toolkit/CFileSelector.h"

#include "platform/NativeFileDialog.h"
#include "record/InstrumentHost.h"

// A null host yields kNoHostSelector too, so both cases fall through to the platform's dialog; a
// cancelled host choice (0) does not.
int CFileSelector::run(const kuvaro::FileChoice& choice) {
    const int count = host ? host->chooseFile(choice) : kuvaro::InstrumentHost::kNoHostSelector;
    hostSelector = count != kuvaro::InstrumentHost::kNoHostSelector;
    return hostSelector ? count : kuvaro::runNativeFileDialog(choice);
}
