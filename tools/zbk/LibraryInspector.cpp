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

// A name may fill its whole array without a terminating zero, so the length search stops at
// kNameSize. Taking the array by reference makes the compiler check that size.
std::string recordName(const char (&name)[kNameSize]) {
    return std::string(name, strnlen(name, kNameSize));
}

// A record name as it is printed.
std::string shownName(const char (&name)[kNameSize]) {
    return printableText(recordName(name));
}

// The length of the UTF-8 sequence at text[i] for a character that is not a control character, else 0.
std::size_t printableSequence(const std::string& text, std::size_t i) {
    // Bytes are compared as unsigned; where char is signed, those from 0x80 up would otherwise be
    // negative and fail the range tests.
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    if (lead >= 0x20 && lead < 0x7F) {
        return 1;
    }
    // The lead byte gives the length. 0xC0 and 0xC1 could only begin an overlong form and 0xF5
    // upwards would pass the end of Unicode, so they give 0, as do DEL, control characters and
    // stray continuation bytes.
    const std::size_t length = lead >= 0xC2 && lead <= 0xDF   ? 2
                               : lead >= 0xE0 && lead <= 0xEF ? 3
                               : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                              : 0;
    // A name cut in the middle of a character ends here, and printableText then shows its
    // remaining bytes as escapes.
    if (length == 0 || i + length > text.size()) {
        return 0;
    }
    // The shift keeps only the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for lengths 2, 3
    // and 4. For C3 A9 the code starts as 3, and the loop makes it (3 << 6) | 0x29 = 0xE9.
    std::uint32_t code = lead & (0xFFu >> (length + 1));
    for (std::size_t k = 1; k < length; ++k) {
        if ((byte(i + k) & 0xC0) != 0x80) {
            return 0;
        }
        code = (code << 6) | (byte(i + k) & 0x3Fu);
    }
    // The smallest code that needs each length, indexed by length. E0 80 AF decodes to 0x2F, below
    // 0x800, and is rejected as overlong; surrogates are rejected because UTF-8 does not allow
    // them.
    const std::uint32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
    const bool valid = code >= shortest[length] && code <= 0x10FFFF && (code < 0xD800 || code > 0xDFFF);
    return valid && code >= 0xA0 ? length : 0; // 0x80..0x9F: the C1 controls
}

// The common first step of listing, verifying and extracting. The catalogue is to be used only
// after true; on false the message is already written and the caller just returns 1.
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
    // A category or sub-category that comes back null fails its loop condition and adds no visits.
    // The records are passed by reference into the catalogue, which extractionPlan depends on when
    // it keeps their addresses.
    for (int c = 0; c < catalogue.categoryCount(); ++c) {
        const CategoryRecord* category = catalogue.category(c);
        for (int s = 0; category && s < category->subCategoryCount; ++s) {
            const SubCategoryRecord* sub = catalogue.subCategory(c, s);
            for (int i = 0; sub && i < sub->sampleCount; ++i) {
                visit(c, s, i, *category, *sub, *catalogue.sample(c, s, i));
            }
        }
    }
}

struct SndfileCloser {
    void operator()(SNDFILE* file) const { sf_close(file); }
};

// Expects sample.data to be loaded; extractLibrary tests it before calling. Loaded audio holds one
// channel after the other, while libsndfile takes interleaved frames.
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
            // Each channel starts frames + 3 values after the one before: with 100 frames, the
            // right channel begins at index 103.
            interleaved[i * static_cast<std::size_t>(channels) + static_cast<std::size_t>(c)] =
                sample.data[static_cast<std::size_t>(c) * (frames + 3) + i];
        }
    }
    // The close is part of the result because buffered data or the header may fail only then.
    // release() hands the handle over so that it is not closed twice; after a short write the
    // unique_ptr closes it instead.
    return sf_writef_short(file.get(), interleaved.data(), static_cast<sf_count_t>(frames)) ==
               static_cast<sf_count_t>(frames) &&
           sf_close(file.release()) == 0;
}

} // namespace

// Makes a record name a single path component, so it cannot lead out of its folder: "a/b" becomes
// "a_b", ".." becomes "_.." and an empty name becomes "_". Different names can end up equal, which
// extractionPlan resolves for samples; folders with equal names are shared.
std::string safeFileName(const std::string& name) {
    std::string safe;
    for (const char c : name) {
        // The cast keeps the bytes of UTF-8 characters, which a signed char would place below
        // 0x20.
        safe += (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) ? '_' : c;
    }
    if (safe.empty() || safe == "." || safe == "..") {
        safe = "_" + safe;
    }
    return safe;
}

