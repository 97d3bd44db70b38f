// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/zbk/LibraryInspector.h"

#include "content/Catalogue.h"
#include "content/ContentFile.h"
#include "content/SampleAudio.h"
#include "tools/zbk/AtomicFile.h"

#include <cstring>
#include <filesystem>
#include <iomanip>
#include <memory>
#include <ostream>
#include <set>
#include <sndfile.h>
#include <vector>

namespace kuvaro::zbk {
namespace fs = std::filesystem;
namespace {

// Looks into a content file in three ways: listing its tree, checking its samples, or writing them
// back as WAV files. Each starts with openCatalogue and gives up with status 1 if that fails.
// Checking and extracting also open the file as a ContentFile and walk the records with
// forEachSample, loading one sample's audio, using it and freeing it before the next. A bad sample
// is reported and counted without ending the walk, and the count decides the exit status.
std::string recordName(const char (&name)[kNameSize]) {
    return std::string(name, strnlen(name, kNameSize));
}

// Fills the caller's catalogue, which may be used only when this returns true. On false the reason
// has already been written to err, so callers just return.
bool openCatalogue(const std::string& file, Catalogue& catalogue, std::ostream& err) {
    if (!fs::is_regular_file(file)) {
        err << "kuvaro-zbk: " << file << " does not exist\n";
        return false;
    }
    if (!catalogue.readContentDirectory(file.c_str())) {
        err << "kuvaro-zbk: " << file
            << " is refused by the plug-in's reader (the reason is in the trace above)\n";
        return false;
    }
    return true;
}

// Visits every sample record in file order.
template <class Visit> void forEachSample(const Catalogue& catalogue, Visit&& visit) {
    for (int c = 0; c < catalogue.categoryCount(); ++c) {
        const CategoryRecord* category = catalogue.category(c);
        // The null tests sit in the loop conditions, so a category or sub-category without a
        // record is passed over as if it were empty.
        for (int s = 0; category && s < category->subCategoryCount; ++s) {
            const SubCategoryRecord* sub = catalogue.subCategory(c, s);
            for (int i = 0; sub && i < sub->sampleCount; ++i) {
                visit(c, s, i, *category, *sub, *catalogue.sample(c, s, i));
            }
        }
    }
}

// Lets a unique_ptr own the libsndfile handle, so that leaving writeWav early still closes it.
struct SndfileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};

// Needs sample.data to be loaded; extractLibrary tests that before calling. The file is always
// 16-bit PCM, at the rate and channel count of the record.
bool writeWav(const fs::path& path, const LoadedSample& sample) {
    const int channels = sample.header.channels();
    const std::size_t frames = static_cast<std::size_t>(sample.header.length);
    SF_INFO info{};
    info.samplerate = sample.header.sampleRate;
    info.channels = channels;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    std::unique_ptr<SNDFILE, SndfileCloser> file(sf_open(path.c_str(), SFM_WRITE, &info));
    if (!file) {
        return false;
    }
    std::vector<short> interleaved(frames * static_cast<std::size_t>(channels));
    for (std::size_t i = 0; i < frames; ++i) {
        for (int c = 0; c < channels; ++c) {
            // The loaded audio holds one channel after the other, each taking frames + 3 values,
            // while a WAV file wants them interleaved. With 100 frames in stereo the second
            // channel starts at 103, so frame 5 is read from 5 and 108 and goes to 10 and 11.
            interleaved[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] =
                sample.data[static_cast<std::size_t>(c) * (frames + 3) + i];
        }
    }
    // Closing can fail as well, so its result counts towards success. release() gives up ownership
    // first, or the handle would be closed twice. After a short write the && stops before that,
    // and the unique_ptr does the closing.
    return sf_writef_short(file.get(), interleaved.data(), static_cast<sf_count_t>(frames)) ==
               static_cast<sf_count_t>(frames) &&
           sf_close(file.release()) == 0;
}

} // namespace

std::string safeFileName(const std::string& name) {
    std::string safe;
    for (const char c : name) {
        // The cast keeps bytes of 0x80 and above, as in UTF-8 names, from looking negative where
        // char is signed and being replaced. "Kick/Snare" becomes "Kick_Snare".
        safe += (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) ? '_' : c;
    }
    // These names would mean the folder itself, its parent or nothing at all; ".." becomes "_..".
    if (safe.empty() || safe == "." || safe == "..") {
        safe = "_" + safe;
    }
    return safe;
}

