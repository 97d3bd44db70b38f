// SPDX-License-Identifier: GPL-2.0-or-later
// The class the entry point creates: the VST 2 plug-in object with the instrument's editor, which the host
// reaches through the plug-in's VST 2 editor object.
#pragma once

#include "formats/vst2/OS.h"

namespace kuvaro {

class OSEditor;

class PlayerPlugin : public OS {
public:
    // CT. Makes the editor; constructionFailed when it could not be had.
    explicit PlayerPlugin(audioMasterCallback audioMaster);

    // CT: the editor, or null.
    OSEditor* osEditor() const;

    bool constructionFailed = false;
};

} // namespace kuvaro
