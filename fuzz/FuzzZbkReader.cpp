// SPDX-License-Identifier: GPL-2.0-or-later
// The content file reader: any bytes as a content file, its directory read into the catalogue, every record
// the catalogue then offers walked, and every sample's audio read as loading would.
#include "content/Catalogue.h"
#include "content/ContentFile.h"
#include "content/SampleAudio.h"
#include "fuzz/FuzzTarget.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const std::string& contentPath() {
    static const std::string path = [] {
        const char* base = std::getenv("TMPDIR");
        std::string folder = std::string(base && *base ? base : "/tmp") + "/kuvaro-fuzz-zbk-XXXXXX";
        if (!::mkdtemp(folder.data())) {
            std::abort();
        }
        return folder + "/KUVARO-DEMO.zbk";
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = contentPath();
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    } else {
        std::abort();
    }
    kuvaro::Catalogue catalogue;
    if (!catalogue.readContentDirectory(path.c_str())) {
        return 0;
    }
    kuvaro::ContentFile file(path.c_str());
    unsigned checksum = 0;
    for (int c = 0; c < catalogue.categoryCount(); ++c) {
        const kuvaro::CategoryRecord* category = catalogue.category(c);
        if (!category) {
            std::abort(); // a held catalogue answers every category below its count
        }
        checksum += static_cast<unsigned char>(category->name[0]);
        for (int s = 0; s < category->subCategoryCount && s < kuvaro::kMaxSubCategories; ++s) {
            const kuvaro::SubCategoryRecord* sub = catalogue.subCategory(c, s);
            if (!sub) {
                continue;
            }
            for (int i = 0; i < sub->sampleCount && i < kuvaro::kMaxSamples; ++i) {
                const kuvaro::SampleRecord* record = catalogue.sample(c, s, i);
                if (!record) {
                    continue;
                }
                kuvaro::LoadedSample entry{};
                entry.header = *record;
                kuvaro::readSampleAudio(file, entry);
                if (entry.data) {
                    // Frame 0 and the last frame of every channel are inside the block.
                    checksum += static_cast<unsigned>(entry.data[0] + entry.data[entry.header.length - 1]);
                }
                kuvaro::freeSampleAudio(entry);
            }
        }
    }
    // Out of range lookups answer nothing.
    if (catalogue.category(-1) || catalogue.category(kuvaro::kMaxCategories) ||
        catalogue.subCategory(0, kuvaro::kMaxSubCategories) || catalogue.sample(0, 0, kuvaro::kMaxSamples)) {
        std::abort();
    }
    return static_cast<int>(checksum & 0);
}