// Keeps names from sending control characters to the terminal. Backslashes are doubled so that an
// escape cannot be confused with the same text in a name; a line feed is shown as \x0a.
std::string printableText(const std::string& text) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string shown;
    for (std::size_t i = 0; i < text.size();) {
        if (text[i] == '\\') {
            shown += "\\\\";
            ++i;
        } else if (const std::size_t length = printableSequence(text, i); length > 0) {
            shown.append(text, i, length);
            i += length;
        } else {
            // Only one byte is escaped before the test runs again, so readable text right after a
            // broken sequence is still shown as it is.
            const auto byte = static_cast<unsigned char>(text[i++]);
            shown += {'\\', 'x', kDigits[byte >> 4], kDigits[byte & 15]};
        }
    }
    return shown;
}

int listLibrary(const std::string& file, std::ostream& out, std::ostream& err) {
    Catalogue catalogue;
    if (!openCatalogue(file, catalogue, err)) {
        return 1;
    }
    out << file << ": " << catalogue.categoryCount() << " categories\n";
    for (int c = 0; c < catalogue.categoryCount(); ++c) {
        const CategoryRecord* category = catalogue.category(c);
        out << std::setw(2) << c << " " << shownName(category->name) << "\n";
        for (int s = 0; s < category->subCategoryCount; ++s) {
            const SubCategoryRecord* sub = catalogue.subCategory(c, s);
            out << "   " << std::setw(2) << s << " " << shownName(sub->name) << "\n";
            for (int i = 0; i < sub->sampleCount; ++i) {
                const SampleRecord& sample = *catalogue.sample(c, s, i);
                // The width applies to one output only, but the left alignment persists, so it is
                // set back to right before the numbers.
                out << "      " << std::setw(2) << i << " " << std::left << std::setw(24)
                    << shownName(sample.name) << std::right << std::fixed << std::setprecision(1)
                    << std::setw(6) << sample.tempo << " bpm " << std::setw(6) << sample.sampleRate << " Hz "
                    << std::setw(8) << sample.length << " frames " << (sample.stereo() ? "stereo" : "mono  ")
                    << (sample.scrambled() ? " scrambled" : "") << "\n";
            }
        }
    }
    return 0;
}

