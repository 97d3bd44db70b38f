// SPDX-License-Identifier: GPL-2.0-or-later
// The class the entry point creates: the instrument engine plus its editor. It tells the editor of
// parameter changes and lets it show the wait cursor while samples load.
#pragma once

#include "core/OS.h"

namespace kuvaro {

class OSEditor;

class PlayerPlugin : public OS {
public:
    // CT. Makes the editor; constructionFailed when it could not be had.
    explicit PlayerPlugin(audioMasterCallback audioMaster);
    // OFF. Closes and deletes the editor while the plug-in it shows is still whole.
    ~PlayerPlugin() override;

    // CT and RT (a program change re-applies the program on the audio thread): stores the value, then tells
    // the editor, which only posts an update.
    void setParameter(std::int32_t index, float value) override;
    // CT: the editor's frame shows the wait cursor (1) or the normal one (0), when called on the thread its
    // window runs on.
    void setEditorCursor(int kind) override;
    // CT: the editor's window follows the host's scale.
    void setEditorScale(double factor) override;

    // CT: the editor, or null.
    OSEditor* osEditor() const;

    bool constructionFailed = false;
};

} // namespace kuvaro
