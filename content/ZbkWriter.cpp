// SPDX-License-Identifier: GPL-2.0-or-later
#include "content/ZbkWriter.h"

#include "content/RecordName.h"
#include "content/ZbkScramble.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <limits>

namespace kuvaro {
namespace {

// Collects categories, sub-categories and samples in a tree held in memory, then streams the
// finished file from it in one forward pass. Parents must be added first, as the number returned
// for each is the argument that places its children. The output routine computes where the audio
// will begin from the entry counts, writes the directory level by level, and then writes the audio
// in the same order in which the offsets were given out. Building a byte vector and writing to
// disk share that routine and differ only in the sink that receives the pieces.
template <typename Record> void setName(Record& record, const std::string& name) {
    std::memset(record.name, 0, kNameSize);
    std::memcpy(record.name, name.data(), storedNameLength(name));
}

// One channel's block: front guard (last frame), the frames, two back guards (first two frames). With fewer
// than two frames the guards repeat what the sequence of copies leaves, exactly as after a conversion.
std::vector<std::int16_t> guardedBlock(const std::vector<std::int16_t>& frames) {
    // Frames 1 2 3 become 3 1 2 3 1 2. The order of the copies matters for a single frame a: the
    // last copy reads the guard written just before it, giving a a a a. No frames give three
    // zeros.
    const std::size_t n = frames.size();
    std::vector<std::int16_t> block(n + 3, 0);
    std::copy(frames.begin(), frames.end(), block.begin() + 1);
    block[0] = block[n];
    block[n + 1] = block[1];
    block[n + 2] = block[2];
    return block;
}

} // namespace

int ZbkWriter::addCategory(const std::string& name) {
    if (categories_.size() >= static_cast<std::size_t>(kMaxCategories)) {
        return -1;
    }
    // Entries are only ever appended, so a number handed out stays valid for the writer's
    // lifetime.
    categories_.push_back({name, {}});
    return static_cast<int>(categories_.size()) - 1;
}

int ZbkWriter::addSubCategory(int category, const std::string& name) {
    // The range tests must come before the size test, which indexes with category.
    if (category < 0 || category >= static_cast<int>(categories_.size()) ||
        categories_[category].subCategories.size() >= static_cast<std::size_t>(kMaxSubCategories)) {
        return -1;
    }
    auto& list = categories_[category].subCategories;
    list.push_back({name, {}});
    return static_cast<int>(list.size()) - 1;
}

int ZbkWriter::addSample(int category, int subCategory, const ZbkSampleInfo& info,
                         std::vector<std::vector<std::int16_t>> channels) {
    if (category < 0 || category >= static_cast<int>(categories_.size())) {
        return -1;
    }
    auto& subCategories = categories_[category].subCategories;
    if (subCategory < 0 || subCategory >= static_cast<int>(subCategories.size())) {
        return -1;
    }
    auto& samples = subCategories[subCategory].samples;
    // The empty test guards the uses of channels[0] after it. The frame limit lets the length,
    // even with its three guards added, fit the record's signed 32-bit field.
    if (samples.size() >= static_cast<std::size_t>(kMaxSamples) || channels.empty() || channels.size() > 2 ||
        (channels.size() == 2 && channels[0].size() != channels[1].size()) ||
        channels[0].size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max() - 3)) {
        return -1;
    }
    samples.push_back({info, std::move(channels)});
    return static_cast<int>(samples.size()) - 1;
}

int ZbkWriter::addInterleavedSample(int category, int subCategory, const ZbkSampleInfo& info,
                                    const std::int16_t* frames, std::size_t frameCount, int channelCount) {
    // A null pointer is accepted only together with a frame count of 0.
    if (channelCount < 1 || channelCount > 2 || (!frames && frameCount > 0)) {
        return -1;
    }
    std::vector<std::vector<std::int16_t>> channels(static_cast<std::size_t>(channelCount));
    for (int c = 0; c < channelCount; ++c) {
        channels[c].resize(frameCount);
        for (std::size_t i = 0; i < frameCount; ++i) {
            // In stereo, frame 1 is read from frames[2] for channel 0 and frames[3] for channel 1.
            channels[c][i] = frames[i * channelCount + c];
        }
    }
    // The category and sub-category numbers are checked only here, after the copying.
    return addSample(category, subCategory, info, std::move(channels));
}

