// SPDX-License-Identifier: GPL-2.0-or-later
#include "toolkit/draw/PixelRuns.h"

namespace kuvaro {

// Converts pictures to four-byte runs and back. Runs follow the pixels in memory order and may
// cross row ends, so decoding needs the width and height from the caller. The top byte of a pixel
// is dropped on encoding and comes back as 0xFF.
std::vector<unsigned char> encodePixelRuns(const Pixmap& picture) {
    std::vector<unsigned char> out;
    const std::size_t total = static_cast<std::size_t>(picture.width()) * picture.height();
    const std::uint32_t* p = picture.data();
    std::size_t i = 0;
    while (i < total) {
        const std::uint32_t colour = p[i] & 0xFFFFFFu;
        std::size_t n = 1;
        // One byte holds count - 1, so a run stops at 256: 300 equal pixels become runs of 256 and
        // 44, stored as 255 and 43.
        while (n < 256 && i + n < total && (p[i + n] & 0xFFFFFFu) == colour) {
            ++n;
        }
        out.push_back(static_cast<unsigned char>(n - 1));
        out.push_back(static_cast<unsigned char>(colour >> 16));
        out.push_back(static_cast<unsigned char>(colour >> 8));
        out.push_back(static_cast<unsigned char>(colour));
        i += n;
    }
    return out;
}

bool decodePixelRuns(const unsigned char* data, std::size_t size, int width, int height, Pixmap& picture) {
    picture.resize(width, height);
    const std::size_t total = static_cast<std::size_t>(picture.width()) * picture.height();
    std::uint32_t* p = picture.data();
    std::size_t filled = 0;
    for (std::size_t at = 0; at + 4 <= size; at += 4) {
        const std::size_t n = static_cast<std::size_t>(data[at]) + 1;
        // Checked before filling, so an overlong run can't write past the picture.
        if (filled + n > total) {
            picture.resize(0, 0);
            return false;
        }
        const std::uint32_t colour = 0xFF000000u | (std::uint32_t(data[at + 1]) << 16) |
                                     (std::uint32_t(data[at + 2]) << 8) | data[at + 3];
        std::fill(p + filled, p + filled + n, colour);
        filled += n;
    }
    // Leftover bytes, which the loop skips, also fail here.
    if (filled != total || size % 4 != 0) {
        picture.resize(0, 0);
        return false;
    }
    return true;
}

} // namespace kuvaro
