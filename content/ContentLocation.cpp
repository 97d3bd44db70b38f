// SPDX-License-Identifier: GPL-2.0-or-later
// Finding the content folder: the remembered setting, the error box and the locate dialog.
#include "content/ContentFile.h"
#include "content/ContentLibrary.h"
#include "platform/LibraryFolder.h"
#include "platform/Registry.h"
#include "record/Trace.h"

#include <cstdlib>
#include <cstring>

namespace kuvaro {

bool ContentLibrary::contentLoaded() const {
    return contentLoaded_.load();
}

bool ContentLibrary::locateCancelled() const {
    return locateCancelled_;
}

const char* ContentLibrary::contentPath() const {
    return contentPath_;
}

// ContentPath followed directly by the file name; false when that is longer than 259 characters, which counts
// as a missing file.
bool ContentLibrary::contentFilePath(char* path) const {
    const std::size_t folder = std::strlen(contentPath_);
    const std::size_t name = std::strlen(kContentFileName);
    if (folder + name >= kFolderTextSize) {
        traceMessage("ContentLibrary: the content path is too long\n");
        return false;
    }
    std::memcpy(path, contentPath_, folder);
    std::memcpy(path + folder, kContentFileName, name + 1);
    return true;
}

bool ContentLibrary::readContentDirectory() {
    char path[kFolderTextSize];
    if (contentFilePath(path) && catalogue_.readContentDirectory(path)) {
        contentLoaded_.store(true);
    } else if (fallbackPath_[0] != 0) {
        // The user's folder lacks the file (a library moved since): the machine's, where an installer put
        // it, is tried once, and becomes the folder written back when it holds the file.
        char tried[kFolderTextSize];
        std::memcpy(tried, contentPath_, sizeof tried);
        std::memcpy(contentPath_, fallbackPath_, sizeof contentPath_);
        fallbackPath_[0] = 0;
        if (contentFilePath(path) && catalogue_.readContentDirectory(path)) {
            traceMessage("ContentLibrary: no content file in %s, using %s\n", tried, contentPath_);
            contentLoaded_.store(true);
        } else {
            std::memcpy(contentPath_, tried, sizeof contentPath_);
        }
    }
    return contentLoaded_.load();
}

bool ContentLibrary::tryContentPath() {
    const auto hold = exclusive();
    if (contentLoaded_.load() || locateCancelled_) {
        return contentLoaded_.load();
    }
    AudioGuardScope scope(guard_);
    return readContentDirectory();
}

bool ContentLibrary::locateContent() {
    const auto hold = exclusive();
    if (locateCancelled_) {
        return false;
    }
    if (contentLoaded_.load()) {
        return true;
    }
    AudioGuardScope scope(guard_);
    // Every failed attempt brings the box and the dialog again, until the file is read or the user cancels.
    while (!readContentDirectory()) {
        showError(errorBox_, "KUVARO critical error",
                  "Couldn't locate KUVARO-DEMO.ZBK-file!\nPlease locate the file manually.");
        locateDialog_.setFolder("");
        const int chosen = locateDialog_.run(contentPath_, sizeof contentPath_, "Locate KUVARO-DEMO.ZBK-file",
                                             "*.zbk|ZBK|", false, false);
        if (chosen <= 0 || contentPath_[0] == 0) {
            locateCancelled_ = true;
            return false;
        }
        // Only the folder counts: the reader appends the file's own name.
        const char* separator = lastPathSeparator(contentPath_);
        contentPath_[separator ? separator - contentPath_ + 1 : 0] = 0;
        pathFromEnvironment_ = false;
    }
    return true;
}

namespace {

// The reader appends the file name to the folder, so a folder given without its separator (C:\KUVARO, as a
// user types it into the registry) gets one, of the kind it already uses. False when it would not fit.
bool withSeparator(const char* folder, char* text) {
    const std::size_t length = std::strlen(folder);
    const char last = length > 0 ? folder[length - 1] : 0;
    const bool separated = length == 0 || last == '/' || last == '\\' || last == ':';
    if (length + (separated ? 0 : 1) >= kFolderTextSize) {
        return false;
    }
    std::memmove(text, folder, length + 1);
    if (!separated) {
        const char* separator = lastPathSeparator(folder);
        text[length] = separator && *separator == '\\' ? '\\' : '/';
        text[length + 1] = 0;
    }
    return true;
}

} // namespace

void ContentLibrary::readContentPath() {
    char stored[kRegistryPlaces][kRegistryTextSize] = {};
    const int count = readRegistryStrings(kSettingsKeyPath, kContentPathValue, stored);
    if (count > 0 && !withSeparator(stored[0], contentPath_)) {
        contentPath_[0] = 0;
    }
    if (count > 1 &&
        (!withSeparator(stored[1], fallbackPath_) || std::strcmp(fallbackPath_, contentPath_) == 0)) {
        fallbackPath_[0] = 0;
    }
    // Without a setting, the plug-in's own folder: the host's current folder is the host's, and its file
    // dialogs change it.
    if (count == 0 && !libraryFolder(contentPath_, sizeof contentPath_)) {
        contentPath_[0] = 0;
    }
    const char* folder = std::getenv(kContentPathVariable);
    if (!folder || !*folder) {
        return;
    }
    if (!withSeparator(folder, contentPath_)) {
        traceMessage("ContentLibrary::readContentPath: %s is too long, ignored\n", kContentPathVariable);
        return;
    }
    fallbackPath_[0] = 0;
    pathFromEnvironment_ = true;
}

void ContentLibrary::writeContentPath() {
    if (contentLoaded_.load() && !locateCancelled_ && !pathFromEnvironment_) {
        writeRegistryString(kSettingsKeyPath, kContentPathValue, contentPath_);
    }
}

} // namespace kuvaro