bool ZbkWriter::emit(const Sink& sink) const {
    ZbkHeader header{checkWord_, static_cast<std::int32_t>(categories_.size()), 0, 0};
    for (const Category& category : categories_) {
        header.subCategoryTotal += static_cast<std::int32_t>(category.subCategories.size());
        for (const SubCategory& subCategory : category.subCategories) {
            header.sampleTotal += static_cast<std::int32_t>(subCategory.samples.size());
        }
    }
    // The audio starts right after the directory: one category, one sub-category and two samples
    // give 16 + 28 + 36 + 2 * 56 = 192. A first sample of 1000 stereo frames then takes 4012
    // bytes, which puts the second at 4204.
    std::uint64_t offset = sizeof header + sizeof(CategoryRecord) * std::uint64_t(header.categoryCount) +
                           sizeof(SubCategoryRecord) * std::uint64_t(header.subCategoryTotal) +
                           sizeof(SampleRecord) * std::uint64_t(header.sampleTotal);
    if (!sink(&header, sizeof header)) {
        return false;
    }
    for (const Category& category : categories_) {
        // Zero-initialising each record also clears the reserved bytes of the kinds that have
        // them, so nothing undefined reaches the file.
        CategoryRecord record{};
        setName(record, category.name);
        record.subCategoryCount = static_cast<std::int32_t>(category.subCategories.size());
        if (!sink(&record, sizeof record)) {
            return false;
        }
    }
    // Records of one level lie together without links to their parents; a reader assigns them by
    // the counts, so each level has to be walked in the same order.
    for (const Category& category : categories_) {
        for (const SubCategory& subCategory : category.subCategories) {
            SubCategoryRecord record{};
            setName(record, subCategory.name);
            record.sampleCount = static_cast<std::int32_t>(subCategory.samples.size());
            if (!sink(&record, sizeof record)) {
                return false;
            }
        }
    }
    for (const Category& category : categories_) {
        for (const SubCategory& subCategory : category.subCategories) {
            for (const Sample& sample : subCategory.samples) {
                // dataOffset has 32 bits, so a block must begin below 4 GiB; its end is not
                // limited here. By this time the sink has already received the header and earlier
                // records.
                if (offset > std::numeric_limits<std::uint32_t>::max()) {
                    return false;
                }
                const std::size_t length = sample.channels[0].size();
                SampleRecord record{};
                setName(record, sample.info.name);
                record.tempo = sample.info.tempo;
                record.sampleRate = sample.info.sampleRate;
                record.length = static_cast<std::int32_t>(length);
                // A float holds every whole number only up to 16,777,216, so longer lengths may be
                // rounded here while length stays exact.
                record.lengthFloat = static_cast<float>(length);
                record.flags = (sample.channels.size() == 2 ? kSampleFlagStereo : 0) |
                               (sample.info.scrambled ? kSampleFlagScrambled : 0);
                record.dataOffset = static_cast<std::uint32_t>(offset);
                offset += (length + 3) * sample.channels.size() * sizeof(std::int16_t);
                if (!sink(&record, sizeof record)) {
                    return false;
                }
            }
        }
    }
    // This walk must match the one that assigned the offsets, or records would point at other
    // samples' audio. A stereo sample's channels follow each other as two complete blocks, not
    // interleaved.
    for (const Category& category : categories_) {
        for (const SubCategory& subCategory : category.subCategories) {
            for (const Sample& sample : subCategory.samples) {
                for (const std::vector<std::int16_t>& frames : sample.channels) {
                    std::vector<std::int16_t> block = guardedBlock(frames);
                    if (sample.info.scrambled) {
                        // The guards are already in the block, so they are scrambled as well. The
                        // block is a copy, which leaves the stored frames plain for another call.
                        for (std::int16_t& word : block) {
                            word = static_cast<std::int16_t>(scrambleWord(word));
                        }
                    }
                    if (!sink(block.data(), block.size() * sizeof(std::int16_t))) {
                        return false;
                    }
                }
            }
        }
    }
    return true;
}

std::vector<std::uint8_t> ZbkWriter::bytes() const {
    std::vector<std::uint8_t> out;
    // This sink accepts everything, so a false result here means an offset did not fit; the
    // partial output is then dropped.
    const bool ok = emit([&out](const void* data, std::size_t size) {
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        out.insert(out.end(), bytes, bytes + size);
        return true;
    });
    return ok ? out : std::vector<std::uint8_t>{};
}

bool ZbkWriter::write(const std::string& path) const {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        return false;
    }
    const bool written =
        emit([file](const void* data, std::size_t size) { return std::fwrite(data, 1, size, file) == size; });
    // fclose stands first so that the file is closed even after a failed write, and its result
    // counts because buffered data may only reach the disk there.
    return std::fclose(file) == 0 && written;
}

} // namespace kuvaro
