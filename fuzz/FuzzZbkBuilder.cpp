// SPDX-License-Identifier: GPL-2.0-or-later
// The content tool's build through its audio path: the input is one source file in a source tree, built into
// a library. Whatever the build accepts, the plug-in's reader must accept too, sample and all; whatever it
// refuses leaves no file behind and names the source.
//
// Input: one byte of kind, then the rest. Kind 0..3 makes a WAV file of 16-bit, 24-bit, float or 8-bit
// samples around the rest: its next byte gives the channels (1..4), the three after it the rate (any 24-bit
// value), the one after them how much more data the header announces than follows (0: exact, 64: twice), and
// the remaining bytes are the samples. Rates, lengths, formats, NaNs and cut files so arrive without a costly
// decoder. Any other kind takes the rest as the file itself, for libsndfile to make of it what it can.
#include "content/Catalogue.h"
#include "content/ContentFile.h"
#include "content/SampleAudio.h"
#include "fuzz/FuzzTarget.h"
#include "tools/zbk/LibraryBuilder.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

const fs::path& folder() {
    static const fs::path path = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/kuvaro-fuzz-build-XXXXXX";
        if (!::mkdtemp(pattern.data())) {
            std::abort();
        }
        return fs::path(pattern);
    }();
    return path;
}

void little(Bytes& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<unsigned char>(value >> (8 * i)));
    }
}

Bytes waveAround(const std::uint8_t* data, std::size_t size) {
    static constexpr struct { std::uint16_t tag, bits; } kFormats[] = {{1, 16}, {1, 24}, {3, 32}, {1, 8}};
    const auto& format = kFormats[data[0] & 3];
    const std::uint8_t channels = size > 1 ? static_cast<std::uint8_t>(1 + data[1] % 4) : 1;
    const std::uint32_t rate = size > 4 ? data[2] | data[3] << 8 | std::uint32_t{data[4]} << 16 : 44100;
    const std::uint32_t extra = size > 5 ? data[5] : 0;
    const std::size_t skip = std::min<std::size_t>(size, 6);
    const auto dataSize = static_cast<std::uint32_t>(size - skip);
    const std::uint32_t claimed = dataSize + dataSize * extra / 64;
    const std::uint32_t blockAlign = channels * format.bits / 8u;
    Bytes file = {'R', 'I', 'F', 'F'};
    little(file, 36 + claimed, 4);
    file.insert(file.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    little(file, 16, 4);
    little(file, format.tag, 2);
    little(file, channels, 2);
    little(file, rate, 4);
    little(file, rate * blockAlign, 4);
    little(file, blockAlign, 2);
    little(file, format.bits, 2);
    file.insert(file.end(), {'d', 'a', 't', 'a'});
    little(file, claimed, 4);
    file.insert(file.end(), data + skip, data + size);
    return file;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    const Bytes bytes = data[0] < 4 ? waveAround(data, size) : Bytes(data + 1, data + size);
    std::error_code ignored;
    const fs::path source = folder() / "source";
    fs::remove_all(source, ignored);
    fs::create_directories(source / "Cat" / "Sub", ignored);
    const fs::path sample = source / "Cat" / "Sub" / "Sample 120bpm.wav";
    std::ofstream(sample, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));

    kuvaro::zbk::SourceTree tree;
    std::string error;
    if (!kuvaro::zbk::scanSourceTree(source, 0.0, tree, error)) {
        std::abort(); // the tree itself is always well-formed
    }
    const std::string library = (folder() / "lib.zbk").string();
    fs::remove(library, ignored);
    kuvaro::zbk::BuildOptions options;
    options.scramble = size % 2 == 1;
    if (!kuvaro::zbk::buildLibrary(tree, library, options, error)) {
        // Refused: nothing written, not even the temporary file, and the message names the source.
        if (fs::exists(library) ||
            std::distance(fs::directory_iterator(folder()), fs::directory_iterator()) != 1 ||
            error.find("Sample 120bpm.wav") == std::string::npos) {
            std::abort();
        }
        return 0;
    }
    kuvaro::Catalogue catalogue;
    if (!catalogue.readContentDirectory(library.c_str()) || !catalogue.sampleProblem(0, 0, 0).empty()) {
        std::abort();
    }
    kuvaro::ContentFile file(library.c_str());
    kuvaro::LoadedSample entry{};
    entry.header = *catalogue.sample(0, 0, 0);
    kuvaro::readSampleAudio(file, entry);
    const bool readable =
        entry.data != nullptr && entry.header.length > 0 && entry.header.sampleRate == 44100;
    kuvaro::freeSampleAudio(entry);
    if (!readable) {
        std::abort();
    }
    return 0;
}
