// SPDX-License-Identifier: GPL-2.0-or-later
// kuvaro-editor-pictures CONTENT_FOLDER OUT_FOLDER
// Writes the editor's pictures (EditorScenes.h) as PNG files, rendered headless on the real plug-in with the
// content file of CONTENT_FOLDER.
#include "toolkit/draw/PngWriter.h"
#include "tools/pictures/EditorScenes.h"

#include <cstdio>
#include <filesystem>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: kuvaro-editor-pictures CONTENT_FOLDER OUT_FOLDER\n");
        return 2;
    }
    std::filesystem::create_directories(argv[2]);
    for (const kuvaro::pictures::SceneFile& scene : kuvaro::pictures::kEditorScenes) {
        kuvaro::Pixmap picture;
        std::string error;
        if (!kuvaro::pictures::renderEditorScene(scene.scene, argv[1], picture, error, scene.percent)) {
            std::fprintf(stderr, "kuvaro-editor-pictures: %s: %s\n", scene.fileName, error.c_str());
            return 1;
        }
        const std::string path = (std::filesystem::path(argv[2]) / scene.fileName).string();
        if (!kuvaro::writePng(path, picture)) {
            std::fprintf(stderr, "kuvaro-editor-pictures: cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
