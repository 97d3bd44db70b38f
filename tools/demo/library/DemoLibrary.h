// SPDX-License-Identifier: GPL-2.0-or-later
// The demo library as a whole: its categories in the order the content tool will store them, the rules every
// sample must keep, and where a named sample ends up in the content file.
#pragma once

#include "tools/demo/library/LibraryModel.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kuvaro::demo {

using Library = std::vector<CategoryRecipe>;

// Every category, sub-category and sample sorted by name the way the content tool sorts folders and files, so
// that positions in this list are the positions in the content file.
Library demoLibrary();

// Broken rules, one message each: names longer than a record holds or without their tempo, lengths other
// than 1, 2 or 4 bars, tempos outside 80..160, sub-categories with fewer than 4 or more than 24 samples,
// names that compare equal without regard to case, or one sample name that begins another (the content tool
// and this list could then sort them differently).
std::vector<std::string> checkLibrary(const Library& library);

struct SampleLocation {
    int category, subCategory, sample;
};

// Where a sample named by its category, sub-category and own name sits in the content file.
std::optional<SampleLocation> findSample(const Library& library, std::string_view category,
                                         std::string_view subCategory, std::string_view sample);

const SampleRecipe& sampleAt(const Library& library, const SampleLocation& location);

} // namespace kuvaro::demo
