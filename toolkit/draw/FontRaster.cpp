// SPDX-License-Identifier: GPL-2.0-or-later
#include "toolkit/draw/FontRaster.h"

#include "toolkit/draw/EmbeddedFonts.h"
#include "toolkit/draw/Raster.h"

#define STB_TRUETYPE_IMPLEMENTATION
#define STBTT_STATIC
#include <stb_truetype.h>

#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>
#include <vector>

namespace kuvaro {

namespace {

// Measures and draws text from two built-in faces. The public functions clamp the size, take the
// one lock and ask the Face for that weight, which rasterises a glyph once per size and character
// and then serves it from its cache. textWidth and drawText walk the text with the same pen
// arithmetic in 1/64 pixel, kerning included, so measured and drawn widths agree. The lock has to
// be held for as long as a Glyph reference is in use.
struct Glyph {
    int width = 0;
    int height = 0;
    int xOffset = 0;
    int yOffset = 0;
    int advance = 0; // in 1/64 pixel
    std::vector<unsigned char> coverage;
};

class Face {
public:
    explicit Face(const unsigned char* data) { ready = stbtt_InitFont(&info, data, 0) != 0; }

    float scale(int size) const { return stbtt_ScaleForPixelHeight(&info, static_cast<float>(size)); }

    TextMetrics metrics(int size) const {
        TextMetrics m;
        if (!ready) {
            return m;
        }
        int ascent = 0;
        int descent = 0;
        int gap = 0;
        stbtt_GetFontVMetrics(&info, &ascent, &descent, &gap);
        const float s = scale(size);
        m.ascent = static_cast<int>(std::lround(ascent * s));
        // The library gives the descent as a negative number, so the sign is flipped to a distance
        // below the baseline.
        m.descent = static_cast<int>(std::lround(-descent * s));
        int x0 = 0;
        int y0 = 0;
        int x1 = 0;
        int y1 = 0;
        // The top of 'H' stands for the capitals; capHeight stays 0 if the box can't be had.
        if (stbtt_GetCodepointBox(&info, 'H', &x0, &y0, &x1, &y1)) {
            m.capHeight = static_cast<int>(std::lround(y1 * s));
        }
        return m;
    }

    const Glyph& glyph(int size, int codepoint) {
        auto key = std::make_pair(size, codepoint);
        auto found = cache.find(key);
        if (found != cache.end()) {
            return found->second;
        }
        // The entry is inserted before the face is checked, so blank characters and an unusable
        // face are cached as empty glyphs too. Map nodes don't move, so returned references
        // survive later insertions.
        Glyph& g = cache[key];
        if (!ready) {
            return g;
        }
        const float s = scale(size);
        int advance = 0;
        int bearing = 0;
        stbtt_GetCodepointHMetrics(&info, codepoint, &advance, &bearing);
        // Rounding to 1/64 pixel rather than to whole pixels keeps errors from adding up: an
        // advance of 7.3 pixels is stored as 467, and two of them give 934, which textWidth turns
        // into 15, not 14.
        g.advance = static_cast<int>(std::lround(advance * s * 64.0f));
        int x0 = 0;
        int y0 = 0;
        int x1 = 0;
        int y1 = 0;
        stbtt_GetCodepointBitmapBox(&info, codepoint, s, s, &x0, &y0, &x1, &y1);
        g.width = std::max(0, x1 - x0);
        g.height = std::max(0, y1 - y0);
        g.xOffset = x0;
        g.yOffset = y0;
        if (g.width > 0 && g.height > 0) {
            g.coverage.resize(static_cast<std::size_t>(g.width) * g.height);
            stbtt_MakeCodepointBitmap(&info, g.coverage.data(), g.width, g.height, g.width, s, s, codepoint);
        }
        return g;
    }

    int kerning(int size, int first, int second) const {
        // Zero is the callers' mark for no previous character, so the first glyph isn't kerned.
        if (!ready || first == 0) {
            return 0;
        }
        int k = stbtt_GetCodepointKernAdvance(&info, first, second);
        return static_cast<int>(std::lround(k * scale(size) * 64.0f));
    }

private:
    stbtt_fontinfo info{};
    bool ready = false;
    std::map<std::pair<int, int>, Glyph> cache;
};

std::mutex& fontLock() {
    static std::mutex lock;
    return lock;
}

Face& face(FontWeight weight) {
    static Face regular(fontSansRegular);
    static Face bold(fontSansBold);
    return weight == FontWeight::bold ? bold : regular;
}

int clampSize(int size) {
    return std::clamp(size, 1, 512);
}

} // namespace

TextMetrics fontMetrics(FontWeight weight, int size) {
    std::lock_guard<std::mutex> hold(fontLock());
    return face(weight).metrics(clampSize(size));
}

int textWidth(FontWeight weight, int size, const char* text) {
    if (!text) {
        return 0;
    }
    size = clampSize(size);
    std::lock_guard<std::mutex> hold(fontLock());
    Face& f = face(weight);
    int pen = 0;
    int previous = 0;
    for (const char* c = text; *c; ++c) {
        // Going through unsigned char keeps bytes above 127 positive, so 0xE9 becomes code point
        // 233 and not a negative number.
        int code = static_cast<unsigned char>(*c);
        pen += f.kerning(size, previous, code) + f.glyph(size, code).advance;
        previous = code;
    }
    return (pen + 32) / 64;
}

void drawText(Pixmap& picture, const CRect& clip, FontWeight weight, int size, int x, int baseline,
              const char* text, std::uint32_t colour) {
    if (!text) {
        return;
    }
    size = clampSize(size);
    CRect area = clip;
    // The row and pixel writes below rely on this area lying inside the picture.
    area.bound(picture.bounds());
    std::lock_guard<std::mutex> hold(fontLock());
    Face& f = face(weight);
    int pen = x * 64;
    int previous = 0;
    for (const char* c = text; *c; ++c) {
        int code = static_cast<unsigned char>(*c);
        pen += f.kerning(size, previous, code);
        const Glyph& g = f.glyph(size, code);
        const int left = (pen + 32) / 64 + g.xOffset;
        const int top = baseline + g.yOffset;
        for (int gy = 0; gy < g.height; ++gy) {
            int y = top + gy;
            if (y < area.top || y >= area.bottom) {
                continue;
            }
            std::uint32_t* line = picture.row(y);
            for (int gx = 0; gx < g.width; ++gx) {
                int px = left + gx;
                int cover = g.coverage[static_cast<std::size_t>(gy) * g.width + gx];
                if (cover == 0 || px < area.left || px >= area.right) {
                    continue;
                }
                line[px] = blendPixel(line[px], colour, cover);
            }
        }
        pen += g.advance;
        previous = code;
    }
}

} // namespace kuvaro
