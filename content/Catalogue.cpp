// SPDX-License-Identifier: GPL-2.0-or-later
#include "content/Catalogue.h"

#include "content/ContentFile.h"
#include "record/Trace.h"

#include <cstring>
#include <new>

namespace kuvaro {
namespace {

// Loads the directory behind a content file's header into one heap block and indexes it with
// pointers, so that lookups by category, sub-category and sample number cost a few range checks
// and one array read. Loading goes from the header's counts, to the raw bytes, to the counts
// inside the records, to the sample checks, and only then fills the tables. Names, flags and float
// lengths are adjusted in place in the block. The table entries point into that block, so they are
// valid just as long as the object holds it.
constexpr std::int64_t kDirectoryStart = sizeof(ZbkHeader);

// Names are shown as text: one that fills its whole field gets its last byte as the terminator.
void terminateName(char (&name)[kNameSize]) {
    if (!std::memchr(name, 0, kNameSize)) {
        name[kNameSize - 1] = 0;
    }
}

// The header's counts against the tables and the file; null when they fit, else why not.
const char* headerProblem(const ZbkHeader& header, std::uint64_t fileSize, std::int64_t& directorySize) {
    if (header.checkWord > kMaxCheckWord) {
        return "check word above 100000000";
    }
    // Comes before any arithmetic: the size computed below is later cast to unsigned types, where
    // a negative total would turn into a huge one.
    if (header.categoryCount < 0 || header.subCategoryTotal < 0 || header.sampleTotal < 0) {
        return "negative count";
    }
    if (header.categoryCount > kMaxCategories) {
        return "more than 25 categories";
    }
    if (header.subCategoryTotal > kMaxCategories * kMaxSubCategories) {
        return "more sub-categories than 25 categories can hold";
    }
    if (header.sampleTotal > kMaxCategories * kMaxSubCategories * kMaxSamples) {
        return "more samples than the sub-categories can hold";
    }
    // Set only once the counts have passed, and widened to 64 bits before multiplying. The limits
    // above keep the sum small, so it cannot overflow.
    directorySize = std::int64_t{header.categoryCount} * std::int64_t{sizeof(CategoryRecord)} +
                    std::int64_t{header.subCategoryTotal} * std::int64_t{sizeof(SubCategoryRecord)} +
                    std::int64_t{header.sampleTotal} * std::int64_t{sizeof(SampleRecord)};
    // A directory that ends exactly at the end of the file passes.
    if (static_cast<std::uint64_t>(kDirectoryStart + directorySize) > fileSize) {
        return "directory longer than the file";
    }
    return nullptr;
}

} // namespace

const CategoryRecord* Catalogue::category(int c) const {
    // The range tested is the table's, not the number of categories read: entries past that number
    // are still null from their initializers.
    return c >= 0 && c < kMaxCategories ? categories_[c] : nullptr;
}

const SubCategoryRecord* Catalogue::subCategory(int c, int s) const {
    return c >= 0 && c < kMaxCategories && s >= 0 && s < kMaxSubCategories ? subCategories_[c][s] : nullptr;
}

const SampleRecord* Catalogue::sample(int c, int s, int i) const {
    return c >= 0 && c < kMaxCategories && s >= 0 && s < kMaxSubCategories && i >= 0 && i < kMaxSamples
               ? samples_[c][s][i]
               : nullptr;
}

std::string Catalogue::sampleProblem(int c, int s, int i) const {
    const SampleRecord* record = sample(c, s, i);
    if (!record) {
        return {};
    }
    // Sample records lie in one contiguous run, so the distance from the first is the record's
    // place in file order, which is also its index in sampleChecks_. With sub-categories of 3 and
    // 2 samples in category 0, sample(0, 1, 1) is record 4.
    const auto index = static_cast<std::size_t>(record - firstSample_);
    return describeSampleCheck(sampleChecks_[index], firstSample_, index);
}

bool Catalogue::readContentDirectory(const char* path) {
    // The path is not compared: a later call naming another file also returns true and keeps the
    // first directory.
    if (directory_) {
        return true;
    }
    ContentFile file(path);
    if (!file.isOpen()) {
        traceMessage("Catalogue::readContentDirectory: cannot open %s\n", path);
        return false;
    }
    ZbkHeader header{};
    if (!file.readAt(0, &header, sizeof header)) {
        traceMessage("Catalogue::readContentDirectory: refused %s: shorter than the header\n", path);
        return false;
    }
    std::int64_t directorySize = 0;
    if (const char* problem = headerProblem(header, file.size(), directorySize)) {
        traceMessage("Catalogue::readContentDirectory: refused %s: %s (check word %d, counts %d %d %d)\n",
                     path, problem, header.checkWord, header.categoryCount, header.subCategoryTotal,
                     header.sampleTotal);
        return false;
    }
    // At least one byte, so that an empty directory is still held.
    const std::size_t blockSize = static_cast<std::size_t>(directorySize) + 1;
    // The nothrow form turns a failed allocation into a traced refusal instead of an exception.
    std::unique_ptr<unsigned char[]> block(new (std::nothrow) unsigned char[blockSize]);
    if (!block) {
        traceMessage("Catalogue::readContentDirectory: no memory for a directory of %lld bytes\n",
                     static_cast<long long>(directorySize));
        return false;
    }
    if (!file.readAt(kDirectoryStart, block.get(), static_cast<std::size_t>(directorySize))) {
        traceMessage("Catalogue::readContentDirectory: refused %s: the file ends inside the directory\n",
                     path);
        return false;
    }

    // The three record runs follow each other without gaps, so each starts where the count of the
    // one before it ends. This is the same layout that headerProblem sized.
    auto* categories = reinterpret_cast<CategoryRecord*>(block.get());
    auto* subCategories = reinterpret_cast<SubCategoryRecord*>(categories + header.categoryCount);
    auto* samples = reinterpret_cast<SampleRecord*>(subCategories + header.subCategoryTotal);

    // Check every record count before any table entry is filled, so that a refusal leaves the tables empty.
    std::int64_t subCategorySum = 0, sampleSum = 0;
    for (int c = 0; c < header.categoryCount; ++c) {
        const std::int32_t count = categories[c].subCategoryCount;
        // The upper limit keeps the fill loop's second index inside subCategories_[c].
        if (count < 0 || count > kMaxSubCategories) {
            traceMessage("Catalogue::readContentDirectory: refused %s: category %d has %d sub-categories\n",
                         path, c, count);
            return false;
        }
        subCategorySum += count;
    }
    // Equal sums keep the fill loop's running pointer inside its run and give each sub-category
    // record an owner: counts of 3 and 4 need a header total of 7.
    if (subCategorySum != header.subCategoryTotal) {
        traceMessage("Catalogue::readContentDirectory: refused %s: categories name %lld sub-categories, the "
                     "header %d\n",
                     path, static_cast<long long>(subCategorySum), header.subCategoryTotal);
        return false;
    }
    for (int s = 0; s < header.subCategoryTotal; ++s) {
        const std::int32_t count = subCategories[s].sampleCount;
        if (count < 0 || count > kMaxSamples) {
            traceMessage(
                "Catalogue::readContentDirectory: refused %s: sub-category record %d has %d samples\n", path,
                s, count);
            return false;
        }
        sampleSum += count;
    }
    if (sampleSum != header.sampleTotal) {
        traceMessage(
            "Catalogue::readContentDirectory: refused %s: sub-categories name %lld samples, the header "
            "%d\n",
            path, static_cast<long long>(sampleSum), header.sampleTotal);
        return false;
    }

    std::vector<SampleCheck> checks =
        checkSampleRecords(samples, static_cast<std::size_t>(header.sampleTotal),
                           static_cast<std::uint64_t>(kDirectoryStart + directorySize), file.size());
    for (int i = 0; i < header.sampleTotal; ++i) {
        SampleRecord& record = samples[i];
        // The bit may already be set in the file's bytes; clearing it first makes the result of
        // this check the only thing that decides it.
        record.flags &= ~kSampleFlagRefused;
        if (checks[static_cast<std::size_t>(i)].fault != SampleFault::none) {
            record.flags |= kSampleFlagRefused;
            // Names are not terminated until the fill loop, so the precision in the format limits
            // how much of this one is printed.
            traceMessage(
                "Catalogue::readContentDirectory: %s: sample record %d (%.24s) is refused: %s\n", path, i,
                record.name,
                describeSampleCheck(checks[static_cast<std::size_t>(i)], samples, static_cast<std::size_t>(i))
                    .c_str());
        }
    }

    // Records carry counts, not offsets, so ownership follows from order alone. If two categories
    // have 2 and 1 sub-categories, the first takes records 0 and 1 and the second takes record 2.
    // The pointers therefore must never restart or skip, not even for a refused sample.
    CategoryRecord* nextCategory = categories;
    SubCategoryRecord* nextSubCategory = subCategories;
    SampleRecord* nextSample = samples;
    for (int c = 0; c < header.categoryCount; ++c) {
        CategoryRecord* category = nextCategory++;
        terminateName(category->name);
        categories_[c] = category;
        for (int s = 0; s < category->subCategoryCount; ++s) {
            SubCategoryRecord* subCategory = nextSubCategory++;
            terminateName(subCategory->name);
            subCategories_[c][s] = subCategory;
            for (int i = 0; i < subCategory->sampleCount; ++i) {
                SampleRecord* sample = nextSample++;
                terminateName(sample->name);
                // Replaces whatever the file held in this field. A float is exact for whole
                // numbers up to 16777216; longer lengths are rounded.
                sample->lengthFloat = static_cast<float>(sample->length);
                samples_[c][s][i] = sample;
            }
        }
    }
    categoryCount_ = header.categoryCount;
    firstSample_ = samples;
    sampleChecks_ = std::move(checks);
    // Moving the pointer leaves the block at its address, so the table entries stay valid. Until
    // here the local pointer owned the block, and each earlier return freed it with the members
    // untouched. Setting directory_ is what makes held() true.
    directory_ = std::move(block);
    return true;
}

} // namespace kuvaro
