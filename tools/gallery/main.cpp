// SPDX-License-Identifier: GPL-2.0-or-later
// kuvaro-gallery <out.png> [--expanded] [--about]
// Renders the toolkit's test window (one of each control on the editor's artwork) without a display and
// writes it as a PNG.
#include "toolkit/draw/PngWriter.h"
#include "toolkit/headless/HeadlessBackend.h"
#include "tools/gallery/GalleryEditor.h"

#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    const char* output = nullptr;
    bool expanded = false;
    bool about = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--expanded") == 0) {
            expanded = true;
        } else if (std::strcmp(argv[i], "--about") == 0) {
            about = true;
        } else {
            output = argv[i];
        }
    }
    if (!output) {
        std::fprintf(stderr, "usage: kuvaro-gallery <out.png> [--expanded] [--about]\n");
        return 2;
    }
    kuvaro::GalleryEditor editor(nullptr, expanded);
    editor.open(nullptr);
    kuvaro::HeadlessBackend* screen = kuvaro::headlessBackendOf(editor.getFrame());
    if (about) {
        screen->click({30, 30}); // the name plate is an about area
    }
    screen->run(*editor.getFrame());
    editor.idle();
    if (!kuvaro::writePng(output, screen->getScreen())) {
        std::fprintf(stderr, "kuvaro-gallery: cannot write %s\n", output);
        return 1;
    }
    return 0;
}
