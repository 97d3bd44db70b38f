// SPDX-License-Identifier: GPL-2.0-or-later
// The hook through which a conversion finds audio already converted for the same key, and keeps what it
// converted. A plain value: copy it to any thread; both calls may come from any thread, several at once.
#pragma once

#include <cstdint>

namespace kuvaro {

struct LoadedSample;

// Which content file the audio was read from: its size, its modification time (in the file clock's ticks)
// and a hash of its directory.
struct ContentIdentity {
    std::uint64_t size;
    std::int64_t modified;
    std::uint64_t directoryHash;
};

static_assert(sizeof(ContentIdentity) == 24);

struct ConversionCache {
    const void* owner = nullptr;
    ContentIdentity content{};
    // Gives the entry (its audio as read from the content file) the audio kept for its key, converted to
    // length frames; false when none is kept, or what is kept cannot be trusted.
    bool (*fetch)(const void* owner, const ContentIdentity& content, LoadedSample& entry,
                  std::int64_t length) = nullptr;
    // Keeps the entry's converted audio for its key.
    void (*keep)(const void* owner, const ContentIdentity& content, const LoadedSample& entry) = nullptr;
};

} // namespace kuvaro
