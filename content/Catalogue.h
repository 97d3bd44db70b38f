// SPDX-License-Identifier: GPL-2.0-or-later
// The content file's directory in memory: the one source of names and counts for everything that browses the
// library. Read once; afterwards it never changes, so any thread may read it without locking.
#pragma once

#include "content/SampleRecordCheck.h"
#include "record/ZbkRecords.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace kuvaro {

// Largest check word a content file may carry (signed comparison).
inline constexpr std::int32_t kMaxCheckWord = 100'000'000;

class Catalogue {
public:
    Catalogue() = default;
    Catalogue(const Catalogue&) = delete;
    Catalogue& operator=(const Catalogue&) = delete;

    // OFF (the caller holds the guard). Reads the header and directory of the content file at path into the
    // tables, once: when the directory is already held it returns true without touching the file. A file that
    // cannot be read, or whose directory is damaged or exceeds the tables, is refused with the reason in the
    // trace, and the tables stay empty. Every sample record then passes the checks of SampleRecordCheck.h;
    // one that fails keeps its place in the tables, but is marked refused (its audio is never read) and its
    // fault is traced. Returns whether the directory is held.
    bool readContentDirectory(const char* path);

    // Any thread, once read. Each lookup gives the record, or null when the numbers name none.
    bool held() const { return directory_ != nullptr; }
    int categoryCount() const { return categoryCount_; }
    const CategoryRecord* category(int c) const;
    const SubCategoryRecord* subCategory(int c, int s) const;
    const SampleRecord* sample(int c, int s, int i) const;
    // CT. Why the sample's audio was refused, as text; empty when it was not, or when the numbers name none.
    std::string sampleProblem(int c, int s, int i) const;

private:
    std::unique_ptr<unsigned char[]> directory_;
    const SampleRecord* firstSample_ = nullptr;
    std::vector<SampleCheck> sampleChecks_; // one per sample record, in file order
    int categoryCount_ = 0;
    const CategoryRecord* categories_[kMaxCategories]{};
    const SubCategoryRecord* subCategories_[kMaxCategories][kMaxSubCategories]{};
    const SampleRecord* samples_[kMaxCategories][kMaxSubCategories][kMaxSamples]{};
};

} // namespace kuvaro
