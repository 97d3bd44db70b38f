// SPDX-License-Identifier: GPL-2.0-or-later
#include "content/SampleCache.h"

#include "content/ContentHash.h"
#include "content/SampleAudio.h"
#include "platform/RegularFile.h"
#include "platform/UserFiles.h"
#include "stretch/TimeStretch.h"

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace kuvaro {
namespace {

namespace fs = std::filesystem;

// What one kept conversion stands for. Every byte counts: two keys that differ anywhere name different
// files, and a file whose key differs from the one looked for is not used.
struct SampleCacheKey {
    SlotSelection selection;
    ContentIdentity content;
    char engine[32]; // stretchEngineVersion(), NUL-padded
};

// 24 + 24 + 32 bytes: no padding lies between the members, which matters because the key is hashed
// and compared as raw bytes.
static_assert(sizeof(SampleCacheKey) == 80);
static_assert(offsetof(SampleCacheKey, selection) == 0);
static_assert(offsetof(SampleCacheKey, content) == 24);
static_assert(offsetof(SampleCacheKey, engine) == 48);

// A cache file: this header, then valueCount 16-bit values, the audio block as a loaded sample holds it
// (per channel a front guard, length frames, two back guards). Little-endian.
struct SampleCacheHeader {
    char magic[8];
    std::uint32_t version;
    std::uint32_t headerSize;
    SampleCacheKey key;
    std::int32_t channels;
    std::int32_t length;
    std::uint64_t valueCount;
    std::uint64_t checksum; // of this header with the checksum 0, then of the values
};

// The header is written and read as raw memory, so these offsets are the file format; a change to
// them calls for a new kVersion.
static_assert(sizeof(SampleCacheHeader) == 120);
static_assert(offsetof(SampleCacheHeader, version) == 8);
static_assert(offsetof(SampleCacheHeader, headerSize) == 12);
static_assert(offsetof(SampleCacheHeader, key) == 16);
static_assert(offsetof(SampleCacheHeader, channels) == 96);
static_assert(offsetof(SampleCacheHeader, length) == 100);
static_assert(offsetof(SampleCacheHeader, valueCount) == 104);
static_assert(offsetof(SampleCacheHeader, checksum) == 112);

constexpr char kMagic[8] = {'K', 'U', 'V', 'A', 'R', 'O', 'S', 'C'};
// 2: conversions silence the recording's quiet start and end.
constexpr std::uint32_t kVersion = 2;
constexpr const char* kExtension = ".kvc";
// A temporary file this old belongs to a writer that died; a living one takes milliseconds.
constexpr auto kAbandonedAfter = std::chrono::hours(1);

SampleCacheKey makeKey(const ContentIdentity& content, const SlotSelection& selection) {
    SampleCacheKey key{};
    // Selections that give the same audio share one file.
    key.selection = audioKey(selection);
    key.content = content;
    const char* engine = stretchEngineVersion();
    std::memcpy(key.engine, engine, std::min(std::strlen(engine), sizeof key.engine - 1));
    return key;
}

// The file name is the key's hash as 16 hex digits, filled from the right: a hash of 0x2a gives
// 000000000000002a.kvc. Should two keys hash alike, fetch still tells them apart by the full key
// in the header.
fs::path fileFor(const fs::path& folder, const SampleCacheKey& key) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::uint64_t hash = hashBytes(&key, sizeof key);
    std::string name(16, '0');
    for (int i = 15; i >= 0; --i, hash >>= 4) {
        name[static_cast<std::size_t>(i)] = kDigits[hash & 15];
    }
    return folder / (name + kExtension);
}

// Takes the header by value, so clearing the checksum leaves the caller's copy alone. The header's
// hash seeds the hash of the values, which makes one number cover both.
std::uint64_t checksumOf(SampleCacheHeader header, const std::int16_t* values) {
    header.checksum = 0;
    const std::uint64_t h = hashBytes(&header, sizeof header);
    return hashBytes(values, static_cast<std::size_t>(header.valueCount) * sizeof(std::int16_t), h);
}

// Chains the records that exist into one hash, in index order; an absent record adds nothing. The
// result becomes part of the content identity, so an edited directory leads to other cache files.
std::uint64_t directoryHashOf(const Catalogue& catalogue) {
    std::uint64_t h = kHashSeed;
    for (int c = 0; c < kMaxCategories; ++c) {
        if (const CategoryRecord* category = catalogue.category(c)) {
            h = hashBytes(category, sizeof *category, h);
        }
        for (int s = 0; s < kMaxSubCategories; ++s) {
            if (const SubCategoryRecord* sub = catalogue.subCategory(c, s)) {
                h = hashBytes(sub, sizeof *sub, h);
            }
            for (int i = 0; i < kMaxSamples; ++i) {
                if (const SampleRecord* sample = catalogue.sample(c, s, i)) {
                    h = hashBytes(sample, sizeof *sample, h);
                }
            }
        }
    }
    return h;
}

// A failure is ignored: the file then merely looks older to evict and may go sooner.
void touch(const fs::path& path) {
    std::error_code ignored;
    fs::last_write_time(path, fs::file_time_type::clock::now(), ignored);
}

struct CachedFile {
    fs::path path;
    std::uint64_t size;
    fs::file_time_type used;
};

// Matches names with something after the extension, such as 000000000000002a.kvc.1. Their path
// extension is .1, so the test for kExtension in evict would miss them.
bool isTemporary(const std::string& name) {
    return name.find(std::string(kExtension) + ".") != std::string::npos;
}

// Removes the least recently used files until the folder fits its limit; the file just kept stays. Several
// instances may evict at once: a file already gone is simply skipped.
void evict(const fs::path& folder, std::uint64_t sizeLimit, const fs::path& kept) {
    std::vector<CachedFile> files;
    std::uint64_t total = 0;
    std::error_code error;
    const auto now = fs::file_time_type::clock::now();
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        // Separate codes, so that a file vanishing during the scan is skipped by itself, while a
        // failure of the iterator ends the loop.
        std::error_code kind, sized, dated, ignored;
        const fs::path& path = it->path();
        const std::string name = path.filename().string();
        const bool regular = it->is_regular_file(kind);
        const std::uint64_t size = it->file_size(sized);
        const fs::file_time_type used = it->last_write_time(dated);
        if (!regular || kind || sized || dated) {
            continue;
        }
        if (isTemporary(name)) {
            // An abandoned file goes even when the folder is within its limit. A younger one
            // counts towards the total but is no candidate, since its writer may still be busy.
            if (now - used > kAbandonedAfter) {
                fs::remove(path, ignored);
            } else {
                total += size;
            }
        } else if (path.extension() == kExtension) {
            total += size;
            // The kept file counts towards the total without being listed, so the folder can stay
            // over the limit when that file alone exceeds it.
            if (path != kept) {
                files.push_back({path, size, used});
            }
        }
    }
    if (total <= sizeLimit) {
        return;
    }
    // Oldest use first. With a limit of 100 and sizes 60 and 30 beside a kept file of 30, the
    // total is 120; removing the 60, if it is the oldest, brings it to 60 and the loop stops.
    // Equal times fall back to the path, so the order is fixed.
    std::sort(files.begin(), files.end(), [](const CachedFile& a, const CachedFile& b) {
        return a.used != b.used ? a.used < b.used : a.path < b.path;
    });
    for (const CachedFile& file : files) {
        if (total <= sizeLimit) {
            break;
        }
        std::error_code ignored;
        fs::remove(file.path, ignored);
        // Subtracted whatever remove reported, so that a file another instance has already deleted
        // counts as gone.
        total -= file.size;
    }
}

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The hook carries plain function pointers and an untyped owner; the cast is valid because
// forContent stores a SampleCache there.
bool fetchThunk(const void* owner, const ContentIdentity& content, LoadedSample& entry, std::int64_t length) {
    return static_cast<const SampleCache*>(owner)->fetch(content, entry, length);
}

