// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/WavWriter.h"

#include <cstring>
#include <vector>

namespace kuvaro::host {
namespace {

constexpr std::uint16_t kFormatFloat = 3;
// The body of an RF64 "ds64" chunk without a table: three 64-bit sizes and a count.
constexpr std::uint32_t kDs64Size = 28;
// Everything before the audio: RIFF, WAVE, the ds64 room, the fmt chunk with its cbSize, fact, data's header.
constexpr std::uint64_t kHeaderBytes = 12 + 8 + kDs64Size + 26 + 12 + 8;

void put16(std::vector<unsigned char>& out, std::uint32_t value) {
    out.push_back(static_cast<unsigned char>(value));
    out.push_back(static_cast<unsigned char>(value >> 8));
}

void put32(std::vector<unsigned char>& out, std::uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

void putTag(std::vector<unsigned char>& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}

} // namespace

WavWriter::~WavWriter() {
    if (file_) {
        std::fclose(file_);
    }
}

bool WavWriter::open(const std::string& path, int sampleRate, int channels) {
    if (file_ || channels < 1 || channels > 32 || sampleRate < 1) {
        return false;
    }
    file_ = std::fopen(path.c_str(), "wb");
    if (!file_) {
        return false;
    }
    channels_ = channels;
    const std::uint32_t blockAlign = static_cast<std::uint32_t>(channels) * 4;
    std::vector<unsigned char> header;
    putTag(header, "RIFF");
    put32(header, 0); // filled in by close()
    putTag(header, "WAVE");
    // Room for the 64-bit sizes of an RF64 file: close() turns it into its "ds64" chunk when the data
    // outgrows what RIFF's 32-bit sizes hold, and readers skip it otherwise.
    putTag(header, "JUNK");
    put32(header, kDs64Size);
    header.insert(header.end(), kDs64Size, 0);
    // The float format with the size of its extension (none): the form that every reader takes without a
    // warning, whatever the channel count.
    putTag(header, "fmt ");
    put32(header, 18);
    put16(header, kFormatFloat);
    put16(header, static_cast<std::uint32_t>(channels));
    put32(header, static_cast<std::uint32_t>(sampleRate));
    put32(header, static_cast<std::uint32_t>(sampleRate) * blockAlign);
    put16(header, blockAlign);
    put16(header, 32);
    put16(header, 0);
    // Players that meet a float format look for the frame count here.
    putTag(header, "fact");
    put32(header, 4);
    put32(header, 0);
    putTag(header, "data");
    dataSizeAt_ = static_cast<long>(header.size());
    put32(header, 0);
    ok_ =
        header.size() == kHeaderBytes && std::fwrite(header.data(), 1, header.size(), file_) == header.size();
    dataBytes_ = 0;
    return ok_;
}

bool WavWriter::write(const float* interleaved, std::int64_t frames) {
    if (!file_ || frames < 0) {
        return false;
    }
    const std::size_t values = static_cast<std::size_t>(frames) * static_cast<std::size_t>(channels_);
    // Little-endian on every target this host is built for.
    ok_ = ok_ && std::fwrite(interleaved, sizeof(float), values, file_) == values;
    dataBytes_ += values * sizeof(float);
    return ok_;
}

bool WavWriter::needsRf64(std::uint64_t dataBytes) {
    return kHeaderBytes + dataBytes - 8 > 0xFFFFFFFFu;
}

bool WavWriter::close() {
    if (!file_) {
        return false;
    }
    const std::uint64_t riff = static_cast<std::uint64_t>(dataSizeAt_) + 4 + dataBytes_ - 8;
    const std::uint64_t frames = dataBytes_ / (static_cast<std::uint64_t>(channels_) * 4);
    std::vector<unsigned char> bytes;
    const auto patch = [&](long at) {
        const bool written = std::fseek(file_, at, SEEK_SET) == 0 &&
                             std::fwrite(bytes.data(), 1, bytes.size(), file_) == bytes.size();
        bytes.clear();
        return written;
    };
    bool ok = ok_;
    if (!needsRf64(dataBytes_)) {
        put32(bytes, static_cast<std::uint32_t>(riff));
        ok = ok && patch(4);
        put32(bytes, static_cast<std::uint32_t>(frames));
        ok = ok && patch(dataSizeAt_ - 8);
        put32(bytes, static_cast<std::uint32_t>(dataBytes_));
        ok = ok && patch(dataSizeAt_);
    } else {
        // RF64: the 32-bit sizes say "see ds64", which holds the RIFF, data and frame counts in 64 bits.
        putTag(bytes, "RF64");
        put32(bytes, 0xFFFFFFFFu);
        ok = ok && patch(0);
        putTag(bytes, "ds64");
        put32(bytes, kDs64Size);
        for (const std::uint64_t size : {riff, dataBytes_, frames}) {
            put32(bytes, static_cast<std::uint32_t>(size));
            put32(bytes, static_cast<std::uint32_t>(size >> 32));
        }
        put32(bytes, 0); // no table of other chunks' sizes
        ok = ok && patch(12);
        put32(bytes, 0xFFFFFFFFu);
        ok = ok && patch(dataSizeAt_ - 8);
        put32(bytes, 0xFFFFFFFFu);
        ok = ok && patch(dataSizeAt_);
    }
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    return ok;
}

} // namespace kuvaro::host
