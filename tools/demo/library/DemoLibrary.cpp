// SPDX-License-Identifier: GPL-2.0-or-later
#include "tools/demo/library/DemoLibrary.h"

#include "tools/demo/library/Categories.h"

#include <algorithm>
#include <cmath>

namespace kuvaro::demo {
namespace {

// Gathers the five categories into one list, checks such a list against the library's rules and
// converts between sample names and positions. demoLibrary sorts all three levels with
// nameOrderLess, and that order gives the indices from findSample their meaning; sampleAt turns
// them back into a recipe. checkLibrary and the two lookups sort nothing themselves, so a list
// built by hand must already be in order for its positions to match the content file.
template <typename T, typename Key> void sortByName(std::vector<T>& items, Key key) {
    std::stable_sort(items.begin(), items.end(),
                     [&](const T& a, const T& b) { return nameOrderLess(key(a), key(b)); });
}

// Equal means that neither name sorts before the other, so this test uses the same ordering as the
// sort.
bool sameWithoutCase(const std::string& a, const std::string& b) {
    return !nameOrderLess(a, b) && !nameOrderLess(b, a);
}

// The strict size test keeps a name from counting as its own beginning; equal names are left to
// sameWithoutCase.
bool beginsWithoutCase(const std::string& text, const std::string& prefix) {
    return text.size() > prefix.size() && sameWithoutCase(text.substr(0, prefix.size()), prefix);
}

} // namespace

Library demoLibrary() {
    Library library = {drumsCategory(), bassCategory(), keysCategory(), synthCategory(), fxCategory()};
    sortByName(library, [](const CategoryRecipe& c) { return c.name; });
    for (CategoryRecipe& category : library) {
        sortByName(category.subCategories, [](const SubCategoryRecipe& s) { return s.name; });
        for (SubCategoryRecipe& sub : category.subCategories) {
            // Files are sorted by their whole file name, extension included.
            sortByName(sub.samples, [](const SampleRecipe& s) { return fileName(s); });
        }
    }
    return library;
}

std::vector<std::string> checkLibrary(const Library& library) {
    std::vector<std::string> problems;
    for (std::size_t c = 0; c < library.size(); ++c) {
        const CategoryRecipe& category = library[c];
        // Looking back at earlier entries only means a pair is reported once, not once from each
        // side.
        for (std::size_t d = 0; d < c; ++d) {
            if (sameWithoutCase(library[d].name, category.name)) {
                problems.push_back("two categories named " + category.name);
            }
        }
        for (std::size_t s = 0; s < category.subCategories.size(); ++s) {
            const SubCategoryRecipe& sub = category.subCategories[s];
            const std::string where = category.name + "/" + sub.name;
            for (std::size_t t = 0; t < s; ++t) {
                if (sameWithoutCase(category.subCategories[t].name, sub.name)) {
                    problems.push_back("two sub-categories named " + where);
                }
            }
            if (sub.samples.size() < 4 || sub.samples.size() > 24) {
                problems.push_back(where + " has " + std::to_string(sub.samples.size()) +
                                   " samples, not 4..24");
            }
            for (std::size_t i = 0; i < sub.samples.size(); ++i) {
                const SampleRecipe& sample = sub.samples[i];
                const std::string path = where + "/" + sample.name;
                if (sample.name.size() > kMaxSampleName) {
                    problems.push_back(path + " is longer than 23 characters");
                }
                // The comparison is exact, so a row with bpm 96 needs a name whose tempo reads as
                // 96.
                if (tempoInName(sample.name) != sample.bpm) {
                    problems.push_back(path + " does not carry its tempo as NNNbpm");
                }
                if (sample.bpm < 80.0 || sample.bpm > 160.0) {
                    problems.push_back(path + " has a tempo outside 80..160");
                }
                if (sample.bars != 1 && sample.bars != 2 && sample.bars != 4) {
                    problems.push_back(path + " is not 1, 2 or 4 bars long");
                }
                if (sample.channels != 1 && sample.channels != 2) {
                    problems.push_back(path + " is neither mono nor stereo");
                }
                // Equality is symmetric, so it is tested against earlier samples only. Beginning
                // is one-sided and needs every j: "Loop" clashes with "Loop 2" whichever comes
                // first. In file names the shorter one is followed by its extension, which then
                // takes part in the sort.
                for (std::size_t j = 0; j < sub.samples.size(); ++j) {
                    const std::string& other = sub.samples[j].name;
                    if ((j < i && sameWithoutCase(other, sample.name)) ||
                        beginsWithoutCase(other, sample.name)) {
                        problems.push_back(path + " clashes with " + other);
                    }
                }
            }
        }
    }
    return problems;
}

// Matches exactly, case included, with the sample named without its extension. The first full
// match wins, and nullopt means that no entry fits all three names.
std::optional<SampleLocation> findSample(const Library& library, std::string_view category,
                                         std::string_view subCategory, std::string_view sample) {
    for (std::size_t c = 0; c < library.size(); ++c) {
        if (library[c].name != category) {
            continue;
        }
        const std::vector<SubCategoryRecipe>& subs = library[c].subCategories;
        for (std::size_t s = 0; s < subs.size(); ++s) {
            if (subs[s].name != subCategory) {
                continue;
            }
            for (std::size_t i = 0; i < subs[s].samples.size(); ++i) {
                if (subs[s].samples[i].name == sample) {
                    return SampleLocation{static_cast<int>(c), static_cast<int>(s), static_cast<int>(i)};
                }
            }
        }
    }
    return std::nullopt;
}

// at() throws std::out_of_range for a bad index; a negative one becomes a huge unsigned value and
// fails the same way. The reference points into library, so it must not outlive it.
const SampleRecipe& sampleAt(const Library& library, const SampleLocation& location) {
    return library.at(static_cast<std::size_t>(location.category))
        .subCategories.at(static_cast<std::size_t>(location.subCategory))
        .samples.at(static_cast<std::size_t>(location.sample));
}

} // namespace kuvaro::demo
