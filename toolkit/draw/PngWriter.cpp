// SPDX-License-Identifier: GPL-2.0-or-later
#include "toolkit/draw/PngWriter.h"

#include <array>
#include <cstdint>
#include <cstdio>

namespace kuvaro {

namespace {

// Builds a PNG file in memory and, through writePng, saves it. encodePng turns the pixels into RGB
// rows without their top byte, wraps them in a zlib stream and passes header, data and end to
// putChunk in the order the format requires. putChunk frames each body with its length and
// checksum.
const std::array<std::uint32_t, 256>& crcTable() {
    // Built on the first call and shared afterwards; each entry is the checksum step for a whole
    // byte, worked out bit by bit with the reflected CRC-32 polynomial.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k) {
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            }
            t[n] = c;
        }
        return t;
    }();
    return table;
}

void putBig32(std::vector<unsigned char>& out, std::uint32_t v) {
    out.push_back(static_cast<unsigned char>(v >> 24));
    out.push_back(static_cast<unsigned char>(v >> 16));
    out.push_back(static_cast<unsigned char>(v >> 8));
    out.push_back(static_cast<unsigned char>(v));
}

void putChunk(std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& body) {
    putBig32(out, static_cast<std::uint32_t>(body.size()));
    // The length counts the body alone but the checksum covers type and body, so its start is
    // taken after the length.
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = start; i < out.size(); ++i) {
        crc = crcTable()[(crc ^ out[i]) & 0xFF] ^ (crc >> 8);
    }
    putBig32(out, crc ^ 0xFFFFFFFFu);
}

} // namespace

std::vector<unsigned char> encodePng(const Pixmap& picture) {
    const int w = picture.width();
    const int h = picture.height();
    std::vector<unsigned char> raw;
    raw.reserve(static_cast<std::size_t>(h) * (1 + 3 * static_cast<std::size_t>(w)));
    for (int y = 0; y < h; ++y) {
        raw.push_back(0); // filter type none
        const std::uint32_t* line = picture.row(y);
        for (int x = 0; x < w; ++x) {
            raw.push_back(static_cast<unsigned char>(line[x] >> 16));
            raw.push_back(static_cast<unsigned char>(line[x] >> 8));
            raw.push_back(static_cast<unsigned char>(line[x]));
        }
    }

    // zlib stream of stored blocks.
    std::vector<unsigned char> z{0x78, 0x01};
    std::size_t pos = 0;
    // A stored block has a 16-bit length, so the data is cut at 65535 bytes: 70000 bytes give
    // blocks of 65535 and 4465, the second marked last. The test comes after the body, so an empty
    // picture still gets a final block.
    do {
        std::size_t n = std::min<std::size_t>(65535, raw.size() - pos);
        bool last = pos + n == raw.size();
        z.push_back(last ? 1 : 0);
        // Deflate lengths are little-endian, unlike PNG's own numbers, and are followed by their
        // complement.
        z.push_back(static_cast<unsigned char>(n));
        z.push_back(static_cast<unsigned char>(n >> 8));
        z.push_back(static_cast<unsigned char>(~n));
        z.push_back(static_cast<unsigned char>(~n >> 8));
        z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos),
                 raw.begin() + static_cast<std::ptrdiff_t>(pos + n));
        pos += n;
    } while (pos < raw.size());
    // Adler-32 of the uncompressed bytes, which closes the zlib stream.
    std::uint32_t a = 1;
    std::uint32_t b = 0;
    for (unsigned char c : raw) {
        a = (a + c) % 65521;
        b = (b + a) % 65521;
    }
    putBig32(z, (b << 16) | a);

    std::vector<unsigned char> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<unsigned char> header;
    putBig32(header, static_cast<std::uint32_t>(w));
    putBig32(header, static_cast<std::uint32_t>(h));
    header.insert(header.end(), {8, 2, 0, 0, 0}); // 8-bit RGB, no interlace
    putChunk(out, "IHDR", header);
    putChunk(out, "IDAT", z);
    putChunk(out, "IEND", {});
    return out;
}

bool writePng(const std::string& path, const Pixmap& picture) {
    const std::vector<unsigned char> bytes = encodePng(picture);
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        return false;
    }
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose stands first so that the file is closed even after a short write; its result counts
    // because buffered data may fail only then.
    ok = std::fclose(file) == 0 && ok;
    return ok;
}

} // namespace kuvaro
