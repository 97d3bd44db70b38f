// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/zbk/LibraryBuilder.h"

#include "content/Catalogue.h"
#include "content/ZbkWriter.h"
#include "tools/zbk/AtomicFile.h"
#include "tools/zbk/AudioSource.h"

#include <filesystem>
#include <ostream>
#include <unistd.h>

namespace kuvaro::zbk {
namespace {

// Builds one content file from a scanned source tree. buildLibrary first asks replaceProblem
// whether an existing output may be replaced, then opens the temporary file, reads the sources one
// at a time and passes each one's channels to a ZbkWriter under the category and sub-category
// indices that the writer gave. The writer then lays the library down at the temporary path, and
// the commit is the last step. A failure at any step returns false, so later steps are not
// reached.
constexpr std::size_t kProgressThreshold = 4;
constexpr int kBarWidth = 30;

// The carriage return redraws the same line, so the name is cut or padded to 30 bytes: a short
// name then wipes out a longer one drawn before it. With done 5 of total 12 the bar has 30 * 5 /
// 12 = 12 marks. total must not be zero, which the caller's threshold ensures.
void showProgress(std::ostream& out, std::size_t done, std::size_t total, const std::string& name) {
    const int filled = static_cast<int>(kBarWidth * done / total);
    out << "\r[" << std::string(static_cast<std::size_t>(filled), '#')
        << std::string(static_cast<std::size_t>(kBarWidth - filled), ' ') << "] " << done << "/" << total
        << " " << name.substr(0, 30) << std::string(30 - std::min<std::size_t>(name.size(), 30), ' ')
        << std::flush;
}

// Compares whole path components after links and ".." are resolved, so "/a/bc" is not taken to be
// inside "/a/b" as a plain text prefix would be. The folder itself counts as inside.
bool isInside(const std::filesystem::path& path, const std::filesystem::path& folder) {
    std::error_code code;
    const std::filesystem::path inner = std::filesystem::weakly_canonical(path, code);
    const std::filesystem::path outer = std::filesystem::weakly_canonical(folder, code);
    if (code || outer.empty()) {
        return false;
    }
    auto a = inner.begin();
    for (auto b = outer.begin(); b != outer.end(); ++a, ++b) {
        if (b->empty()) {
            continue; // the trailing separator of a folder given as "dir/"
        }
        if (a == inner.end() || *a != *b) {
            return false;
        }
    }
    return true;
}

} // namespace

std::string replaceProblem(const std::filesystem::path& target, const std::string& output,
                           const std::filesystem::path& sourceFolder) {
    std::error_code code;
    const std::filesystem::file_status status = std::filesystem::status(target, code);
    if (!std::filesystem::exists(status)) {
        return {};
    }
    // Names the link as well as its destination, since the user typed only the former and the
    // objections below concern the latter.
    const std::string named =
        target == std::filesystem::path(output) ? output : output + " (a link to " + target.string() + ")";
    if (!std::filesystem::is_regular_file(status)) {
        return named + " exists and is not a file";
    }
    // An empty sourceFolder switches this test off.
    if (!sourceFolder.empty() && isInside(target, sourceFolder)) {
        return named + " lies inside the source folder " + sourceFolder.string();
    }
    // Write permission by its bits as well: the super-user may write anything.
    constexpr auto writable = std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                              std::filesystem::perms::others_write;
    if ((status.permissions() & writable) == std::filesystem::perms::none ||
        ::access(target.c_str(), W_OK) != 0) {
        return named + " is read-only";
    }
    // The Catalogue is a throwaway: only whether it accepts the file matters here.
    if (!Catalogue().readContentDirectory(target.c_str())) {
        return named + " is not a content library";
    }
    return {};
}

bool buildLibrary(const SourceTree& tree, const std::string& output, const BuildOptions& options,
                  std::string& error) {
    // The temporary file comes first: a folder that cannot take the library fails the build before the
    // sources are read, and a build stopped while reading leaves nothing behind.
    AtomicFile file(output);
    if (!options.force) {
        if (const std::string problem = replaceProblem(file.target(), output, tree.root); !problem.empty()) {
            error = problem + "; pass --force to replace it";
            return false;
        }
    }
    if (!file.open(error)) {
        return false;
    }
    ZbkWriter writer;
    const std::size_t total = tree.sampleCount();
    // From here on a null progress switches off all bar output. Four samples draw no bar, five do.
    std::ostream* progress = total > kProgressThreshold ? options.progress : nullptr;
    std::size_t done = 0;
    for (const SourceCategory& category : tree.categories) {
        const int c = writer.addCategory(category.name);
        for (const SourceSubCategory& sub : category.subCategories) {
            const int s = writer.addSubCategory(c, sub.name);
            for (const SourceSample& sample : sub.samples) {
                if (progress) {
                    showProgress(*progress, done, total, sample.name);
                }
                SourceAudio audio;
                const bool read = readSourceAudio(sample.file, audio, error);
                // Ends the bar's line first, or the warnings and the caller's error message would
                // be appended to it. The next redraw starts on a fresh line.
                if (progress && (!read || !audio.warnings.empty())) {
                    *progress << "\n";
                }
                // Warnings are printed before the result of the read is acted on, so those of a
                // file that fails are shown too.
                if (options.warnings) {
                    for (const std::string& warning : audio.warnings) {
                        *options.warnings << "kuvaro-zbk: warning: " << warning << "\n";
                    }
                }
                if (!read) {
                    return false;
                }
                ZbkSampleInfo info;
                info.name = sample.name;
                info.tempo = static_cast<float>(sample.tempo);
                info.sampleRate = kLibraryRate;
                info.scrambled = options.scramble;
                // The channels are moved rather than copied, so audio.planes must not be used
                // after this call. A negative result means the writer refused the sample.
                if (writer.addSample(c, s, info, std::move(audio.planes)) < 0) {
                    error = "cannot add " + sample.file.string() + " to the library";
                    return false;
                }
                ++done;
            }
        }
    }
    if (progress) {
        // done equals total here, which fills the bar to its full width.
        showProgress(*progress, done, total, "done");
        *progress << "\n";
    }

    if (!writer.write(file.temporaryPath())) {
        error = "cannot write " + output + " (is the disk full, or the library larger than 4 GiB?)";
        return false;
    }
    if (!file.commit(error)) {
        return false;
    }
    return true;
}

} // namespace kuvaro::zbk
