// SPDX-License-Identifier: GPL-2.0-or-later
#include "host/WavWriter.h"

#include <cstring>
#include <vector>

namespace kuvaro::host {
namespace {

constexpr std::uint16_t kFormatFloat = 3;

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
    putTag(header, "fmt ");
    // A format other than integer PCM carries the size of its extension, here none.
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
    ok_ = std::fwrite(header.data(), 1, header.size(), file_) == header.size();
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

bool WavWriter::close() {
    if (!file_) {
        return false;
    }
    // A RIFF file counts its sizes in 32 bits.
    bool ok = ok_ && dataBytes_ + static_cast<std::uint64_t>(dataSizeAt_) + 4 <= 0xFFFFFFFFu;
    if (ok) {
        const std::uint32_t data = static_cast<std::uint32_t>(dataBytes_);
        const std::uint32_t riff = static_cast<std::uint32_t>(dataSizeAt_) + 4 + data - 8;
        const std::uint32_t frames = data / (static_cast<std::uint32_t>(channels_) * 4);
        std::vector<unsigned char> value;
        const auto patch = [&](long at, std::uint32_t number) {
            value.clear();
            put32(value, number);
            return std::fseek(file_, at, SEEK_SET) == 0 && std::fwrite(value.data(), 1, 4, file_) == 4;
        };
        ok = patch(4, riff) && patch(dataSizeAt_ - 8, frames) && patch(dataSizeAt_, data);
    }
    ok = std::fclose(file_) == 0 && ok;
    file_ = nullptr;
    return ok;
}

} // namespace kuvaro::host
