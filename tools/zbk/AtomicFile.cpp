// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/zbk/AtomicFile.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kuvaro::zbk {
namespace fs = std::filesystem;
namespace {

// Temporary files the signal handler removes: fixed storage, since the handler may only read it.
constexpr int kSlots = 4;
constexpr std::size_t kPathSize = 4096;
char pendingPaths[kSlots][kPathSize];
volatile std::sig_atomic_t pendingUsed[kSlots];

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

void removePendingAndStop(int signal) {
    for (int i = 0; i < kSlots; ++i) {
        if (pendingUsed[i]) {
            ::unlink(pendingPaths[i]);
        }
    }
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void installHandlers() {
    static bool installed = false;
    if (installed) {
        return;
    }
    installed = true;
    for (const int signal : kStopSignals) {
        struct sigaction action {};
        struct sigaction previous {};
        action.sa_handler = removePendingAndStop;
        sigemptyset(&action.sa_mask);
        for (const int other : kStopSignals) {
            sigaddset(&action.sa_mask, other);
        }
        // A signal the caller ignores (a build started with nohup) stays ignored.
        if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler != SIG_IGN) {
            ::sigaction(signal, &action, nullptr);
        }
    }
    std::signal(SIGXFSZ, SIG_IGN);
}

int addPending(const std::string& path) {
    if (path.size() >= kPathSize) {
        return -1;
    }
    for (int i = 0; i < kSlots; ++i) {
        if (!pendingUsed[i]) {
            std::memcpy(pendingPaths[i], path.c_str(), path.size() + 1);
            pendingUsed[i] = 1;
            return i;
        }
    }
    return -1;
}

// Follows symbolic links to the file they lead to, which need not exist yet.
fs::path followLinks(fs::path path) {
    std::error_code code;
    for (int hops = 0; hops < 40 && fs::is_symlink(fs::symlink_status(path, code)); ++hops) {
        const fs::path link = fs::read_symlink(path, code);
        if (code) {
            break;
        }
        path = link.is_absolute() ? link : path.parent_path() / link;
    }
    return path;
}

// Gives the temporary file the target's name only while that name is free, in one step, so that nothing
// that appears there meanwhile is replaced either. A file system without the kernel's no-replace rename
// takes a hard link, which refuses an existing name as well.
bool moveWithoutReplacing(const char* from, const char* to) {
    if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) {
        return true;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return false;
    }
    if (::link(from, to) != 0) {
        return false;
    }
    ::unlink(from);
    return true;
}

std::string reason(const char* what, const fs::path& path) {
    return std::string(what) + " " + path.string() + ": " + std::strerror(errno);
}

} // namespace

AtomicFile::AtomicFile(const fs::path& target, Existing existing)
    : target_(existing == Existing::keep ? target : followLinks(target)), existing_(existing) {}

AtomicFile::~AtomicFile() {
    discard();
}

bool AtomicFile::open(std::string& error) {
    discard();
    installHandlers();
    const fs::path folder = target_.parent_path().empty() ? fs::path(".") : target_.parent_path();
    std::string name = target_.filename().string();
    name.insert(0, 1, '.');
    name += ".XXXXXX";
    std::string pattern = (folder / name).string();
    // The slot is taken first, so that no moment passes in which the file exists and a signal would leave it.
    slot_ = addPending(pattern);
    if (slot_ < 0) {
        error = "cannot write beside " + target_.string() + ": the path is too long";
        return false;
    }
    descriptor_ = ::mkstemp(pendingPaths[slot_]);
    if (descriptor_ < 0) {
        error = reason("cannot create a temporary file beside", target_);
        pendingUsed[slot_] = 0;
        slot_ = -1;
        return false;
    }
    temporary_ = pendingPaths[slot_];
    // mkstemp makes the file private; a library is as readable as any other file the user writes.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(descriptor_, 0666 & ~mask);
    return true;
}

bool AtomicFile::commit(std::string& error) {
    if (descriptor_ < 0) {
        error = "nothing was written to " + target_.string();
        return false;
    }
    if (::fsync(descriptor_) != 0) {
        error = reason("cannot write", target_);
        discard();
        return false;
    }
    ::close(descriptor_);
    descriptor_ = -1;
    const bool moved = existing_ == Existing::keep ? moveWithoutReplacing(temporary_.c_str(), target_.c_str())
                                                   : ::rename(temporary_.c_str(), target_.c_str()) == 0;
    if (!moved) {
        error = errno == EEXIST ? target_.string() + " exists" : reason("cannot replace", target_);
        discard();
        return false;
    }
    pendingUsed[slot_] = 0;
    slot_ = -1;
    temporary_.clear();
    // The rename itself is on the disk only once the folder is.
    const fs::path folder = target_.parent_path().empty() ? fs::path(".") : target_.parent_path();
    const int directory = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY);
    if (directory >= 0) {
        ::fsync(directory);
        ::close(directory);
    }
    return true;
}

void AtomicFile::discard() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        descriptor_ = -1;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
    if (slot_ >= 0) {
        pendingUsed[slot_] = 0;
        slot_ = -1;
    }
}

} // namespace kuvaro::zbk
