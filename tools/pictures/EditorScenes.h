// SPDX-License-Identifier: GPL-2.0-or-later
// The editor as a user sees it, in a few states, rendered headless on the real plug-in: the pictures the
// build writes (kuvaro-editor-pictures) and the test that checks them make each state the same way, by the
// same scripted clicks. CT; each rendering creates and deletes its own plug-in.
#pragma once

#include "toolkit/draw/Pixmap.h"

#include <string>

namespace kuvaro::pictures {

enum class EditorScene {
    collapsed, // a fresh window on the content, nothing chosen
    expanded,  // the lower panel open, a sub-category browsed, two samples sent to the keys
    slotLoop,  // a slot selected, its markers dragged to a loop, the panel closed again
    about,     // the about artwork shown over the window
};

struct SceneFile {
    EditorScene scene;
    const char* fileName;
    int percent = 100; // the window's scale
};

inline constexpr SceneFile kEditorScenes[] = {
    {EditorScene::collapsed, "editor-collapsed.png"},        {EditorScene::expanded, "editor-expanded.png"},
    {EditorScene::slotLoop, "editor-slot-loop.png"},         {EditorScene::about, "editor-about.png"},
    {EditorScene::expanded, "editor-expanded-200.png", 200},
};

// Renders `scene` at `percent` with the content file of `contentFolder` (the demo library); the clicks that
// make it are the same at every scale. False, with the reason in `error`, when the content cannot be read or
// the scene's rows are not in it.
bool renderEditorScene(EditorScene scene, const std::string& contentFolder, Pixmap& picture,
                       std::string& error, int percent = 100);

} // namespace kuvaro::pictures
