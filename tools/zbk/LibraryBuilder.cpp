// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/zbk/LibraryBuilder.h"

#include "content/ZbkWriter.h"
#include "tools/zbk/AudioSource.h"

#include <filesystem>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

namespace kuvaro::zbk {
namespace {

constexpr std::size_t kProgressThreshold = 4;
constexpr int kBarWidth = 30;

void showProgress(std::ostream& out, std::size_t done, std::size_t total, const std::string& name) {
    const int filled = static_cast<int>(kBarWidth * done / total);
    out << "\r[" << std::string(static_cast<std::size_t>(filled), '#')
        << std::string(static_cast<std::size_t>(kBarWidth - filled), ' ') << "] " << done << "/" << total
        << " " << name.substr(0, 30) << std::string(30 - std::min<std::size_t>(name.size(), 30), ' ')
        << std::flush;
}

} // namespace

bool buildLibrary(const SourceTree& tree, const std::string& output, const BuildOptions& options,
                  std::string& error) {
    ZbkWriter writer;
    const std::size_t total = tree.sampleCount();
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
                if (!readSourceAudio(sample.file, audio, error)) {
                    if (progress) {
                        *progress << "\n";
                    }
                    return false;
                }
                ZbkSampleInfo info;
                info.name = sample.name;
                info.tempo = static_cast<float>(sample.tempo);
                info.sampleRate = kLibraryRate;
                info.scrambled = options.scramble;
                if (writer.addSample(c, s, info, std::move(audio.planes)) < 0) {
                    error = "cannot add " + sample.file.string() + " to the library";
                    return false;
                }
                ++done;
            }
        }
    }
    if (progress) {
        showProgress(*progress, done, total, "done");
        *progress << "\n";
    }

    const std::filesystem::path target(output);
    std::string temporary =
        (target.parent_path().empty() ? std::filesystem::path(".") : target.parent_path()) /
        ("." + target.filename().string() + ".XXXXXX");
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0) {
        error = "cannot create a temporary file beside " + output;
        return false;
    }
    // mkstemp makes the file private; a library is as readable as any other file the user writes.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    ::close(fd);
    std::error_code code;
    if (!writer.write(temporary)) {
        std::filesystem::remove(temporary, code);
        error = "cannot write " + output + " (is the disk full, or the library larger than 4 GiB?)";
        return false;
    }
    std::filesystem::rename(temporary, target, code);
    if (code) {
        std::filesystem::remove(temporary, code);
        error = "cannot move the library to " + output;
        return false;
    }
    return true;
}

} // namespace kuvaro::zbk