// Goes further than opening the catalogue: the audio of each sample without a record fault is read
// too. It carries on after a problem, so one run reports them all, and returns 1 if there was at
// least one.
int verifyLibrary(const std::string& file, std::ostream& out, std::ostream& err) {
    Catalogue catalogue;
    if (!openCatalogue(file, catalogue, err)) {
        return 1;
    }
    ContentFile content(file.c_str());
    int problems = 0, samples = 0, subCategories = 0;
    for (int c = 0; c < catalogue.categoryCount(); ++c) {
        // Counted separately, because forEachSample calls back only for samples and would miss a
        // sub-category without them.
        subCategories += catalogue.category(c)->subCategoryCount;
    }
    forEachSample(catalogue, [&](int c, int s, int i, const CategoryRecord& category,
                                 const SubCategoryRecord& sub, const SampleRecord& record) {
        ++samples;
        // The three indices are the numbers listLibrary prints, and they tell apart samples that
        // share a name.
        const std::string where = shownName(category.name) + " / " + shownName(sub.name) + " / " +
                                  shownName(record.name) + " (" + std::to_string(c) + "." +
                                  std::to_string(s) + "." + std::to_string(i) + ")";
        const auto problem = [&](const std::string& what) {
            err << "kuvaro-zbk: " << where << ": " << what << "\n";
            ++problems;
        };
        // The plug-in's own verdict on the record, as its reader gave it.
        if (const std::string fault = catalogue.sampleProblem(c, s, i); !fault.empty()) {
            problem(fault);
            // The audio of a faulty record is not tried, so a sample adds at most one to the
            // problem count.
            return;
        }
        // Starts with a null data pointer, so that data still null after the read means failure.
        LoadedSample entry{};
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

namespace {

// The record points into the catalogue, so a plan must not outlive the catalogue it was made from.
struct ExtractedFile {
    fs::path path;
    const SampleRecord* record;
};

// Where each sample goes; two samples of one name in one sub-category get numbered names.
std::vector<ExtractedFile> extractionPlan(const Catalogue& catalogue, const fs::path& outDir) {
    std::vector<ExtractedFile> plan;
    std::set<fs::path> used;
    forEachSample(catalogue, [&](int, int, int, const CategoryRecord& category, const SubCategoryRecord& sub,
                                 const SampleRecord& record) {
        // The names on disk come from the raw record names, not from the escaped form used in
        // messages.
        const fs::path folder =
            outDir / safeFileName(recordName(category.name)) / safeFileName(recordName(sub.name));
        const std::string name = safeFileName(recordName(record.name));
        fs::path path = folder / (name + ".wav");
        // Three samples named "Kick" become "Kick.wav", "Kick (2).wav" and "Kick (3).wav". A
        // number already taken by a sample really called "Kick (2)" is passed over. Since samples
        // come in file order, the same library gives the same paths each time, which the conflict
        // check relies on.
        for (int n = 2; used.count(path); ++n) {
            path = folder / (name + " (" + std::to_string(n) + ").wav");
        }
        used.insert(path);
        plan.push_back({path, &record});
    });
    return plan;
}

// What would make writing path (OUT_DIR/category/sub-category/name) replace something or write through a
// link: the file exists (as anything, a link that leads nowhere too), or its category or sub-category folder
// is a link. OUT_DIR itself, which the user named, may be one.
std::string conflictAt(const fs::path& path) {
    // Passing the error code keeps a path that cannot be examined from throwing; its status then
    // counts as neither existing nor a link.
    std::error_code code;
    if (fs::exists(fs::symlink_status(path, code))) {
        return printableText(path.string()) + " exists";
    }
    // The category folder is looked at before the sub-category folder inside it, so the outermost
    // link is the one reported.
    for (const fs::path& folder : {path.parent_path().parent_path(), path.parent_path()}) {
        if (fs::is_symlink(fs::symlink_status(folder, code))) {
            return printableText(folder.string()) + " is a symbolic link";
        }
    }
    return {};
}

} // namespace

int extractLibrary(const std::string& file, const std::string& outDir, bool force, std::ostream& out,
                   std::ostream& err) {
    Catalogue catalogue;
    if (!openCatalogue(file, catalogue, err)) {
        return 1;
    }
    // All paths are settled before anything is written, so the conflict check and the writing loop
    // work from the same list.
    const std::vector<ExtractedFile> plan = extractionPlan(catalogue, outDir);
    if (!force) {
        // All or nothing: refused, the tool writes no file at all.
        std::set<std::string> conflicts;
        for (const ExtractedFile& extracted : plan) {
            if (std::string conflict = conflictAt(extracted.path); !conflict.empty()) {
                // A linked folder turns up once for each sample below it; the set has it printed
                // only once.
                if (conflicts.insert(conflict).second) {
                    err << "kuvaro-zbk: " << conflict << "\n";
                }
            }
        }
        if (!conflicts.empty()) {
            err << "kuvaro-zbk: nothing extracted; pass --force to replace what is there\n";
            return 1;
        }
    }
    ContentFile content(file.c_str());
    int written = 0, failed = 0;
    for (const ExtractedFile& extracted : plan) {
        std::error_code code;
        // The error code is not examined here: if the folder is missing, wav.open fails below and
        // reports the sample.
        fs::create_directories(extracted.path.parent_path(), code);
        LoadedSample entry{};
        entry.header = *extracted.record;
        readSampleAudio(content, entry);
        // Whole or not at all: a full disk leaves no truncated or empty file behind. Without force, a file
        // that appeared since the check above is still not replaced.
        AtomicFile wav(extracted.path, force ? AtomicFile::Existing::replace : AtomicFile::Existing::keep);
        std::string error;
        // The order matters: without audio no temporary file is made, temporaryPath is set only by
        // open, and commit comes last because it flushes and renames what writeWav has written.
        // When a step fails, wav's destructor removes whatever temporary file is left.
        if (!entry.data || !wav.open(error) || !writeWav(wav.temporaryPath(), entry) || !wav.commit(error)) {
            // The error text is empty when the audio could not be read or the WAV could not be
            // written; the message then gives only the path.
            err << "kuvaro-zbk: cannot extract " << printableText(extracted.path.string())
                << (error.empty() ? "" : ": " + printableText(error)) << "\n";
            // A failure does not end the run: the remaining samples are still extracted, and the
            // result at the end is 1.
            ++failed;
        } else {
            ++written;
        }
        // Reached after success and failure alike, so one sample's audio is released before the
        // next is loaded.
        freeSampleAudio(entry);
    }
    out << "extracted " << written << " samples into " << outDir << "\n";
    return failed ? 1 : 0;
}

} // namespace kuvaro::zbk
