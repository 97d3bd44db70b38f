// SPDX-License-Identifier: GPL-2.0-or-later
// Anti-aliased text from the embedded Liberation Sans faces. A size is the font's cell height in pixels
// (ascent plus descent), the way the kit's font ids name them. Text bytes are Latin-1.
#pragma once

#include "toolkit/draw/Pixmap.h"

#include <cstdint>

namespace kuvaro {

enum class FontWeight { regular, bold };

struct TextMetrics {
    int ascent = 0;    // pixels above the baseline
    int descent = 0;   // pixels below it
    int capHeight = 0; // height of the capital letters
};

// All of these may be called from any thread but the audio thread (glyphs are cached under a lock).
TextMetrics fontMetrics(FontWeight weight, int size);
int textWidth(FontWeight weight, int size, const char* text);
// Draws `text` with its first pen position at x and its baseline at `baseline`.
void drawText(Pixmap& picture, const CRect& clip, FontWeight weight, int size, int x, int baseline,
              const char* text, std::uint32_t colour);

} // namespace kuvaro
