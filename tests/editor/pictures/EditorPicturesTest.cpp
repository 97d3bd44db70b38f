// SPDX-License-Identifier: GPL-2.0-or-later
// The pictures of the editor the build wrote (kuvaro-editor-pictures) against a headless rendering of each
// state made here: the same pixels, so the files show the window as it is now, and a rendering is the same
// every time.
#include "toolkit/draw/Pixmap.h"
#include "tools/pictures/EditorScenes.h"

#include <gtest/gtest.h>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

#include <memory>
#include <string>

namespace kuvaro::pictures {
namespace {

// A PNG file as a picture; empty when it cannot be read.
Pixmap readPng(const std::string& path) {
    int width = 0;
    int height = 0;
    int channels = 0;
    std::unique_ptr<unsigned char, void (*)(void*)> pixels(
        stbi_load(path.c_str(), &width, &height, &channels, 3), stbi_image_free);
    if (!pixels) {
        return {};
    }
    Pixmap picture(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const unsigned char* p = pixels.get() + 3 * (static_cast<std::size_t>(y) * width + x);
            picture.row(y)[x] = 0xFF000000u | std::uint32_t(p[0]) << 16 | std::uint32_t(p[1]) << 8 | p[2];
        }
    }
    return picture;
}

int differing(const Pixmap& a, const Pixmap& b) {
    int n = 0;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            n += a.at(x, y) != b.at(x, y);
        }
    }
    return n;
}

TEST(EditorPictures, EachWrittenPictureIsTheHeadlessRenderingOfItsState) {
    for (const SceneFile& scene : kEditorScenes) {
        SCOPED_TRACE(scene.fileName);
        const Pixmap written = readPng(std::string(KUVARO_EDITOR_PICTURES) + "/" + scene.fileName);
        ASSERT_GT(written.width(), 0) << "the build did not write it";
        Pixmap rendered;
        std::string error;
        ASSERT_TRUE(renderEditorScene(scene.scene, KUVARO_DEMO_DIR, rendered, error, scene.percent)) << error;
        ASSERT_EQ(written.width(), rendered.width());
        ASSERT_EQ(written.height(), rendered.height());
        EXPECT_EQ(differing(written, rendered), 0);
        EXPECT_EQ(written.width(), 535 * scene.percent / 100);
        EXPECT_EQ(written.height(), (scene.scene == EditorScene::expanded ? 579 : 394) * scene.percent / 100);
    }
}

} // namespace
} // namespace kuvaro::pictures
