// SPDX-License-Identifier: GPL-2.0-or-later
// Converted audio kept on disk, so that a project that reopens does not convert every slot again. One file
// per conversion, named after its key: what of the slot's selection decides its audio (audioKey), the content
// file's identity and the time-stretch engine's version. Files are written whole (replaceFileWhole) and
// checked whole before use: one that is damaged, cut short or made for another key is ignored and written
// anew. The folder is kept within a size limit, the least recently used files going first. Instances in one
// process or in several may fill one folder at once.
#pragma once

#include "content/Catalogue.h"
#include "content/ConversionCache.h"
#include "record/LoadedSample.h"

#include <atomic>
#include <cstdint>
#include <filesystem>

namespace kuvaro {

// When set to "off" or "0", the plug-in keeps no converted audio.
inline constexpr const char* kSampleCacheVariable = "KUVARO_CACHE";

class SampleCache {
public:
    static constexpr std::uint64_t kDefaultSizeLimit = std::uint64_t{1} << 30;

    // CT. The folder the plug-in uses: the user's cache folder, or none when KUVARO_CACHE turns it off.
    static std::filesystem::path folderFromEnvironment();

    SampleCache() = default; // keeps nothing
    SampleCache(const SampleCache&) = delete;
    SampleCache& operator=(const SampleCache&) = delete;

    // CT, while no conversion uses the cache. Where the files go (empty: nowhere) and how many bytes they may
    // take together.
    void setFolder(std::filesystem::path folder, std::uint64_t sizeLimit = kDefaultSizeLimit);
    const std::filesystem::path& folder() const { return folder_; }

    // CT. The hook for conversions of audio read from the content file at path, whose directory the
    // catalogue holds; a hook that does nothing when there is no folder or the file cannot be looked at.
    ConversionCache forContent(const char* path, const Catalogue& catalogue);

    // Any thread, several at once: the two halves of the hook.
    bool fetch(const ContentIdentity& content, LoadedSample& entry, std::int64_t length) const;
    void keep(const ContentIdentity& content, const LoadedSample& entry) const;

    // Any thread: conversions found and kept so far.
    std::uint32_t hits() const { return hits_.load(std::memory_order_relaxed); }
    std::uint32_t stores() const { return stores_.load(std::memory_order_relaxed); }

private:
    std::filesystem::path folder_;
    std::uint64_t sizeLimit_ = kDefaultSizeLimit;
    // The catalogue is read once and never changes: its hash is taken once.
    const Catalogue* hashedCatalogue_ = nullptr;
    std::uint64_t directoryHash_ = 0;
    mutable std::atomic<std::uint32_t> hits_{0};
    mutable std::atomic<std::uint32_t> stores_{0};
};

} // namespace kuvaro