// Works from the directory records alone and loads no audio.
int listLibrary(const std::string& file, std::ostream& out, std::ostream& err) {
    Catalogue catalogue;
    if (!openCatalogue(file, catalogue, err)) {
        return 1;
    }
    out << file << ": " << catalogue.categoryCount() << " categories\n";
    for (int c = 0; c < catalogue.categoryCount(); ++c) {
        const CategoryRecord* category = catalogue.category(c);
        out << std::setw(2) << c << " " << recordName(category->name) << "\n";
        for (int s = 0; s < category->subCategoryCount; ++s) {
            const SubCategoryRecord* sub = catalogue.subCategory(c, s);
            out << "   " << std::setw(2) << s << " " << recordName(sub->name) << "\n";
            for (int i = 0; i < sub->sampleCount; ++i) {
                const SampleRecord& sample = *catalogue.sample(c, s, i);
                // Left alignment stays in force until changed, so it is set back to right before
                // the numbers; the widths apply to one item each.
                out << "      " << std::setw(2) << i << " " << std::left << std::setw(24)
                    << recordName(sample.name) << std::right << std::fixed << std::setprecision(1)
                    << std::setw(6) << sample.tempo << " bpm " << std::setw(6) << sample.sampleRate << " Hz "
                    << std::setw(8) << sample.length << " frames " << (sample.stereo() ? "stereo" : "mono  ")
                    << (sample.scrambled() ? " scrambled" : "") << "\n";
            }
        }
    }
    return 0;
}

int verifyLibrary(const std::string& file, std::ostream& out, std::ostream& err) {
    Catalogue catalogue;
    if (!openCatalogue(file, catalogue, err)) {
        return 1;
    }
    ContentFile content(file.c_str());
    int problems = 0, samples = 0, subCategories = 0;
    // Counted separately because forEachSample visits samples, so a sub-category without any would
    // be missed.
    for (int c = 0; c < catalogue.categoryCount(); ++c) {
        subCategories += catalogue.category(c)->subCategoryCount;
    }
    forEachSample(catalogue, [&](int c, int s, int i, const CategoryRecord& category,
                                 const SubCategoryRecord& sub, const SampleRecord& record) {
        ++samples;
        // Gives the names and the indices, as in "Drums / Kicks / Loop (0.2.5)", because names may
        // repeat within a library.
        const std::string where = recordName(category.name) + " / " + recordName(sub.name) + " / " +
                                  recordName(record.name) + " (" + std::to_string(c) + "." +
                                  std::to_string(s) + "." + std::to_string(i) + ")";
        const auto problem = [&](const std::string& what) {
            err << "kuvaro-zbk: " << where << ": " << what << "\n";
            ++problems;
        };
        // The plug-in's own verdict on the record, as its reader gave it.
        if (const std::string fault = catalogue.sampleProblem(c, s, i); !fault.empty()) {
            problem(fault);
            return;
        }
        LoadedSample entry{};
        // The header has to be in place before the read, which is given nothing else that says
        // which sample is wanted.
        entry.header = record;
        readSampleAudio(content, entry);
        if (!entry.data) {
            problem("audio cannot be read");
        }
        freeSampleAudio(entry);
    });
    if (problems) {
        err << "kuvaro-zbk: " << file << ": " << problems << " problem" << (problems == 1 ? "" : "s") << "\n";
        return 1;
    }
    out << file << ": ok (" << catalogue.categoryCount() << " categories, " << subCategories
        << " sub-categories, " << samples << " samples, " << content.size() << " bytes)\n";
    return 0;
}

int extractLibrary(const std::string& file, const std::string& outDir, std::ostream& out, std::ostream& err) {
    Catalogue catalogue;
    if (!openCatalogue(file, catalogue, err)) {
        return 1;
    }
    ContentFile content(file.c_str());
    int written = 0, failed = 0;
    // Paths handed out during this run. It does not look at what is already on disk.
    std::set<fs::path> used;
    forEachSample(catalogue, [&](int, int, int, const CategoryRecord& category, const SubCategoryRecord& sub,
                                 const SampleRecord& record) {
        const fs::path folder =
            fs::path(outDir) / safeFileName(recordName(category.name)) / safeFileName(recordName(sub.name));
        std::error_code code;
        fs::create_directories(folder, code);
        fs::path path = folder / (safeFileName(recordName(record.name)) + ".wav");
        // Records may share a name, or come to share one once made safe, as "a/b" and "a_b" do.
        // Three samples called "Loop" become "Loop.wav", "Loop (2).wav" and "Loop (3).wav".
        for (int n = 2; used.count(path); ++n) {
            path = folder / (safeFileName(recordName(record.name)) + " (" + std::to_string(n) + ").wav");
        }
        // Claimed before the write is tried, so a sample that fails keeps its name and the
        // numbering of later ones does not depend on it.
        used.insert(path);
        LoadedSample entry{};
        entry.header = record;
        readSampleAudio(content, entry);
        // Whole or not at all: a full disk leaves no truncated or empty file behind.
        AtomicFile wav(path);
        std::string error;
        // The order matters: the audio must be there, then the temporary file opened, filled and
        // committed, and the first failure skips the rest. error stays empty when the audio is
        // missing or writeWav fails, hence the test in the message.
        if (!entry.data || !wav.open(error) || !writeWav(wav.temporaryPath(), entry) || !wav.commit(error)) {
            err << "kuvaro-zbk: cannot extract " << path.string() << (error.empty() ? "" : ": " + error)
                << "\n";
            ++failed;
        } else {
            ++written;
        }
        freeSampleAudio(entry);
    });
    // Printed even after failures, counting only the files that were committed.
    out << "extracted " << written << " samples into " << outDir << "\n";
    return failed ? 1 : 0;
}

} // namespace kuvaro::zbk
