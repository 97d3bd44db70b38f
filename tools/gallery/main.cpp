// SPDX-License-Identifier: GPL-2.0-or-later
// kuvaro-gallery <out.png> [--expanded] [--about]
// kuvaro-gallery --controls CONTENT_FILE <out.png>
// Renders, without a display, the toolkit's test window (one of each toolkit control on the editor's
// artwork), or the sheet of the editor's own controls in their characteristic states with a sample of the
// content file, and writes it as a PNG.
#include "toolkit/draw/PngWriter.h"
#include "toolkit/headless/HeadlessBackend.h"
#include "tools/gallery/ControlsGallery.h"
#include "tools/gallery/GalleryEditor.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

bool write(const char* output, AEffGUIEditor& editor) {
    kuvaro::HeadlessBackend* screen = kuvaro::headlessBackendOf(editor.getFrame());
    screen->run(*editor.getFrame());
    editor.idle();
    if (!kuvaro::writePng(output, screen->getScreen())) {
        std::fprintf(stderr, "kuvaro-gallery: cannot write %s\n", output);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const char* output = nullptr;
    const char* content = nullptr;
    bool expanded = false;
    bool about = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--expanded") == 0) {
            expanded = true;
        } else if (std::strcmp(argv[i], "--about") == 0) {
            about = true;
        } else if (std::strcmp(argv[i], "--controls") == 0 && i + 1 < argc) {
            content = argv[++i];
        } else {
            output = argv[i];
        }
    }
    if (!output) {
        std::fprintf(stderr, "usage: kuvaro-gallery <out.png> [--expanded] [--about]\n"
                             "       kuvaro-gallery --controls CONTENT_FILE <out.png>\n");
        return 2;
    }
    if (content) {
        kuvaro::ControlsGallery sheet(content);
        if (!sheet.hasSample()) {
            std::fprintf(stderr, "kuvaro-gallery: no sample to show in %s\n", content);
            return 1;
        }
        sheet.open(nullptr);
        return write(output, sheet) ? 0 : 1;
    }
    kuvaro::GalleryEditor editor(expanded);
    editor.open(nullptr);
    if (about) {
        kuvaro::headlessBackendOf(editor.getFrame())->click({30, 30}); // the name plate is an about area
    }
    return write(output, editor) ? 0 : 1;
}