void keepThunk(const void* owner, const ContentIdentity& content, const LoadedSample& entry) {
    static_cast<const SampleCache*>(owner)->keep(content, entry);
}

} // namespace

// Gives an empty path when the variable is exactly "off" or "0". An empty folder disables the
// cache: forContent, fetch and keep each test for it.
fs::path SampleCache::folderFromEnvironment() {
    const char* setting = std::getenv(kSampleCacheVariable);
    if (setting && (std::strcmp(setting, "off") == 0 || std::strcmp(setting, "0") == 0)) {
        return {};
    }
    return userCacheFolder();
}

void SampleCache::setFolder(fs::path folder, std::uint64_t sizeLimit) {
    folder_ = std::move(folder);
    sizeLimit_ = sizeLimit;
}

// Without a folder, a held catalogue or a readable file, the returned hook has no functions set,
// and adaptSample then converts without a cache. Otherwise the hook points at this object, which
// must outlive its use.
ConversionCache SampleCache::forContent(const char* path, const Catalogue& catalogue) {
    ConversionCache hook;
    if (folder_.empty() || !catalogue.held()) {
        return hook;
    }
    std::error_code error;
    const std::uint64_t size = fs::file_size(path, error);
    // Asked only after the size query succeeded, because a second call would overwrite the first
    // error.
    const fs::file_time_type modified = error ? fs::file_time_type{} : fs::last_write_time(path, error);
    if (error) {
        return hook;
    }
    if (hashedCatalogue_ != &catalogue) {
        directoryHash_ = directoryHashOf(catalogue);
        hashedCatalogue_ = &catalogue;
    }
    hook.owner = this;
    hook.content =
        ContentIdentity{size, static_cast<std::int64_t>(modified.time_since_epoch().count()), directoryHash_};
    hook.fetch = &fetchThunk;
    hook.keep = &keepThunk;
    return hook;
}

