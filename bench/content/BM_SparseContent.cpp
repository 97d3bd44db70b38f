// SPDX-License-Identifier: GPL-2.0-or-later
// A hostile content file: a few kilobytes on disk, but a sparse hole of 1 GiB after its directory, and every
// sample record of its one sub-category (the argument: how many) pointing at that same hole with the largest
// length a sample may have. Reports the audio the plug-in allocates when the browse bank is filled from it,
// against the file's size: one sample may fill the file, samples sharing its bytes get nothing.
#include "content/ContentLibrary.h"
#include "record/ZbkRecords.h"
#include "support/TempFolder.h"

#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace kuvaro {
namespace {

// Stereo: (length + 3) x 2 values of 2 bytes make 1 GiB, the most one sample's block may hold.
constexpr std::int32_t kSharedLength = (1 << 28) - 3;
constexpr std::uint64_t kSharedBytes = std::uint64_t{1} << 30;

class SparseFolder {
public:
    explicit SparseFolder(int samples) {
        file_ = folder_.file("KUVARO-DEMO.zbk");
        const ZbkHeader header{0, 1, 1, samples};
        CategoryRecord category{};
        std::strcpy(category.name, "Sparse");
        category.subCategoryCount = 1;
        SubCategoryRecord sub{};
        std::strcpy(sub.name, "Shared");
        sub.sampleCount = samples;
        const std::uint32_t audio = static_cast<std::uint32_t>(sizeof header + sizeof category + sizeof sub +
                                                               sizeof(SampleRecord) * std::size_t(samples));
        std::vector<SampleRecord> records(static_cast<std::size_t>(samples));
        for (SampleRecord& record : records) {
            std::strcpy(record.name, "Hole");
            record.tempo = 120.0f;
            record.sampleRate = 44100;
            record.length = kSharedLength;
            record.flags = kSampleFlagStereo;
            record.dataOffset = audio;
        }
        std::FILE* out = std::fopen(file_.c_str(), "wb");
        if (!out) {
            return;
        }
        std::fwrite(&header, sizeof header, 1, out);
        std::fwrite(&category, sizeof category, 1, out);
        std::fwrite(&sub, sizeof sub, 1, out);
        std::fwrite(records.data(), sizeof(SampleRecord), records.size(), out);
        std::fclose(out);
        ready_ = ::truncate(file_.c_str(), static_cast<off_t>(audio + kSharedBytes)) == 0;
        ::setenv("KUVARO_CONTENT_PATH", folder_.path().c_str(), 1);
    }
    bool ready() const { return ready_; }
    const std::string& file() const { return file_; }

private:
    test::TempFolder folder_;
    std::string file_;
    bool ready_ = false;
};

void BM_SparseSharedAudio(benchmark::State& state) {
    const int samples = static_cast<int>(state.range(0));
    SparseFolder folder(samples);
    if (!folder.ready()) {
        state.SkipWithError("cannot make the sparse file");
        return;
    }
    Program program{};
    AudioGuard guard;
    auto content = std::make_unique<ContentLibrary>(program, guard, ContentHooks{});
    content->readContentPath();
    if (!content->locateContent()) {
        state.SkipWithError("content file refused");
        return;
    }
    double allocated = 0.0;
    for (auto _ : state) {
        content->selectSubCategory(0, 0);
        allocated = 0.0;
        for (const LoadedSample& entry : content->samples().entries) {
            if (entry.refCount > 0 && entry.data) {
                allocated += double(std::int64_t{entry.header.length} + 3) * entry.header.channels() * 2.0;
            }
        }
    }
    struct stat info {};
    ::stat(folder.file().c_str(), &info);
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    constexpr double MiB = 1024.0 * 1024.0;
    state.counters["file_MiB"] = double(info.st_size) / MiB;
    state.counters["on_disk_KiB"] = double(info.st_blocks) * 512.0 / 1024.0;
    state.counters["audio_MiB"] = allocated / MiB;
    state.counters["peak_rss_MiB"] = double(usage.ru_maxrss) / 1024.0;
}

BENCHMARK(BM_SparseSharedAudio)->Arg(1)->Arg(4)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace
} // namespace kuvaro

BENCHMARK_MAIN();
