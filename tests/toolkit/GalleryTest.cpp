// SPDX-License-Identifier: GPL-2.0-or-later
// The gallery window on the real artwork, headless: fields and menus print on their display windows, an
// about area shows the about artwork over the window and the next click hides it, and the window can be
// saved as a PNG.
#include "resources/BitmapIds.h"
#include "toolkit/CBitmap.h"
#include "toolkit/CSplashScreen.h"
#include "toolkit/draw/PngWriter.h"
#include "toolkit/headless/HeadlessBackend.h"
#include "tools/gallery/GalleryEditor.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace kuvaro;

namespace {

int luma(std::uint32_t p) {
    return (((p >> 16) & 0xFF) * 3 + ((p >> 8) & 0xFF) * 6 + (p & 0xFF)) / 10;
}

// Dark (text) pixels inside a field's rectangle, its one-pixel frame left out.
int inkInside(const Pixmap& p, const CRect& r) {
    int n = 0;
    for (int y = r.top + 1; y < r.bottom - 1; ++y) {
        for (int x = r.left + 1; x < r.right - 1; ++x) {
            n += luma(p.at(x, y)) < 90;
        }
    }
    return n;
}

} // namespace

TEST(Gallery, FieldsPrintOnTheirWindowsAndTheAboutAreaShowsItsArtwork) {
    GalleryEditor editor(true);
    ASSERT_TRUE(editor.open(nullptr));
    HeadlessBackend& input = *headlessBackendOf(editor.getFrame());
    editor.idle();
    const Pixmap& screen = input.getScreen();
    EXPECT_EQ(screen.height(), 579);
    EXPECT_GT(inkInside(screen, {23, 219, 56, 230}), 8);   // "120.00"
    EXPECT_GT(inkInside(screen, {196, 274, 229, 291}), 8); // "1/8"
    EXPECT_GT(inkInside(screen, {23, 326, 227, 342}), 40); // "Drums / Breakbeats"
    EXPECT_GT(luma(screen.at(225, 340)), 150);             // the display window's glass beside the text

    const CBitmap about(kBitmapAbout);
    input.click({100, 40}); // the name plate is an about area
    input.run(*editor.getFrame());
    editor.idle();
    EXPECT_NE(dynamic_cast<CSplashScreen*>(editor.getFrame()->getModalView()), nullptr);
    int same = 0;
    for (int y = 26; y < 348; y += 7) {
        for (int x = 69; x < 466; x += 7) {
            same += screen.at(x, y) == about.getPixmap().at(x - 69, y - 26);
        }
    }
    EXPECT_EQ(same, ((348 - 26 + 6) / 7) * ((466 - 69 + 6) / 7));
    EXPECT_EQ(editor.lastTag(), 362);

    const char* folder = std::getenv("KUVARO_TEST_TMP");
    const std::filesystem::path out = std::filesystem::path(folder ? folder : "/tmp") / "gallery-about.png";
    std::filesystem::create_directories(out.parent_path());
    EXPECT_TRUE(writePng(out.string(), screen));
    EXPECT_GT(std::filesystem::file_size(out), 579u * 535u * 3u);

    input.click({300, 300}); // anywhere: the splash goes
    input.run(*editor.getFrame());
    EXPECT_EQ(editor.getFrame()->getModalView(), nullptr);
}