bool SampleCache::fetch(const ContentIdentity& content, LoadedSample& entry, std::int64_t length) const {
    if (folder_.empty()) {
        return false;
    }
    const SampleCacheKey key = makeKey(content, entry.key);
    const fs::path path = fileFor(folder_, key);
    // Only a regular file: anything else by that name (a FIFO would block the open) is no conversion.
    const std::unique_ptr<std::FILE, FileCloser> in(openRegularFile(path));
    SampleCacheHeader header{};
    if (!in || std::fread(&header, sizeof header, 1, in.get()) != 1) {
        return false;
    }
    // Nothing in the file is taken on trust: every field must be what this key and this sample give.
    const int channels = entry.header.channels();
    const auto values = static_cast<std::uint64_t>(length + 3) * static_cast<std::uint64_t>(channels);
    if (std::memcmp(header.magic, kMagic, sizeof kMagic) != 0 || header.version != kVersion ||
        header.headerSize != sizeof header || std::memcmp(&header.key, &key, sizeof key) != 0 ||
        header.channels != channels || header.length != length || header.valueCount != values ||
        values > kMaxSampleValues) {
        return false;
    }
    std::unique_ptr<std::int16_t[]> block(allocateSampleBlock(values, false));
    if (!block ||
        std::fread(block.get(), sizeof(std::int16_t), static_cast<std::size_t>(values), in.get()) != values ||
        std::fgetc(in.get()) != EOF || checksumOf(header, block.get()) != header.checksum) {
        return false;
    }
    freeSampleAudio(entry);
    entry.header.length = static_cast<std::int32_t>(length);
    entry.header.lengthFloat = static_cast<float>(length);
    entry.block = block.release();
    entry.data = entry.block + 1;
    touch(path);
    hits_.fetch_add(1, std::memory_order_relaxed);
    return true;
}

// Called after adaptSample has updated the entry, so the length stored is the converted one. A
// failed write returns quietly, and the entry keeps its audio either way.
void SampleCache::keep(const ContentIdentity& content, const LoadedSample& entry) const {
    if (folder_.empty() || !entry.block || entry.header.length <= 0) {
        return;
    }
    SampleCacheHeader header{};
    std::memcpy(header.magic, kMagic, sizeof kMagic);
    header.version = kVersion;
    header.headerSize = sizeof header;
    header.key = makeKey(content, entry.key);
    header.channels = entry.header.channels();
    header.length = entry.header.length;
    header.valueCount =
        (static_cast<std::uint64_t>(header.length) + 3) * static_cast<std::uint64_t>(header.channels);
    // Computed last, as it covers the other header fields.
    header.checksum = checksumOf(header, entry.block);

    std::error_code error;
    fs::create_directories(folder_, error);
    const fs::path path = fileFor(folder_, header.key);
    const FilePiece pieces[] = {
        {&header, sizeof header},
        {entry.block, static_cast<std::size_t>(header.valueCount) * sizeof(std::int16_t)}};
    if (!replaceFileWhole(path, pieces, std::size(pieces))) {
        return;
    }
    // The file's time is its last use; set from one clock, so that eviction orders uses exactly.
    touch(path);
    stores_.fetch_add(1, std::memory_order_relaxed);
    // Runs after each successful store and spares the file just written.
    evict(folder_, sizeLimit_, path);
}

} // namespace kuvaro
