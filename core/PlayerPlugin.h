// SPDX-License-Identifier: GPL-2.0-or-later
// The class the entry point creates: the instrument engine plus its editor.
#pragma once

#include "core/OS.h"

namespace kuvaro {

class PlayerPlugin : public OS {
public:
    explicit PlayerPlugin(audioMasterCallback audioMaster);
    ~PlayerPlugin() override;

    void setParameter(std::int32_t index, float value) override;
    void setEditorCursor(int kind) override;

    bool constructionFailed = false;
};

} // namespace kuvaro
