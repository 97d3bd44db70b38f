// SPDX-License-Identifier: GPL-2.0-or-later
// Lays out a content file: header, directory, and one guard-framed block of 16-bit audio per channel for
// every sample, plain or scrambled. Used by the content tool and by the tests to make their files.
// Not used by the plug-in itself; CT, one writer belongs to one thread.
#pragma once

#include "record/ZbkRecords.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kuvaro {

struct ZbkSampleInfo {
    std::string name;     // at most 23 characters are kept
    float tempo = 120.0f; // beats per minute of the recording
    std::int32_t sampleRate = 44100;
    bool scrambled = false;
};

class ZbkWriter {
public:
    // Any value; a reader refuses values above 100,000,000.
    void setCheckWord(std::int32_t value) { checkWord_ = value; }

    // Each returns the new entry's number within its parent, or -1 when the parent does not exist or is full
    // (25 categories, 64 sub-categories per category, 24 samples per sub-category).
    int addCategory(const std::string& name);
    int addSubCategory(int category, const std::string& name);
    // channels: one vector of frames per channel (1 or 2, of equal length).
    int addSample(int category, int subCategory, const ZbkSampleInfo& info,
                  std::vector<std::vector<std::int16_t>> channels);
    // frames: frameCount frames of channelCount interleaved values.
    int addInterleavedSample(int category, int subCategory, const ZbkSampleInfo& info,
                             const std::int16_t* frames, std::size_t frameCount, int channelCount);

    // The whole file; empty when it cannot be laid out (audio offsets beyond 4 GiB).
    std::vector<std::uint8_t> bytes() const;
    // Writes the file; false when it cannot be laid out or written.
    bool write(const std::string& path) const;

private:
    struct Sample {
        ZbkSampleInfo info;
        std::vector<std::vector<std::int16_t>> channels;
    };
    struct SubCategory {
        std::string name;
        std::vector<Sample> samples;
    };
    struct Category {
        std::string name;
        std::vector<SubCategory> subCategories;
    };

    using Sink = std::function<bool(const void* data, std::size_t size)>;
    bool emit(const Sink& sink) const;

    std::int32_t checkWord_ = 0;
    std::vector<Category> categories_;
};

} // namespace kuvaro
