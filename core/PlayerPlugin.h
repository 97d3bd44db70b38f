// SPDX-License-Identifier: GPL-2.0-or-later
// The class the entry point creates: the instrument engine plus its editor. The editor's notification of
// parameter changes and its wait cursor (the overrides of setParameter and setEditorCursor) arrive with the
// editor itself.
#pragma once

#include "core/OS.h"

namespace kuvaro {

class PlayerPlugin : public OS {
public:
    explicit PlayerPlugin(audioMasterCallback audioMaster) : OS(audioMaster) {}

    bool constructionFailed = false;
};

} // namespace kuvaro
