// SPDX-License-Identifier: GPL-2.0-or-later
// A file written whole or not at all. The content goes to a temporary file beside the target, which is
// flushed to the disk and only then renamed over the target, so the target is either as it was or complete,
// whether the disk fills, the power fails or the process is stopped. A failed or abandoned write removes the
// temporary file, and so does SIGINT, SIGTERM or SIGHUP while it exists (SIGKILL cannot be caught; it leaves
// a hidden ".NAME.XXXXXX" beside the target, never a damaged target). A file size limit makes writes fail
// instead of killing the process. For the tools only; one thread.
#pragma once

#include <filesystem>
#include <string>

namespace kuvaro::zbk {

class AtomicFile {
public:
    enum class Existing {
        replace, // target may be a symbolic link: the file it leads to is replaced and the link stays
        keep,    // whatever is at target (a file, a link, anything) stays, and commit fails
    };

    explicit AtomicFile(const std::filesystem::path& target, Existing existing = Existing::replace);
    ~AtomicFile();
    AtomicFile(const AtomicFile&) = delete;
    AtomicFile& operator=(const AtomicFile&) = delete;

    // The file that will be replaced, with symbolic links followed unless Existing::keep.
    const std::filesystem::path& target() const { return target_; }

    // Creates the temporary file, as readable as any new file of the user's; false with error set when the
    // folder does not take it.
    bool open(std::string& error);
    // Where the content is to be written, by path (the writer opens and closes it itself).
    const std::string& temporaryPath() const { return temporary_; }
    // Flushes the temporary file to the disk, renames it over the target (with Existing::keep, to the target
    // only while nothing is there, in one step) and flushes the folder. On failure the temporary file is
    // removed, the target is as it was and error says why.
    bool commit(std::string& error);
    // Removes the temporary file, if any; the target is as it was.
    void discard();

private:
    std::filesystem::path target_;
    Existing existing_;
    std::string temporary_;
    int descriptor_ = -1;
    int slot_ = -1; // in the list of files the signal handler removes
};

} // namespace kuvaro::zbk
